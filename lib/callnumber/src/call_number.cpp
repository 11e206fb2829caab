#include "callnumber/call_number.h"

#include <string_view>

namespace shelfkey::callnumber {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != lower[i]) return false;
  }
  return true;
}

// The labels of volume, part, number and copy designations, as they are
// written, with the label that they order by.
struct Label {
  std::string_view written;
  std::string_view label;
};
constexpr Label kLabels[] = {
    {"v", "v"},     {"vol", "v"},  {"volume", "v"}, {"no", "no"},  {"nr", "no"},         {"pt", "pt"},
    {"part", "pt"}, {"c", "c"},    {"cop", "c"},    {"copy", "c"}, {"bd", "bd"},         {"t", "t"},
    {"suppl", "suppl"}, {"supp", "suppl"}, {"ser", "ser"}, {"op", "op"},
};

// Labels that may stand without a number, after words that qualify them:
// "Suppl.", "Index", "Teacher's ed.".
constexpr Label kWordLabels[] = {
    {"suppl", "suppl"}, {"supp", "suppl"}, {"index", "index"}, {"atlas", "atlas"}, {"ed", "ed"}, {"edition", "ed"},
};

std::string_view LabelOf(std::string_view written) {
  for (const Label& l : kLabels) {
    if (SameLetters(written, l.written)) return l.label;
  }
  return {};
}

bool IsOrdinal(std::string_view s) {
  for (std::string_view o : {"st", "nd", "rd", "th", "d"}) {
    if (SameLetters(s, o)) return true;
  }
  return false;
}

// The largest number that a key's element holds.
constexpr std::size_t kMaxDigits = 18;

// What the reader finds, as places in the text it reads.
struct ClassView {
  std::string_view letters;   // LC, as written
  std::string_view whole;     // digits before the point (Dewey: without segmentation marks)
  std::string_view fraction;  // digits after it
};
struct ElementView {
  Element::Kind kind = Element::Kind::kNumber;
  std::uint64_t value = 0;
  std::string_view label, letters, digits, suffix, text;
};

// Reads a call number and hands what it finds to a sink, which either keeps
// it (Parse) or writes its key at once (a sort of many lines).
template <class Sink>
class Reader {
 public:
  Reader(std::string_view text, Sink& sink) : s_(text), sink_(sink) {}

  shelfkey::Status Lc() {
    lc_ = true;
    SkipSpaces();
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsLetter(s_[pos_])) ++pos_;
    const std::string_view letters = s_.substr(start, pos_ - start);
    if (letters.empty()) return Fail("an LC call number begins with one to three class letters");
    if (letters.size() > 3) return Fail("'" + Capitals(letters) + "' has more than three class letters");
    SkipSpaces();
    if (pos_ >= s_.size() || !IsDigit(s_[pos_])) return Fail("no class number after '" + Capitals(letters) + "'");
    ClassView c{letters, Digits(), {}};
    if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsDigit(s_[pos_ + 1])) {
      ++pos_;
      c.fraction = Digits();
    }
    while (c.whole.size() > 1 && c.whole[0] == '0') c.whole.remove_prefix(1);
    if (c.whole.size() > kMaxDigits) return Fail("the class number '" + std::string(c.whole) + "' is too long");
    sink_.Class(c);
    return Elements();
  }

  shelfkey::Status Dewey() {
    SkipSpaces();
    std::size_t whole = 0, fraction = 0;
    const std::size_t start = pos_;
    MarkedDigits(wholeDigits_, whole);
    if (whole != 3) {
      return Fail(whole < 3 ? std::string("a Dewey call number begins with a class of three digits")
                            : "'" + std::string(s_.substr(start, pos_ - start)) +
                                  "' has more than three digits before the decimal point");
    }
    if (pos_ + 1 < s_.size() && s_[pos_] == '.' && (IsDigit(s_[pos_ + 1]) || IsMark(s_[pos_ + 1]))) {
      ++pos_;
      MarkedDigits(fractionDigits_, fraction);
    }
    if (fraction > sizeof fractionDigits_) return Fail("the class number is too long");
    sink_.Class({{}, {wholeDigits_, whole}, {fractionDigits_, fraction}});
    return Elements();
  }

 private:
  static bool IsMark(char c) { return c == '/' || c == '\''; }
  static std::string Capitals(std::string_view s) {
    std::string out;
    for (char c : s) out += Upper(c);
    return out;
  }
  void SkipSpaces() {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
  }
  std::string_view Digits() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }
  // Digits with Dewey's segmentation marks among them, into a buffer of the
  // reader's own; count may pass the buffer's size (then it holds the first).
  template <std::size_t N>
  void MarkedDigits(char (&into)[N], std::size_t& count) {
    while (pos_ < s_.size() && (IsDigit(s_[pos_]) || IsMark(s_[pos_]))) {
      if (IsDigit(s_[pos_])) {
        if (count < N) into[count] = s_[pos_];
        ++count;
      }
      ++pos_;
    }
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
  shelfkey::Status Fail(const std::string& why) const { return shelfkey::Status::InvalidArgument(why); }
  shelfkey::Status Unreadable(std::size_t from) const { return Fail("cannot read '" + std::string(Token(from)) + "'"); }

  shelfkey::Status Elements() {
    while (true) {
      SkipSpaces();
      if (AtEnd()) return shelfkey::Status::Ok();
      const std::size_t from = pos_;
      bool dot = false;
      if (s_[pos_] == '.') {
        dot = true;
        ++pos_;
        SkipSpaces();
        if (AtEnd() || !IsLetter(s_[pos_])) return Unreadable(from);
      }
      bool read;
      if (IsLetter(s_[pos_])) {
        if (!dot && (Designation() || Words())) continue;
        read = Cutter();
      } else if (s_[pos_] == '[') {
        read = Bracketed();
      } else if (IsDigit(s_[pos_])) {
        if (!Number(from)) return Fail("the number '" + std::string(Token(from)) + "' is too long");
        read = AtBoundary();
      } else {
        read = false;
      }
      if (!read) return Unreadable(from);
    }
  }

  // A designation: a label, then its number ("v.2", "no. 10", "copy 2").
  // One-letter labels need their full stop, so that "C45" stays a Cutter.
  bool Designation() {
    std::size_t at = pos_;
    while (at < s_.size() && IsLetter(s_[at])) ++at;
    const std::string_view written = s_.substr(pos_, at - pos_);
    const std::string_view label = LabelOf(written);
    if (label.empty() || at >= s_.size()) return false;
    const bool stop = s_[at] == '.';
    if (!stop && (written.size() == 1 || !(IsSpace(s_[at]) || IsDigit(s_[at])))) return false;
    std::size_t digits = at + (stop ? 1 : 0);
    while (digits < s_.size() && IsSpace(s_[digits])) ++digits;
    if (digits >= s_.size() || !IsDigit(s_[digits])) return false;
    std::size_t end = digits;
    ElementView e;
    e.kind = Element::Kind::kDesignation;
    e.label = label;
    for (std::size_t count = 0; end < s_.size() && IsDigit(s_[end]); ++end) {
      if (++count <= kMaxDigits) e.value = e.value * 10 + static_cast<std::uint64_t>(s_[end] - '0');
    }
    // A range or a run of numbers (no.9-90164) orders by its first.
    while (end < s_.size() && (IsDigit(s_[end]) || s_[end] == '-')) ++end;
    if (end < s_.size() && !IsSpace(s_[end])) return false;
    e.text = s_.substr(pos_, end - pos_);
    pos_ = end;
    sink_.Element(e);
    return true;
  }

  // The words of a designation without a number, to the end: "Suppl.",
  // "Index", "Teacher's ed." (the last word is the label; the words before it
  // qualify it). False, reading nothing, for anything else.
  bool Words() {
    std::size_t at = pos_, last = pos_, lastEnd = pos_;
    while (at < s_.size()) {
      const std::size_t word = at;
      while (at < s_.size() && (IsLetter(s_[at]) || (s_[at] == '\'' && at > word))) ++at;
      if (at == word) return false;
      last = word;
      lastEnd = at;
      if (at < s_.size() && s_[at] == '.') ++at;
      if (at < s_.size() && !IsSpace(s_[at])) return false;
      while (at < s_.size() && IsSpace(s_[at])) ++at;
    }
    const std::string_view written = s_.substr(last, lastEnd - last);
    std::string_view label;
    for (const Label& l : kWordLabels) {
      if (SameLetters(written, l.written)) label = l.label;
    }
    if (label.empty()) return false;
    ElementView e;
    e.kind = Element::Kind::kDesignation;
    e.label = label;
    std::size_t end = s_.size();
    while (end > pos_ && IsSpace(s_[end - 1])) --end;
    e.text = s_.substr(pos_, end - pos_);
    pos_ = s_.size();
    sink_.Element(e);
    return true;
  }

  // A date in square brackets, as a cataloguer supplies it: [1990], [1990?].
  bool Bracketed() {
    const std::size_t from = pos_;
    std::size_t at = pos_ + 1;
    const std::size_t digits = at;
    while (at < s_.size() && IsDigit(s_[at])) ++at;
    if (at == digits || at - digits > kMaxDigits) return false;
    ElementView e;
    e.kind = Element::Kind::kNumber;
    for (std::size_t i = digits; i < at; ++i) e.value = e.value * 10 + static_cast<std::uint64_t>(s_[i] - '0');
    if (at < s_.size() && s_[at] == '?') ++at;
    if (at >= s_.size() || s_[at] != ']') return false;
    pos_ = at + 1;
    if (!AtBoundary()) return false;
    e.text = s_.substr(from, pos_ - from);
    sink_.Element(e);
    return true;
  }

  // A Cutter: letters, digits, and letters (with digits) after them. In LC a
  // capital after the digits begins the next Cutter (HD9696.C63U5 is
  // HD9696.C63 U5).
  bool Cutter() {
    ElementView e;
    e.kind = Element::Kind::kCutter;
    const std::size_t start = pos_;
    while (pos_ < s_.size() && IsLetter(s_[pos_])) ++pos_;
    e.letters = s_.substr(start, pos_ - start);
    e.digits = Digits();
    const std::size_t suffix = pos_;
    const bool next = lc_ && !e.digits.empty() && pos_ + 1 < s_.size() && s_[pos_] >= 'A' && s_[pos_] <= 'Z' &&
                      (IsDigit(s_[pos_ + 1]) || IsLetter(s_[pos_ + 1]));
    if (next) {
      e.text = s_.substr(start, pos_ - start);
      sink_.Element(e);
      return true;
    }
    if (pos_ < s_.size() && IsLetter(s_[pos_])) {
      while (pos_ < s_.size() && (IsLetter(s_[pos_]) || IsDigit(s_[pos_]))) ++pos_;
    }
    e.suffix = s_.substr(suffix, pos_ - suffix);
    if (!AtBoundary() || e.digits.size() > 64) return false;
    e.text = s_.substr(start, pos_ - start);
    sink_.Element(e);
    return true;
  }

  // A number or a year: 2010, 1993b, 15th, 1990-1995. False when it is too
  // long; what follows it is checked by the caller.
  bool Number(std::size_t from) {
    ElementView e;
    e.kind = Element::Kind::kNumber;
    const std::string_view digits = Digits();
    if (digits.size() > kMaxDigits) return false;
    for (char c : digits) e.value = e.value * 10 + static_cast<std::uint64_t>(c - '0');
    std::size_t letters = pos_;
    while (letters < s_.size() && IsLetter(s_[letters])) ++letters;
    const std::string_view after = s_.substr(pos_, letters - pos_);
    if (IsOrdinal(after)) {
      pos_ = letters;
    } else if (after.size() == 1) {
      e.suffix = after;  // a work letter: 1993b
      pos_ = letters;
    } else if (!after.empty()) {
      return true;  // not at a boundary: unreadable
    }
    // A decade or century as a cataloguer writes it (199-, 19--): the first
    // year of it.
    if (after.empty() && digits.size() < 4 && pos_ < s_.size() && s_[pos_] == '-') {
      std::size_t dashes = pos_;
      while (dashes < s_.size() && s_[dashes] == '-') ++dashes;
      if (digits.size() + (dashes - pos_) == 4) {
        for (std::size_t i = pos_; i < dashes; ++i) e.value *= 10;
        pos_ = dashes;
      }
    }
    // A range orders by its first number.
    if (pos_ + 1 < s_.size() && s_[pos_] == '-' && IsDigit(s_[pos_ + 1])) {
      ++pos_;
      Digits();
    }
    e.text = s_.substr(from, pos_ - from);
    if (AtBoundary()) sink_.Element(e);
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  bool lc_ = false;
  Sink& sink_;
  char wholeDigits_[8];
  char fractionDigits_[64];
};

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

// Writes the key of what the reader finds, as it finds it, through a
// buffer of its own (a sort writes a million keys).
class KeyWriter {
 public:
  KeyWriter(Classification scheme, std::string& out) : scheme_(scheme), out_(out) {}

  void Class(const ClassView& c) {
    if (scheme_ == Classification::kLc) {
      for (char l : c.letters) Put(Upper(l));
      Put(kEnd);
      std::uint64_t value = 0;
      for (char d : c.whole) value = value * 10 + static_cast<std::uint64_t>(d - '0');
      Value(value);
    } else {
      Put(c.whole);  // three digits, leading zeros and all
    }
    Fraction(c.fraction);
    Put(kEnd);
  }

  void Element(const ElementView& e) {
    switch (e.kind) {
      case Element::Kind::kDesignation:
        Put(kDesignationTag);
        Put(e.label);
        Put(kSuffix);
        Value(e.value);
        break;
      case Element::Kind::kNumber:
        Put(kNumberTag);
        Value(e.value);
        for (char c : e.suffix) Put(Lower(c));
        break;
      case Element::Kind::kCutter:
        Put(kCutterTag);
        for (char c : e.letters) Put(Upper(c));
        Fraction(e.digits);
        if (!e.suffix.empty()) {
          Put(kSuffix);
          for (char c : e.suffix) Put(Lower(c));
        }
        break;
    }
    Put(kEnd);
  }

  // Every key ends in kEnd, the lowest byte that a key holds: without it the
  // keys order the same, and they show no trailing space.
  void Finish() {
    if (n_ > 0 && buffer_[n_ - 1] == kEnd) --n_;
    Flush();
  }

 private:
  void Put(char c) {
    if (n_ == sizeof buffer_) Flush();
    buffer_[n_++] = c;
  }
  void Put(std::string_view text) {
    for (char c : text) Put(c);
  }
  void Flush() {
    out_.append(buffer_, n_);
    n_ = 0;
  }
  // A number: its digit count, then its digits, so that bytes order as values do.
  void Value(std::uint64_t value) {
    char digits[24];
    std::size_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    Put(static_cast<char>('0' + n));
    while (n > 0) Put(digits[--n]);
  }
  // Digits read as a decimal fraction: trailing zeros say nothing.
  void Fraction(std::string_view digits) {
    std::size_t end = digits.size();
    while (end > 0 && digits[end - 1] == '0') --end;
    Put(digits.substr(0, end));
  }

  Classification scheme_;
  std::string& out_;
  char buffer_[256];
  std::size_t n_ = 0;
};

// Keeps what the reader finds as a CallNumber.
class Keeper {
 public:
  explicit Keeper(CallNumber& out) : out_(out) {}

  void Class(const ClassView& c) {
    for (char l : c.letters) out_.classLetters += Upper(l);
    out_.classNumber.assign(c.whole);
    if (!c.fraction.empty()) {
      out_.classNumber += '.';
      out_.classNumber.append(c.fraction);
    }
  }

  void Element(const ElementView& v) {
    callnumber::Element& e = out_.elements.emplace_back();
    e.kind = v.kind;
    e.value = v.value;
    e.label.assign(v.label);
    for (char c : v.letters) e.letters += Upper(c);
    e.digits.assign(v.digits);
    e.suffix.assign(v.suffix);
    if (v.kind == Element::Kind::kNumber) {
      for (char& c : e.suffix) c = Lower(c);
      for (char c : v.text) e.text += Lower(c);  // 1993b, 15th
    } else {
      e.text.assign(v.text);
      if (v.kind == Element::Kind::kCutter) e.text[0] = Upper(e.text[0]);  // a Cutter's letter is a capital
    }
  }

 private:
  CallNumber& out_;
};

}  // namespace

std::optional<std::size_t> CallNumber::FirstCutter() const {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].kind == Element::Kind::kCutter) return i;
  }
  return std::nullopt;
}

std::optional<Classification> DetectClassification(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  if (at >= text.size()) return std::nullopt;
  if (IsLetter(text[at])) return Classification::kLc;
  if (IsDigit(text[at])) return Classification::kDewey;
  return std::nullopt;
}

shelfkey::Status Parse(std::string_view text, Classification scheme, CallNumber& out) {
  out.scheme = scheme;
  out.classLetters.clear();
  out.classNumber.clear();
  out.elements.clear();
  Keeper keeper(out);
  Reader<Keeper> reader(text, keeper);
  return scheme == Classification::kLc ? reader.Lc() : reader.Dewey();
}

shelfkey::Status AppendSortKey(std::string_view text, Classification scheme, std::string& out) {
  const std::size_t before = out.size();
  KeyWriter writer(scheme, out);
  Reader<KeyWriter> reader(text, writer);
  shelfkey::Status read = scheme == Classification::kLc ? reader.Lc() : reader.Dewey();
  if (!read.ok()) {
    out.resize(before);
    return read;
  }
  writer.Finish();
  return read;
}

std::string Format(const CallNumber& number) {
  std::string out = number.classLetters + number.classNumber;
  const std::optional<std::size_t> first = number.FirstCutter();
  for (std::size_t i = 0; i < number.elements.size(); ++i) {
    const Element& e = number.elements[i];
    if (number.scheme == Classification::kLc && first == i) {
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
  KeyWriter writer(number.scheme, out);
  const std::string_view cls = number.classNumber;
  const std::size_t point = cls.find('.');
  writer.Class({number.classLetters, cls.substr(0, point),
                point == std::string_view::npos ? std::string_view() : cls.substr(point + 1)});
  for (const Element& e : number.elements) writer.Element({e.kind, e.value, e.label, e.letters, e.digits, e.suffix, e.text});
  writer.Finish();
}

std::string SortKey(const CallNumber& number) {
  std::string key;
  AppendSortKey(number, key);
  return key;
}

int Compare(const CallNumber& a, const CallNumber& b) { return SortKey(a).compare(SortKey(b)); }

}  // namespace shelfkey::callnumber
