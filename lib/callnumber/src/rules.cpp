/*
 * Rules over parsed call numbers for placing Cutters and work marks. ParseClass checks that a
 * parsed number is a class alone. AuthorCutter, InClass and CutterAfterClass find the author's
 * Cutter among a number's elements relative to a class, and CutterAfter joins a mark to a class
 * with or without LC's point. LiteratureLetters and AuthorsClass read what an LC literature class
 * number implies. The title helpers reduce a title to lower-case filing letters, from which
 * GrowWorkMark picks the shortest prefix not held by another title.
 */
#include "callnumber/rules.h"

#include <algorithm>

#include "shelfkey/lc_cutter.h"
#include "text/engine_text.h"

namespace shelfkey::callnumber {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first letters of LC's classes, and NLM's W (medicine), which libraries
// shelve among them. I, O, X and Y begin no class.
bool IsClassInitial(char c) { return c >= 'A' && c <= 'Z' && c != 'I' && c != 'O' && c != 'X' && c != 'Y'; }

// Initial articles of the common languages, as a title's first word.
constexpr std::string_view kArticles[] = {
    "a",   "an",  "the",                            // English
    "le",  "la",  "les", "un", "une",               // French (l' apart)
    "der", "die", "das", "ein", "eine",             // German
    "el",  "los", "las", "una",                     // Spanish (la, un as above)
    "il",  "lo",  "i",   "gli", "uno",              // Italian (la, le, un, una as above)
    "o",   "os",  "as",  "um",  "uma",              // Portuguese (a as above)
    "de",  "het", "een",                            // Dutch
};

bool IsArticle(std::string_view word) {
  for (std::string_view a : kArticles) {
    if (a.size() != word.size()) continue;
    bool same = true;
    // Only ASCII letters are lowered, so the all-lower-case list matches any casing of an ASCII
    // article, but no accented form.
    for (std::size_t i = 0; i < a.size() && same; ++i) same = Lower(word[i]) == a[i];
    if (same) return true;
  }
  return false;
}

// Compares every parsed field but not the element's text, so elements written differently but
// parsed alike count as the same.
bool SameElement(const Element& a, const Element& b) {
  return a.kind == b.kind && a.value == b.value && a.label == b.label && a.letters == b.letters &&
         a.digits == b.digits && a.suffix == b.suffix;
}

}  // namespace

std::string Mark::Capitals() const {
  std::string out;
  for (char c : letters) out += Upper(c);
  return out;
}

Mark SplitMark(std::string_view text) {
  Mark m;
  // One leading point is skipped, then letters, then digits are taken, and whatever follows goes
  // to rest: ".S23b" gives letters S, digits 23, rest b.
  std::size_t at = !text.empty() && text[0] == '.' ? 1 : 0;
  while (at < text.size() && IsLetter(text[at])) m.letters += text[at++];
  while (at < text.size() && IsDigit(text[at])) m.digits += text[at++];
  m.rest = text.substr(at);
  return m;
}

shelfkey::Status ParseClass(std::string_view text, Classification scheme, CallNumber& out) {
  if (shelfkey::Status read = Parse(text, scheme, out); !read.ok()) return read;
  // True when the class number holds only zeros and points, and also when it is empty.
  bool zero = true;
  for (char c : out.classNumber) zero = zero && (c == '0' || c == '.');
  if (scheme == Classification::kDewey) {
    if (!out.elements.empty()) {
      return shelfkey::Status::InvalidArgument("'" + out.elements.front().text +
                                               "' follows the class: give the Dewey class alone (the author mark and "
                                               "date are the item's)");
    }
    return shelfkey::Status::Ok();
  }
  if (!IsClassInitial(out.classLetters[0])) {
    return shelfkey::Status::InvalidArgument("no LC class begins with " + out.classLetters.substr(0, 1));
  }
  if (zero) return shelfkey::Status::InvalidArgument("an LC class number is 1 or more");
  for (const Element& e : out.elements) {
    if (e.kind != Element::Kind::kCutter) {
      return shelfkey::Status::InvalidArgument("'" + e.text +
                                               "' is no part of a class: give the class and its topical Cutters alone "
                                               "(the date and volume are the item's)");
    }
  }
  return shelfkey::Status::Ok();
}

std::string CutterAfter(const CallNumber& cls, std::string_view mark) {
  if (!mark.empty() && mark[0] == '.') mark.remove_prefix(1);
  // LC's point goes before the mark only when the class has no Cutter of its own. Class PR4034
  // with mark P7 gives ".P7", while class PR4034.P7 with mark A97 gives "A97". Dewey marks never
  // get one.
  const bool stop = cls.scheme == Classification::kLc && !mark.empty() &&
                    std::none_of(cls.elements.begin(), cls.elements.end(),
                                 [](const Element& e) { return e.kind == Element::Kind::kCutter; });
  return (stop ? "." : "") + std::string(mark);
}

std::optional<std::size_t> AuthorCutter(const CallNumber& number, const CallNumber* cls, std::size_t& classElements) {
  auto withDigits = [&](std::size_t i) {
    return number.elements[i].kind == Element::Kind::kCutter && !number.elements[i].digits.empty();
  };
  std::optional<std::size_t> cutter;
  if (cls != nullptr) {
    // classElements counts the elements that belong to the class. The author's Cutter is sought
    // after them first: the first Cutter with digits is taken, and the first letters-only Cutter
    // is kept as a last resort.
    classElements = std::min(cls->elements.size(), number.elements.size());
    std::optional<std::size_t> lettersOnly;
    for (std::size_t i = classElements; i < number.elements.size() && !cutter; ++i) {
      if (withDigits(i)) {
        cutter = i;
      } else if (number.elements[i].kind == Element::Kind::kCutter && !lettersOnly) {
        lettersOnly = i;
      }
    }
    if (cutter) return cutter;
    // The class holds the author's Cutter already (852 $h with the whole call number).
    for (std::size_t i = 0; i < classElements; ++i) {
      if (withDigits(i)) cutter = i;
    }
    if (cutter) {
      classElements = *cutter;
      return cutter;
    }
    return lettersOnly;
  }
  // Without a class, the last Cutter with digits is the author's and every element before it is
  // class; with none, every element counts as class.
  for (std::size_t i = 0; i < number.elements.size(); ++i) {
    if (withDigits(i)) cutter = i;
  }
  classElements = cutter.value_or(number.elements.size());
  return cutter;
}

bool InClass(const CallNumber& number, const CallNumber& cls) {
  if (number.scheme != cls.scheme || number.classLetters != cls.classLetters ||
      number.classNumber != cls.classNumber || number.elements.size() < cls.elements.size()) {
    return false;
  }
  for (std::size_t i = 0; i < cls.elements.size(); ++i) {
    if (!SameElement(number.elements[i], cls.elements[i])) return false;
  }
  return true;
}

std::optional<std::size_t> CutterAfterClass(const CallNumber& number, const CallNumber& cls) {
  if (!InClass(number, cls)) return std::nullopt;
  for (std::size_t i = cls.elements.size(); i < number.elements.size(); ++i) {
    const Element& e = number.elements[i];
    if (e.kind != Element::Kind::kCutter) continue;
    // A location or suffix of letters alone (ROBA, Juv) places nobody in LC.
    if (number.scheme == Classification::kDewey || !e.digits.empty()) return i;
  }
  return std::nullopt;
}

std::string LiteratureLetters(const CallNumber& cls) {
  if (cls.scheme != Classification::kLc || cls.classNumber.empty() || cls.classNumber.size() > 4) return {};
  for (char c : cls.classNumber) {
    if (!IsDigit(c)) return {};  // a decimal class number is no author range
  }
  // In the odd-number span, each odd number from first gives the next letter from A to W, then XY,
  // then Z: PS3545 gives W, PS3547 XY and PS3549 Z. Even numbers in that span give nothing. The
  // spans read by each give one letter per number, so PS3560 is J.
  const int n = std::stoi(cls.classNumber);
  auto letter = [](int i) { return std::string(1, static_cast<char>('A' + i)); };
  // Odd numbers, one a letter; X and Y share one number, Z the last.
  auto odd = [&](int first) -> std::string {
    if (n < first || n > first + 48 || (n - first) % 2 != 0) return {};
    const int i = (n - first) / 2;
    return i < 23 ? letter(i) : i == 23 ? std::string("XY") : std::string("Z");
  };
  auto each = [&](int first) -> std::string {
    return n >= first && n < first + 26 ? letter(n - first) : std::string();
  };
  if (cls.classLetters == "PS") {
    if (std::string s = odd(3501); !s.empty()) return s;
    if (std::string s = each(3551); !s.empty()) return s;
    return each(3601);
  }
  if (cls.classLetters == "PR") {
    if (std::string s = odd(6001); !s.empty()) return s;
    if (std::string s = each(6051); !s.empty()) return s;
    return each(6101);
  }
  return {};
}

bool AuthorsClass(const CallNumber& cls) {
  if (cls.scheme != Classification::kLc) return false;
  const std::string& l = cls.classLetters;
  // PQ, PT and PZ always count. PR counts from 1490 and PS from 700, judged by the whole-number
  // part before any point (PR4034.P7 is judged as 4034).
  if (l == "PQ" || l == "PT" || l == "PZ") return true;
  if (l != "PR" && l != "PS") return false;
  const std::size_t point = cls.classNumber.find('.');
  const std::string whole = cls.classNumber.substr(0, point);
  if (whole.empty() || whole.size() > 5) return false;
  return std::stoi(whole) >= (l == "PR" ? 1490 : 700);
}

std::string FilingForm(std::string_view utf8) {
  return lc::FilingForm(shelfkey::text::ToEngineBytes(utf8).bytes.c_str());
}

std::string TitleFilingForm(std::string_view utf8, bool withArticle) {
  const std::string bytes = shelfkey::text::ToEngineBytes(utf8).bytes;
  if (!withArticle) return lc::FilingForm(bytes.c_str());
  // The first word, past any opening quotes or brackets.
  std::size_t start = 0;
  while (start < bytes.size() && !IsLetter(bytes[start]) && !IsDigit(bytes[start])) ++start;
  std::size_t end = start;
  while (end < bytes.size() && IsLetter(bytes[end])) ++end;
  const std::string_view word = std::string_view(bytes).substr(start, end - start);
  std::size_t rest = std::string::npos;
  // Only an article followed by a space, or l followed by an apostrophe, is dropped. "The Hobbit"
  // files as Hobbit and "L'Etranger" as Etranger, while "Theory" keeps its first word because it
  // is no article.
  if (end < bytes.size() && bytes[end] == '\'' && (word == "l" || word == "L")) {
    rest = end + 1;  // French and Italian l'
  } else if (end < bytes.size() && bytes[end] == ' ' && IsArticle(word)) {
    rest = end + 1;
  }
  if (rest != std::string::npos) {
    std::string after = lc::FilingForm(bytes.c_str() + rest);
    if (!after.empty()) return after;  // an article that is the whole title stays
  }
  return lc::FilingForm(bytes.c_str());
}

std::string WorkMarkLetters(std::string_view titleFilingForm) {
  std::string out;
  // Only upper-case ASCII letters survive, lowered; digits, spaces and anything else in the filing
  // form are dropped.
  for (char c : titleFilingForm) {
    if (c >= 'A' && c <= 'Z') out += Lower(c);
  }
  return out;
}

std::string GrowWorkMark(std::string_view letters, const std::function<bool(std::string_view)>& takenByAnother,
                         bool& allTaken) {
  allTaken = false;
  // Tries prefixes of growing length: for "hobbit", with "h" held by another title, "ho" is
  // returned. When every prefix up to the whole is taken, the whole letters come back with
  // allTaken set. Empty letters also end here with allTaken set.
  for (std::size_t n = 1; n <= letters.size(); ++n) {
    if (!takenByAnother(letters.substr(0, n))) return std::string(letters.substr(0, n));
  }
  allTaken = true;
  return std::string(letters);
}

bool IsYear(std::string_view text) {
  if (text.size() != 4) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  // Four digits beginning with 1 or 2, so 1000 to 2999.
  return text[0] == '1' || text[0] == '2';
}

}  // namespace shelfkey::callnumber
