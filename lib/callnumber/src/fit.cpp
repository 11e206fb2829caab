#include "callnumber/fit.h"

#include <cstdint>

namespace shelfkey::callnumber {
namespace {

// The first n digits of a decimal fraction as a whole number (padded with
// zeros), and whether any digit after them is not 0.
std::uint64_t Leading(std::string_view digits, std::size_t n, bool& more) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < n; ++i) value = value * 10 + (i < digits.size() ? static_cast<std::uint64_t>(digits[i] - '0') : 0);
  more = false;
  for (std::size_t i = n; i < digits.size(); ++i) more = more || digits[i] != '0';
  return value;
}

std::uint64_t Power(std::size_t n) {
  std::uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

std::string ZeroPadded(std::uint64_t value, std::size_t n) {
  std::string s(n, '0');
  for (std::size_t i = n; i-- > 0; value /= 10) s[i] = static_cast<char>('0' + value % 10);
  return s;
}

// How good an ending is: 0 best (5), then the other digits, then those to
// avoid; 0 itself never comes (the caller skips it).
int Rank(char last, const DigitRules& rules) {
  if (last == '5') return 0;
  if (last == '1' || (rules.avoidNine && last == '9')) return 2;
  return 1;
}

}  // namespace

bool DigitsBetween(std::string_view digits, std::string_view lower, std::string_view upper) {
  auto compare = [](std::string_view a, std::string_view b) {
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const char x = i < a.size() ? a[i] : '0', y = i < b.size() ? b[i] : '0';
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  };
  if (compare(digits, lower) <= 0) return false;
  return upper.empty() || compare(digits, upper) < 0;
}

std::optional<FittedDigits> FitDigits(std::string_view lower, std::string_view upper, const DigitRules& rules) {
  std::optional<FittedDigits> avoided;  // the best fit that ends in a digit to avoid
  for (std::size_t n = 1; n <= rules.maxDigits; ++n) {
    bool more = false;
    // The smallest n-digit value above lower and the largest below upper.
    const std::uint64_t from = Leading(lower, n, more) + 1;
    std::uint64_t to = Power(n) - 1;
    if (!upper.empty()) {
      const std::uint64_t u = Leading(upper, n, more);
      to = more ? u : u - (u > 0 ? 1 : 0);
      if (!more && u == 0) continue;
    }
    if (from > to) continue;
    // The best of this length: by its ending, then nearest the middle. Every
    // ending appears within ten steps of any value, so the search is short.
    const std::uint64_t middle = from + (to - from) / 2;
    std::optional<std::uint64_t> best;
    int bestRank = 3;
    std::uint64_t bestDistance = 0;
    auto consider = [&](std::uint64_t v) {
      if (v < from || v > to) return;
      const std::string s = ZeroPadded(v, n);
      if (s.back() == '0' || s.front() == '0') return;  // a Cutter's digits neither begin nor end in 0
      if (rules.reservedFirst && s.front() == *rules.reservedFirst) return;
      const int rank = Rank(s.back(), rules);
      const std::uint64_t distance = v > middle ? v - middle : middle - v;
      if (!best || rank < bestRank || (rank == bestRank && distance < bestDistance)) {
        best = v;
        bestRank = rank;
        bestDistance = distance;
      }
    };
    for (std::uint64_t step = 0; step <= 20; ++step) {
      consider(middle + step);
      if (middle >= step) consider(middle - step);
    }
    if (rules.reservedFirst) {
      // The middle may lie in the reserved stretch: look past it too.
      const std::uint64_t past = static_cast<std::uint64_t>(*rules.reservedFirst - '0' + 1) * Power(n - 1);
      for (std::uint64_t step = 0; step <= 20; ++step) consider(past + step);
    }
    if (!best) continue;
    FittedDigits fitted{ZeroPadded(*best, n), bestRank == 2};
    if (!fitted.avoidedEnding) return fitted;
    if (!avoided) avoided = fitted;  // a longer string may end better
  }
  return avoided;
}

}  // namespace shelfkey::callnumber
