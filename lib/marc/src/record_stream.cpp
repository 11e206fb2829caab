#include "marc/record_stream.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "marc/marcjson.h"
#include "marc/marcxml.h"

namespace shelfkey::marc {
namespace {

void Join(std::string& warning, const std::string& more) {
  if (more.empty()) return;
  if (!warning.empty()) warning += "; ";
  warning += more;
}

class Iso2709Stream final : public RecordStream {
 public:
  Iso2709Stream(std::FILE* stream, std::string_view start, std::optional<Charset> forced)
      : splitter_(stream, start), forced_(forced) {}

  bool Next(StreamRecord& out) override {
    RawRecord raw;
    if (!splitter_.Next(raw)) return false;
    out.offset = raw.offset;
    out.gap = raw.gap;
    out.bytes = raw.bytes;
    out.warning = raw.warning;
    out.problem.clear();
    out.record = nullptr;
    if (!raw.problem.empty()) {
      out.problem = raw.problem;
      return true;
    }
    if (!raw.complete) {
      out.problem = "the file ends inside this record";
      return true;
    }
    if (shelfkey::Status problem = ParseRecord(raw.bytes, record_); !problem.ok()) {
      out.problem = problem.message();
      return true;
    }
    out.record = &record_;
    std::string charsetWarning;
    out.charset = forced_ ? *forced_ : DetectCharset(record_, raw.bytes, charsetWarning);
    Join(out.warning, charsetWarning);
    return true;
  }
  std::string_view Trailing() const override { return splitter_.Trailing(); }
  int Error() const override { return splitter_.Error(); }
  Splice AddSubfields(const StreamRecord& r, std::string_view tag, std::span<const Subfield> subfields, bool replace,
                      std::string& out) const override {
    data_.assign("  ");
    for (const Subfield& s : subfields) {
      data_ += kSubfieldDelimiter;
      data_ += s.code;
      data_ += s.value;
    }
    return marc::AddField(r.bytes, tag, data_, replace, out);
  }

 private:
  StreamSplitter splitter_;
  std::optional<Charset> forced_;
  Record record_;  // reused, with its room
  mutable std::string data_;
};

class MarcXmlStream final : public RecordStream {
 public:
  MarcXmlStream(std::FILE* stream, std::string_view start, std::optional<Charset> forced)
      : stream_(stream), forced_(forced) {
    reader_.Feed(start, false);
  }

  bool Next(StreamRecord& out) override {
    reader_.Release(emitted_);  // the record before and its gap have been consumed
    while (reader_.Ready().empty() && !ended_) Read();
    out.warning.clear();
    out.problem.clear();
    out.record = nullptr;
    out.charset = forced_ ? *forced_ : Charset::kUtf8;
    if (!reader_.Ready().empty()) {
      current_ = std::move(reader_.Ready().front());
      reader_.Ready().pop_front();
      out.offset = current_.offset;
      out.gap = reader_.Text(emitted_, current_.offset);
      out.bytes = reader_.Text(current_.offset, current_.end);
      if (current_.problem.empty()) {
        out.record = &current_.record;
      } else {
        out.problem = current_.problem;
      }
      emitted_ = current_.end;
      return true;
    }
    return false;
  }
  std::string_view Trailing() const override { return reader_.Text(emitted_, reader_.End()); }
  int Error() const override { return error_; }
  Splice AddSubfields(const StreamRecord& r, std::string_view tag, std::span<const Subfield> subfields, bool replace,
                      std::string& out) const override {
    return AddXmlField(r.bytes, current_, tag, subfields, replace, out);
  }

 private:
  // Reads and parses another block.
  void Read() {
    block_.resize(kBlock);
    const std::size_t got = std::fread(block_.data(), 1, block_.size(), stream_);
    if (got == 0 && std::ferror(stream_)) {
      error_ = errno != 0 ? errno : EIO;
      ended_ = true;
      return;
    }
    const bool last = got < block_.size() && std::feof(stream_);
    reader_.Feed(std::string_view(block_.data(), got), last || got == 0);
    ended_ = last || got == 0;
  }

  static constexpr std::size_t kBlock = 1 << 16;
  std::FILE* stream_;
  std::optional<Charset> forced_;
  XmlReader reader_;
  XmlRecord current_;
  std::vector<char> block_;
  std::uint64_t emitted_ = 0;  // the end of the last record given
  bool ended_ = false;
  int error_ = 0;
};

// MARC-in-JSON: one record object, an array of them, or objects one after
// another. A record is read once all of its bytes are in; a block that ends
// inside one brings the next block in.
class MarcJsonStream final : public RecordStream {
 public:
  MarcJsonStream(std::FILE* stream, std::string_view start, std::optional<Charset> forced)
      : stream_(stream), forced_(forced), buffer_(start) {}

  bool Next(StreamRecord& out) override {
    // The record before and its gap have been consumed; their bytes go once
    // they are half of what is held, so that few bytes are moved.
    if (const auto consumed = static_cast<std::size_t>(emitted_ - base_);
        consumed > 0 && consumed * 2 >= buffer_.size()) {
      buffer_.erase(0, consumed);
      base_ = emitted_;
    }
    out.warning.clear();
    out.problem.clear();
    out.record = nullptr;
    out.charset = forced_ ? *forced_ : Charset::kUtf8;
    if (state_ == State::kBroken) {
      if (error_ != 0) return false;
      // What follows is not MARC-in-JSON that can be read: unreadable, to
      // be copied as it is, in pieces of at most kMaxStretch bytes.
      while (!ended_ && base_ + buffer_.size() - emitted_ < kMaxStretch) Read();
      const std::uint64_t held = base_ + buffer_.size() - emitted_;
      if (held == 0 && problemGiven_) return false;
      problemGiven_ = true;
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(held, kMaxStretch));
      out.offset = emitted_;
      out.gap = {};
      out.bytes = std::string_view(buffer_).substr(static_cast<std::size_t>(emitted_ - base_), n);
      out.problem = problem_;
      emitted_ = scanned_ = emitted_ + n;
      return true;
    }
    for (;;) {
      std::size_t at = 0;  // from emitted_: the bytes before the next record
      const Step step = Find(at);
      if (step == Step::kNeedMore) {
        if (!ended_) {
          Read();
          continue;
        }
        // The end of the file, after blanks only.
        if (error_ != 0 || state_ == State::kStart || state_ == State::kSequence || state_ == State::kDone) {
          return false;
        }
        Break("the file ends before the array of records does");
        return Next(out);
      }
      if (step == Step::kBroken) return Next(out);
      const std::string_view text = std::string_view(buffer_).substr(at);
      std::string error;
      switch (ReadJsonRecord(text, base_ + at, current_, error)) {
        case JsonStatus::kNeedMore:
          if (ended_) {
            Break("the file ends inside a record");
            return Next(out);
          }
          if (text.size() > kMaxRecordText) {
            Break("a record of more than " + std::to_string(kMaxRecordText) + " bytes: the rest is passed on as it is");
            return Next(out);
          }
          Read();
          continue;
        case JsonStatus::kBroken:
          Break("the JSON is not well formed: " + error);
          return Next(out);
        case JsonStatus::kRecord:
          break;
      }
      out.offset = current_.offset;
      const auto from = static_cast<std::size_t>(emitted_ - base_);
      out.gap = std::string_view(buffer_).substr(from, at - from);
      out.bytes = std::string_view(buffer_).substr(at, static_cast<std::size_t>(current_.end - current_.offset));
      out.warning = current_.warning;
      if (current_.problem.empty()) {
        out.record = &current_.record;
      } else {
        out.problem = current_.problem;
      }
      emitted_ = scanned_ = current_.end;
      if (state_ == State::kStart) state_ = State::kSequence;  // records one after another
      if (state_ == State::kArrayStart) state_ = State::kArray;
      return true;
    }
  }
  std::string_view Trailing() const override {
    return std::string_view(buffer_).substr(static_cast<std::size_t>(emitted_ - base_));
  }
  int Error() const override { return error_; }
  Splice AddSubfields(const StreamRecord& r, std::string_view tag, std::span<const Subfield> subfields, bool replace,
                      std::string& out) const override {
    return AddJsonField(r.bytes, current_, tag, subfields, replace, out);
  }

 private:
  // kStart: nothing read; kArrayStart: just after "["; kArray: after a record
  // in the array; kSequence: after a record outside an array; kDone: after
  // the array's "]".
  enum class State { kStart, kArrayStart, kArray, kSequence, kDone, kBroken };
  enum class Step { kRecord, kNeedMore, kBroken };

  static bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  // Reads what separates the records, up to the next record's opening
  // brace (at, from buffer_'s start). What has been read for sure moves
  // scanned_ on, so that a step that needs more bytes is consumed again whole.
  Step Find(std::size_t& at) {
    const std::string_view b(buffer_);
    at = static_cast<std::size_t>(scanned_ - base_);
    auto skip = [&] {
      while (at < b.size() && Space(b[at])) ++at;
      return at < b.size();
    };
    if (state_ == State::kStart && b.substr(at).starts_with("\xEF\xBB\xBF")) at += 3;  // a byte order mark
    for (;;) {
      if (!skip()) return Step::kNeedMore;
      switch (state_) {
        case State::kStart:
          if (b[at] == '{') return Step::kRecord;
          if (b[at] != '[') return Broken("a MARC-in-JSON file starts with '{' or '['", at);
          state_ = State::kArrayStart;
          scanned_ = base_ + ++at;
          continue;
        case State::kArrayStart:  // a record, or the end of an empty array (or of one with a last comma)
        case State::kArray:
          if (b[at] == ']') {
            state_ = State::kDone;
            scanned_ = base_ + ++at;
            continue;
          }
          if (state_ == State::kArrayStart) return b[at] == '{' ? Step::kRecord : Broken("expected a record", at);
          if (b[at] != ',') return Broken("expected ',' or ']'", at);
          state_ = State::kArrayStart;
          scanned_ = base_ + ++at;
          continue;
        case State::kSequence:
          return b[at] == '{' ? Step::kRecord : Broken("expected a record", at);
        case State::kDone:
          return Broken("text after the end of the records", at);
        case State::kBroken:
          return Step::kBroken;
      }
    }
  }
  Step Broken(const std::string& why, std::size_t at) {
    Break("the JSON is not well formed: byte " + std::to_string(base_ + at) + ": " + why);
    return Step::kBroken;
  }
  void Break(const std::string& problem) {
    state_ = State::kBroken;
    problem_ = problem;
  }
  // Reads another block: as large as what is held, so that a long record,
  // read again from its start each time, is read a few times only.
  void Read() {
    const std::size_t held = buffer_.size();
    buffer_.resize(held + std::max(kBlock, held - static_cast<std::size_t>(emitted_ - base_)));
    const std::size_t got = std::fread(buffer_.data() + held, 1, buffer_.size() - held, stream_);
    buffer_.resize(held + got);
    if (got == 0 && std::ferror(stream_)) error_ = errno != 0 ? errno : EIO;
    ended_ = got == 0;
  }

  static constexpr std::size_t kBlock = 1 << 16;
  static constexpr std::size_t kMaxStretch = std::size_t{1} << 20;
  static constexpr std::size_t kMaxRecordText = std::size_t{16} << 20;
  std::FILE* stream_;
  std::optional<Charset> forced_;
  std::string buffer_;      // the bytes from base_ on
  std::uint64_t base_ = 0;  // the offset of buffer_[0]
  std::uint64_t emitted_ = 0;  // the end of the last record given
  std::uint64_t scanned_ = 0;  // the end of what has been read between records
  JsonRecord current_;
  State state_ = State::kStart;
  std::string problem_;
  bool ended_ = false, problemGiven_ = false;
  int error_ = 0;
};

}  // namespace

std::unique_ptr<RecordStream> OpenIso2709(std::FILE* stream, std::string_view start, std::optional<Charset> forced) {
  return std::make_unique<Iso2709Stream>(stream, start, forced);
}

std::unique_ptr<RecordStream> OpenMarcXml(std::FILE* stream, std::string_view start, std::optional<Charset> forced) {
  return std::make_unique<MarcXmlStream>(stream, start, forced);
}

std::unique_ptr<RecordStream> OpenMarcJson(std::FILE* stream, std::string_view start, std::optional<Charset> forced) {
  return std::make_unique<MarcJsonStream>(stream, start, forced);
}

Format DetectFormat(std::string_view start) {
  const std::size_t first = start.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  const char lead = first == std::string_view::npos ? '\0' : start[first];
  return lead == '<' ? Format::kMarcXml : lead == '{' || lead == '[' ? Format::kMarcJson : Format::kIso2709;
}

bool IsUtf16(std::string_view start) {
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return true;
  if (start.size() < 2) return false;
  const bool markup = start[0] == '<' || start[0] == '{' || start[0] == '[' || start[1] == '<' || start[1] == '{' ||
                      start[1] == '[';
  return markup && (start[0] == '\0' || start[1] == '\0');
}

std::unique_ptr<RecordStream> OpenRecords(Format format, std::FILE* stream, std::string_view start,
                                          std::optional<Charset> forced) {
  switch (format) {
    case Format::kMarcXml:
      return OpenMarcXml(stream, start, forced);
    case Format::kMarcJson:
      return OpenMarcJson(stream, start, forced);
    case Format::kIso2709:
      break;
  }
  return OpenIso2709(stream, start, forced);
}

}  // namespace shelfkey::marc
