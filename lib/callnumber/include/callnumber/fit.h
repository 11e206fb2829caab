// Fitting a Cutter's digits between two that stand on the shelf. Cutter
// digits are a decimal fraction (.S23 is .23 under S), so between any two
// there is room for more digits; the shortest that fits is the proposal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shelfkey::callnumber {

struct DigitRules {
  // Author marks of the four-figure tables avoid ending in 9 too.
  bool avoidNine = false;
  // Digits that may not begin the string: LC keeps .A1-.A19 for numerals
  // and periodicals, so under A no fitted Cutter begins with 1.
  std::optional<char> reservedFirst;
  // The longest string to try.
  std::size_t maxDigits = 8;
};

struct FittedDigits {
  std::string digits;
  // True when only a string ending in a digit to avoid (1, or 9 in an author
  // mark) fits: the caller says so.
  bool avoidedEnding = false;
};

// The shortest digit string strictly between lower and upper (as decimal
// fractions; an empty lower is 0, an empty upper is 1, past every string),
// never beginning or ending in 0, avoiding 1 (and 9) at the end unless nothing else fits,
// and among the shortest the one ending in 5 nearest the middle, which
// leaves the most room on both sides. Nothing when no string of up to
// maxDigits digits fits.
std::optional<FittedDigits> FitDigits(std::string_view lower, std::string_view upper, const DigitRules& rules = {});

// Whether digits (a decimal fraction) lie strictly between lower and upper
// as FitDigits reads them.
bool DigitsBetween(std::string_view digits, std::string_view lower, std::string_view upper);

}  // namespace shelfkey::callnumber
