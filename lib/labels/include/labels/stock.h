// Label stock: a sheet of labels in a grid, as its maker publishes it. All
// measures in points (1/72 in), the page's top left corner the origin.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/status.h"

namespace shelfkey::labels {

struct Stock {
  std::string name;         // "avery-5160"; empty for a sheet of the user's own
  std::string description;  // what --list-stock says of it
  double pageWidth = 0, pageHeight = 0;
  double left = 0, top = 0;                 // the first label's top left corner
  double labelWidth = 0, labelHeight = 0;
  double across = 0, down = 0;              // pitch: one label's left (top) edge to the next's
  int columns = 0, rows = 0;
  double padding = 4;                       // the label's edge that is left blank

  int PerSheet() const { return columns * rows; }
};

// The sheets that every run knows, by name.
std::span<const Stock> KnownStocks();

// A sheet by its name (any case), a description of its own ("page=a4,
// columns=5, ..."; see ParseStock), or a file that holds such a description
// (files.Read reads it). kNotFound names the known sheets.
shelfkey::Status FindStock(std::string_view nameOrDescription, Stock& out);

// A sheet from its description: key=value, separated by commas or lines (a
// file), # to the end of a line a comment. Measures with their unit (in,
// mm, cm, pt), or bare after unit=in|mm|cm|pt:
//   page=letter|a4|legal|WIDTHxHEIGHT  columns=N  rows=N
//   label=WIDTHxHEIGHT  left=X  top=Y  across=X  down=Y  (across and down:
//   the pitch, by default the label's own size)  padding=X  name=TEXT
// kInvalidArgument says what is missing or wrong, and when the grid does
// not fit the page.
shelfkey::Status ParseStock(std::string_view text, Stock& out);

// The sheet as a description that ParseStock reads back.
std::string DescribeStock(const Stock& stock);

}  // namespace shelfkey::labels
