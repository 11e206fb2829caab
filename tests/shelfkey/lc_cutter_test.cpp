// The LC Cutter table: every row, the letters between columns, Q, numerals,
// one-letter headings, the word end, and the filing form it reads.
#include "shelfkey/lc_cutter.h"

#include <gtest/gtest.h>

#include <string>

namespace shelfkey::lc {
namespace {

struct Case {
  const char* heading;
  const char* expected;
};

TEST(LcFilingForm, FilesAsWritten) {
  const Case cases[] = {
      {"Smith, John, 1950-", "SMITH JOHN 1950"},
      {"  Smith  ", "SMITH"},
      // No folding of prefixes: that is the four-figure tables' rule.
      {"McDonald", "MCDONALD"},
      {"Mc Donald", "MC DONALD"},
      {"St. John", "ST JOHN"},
      {"De La Cruz", "DE LA CRUZ"},
      // An apostrophe is dropped, inside a word or at its edge; alif and ayn too.
      {"O'Brien, Flann", "OBRIEN FLANN"},
      {"D'Arcy", "DARCY"},
      {"Jones'", "JONES"},
      {"\xAE" "Abd al-\xB0" "Aziz", "ABD AL AZIZ"},
      // Diacritics (ANSEL's combining marks, before their letter) are dropped.
      {"M\xE8uller", "MULLER"},
      {"\xA1\xE2od\xE2z", "LODZ"},
      // Special letters are spelled out.
      {"\xA5sop", "AESOP"},
      {"\xA6uvre", "OEUVRE"},
      {"\xA4or", "THOR"},
      {"\xB4" "orn", "THORN"},
      {"Stra\xC7" "e", "STRASSE"},
      {"\xA2" "stergaard", "OSTERGAARD"},
      {"\xA3" "uri\xB3", "DURID"},
      {"\xACn", "ON"},
      // Punctuation separates words; a subfield delimiter and its code too.
      {"Sartre--Camus/Beauvoir", "SARTRE CAMUS BEAUVOIR"},
      {"\x1F" "aSmith,\x1F" "bJohn", "SMITH JOHN"},
      // Nothing to file under.
      {"--", ""},
      {"", ""},
      {"\xE1\xE2", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FilingForm(c.heading), c.expected) << c.heading;
}

TEST(LcCutter, TheManualsExamples) {
  const Case cases[] = {
      {"IBM", ".I26"}, {"SADRON", ".S23"}, {"SCHREIBER", ".S37"}, {"QUINN", ".Q56"}, {"CAMPBELL", ".C36"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cutter(c.heading), c.expected) << c.heading;
}

TEST(LcCutter, AfterAVowel) {
  const Case cases[] = {
      // Each column: b 2, d 3, l-m 4, n 5, p 6, r 7, s-t 8, u-y 9.
      {"ABBOTT", ".A23"}, {"ADAMS", ".A33"}, {"ALDEN", ".A43"}, {"AMES", ".A44"}, {"ANDREWS", ".A53"},
      {"APPLETON", ".A67"}, {"ARCHER", ".A73"}, {"ASHLEY", ".A84"}, {"ATKINS", ".A85"}, {"AUSTIN", ".A97"},
      {"AYERS", ".A94"},
      // Letters between columns: before b takes b's digit; c goes with b,
      // e-k with d, o with n, q with p, v-z with u.
      {"AARON", ".A27"}, {"ACKROYD", ".A25"}, {"ELLIS", ".E45"}, {"EGAN", ".E33"}, {"OHM", ".O36"},
      {"IQBAL", ".I63"}, {"EVANS", ".E93"}, {"EZRA", ".E97"}, {"OTIS", ".O85"}, {"ERVIN", ".E78"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cutter(c.heading), c.expected) << c.heading;
}

TEST(LcCutter, AfterS) {
  const Case cases[] = {
      // a 2, ch 3, e 4, h-i 5, m-p 6, t 7, u 8, w-z 9.
      {"SADRON", ".S23"}, {"SCHREIBER", ".S37"}, {"SEEGER", ".S44"}, {"SHAW", ".S53"}, {"SIMON", ".S56"},
      {"SMITH", ".S65"}, {"SPENCER", ".S64"}, {"STEIN", ".S74"}, {"SULLIVAN", ".S85"}, {"SWIFT", ".S95"},
      {"SZABO", ".S93"},
      // Between columns: b and c before ch go with a (the second digit from the
      // letter after them); c after ch and d with ch, f-g with e, j-l with h-i,
      // q-s with m-p, v with u.
      {"SBARRO", ".S23"}, {"SCALA", ".S23"}, {"SCOTT", ".S36"}, {"SDERN", ".S34"}, {"SFORZA", ".S46"},
      {"SLOAN", ".S56"}, {"SRINIVASAN", ".S65"}, {"SVEN", ".S84"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cutter(c.heading), c.expected) << c.heading;
}

TEST(LcCutter, Q) {
  const Case cases[] = {
      // Qu: the letter after u: a 3, e 4, i 5, o 6, r 7, t 8, y 9; then the letter after that.
      {"QUADE", ".Q33"}, {"QUEEN", ".Q44"}, {"QUINN", ".Q56"}, {"QUOIST", ".Q65"}, {"QURESHI", ".Q74"},
      {"QUTB", ".Q83"}, {"QUYNH", ".Q96"}, {"QUBAIN", ".Q33"},
      // Qa-Qt: 2, then the expansion digit of that letter.
      {"QATAR", ".Q23"}, {"QIAO", ".Q25"}, {"QOM", ".Q26"}, {"QTAIBI", ".Q28"},
      // Qv-Qz: 9, after every Qu; then the letter after (our reading of "the next letter").
      {"QVORTRUP", ".Q96"}, {"QWERTY", ".Q94"},
      // Qu alone, or at a word's end.
      {"QU", ".Q3"}, {"QU XIAN", ".Q32"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cutter(c.heading), c.expected) << c.heading;
}

TEST(LcCutter, AfterAnotherConsonantAndY) {
  const Case cases[] = {
      // a 3, e 4, i 5, o 6, r 7, u 8, y 9; Y is a consonant (our choice).
      {"CAMPBELL", ".C36"}, {"BENNETT", ".B46"}, {"HINTON", ".H56"}, {"JOHNSON", ".J64"}, {"BROWN", ".B76"},
      {"DUNN", ".D86"}, {"LYNCH", ".L96"}, {"YATES", ".Y38"}, {"YOUNG", ".Y68"},
      // Between columns: b-d with a, f-h with e, j-n with i, p-q with o, s-t with r, v-x with u, z with y.
      {"BLAKE", ".B53"}, {"CHEN", ".C44"}, {"PTOLEMY", ".P76"}, {"MCDONALD", ".M33"}, {"TZARA", ".T93"},
      {"DWYER", ".D89"}, {"KNOX", ".K56"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cutter(c.heading), c.expected) << c.heading;
}

TEST(LcCutter, TheExpansionRowForEveryLetter) {
  // a-d 3, e-h 4, i-l 5, m-o 6, p-s 7, t-v 8, w-z 9: as the second digit of BA?.
  const std::string digits = "33334444555566677778889999";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string heading = std::string("BA") + letter;
    EXPECT_EQ(Cutter(heading), std::string(".B3") + digits[static_cast<std::size_t>(letter - 'A')]) << heading;
  }
}

TEST(LcCutter, NumeralsOneLetterAndTheWordEnd) {
  const Case cases[] = {
      // A numeral: the middle of .A12-.A19, which precede every letter A (our choice).
      {"1984", ".A15"}, {"3M COMPANY", ".A15"},
      // One letter: the lowest digit of its row.
      {"A", ".A2"}, {"E", ".E2"}, {"B", ".B3"}, {"S", ".S2"}, {"Q", ".Q2"}, {"X", ".X3"},
      // The heading runs out of letters: fewer digits.
      {"RA", ".R3"}, {"NG", ".N4"}, {"XU", ".X8"},
      // The first word ends first: 2, since a word break files before every
      // letter (our choice): De La Cruz before DeAndrea.
      {"DE LA CRUZ", ".D42"}, {"DEANDREA", ".D43"}, {"RA RA", ".R32"}, {"A LA CARTE", ".A22"},
      {"B MOVIES", ".B32"}, {"B52 BOMBERS", ".B32"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Cutter(c.heading), c.expected) << c.heading;
}

TEST(LcCutter, NeverEndsInZeroOrOneAndNeverLongerThanFour) {
  for (const char* word : {"A", "Z", "AB", "ZZZZ", "QU", "SCH", "SCHZ", "QA", "1", "ZZ ZZ", "EU", "I I"}) {
    const std::string cutter = Cutter(word);
    ASSERT_FALSE(cutter.empty());
    EXPECT_LE(cutter.size(), kCutterMaxLength) << word;
    EXPECT_NE(cutter.back(), '0') << word;
    EXPECT_TRUE(cutter.back() != '1' || cutter == ".A15") << word;
  }
}

}  // namespace
}  // namespace shelfkey::lc
