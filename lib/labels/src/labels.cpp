#include "labels/labels.h"

#include <cstdio>

#include "layout.h"
#include "pdf_writer.h"

namespace shelfkey::labels {

shelfkey::Status MakeLabels(std::span<const LabelRequest> requests, const Stock& stock, const LabelOptions& options,
                            std::string& pdf, LabelRun& run) {
  run = {};
  const Style& style = options.style;
  if (!(style.minFontSize >= 3 && style.fontSize >= style.minFontSize && style.fontSize <= 72)) {
    return shelfkey::Status::InvalidArgument("font sizes from 3 to 72 pt, the smallest no larger than the size");
  }
  if (!(style.leading >= 1 && style.leading <= 3)) {
    return shelfkey::Status::InvalidArgument("the leading is from 1 to 3 times the font size");
  }
  if (options.start < 1 || options.start > stock.PerSheet()) {
    return shelfkey::Status::InvalidArgument(
        "the first label's place is from 1 to " + std::to_string(stock.PerSheet()) + " on this sheet (" +
        std::to_string(stock.columns) + " across, " + std::to_string(stock.rows) + " down)");
  }

  PdfWriter writer;
  const auto newPage = [&]() -> shelfkey::Status {
    if (shelfkey::Status s = writer.NewPage(); !s.ok()) return s;
    ++run.pages;
    for (int i = 0; options.outlines && i < stock.PerSheet(); ++i) {
      const double top = stock.top + (i / stock.columns) * stock.down;
      if (shelfkey::Status s =
              writer.Outline(stock.left + (i % stock.columns) * stock.across,
                             stock.pageHeight - top - stock.labelHeight, stock.labelWidth, stock.labelHeight);
          !s.ok()) {
        return s;
      }
    }
    return {};
  };
  if (shelfkey::Status s = writer.Open(stock.pageWidth, stock.pageHeight, "Spine labels"); !s.ok()) return s;
  const double width = stock.labelWidth - 2 * stock.padding;
  const double height = stock.labelHeight - 2 * stock.padding;
  std::size_t place = static_cast<std::size_t>(options.start - 1);
  const std::size_t perSheet = static_cast<std::size_t>(stock.PerSheet());
  std::vector<Line> lines;
  std::string encoded, bad, why;
  SetLabel set;
  for (const LabelRequest& request : requests) {
    const auto problem = [&](std::string message, bool printed) {
      run.problems.push_back({request.where, request.callNumber, std::move(message), printed});
    };
    if (!ToWinAnsi(request.callNumber, encoded, bad)) {
      problem("it has a character that the label's font lacks (" + bad + ")", false);
      continue;
    }
    if (shelfkey::Status read = LabelLines(encoded, options.scheme, options.prefixes, options.lines, lines);
        !read.ok()) {
      problem(read.message(), false);
      continue;
    }
    why.clear();
    const Fit fit =
        SetLines(lines, width, height, style, options.tooBig == TooBig::kShrink, writer, set, why);
    if (fit == Fit::kTooBig) {
      problem(why + ": left out", false);
      continue;
    }
    if (fit == Fit::kBelowSmallest) {
      char size[32];
      std::snprintf(size, sizeof size, "%g pt", set.size);
      problem(why + ": printed at " + size, true);
    }

    if (place % perSheet == 0 || run.pages == 0) {
      if (shelfkey::Status s = newPage(); !s.ok()) return s;
    }
    const std::size_t onSheet = place % perSheet;
    const double left = stock.left + static_cast<double>(onSheet % static_cast<std::size_t>(stock.columns)) * stock.across;
    const double top = stock.top + static_cast<double>(onSheet / static_cast<std::size_t>(stock.columns)) * stock.down;
    // The page's origin is its bottom left corner.
    double baseline = stock.pageHeight - top - stock.padding - writer.Ascent() * set.size;
    for (const std::string& line : set.lines) {
      if (shelfkey::Status s = writer.Text(left + stock.padding, baseline, set.size, line); !s.ok()) return s;
      baseline -= set.size * style.leading;
    }
    ++run.labels;
    ++place;
  }
  if (run.pages == 0) {
    if (shelfkey::Status s = newPage(); !s.ok()) return s;
  }
  return writer.Finish(pdf);
}

}  // namespace shelfkey::labels
