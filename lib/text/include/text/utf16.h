// Positions in a text counted in characters (code points), as the
// program's logic counts them, and in UTF-16 units, as Qt and Windows edit
// fields count them. A surrogate pair is one character of two units; a lone
// surrogate counts as a character of its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace shelfkey::text {

// The characters in the first units UTF-16 units of text (a position inside
// a pair counts the pair as begun).
std::size_t Utf16ToCharacters(std::u16string_view text, std::size_t units);

// The UTF-16 units of the first characters characters of text, at most its length.
std::size_t CharactersToUtf16(std::u16string_view text, std::size_t characters);

}  // namespace shelfkey::text
