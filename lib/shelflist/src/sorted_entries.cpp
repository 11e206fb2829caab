#include "shelflist/sorted_entries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <queue>
#include <string_view>

#include "base/files.h"

namespace shelfkey::shelflist {
namespace {

// An entry packed: its whole length, the sort key (first, to compare by),
// the scheme, and the other fields, each with its length.
//   u32 size | u32 n, sortKey | u8 scheme | (u32 n, bytes) x 7
using Size = std::uint32_t;

void PutSize(std::string& out, std::size_t size) {
  const auto n = static_cast<Size>(size);
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
}
Size GetSize(const char* at) {
  Size n = 0;
  std::memcpy(&n, at, sizeof n);
  return n;
}

void Pack(const ShelfEntry& e, std::string& out) {
  const std::size_t start = out.size();
  PutSize(out, 0);  // the whole length, below
  PutSize(out, e.sortKey.size());
  out += e.sortKey;
  out += static_cast<char>(e.scheme == callnumber::Classification::kDewey ? 1 : 0);
  for (const std::string* field : {&e.callNumber, &e.classPart, &e.cutter, &e.heading, &e.headingKey, &e.title,
                                   &e.titleKey}) {
    PutSize(out, field->size());
    out += *field;
  }
  const auto size = static_cast<Size>(out.size() - start);
  std::memcpy(out.data() + start, &size, sizeof size);
}

std::string_view KeyOf(const char* record) {
  return {record + 2 * sizeof(Size), GetSize(record + sizeof(Size))};
}

void Unpack(const char* record, ShelfEntry& e) {
  const char* at = record + sizeof(Size);
  auto next = [&](std::string& field) {
    const Size n = GetSize(at);
    field.assign(at + sizeof n, n);
    at += sizeof n + n;
  };
  next(e.sortKey);
  e.scheme = *at++ == 1 ? callnumber::Classification::kDewey : callnumber::Classification::kLc;
  for (std::string* field : {&e.callNumber, &e.classPart, &e.cutter, &e.heading, &e.headingKey, &e.title,
                             &e.titleKey}) {
    next(*field);
  }
}

shelfkey::Status Trouble(const char* doing) {
  return shelfkey::Status::IoError(std::string("cannot ") + doing +
                                   " the temporary file that the call numbers are sorted in: " + std::strerror(errno));
}

// One run, read back a record at a time: set aside in a file (read through
// a large buffer), or the last one, sorted where it is held.
class Run {
 public:
  explicit Run(std::FILE* file) : file_(file) {}
  Run(const std::string& packed, const std::vector<std::uint64_t>& starts) : packed_(&packed), starts_(&starts) {}

  // The next record into head(); false at the run's end, or on a read
  // error (failed then set).
  bool Next(bool& failed) {
    if (file_ == nullptr) {
      if (next_ == starts_->size()) return false;
      const char* record = packed_->data() + (*starts_)[next_++];
      head_.assign(record, GetSize(record));
      return true;
    }
    if (!Have(sizeof(Size), failed)) return false;
    const Size size = GetSize(buffer_.data() + at_);
    if (size < 2 * sizeof(Size) || !Have(size, failed)) {
      failed = failed || size < 2 * sizeof(Size) || at_ < buffer_.size();  // cut short
      return false;
    }
    head_.assign(buffer_.data() + at_, size);
    at_ += size;
    return true;
  }
  const std::string& head() const { return head_; }

 private:
  // Whether n bytes are at hand from at_, reading on where they are not.
  bool Have(std::size_t n, bool& failed) {
    if (buffer_.size() - at_ >= n) return true;
    buffer_.erase(0, at_);
    at_ = 0;
    const std::size_t want = std::max<std::size_t>(n, 1 << 20);
    const std::size_t had = buffer_.size();
    buffer_.resize(had + want);
    const std::size_t got = std::fread(buffer_.data() + had, 1, want, file_);
    buffer_.resize(had + got);
    if (got < want && std::ferror(file_)) failed = true;
    return buffer_.size() >= n;
  }

  std::FILE* file_ = nullptr;
  const std::string* packed_ = nullptr;
  const std::vector<std::uint64_t>* starts_ = nullptr;
  std::size_t next_ = 0;
  std::string buffer_, head_;
  std::size_t at_ = 0;
};

}  // namespace

SortedEntries::~SortedEntries() {
  for (std::FILE* run : runs_) std::fclose(run);
}

shelfkey::Status SortedEntries::Add(const ShelfEntry& entry) {
  // Past the first megabyte, room for the whole budget at once: a large
  // import's entries are never moved as they grow.
  if (packed_.size() > (1 << 20) && packed_.capacity() < budget_) packed_.reserve(budget_ + (64 << 10));
  starts_.push_back(packed_.size());
  Pack(entry, packed_);
  if (packed_.size() >= budget_) return SetAside();
  return shelfkey::Status::Ok();
}

void SortedEntries::SortHeld() {
  // Sorted by the keys' first 16 bytes, held beside each entry's place: most
  // comparisons never reach into the packed entries (scattered over many
  // megabytes). Ties go to the whole key, then to the order of adding.
  struct Item {
    std::uint64_t high, low, start;
  };
  auto word = [](std::string_view key, std::size_t from) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < 8; ++i) {
      w = w << 8 | (from + i < key.size() ? static_cast<unsigned char>(key[from + i]) : 0u);
    }
    return w;
  };
  const char* base = packed_.data();
  std::vector<Item> items(starts_.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string_view key = KeyOf(base + starts_[i]);
    items[i] = {word(key, 0), word(key, 8), starts_[i]};
  }
  std::sort(items.begin(), items.end(), [base](const Item& a, const Item& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    const std::string_view ka = KeyOf(base + a.start), kb = KeyOf(base + b.start);
    if (ka != kb) return ka < kb;
    return a.start < b.start;
  });
  for (std::size_t i = 0; i < items.size(); ++i) starts_[i] = items[i].start;
}

shelfkey::Status SortedEntries::SetAside() {
  std::FILE* file = shelfkey::files::ScratchFile();
  if (file == nullptr) return Trouble("make");
  runs_.push_back(file);
  SortHeld();
  for (const std::uint64_t start : starts_) {
    const char* record = packed_.data() + start;
    const Size size = GetSize(record);
    if (std::fwrite(record, 1, size, file) != size) return Trouble("write");
  }
  if (std::fflush(file) != 0) return Trouble("write");
  packed_.clear();
  starts_.clear();
  return shelfkey::Status::Ok();
}

shelfkey::Status SortedEntries::TakeAll(const Take& take) {
  std::vector<ShelfEntry> out(std::min<std::size_t>(batch_, std::max<std::size_t>(starts_.size(), 1)));
  std::size_t filled = 0;
  auto give = [&](const char* record) -> shelfkey::Status {
    if (filled == out.size()) out.emplace_back();
    Unpack(record, out[filled++]);
    if (filled < batch_) return shelfkey::Status::Ok();
    filled = 0;
    return take(std::span<const ShelfEntry>(out.data(), batch_));
  };
  shelfkey::Status s = shelfkey::Status::Ok();
  if (runs_.empty()) {
    // All of them at hand: sorted where they are.
    SortHeld();
    for (std::size_t i = 0; i < starts_.size() && s.ok(); ++i) s = give(packed_.data() + starts_[i]);
  } else {
    // The runs merged: the least key next, of the earliest run at a tie.
    // The last run stays where it is held.
    std::vector<Run> runs;
    for (std::FILE* file : runs_) {
      if (s.ok() && std::fseek(file, 0, SEEK_SET) != 0) s = Trouble("read");
      runs.emplace_back(file);
    }
    SortHeld();
    runs.emplace_back(packed_, starts_);
    auto later = [&](std::size_t a, std::size_t b) {
      const std::string_view ka = KeyOf(runs[a].head().data()), kb = KeyOf(runs[b].head().data());
      return kb < ka || (kb == ka && b < a);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
    bool failed = false;
    for (std::size_t i = 0; i < runs.size() && s.ok(); ++i) {
      if (runs[i].Next(failed)) next.push(i);
    }
    while (s.ok() && !next.empty() && !failed) {
      const std::size_t i = next.top();
      next.pop();
      s = give(runs[i].head().data());
      if (runs[i].Next(failed)) next.push(i);
    }
    if (s.ok() && failed) s = Trouble("read back");
  }
  if (s.ok() && filled > 0) s = take(std::span<const ShelfEntry>(out.data(), filled));
  packed_.clear();
  starts_.clear();
  for (std::FILE* run : runs_) std::fclose(run);
  runs_.clear();
  return s;
}

}  // namespace shelfkey::shelflist
