#include "text/decompose.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace shelfkey::text {
namespace {

struct Decomposition {
  char32_t code;
  const char32_t* parts;  // zero-terminated; no part is U+0000
};

// Sorted by code.
constexpr Decomposition kDecompositions[] = {
#include "decompositions.inc"
};

// Hangul syllables decompose into their jamo by arithmetic.
constexpr char32_t kSyllableBase = 0xAC00, kLeadBase = 0x1100, kVowelBase = 0x1161, kTrailBase = 0x11A7;
constexpr char32_t kVowels = 21, kTrails = 28, kSyllables = 19 * kVowels * kTrails;

}  // namespace

std::size_t Decompose(char32_t c, char32_t (&parts)[kMaxDecomposition]) {
  if (c >= kSyllableBase && c < kSyllableBase + kSyllables) {
    const char32_t s = c - kSyllableBase;
    parts[0] = kLeadBase + s / (kVowels * kTrails);
    parts[1] = kVowelBase + s % (kVowels * kTrails) / kTrails;
    if (s % kTrails == 0) return 2;
    parts[2] = kTrailBase + s % kTrails;
    return 3;
  }
  const auto* end = std::end(kDecompositions);
  const auto* it = std::lower_bound(std::begin(kDecompositions), end, c,
                                    [](const Decomposition& d, char32_t code) { return d.code < code; });
  if (it == end || it->code != c) {
    parts[0] = c;
    return 1;
  }
  const std::u32string_view found(it->parts);
  const std::size_t n = std::min(found.size(), kMaxDecomposition);
  std::copy_n(found.begin(), n, parts);
  return n;
}

}  // namespace shelfkey::text
