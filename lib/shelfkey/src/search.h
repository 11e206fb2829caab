// The table search: the table number under which a filing key files.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "shelfkey/index_format.h"

namespace shelfkey {

// Where the chosen group's search starts: the section lengths from the header
// and the chosen record's first entry and text offset; and where the next
// group's text starts, when the scan has read the next record (else 0), so
// that the group is read in one go.
struct GroupStart {
  std::uint64_t a;
  std::uint64_t b;
  std::uint64_t firstEntry;
  std::uint64_t textOffset;
  std::uint64_t nextTextOffset = 0;
};

// Reads a table's entries one after another, straight from the reader's
// bytes block by block, from the reader's position on and across the ends of
// groups (a group's lead byte is skipped).
template <class Reader>
class EntryDecoder {
 public:
  // afterLeadByte: the reader stands just after a group's lead byte, else on it.
  EntryDecoder(Reader& in, bool afterLeadByte) : in_(in), w_(afterLeadByte ? 0 : -1) {
    block_ = in_.Available();
    p_ = block_.data();
    end_ = p_ + block_.size();
  }

  // Reads the next entry. False when the file breaks a rule of its format
  // there: it ends inside the entry, the entry has no stored character, is
  // longer than 67 characters, or the next one shares more characters than
  // this one has.
  bool Next() {
    using namespace index;
    shared_ = w_ < 0 ? 0 : static_cast<std::size_t>(w_);
    unsigned c;
    for (;;) {
      if (p_ == end_) {
        in_.Consume(block_.size());
        block_ = in_.Available();
        if (block_.empty()) return false;
        p_ = block_.data();
        end_ = p_ + block_.size();
      }
      c = *p_++;
      if (!IsStoredByte(c)) break;
      if (w_ >= 0) {
        if (static_cast<std::size_t>(w_) >= kMaxEntryLength) return false;
        text_[w_] = static_cast<char>(c);
      }
      ++w_;
    }
    if (w_ <= static_cast<long>(shared_)) return false;
    text_[w_] = '\0';
    length_ = static_cast<std::size_t>(w_);
    endsGroup_ = c == kEndOfGroup;
    if (c == kStoredWhole) {
      w_ = 0;
    } else if (endsGroup_) {
      w_ = -1;
    } else {
      w_ = 256 - static_cast<long>(c);
      if (w_ > static_cast<long>(length_)) return false;
    }
    return true;
  }

  // The entry read last: its text, its length, how many of its first
  // characters it shares with the entry before (0 at the start of a group,
  // where nothing is shared), and whether it is the last of its group.
  const char* Text() const { return text_; }
  std::size_t Length() const { return length_; }
  std::size_t Shared() const { return shared_; }
  bool EndsGroup() const { return endsGroup_; }

  // Moves the reader to the byte after the last one decoded.
  void Finish() { in_.Consume(static_cast<std::size_t>(p_ - block_.data())); }

 private:
  Reader& in_;
  std::span<const unsigned char> block_;
  const unsigned char* p_;
  const unsigned char* end_;
  long w_;  // where the next stored character goes; -1 discards a lead byte
  std::size_t shared_ = 0;
  std::size_t length_ = 0;
  bool endsGroup_ = false;
  char text_[index::kMaxEntryLength + 1];
};

// Steps after the record choice: read the group's entries from the one after
// its lead byte until one sorts after the key (k counts the entries read,
// that one included), then read the table number of the entry before it.
template <class Reader>
std::optional<std::uint32_t> SearchGroup(Reader& in, const char* key, const GroupStart& g) {
  using namespace index;
  const std::uint64_t a = g.a, b = g.b, first = g.firstEntry;
  // The group, and the next group's lead byte and first entry, which the
  // search reads when the key sorts after every entry of the group.
  in.Expect(g.nextTextOffset > g.textOffset ? g.nextTextOffset - g.textOffset + kMaxEntryLength + 2 : 0);
  if (!in.Seek(kHeaderSize + 1 + a + b + g.textOffset)) return std::nullopt;
  EntryDecoder<Reader> entries(in, true);
  std::uint64_t k = 0;
  // The leading characters of the entry known to equal the key's: an entry
  // that shares n characters with the one before agrees with the key on at
  // least min(n, matched) of them, so its comparison starts there.
  std::size_t matched = 0;
  const auto* ukey = reinterpret_cast<const unsigned char*>(key);
  for (;;) {
    ++k;
    if (!entries.Next()) return std::nullopt;
    if (entries.Shared() < matched) matched = entries.Shared();
    // The comparison of CompareTexts, from the first character not yet known equal.
    const auto* utext = reinterpret_cast<const unsigned char*>(entries.Text());
    std::size_t i = matched;
    while (ukey[i] != 0 && ukey[i] == utext[i]) ++i;
    matched = i;
    if (ukey[i] < utext[i]) break;  // the key sorts before this entry
  }
  entries.Finish();

  const std::uint64_t e = first + k >= 2 ? first + k - 2 : 0;
  if (kNumberSize * (e + 1) > b) return std::nullopt;
  unsigned char number[kNumberSize];
  in.Expect(kNumberSize);
  if (!in.Seek(kHeaderSize + a + kNumberSize * e) || !in.Read(number, sizeof number)) {
    return std::nullopt;
  }
  return Le32(number);
}

// Searches a table index file for the last entry that sorts at or before key
// (the first entry when key sorts before all of them) and returns its table
// number. The reader is positioned anywhere; every position is set here.
//
// Returns nothing when the file breaks a rule of its format that the search
// comes across: it is shorter than its sections say, its record section is
// empty or not a whole number of records, a record's key field does not end
// in zero, an entry is empty, longer than 67 characters or shares more
// characters than the entry before it has, a lead byte is missing, the text
// ends before an entry that sorts after the key, or the entry found has no
// table number.
// Nothing is read or written outside the search's own buffers, and the loops
// end at the end of the file at the latest.
template <class Reader>
std::optional<std::uint32_t> FindTableNumber(Reader& in, const char* key) {
  using namespace index;
  unsigned char header[kHeaderSize];
  if (!in.Seek(0) || !in.Read(header, sizeof header)) return std::nullopt;
  const std::uint64_t a = Le32(header);
  const std::uint64_t b = Le32(header + 4);
  if (a == 0 || a % kRecordSize != 0) return std::nullopt;

  // Scan the records from the first, in file order. The first record whose key
  // sorts after the filing key sends the scan back one record, which is read
  // again; without one, the last record read is the chosen one. The records
  // are compared where they stand in the reader's window.
  in.Expect(a);
  unsigned char record[kRecordSize];
  std::uint64_t nextTextOffset = 0;
  const auto* ukey = reinterpret_cast<const unsigned char*>(key);
  for (std::uint64_t r = 0;;) {
    // The whole records in the window, or one record read across its end.
    std::span<const unsigned char> block = in.Available();
    std::size_t count = block.size() / kRecordSize;
    if (count == 0) {
      if (!in.Read(record, sizeof record)) return std::nullopt;
      block = std::span<const unsigned char>(record, sizeof record);
      count = 1;
    } else {
      const std::uint64_t left = a / kRecordSize - r;
      if (count > left) count = static_cast<std::size_t>(left);
      in.Consume(count * kRecordSize);
    }
    for (const unsigned char* p = block.data(); count > 0; --count, ++r, p += kRecordSize) {
      // A key field ends in zero: the key has at most 7 characters, zero-filled.
      if (p[kRecordKeySize - 1] != 0) return std::nullopt;
      // Most records differ from the key in their first character.
      if (ukey[0] > p[0] || (ukey[0] == p[0] && CompareTexts(key, reinterpret_cast<const char*>(p)) >= 0)) {
        if (kRecordSize * (r + 1) < a) continue;
        if (p != record) std::memcpy(record, p, sizeof record);
      } else {
        if (r > 0) nextTextOffset = Le32(p + 12);
        const std::uint64_t previous = r > 0 ? kHeaderSize + kRecordSize * (r - 1) : kHeaderSize;
        if (!in.Seek(previous) || !in.Read(record, sizeof record)) return std::nullopt;
      }
      return SearchGroup(in, key, {a, b, Le32(record + 8), Le32(record + 12), nextTextOffset});
    }
  }
}

}  // namespace shelfkey
