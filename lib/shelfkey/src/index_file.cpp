#include "shelfkey/index_file.h"

#include <algorithm>
#include <cstdio>

namespace shelfkey::index {
namespace {

bool IsKeyChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '; }

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
  const std::size_t n = std::min({a.size(), b.size(), kMaxSharedCount});
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out + "\"";
}

std::string Hex(unsigned value) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", value);
  return hex;
}

// Texts compare the way the search compares them: byte by byte as unsigned
// values, which is how the character traits of char compare.
int Compare(std::string_view a, std::string_view b) { return a.compare(b); }

}  // namespace

shelfkey::Status CheckEntryText(std::string_view text) {
  using shelfkey::Status;
  if (text.empty()) return Status::InvalidArgument("is empty");
  if (text.size() > kMaxEntryLength) {
    return Status::InvalidArgument("is " + std::to_string(text.size()) + " characters long; at most " +
                                   std::to_string(kMaxEntryLength) + " are allowed");
  }
  if (text[0] < 'A' || text[0] > 'Z') return Status::InvalidArgument("does not begin with a capital letter A-Z");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsKeyChar(text[i])) {
      return Status::InvalidArgument("holds " + Quoted(text.substr(i, 1)) +
                                     "; entries hold only capitals A-Z, digits and single spaces");
    }
    if (text[i] == ' ' && (i + 1 == text.size() || text[i + 1] == ' ')) {
      return Status::InvalidArgument(i + 1 == text.size() ? "ends in a space" : "holds two spaces in a row");
    }
  }
  return Status::Ok();
}

shelfkey::Status CheckGroupKey(std::string_view key, const std::string* previous, const std::string& first) {
  using shelfkey::Status;
  if (key.empty() || key.size() > kRecordKeyMaxLength) {
    return Status::InvalidArgument("group key " + Quoted(key) + " must have 1 to 7 characters");
  }
  if (key.find('\0') != std::string_view::npos) {
    return Status::InvalidArgument("group key " + Quoted(key) + " holds a zero byte");
  }
  if (previous != nullptr && Compare(*previous, key) >= 0) {
    return Status::InvalidArgument("group key " + Quoted(key) + " does not sort after the entry before its group, " +
                                   Quoted(*previous));
  }
  if (Compare(key, first) > 0) {
    return Status::InvalidArgument("group key " + Quoted(key) + " sorts after the group's first entry, " +
                                   Quoted(first));
  }
  return Status::Ok();
}

std::vector<Group> ChooseGroups(std::span<const Entry> entries) {
  // 255 records and the header fit in 4 KiB.
  constexpr std::size_t kMaxRecordsInPage = (4096 - kHeaderSize) / kRecordSize;
  constexpr std::size_t kMinGroupSize = 16;
  return ChooseGroups(entries, std::max(kMinGroupSize, (entries.size() + kMaxRecordsInPage - 1) / kMaxRecordsInPage),
                      kRecordKeyMaxLength);
}

std::vector<Group> ChooseGroups(std::span<const Entry> entries, std::size_t size, std::size_t keyLength) {
  std::vector<Group> groups;
  if (entries.empty()) return groups;
  size = std::max<std::size_t>(size, 1);
  keyLength = std::clamp<std::size_t>(keyLength, 1, kRecordKeyMaxLength);
  auto keyOf = [&](std::size_t i) { return entries[i].text.substr(0, keyLength); };
  groups.push_back({0, keyOf(0)});
  for (std::size_t i = size; i < entries.size(); ++i) {
    if (i - groups.back().firstEntry < size) continue;
    std::string key = keyOf(i);
    if (Compare(entries[i - 1].text, key) < 0) groups.push_back({i, std::move(key)});
  }
  return groups;
}

namespace {

// A broken rule, at the index of the entry that it concerns.
shelfkey::Status WriteProblem(std::size_t entry, std::string message) {
  return shelfkey::Status::InvalidArgument(std::move(message)).At(entry);
}

}  // namespace

shelfkey::Status WriteIndex(const Contents& contents, std::vector<unsigned char>& out) {
  const std::vector<Entry>& entries = contents.entries;
  if (entries.empty()) return WriteProblem(0, "a table needs at least one entry");
  if (entries.size() > 0xFFFFFFFFu / kNumberSize) return WriteProblem(0, "too many entries");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (shelfkey::Status problem = CheckEntryText(entries[i].text); !problem.ok()) {
      return WriteProblem(i, "entry " + Quoted(entries[i].text) + " " + problem.message());
    }
    if (i > 0 && Compare(entries[i - 1].text, entries[i].text) >= 0) {
      return WriteProblem(i,
                          "entry " + Quoted(entries[i].text) + " does not sort after " + Quoted(entries[i - 1].text));
    }
  }

  std::vector<Group> groups = contents.groups.empty() ? ChooseGroups(entries) : contents.groups;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::size_t first = groups[g].firstEntry;
    if (g == 0 && first != 0) return WriteProblem(first, "the first group must start at the first entry");
    if (g > 0 && (first <= groups[g - 1].firstEntry || first >= entries.size())) {
      return WriteProblem(first, "groups must start at ascending entries");
    }
    const std::string* previous = g > 0 ? &entries[first - 1].text : nullptr;
    if (shelfkey::Status problem = CheckGroupKey(groups[g].key, previous, entries[first].text); !problem.ok()) {
      return WriteProblem(first, problem.message());
    }
    if (!IsStoredByte(groups[g].leadByte)) {
      return WriteProblem(first, "lead byte " + Hex(groups[g].leadByte) + " is outside 0x02-0x7F");
    }
  }

  // Text section: each entry's stored characters, then the control byte that
  // says how the entry after it is stored.
  std::vector<unsigned char> text;
  const std::string closing(1, static_cast<char>(kClosingEntry));
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::size_t begin = groups[g].firstEntry;
    const bool last = g + 1 == groups.size();
    const std::size_t end = last ? entries.size() : groups[g + 1].firstEntry;
    if (text.size() > 0xFFFFFFFFu) return WriteProblem(begin, "text section too large");
    groups[g].textOffset = static_cast<std::uint32_t>(text.size());
    text.push_back(groups[g].leadByte);
    std::size_t shared = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const std::string& cur = entries[i].text;
      text.insert(text.end(), cur.begin() + static_cast<std::ptrdiff_t>(shared), cur.end());
      if (i + 1 == end && !last) {
        text.push_back(kEndOfGroup);
        continue;
      }
      const std::string& next = i + 1 < entries.size() ? entries[i + 1].text : closing;
      shared = CommonPrefix(cur, next);
      text.push_back(shared == 0 ? kStoredWhole : SharedControl(shared));
    }
  }
  text.push_back(kClosingEntry);
  text.push_back(kEndOfGroup);

  const std::size_t a = groups.size() * kRecordSize;
  const std::size_t b = entries.size() * kNumberSize;
  out.assign(kHeaderSize + a + b, 0);
  PutLe32(out.data(), static_cast<std::uint32_t>(a));
  PutLe32(out.data() + 4, static_cast<std::uint32_t>(b));
  PutLe32(out.data() + 8, contents.headerWord);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    unsigned char* record = out.data() + kHeaderSize + kRecordSize * g;
    std::copy(groups[g].key.begin(), groups[g].key.end(), record);
    PutLe32(record + 8, static_cast<std::uint32_t>(groups[g].firstEntry));
    PutLe32(record + 12, groups[g].textOffset);
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PutLe32(out.data() + kHeaderSize + a + kNumberSize * i, entries[i].number);
  }
  out.insert(out.end(), text.begin(), text.end());
  return shelfkey::Status::Ok();
}

namespace {

std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Checks a file in three passes: the header, the group records, then each
// group's entries in the text section. Each pass returns the first rule that
// it finds broken.
class IndexChecker {
 public:
  explicit IndexChecker(std::span<const unsigned char> bytes) : bytes_(bytes), size_(bytes.size()) {}

  shelfkey::Status Run(Contents* contents) {
    keepEntries_ = contents != nullptr;
    if (shelfkey::Status p = Header(); !p.ok()) return p;
    if (shelfkey::Status p = Records(); !p.ok()) return p;
    for (std::size_t g = 0; g < parsed_.groups.size() && !closed_; ++g) {
      if (shelfkey::Status p = Group(g); !p.ok()) return p;
    }
    if (!closed_) {
      return Problem(pos_, "", "the last group does not end with a closing entry (such as 0x7F) "
                               "that sorts after every filing key");
    }
    if (entryCount_ != numberCount_) {
      return Problem(4, "", "the number section holds " + Count(numberCount_, "table number", "table numbers") +
                                " for " + Count(entryCount_, "entry", "entries"));
    }
    if (contents != nullptr) *contents = std::move(parsed_);
    return shelfkey::Status::Ok();
  }

 private:
  // "record 3: its key is empty", or the text alone for the file as a whole.
  // Where in the file the broken rule shows is the status's place.
  static shelfkey::Status Problem(std::uint64_t offset, const std::string& subject, const std::string& text) {
    return shelfkey::Status::Damaged(subject.empty() ? text : subject + ": " + text).At(offset);
  }
  static std::string Subject(const char* what, std::size_t n) { return what + (" " + std::to_string(n)); }
  std::uint64_t RecordAt(std::size_t r) const { return kHeaderSize + kRecordSize * r; }
  unsigned char At(std::uint64_t offset) const { return bytes_[static_cast<std::size_t>(offset)]; }

  shelfkey::Status Header() {
    if (size_ < kHeaderSize) {
      return Problem(0, "", "the file has " + Count(size_, "byte", "bytes") + ", fewer than its 12-byte header");
    }
    a_ = Le32(bytes_.data());
    const std::uint64_t b = Le32(bytes_.data() + 4);
    if (a_ == 0) return Problem(0, "", "the record section is empty (its length A is 0)");
    if (a_ % kRecordSize != 0) {
      return Problem(0, "", "the record section's length A = " + std::to_string(a_) + " is not a multiple of 16");
    }
    if (b % kNumberSize != 0) {
      return Problem(4, "", "the number section's length B = " + std::to_string(b) + " is not a multiple of 4");
    }
    textStart_ = kHeaderSize + a_ + b;
    if (textStart_ >= size_) {
      return Problem(0, "", "the header says that the text section starts at offset " + std::to_string(textStart_) +
                                ", but the file has only " + Count(size_, "byte", "bytes"));
    }
    numberCount_ = b / kNumberSize;
    parsed_.headerWord = Le32(bytes_.data() + 8);
    pos_ = textStart_;
    return shelfkey::Status::Ok();
  }

  shelfkey::Status Records() {
    const std::size_t count = static_cast<std::size_t>(a_ / kRecordSize);
    for (std::size_t r = 0; r < count; ++r) {
      const std::uint64_t at = RecordAt(r);
      const unsigned char* record = bytes_.data() + at;
      const std::string subject = Subject("record", r);
      if (std::find(record, record + kRecordKeySize, 0) == record + kRecordKeySize) {
        return Problem(at, subject, "its key has no zero byte within 8 bytes");
      }
      const std::string key(reinterpret_cast<const char*>(record));
      if (key.empty()) return Problem(at, subject, "its key is empty");
      for (std::size_t i = key.size(); i < kRecordKeySize; ++i) {
        if (record[i] != 0) return Problem(at + i, subject, "its key field is not zero after the key");
      }
      if (r > 0 && Compare(parsed_.groups.back().key, key) >= 0) {
        return Problem(at, subject, "key " + Quoted(key) + " does not sort after the key " +
                                        Quoted(parsed_.groups.back().key) + " of the record before it");
      }
      parsed_.groups.push_back({Le32(record + 8), key, Le32(record + 12), 0});
    }
    return shelfkey::Status::Ok();
  }

  // Group g's lead byte and entries, which start at pos_.
  shelfkey::Status Group(std::size_t g) {
    index::Group& group = parsed_.groups[g];
    const std::uint64_t recordAt = RecordAt(g);
    const std::string record = Subject("record", g);
    if (pos_ >= size_) {
      return Problem(pos_, "", "the text section ends before group " + std::to_string(g) + " of " +
                                   std::to_string(parsed_.groups.size()));
    }
    if (group.textOffset != pos_ - textStart_) {
      return Problem(recordAt + 12, record, "text offset " + std::to_string(group.textOffset) +
                                                ", but its group starts at " + std::to_string(pos_ - textStart_));
    }
    if (group.firstEntry != entryCount_) {
      return Problem(recordAt + 8, record, "first entry " + std::to_string(group.firstEntry) +
                                               ", but its group starts with entry " +
                                               std::to_string(entryCount_));
    }
    group.leadByte = At(pos_);
    if (!IsStoredByte(group.leadByte)) {
      return Problem(pos_, Subject("group", g), "lead byte " + Hex(group.leadByte) + " is outside 0x02-0x7F");
    }
    ++pos_;
    std::size_t shared = 0;
    for (bool first = true;; first = false) {
      bool endOfGroup = false;
      if (shelfkey::Status p = Entry(g, first, shared, endOfGroup); !p.ok()) return p;
      if (endOfGroup || closed_) return shelfkey::Status::Ok();
    }
  }

  // One entry of group g at pos_, stored after its first shared characters;
  // on return shared says how the next one is stored.
  shelfkey::Status Entry(std::size_t g, bool firstInGroup, std::size_t& shared, bool& endOfGroup) {
    const std::uint64_t entryAt = pos_;
    const std::string subject = Subject("entry", entryCount_);
    std::string full = previous_.substr(0, shared);
    while (pos_ < size_ && IsStoredByte(At(pos_))) full += static_cast<char>(At(pos_++));
    if (pos_ >= size_) return Problem(pos_, "", "the file ends inside " + subject);
    if (full.size() == shared) return Problem(entryAt, subject, "it has no stored character");
    if (full.size() > kMaxEntryLength) {
      return Problem(entryAt, subject, "it is " + std::to_string(full.size()) + " characters long; at most 67 are allowed");
    }
    const unsigned char control = At(pos_);

    if (static_cast<unsigned char>(full[0]) > 'Z') {
      // The closing entry: last of the last group, then the end of the file.
      if (g + 1 != parsed_.groups.size() || control != kEndOfGroup || pos_ + 1 != size_) {
        return Problem(entryAt, subject, Quoted(full) +
                                             " sorts after every filing key, so it must be the closing entry: "
                                             "the last of the last group, followed by 0x01 and the end of the file");
      }
      ++pos_;
      closed_ = true;
      return shelfkey::Status::Ok();
    }
    if (shelfkey::Status problem = CheckEntryText(full); !problem.ok()) {
      return Problem(entryAt, subject, Quoted(full) + " " + problem.message());
    }
    if (entryCount_ > 0 && Compare(previous_, full) >= 0) {
      return Problem(entryAt, subject, Quoted(full) + " does not sort after " + Quoted(previous_));
    }
    if (firstInGroup) {
      const std::string* before = g > 0 ? &previous_ : nullptr;
      if (shelfkey::Status problem = CheckGroupKey(parsed_.groups[g].key, before, full); !problem.ok()) {
        return Problem(RecordAt(g), Subject("record", g), problem.message());
      }
    }
    if (entryCount_ >= numberCount_) {
      return Problem(4, "", "the number section holds " + Count(numberCount_, "table number", "table numbers") +
                                ", but the text section has more entries");
    }
    const std::uint64_t numberAt = kHeaderSize + a_ + kNumberSize * entryCount_;
    if (keepEntries_) parsed_.entries.push_back({full, Le32(bytes_.data() + numberAt)});
    ++entryCount_;
    previous_ = std::move(full);
    ++pos_;
    if (control == kEndOfGroup) {
      endOfGroup = true;
    } else if (control == kStoredWhole) {
      shared = 0;
    } else if (control >= 0x80) {
      shared = 256u - control;
      if (shared > previous_.size()) {
        return Problem(pos_ - 1, subject, "control byte " + Hex(control) + " shares " + std::to_string(shared) +
                                              " characters, but the entry has only " +
                                              std::to_string(previous_.size()));
      }
    }
    return shelfkey::Status::Ok();
  }

  std::span<const unsigned char> bytes_;
  std::uint64_t size_;
  std::uint64_t a_ = 0, textStart_ = 0, numberCount_ = 0;
  std::uint64_t pos_ = 0;   // the next byte of the text section to read
  std::string previous_;    // full text of the entry before
  bool closed_ = false;     // the closing entry has been read
  std::size_t entryCount_ = 0;
  bool keepEntries_ = false;  // a check alone keeps only the entry before
  Contents parsed_;
};

}  // namespace

shelfkey::Status ReadIndex(std::span<const unsigned char> bytes, Contents* contents) {
  return IndexChecker(bytes).Run(contents);
}

}  // namespace shelfkey::index
