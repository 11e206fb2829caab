// UTF-8 text as code points, for positions counted in characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shelfkey::text {

// The code point that text begins with and the length of its UTF-8 sequence
// (1 to 4), or 0 when the sequence is malformed: a stray continuation byte,
// an overlong form, a surrogate, a value past U+10FFFF, or cut short.
std::size_t NextCodePoint(std::string_view text, char32_t& code);

// Each malformed byte becomes U+FFFD; invalid (if given) counts them.
std::u32string DecodeUtf8(std::string_view utf8, std::size_t* invalid = nullptr);
std::string EncodeUtf8(std::u32string_view text);

// The length of the longest start of text, at most limit bytes, that ends
// where a character ends (so that cutting it there splits no sequence).
std::size_t Utf8Prefix(std::string_view text, std::size_t limit);

}  // namespace shelfkey::text
