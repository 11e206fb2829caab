// Fitting new call numbers into shelf lists: each rule of the fitting as a
// shelf list and a new heading, and a class grown from nothing.
#include "shelflist/fit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "callnumber/fit.h"
#include "shelfkey/lc_cutter.h"

namespace shelfkey::shelflist {
namespace {

using callnumber::Classification;

struct Shelved {
  const char* callNumber;
  const char* heading;
  const char* title;
};

MemoryShelfList Shelf(const std::vector<Shelved>& entries, Classification scheme, const char* classPart = nullptr) {
  MemoryShelfList shelf;
  for (const Shelved& s : entries) {
    ShelfEntry e;
    const shelfkey::Status made =
        MakeEntry(s.callNumber, scheme, s.heading, s.title, e,
                  classPart ? std::optional<std::string_view>(classPart) : std::nullopt);
    EXPECT_TRUE(made.ok()) << s.callNumber << ": " << made.message();
    shelf.Add(e);
  }
  return shelf;
}

struct Case {
  const char* what;
  std::vector<Shelved> shelf;
  FitRequest request;
  const char* callNumber;
  Basis basis;
  const char* before;  // "" for none
  const char* after;
  const char* note;  // "" for none
};

void ExpectFits(const std::vector<Case>& cases, Classification scheme) {
  for (const Case& c : cases) {
    MemoryShelfList shelf = Shelf(c.shelf, scheme, c.request.classText.c_str());
    FitRequest request = c.request;
    request.scheme = scheme;
    FitResult result;
    const shelfkey::Status fitted = Fit(shelf, request, result);
    ASSERT_TRUE(fitted.ok()) << c.what << ": " << fitted.message();
    EXPECT_EQ(result.callNumber, c.callNumber) << c.what;
    EXPECT_EQ(BasisName(result.basis), std::string(BasisName(c.basis))) << c.what;
    EXPECT_EQ(result.before ? result.before->callNumber : "", c.before) << c.what;
    EXPECT_EQ(result.after ? result.after->callNumber : "", c.after) << c.what;
    std::string notes;
    for (const std::string& n : result.notes) notes += n + "; ";
    if (std::string(c.note).empty()) {
      EXPECT_EQ(notes, "") << c.what;
    } else {
      EXPECT_NE(notes.find(c.note), std::string::npos) << c.what << ": " << notes;
    }
  }
}

TEST(FitLc, EveryRule) {
  const std::vector<Shelved> shelf = {
      {"PS3500.B3 1990", "Baker, Ann", "Bread"},
      {"PS3500.C468 2001", "Chen, Yanni", "Moon"},
      {"PS3500.C47 1999", "Chong, Li", "River"},
      {"PS3500.S23 1990", "Sadler, Tom", "Le livre"},
      {"PS3500.S3 1985", "Schmidt, Eva", "Winter"},
  };
  ExpectFits(
      {
          {"an empty class: the table's number", {}, {Classification::kLc, "PS3500", "Sadron, Pierre", "", "", ".S23"},
           "PS3500.S23", Basis::kTable, "", "", ""},
          {"the table's number between its neighbours", shelf,
           {Classification::kLc, "PS3500", "Quinn, Ann", "Tide", "2010", ".Q56"}, "PS3500.Q56 2010", Basis::kTable,
           "PS3500.C47 1999", "PS3500.S23 1990", ""},
          {"taken: the shortest digits between, ending in 5", shelf,
           {Classification::kLc, "PS3500", "Sadron, Pierre", "", "", ".S23"}, "PS3500.S25", Basis::kFitted,
           "PS3500.S23 1990", "PS3500.S3 1985", ""},
          {"the neighbours by heading, not by the table", shelf,
           {Classification::kLc, "PS3500", "Bz, Lu", "", "", ".B2"}, "PS3500.B5", Basis::kFitted, "PS3500.B3 1990",
           "PS3500.C468 2001", ""},
          {"the author's other work: next to the author's Cutter", shelf,
           {Classification::kLc, "PS3500", "Chen, Yanni", "Sun", "2005", ".C44"}, "PS3500.C4685 2005", Basis::kAuthor,
           "PS3500.C468 2001", "PS3500.C47 1999", ""},
          {"an earlier title of the author: before the author's Cutter", shelf,
           {Classification::kLc, "PS3500", "Chen, Yanni", "Autumn", "", ".C44"}, "PS3500.C4675", Basis::kAuthor,
           "PS3500.B3 1990", "PS3500.C468 2001", ""},
          {"between two of the author's works: below whatever stands between them",
           {{"PS3500.C4 1990", "Chen, Yanni", "Autumn"},
            {"PS3500.C45 1995", "Cheng, Bo", "Roads"},
            {"PS3500.C5 2001", "Chen, Yanni", "Moon"}},
           {Classification::kLc, "PS3500", "Chen, Yanni", "Lake", "2005", ".C44"}, "PS3500.C42 2005", Basis::kAuthor,
           "PS3500.C4 1990", "PS3500.C45 1995", ""},
          {"the same work: its Cutter with the new date", shelf,
           {Classification::kLc, "PS3500", "Sadler, Tom", "Le livre", "2001", ".S23"}, "PS3500.S23 2001",
           Basis::kEdition, "PS3500.S23 1990", "PS3500.S3 1985", ""},
          {"the same work and date: a work letter", shelf,
           {Classification::kLc, "PS3500", "Sadler, Tom", "Le livre", "1990", ".S23"}, "PS3500.S23 1990b",
           Basis::kEdition, "PS3500.S23 1990", "PS3500.S3 1985", ""},
          {"a corporate body's: from a", shelf,
           {Classification::kLc, "PS3500", "Sadler, Tom", "Le livre", "1990", ".S23", true}, "PS3500.S23 1990a",
           Basis::kEdition, "PS3500.S23 1990", "PS3500.S3 1985", ""},
          {"the same work without a date: said so", shelf,
           {Classification::kLc, "PS3500", "Sadler, Tom", "Le livre", "", ".S23"}, "PS3500.S23", Basis::kEdition,
           "PS3500.C47 1999", "PS3500.S23 1990", "give the date"},
          {"a topical Cutter in the class: the author's is the second", {{"QA76.73.J38 S55", "Smith, Al", "Java"}},
           {Classification::kLc, "QA76.73.J38", "Sadron, Pierre", "", "", ".S23"}, "QA76.73.J38 S23", Basis::kTable, "",
           "QA76.73.J38 S55", ""},
          {"under A, .A1-.A19 are kept free", {{"PS3500.A2", "Aab, Ole", ""}, {"PS3500.A3", "Ad, Al", ""}},
           {Classification::kLc, "PS3500", "Aab, Zed", "", "", ".A2"}, "PS3500.A25", Basis::kFitted, "PS3500.A2",
           "PS3500.A3", ""},
          {"no room without an ending in 1: said so",
           {{"PS3500.S2999", "Saa", ""}, {"PS3500.S29992", "Sac", ""}},
           {Classification::kLc, "PS3500", "Sab", "", "", ".S2"}, "PS3500.S29991", Basis::kFitted, "PS3500.S2999",
           "PS3500.S29992", "does not end in 1"},
      },
      Classification::kLc);
}

// Literature: authors' numbers in the ranges of one initial letter a
// number, works under them by title, criticism by the critic's name; the
// stored call numbers read relative to the class asked.
TEST(FitLc, AuthorsNumbersAndTitleCutters) {
  const std::vector<Shelved> shelf = {
      {"PS3537.A426 C3 1951", "Salinger, J. D.", "The catcher in the rye"},
      {"PS3537.A618 A17 1950", "Sandburg, Carl", "Complete poems"},
      {"PS3537.T3234 E2 1952", "Steinbeck, John", "East of Eden"},
      {"PS3537.T3234 G8 1939", "Steinbeck, John", "The grapes of wrath"},
      {"PS3537.T3234 O5 1937", "Steinbeck, John", "Of mice and men"},
      {"PS3537.W15 O5 1957", "Swados, Harvey", "On the line"},
  };
  const char* titles = "the works under PS3537.T3234 are Cuttered by their titles";
  ExpectFits(
      {
          {"under the author's number, by the title's Cutter, as short as keeps the titles in order", shelf,
           {Classification::kLc, "PS3537.T3234", "Steinbeck, John", "Cannery row", "1945", ".S74"},
           "PS3537.T3234 C3 1945", Basis::kTable, "", "PS3537.T3234 E2 1952", titles},
          {"in the author's range: the author's number from the shelf, then the title", shelf,
           {Classification::kLc, "PS3537", "Steinbeck, John", "Cannery row", "", ".S74"}, "PS3537.T3234 C3",
           Basis::kAuthor, "PS3537.A618 A17 1950", "PS3537.T3234 E2 1952", titles},
          {"a title between two of the author's, its Cutter grown until it keeps their order", shelf,
           {Classification::kLc, "PS3537.T3234", "Steinbeck, John", "The long valley", "1938", ".S74"},
           "PS3537.T3234 L6 1938", Basis::kTable, "PS3537.T3234 G8 1939", "PS3537.T3234 O5 1937", titles},
          {"the same work again: its number and the new date", shelf,
           {Classification::kLc, "PS3537", "Steinbeck, John", "The grapes of wrath", "1967", ".S74"},
           "PS3537.T3234 G8 1967", Basis::kEdition, "PS3537.T3234 G8 1939", "PS3537.T3234 O5 1937", ""},
          {"a new author: the table's number of the name after its initial", shelf,
           {Classification::kLc, "PS3537", "Shaw, Irwin", "", "", ".S53"}, "PS3537.H39", Basis::kTable,
           "PS3537.A618 A17 1950", "PS3537.T3234 E2 1952", "give the title"},
          {"a new author's work: the number, then the title's Cutter", shelf,
           {Classification::kLc, "PS3537", "Shaw, Irwin", "The young lions", "1948", ".S53"}, "PS3537.H39 Y6 1948",
           Basis::kTable, "PS3537.A618 A17 1950", "PS3537.T3234 E2 1952", "Cuttered by their titles"},
          {"a new author fitted among the others of the letter", shelf,
           {Classification::kLc, "PS3537", "Sandoz, Mari", "", "", ".S26"}, "PS3537.A8", Basis::kFitted,
           "PS3537.A618 A17 1950", "PS3537.T3234 E2 1952", "give the title"},
          {"the author's number is the Cutter right after the class, whatever the table says",
           {{"PS3545.H16 H6 1905", "Wharton, Edith", "The house of mirth"}},
           {Classification::kLc, "PS3545", "Wharton, Edith", "Summer", "1917", ".W43"}, "PS3545.H16 S8 1917",
           Basis::kAuthor, "PS3545.H16 H6 1905", "", "the works under PS3545.H16 are Cuttered by their titles"},
          {"a heading of another letter than the range's: Cuttered as any other", shelf,
           {Classification::kLc, "PS3537", "Thurber, James", "", "", ".T57"}, "PS3537.T57", Basis::kTable,
           "PS3537.T3234 O5 1937", "PS3537.W15 O5 1957", "holds the authors under S"},
          {"a title under A files from A61, clear of collected works and selections",
           {{"PS3505.A87 A6 2004", "Cather, Willa", "Vintage Cather"},
            {"PS3505.A87 S5 2005", "Cather, Willa", "Shadows on the rock"}},
           {Classification::kLc, "PS3505.A87", "Cather, Willa", "Alexander's bridge", "2007", ".C38"},
           "PS3505.A87 A8 2007", Basis::kFitted, "PS3505.A87 A6 2004", "PS3505.A87 S5 2005", "by their titles"},
          {"a title under Z files before Z459",
           {{"PS3505.A87 Z46 1990", "Cather, Willa", "Willa Cather in person"}},
           {Classification::kLc, "PS3505.A87", "Cather, Willa", "Zeitgeist", "", ".C38"}, "PS3505.A87 Z4",
           Basis::kTable, "", "PS3505.A87 Z46 1990", "by their titles"},
          {"criticism: Z5-Z999 by the critic's name",
           {{"PS3505.U334 A6 1954", "Cummings, E. E.", "Poems"},
            {"PS3505.U334 Z64", "Friedman, Norman", "E. E. Cummings"}},
           {Classification::kLc, "PS3505.U334", "Norman, Charles", "The magic-maker", "", ".N67"}, "PS3505.U334 Z7",
           Basis::kTable, "PS3505.U334 Z64", "", "Cuttered as criticism"},
          {"titles file without their initial article",
           {{"PS3563.O8749 M6 1990", "Morrison, Toni", "Le monde des livres"}},
           {Classification::kLc, "PS3563.O8749", "Morrison, Toni", "La nuit rwandaise", "", ".M67"},
           "PS3563.O8749 N8", Basis::kTable, "PS3563.O8749 M6 1990", "", "by their titles"},
          {"an author whose works stand under their titles' Cutters in a class of their own",
           {{"PR4034.E5 1985", "Austen, Jane", "Emma"}, {"PR4034.P7 1990", "Austen, Jane", "Pride and prejudice"}},
           {Classification::kLc, "PR4034", "Austen, Jane", "Persuasion", "2001", ".A97"}, "PR4034.P4 2001",
           Basis::kTable, "PR4034.E5 1985", "PR4034.P7 1990", "the works under PR4034 are Cuttered by their titles"},
      },
      Classification::kLc);
}

// Outside literature: the author's own practice on the shelf.
TEST(FitLc, TheAuthorsOwnPractice) {
  ExpectFits(
      {
          {"works that share one Cutter and differ by date: the new one too",
           {{"N5430.M48 2000", "Metropolitan Museum of Art (New York, N.Y.)", "Annual report"},
            {"N5430.M48 2007", "Metropolitan Museum of Art (New York, N.Y.)", "Guide to the collections"}},
           {Classification::kLc, "N5430", "Metropolitan Museum of Art (New York, N.Y.)", "Egyptian art", "2010",
            ".M48", true},
           "N5430.M48 2010", Basis::kAuthor, "N5430.M48 2007", "", ""},
          {"... and its year taken: a corporate body's work letter from a",
           {{"N5430.M48 2000", "Metropolitan Museum of Art (New York, N.Y.)", "Annual report"},
            {"N5430.M48 2007", "Metropolitan Museum of Art (New York, N.Y.)", "Guide to the collections"}},
           {Classification::kLc, "N5430", "Metropolitan Museum of Art (New York, N.Y.)", "Egyptian art", "2007",
            ".M48", true},
           "N5430.M48 2007a", Basis::kAuthor, "N5430.M48 2007", "", ""},
          {"a year whose editions begin at a: the next letter",
           {{"DS425.M95 1883a", "Muller, F. Max", "India: what can it teach us?"}},
           {Classification::kLc, "DS425", "Muller, F. Max", "India, what can it teach us?", "1883", ".M85"},
           "DS425.M95 1883b", Basis::kEdition, "DS425.M95 1883a", "", ""},
          {"the same work under a topical Cutter of a longer class keeps it",
           {{"QA76.73.C15 K47 1988", "Kernighan, Brian W.", "The C programming language"}},
           {Classification::kLc, "QA76.73", "Kernighan, Brian W.", "The C programming language", "1990", ".K47"},
           "QA76.73.C15 K47 1990", Basis::kEdition, "QA76.73.C15 K47 1988", "", ""},
          {"the same work: a title with its other title information",
           {{"HB163.S6 1827", "Sismondi, J.-C.-L. Simonde de", "Nouveaux principes d'economie politique"}},
           {Classification::kLc, "HB163", "Sismondi, J.-C.-L. Simonde de",
            "Nouveaux principes d'economie politique, ou, De la richesse", "1819", ".S57"},
           "HB163.S6 1819", Basis::kEdition, "", "HB163.S6 1827", ""},
          {"the author's Cutter with title Cutters under it",
           {{"HA37.U6 E3", "United States.", "1972 economic censuses"}},
           {Classification::kLc, "HA37", "United States.", "Appraisal of census programs", "1954", ".U55", true},
           "HA37.U6 A6 1954", Basis::kAuthor, "", "HA37.U6 E3", "by their titles"},
          {"the heading's walk stops at a topical Cutter",
           {{"BX4700.C9 B53", "Bily, Jan", "Dejiny svatych"},
            {"BX4700.F69 D46 1982", "DePaola, Tomie", "Francis, the poor man of Assisi"}},
           {Classification::kLc, "BX4700", "Fioretti di San Francesco.", "", "1922", ".F56"}, "BX4700.F56 1922",
           Basis::kTable, "BX4700.C9 B53", "BX4700.F69 D46 1982", ""},
      },
      Classification::kLc);
}

TEST(FitLc, NeighboursOutOfOrderAreFittedAgainstTheShelfAndSaid) {
  const std::vector<Shelved> shelf = {
      {"PS3500.S2", "Sa", ""}, {"PS3500.S4", "Sz", ""}, {"PS3500.S6", "Sc", ""}, {"PS3500.T2", "Ta", ""}};
  ExpectFits({{"the neighbours are those that stand there", shelf, {Classification::kLc, "PS3500", "Sy", "", "", ".S9"},
               "PS3500.S9", Basis::kTable, "PS3500.S6", "PS3500.T2", "out of heading order"},
              {"between a heading out of place and its neighbour", shelf,
               {Classification::kLc, "PS3500", "Sb", "", "", ".S3"}, "PS3500.S3", Basis::kTable, "PS3500.S2",
               "PS3500.S4", "out of heading order"}},
             Classification::kLc);
}

// No room: before .A2 only .A1-.A19 are left, which stay free. Said, not guessed.
TEST(FitLc, NoRoomIsSaid) {
  MemoryShelfList shelf = Shelf({{"PS3500.A2", "Aab, Ole", ""}}, Classification::kLc);
  FitResult result;
  const shelfkey::Status fitted = Fit(shelf, {Classification::kLc, "PS3500", "Aaa", "", "", ".A2"}, result);
  EXPECT_EQ(fitted.code(), shelfkey::Status::Code::kInvalidArgument);
  EXPECT_NE(fitted.message().find("no room under A between the start of the class and PS3500.A2"), std::string::npos)
      << fitted.message();
}

// Where only a Cutter longer than a cataloguer writes fits, there is no room:
// said with both neighbours.
TEST(FitLc, NoRoomForALongerCutterIsSaidWithTheNeighbours) {
  MemoryShelfList shelf = Shelf({{"QA76.S5", "Smith", ""}, {"QA76.S50001", "Smyth", ""}}, Classification::kLc);
  FitResult result;
  const shelfkey::Status fitted = Fit(shelf, {Classification::kLc, "QA76", "Smithe", "", "", ".S65"}, result);
  EXPECT_EQ(fitted.code(), shelfkey::Status::Code::kInvalidArgument);
  EXPECT_NE(fitted.message().find("no room under S between QA76.S5 (Smith) and QA76.S50001 (Smyth)"), std::string::npos)
      << fitted.message();
}

// Requests that are no call number's parts are refused, naming the value.
TEST(Fit, RefusesAClassOrDateThatIsNone) {
  MemoryShelfList shelf;
  const struct {
    FitRequest request;
    const char* message;
  } cases[] = {
      {{Classification::kLc, "QA76", "Smith", "", "abc", ".S65"}, "'abc' is no year"},
      {{Classification::kLc, "QA76", "Smith", "", "19999", ".S65"}, "'19999' is no year"},
      {{Classification::kLc, "QA0", "Smith", "", "", ".S65"}, "an LC class number is 1 or more"},
      {{Classification::kLc, "X1", "Smith", "", "", ".S65"}, "no LC class begins with X"},
      {{Classification::kDewey, "813.54 S355", "Smith", "", "", "S655"}, "'S355' follows the class"},
  };
  for (const auto& c : cases) {
    FitResult result;
    const shelfkey::Status fitted = Fit(shelf, c.request, result);
    EXPECT_EQ(fitted.code(), shelfkey::Status::Code::kInvalidArgument) << c.message;
    EXPECT_NE(fitted.message().find(c.message), std::string::npos) << fitted.message();
  }
}

TEST(FitDewey, AuthorMarksAndWorkMarks) {
  const std::vector<Shelved> shelf = {
      {"823.7 Au7p", "Austen, Jane", "Pride and prejudice"},
      {"823.7 Au7s", "Austen, Jane", "Sense and sensibility"},
      {"823.7 B74j", "Bronte, Charlotte", "Jane Eyre"},
  };
  ExpectFits(
      {
          {"an empty class: the author mark and the title's work mark", {},
           {Classification::kDewey, "823.7", "Eliot, George", "Middlemarch", "", "El4"}, "823.7 El4m", Basis::kTable,
           "", "", ""},
          {"the author's other title: the author's mark, a work mark grown past p", shelf,
           {Classification::kDewey, "823.7", "Austen, Jane", "Persuasion", "", "Au9"}, "823.7 Au7pe", Basis::kAuthor,
           "823.7 Au7p", "823.7 Au7s", ""},
          {"the same work: its mark with the date", shelf,
           {Classification::kDewey, "823.7", "Austen, Jane", "Pride and prejudice", "1995", "Au9"}, "823.7 Au7p 1995",
           Basis::kEdition, "823.7 Au7p", "823.7 Au7s", ""},
          {"the mark held by another author: fitted between", shelf,
           {Classification::kDewey, "823.7", "Baird, Ann", "Hills", "", "B74"}, "823.7 B5h", Basis::kFitted,
           "823.7 Au7s", "823.7 B74j", ""},
          {"a table's mark that breaks heading order: fitted between the neighbours, under their letters",
           {{"823.7 S55", "Smith", ""}, {"823.7 S551", "Smyth", ""}},
           {Classification::kDewey, "823.7", "Smithe", "", "", "Sm5451"}, "823.7 S5505", Basis::kFitted, "823.7 S55",
           "823.7 S551", ""},
      },
      Classification::kDewey);
}

TEST(FitDigits, TheShortestBetweenEndingIn5WhereItCan) {
  const struct {
    const char *lower, *upper;
    const char* digits;
    bool avoided;
    bool avoidNine;
  } cases[] = {
      {"", "", "5", false, false},
      {"23", "24", "235", false, false},
      {"23", "3", "25", false, false},
      {"468", "469", "4685", false, false},
      {"2", "21", "205", false, false},      // never 2 alone, nothing ends in 0
      {"20", "22", "215", false, false},     // 21 ends in 1: one digit more ends in 5
      {"35", "36", "355", false, true},
      {"9", "", "95", false, false},
  };
  for (const auto& c : cases) {
    callnumber::DigitRules rules;
    rules.avoidNine = c.avoidNine;
    const auto fitted = callnumber::FitDigits(c.lower, c.upper, rules);
    ASSERT_TRUE(fitted) << c.lower << " " << c.upper;
    EXPECT_EQ(fitted->digits, c.digits) << c.lower << " " << c.upper;
    EXPECT_EQ(fitted->avoidedEnding, c.avoided);
    EXPECT_TRUE(callnumber::DigitsBetween(fitted->digits, c.lower, c.upper));
  }
  callnumber::DigitRules short2;
  short2.maxDigits = 2;
  EXPECT_FALSE(callnumber::FitDigits("2", "21", short2));  // no room in two digits
  const auto only = callnumber::FitDigits("20", "22", short2);
  ASSERT_TRUE(only);
  EXPECT_EQ(only->digits, "21");
  EXPECT_TRUE(only->avoidedEnding);
  short2.avoidNine = true;
  EXPECT_TRUE(callnumber::FitDigits("28", "3", short2)->avoidedEnding);  // 29 only
}

// A class grown from nothing, one heading after another: every number
// distinct, and the shelf in heading order. Where only a Cutter longer than
// a cataloguer writes would fit, there is no room, and that is said.
TEST(FitLc, AClassGrownFromNothingStaysInOrder) {
  const char* surnames[] = {"Smith",   "Sadron", "Schreiber", "Schmidt", "Sanders", "Saddler", "Sadowski", "Sabin",
                            "Sachs",   "Sacks",  "Sadat",     "Sadd",    "Sade",    "Sader",   "Sadie",    "Sadler",
                            "Sadr",    "Sae",    "Saenz",     "Safer",   "Sagan",   "Sage",    "Sager",    "Sah",
                            "Quinn",   "Quade",  "Queen",     "Qiao",    "Ibsen",   "Ingram",  "IBM",      "Campbell",
                            "Cameron", "Camp",   "Camus",     "Canby",   "Capek",   "Carr",    "Carey",    "Cass"};
  MemoryShelfList shelf;
  int n = 0, noRoom = 0;
  for (const char* surname : surnames) {
    for (const char* given : {"Ann", "Bo", "Cy"}) {
      FitRequest request;
      request.scheme = Classification::kLc;
      request.classText = "PS3500";
      request.heading = std::string(surname) + ", " + given;
      request.title = "Work " + std::to_string(++n);
      request.tableCutter = lc::Cutter(lc::FilingForm(request.heading.c_str()));
      FitResult result;
      const shelfkey::Status fitted = Fit(shelf, request, result);
      if (!fitted.ok()) {
        EXPECT_NE(fitted.message().find("no room under S between"), std::string::npos) << fitted.message();
        ++noRoom;
        continue;
      }
      EXPECT_LE(result.cutter.size(), 7u) << result.callNumber;  // ".S" and at most five digits
      shelf.Add(EntryOf(request, result));
    }
  }
  EXPECT_LT(noRoom, 15);  // 72 headings crowd under Sa: a few find no room in five digits
  std::set<std::string> numbers;
  std::string previous;
  for (const auto& [key, entry] : shelf.Entries()) {
    EXPECT_TRUE(numbers.insert(entry.callNumber).second) << "twice: " << entry.callNumber;
    EXPECT_LE(previous, entry.headingKey) << entry.callNumber << " " << entry.heading;
    previous = entry.headingKey;
    EXPECT_NE(entry.cutter.back(), '0') << entry.callNumber;
  }
  EXPECT_EQ(numbers.size() + static_cast<std::size_t>(noRoom), std::size(surnames) * 3);
}

}  // namespace
}  // namespace shelfkey::shelflist
