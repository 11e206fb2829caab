#include "batch.h"

#include "text/utf8.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shelfkey::cli {
namespace {

constexpr std::size_t kBlock = 1 << 20;

// Length of the UTF-8 sequence at p (at most n bytes), or 0 when malformed.
std::size_t Utf8Length(const unsigned char* p, std::size_t n) {
  char32_t code;
  return shelfkey::text::NextCodePoint(std::string_view(reinterpret_cast<const char*>(p), n), code);
}

std::string WithSeparators(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

}  // namespace

LineReader::LineReader(std::FILE* file) : file_(file), buffer_(kBlock + kMaxLineLength + 2) {}

bool LineReader::Fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const std::size_t room = buffer_.size() - 1 - end_;
  errno = 0;
  const std::size_t got = std::fread(buffer_.data() + end_, 1, room < kBlock ? room : kBlock, file_);
  end_ += got;
  if (got == 0) {
    eof_ = true;
    failed_ = std::ferror(file_) != 0;
    if (failed_) error_ = errno != 0 ? errno : EIO;
  }
  return got > 0;
}

bool LineReader::Next(char*& line, std::size_t& length, bool& cut) {
  cut = false;
  for (;;) {
    if (skipping_) {  // the rest of a line that was cut
      char* nl = static_cast<char*>(std::memchr(buffer_.data() + begin_, '\n', end_ - begin_));
      if (nl == nullptr) {
        consumed_ += end_ - begin_;
        begin_ = end_;
        if (!Fill()) return false;
        continue;
      }
      const auto skipped = static_cast<std::size_t>(nl - (buffer_.data() + begin_)) + 1;
      consumed_ += skipped;
      begin_ += skipped;
      skipping_ = false;
    }
    char* start = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    char* nl = static_cast<char*>(std::memchr(start, '\n', available));
    if (nl != nullptr) {
      length = static_cast<std::size_t>(nl - start);
      begin_ += length + 1;
      consumed_ += length + 1;
      if (length > kMaxLineLength) {
        length = kMaxLineLength;
        cut = true;
      }
    } else if (available > kMaxLineLength) {
      length = kMaxLineLength;
      cut = skipping_ = true;
      begin_ += length;
      consumed_ += length;
    } else if (eof_) {
      if (available == 0) return false;
      length = available;  // a last line without its newline
      begin_ = end_;
      consumed_ += available;
    } else {
      Fill();
      continue;
    }
    if (length > 0 && start[length - 1] == '\r') --length;
    // The newline, a byte of a cut line's rest, or the spare byte after the data.
    start[length] = '\0';
    line = start;
    return true;
  }
}

bool OutputBuffer::Flush() {
  if (!data_.empty() && !failed_) {
    if (std::fwrite(data_.data(), 1, data_.size(), file_) != data_.size()) failed_ = true;
  }
  data_.clear();
  if (!failed_ && std::fflush(file_) != 0) failed_ = true;
  return !failed_;
}

Progress::Progress(std::FILE* err, std::uint64_t totalBytes)
    : err_(err), total_(totalBytes), enabled_(isatty(fileno(err)) != 0) {
  start_ = lastDraw_ = std::chrono::steady_clock::now();
}

void Progress::Draw(std::uint64_t lines, std::uint64_t bytes, bool last) {
  const auto now = std::chrono::steady_clock::now();
  if (!last && now - lastDraw_ < std::chrono::milliseconds(250)) return;
  lastDraw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string text = WithSeparators(lines) + " headings";
  if (seconds > 0) text += ", " + WithSeparators(static_cast<std::uint64_t>(static_cast<double>(lines) / seconds)) + "/s";
  if (total_ > 0 && bytes <= total_) {
    const double done = static_cast<double>(bytes) / static_cast<double>(total_);
    text += ", " + std::to_string(static_cast<int>(done * 100)) + "%";
    if (done > 0 && !last) text += ", " + std::to_string(static_cast<int>(seconds / done - seconds)) + " s left";
  }
  std::fprintf(err_, "\r%-70s", text.c_str());
  std::fflush(err_);
  drawn_ = true;
}

void Progress::Finish(std::uint64_t lines, std::uint64_t bytes) {
  if (!enabled_ || !drawn_) return;
  Draw(lines, bytes, true);
  std::fputc('\n', err_);
}

void AppendJsonString(std::string& out, const char* text, std::size_t n) {
  out += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t len = Utf8Length(p + i, n - i); len > 0) {
      out.append(text + i, len);
      i += len;
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", c);
      out += esc;
      ++i;
    }
  }
  out += '"';
}

std::size_t RepairUtf8(const char* text, std::size_t n, std::string& out) {
  std::size_t replaced = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < n;) {
    if (p[i] < 0x80) {
      out += text[i++];
      continue;
    }
    if (const std::size_t len = Utf8Length(p + i, n - i); len > 0) {
      out.append(text + i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++replaced;
      ++i;
    }
  }
  return replaced;
}

}  // namespace shelfkey::cli
