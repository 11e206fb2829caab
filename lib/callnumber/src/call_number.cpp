#include "callnumber/call_number.h"

#include <string_view>

namespace shelfkey::callnumber {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The labels of volume, part, number and copy designations, as they are
// written, with the label that they order by.
struct Label {
  std::string_view written;
  std::string_view label;
};
constexpr Label kLabels[] = {
    {"v", "v"},     {"vol", "v"},  {"volume", "v"}, {"no", "no"},  {"nr", "no"},   {"pt", "pt"},
    {"part", "pt"}, {"c", "c"},    {"cop", "c"},    {"copy", "c"}, {"bd", "bd"},   {"t", "t"},
    {"suppl", "suppl"}, {"supp", "suppl"}, {"ser", "ser"},
};

std::optional<std::string_view> LabelOf(std::string_view written) {
  std::string lower;
  for (char c : written) lower += Lower(c);
  for (const Label& l : kLabels) {
    if (l.written == lower) return l.label;
  }
  return std::nullopt;
}

bool IsOrdinal(std::string_view s) {
  std::string lower;
  for (char c : s) lower += Lower(c);
  return lower == "st" || lower == "nd" || lower == "rd" || lower == "th" || lower == "d";
}

// The largest number that a key's element holds: 19 digits.
constexpr std::size_t kMaxDigits = 18;

class Reader {
 public:
  Reader(std::string_view text, CallNumber& out) : s_(text), out_(out) {}

  cutter::Status Lc() {
    SkipSpaces();
    std::size_t letters = 0;
    while (pos_ < s_.size() && IsLetter(s_[pos_])) {
      out_.classLetters += Upper(s_[pos_++]);
      ++letters;
    }
    if (letters == 0) return Fail("an LC call number begins with one to three class letters");
    if (letters > 3) return Fail("'" + out_.classLetters + "' has more than three class letters");
    SkipSpaces();
    if (pos_ >= s_.size() || !IsDigit(s_[pos_])) return Fail("no class number after '" + out_.classLetters + "'");
    std::string whole, fraction;
    while (pos_ < s_.size() && IsDigit(s_[pos_])) whole += s_[pos_++];
    if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsDigit(s_[pos_ + 1])) {
      ++pos_;
      while (pos_ < s_.size() && IsDigit(s_[pos_])) fraction += s_[pos_++];
    }
    if (whole.size() > kMaxDigits) return Fail("the class number '" + whole + "' is too long");
    SetClassNumber(whole, fraction);
    return Elements();
  }

  cutter::Status Dewey() {
    SkipSpaces();
    std::string whole, fraction;
    auto mark = [&](char c) { return c == '/' || c == '\''; };
    while (pos_ < s_.size() && (IsDigit(s_[pos_]) || mark(s_[pos_]))) {
      if (IsDigit(s_[pos_])) whole += s_[pos_];
      ++pos_;
    }
    if (whole.size() != 3) {
      return Fail(whole.size() < 3 ? std::string("a Dewey call number begins with a class of three digits")
                                   : "'" + whole + "' has more than three digits before the decimal point");
    }
    if (pos_ + 1 < s_.size() && s_[pos_] == '.' && (IsDigit(s_[pos_ + 1]) || mark(s_[pos_ + 1]))) {
      ++pos_;
      while (pos_ < s_.size() && (IsDigit(s_[pos_]) || mark(s_[pos_]))) {
        if (IsDigit(s_[pos_])) fraction += s_[pos_];
        ++pos_;
      }
    }
    out_.classNumber = fraction.empty() ? whole : whole + "." + fraction;
    return Elements();
  }

 private:
  void SkipSpaces() {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
  }
  bool AtEnd() const { return pos_ >= s_.size(); }
  // Where an element may end: a space, the end, or the full stop of a Cutter that follows.
  bool AtBoundary() const {
    return AtEnd() || IsSpace(s_[pos_]) || (s_[pos_] == '.' && pos_ + 1 < s_.size() && IsLetter(s_[pos_ + 1]));
  }
  std::string_view Token(std::size_t from) const {
    std::size_t end = from;
    while (end < s_.size() && !IsSpace(s_[end])) ++end;
    return s_.substr(from, end - from);
  }
  cutter::Status Fail(const std::string& why) const { return cutter::Status::InvalidArgument(why); }
  cutter::Status Unreadable(std::size_t from) const {
    return Fail("cannot read '" + std::string(Token(from)) + "'");
  }

  void SetClassNumber(std::string whole, const std::string& fraction) {
    const std::size_t nonzero = whole.find_first_not_of('0');
    whole = nonzero == std::string::npos ? "0" : whole.substr(nonzero);
    out_.classNumber = fraction.empty() ? whole : whole + "." + fraction;
  }

  cutter::Status Elements() {
    while (true) {
      SkipSpaces();
      if (AtEnd()) return cutter::Status::Ok();
      const std::size_t from = pos_;
      bool dot = false;
      if (s_[pos_] == '.') {
        dot = true;
        ++pos_;
        SkipSpaces();
        if (AtEnd() || !IsLetter(s_[pos_])) return Unreadable(from);
      }
      cutter::Status read;
      if (IsLetter(s_[pos_])) {
        if (!dot && Designation()) continue;
        read = Cutter(from);
      } else if (IsDigit(s_[pos_])) {
        read = Number(from);
      } else {
        return Unreadable(from);
      }
      if (!read.ok()) return read;
    }
  }

  // A designation: a label, then its number ("v.2", "no. 10", "copy 2").
  // One-letter labels need their full stop, so that "C45" stays a Cutter.
  bool Designation() {
    std::size_t at = pos_;
    while (at < s_.size() && IsLetter(s_[at])) ++at;
    const std::string_view written = s_.substr(pos_, at - pos_);
    const std::optional<std::string_view> label = LabelOf(written);
    if (!label || at >= s_.size()) return false;
    const bool stop = s_[at] == '.';
    if (!stop && (written.size() == 1 || !(IsSpace(s_[at]) || IsDigit(s_[at])))) return false;
    std::size_t digits = at + (stop ? 1 : 0);
    while (digits < s_.size() && IsSpace(s_[digits])) ++digits;
    if (digits >= s_.size() || !IsDigit(s_[digits])) return false;
    std::size_t end = digits;
    std::uint64_t value = 0;
    std::size_t count = 0;
    while (end < s_.size() && IsDigit(s_[end])) {
      if (++count <= kMaxDigits) value = value * 10 + static_cast<std::uint64_t>(s_[end] - '0');
      ++end;
    }
    // A range or a run of numbers (no.9-90164) orders by its first.
    while (end < s_.size() && (IsDigit(s_[end]) || s_[end] == '-')) ++end;
    if (end < s_.size() && !IsSpace(s_[end])) return false;
    Element& e = out_.elements.emplace_back();
    e.kind = Element::Kind::kDesignation;
    e.label = *label;
    e.value = value;
    e.text = s_.substr(pos_, end - pos_);
    pos_ = end;
    return true;
  }

  // A Cutter: letters, digits, and letters (with digits) after them.
  cutter::Status Cutter(std::size_t from) {
    Element e;
    e.kind = Element::Kind::kCutter;
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsLetter(s_[pos_])) e.letters += Upper(s_[pos_++]);
    while (pos_ < s_.size() && IsDigit(s_[pos_])) e.digits += s_[pos_++];
    while (pos_ < s_.size() && (IsLetter(s_[pos_]) || (!e.suffix.empty() && IsDigit(s_[pos_])))) {
      e.suffix += s_[pos_++];
    }
    if (!AtBoundary()) return Unreadable(from);
    if (e.digits.size() > 64) return Unreadable(from);
    e.text = s_.substr(start, pos_ - start);
    e.text[0] = Upper(e.text[0]);  // a Cutter's letter is a capital
    out_.elements.push_back(std::move(e));
    return cutter::Status::Ok();
  }

  // A number or a year: 2010, 1993b, 15th, 1990-1995.
  cutter::Status Number(std::size_t from) {
    Element e;
    e.kind = Element::Kind::kNumber;
    const std::size_t start = pos_;
    std::size_t count = 0;
    while (pos_ < s_.size() && IsDigit(s_[pos_])) {
      if (++count > kMaxDigits) return Fail("the number '" + std::string(Token(from)) + "' is too long");
      e.value = e.value * 10 + static_cast<std::uint64_t>(s_[pos_++] - '0');
    }
    std::size_t letters = pos_;
    while (letters < s_.size() && IsLetter(s_[letters])) ++letters;
    const std::string_view after = s_.substr(pos_, letters - pos_);
    if (IsOrdinal(after)) {
      pos_ = letters;
    } else if (after.size() == 1) {
      e.suffix = std::string(1, Lower(after[0]));  // a work letter: 1993b
      pos_ = letters;
    } else if (!after.empty()) {
      return Unreadable(from);
    }
    // A range orders by its first number.
    if (pos_ + 1 < s_.size() && s_[pos_] == '-' && IsDigit(s_[pos_ + 1])) {
      ++pos_;
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    if (!AtBoundary()) return Unreadable(from);
    for (char c : s_.substr(start, pos_ - start)) e.text += Lower(c);  // 1993b, 15th
    out_.elements.push_back(std::move(e));
    return cutter::Status::Ok();
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  CallNumber& out_;
};

// A number as a key: its digit count, then its digits, so that bytes order
// as values do.
void AppendValue(std::uint64_t value, std::string& out) {
  char digits[24];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  out += static_cast<char>('0' + n);
  while (n > 0) out += digits[--n];
}

// Digits read as a decimal fraction: trailing zeros say nothing.
void AppendFraction(std::string_view digits, std::string& out) {
  std::size_t end = digits.size();
  while (end > 0 && digits[end - 1] == '0') --end;
  out.append(digits.substr(0, end));
}

// Element tags, in the order of elements that stand in the same place:
// nothing (the key ends) before a designation, before a number or date,
// before a Cutter. So a call number without a second Cutter comes before
// one with it, a year where a Cutter could stand before any Cutter, and no
// date before a date.
constexpr char kDesignationTag = '1';
constexpr char kNumberTag = '2';
constexpr char kCutterTag = '3';
constexpr char kEnd = ' ';     // after each part: before anything that could go on
constexpr char kSuffix = '!';  // before a suffix: after the end, before digits

}  // namespace

std::optional<std::size_t> CallNumber::FirstCutter() const {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].kind == Element::Kind::kCutter) return i;
  }
  return std::nullopt;
}

std::optional<Scheme> DetectScheme(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  if (at >= text.size()) return std::nullopt;
  if (IsLetter(text[at])) return Scheme::kLc;
  if (IsDigit(text[at])) return Scheme::kDewey;
  return std::nullopt;
}

cutter::Status Parse(std::string_view text, Scheme scheme, CallNumber& out) {
  out.scheme = scheme;
  out.classLetters.clear();
  out.classNumber.clear();
  out.elements.clear();
  Reader reader(text, out);
  return scheme == Scheme::kLc ? reader.Lc() : reader.Dewey();
}

std::string Format(const CallNumber& number) {
  std::string out = number.classLetters + number.classNumber;
  const std::optional<std::size_t> first = number.FirstCutter();
  for (std::size_t i = 0; i < number.elements.size(); ++i) {
    const Element& e = number.elements[i];
    if (number.scheme == Scheme::kLc && first == i) {
      // The first Cutter of an LC call number, with its full stop, straight
      // after the class unless a number stands between them.
      out += i == 0 ? "." : " .";
    } else {
      out += ' ';
    }
    out += e.text;
  }
  return out;
}

void AppendSortKey(const CallNumber& number, std::string& out) {
  const std::string& cls = number.classNumber;
  const std::size_t point = cls.find('.');
  const std::string_view whole = std::string_view(cls).substr(0, point);
  const std::string_view fraction =
      point == std::string::npos ? std::string_view() : std::string_view(cls).substr(point + 1);
  if (number.scheme == Scheme::kLc) {
    out += number.classLetters;
    out += kEnd;
    std::uint64_t value = 0;
    for (char c : whole) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    AppendValue(value, out);
  } else {
    out.append(whole);  // three digits, leading zeros and all
  }
  AppendFraction(fraction, out);
  out += kEnd;
  for (const Element& e : number.elements) {
    switch (e.kind) {
      case Element::Kind::kDesignation:
        out += kDesignationTag;
        out += e.label;
        out += kSuffix;
        AppendValue(e.value, out);
        break;
      case Element::Kind::kNumber:
        out += kNumberTag;
        AppendValue(e.value, out);
        out += e.suffix;
        break;
      case Element::Kind::kCutter:
        out += kCutterTag;
        out += e.letters;
        AppendFraction(e.digits, out);
        if (!e.suffix.empty()) {
          out += kSuffix;
          for (char c : e.suffix) out += Lower(c);
        }
        break;
    }
    out += kEnd;
  }
  // Every key ends in kEnd, the lowest byte that a key holds: without it the
  // keys order the same, and they show no trailing space.
  out.pop_back();
}

std::string SortKey(const CallNumber& number) {
  std::string key;
  AppendSortKey(number, key);
  return key;
}

int Compare(const CallNumber& a, const CallNumber& b) { return SortKey(a).compare(SortKey(b)); }

}  // namespace shelfkey::callnumber
