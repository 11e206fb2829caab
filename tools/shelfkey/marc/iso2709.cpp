/*
 * Splits a buffer of ISO 2709 records at record terminators and parses each into a leader and
 * fields that are views into the input bytes. Splitter::Next skips stray bytes between records and
 * returns each record with its offset. It adds a warning when the leader's length disagrees with
 * the record, and marks a last record that has no terminator as incomplete. ParseRecord reads the
 * directory in 12-byte entries and finds each field's data after the directory, whatever base
 * address the leader states. Record::Find and Field::Subfield then look fields up by tag and
 * subfields by code.
 */
#include "iso2709.h"

namespace shelfkey::marc {
namespace {

// True only when text is non-empty and every character is a digit; value then holds the number, so
// "00123" gives 123.
bool Digits(std::string_view text, std::size_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

bool Stray(char c) { return c == '\n' || c == '\r' || c == '\x1A' || c == '\0' || c == ' ' || c == '\t'; }

}  // namespace

bool Splitter::Next(RawRecord& out) {
  while (pos_ < data_.size() && Stray(data_[pos_])) ++pos_;
  if (pos_ >= data_.size()) return false;
  out = RawRecord{};
  out.offset = pos_;
  const std::size_t end = data_.find(kRecordTerminator, pos_);
  if (end == std::string_view::npos) {
    out.bytes = data_.substr(pos_);
    out.complete = false;
    pos_ = data_.size();
    return true;
  }
  // The slice includes the terminator, so a leader length of 00050 matches a 50-byte record.
  out.bytes = data_.substr(pos_, end + 1 - pos_);
  pos_ = end + 1;
  std::size_t length = 0;
  if (out.bytes.size() < 5 || !Digits(out.bytes.substr(0, 5), length)) {
    out.warning = "the leader's record length is not a number";
  } else if (length != out.bytes.size()) {
    out.warning = "the leader says " + std::to_string(length) + " bytes, the record has " +
                  std::to_string(out.bytes.size());
  }
  return true;
}

std::optional<std::string_view> Field::Subfield(char code) const {
  if (IsControl()) return std::nullopt;
  std::size_t at = data.find(kSubfieldDelimiter);
  // A subfield is the delimiter, a one-byte code, then data up to the next delimiter; the first
  // subfield with the code wins, and a delimiter as the last byte ends the search.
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

const Field* Record::Find(std::string_view tag) const {
  for (const Field& f : fields) {
    if (f.tag == tag) return &f;
  }
  return nullptr;
}

std::optional<std::string> ParseRecord(std::string_view bytes, Record& out) {
  out = Record{};
  if (bytes.size() < kLeaderSize + 1) return "it is shorter than a leader";
  out.leader = bytes.substr(0, kLeaderSize);
  // The directory runs from the leader to the first field terminator.
  const std::size_t directoryEnd = bytes.find(kFieldTerminator, kLeaderSize);
  if (directoryEnd == std::string_view::npos) return "its directory has no end";
  if ((directoryEnd - kLeaderSize) % 12 != 0) {
    return "its directory is " + std::to_string(directoryEnd - kLeaderSize) + " bytes long, not whole entries";
  }
  std::size_t base = 0;
  if (!Digits(out.leader.substr(12, 5), base) || base != directoryEnd + 1) {
    out.warnings.push_back("the leader's base address is wrong; the data starts after the directory, at " +
                           std::to_string(directoryEnd + 1));
  }
  // From here on the computed base is used, even when the leader's differs.
  base = directoryEnd + 1;
  for (std::size_t at = kLeaderSize; at < directoryEnd; at += 12) {
    const std::string_view entry = bytes.substr(at, 12);
    std::size_t length = 0, start = 0;
    if (!Digits(entry.substr(3, 4), length) || !Digits(entry.substr(7, 5), start) ||
        base + start + length > bytes.size() || length == 0) {
      out.warnings.push_back("directory entry " + std::string(entry.substr(0, 3)) + " points outside the record");
      continue;
    }
    std::string_view data = bytes.substr(base + start, length);
    if (!data.empty() && data.back() == kFieldTerminator) data.remove_suffix(1);
    out.fields.push_back({entry.substr(0, 3), data});
  }
  return std::nullopt;
}

}  // namespace shelfkey::marc
