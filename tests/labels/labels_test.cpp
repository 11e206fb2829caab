// Spine labels: the lines of a call number, the sheets, and a label's lines
// set in its rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callnumber/prefix.h"
#include "labels/labels.h"
#include "labels/lines.h"
#include "labels/stock.h"
#include "layout.h"
#include "temp_dir.h"

namespace shelfkey::labels {
namespace {

std::vector<std::string> Texts(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& l : lines) out.push_back(l.text);
  return out;
}

std::vector<std::string> Prefixes() {
  std::vector<std::string> prefixes;
  EXPECT_TRUE(callnumber::ReadPrefixes(std::vector<std::string>{"BIO"}, prefixes).ok());
  return prefixes;
}

TEST(LabelLines, OneElementALineByTheScheme) {
  struct Case {
    const char* callNumber;
    LineOptions options;
    std::vector<std::string> lines;
  } cases[] = {
      {"QA76.73.J38 S55 2010 v.2", {}, {"QA", "76.73", ".J38", "S55", "2010", "v.2"}},
      {"qa76.73 .j38 s55 2010", {}, {"QA", "76.73", ".J38", "S55", "2010"}},  // in capitals, as on the shelf
      {"QA76.73.J38 S55 2010", {true, 0}, {"QA76.73", ".J38", "S55", "2010"}},
      {"PS3537.T3234 G8 1939 c.2", {}, {"PS", "3537", ".T3234", "G8", "1939", "c.2"}},
      {"PZ7.S5 1999", {}, {"PZ", "7", ".S5", "1999"}},
      {"813.54 S355b 1990", {}, {"813.54", "S355b", "1990"}},
      {"364.15230973 H123 2001", {false, 4}, {"364.1523", "0973", "H123", "2001"}},
      {"364.15230973 H123", {false, 3}, {"364.152", "309", "73", "H123"}},
      {"364.1 H123", {false, 4}, {"364.1", "H123"}},
      {"REF 813.54 S355b", {}, {"REF", "813.54", "S355b"}},
      {"Oversize QA76.73.J38 S55", {}, {"Oversize", "QA", "76.73", ".J38", "S55"}},
      {"J PZ7.S5 1999", {}, {"J", "PZ", "7", ".S5", "1999"}},
      {"J 82 .S55", {}, {"J", "82", ".S55"}},  // LC's class J, not the prefix
      {"bio 920 W123", {}, {"bio", "920", "W123"}},  // the library's own prefix, as written
  };
  const std::vector<std::string> prefixes = Prefixes();
  for (const Case& c : cases) {
    std::vector<Line> lines;
    ASSERT_TRUE(LabelLines(c.callNumber, std::nullopt, prefixes, c.options, lines).ok()) << c.callNumber;
    EXPECT_EQ(Texts(lines), c.lines) << c.callNumber;
  }
}

TEST(LabelLines, BreaksOnlyWhereTheSchemeAllows) {
  std::vector<Line> lines;
  ASSERT_TRUE(LabelLines("QA76.73 .J38", std::nullopt, {}, {true, 0}, lines).ok());
  EXPECT_EQ(lines[0].breaks, std::vector<std::size_t>{2});  // QA / 76.73
  EXPECT_TRUE(lines[1].breaks.empty());                     // never inside a Cutter
  ASSERT_TRUE(LabelLines("364.15230 H123", std::nullopt, {}, {}, lines).ok());
  // After a decimal digit, never between the point and its first digit.
  EXPECT_EQ(lines[0].breaks, (std::vector<std::size_t>{5, 6, 7, 8}));
}

TEST(LabelLines, WhatIsNoCallNumberIsSaid) {
  std::vector<Line> lines;
  for (const char* text : {"", "not a call number", "-12", "QA76.73 .J38 ???"}) {
    const shelfkey::Status s = LabelLines(text, std::nullopt, Prefixes(), {}, lines);
    EXPECT_FALSE(s.ok()) << text;
    EXPECT_FALSE(s.message().empty()) << text;
  }
  // A scheme asked for is kept to.
  EXPECT_FALSE(LabelLines("QA76.73", callnumber::Classification::kDewey, {}, {}, lines).ok());
}

// A measure whose characters are all half the font size wide.
class EvenMeasure : public TextMeasure {
 public:
  double Width(std::string_view text, double size) const override { return 0.5 * size * static_cast<double>(text.size()); }
  double Ascent() const override { return 0.75; }
  double Descent() const override { return 0.25; }
};

TEST(SetLines, LargestSizeThatFitsBrokenFurtherBeforeShrunk) {
  const EvenMeasure measure;
  const Style style;  // 10 pt, down to 6
  std::vector<Line> lines;
  SetLabel set;
  std::string why;

  // Fits as it is: 3 lines of 10 pt take 10 * (1 + 2 * 1.15) = 33 pt.
  ASSERT_TRUE(LabelLines("813.54 S355b 1990", std::nullopt, {}, {}, lines).ok());
  EXPECT_EQ(SetLines(lines, 40, 33, style, false, measure, set, why), Fit::kFits);
  EXPECT_EQ(set.size, 10);
  EXPECT_EQ(set.lines, (std::vector<std::string>{"813.54", "S355b", "1990"}));

  // QA76.73 is 35 pt wide at 10 pt: broken into QA / 76.73 at the same size.
  ASSERT_TRUE(LabelLines("QA76.73 .J38", std::nullopt, {}, {true, 0}, lines).ok());
  EXPECT_EQ(SetLines(lines, 30, 100, style, false, measure, set, why), Fit::kFits);
  EXPECT_EQ(set.size, 10);
  EXPECT_EQ(set.lines, (std::vector<std::string>{"QA", "76.73", ".J38"}));

  // A long Dewey class, after as many digits as the width holds.
  ASSERT_TRUE(LabelLines("364.15230973 H123", std::nullopt, {}, {}, lines).ok());
  EXPECT_EQ(SetLines(lines, 40, 100, style, false, measure, set, why), Fit::kFits);
  EXPECT_EQ(set.lines, (std::vector<std::string>{"364.1523", "0973", "H123"}));

  // Too many lines for the height: smaller, by half points.
  ASSERT_TRUE(LabelLines("QA76.73.J38 S55 2010 v.2", std::nullopt, {}, {}, lines).ok());
  EXPECT_EQ(SetLines(lines, 100, 50, style, false, measure, set, why), Fit::kFits);
  EXPECT_EQ(set.size, 7);  // 7 * (1 + 5 * 1.15) = 47.25; 7.5 needs 50.6
  EXPECT_EQ(set.lines.size(), 6u);
}

TEST(SetLines, WhatDoesNotFitAtTheSmallestSizeIsSaidAndShrunkOnlyWhenAsked) {
  const EvenMeasure measure;
  const Style style;
  std::vector<Line> lines;
  SetLabel set;
  std::string why;
  // .T3234567 is 27 pt wide at 6 pt: no place to break it.
  ASSERT_TRUE(LabelLines("PS3537.T3234567", std::nullopt, {}, {}, lines).ok());
  EXPECT_EQ(SetLines(lines, 25, 100, style, false, measure, set, why), Fit::kTooBig);
  EXPECT_EQ(why, "'.T3234567' is too wide for the label at the smallest size, 6 pt");
  why.clear();
  EXPECT_EQ(SetLines(lines, 25, 100, style, true, measure, set, why), Fit::kBelowSmallest);
  EXPECT_EQ(set.size, 5.5);
  EXPECT_FALSE(why.empty());

  ASSERT_TRUE(LabelLines("QA76.73.J38 S55 2010 v.2", std::nullopt, {}, {}, lines).ok());
  why.clear();
  EXPECT_EQ(SetLines(lines, 100, 20, style, false, measure, set, why), Fit::kTooBig);
  EXPECT_EQ(why, "6 lines do not fit the label at the smallest size, 6 pt (it holds 3)");
}

TEST(Stock, TheKnownSheetsLieOnTheirPagesAndReadBackFromTheirDescriptions) {
  ASSERT_GE(KnownStocks().size(), 5u);
  for (const Stock& known : KnownStocks()) {
    Stock read;
    ASSERT_TRUE(ParseStock(DescribeStock(known), read).ok()) << known.name << ": " << DescribeStock(known);
    EXPECT_EQ(read.name, known.name);
    EXPECT_EQ(read.columns, known.columns);
    EXPECT_EQ(read.rows, known.rows);
    EXPECT_NEAR(read.labelWidth, known.labelWidth, 0.01);
    EXPECT_NEAR(read.down, known.down, 0.01);
    Stock found;
    std::string upper = known.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(FindStock(upper, found).ok()) << upper;
    EXPECT_EQ(found.description, known.description);
  }
  // Avery L7651 as its maker gives it: 5 x 13 labels of 38.1 x 21.2 mm on A4.
  Stock l7651;
  ASSERT_TRUE(FindStock("avery-l7651", l7651).ok());
  EXPECT_EQ(l7651.PerSheet(), 65);
  EXPECT_NEAR(l7651.labelWidth / 72 * 25.4, 38.1, 0.001);
  EXPECT_NEAR(l7651.pageHeight / 72 * 25.4, 297, 0.001);
}

TEST(Stock, ASheetOfOnesOwnFromADescriptionOrAFile) {
  Stock s;
  ASSERT_TRUE(ParseStock("page=a4, columns=5, rows=13, label=38.1x21.2mm, left=4.75mm, top=10.7mm, across=40.6mm", s)
                  .ok());
  EXPECT_NEAR(s.across, 40.6 * 72 / 25.4, 1e-9);
  EXPECT_NEAR(s.down, s.labelHeight, 1e-9);  // no gap by default
  ASSERT_TRUE(ParseStock("unit=in\npage=8.5x11  # Letter\ncolumns=1\nrows=8\nlabel=1x1.25\nleft=0.5\ntop=0.6\n"
                         "padding=3pt\n",
                         s)
                  .ok());
  EXPECT_EQ(s.labelHeight, 90);
  EXPECT_EQ(s.padding, 3);

  testing::TempDir dir;
  const std::string file = dir.Write("spine.sheet", "page=letter\ncolumns=2\nrows=2\nlabel=1x1in\nleft=1in\ntop=1in\n");
  ASSERT_TRUE(FindStock(file, s).ok());
  EXPECT_EQ(s.name, file);
  EXPECT_EQ(s.PerSheet(), 4);

  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"page=a4, columns=5, rows=13, label=38.1x21.2mm, left=4.75mm", "lacks top"},
      {"page=a4, columns=5, rows=13, label=38.1x21.2, left=4.75mm, top=1mm", "a measure is a number and its unit"},
      {"page=a4, columns=6, rows=13, label=38.1x21.2mm, left=4.75mm, top=10.7mm", "reach past the page"},
      {"page=a4, columns=2, rows=1, label=38.1x21.2mm, left=1mm, top=1mm, across=30mm", "labels overlap"},
      {"page=a4, columns=0, rows=1, label=1x1in, left=1mm, top=1mm", "a whole number from 1"},
      {"page=a5, columns=1, rows=1, label=1x1in, left=1mm, top=1mm", "give WIDTHxHEIGHT"},
      {"page=a4, colour=red", "'colour' is no part"},
      {"page=300x300in, columns=1, rows=1, label=1x1in, left=1mm, top=1mm", "from 1 in to 200 in a side"},
      {"page=a4, columns=1, rows=1, label=1x1in, left=1mm, top=1mm, padding=0.5in", "leaves nothing"},
  };
  for (const Bad& b : bad) {
    const shelfkey::Status status = ParseStock(b.text, s);
    EXPECT_EQ(status.code(), shelfkey::Status::Code::kInvalidArgument) << b.text;
    EXPECT_NE(status.message().find(b.message), std::string::npos) << b.text << ": " << status.message();
  }
  const shelfkey::Status unknown = FindStock("avery-9999", s);
  EXPECT_EQ(unknown.code(), shelfkey::Status::Code::kNotFound);
  EXPECT_NE(unknown.message().find("avery-5160"), std::string::npos) << unknown.message();
}

TEST(MakeLabels, ThePlaceOfTheFirstLabelAndTheStyleAreChecked) {
  Stock stock;
  ASSERT_TRUE(FindStock("avery-5160", stock).ok());
  std::string pdf;
  LabelRun run;
  LabelOptions options;
  const LabelRequest one[] = {{"QA76.73 .J38", "line 1"}};
  for (int start : {0, 31}) {
    options.start = start;
    EXPECT_EQ(MakeLabels(one, stock, options, pdf, run).code(), shelfkey::Status::Code::kInvalidArgument) << start;
  }
  options.start = 30;
  options.style.minFontSize = 12;  // above the size
  EXPECT_EQ(MakeLabels(one, stock, options, pdf, run).code(), shelfkey::Status::Code::kInvalidArgument);
  options.style.minFontSize = 6;
  ASSERT_TRUE(MakeLabels(one, stock, options, pdf, run).ok());
  EXPECT_EQ(run.labels, 1u);
  EXPECT_EQ(run.pages, 1u);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  // A character that the font lacks is a problem of its label, not a failure.
  const LabelRequest greek[] = {{"QA76.73 .\xCE\xA3" "55", "line 1"}, {"QA76.73 .S55", "line 2"}};
  ASSERT_TRUE(MakeLabels(greek, stock, options, pdf, run).ok());
  EXPECT_EQ(run.labels, 1u);
  ASSERT_EQ(run.problems.size(), 1u);
  EXPECT_EQ(run.problems[0].where, "line 1");
  EXPECT_NE(run.problems[0].message.find("U+03A3"), std::string::npos) << run.problems[0].message;
}

}  // namespace
}  // namespace shelfkey::labels
