#include "text/utf16.h"

namespace shelfkey::text {
namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether the unit at i is the second half of a pair.
bool SecondOfPair(std::u16string_view text, std::size_t i) { return i > 0 && IsLow(text[i]) && IsHigh(text[i - 1]); }

}  // namespace

std::size_t Utf16ToCharacters(std::u16string_view text, std::size_t units) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < units && i < text.size(); ++i) {
    if (!SecondOfPair(text, i)) ++characters;
  }
  return characters;
}

std::size_t CharactersToUtf16(std::u16string_view text, std::size_t characters) {
  std::size_t units = 0;
  for (std::size_t seen = 0; seen < characters && units < text.size(); ++seen) {
    units += IsHigh(text[units]) && units + 1 < text.size() && IsLow(text[units + 1]) ? 2u : 1u;
  }
  return units;
}

}  // namespace shelfkey::text
