#include "marc/iso2709.h"

#include <cerrno>
#include <cstring>

namespace shelfkey::marc {
namespace {

bool Digits(std::string_view text, std::size_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

// Width digits at p, which has at least that many bytes.
template <std::size_t Width>
bool FixedDigits(const char* p, std::size_t& value) {
  std::size_t v = 0;
  unsigned bad = 0;
  for (std::size_t i = 0; i < Width; ++i) {
    const unsigned d = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    bad |= static_cast<unsigned>(d > 9);
    v = v * 10 + d;
  }
  value = v;
  return bad == 0;
}

bool Stray(char c) { return c == '\n' || c == '\r' || c == '\x1A' || c == '\0' || c == ' ' || c == '\t'; }

// A record's length against its leader's.
void CheckLength(RawRecord& out) {
  std::size_t length = 0;
  if (!out.complete) return;
  if (out.bytes.size() < 5 || !Digits(out.bytes.substr(0, 5), length)) {
    out.warning = "the leader's record length is not a number";
  } else if (length != out.bytes.size()) {
    out.warning = "the leader says " + std::to_string(length) + " bytes, the record has " +
                  std::to_string(out.bytes.size());
  }
}

// Whether bytes start as a MARC 21 leader does: its length and base
// address in digits, 2 and 2 for the indicator and subfield code counts,
// and the entry map's 450.
bool LooksLikeLeader(std::string_view bytes) {
  std::size_t value = 0;
  return bytes.size() >= kLeaderSize && Digits(bytes.substr(0, 5), value) && Digits(bytes.substr(12, 5), value) &&
         bytes.substr(10, 2) == "22" && bytes.substr(20, 3) == "450";
}

// A record whose terminator is missing, or has a line end in its place,
// runs on into the next. Where its leader's length ends it at the start of
// another record, that is where it ends: returns that length, else 0.
std::size_t EndByLength(std::string_view bytes) {
  std::size_t length = 0;
  if (bytes.size() < 5 || !Digits(bytes.substr(0, 5), length) || length <= kLeaderSize + 1 ||
      length >= bytes.size()) {
    return 0;
  }
  for (const std::size_t at : {length, length - 1}) {
    if (at + kLeaderSize < bytes.size() && bytes[at - 1] != kRecordTerminator &&
        LooksLikeLeader(bytes.substr(at))) {
      return at;
    }
  }
  return 0;
}

constexpr char kNoTerminator[] =
    "the record has no record terminator: it ends where its leader's length says, at the next record";

// Ends a record that runs into the next where its length says; pos moves
// past it. False when it does not run into another.
bool EndAtLength(RawRecord& out, std::size_t& pos) {
  const std::size_t length = EndByLength(out.bytes);
  if (length == 0) return false;
  out.bytes = out.bytes.substr(0, length);
  out.warning = kNoTerminator;
  pos += length;
  return true;
}

}  // namespace

bool Splitter::Next(RawRecord& out) {
  const std::size_t gapStart = pos_;
  while (pos_ < data_.size() && Stray(data_[pos_])) ++pos_;
  if (pos_ >= data_.size()) {
    trailing_ = data_.substr(gapStart);
    return false;
  }
  out = RawRecord{};
  out.gap = data_.substr(gapStart, pos_ - gapStart);
  out.offset = pos_;
  const std::size_t end = data_.find(kRecordTerminator, pos_);
  if (end == std::string_view::npos) {
    out.bytes = data_.substr(pos_);
    out.complete = false;
    pos_ = data_.size();
    return true;
  }
  out.bytes = data_.substr(pos_, end + 1 - pos_);
  if (EndAtLength(out, pos_)) return true;
  pos_ = end + 1;
  CheckLength(out);
  return true;
}

StreamSplitter::StreamSplitter(std::FILE* stream, std::string_view start)
    : stream_(stream), buffer_(new char[start.size() + 2 * kBlock]), size_(start.size()),
      capacity_(start.size() + 2 * kBlock) {
  if (!start.empty()) std::memcpy(buffer_.get(), start.data(), start.size());
}

bool StreamSplitter::Fill(std::size_t& dropped) {
  dropped = pos_;
  std::memmove(buffer_.get(), buffer_.get() + pos_, size_ - pos_);
  size_ -= pos_;
  bufferOffset_ += pos_;
  pos_ = 0;
  if (end_) return false;
  if (capacity_ - size_ < kBlock) {  // a record longer than the room so far
    std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
    std::memcpy(larger.get(), buffer_.get(), size_);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  }
  const std::size_t got = std::fread(buffer_.get() + size_, 1, capacity_ - size_, stream_);
  size_ += got;
  if (got == 0) {
    end_ = true;
    if (std::ferror(stream_)) error_ = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

bool StreamSplitter::Next(RawRecord& out) {
  gap_.clear();
  out.warning.clear();
  out.problem.clear();
  out.complete = true;
  std::size_t dropped = 0;
  for (;;) {
    while (pos_ < size_ && Stray(buffer_[pos_]) && gap_.size() < kMaxStray) gap_ += buffer_[pos_++];
    if (gap_.size() >= kMaxStray) {
      // A long run of stray bytes is a stretch of its own, passed on in pieces.
      piece_.swap(gap_);
      gap_.clear();
      out.gap = {};
      out.offset = bufferOffset_ + pos_ - piece_.size();
      out.bytes = piece_;
      out.complete = false;
      out.problem = "a run of " + std::to_string(piece_.size()) +
                    " NUL bytes, spaces or line ends where a record should start";
      return true;
    }
    if (pos_ < size_) break;
    if (!Fill(dropped)) {
      trailing_ = gap_;
      return false;
    }
  }
  std::size_t from = pos_;
  std::size_t end;
  bool tooLong = false;
  while ((end = Buffered().find(kRecordTerminator, from)) == std::string_view::npos) {
    if (size_ - pos_ > kMaxRecord) {
      tooLong = true;
      break;
    }
    from = size_;
    if (!Fill(dropped)) break;
    from -= dropped;
  }
  out.gap = gap_;
  out.offset = bufferOffset_ + pos_;
  const std::string_view all = Buffered();
  if (tooLong) {
    out.bytes = all.substr(pos_, kMaxRecord);
    out.complete = false;
    out.problem = "no record terminator within " + std::to_string(kMaxRecord) + " bytes: passed on as it is";
    pos_ += kMaxRecord;
    return true;
  }
  if (end == std::string_view::npos) {
    out.bytes = all.substr(pos_);
    out.complete = false;
    pos_ = size_;
    return true;
  }
  out.bytes = all.substr(pos_, end + 1 - pos_);
  if (EndAtLength(out, pos_)) return true;
  pos_ = end + 1;
  CheckLength(out);
  return true;
}

std::optional<std::string_view> Field::Subfield(char code) const {
  if (IsControl()) return std::nullopt;
  std::size_t at = data.find(kSubfieldDelimiter);
  while (at != std::string_view::npos && at + 1 < data.size()) {
    const std::size_t next = data.find(kSubfieldDelimiter, at + 1);
    if (data[at + 1] == code) {
      const std::size_t end = next == std::string_view::npos ? data.size() : next;
      return data.substr(at + 2, end - at - 2);
    }
    at = next;
  }
  return std::nullopt;
}

std::vector<std::string_view> Field::Subfields(char code) const {
  std::vector<std::string_view> out;
  if (IsControl()) return out;
  std::size_t at = data.find(kSubfieldDelimiter);
  while (at != std::string_view::npos && at + 1 < data.size()) {
    const std::size_t next = data.find(kSubfieldDelimiter, at + 1);
    if (data[at + 1] == code) {
      const std::size_t end = next == std::string_view::npos ? data.size() : next;
      out.push_back(data.substr(at + 2, end - at - 2));
    }
    at = next;
  }
  return out;
}

const Field* Record::Find(std::string_view tag) const {
  for (const Field& f : fields) {
    if (f.tag == tag) return &f;
  }
  return nullptr;
}

namespace {

// How many of the directory's entries, read with the data at base, point
// at a whole field (ending with a field terminator).
std::size_t FieldsFound(std::string_view bytes, std::size_t directoryEnd, std::size_t base) {
  std::size_t found = 0;
  for (std::size_t at = kLeaderSize; at + 12 <= directoryEnd; at += 12) {
    std::size_t length = 0, start = 0;
    if (FixedDigits<4>(bytes.data() + at + 3, length) && FixedDigits<5>(bytes.data() + at + 7, start) &&
        length > 0 && base + start + length <= bytes.size() && bytes[base + start + length - 1] == kFieldTerminator) {
      ++found;
    }
  }
  return found;
}

}  // namespace

shelfkey::Status ParseRecord(std::string_view bytes, Record& out) {
  // A record read before keeps its vectors' room.
  out.leader = {};
  out.fields.clear();
  out.warnings.clear();
  out.unreadable.clear();
  if (bytes.size() < kLeaderSize + 1) return shelfkey::Status::Damaged("it is shorter than a leader");
  out.leader = bytes.substr(0, kLeaderSize);
  // Where the data starts: the leader says (its base address, after whole
  // directory entries), and so does the directory's first field terminator.
  // They agree in a sound record; where they do not, the one under which
  // more fields end with their terminator is believed.
  std::size_t leaderBase = 0;
  const bool leaderSays = Digits(out.leader.substr(12, 5), leaderBase) && leaderBase > kLeaderSize &&
                          leaderBase <= bytes.size() && (leaderBase - 1 - kLeaderSize) % 12 == 0;
  const std::size_t terminator = bytes.find(kFieldTerminator, kLeaderSize);
  const bool terminatorSays = terminator != std::string_view::npos && (terminator - kLeaderSize) % 12 == 0;
  const bool agree = leaderSays && terminatorSays && terminator + 1 == leaderBase;
  // Believed alone, the leader must find most of its fields.
  const std::size_t leaderFinds = leaderSays && !agree ? FieldsFound(bytes, leaderBase - 1, leaderBase) : 0;
  const bool leaderReads = leaderSays && leaderFinds * 2 > (leaderBase - 1 - kLeaderSize) / 12;
  std::size_t base;
  if (agree) {
    base = leaderBase;
  } else if (leaderReads && (!terminatorSays || leaderFinds >= FieldsFound(bytes, terminator, terminator + 1))) {
    base = leaderBase;
    out.warnings.push_back(bytes[leaderBase - 1] == kFieldTerminator
                               ? "a field terminator stands inside the directory; the leader's base address is used"
                               : "the directory has no field terminator at the leader's base address (" +
                                     std::to_string(leaderBase) + "); the base address is used");
  } else if (terminatorSays) {
    base = terminator + 1;
    out.warnings.push_back("the leader's base address is wrong; the data starts after the directory, at " +
                           std::to_string(base));
  } else if (terminator == std::string_view::npos) {
    return shelfkey::Status::Damaged("its directory has no end");
  } else {
    return shelfkey::Status::Damaged("its directory is " + std::to_string(terminator - kLeaderSize) +
                                     " bytes long, not whole entries");
  }
  const std::size_t directoryEnd = base - 1;
  const char* const all = bytes.data();
  for (std::size_t at = kLeaderSize; at + 12 <= directoryEnd; at += 12) {
    const char* entry = all + at;
    std::size_t length = 0, start = 0;
    const std::string_view tag(entry, 3);
    if (!FixedDigits<4>(entry + 3, length) || !FixedDigits<5>(entry + 7, start)) {
      out.unreadable.emplace_back(tag);
      out.warnings.push_back("directory entry " + std::string(tag) + " is not all digits");
      continue;
    }
    if (length == 0 || base + start + length > bytes.size()) {
      out.unreadable.emplace_back(tag);
      out.warnings.push_back("directory entry " + std::string(tag) +
                             (length == 0 ? " gives its field no length" : " points outside the record"));
      continue;
    }
    // Without its field terminator.
    const bool terminated = all[base + start + length - 1] == kFieldTerminator;
    const std::size_t size = terminated ? length - 1 : length;
    out.fields.push_back({tag, std::string_view(all + base + start, size), terminated});
  }
  return shelfkey::Status::Ok();
}

namespace {

void PutDigits(std::string& s, std::size_t at, std::size_t width, std::size_t value) {
  for (std::size_t i = width; i-- > 0; value /= 10) s[at + i] = static_cast<char>('0' + value % 10);
}

}  // namespace

Splice AddField(std::string_view bytes, std::string_view tag, std::string_view data, bool replace,
                std::string& out) {
  auto unchanged = [&](Splice why) {
    out.assign(bytes);
    return why;
  };
  const std::size_t directoryEnd = bytes.size() > kLeaderSize ? bytes.find(kFieldTerminator, kLeaderSize)
                                                              : std::string_view::npos;
  if (directoryEnd == std::string_view::npos || (directoryEnd - kLeaderSize) % 12 != 0 ||
      bytes.back() != kRecordTerminator) {
    return unchanged(Splice::kUnreadableDirectory);
  }
  const std::size_t base = directoryEnd + 1;
  const std::size_t areaSize = bytes.size() - base - 1;
  const char* const all = bytes.data();
  // Every entry is read before anything is written; the first with the tag
  // is the one that a replacement replaces.
  std::size_t entries = 0, existingAt = 0, removedAt = 0, removedLength = 0;
  bool replacing = false;
  for (std::size_t at = kLeaderSize; at + 12 <= directoryEnd; at += 12, ++entries) {
    std::size_t length = 0, start = 0;
    if (!FixedDigits<4>(all + at + 3, length) || !FixedDigits<5>(all + at + 7, start) || start + length > areaSize) {
      return unchanged(Splice::kUnreadableDirectory);
    }
    if (!replacing && std::string_view(all + at, 3) == tag) {
      replacing = true;
      existingAt = at;
      removedAt = start;
      removedLength = length;
    }
  }
  if (replacing && !replace) return unchanged(Splice::kKept);
  // The field given way to must be its own bytes: an entry that starts
  // inside it, or shares them, would be moved onto other data.
  if (replacing) {
    for (std::size_t at = kLeaderSize; at + 12 <= directoryEnd; at += 12) {
      std::size_t length = 0, start = 0;
      FixedDigits<4>(all + at + 3, length);
      FixedDigits<5>(all + at + 7, start);
      if (at != existingAt && start < removedAt + removedLength && start + length > removedAt) {
        return unchanged(Splice::kOverlapping);
      }
    }
  }

  const std::size_t fieldSize = data.size() + 1;  // with its terminator
  const std::size_t fieldStart = areaSize - removedLength;
  const std::size_t newBase = kLeaderSize + (entries - (replacing ? 1 : 0) + 1) * 12 + 1;
  const std::size_t newLength = newBase + fieldStart + fieldSize + 1;
  if (newLength > 99999 || fieldSize > 9999 || fieldStart > 99999) return unchanged(Splice::kTooLong);

  out.clear();
  out.reserve(newLength);
  out.append(bytes.substr(0, kLeaderSize));
  PutDigits(out, 0, 5, newLength);
  PutDigits(out, 12, 5, newBase);
  bool placed = false;
  auto putNew = [&] {
    const std::size_t at = out.size();
    out.append(tag);
    out.append("000000000");
    PutDigits(out, at + 3, 4, fieldSize);
    PutDigits(out, at + 7, 5, fieldStart);
    placed = true;
  };
  for (std::size_t at = kLeaderSize; at + 12 <= directoryEnd; at += 12) {
    if (replacing && at == existingAt) continue;
    const std::string_view entry(all + at, 12);
    if (!placed && entry.substr(0, 3) > tag) putNew();
    out.append(entry);
    std::size_t start = 0;
    FixedDigits<5>(all + at + 7, start);
    if (replacing && start > removedAt) PutDigits(out, out.size() - 5, 5, start - removedLength);
  }
  if (!placed) putNew();
  out += kFieldTerminator;
  const std::string_view area = bytes.substr(base, areaSize);
  if (replacing) {
    out.append(area.substr(0, removedAt));
    out.append(area.substr(removedAt + removedLength));
  } else {
    out.append(area);
  }
  out.append(data);
  out += kFieldTerminator;
  out += kRecordTerminator;
  return replacing ? Splice::kReplaced : Splice::kAdded;
}

}  // namespace shelfkey::marc
