#include "labels/stock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/files.h"

namespace shelfkey::labels {
namespace {

constexpr double kInch = 72.0;
constexpr double kMillimetre = 72.0 / 25.4;

constexpr double In(double inches) { return inches * kInch; }
constexpr double Mm(double millimetres) { return millimetres * kMillimetre; }

// The sheets by their makers' published measurements: the page, the first
// label's top left corner, the label, the pitch, the grid.
const Stock kStocks[] = {
    {"avery-5160", "Avery 5160, address labels: 30 of 2 5/8 x 1 in, 3 across, 10 down (Letter)", In(8.5), In(11),
     In(0.1875), In(0.5), In(2.625), In(1), In(2.75), In(1), 3, 10, 4},
    {"avery-5167", "Avery 5167, return address labels: 80 of 1 3/4 x 1/2 in, 4 across, 20 down (Letter)", In(8.5),
     In(11), In(0.28125), In(0.5), In(1.75), In(0.5), In(2.0625), In(0.5), 4, 20, 3},
    {"avery-l7160", "Avery L7160, address labels: 21 of 63.5 x 38.1 mm, 3 across, 7 down (A4)", Mm(210), Mm(297),
     Mm(7.25), Mm(15.15), Mm(63.5), Mm(38.1), Mm(66.0), Mm(38.1), 3, 7, 4},
    {"avery-l7651", "Avery L7651, mini labels: 65 of 38.1 x 21.2 mm, 5 across, 13 down (A4)", Mm(210), Mm(297),
     Mm(4.75), Mm(10.7), Mm(38.1), Mm(21.2), Mm(40.6), Mm(21.2), 5, 13, 3},
    {"gaylord-8511", "Gaylord 8511, its column of spine labels: 8 of 1 x 1 1/4 in, 1 across (Letter)", In(8.5),
     In(11), In(0.5), In(0.6), In(1), In(1.25), In(1), In(1.25), 1, 8, 4},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool Number(std::string_view text, double& out) {
  if (text.empty() || text.size() > 30) return false;
  const std::string s(text);
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out) && (s[0] == '.' || (s[0] >= '0' && s[0] <= '9'));
}

// A measure in points: a number and its unit, or a bare number in unit.
shelfkey::Status Measure(std::string_view key, std::string_view text, std::optional<double> unit, double& out) {
  static constexpr struct {
    std::string_view suffix;
    double points;
  } kUnits[] = {{"in", kInch}, {"mm", kMillimetre}, {"cm", 10 * kMillimetre}, {"pt", 1}};
  for (const auto& u : kUnits) {
    if (text.size() > u.suffix.size() && Lower(text.substr(text.size() - u.suffix.size())) == u.suffix) {
      if (!Number(Trim(text.substr(0, text.size() - u.suffix.size())), out)) break;
      out *= u.points;
      return {};
    }
  }
  if (unit && Number(text, out)) {
    out *= *unit;
    return {};
  }
  return shelfkey::Status::InvalidArgument(std::string(key) + "=" + std::string(text) +
                                           ": a measure is a number and its unit (0.5in, 12.7mm, 1.27cm, 36pt), or a "
                                           "number after unit=in, mm, cm or pt");
}

shelfkey::Status Pair(std::string_view key, std::string_view text, std::optional<double> unit, double& a, double& b) {
  const std::size_t x = Lower(text).find('x');
  if (x == std::string_view::npos) {
    return shelfkey::Status::InvalidArgument(std::string(key) + "=" + std::string(text) + ": give WIDTHxHEIGHT");
  }
  // A unit after the second holds for both (38.1x21.2mm).
  const std::string_view first = Trim(text.substr(0, x)), second = Trim(text.substr(x + 1));
  if (Number(first, a) && second.size() > 2 && Measure(key, second, std::nullopt, b).ok()) {
    return Measure(key, std::string(first) + std::string(second.substr(second.size() - 2)), unit, a);
  }
  if (shelfkey::Status s = Measure(key, first, unit, a); !s.ok()) return s;
  return Measure(key, second, unit, b);
}

std::string Points(double points) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fpt", points);
  return text;
}

}  // namespace

std::span<const Stock> KnownStocks() { return kStocks; }

shelfkey::Status ParseStock(std::string_view text, Stock& out) {
  // Each key=value, in order; the unit first, so that it holds for all.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::optional<double> unit;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find_first_of(",\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(at, end - at);
    if (const std::size_t hash = item.find('#'); hash != std::string_view::npos) item = item.substr(0, hash);
    item = Trim(item);
    at = end + 1;
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      return shelfkey::Status::InvalidArgument("'" + std::string(item) + "': a sheet is described by key=value");
    }
    const std::string key = Lower(Trim(item.substr(0, eq)));
    const std::string value(Trim(item.substr(eq + 1)));
    if (key == "unit") {
      const std::string u = Lower(value);
      if (u == "in") unit = kInch;
      else if (u == "mm") unit = kMillimetre;
      else if (u == "cm") unit = 10 * kMillimetre;
      else if (u == "pt") unit = 1;
      else return shelfkey::Status::InvalidArgument("unit=" + value + ": the units are in, mm, cm and pt");
      continue;
    }
    pairs.emplace_back(key, value);
  }

  Stock stock;
  stock.description = "a sheet of the user's own";
  bool page = false, label = false, left = false, top = false, across = false, down = false;
  for (const auto& [key, value] : pairs) {
    shelfkey::Status s;
    if (key == "name") {
      stock.name = value;
    } else if (key == "page") {
      page = true;
      const std::string v = Lower(value);
      if (v == "letter") stock.pageWidth = In(8.5), stock.pageHeight = In(11);
      else if (v == "legal") stock.pageWidth = In(8.5), stock.pageHeight = In(14);
      else if (v == "a4") stock.pageWidth = Mm(210), stock.pageHeight = Mm(297);
      else s = Pair(key, value, unit, stock.pageWidth, stock.pageHeight);
    } else if (key == "label") {
      label = true;
      s = Pair(key, value, unit, stock.labelWidth, stock.labelHeight);
    } else if (key == "columns" || key == "rows") {
      double n = 0;
      if (!Number(value, n) || n != std::floor(n) || n < 1 || n > 1000) {
        return shelfkey::Status::InvalidArgument(key + "=" + value + ": a whole number from 1");
      }
      (key == "columns" ? stock.columns : stock.rows) = static_cast<int>(n);
    } else if (key == "left") {
      left = true;
      s = Measure(key, value, unit, stock.left);
    } else if (key == "top") {
      top = true;
      s = Measure(key, value, unit, stock.top);
    } else if (key == "across") {
      across = true;
      s = Measure(key, value, unit, stock.across);
    } else if (key == "down") {
      down = true;
      s = Measure(key, value, unit, stock.down);
    } else if (key == "padding") {
      s = Measure(key, value, unit, stock.padding);
    } else {
      return shelfkey::Status::InvalidArgument(
          "'" + key + "' is no part of a sheet's description (page, columns, rows, label, left, top, across, down, "
          "padding, unit, name)");
    }
    if (!s.ok()) return s;
  }
  std::string missing;
  if (!page) missing += " page";
  if (stock.columns == 0) missing += " columns";
  if (stock.rows == 0) missing += " rows";
  if (!label) missing += " label";
  if (!left) missing += " left";
  if (!top) missing += " top";
  if (!missing.empty()) return shelfkey::Status::InvalidArgument("the sheet's description lacks" + missing);
  if (!across) stock.across = stock.labelWidth;
  if (!down) stock.down = stock.labelHeight;

  // Small rounding in published measures is allowed for: a hundredth of a millimetre.
  constexpr double kSlack = 0.03;
  if (stock.pageWidth <= 0 || stock.pageHeight <= 0 || stock.labelWidth <= 0 || stock.labelHeight <= 0) {
    return shelfkey::Status::InvalidArgument("the page and the label need a width and a height above 0");
  }
  // A PDF page is from 3 to 14,400 points a side.
  if (stock.pageWidth < 72 || stock.pageHeight < 72 || stock.pageWidth > 14400 || stock.pageHeight > 14400) {
    return shelfkey::Status::InvalidArgument("a page is from 1 in to 200 in a side, not " + Points(stock.pageWidth) +
                                             "x" + Points(stock.pageHeight));
  }
  if (stock.across + kSlack < stock.labelWidth || stock.down + kSlack < stock.labelHeight) {
    return shelfkey::Status::InvalidArgument("labels overlap: across and down are at least the label's width and "
                                             "height");
  }
  if (stock.padding < 0 || 2 * stock.padding >= std::min(stock.labelWidth, stock.labelHeight)) {
    return shelfkey::Status::InvalidArgument("padding " + Points(stock.padding) + " leaves nothing of the label");
  }
  const double right = stock.left + (stock.columns - 1) * stock.across + stock.labelWidth;
  const double bottom = stock.top + (stock.rows - 1) * stock.down + stock.labelHeight;
  if (stock.left < 0 || stock.top < 0 || right > stock.pageWidth + kSlack || bottom > stock.pageHeight + kSlack) {
    return shelfkey::Status::InvalidArgument("the labels reach past the page: the last column ends at " +
                                             Points(right) + " of " + Points(stock.pageWidth) + ", the last row at " +
                                             Points(bottom) + " of " + Points(stock.pageHeight));
  }
  out = std::move(stock);
  return {};
}

std::string DescribeStock(const Stock& s) {
  std::string text = "page=" + Points(s.pageWidth) + "x" + Points(s.pageHeight) +
                     ", columns=" + std::to_string(s.columns) + ", rows=" + std::to_string(s.rows) +
                     ", label=" + Points(s.labelWidth) + "x" + Points(s.labelHeight) + ", left=" + Points(s.left) +
                     ", top=" + Points(s.top) + ", across=" + Points(s.across) + ", down=" + Points(s.down) +
                     ", padding=" + Points(s.padding);
  if (!s.name.empty()) text = "name=" + s.name + ", " + text;
  return text;
}

shelfkey::Status FindStock(std::string_view nameOrDescription, Stock& out) {
  const std::string name = Lower(Trim(nameOrDescription));
  for (const Stock& stock : kStocks) {
    if (stock.name == name) {
      out = stock;
      return {};
    }
  }
  if (nameOrDescription.find('=') != std::string_view::npos) return ParseStock(nameOrDescription, out);
  std::vector<unsigned char> bytes;
  const std::string path(nameOrDescription);
  if (shelfkey::files::ReadWholeFile(path, bytes, 1 << 16).ok()) {
    if (shelfkey::Status s =
            ParseStock(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), out);
        !s.ok()) {
      return shelfkey::Status::InvalidArgument(path + ": " + s.message());
    }
    if (out.name.empty()) out.name = path;
    return {};
  }
  std::string known;
  for (const Stock& stock : kStocks) known += (known.empty() ? "" : ", ") + stock.name;
  return shelfkey::Status::NotFound("no sheet is called '" + path + "' (known: " + known +
                                    "), nor is it a file that describes one");
}

}  // namespace shelfkey::labels
