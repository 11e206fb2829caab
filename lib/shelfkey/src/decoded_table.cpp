#include "shelfkey/decoded_table.h"

#include <algorithm>
#include <cstring>

#include "shelfkey/index_format.h"
#include "readers.h"
#include "search.h"

namespace shelfkey {

std::uint64_t DecodedTable::Head(const char* text) {
  std::uint64_t word = 0;
  bool ended = false;
  for (std::size_t i = 0; i < 8; ++i) {
    const unsigned char c = ended ? 0 : static_cast<unsigned char>(text[i]);
    ended = c == 0;
    word = word << 8 | c;
  }
  return word;
}

std::optional<DecodedTable> DecodedTable::Decode(std::span<const unsigned char> bytes) {
  using namespace index;
  if (bytes.size() < kHeaderSize) return std::nullopt;
  const std::uint64_t a = Le32(bytes.data());
  const std::uint64_t b = Le32(bytes.data() + 4);
  const std::uint64_t count = b / kNumberSize;
  if (count == 0 || kHeaderSize + a + b >= bytes.size()) return std::nullopt;

  DecodedTable table;
  const auto n = static_cast<std::size_t>(count);
  table.heads_.reserve(n);
  table.tails_.reserve(n);
  table.numbers_.reserve(n);
  table.rest_.push_back('\0');  // the empty tail that most entries share
  MemoryReader in(bytes);
  in.Seek(kHeaderSize + a + b);
  EntryDecoder<MemoryReader> entries(in, false);
  char previous[kMaxEntryLength + 1] = "";
  for (std::size_t i = 0; i < n; ++i) {
    if (!entries.Next()) return std::nullopt;
    const char* text = entries.Text();
    // Strictly ascending, or the binary search would not give the file's answer.
    if (i > 0 && CompareTexts(previous, text) >= 0) return std::nullopt;
    std::memcpy(previous, text, entries.Length() + 1);
    table.heads_.push_back(Head(text));
    std::uint32_t tail = 0;
    if (entries.Length() > 8) {
      if (table.rest_.size() + entries.Length() >= 0xFFFFFFFFu) return std::nullopt;
      tail = static_cast<std::uint32_t>(table.rest_.size());
      table.rest_.append(text + 8, entries.Length() - 8);
      table.rest_.push_back('\0');
    }
    table.tails_.push_back(tail);
    table.numbers_.push_back(Le32(bytes.data() + kHeaderSize + a + kNumberSize * i));
  }
  // The closing entry, which no filing key reaches, must follow.
  if (!entries.Next() || static_cast<unsigned char>(entries.Text()[0]) <= 'Z') return std::nullopt;
  for (std::size_t i = 0; i < n; i += kStride) table.samples_.push_back(table.heads_[i]);
  return table;
}

std::uint32_t DecodedTable::Find(const char* key) const {
  const std::uint64_t head = Head(key);
  // The first entry whose head is greater lies within one stride after the
  // last sample that is not; the stride is counted through without branches.
  const auto sample = static_cast<std::size_t>(std::upper_bound(samples_.begin(), samples_.end(), head) -
                                               samples_.begin());
  std::size_t after = sample == 0 ? 0 : (sample - 1) * kStride;
  const std::size_t to = std::min(heads_.size(), sample * kStride);
  for (std::size_t i = after; i < to; ++i) after += heads_[i] <= head;
  if (after > 0 && heads_[after - 1] == head && (head & 0xFF) != 0) {
    // Entries that agree with the key on 8 characters: the rest decides.
    const char* keyRest = key + 8;
    while (after > 0 && heads_[after - 1] == head &&
           index::CompareTexts(keyRest, rest_.data() + tails_[after - 1]) < 0) {
      --after;
    }
  }
  return numbers_[after > 0 ? after - 1 : 0];
}

}  // namespace shelfkey
