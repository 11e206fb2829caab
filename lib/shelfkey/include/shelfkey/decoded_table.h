// A table index file's entries decoded once and held in memory, for batch
// work: each key's entry is found by binary search instead of the record
// scan and the group read. Only for files that the validator accepts, whose
// entries strictly ascend and end in a closing entry that sorts after every
// filing key; then the answer is the file search's own: the table number of
// the last entry that sorts at or before the key, or of the first entry when
// the key sorts before all of them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace shelfkey {

class DecodedTable {
 public:
  // Decodes a file that index::ReadIndex accepts; nothing when the file's
  // entries cannot be read as they must be for the search (which a file that
  // the validator accepts never gives).
  static std::optional<DecodedTable> Decode(std::span<const unsigned char> bytes);

  std::uint32_t Find(const char* key) const;

  std::size_t size() const { return numbers_.size(); }

 private:
  DecodedTable() = default;

  // An entry's first 8 characters, zero-filled, read as a big-endian number:
  // two texts compare as these numbers do as far as their first 8
  // characters go, so the rest of an entry is only read when they are equal.
  static std::uint64_t Head(const char* text);

  std::vector<std::uint64_t> heads_;
  std::vector<std::uint32_t> numbers_;
  // Each entry's characters after its first 8, zero-terminated, at tails_[i]
  // in rest_ (most entries have none and share one empty text).
  std::vector<std::uint32_t> tails_;
  std::string rest_;
  // Every kStride-th head, so that the first steps of a search stay in a
  // small block of memory.
  static constexpr std::size_t kStride = 16;
  std::vector<std::uint64_t> samples_;
};

}  // namespace shelfkey
