#include "text/engine_text.h"

#include "text/decompose.h"
#include "text/utf8.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace shelfkey::text {
namespace {

struct Mapping {
  char32_t code;
  unsigned char byte;
};

// ANSEL's special letters, looked up before decomposition (so that Ơ and Ư
// keep their own bytes instead of becoming O and U with a horn).
constexpr Mapping kSpecialLetters[] = {
    {U'\u00C6', 0xA5},  // Æ
    {U'\u00D0', 0xA3},  // Ð (capital eth) files as D-stroke
    {U'\u00D8', 0xA2},  // Ø
    {U'\u00DE', 0xA4},  // Þ
    {U'\u00E6', 0xB5},  // æ
    {U'\u00F0', 0xBA},  // ð
    {U'\u00F8', 0xB2},  // ø
    {U'\u00FE', 0xB4},  // þ
    {U'\u0110', 0xA3},  // Đ
    {U'\u0111', 0xB3},  // đ
    {U'\u0131', 0xB8},  // ı
    {U'\u0141', 0xA1},  // Ł
    {U'\u0142', 0xB1},  // ł
    {U'\u0152', 0xA6},  // Œ
    {U'\u0153', 0xB6},  // œ
    {U'\u01A0', 0xAC},  // Ơ
    {U'\u01A1', 0xBC},  // ơ
    {U'\u01AF', 0xAD},  // Ư
    {U'\u01B0', 0xBD},  // ư
};

// Combining diacritics and their ANSEL bytes, which precede the base letter.
constexpr Mapping kCombining[] = {
    {U'\u0300', 0xE1}, {U'\u0301', 0xE2}, {U'\u0302', 0xE3}, {U'\u0303', 0xE4},
    {U'\u0304', 0xE5}, {U'\u0306', 0xE6}, {U'\u0307', 0xE7}, {U'\u0308', 0xE8},
    {U'\u0309', 0xE0}, {U'\u030A', 0xEA}, {U'\u030B', 0xEE}, {U'\u030C', 0xE9},
    {U'\u0310', 0xEF}, {U'\u0313', 0xFE}, {U'\u0315', 0xED}, {U'\u031C', 0xF8},
    {U'\u0323', 0xF2}, {U'\u0324', 0xF3}, {U'\u0325', 0xF4}, {U'\u0326', 0xF7},
    {U'\u0327', 0xF0}, {U'\u0328', 0xF1}, {U'\u032E', 0xF9}, {U'\u0332', 0xF6},
    {U'\u0333', 0xF5}, {U'\uFE20', 0xEB}, {U'\uFE21', 0xEC}, {U'\uFE22', 0xFA},
    {U'\uFE23', 0xFB},
};

// Punctuation and spaces that have an ASCII form (after decomposition, which
// already turns most odd spaces, full-width forms and ellipses into ASCII).
constexpr Mapping kAsciiForms[] = {
    {U'\u00A0', ' '},  {U'\u2007', ' '},  {U'\u202F', ' '},  {U'\u3000', ' '},
    {U'\u2010', '-'},  {U'\u2011', '-'},  {U'\u2012', '-'},  {U'\u2013', '-'},
    {U'\u2014', '-'},  {U'\u2015', '-'},  {U'\u2212', '-'},  {U'\u2018', '\''},
    {U'\u2019', '\''}, {U'\u201A', '\''}, {U'\u201B', '\''}, {U'\u2032', '\''},
    {U'\u02BC', '\''}, {U'\u201C', '"'},  {U'\u201D', '"'},  {U'\u201E', '"'},
    {U'\u201F', '"'},  {U'\u2033', '"'},  {U'\u00AB', '"'},  {U'\u00BB', '"'},
};

struct LetterBase {
  char32_t code;
  const char* base;
};

// Latin letters that decompose to no ASCII letter (Ħ, Ŋ, Ƀ ...) file under
// the base letters of their names. Sorted by code.
constexpr LetterBase kLetterBases[] = {
#include "letter_bases.inc"
};

const char* FindLetterBase(char32_t code) {
  const auto* end = std::end(kLetterBases);
  const auto* it = std::lower_bound(std::begin(kLetterBases), end, code,
                                    [](const LetterBase& l, char32_t c) { return l.code < c; });
  return it != end && it->code == code ? it->base : nullptr;
}

template <std::size_t N>
int Find(const Mapping (&table)[N], char32_t code) {
  for (const Mapping& m : table) {
    if (m.code == code) return m.byte;
  }
  return -1;
}

class Writer {
 public:
  // A character that can carry diacritics.
  void Base(char c) {
    baseAt_ = out_.size();
    marks_ = 0;
    out_ += c;
    ++letters_;
  }
  // How many letters have been written, to tell whether a character gave one.
  std::size_t Letters() const { return letters_; }
  void BaseByte(unsigned char b) { Base(static_cast<char>(b)); }
  // A character that carries none.
  void Plain(char c) {
    baseAt_ = std::string::npos;
    out_ += c;
  }
  // A diacritic goes before its base letter, after the ones already there;
  // one without a base letter goes where it stands.
  void Mark(unsigned char b) {
    if (baseAt_ == std::string::npos) {
      out_ += static_cast<char>(b);
      return;
    }
    out_.insert(out_.begin() + static_cast<std::ptrdiff_t>(baseAt_ + marks_), static_cast<char>(b));
    ++marks_;
  }
  void Drop() { baseAt_ = std::string::npos; }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
  std::size_t baseAt_ = std::string::npos;
  std::size_t marks_ = 0;
  std::size_t letters_ = 0;
};

bool IsAsciiLetterOrDigit(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void PutDecomposed(char32_t c, Writer& w) {
  if (c < 0x80) {
    const char ascii = static_cast<char>(c);
    if (IsAsciiLetterOrDigit(c)) {
      w.Base(ascii);
    } else {
      w.Plain(ascii);
    }
    return;
  }
  if (int b = Find(kCombining, c); b >= 0) return w.Mark(static_cast<unsigned char>(b));
  if (int b = Find(kAsciiForms, c); b >= 0) return w.Plain(static_cast<char>(b));
  if (c == U'\u00DF' || c == U'\u1E9E') {  // ß, capital ẞ
    w.Base(c == U'\u00DF' ? 's' : 'S');
    w.Base(c == U'\u00DF' ? 's' : 'S');
    return;
  }
  if (int b = Find(kSpecialLetters, c); b >= 0) return w.BaseByte(static_cast<unsigned char>(b));
  if (const char* base = FindLetterBase(c)) {
    for (; *base != '\0'; ++base) w.Base(*base);
    return;
  }
  w.Drop();
}

}  // namespace

EngineText ToEngineBytes(std::string_view utf8) {
  EngineText result;
  // ASCII, as most headings are, stays as it is.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    result.bytes.assign(utf8);
    return result;
  }
  Writer w;
  while (!utf8.empty()) {
    char32_t c = 0;
    const std::size_t n = NextCodePoint(utf8, c);
    if (n == 0) {
      // A malformed sequence: skip one byte and go on with the next.
      ++result.invalidSequences;
      w.Drop();
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(n);
    if (c < 0x80) {
      PutDecomposed(c, w);
      continue;
    }
    if (int b = Find(kSpecialLetters, c); b >= 0) {
      w.BaseByte(static_cast<unsigned char>(b));
      continue;
    }
    char32_t parts[kMaxDecomposition];
    const std::size_t count = Decompose(c, parts);
    const std::size_t lettersBefore = w.Letters();
    for (std::size_t i = 0; i < count; ++i) PutDecomposed(parts[i], w);
    // A letter whose parts gave no letter (a modifier letter that stands for
    // a letter without a base, say) still files under its own base letter.
    if (w.Letters() == lettersBefore) {
      if (const char* base = FindLetterBase(c)) {
        for (; *base != '\0'; ++base) w.Base(*base);
      }
    }
  }
  result.bytes = w.Take();
  return result;
}

}  // namespace shelfkey::text
