#include "shelfkey/lc_cutter.h"

#include <span>

namespace shelfkey::lc {
namespace {

// ---- The filing form ------------------------------------------------------

// What each heading byte (ANSEL) adds to the filing form, other than a
// character of its own.
enum : unsigned char {
  kDrop = 0,      // nothing: controls, diacritics, an apostrophe inside a word
  kBreak = 1,     // a word break: spaces and punctuation
  kSkipNext = 2,  // a word break, and the next byte is no text (escape, subfield delimiter and its code)
  kTH = 3,        // "TH"
  kAE = 4,        // "AE"
  kOE = 5,        // "OE"
  kSS = 6,        // "SS"
};

constexpr unsigned char _ = kDrop;
constexpr unsigned char B = kBreak;
constexpr unsigned char S = kSkipNext;

constexpr unsigned char kCharMap[256] = {
  // 0x00-0x1F: controls dropped; escape (0x1B) and subfield delimiter (0x1F) take the next byte along
  _, _, _, _, _, _, _, _, _, B, B, _, _, B, _, _,
  _, _, _, _, _, _, _, _, _, _, _, S, _, _, _, S,
  // 0x20-0x2F: space and punctuation separate words; the apostrophe (0x27) is dropped
  B, B, B, B, B, B, B, _, B, B, B, B, B, B, B, B,
  // 0x30-0x3F: digits kept, punctuation separates
  '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', B, B, B, B, B, B,
  // 0x40-0x5F: capitals kept
  B, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
  'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', B, B, B, B, B,
  // 0x60-0x7F: small letters become capitals
  B, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
  'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', B, B, B, B, _,
  // 0x80-0x9F: not ANSEL text (MARC-8's non-sort marks and joiners among them)
  _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _,
  _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _,
  // 0xA0-0xAF: L-stroke, O-stroke, D-stroke, thorn, AE, OE; soft sign, middle dot, flat,
  // registered, plus-minus dropped; O-hook, U-hook; alif dropped like an apostrophe
  _, 'L', 'O', 'D', kTH, kAE, kOE, _, B, _, _, _, 'O', 'U', _, _,
  // 0xB0-0xBF: ayn dropped; the small special letters, hard sign dropped, dotless i, pound, eth
  _, 'L', 'O', 'D', kTH, kAE, kOE, _, 'I', B, 'D', _, 'O', 'U', _, _,
  // 0xC0-0xCF: degree, script l, phono copyright, copyright, sharp, inverted ? and !, eszett, euro
  B, 'L', B, B, B, B, B, kSS, B, _, _, _, _, _, _, _,
  // 0xD0-0xFF: undefined, then ANSEL's combining diacritics: dropped
  _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _,
  _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _,
  _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _,
};

// ---- The table --------------------------------------------------------------

// A column of a row: the letters that head it and its digit. A column also
// covers the letters after its head up to the next column's head; a letter
// before the first column takes the first column's digit.
struct Column {
  std::string_view head;
  char digit;
};

// After an initial vowel (A E I O U): the digit for the next letter.
constexpr Column kAfterVowel[] = {
  {"B", '2'}, {"D", '3'}, {"L", '4'}, {"N", '5'}, {"P", '6'}, {"R", '7'}, {"S", '8'}, {"U", '9'},
};
// After an initial S.
constexpr Column kAfterS[] = {
  {"A", '2'}, {"CH", '3'}, {"E", '4'}, {"H", '5'}, {"M", '6'}, {"T", '7'}, {"U", '8'}, {"W", '9'},
};
// After an initial Qu: the digit for the letter after the U.
constexpr Column kAfterQu[] = {
  {"A", '3'}, {"E", '4'}, {"I", '5'}, {"O", '6'}, {"R", '7'}, {"T", '8'}, {"Y", '9'},
};
// After any other initial consonant, Y included.
constexpr Column kAfterConsonant[] = {
  {"A", '3'}, {"E", '4'}, {"I", '5'}, {"O", '6'}, {"R", '7'}, {"U", '8'}, {"Y", '9'},
};
// Expansion: the digit of every later letter.
constexpr Column kExpansion[] = {
  {"A", '3'}, {"E", '4'}, {"I", '5'}, {"M", '6'}, {"P", '7'}, {"T", '8'}, {"W", '9'},
};

// Our choices where the table is silent.
constexpr char kWordEndDigit = '2';           // the first word ends before the second digit
constexpr std::string_view kNumeral = ".A15";  // a heading that begins with a numeral: the middle of .A12-.A19

// The column that covers text (the letters from some point of the first
// word on): its digit, and how many letters of text it took.
struct Covered {
  char digit;
  std::size_t lettersUsed;
};

Covered Cover(std::span<const Column> row, std::string_view text) {
  const Column* found = &row.front();
  for (const Column& column : row) {
    if (text.compare(0, std::string_view::npos, column.head) >= 0) found = &column;
  }
  const bool whole = text.substr(0, found->head.size()) == found->head;
  return {found->digit, whole ? found->head.size() : 1};
}

bool IsVowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string FilingForm(const char* heading) {
  std::string form;
  bool pendingBreak = false;
  auto put = [&](std::string_view text) {
    if (pendingBreak && !form.empty()) form += ' ';
    pendingBreak = false;
    form += text;
  };
  for (const char* p = heading; *p != '\0'; ++p) {
    const unsigned char code = kCharMap[static_cast<unsigned char>(*p)];
    switch (code) {
      case kDrop:
        break;
      case kBreak:
        pendingBreak = true;
        break;
      case kSkipNext:
        pendingBreak = true;
        if (p[1] != '\0') ++p;
        break;
      case kTH:
        put("TH");
        break;
      case kAE:
        put("AE");
        break;
      case kOE:
        put("OE");
        break;
      case kSS:
        put("SS");
        break;
      default: {
        const char c = static_cast<char>(code);
        put(std::string_view(&c, 1));
        break;
      }
    }
  }
  return form;
}

std::string Cutter(std::string_view form) {
  if (form.empty()) return {};
  const char initial = form[0];
  if (!IsLetter(initial)) return std::string(kNumeral);

  // The first word's letters decide; beyond them, either the heading goes on
  // (a word break, which files before every letter) or it has run out.
  std::size_t letters = 1;
  while (letters < form.size() && IsLetter(form[letters])) ++letters;
  const std::string_view word = form.substr(0, letters);
  const bool goesOn = form.size() > letters;

  std::string cutter{'.', initial};
  // The first digit, and where the letter for the second one is.
  char first;
  std::size_t next;
  if (initial == 'Q' && word.size() > 1 && word[1] != 'U') {
    if (word[1] <= 'T') {
      // Qa-Qt: 2, then the expansion digit of that very letter.
      cutter += '2';
      cutter += Cover(kExpansion, word.substr(1)).digit;
      return cutter;
    }
    first = '9';  // Qv-Qz file after every Qu
    next = 2;
  } else if (initial == 'Q' && word.size() > 1) {
    const std::string_view rest = word.substr(2);
    first = rest.empty() ? kAfterQu[0].digit : Cover(kAfterQu, rest).digit;
    next = 3;
  } else {
    const std::span<const Column> row = IsVowel(initial) ? std::span<const Column>(kAfterVowel)
                                        : initial == 'S' ? std::span<const Column>(kAfterS)
                                        : initial == 'Q' ? std::span<const Column>()
                                                         : std::span<const Column>(kAfterConsonant);
    if (word.size() == 1) {
      // A word of one letter: the lowest digit of its row (Q's is 2).
      first = row.empty() ? '2' : row.front().digit;
      next = 1;
    } else {
      const Covered covered = Cover(row, word.substr(1));
      first = covered.digit;
      next = 1 + covered.lettersUsed;
    }
  }
  cutter += first;
  if (next < word.size()) {
    cutter += Cover(kExpansion, word.substr(next)).digit;
  } else if (goesOn) {
    cutter += kWordEndDigit;
  }
  return cutter;
}

}  // namespace shelfkey::lc
