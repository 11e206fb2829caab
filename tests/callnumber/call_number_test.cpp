// Call numbers: every rule of shelf order as pairs that must stand in this
// order, the forms that must file together, and texts that are no call
// numbers.
#include "callnumber/call_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace shelfkey::callnumber {
namespace {

// Parses text under the scheme and returns SortKey of the result. A failed parse is recorded as a
// test failure, but SortKey is still called, so the caller's loop goes on.
std::string Key(const std::string& text, Classification scheme) {
  CallNumber number;
  const shelfkey::Status read = Parse(text, scheme, number);
  EXPECT_TRUE(read.ok()) << text << ": " << read.message();
  return SortKey(number);
}

// before must get a strictly smaller key than after; rule is only shown in a failure message.
struct Pair {
  const char* before;
  const char* after;
  const char* rule;
};

// Keys are compared as strings, byte by byte. So a key must turn numeric order into text order:
// "QA9" sorts after "QA76" as text, yet its key must come first.
void ExpectOrdered(const std::vector<Pair>& pairs, Classification scheme) {
  for (const Pair& p : pairs) {
    const std::string a = Key(p.before, scheme), b = Key(p.after, scheme);
    EXPECT_LT(a, b) << p.before << " before " << p.after << " (" << p.rule << "): keys '" << a << "', '" << b << "'";
  }
}

// The pairs follow the numbered rules of LC shelf order, each pair testing one step. A failure
// prints both keys, showing where the encoding goes wrong.
TEST(LcShelfOrder, EveryRule) {
  ExpectOrdered(
      {
          // 1. Class letters alphabetically, shorter first.
          {"B1", "BF1", "class letters, shorter first"},
          {"BF1", "BX1", "class letters"},
          {"BX9999", "C1", "class letters before class numbers"},
          {"QA999", "QB1", "class letters"},
          // 2. The class number numerically, its decimal part as a fraction.
          {"QA9", "QA76", "numerically, not as text"},
          {"QA76", "QA76.5", "a decimal part after none"},
          {"QA76.5", "QA76.73", "decimal fraction .5 < .73"},
          {"QA76.73", "QA77", "whole number first"},
          {"QA76.05", "QA76.5", "leading zero of a fraction"},
          {"QA76.9", "QA100", "value, not length"},
          // 3. A number or year where a Cutter could stand, before any Cutter;
          // numbers by value, ordinals by their number.
          {"KF4558 2d", "KF4558 15th", "ordinals by their number"},
          {"KF4558 15th", "KF4558 .A2", "a number before any Cutter"},
          {"PX101.1 2012", "PX101.1 .A12", "a year before any Cutter"},
          {"N6493 1920 .H5", "N6493 1925 .A1", "years by value first"},
          {"PX101.1 999", "PX101.1 2012", "numbers by value"},
          // 4. Cutters: letter, then digits as a fraction; nothing before something.
          {"QA76.73.W45", "QA76.73.W453", "nothing before something"},
          {"QA76.73.W453", "QA76.73.W5", "decimal, not whole numbers"},
          {"QA76.73.W", "QA76.73.W1", "a letter without digits first"},
          {"QA76.73.V99", "QA76.73.W1", "the letter first"},
          {"PR4034.P7", "PR4034.P72", "decimal"},
          {"PE1128.T189", "PE1128.T189pp", "a suffix after the digits"},
          {"PE1128.T189pp", "PE1128.T19", "digits decide before the suffix"},
          // 5. The first Cutter decides before the second is looked at.
          {"QA76.73.J38 Z9", "QA76.73.J4 A1", "first Cutter first"},
          {"QA76.73.J38", "QA76.73.J38 S55", "no second Cutter first"},
          {"QA76.73.J38 S55", "QA76.73.J38 S6", "second Cutter as a fraction"},
          {"QA76.73.J38 2010", "QA76.73.J38 S55", "a date where a Cutter could stand, first"},
          // 6. No date before a date; ascending; a date before it with a letter.
          {"PR4034.P7", "PR4034.P7 1813", "no date first"},
          {"PR4034.P7 1813", "PR4034.P7 1993", "dates ascending"},
          {"PR4034.P7 1993", "PR4034.P7 1993b", "a date before the same date with a letter"},
          {"PR4034.P7 1993b", "PR4034.P7 1993c", "work letters"},
          {"PR4034.P7 1993c", "PR4034.P7 1994", "the year decides first"},
          // 7. Volume, part, number and copy by their numbers; none before some.
          {"PR4031.C42", "PR4031.C42 v.4", "none before some"},
          {"PR4031.C42 v.3", "PR4031.C42 v.10", "by value, not as text"},
          {"PR4031.C42 v.3 no.3", "PR4031.C42 v.3 no.10", "v.3 no.3 before v.3 no.10"},
          {"PR4031.C42 v.3 no.10", "PR4031.C42 v.4", "volume first"},
          {"PR4031.C42 v.2", "PR4031.C42 1990", "no date before a date, also with a volume"},
          {"PR4031.C42 1990 v.2", "PR4031.C42 1991", "the date decides before the volume"},
          {"PR4031.C42 1990", "PR4031.C42 1990 c.2", "a copy after none"},
          // What catalogues write besides: the space between Cutters does not
          // matter, opus numbers, supplements, editions, supplied and
          // uncertain dates.
          {"HD9696.C63U5", "HD9696.C63 Z9", "a capital after a Cutter's digits begins the next Cutter"},
          {"M5 .L3 K2 op.8", "M5 .L3 K2 op.79", "opus numbers by value"},
          {"QA76 .S5 1990", "QA76 .S5 1990 Suppl.", "a supplement after the work"},
          {"QA76 .S5 2000", "QA76 .S5 2000 Teacher's ed.", "an edition statement after the work"},
          {"QA76 .S5 1990", "QA76 .S5 [1991]", "a supplied date by its year"},
          {"QA76 .S5 1989", "QA76 .S5 199-", "a decade as its first year"},
          {"QA76 .S5 199-", "QA76 .S5 1991", "a decade before its later years"},
      },
      Classification::kLc);
}

// The Dewey class is a decimal with three digits before the point, so "099" files before "700" and
// "813.54" before "813.6". The author mark compares like an LC Cutter.
TEST(DeweyShelfOrder, EveryRule) {
  ExpectOrdered(
      {
          // The class as a decimal number, three digits before the point.
          {"004.678", "005.1", "leading zeros kept"},
          {"099", "700", "three digits, not a number of any length"},
          {"813", "813.5", "a decimal part after none"},
          {"813.5", "813.54", "decimal"},
          {"813.54", "813.6", "decimal, not text"},
          {"813.54", "814", "whole first"},
          // The author mark: letters, then digits as a fraction; the work mark
          // only after the digits decided.
          {"813.54 C375", "813.54 C375a", "work mark: nothing before something"},
          {"813.54 C375a", "813.54 C38", "C375 < C375a < C38"},
          {"813.54 C375z", "813.54 C3751", "the digits decide before the work mark"},
          {"813.54 C38", "813.54 D1", "letters first"},
          {"813.54 S355", "813.54 Sco355", "letters, shorter first"},
          {"823 Au7p", "823 Au7p3", "a work mark's edition number"},
          // Dates and volumes.
          {"813.54 S355b", "813.54 S355b 1990", "no date first"},
          {"813.54 S355b 1990", "813.54 S355b 1990a", "a date before the same with a letter"},
          {"813.54 S355b 1990 v.2", "813.54 S355b 1990 v.10", "volumes by value"},
      },
      Classification::kDewey);
}

// Each pair must give identical keys. The differences covered are case, spaces, full stops, a
// trailing zero in the class decimal, a leading zero in the class number and the Dewey "/" mark.
TEST(ShelfOrder, SpacingCaseAndFullStopsDoNotMatter) {
  const struct {
    const char* a;
    const char* b;
    Classification scheme;
  } same[] = {
      {"QA76.73.J38 S55 2010", "qa 76.73 .j38 s55 2010", Classification::kLc},
      {"QA76.73.J38 S55 2010", "QA76.73 .J38 .S55  2010", Classification::kLc},
      {"PR4034 .P7 1993b", "PR 4034.P7 1993B", Classification::kLc},
      {"QA76.50", "QA76.5", Classification::kLc},
      {"QA076", "QA76", Classification::kLc},
      {"813/.54 S355b", "813.54 S355b", Classification::kDewey},
      {"005.13/3", "005.133", Classification::kDewey},
      {"823/.7", "823.7", Classification::kDewey},
  };
  for (const auto& s : same) EXPECT_EQ(Key(s.a, s.scheme), Key(s.b, s.scheme)) << s.a << " | " << s.b;
}

// Every key character must be printable ASCII, 0x20 to 0x7E. AppendSortKey must append to "kept"
// exactly the key that Parse then SortKey give. is_sorted checks that the keys follow the listed
// shelf order, and Compare's sign must agree.
TEST(ShelfOrder, KeysArePrintableAndSortTheWayCompareDoes) {
  std::vector<std::string> shelf = {"B1",          "BF1",          "QA76",         "QA76.73.J38",
                                    "QA76.73.J38 S55", "QA76.73.J38 S55 2010", "QA76.73.J4", "QA77 v.2"};
  std::vector<std::string> keys;
  for (const std::string& s : shelf) {
    keys.push_back(Key(s, Classification::kLc));
    for (char c : keys.back()) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << s;
    // The key straight from the text is the key of the elements read.
    std::string direct = "kept";
    ASSERT_TRUE(AppendSortKey(s, Classification::kLc, direct).ok()) << s;
    EXPECT_EQ(direct, "kept" + keys.back());
  }
  std::string untouched = "kept";
  // This text fails to parse, and the string must still read "kept": a failure appends no partial
  // key.
  EXPECT_FALSE(AppendSortKey("QA76 (1999)", Classification::kLc, untouched).ok());
  EXPECT_EQ(untouched, "kept");
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  CallNumber a, b;
  ASSERT_TRUE(Parse("QA76.73.J38", Classification::kLc, a).ok());
  ASSERT_TRUE(Parse("QA76.73.J4", Classification::kLc, b).ok());
  EXPECT_LT(Compare(a, b), 0);
  EXPECT_GT(Compare(b, a), 0);
  EXPECT_EQ(Compare(a, a), 0);
  // Dewey keys begin with a digit, LC keys with a letter: a mixed list
  // groups them, Dewey first.
  EXPECT_LT(Key("999", Classification::kDewey), Key("A1", Classification::kLc));
}

// Format gives the usual form: class letters in capitals, a full stop before the first Cutter,
// single spaces, and Dewey without its "/".
TEST(CallNumberParse, ElementsAndTheirUsualForm) {
  const struct {
    const char* text;
    Classification scheme;
    const char* formatted;
  } cases[] = {
      {"qa76.73.j38 s55 2010 v. 2", Classification::kLc, "QA76.73.J38 S55 2010 v. 2"},
      {"PS3545.I345 Z5 1990", Classification::kLc, "PS3545.I345 Z5 1990"},
      {"PR 4034 P72 1980", Classification::kLc, "PR4034.P72 1980"},
      {"N6493 1920 .H5", Classification::kLc, "N6493 1920 .H5"},
      {"KF4558 15th .A2", Classification::kLc, "KF4558 15th .A2"},
      {"PZ3.A93 Nm 1980", Classification::kLc, "PZ3.A93 Nm 1980"},
      {"FC19 C36 no.9-90164-9-90165", Classification::kLc, "FC19.C36 no.9-90164-9-90165"},
      {"PR4030 A 972", Classification::kLc, "PR4030.A 972"},
      {"813/.54 S355b 1990", Classification::kDewey, "813.54 S355b 1990"},
      {"823 Au7p3", Classification::kDewey, "823 Au7p3"},
      {"914", Classification::kDewey, "914"},
  };
  for (const auto& c : cases) {
    CallNumber n;
    const shelfkey::Status read = Parse(c.text, c.scheme, n);
    ASSERT_TRUE(read.ok()) << c.text << ": " << read.message();
    EXPECT_EQ(Format(n), c.formatted) << c.text;
  }
  // "QA76.73.J38 S55 1993b v.2" splits into four elements: J38, S55, the year 1993 with suffix
  // "b", and the designation "v". The first Cutter is element 0.
  CallNumber n;
  ASSERT_TRUE(Parse("QA76.73.J38 S55 1993b v.2", Classification::kLc, n).ok());
  EXPECT_EQ(n.classLetters, "QA");
  EXPECT_EQ(n.classNumber, "76.73");
  ASSERT_EQ(n.elements.size(), 4u);
  EXPECT_EQ(n.elements[0].letters, "J");
  EXPECT_EQ(n.elements[0].digits, "38");
  EXPECT_EQ(n.elements[2].kind, Element::Kind::kNumber);
  EXPECT_EQ(n.elements[2].value, 1993u);
  EXPECT_EQ(n.elements[2].suffix, "b");
  EXPECT_EQ(n.elements[3].kind, Element::Kind::kDesignation);
  EXPECT_EQ(n.elements[3].label, "v");
  EXPECT_EQ(n.FirstCutter(), 0u);
  // The Dewey author mark is split into letters in capitals, digits and the work mark as suffix:
  // Sco355b gives SCO, 355, b.
  ASSERT_TRUE(Parse("813.54 Sco355b", Classification::kDewey, n).ok());
  EXPECT_EQ(n.elements[0].letters, "SCO");
  EXPECT_EQ(n.elements[0].digits, "355");
  EXPECT_EQ(n.elements[0].suffix, "b");
}

// Each text must parse under LC and format as shown. In "HD9696.C63U5" the capital after the
// digits begins a second Cutter, U5.
TEST(CallNumberParse, WhatCataloguesWriteBesides) {
  const struct {
    const char *text, *usual;
  } cases[] = {
      {"HD9696.C63U5", "HD9696.C63 U5"},
      {"M5 .L3 K2 op.79", "M5.L3 K2 op.79"},
      {"QA76 .S5 1990 Suppl.", "QA76.S5 1990 Suppl."},
      {"QA76 .S5 2000 Teacher's ed.", "QA76.S5 2000 Teacher's ed."},
      {"QA76 .S5 [1991]", "QA76.S5 [1991]"},
      {"QA76 .S5 199-", "QA76.S5 199-"},
      {"QA76 .S5 19--", "QA76.S5 19--"},
      {"PE1128.T189pp", "PE1128.T189pp"},  // small letters after the digits stay a suffix
  };
  for (const auto& c : cases) {
    CallNumber n;
    const shelfkey::Status read = Parse(c.text, Classification::kLc, n);
    ASSERT_TRUE(read.ok()) << c.text << ": " << read.message();
    EXPECT_EQ(Format(n), c.usual) << c.text;
  }
}

// Each text must fail with kInvalidArgument, and its message must contain the given part, which
// quotes the piece that could not be read.
TEST(CallNumberParse, WhatIsNoCallNumberIsReportedNotGuessed) {
  const struct {
    const char* text;
    Classification scheme;
    const char* message;
  } cases[] = {
      {"", Classification::kLc, "begins with one to three class letters"},
      {"76.73", Classification::kLc, "begins with one to three class letters"},
      {"ABCD12", Classification::kLc, "more than three class letters"},
      {"QA", Classification::kLc, "no class number after 'QA'"},
      {"FIC Austen", Classification::kLc, "no class number after 'FIC'"},
      {"PR4034.S/", Classification::kLc, "cannot read '.S/'"},
      {"PN1995.9.W3 C45 2003 viedo/d", Classification::kLc, "cannot read 'viedo/d'"},
      {"QA76 (1999)", Classification::kLc, "cannot read '(1999)'"},
      {"QA76.73.", Classification::kLc, "cannot read '.'"},
      {"QA76 1999ab", Classification::kLc, "cannot read '1999ab'"},
      {"QA76 12345678901234567890", Classification::kLc, "is too long"},
      {"82", Classification::kDewey, "begins with a class of three digits"},
      {"100049861", Classification::kDewey, "more than three digits before the decimal point"},
      {"123-xyz", Classification::kDewey, "cannot read '-xyz'"},
      {"FIC Austen", Classification::kDewey, "begins with a class of three digits"},
  };
  for (const auto& c : cases) {
    CallNumber n;
    const shelfkey::Status read = Parse(c.text, c.scheme, n);
    EXPECT_EQ(read.code(), shelfkey::Status::Code::kInvalidArgument) << c.text;
    EXPECT_NE(read.message().find(c.message), std::string::npos) << c.text << ": " << read.message();
  }
  // Leading spaces are skipped, then a letter means LC and a digit Dewey. Text opening with "(" or
  // empty text gives nullopt.
  EXPECT_EQ(DetectClassification("  QA76"), Classification::kLc);
  EXPECT_EQ(DetectClassification("813.54"), Classification::kDewey);
  EXPECT_EQ(DetectClassification("(REF) QA76"), std::nullopt);
  EXPECT_EQ(DetectClassification(""), std::nullopt);
}

}  // namespace
}  // namespace shelfkey::callnumber
