#include "labels/lines.h"

#include <algorithm>

#include "callnumber/prefix.h"

namespace shelfkey::labels {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A Dewey class (digits, a point, decimal digits), digits decimal digits a
// line; each line may be broken after any of its decimal digits.
void DeweyClass(const std::string& cls, int digits, std::vector<Line>& out) {
  const std::size_t point = cls.find('.');
  if (point == std::string::npos) {
    out.push_back({cls, {}});
    return;
  }
  const std::size_t step = digits > 0 ? static_cast<std::size_t>(digits) : cls.size();
  std::size_t at = 0;
  std::size_t end = std::min(cls.size(), point + 1 + step);
  for (;;) {
    Line line{cls.substr(at, end - at), {}};
    // After a decimal digit: never between the point and its first digit.
    for (std::size_t b = at == 0 ? point + 2 : at + 1; b < end; ++b) line.breaks.push_back(b - at);
    out.push_back(std::move(line));
    if (end == cls.size()) break;
    at = end;
    end = std::min(cls.size(), at + step);
  }
}

}  // namespace

shelfkey::Status LabelLines(std::string_view text, std::optional<callnumber::Classification> scheme,
                            std::span<const std::string> prefixes, const LineOptions& options, std::vector<Line>& out) {
  out.clear();
  text = Trim(text);
  std::string prefix;
  std::string_view rest;
  std::string_view written;  // the prefix as the library writes it
  callnumber::CallNumber number;
  if (callnumber::SplitPrefix(text, prefixes, prefix, rest)) {
    const std::optional<callnumber::Classification> restScheme =
        scheme ? scheme : callnumber::DetectClassification(rest);
    if (restScheme && callnumber::Parse(rest, *restScheme, number).ok()) {
      written = Trim(text.substr(0, static_cast<std::size_t>(rest.data() - text.data())));
    }
  }
  if (written.empty()) {
    const std::optional<callnumber::Classification> textScheme =
        scheme ? scheme : callnumber::DetectClassification(text);
    if (!textScheme) {
      return shelfkey::Status::InvalidArgument("no call number: it begins with neither a letter nor a digit");
    }
    if (shelfkey::Status read = callnumber::Parse(text, *textScheme, number); !read.ok()) return read;
    out.reserve(number.elements.size() + 3);
  } else {
    out.push_back({std::string(written), {}});
  }

  if (number.scheme == callnumber::Classification::kLc) {
    if (options.classOnOneLine) {
      out.push_back({number.classLetters + number.classNumber, {number.classLetters.size()}});
    } else {
      out.push_back({number.classLetters, {}});
      out.push_back({number.classNumber, {}});
    }
  } else {
    DeweyClass(number.classNumber, options.deweyDigits, out);
  }
  const std::optional<std::size_t> first = number.FirstCutter();
  for (std::size_t i = 0; i < number.elements.size(); ++i) {
    const callnumber::Element& e = number.elements[i];
    const bool stop = number.scheme == callnumber::Classification::kLc && first && *first == i;
    out.push_back({stop ? "." + e.text : e.text, {}});
  }
  return {};
}

}  // namespace shelfkey::labels
