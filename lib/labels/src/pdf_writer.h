// The page as the PDF library writes it: text in one of the standard
// fonts (Helvetica Bold, which every PDF reader has: nothing embedded, the
// text selectable), set at points on pages of one size.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"

namespace shelfkey::labels {

// What the layout needs of a font: widths and heights, in points.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // text in the font's encoding (Windows-1252)
  virtual double Width(std::string_view text, double size) const = 0;
  // Above and below the baseline, for a size of 1.
  virtual double Ascent() const = 0;
  virtual double Descent() const = 0;
};

// UTF-8 to Windows-1252, the standard fonts' encoding. false, with the
// first character that it lacks in bad (U+XXXX), when text has one.
bool ToWinAnsi(std::string_view utf8, std::string& out, std::string& bad);

class PdfWriter : public TextMeasure {
 public:
  PdfWriter();
  ~PdfWriter() override;
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  shelfkey::Status Open(double pageWidth, double pageHeight, std::string_view title);
  shelfkey::Status NewPage();
  // One line at (x, y), its baseline's left end, from the page's bottom left.
  shelfkey::Status Text(double x, double y, double size, std::string_view text);
  // A rectangle's edge in a thin light grey line; (x, y) its bottom left corner.
  shelfkey::Status Outline(double x, double y, double width, double height);
  shelfkey::Status Finish(std::string& bytes);

  double Width(std::string_view text, double size) const override;
  double Ascent() const override;
  double Descent() const override;

 private:
  struct Doc;
  std::unique_ptr<Doc> doc_;
  shelfkey::Status Failure(const char* doing) const;
};

}  // namespace shelfkey::labels
