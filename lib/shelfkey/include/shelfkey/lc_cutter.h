// The Library of Congress Cutter table: a Cutter number computed from the
// letters of a heading by a short public table, with no table file.
//
// An LC Cutter is a capital and digits read as a decimal fraction, written
// after a full stop as the first Cutter of a call number: ".S23".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shelfkey::lc {

// The heading in LC's filing form ("file as written"): capitals, digits and
// single spaces. The heading is in the engine's single-byte form (ANSEL):
// diacritics are dropped, special letters spelled out (Æ AE, Œ OE, Þ TH,
// Ł L, Ø O), an apostrophe is dropped (O'Brien OBRIEN), and every other
// mark of punctuation separates words. Nothing is folded: Mc stays MC and
// St. stays ST. Empty when the heading has no letter or digit.
std::string FilingForm(const char* heading);

// The longest Cutter: ".", a letter, two digits.
inline constexpr std::size_t kCutterMaxLength = 4;

// The table's Cutter of a filing form: ".S23", ".Q56", ".A15" for a
// heading that begins with a numeral, ".B3" for a heading of one letter.
// Empty for an empty filing form.
std::string Cutter(std::string_view filingForm);

}  // namespace shelfkey::lc
