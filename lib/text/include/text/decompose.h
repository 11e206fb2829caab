// Unicode compatibility decomposition (NFKD) of one character, from a table
// generated from utf8proc, so that it gives the same parts on every platform
// without a library.
#pragma once

#include <cstddef>

namespace shelfkey::text {

// The longest full compatibility decomposition of one character.
inline constexpr std::size_t kMaxDecomposition = 18;

// Writes the full compatibility decomposition of c into parts: the
// characters that c stands for, or c alone when it has none. Returns how
// many were written (1 to kMaxDecomposition).
std::size_t Decompose(char32_t c, char32_t (&parts)[kMaxDecomposition]);

}  // namespace shelfkey::text
