// shelfkey labels as a cataloguer runs it, the PDF read back with poppler's
// pdftotext -bbox: the pages, each label's lines in order, and every line
// inside its label's rectangle on the sheet's grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "marc_records.h"
#include "run_cli.h"
#include "temp_dir.h"

namespace shelfkey::cli {
namespace {

using testing::MakeRecord;
using testing::RunCli;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A sheet's grid in points, from the page's top left corner.
struct Grid {
  double left, top, width, height, across, down;
  int columns, rows;
};
// Avery 5160: 2 5/8 x 1 in, 3 across and 10 down, from 3/16 in and 1/2 in.
constexpr Grid k5160{13.5, 36, 189, 72, 198, 72, 3, 10};

struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};

// The words of each page, as pdftotext -bbox finds them.
std::vector<std::vector<Word>> ReadBack(const std::string& pdf) {
  const std::string tool = testing::FindProgram("pdftotext");
  std::vector<std::vector<Word>> pages;
  std::FILE* pipe = ::popen((tool + " -bbox '" + pdf + "' - 2>&1").c_str(), "r");
  if (pipe == nullptr) return pages;
  std::string xml;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) xml.append(buffer, n);
  ::pclose(pipe);
  const std::regex item(R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m.str(0) == "<page ") {
      pages.emplace_back();
    } else if (!pages.empty()) {
      pages.back().push_back({std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)), std::stod(m.str(4)), m.str(5)});
    }
  }
  return pages;
}

// Each label's lines, by page and place on the sheet (from 1, across then
// down); every word must lie inside its label's rectangle.
using Labels = std::map<std::pair<std::size_t, int>, std::vector<std::string>>;
Labels LabelsOf(const std::vector<std::vector<Word>>& pages, const Grid& grid) {
  Labels labels;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    for (const Word& w : pages[page]) {
      const int column = static_cast<int>((w.xMin - grid.left) / grid.across);
      const int row = static_cast<int>((w.yMin - grid.top) / grid.down);
      const double x = grid.left + column * grid.across, y = grid.top + row * grid.down;
      EXPECT_TRUE(column >= 0 && column < grid.columns && row >= 0 && row < grid.rows) << w.text;
      EXPECT_TRUE(w.xMin >= x && w.xMax <= x + grid.width && w.yMin >= y && w.yMax <= y + grid.height)
          << "'" << w.text << "' at " << w.xMin << "," << w.yMin << "-" << w.xMax << "," << w.yMax
          << " is outside its label " << x << "," << y << " " << grid.width << "x" << grid.height;
      labels[{page + 1, row * grid.columns + column + 1}].push_back(w.text);  // words come top to bottom
    }
  }
  return labels;
}

class LabelsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::FindProgram("pdftotext").empty()) GTEST_SKIP() << "poppler's pdftotext is not installed (poppler-utils)";
  }
  testing::TempDir dir_;
};

TEST_F(LabelsCommand, EachLabelsLinesInOrderInsideItsRectangleFromAPartlyUsedSheet) {
  const std::string in = dir_.Write("new.txt",
                                    "QA76.73.J38 S55 2010\n"
                                    "\n"
                                    "REF 364.15230973 H123 2001\n"
                                    "813.54 S355b 1990 v.2\tSmith, Ann\n"
                                    "J PZ7.S5 1999\n");
  const std::string pdf = dir_.File("labels.pdf");
  const auto r = RunCli({"labels", "-f", in.c_str(), "--copies", "2", "--start", "27", "--dewey-digits", "4", "-o",
                         pdf.c_str()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.err, "8 labels on 2 sheets (avery-5160) written to")) << r.err;

  const std::vector<std::string> qa{"QA", "76.73", ".J38", "S55", "2010"};
  const std::vector<std::string> ref{"REF", "364.1523", "0973", "H123", "2001"};
  const std::vector<std::string> dewey{"813.54", "S355b", "1990", "v.2"};
  const std::vector<std::string> j{"J", "PZ", "7", ".S5", "1999"};
  const Labels expected{{{1, 27}, qa}, {{1, 28}, qa}, {{1, 29}, ref}, {{1, 30}, ref},
                        {{2, 1}, dewey}, {{2, 2}, dewey}, {{2, 3}, j}, {{2, 4}, j}};
  const auto pages = ReadBack(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(LabelsOf(pages, k5160), expected);

  // In shelf order: Dewey before LC, a prefix's group after the rest.
  ASSERT_EQ(RunCli({"labels", "-f", in.c_str(), "--order", "shelf", "--dewey-digits", "4", "-o", pdf.c_str()}).status, 0);
  EXPECT_EQ(LabelsOf(ReadBack(pdf), k5160), (Labels{{{1, 1}, dewey}, {{1, 2}, qa}, {{1, 3}, j}, {{1, 4}, ref}}));
}

TEST_F(LabelsCommand, WhatDoesNotFitIsReportedWithItsLineLeftOutOrShrunkNeverCut) {
  // A sheet of the user's own, one label of 1 x 0.5 in: four lines at 6 pt at most.
  const std::string sheet = "page=letter, columns=1, rows=1, label=1x0.5in, left=1in, top=1in";
  const Grid grid{72, 72, 72, 36, 72, 36, 1, 1};
  const std::string in = dir_.Write("in.txt", "813.54 S355b\nQA76.73.J38 S55 2010 v.2\nnot a call number\n");
  const std::string pdf = dir_.File("labels.pdf");

  auto r = RunCli({"labels", "-f", in.c_str(), "--stock", sheet.c_str(), "-o", pdf.c_str()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "line 2: QA76.73.J38 S55 2010 v.2: 6 lines do not fit the label at the smallest size, 6 "
                              "pt (it holds 4): left out"))
      << r.err;
  EXPECT_TRUE(Contains(r.err, "line 3: not a call number: ")) << r.err;
  EXPECT_TRUE(Contains(r.err, "1 label on 1 sheet")) << r.err;
  EXPECT_EQ(LabelsOf(ReadBack(pdf), grid), (Labels{{{1, 1}, {"813.54", "S355b"}}}));

  // Shrunk: on its own page of the one-label sheet, whole, and still reported.
  r = RunCli({"labels", "-f", in.c_str(), "--stock", sheet.c_str(), "--too-big", "shrink", "-o", pdf.c_str()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "line 2: QA76.73.J38 S55 2010 v.2: 6 lines do not fit the label at the smallest size, 6 "
                              "pt (it holds 4): printed at "))
      << r.err;
  EXPECT_EQ(LabelsOf(ReadBack(pdf), grid),
            (Labels{{{1, 1}, {"813.54", "S355b"}}, {{2, 1}, {"QA", "76.73", ".J38", "S55", "2010", "v.2"}}}));
}

TEST_F(LabelsCommand, FromMarcRecordsAndFromAStoresClass) {
  const std::string marc = dir_.Write(
      "new.mrc", MakeRecord({{"050", "00$aQA76.73.J38$bS55 2010"}, {"245", "10$aJava"}}) +
                     MakeRecord({{"245", "10$aNo call number"}}) +
                     MakeRecord({{"082", "04$a823.8"}, {"092", "  $a823.8$bB285"}, {"245", "10$aHouses"}}));
  const std::string pdf = dir_.File("labels.pdf");
  auto r = RunCli({"labels", marc.c_str(), "-o", pdf.c_str()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "new.mrc: record 2: ")) << r.err;
  EXPECT_EQ(LabelsOf(ReadBack(pdf), k5160),
            (Labels{{{1, 1}, {"QA", "76.73", ".J38", "S55", "2010"}}, {{1, 2}, {"823.8", "B285"}}}));

  const std::string store = dir_.File("shelf.db");
  const std::string list = dir_.Write("shelf.txt", "QA76.73.J38 S55 2010\nQA76.73.C15 K47 1988\nQA76.9.D3 D3\nPR4034.P7\n");
  ASSERT_EQ(RunCli({"shelf", "import", store.c_str(), list.c_str()}).status, 0);
  r = RunCli({"labels", "-l", store.c_str(), "--class", "QA76.73", "--class-on-one-line", "-o", pdf.c_str()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LabelsOf(ReadBack(pdf), k5160),
            (Labels{{{1, 1}, {"QA76.73", ".C15", "K47", "1988"}}, {{1, 2}, {"QA76.73", ".J38", "S55", "2010"}}}));
}

TEST_F(LabelsCommand, WrongCommandLinesAreSaidAndNothingIsWritten) {
  const std::string in = dir_.Write("in.txt", "QA76.73 .J38\n");
  const std::string pdf = dir_.File("labels.pdf");
  const std::string none = dir_.File("none.txt"), noFolder = dir_.File("no/such/folder.pdf");
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* message;
  } cases[] = {
      {{"labels", "-f", in.c_str()}, 64, "-o FILE"},
      {{"labels", "-o", pdf.c_str()}, 64, "give the call numbers"},
      {{"labels", "-f", in.c_str(), "--start", "31", "-o", pdf.c_str()}, 64, "from 1 to 30 on this sheet"},
      {{"labels", "-f", in.c_str(), "--stock", "avery-9999", "-o", pdf.c_str()}, 64, "known: avery-5160"},
      {{"labels", "-f", in.c_str(), "--stock", "page=a4,columns=9,rows=1,label=1x1in,left=0mm,top=0mm", "-o",
        pdf.c_str()},
       64, "reach past the page"},
      {{"labels", "-f", in.c_str(), "--copies", "0", "-o", pdf.c_str()}, 64, "--copies"},
      {{"labels", "-f", in.c_str(), "--font-size", "8", "--min-font-size", "9", "-o", pdf.c_str()}, 64, "larger"},
      {{"labels", "-f", in.c_str(), "--order", "title", "-o", pdf.c_str()}, 64, "input or shelf"},
      {{"labels", "-f", in.c_str(), "--too-big", "cut", "-o", pdf.c_str()}, 64, "leave-out or shrink"},
      {{"labels", "-l", in.c_str(), "-o", pdf.c_str()}, 64, "--class"},
      {{"labels", "-f", in.c_str(), "-o", in.c_str()}, 73, "is an input"},
      {{"labels", "-f", none.c_str(), "-o", pdf.c_str()}, 66, "none.txt"},
      {{"labels", "-f", in.c_str(), "-o", noFolder.c_str()}, 73, "folder.pdf"},
  };
  for (const Case& c : cases) {
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.status, c.status) << c.message << ": " << r.err;
    EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_EQ(testing::ReadBackAndClose(std::fopen(in.c_str(), "rb")), "QA76.73 .J38\n");

  const auto list = RunCli({"labels", "--list-stock"});
  EXPECT_EQ(list.status, 0);
  for (const char* name : {"avery-5160", "avery-5167", "avery-l7160", "avery-l7651", "gaylord-8511"}) {
    EXPECT_TRUE(Contains(list.out, name)) << list.out;
  }
}

}  // namespace
}  // namespace shelfkey::cli
