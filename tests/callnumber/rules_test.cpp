// The rules of a call number's parts: classes as given, the Cutter after a
// class read relative to it, the literature ranges of one initial letter a
// number, titles without their initial article, work marks and years.
#include "callnumber/rules.h"

#include <gtest/gtest.h>

#include <string>

namespace shelfkey::callnumber {
namespace {

CallNumber Read(const char* text, Classification scheme = Classification::kLc) {
  CallNumber number;
  EXPECT_TRUE(Parse(text, scheme, number).ok()) << text;
  return number;
}

TEST(ParseClass, TakesClassesAndSaysWhatIsWrongWithTheRest) {
  const struct {
    const char* text;
    Classification scheme;
    const char* problem;  // "" when the class is taken
  } cases[] = {
      {"QA76.73", Classification::kLc, ""},
      {"QA76.73.J38", Classification::kLc, ""},   // a topical Cutter
      {"PS3537.T3234", Classification::kLc, ""},  // an author's number
      {"WB100", Classification::kLc, ""},         // NLM's W
      {"823.7", Classification::kDewey, ""},
      {"QA0", Classification::kLc, "an LC class number is 1 or more"},
      {"X1", Classification::kLc, "no LC class begins with X"},
      {"IZ1", Classification::kLc, "no LC class begins with I"},
      {"QA76 1990", Classification::kLc, "'1990' is no part of a class"},
      {"QA76.73 v.2", Classification::kLc, "'v.2' is no part of a class"},
      {"813.54 S355", Classification::kDewey, "'S355' follows the class"},
      {"XX", Classification::kLc, "no class number after 'XX'"},
  };
  for (const auto& c : cases) {
    CallNumber cls;
    const shelfkey::Status read = ParseClass(c.text, c.scheme, cls);
    if (std::string(c.problem).empty()) {
      EXPECT_TRUE(read.ok()) << c.text << ": " << read.message();
    } else {
      EXPECT_EQ(read.code(), shelfkey::Status::Code::kInvalidArgument) << c.text;
      EXPECT_NE(read.message().find(c.problem), std::string::npos) << c.text << ": " << read.message();
    }
  }
}

// The Cutter right after the class is the heading's place, whatever class is asked.
TEST(CutterAfterClass, IsReadRelativeToTheClassAsked) {
  const struct {
    const char *number, *cls, *cutter;  // "" when there is none
  } cases[] = {
      {"PS3537.T3234 G8 1939", "PS3537", "T3234"},
      {"PS3537.T3234 G8 1939", "PS3537.T3234", "G8"},
      {"QA76.73.J38 S55 2010", "QA76.73.J38", "S55"},
      {"QA76.73.J38 S55 2010", "QA76.73", "J38"},
      {"QA76.73.J38 S55 2010", "QA76.7", ""},  // another class
      {"QA76.73.J38 S55 2010", "QA76.73.C15", ""},
      {"PR1850 1900", "PR1850", ""},  // a date where a Cutter could stand
      {"PR1241 .L6 vol.172", "PR1241", "L6"},
  };
  for (const auto& c : cases) {
    const CallNumber number = Read(c.number), cls = Read(c.cls);
    const auto at = CutterAfterClass(number, cls);
    EXPECT_EQ(at ? number.elements[*at].text : std::string(), c.cutter) << c.number << " in " << c.cls;
  }
  const CallNumber dewey = Read("813.54 S355b 1990", Classification::kDewey);
  EXPECT_EQ(SplitMark(dewey.elements[*CutterAfterClass(dewey, Read("813.54", Classification::kDewey))].text).Bare(),
            "S355");
}

TEST(CutterAfter, TakesAFullStopAfterAClassWithoutACutter) {
  EXPECT_EQ(CutterAfter(Read("PR4034"), ".A97"), ".A97");
  EXPECT_EQ(CutterAfter(Read("PR4034"), "A97"), ".A97");
  EXPECT_EQ(CutterAfter(Read("QA76.73.J38"), ".S23"), "S23");
  EXPECT_EQ(CutterAfter(Read("823.7", Classification::kDewey), "Au7p"), "Au7p");
}

TEST(LiteratureLetters, TheRangesOfOneInitialLetterANumber) {
  const struct {
    const char *cls, *letters;
  } cases[] = {
      {"PS3501", "A"},  {"PS3503", "B"},  {"PS3537", "S"},  {"PS3539", "T"},  {"PS3545", "W"},
      {"PS3547", "XY"}, {"PS3549", "Z"},  {"PS3551", "A"},  {"PS3563", "M"},  {"PS3576", "Z"},
      {"PS3601", "A"},  {"PS3626", "Z"},  {"PR6005", "C"},  {"PR6015", "H"},  {"PR6029", "O"},
      {"PR6045", "W"},  {"PR6051", "A"},  {"PR6068", "R"},  {"PR6101", "A"},  {"PR6126", "Z"},
      {"PS3537.T3234", "S"},  // the author's number under it
      {"PS3500", ""},   {"PS3538", ""},   {"PS3550", ""},   {"PS3577", ""},   {"PS3537.5", ""},
      {"PR4034", ""},   {"PQ2152", ""},   {"QA76", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LiteratureLetters(Read(c.cls)), c.letters) << c.cls;
  EXPECT_TRUE(AuthorsClass(Read("PR6068")));
  EXPECT_TRUE(AuthorsClass(Read("PQ2152.A32")));
  EXPECT_FALSE(AuthorsClass(Read("PS310.P6")));  // history and criticism
  EXPECT_FALSE(AuthorsClass(Read("PN1995.9.M29")));
}

// Titles file without their initial article: from text the article is
// skipped; a title from MARC has lost its nonfiling characters already.
TEST(TitleFilingForm, SkipsAnInitialArticleOfTheCommonLanguages) {
  const struct {
    const char* title;
    bool withArticle;
    const char* form;
  } cases[] = {
      {"The grapes of wrath", true, "GRAPES OF WRATH"},
      {"La nuit rwandaise", true, "NUIT RWANDAISE"},
      {"Le monde des livres", true, "MONDE DES LIVRES"},
      {"L'\xC3\xA9tranger", true, "ETRANGER"},
      {"L\xE2\x80\x99\xC3\xA9tranger", true, "ETRANGER"},  // a typographic apostrophe
      {"Der Zauberberg", true, "ZAUBERBERG"},
      {"\"A night to remember\"", true, "NIGHT TO REMEMBER"},
      {"The", true, "THE"},  // the whole title
      {"Cannery row", true, "CANNERY ROW"},
      {"Theodore Rex", true, "THEODORE REX"},
      {"La nuit rwandaise", false, "LA NUIT RWANDAISE"},  // 245 with 0 nonfiling characters
  };
  for (const auto& c : cases) EXPECT_EQ(TitleFilingForm(c.title, c.withArticle), c.form) << c.title;
  // "La nuit rwandaise" files before "Le monde" only with their articles.
  EXPECT_GT(TitleFilingForm("La nuit rwandaise", true), TitleFilingForm("Le monde des livres", true));
}

TEST(WorkMarkLetters, AreTheTitlesLettersInSmall) {
  EXPECT_EQ(WorkMarkLetters(TitleFilingForm("The McTeague story", true)), "mcteaguestory");
  EXPECT_EQ(WorkMarkLetters(TitleFilingForm("1984", true)), "");
}

TEST(IsYear, FourDigitsFrom1000To2999) {
  for (const char* year : {"1000", "1998", "2026", "2999"}) EXPECT_TRUE(IsYear(year)) << year;
  for (const char* no : {"", "0", "abc", "199", "19999", "0999", "3000", "199x"}) EXPECT_FALSE(IsYear(no)) << no;
}

}  // namespace
}  // namespace shelfkey::callnumber
