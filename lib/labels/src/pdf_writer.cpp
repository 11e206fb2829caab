#include "pdf_writer.h"

#include <hpdf.h>

#include <cstdio>
#include <string>

namespace shelfkey::labels {
namespace {

// Windows-1252's characters from 0x80 to 0x9F, by their Unicode code points.
constexpr char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The next code point of utf8 at at, or nothing (and at past the bad byte).
bool NextCodePoint(std::string_view utf8, std::size_t& at, char32_t& out) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                     : lead >= 0xF0 && lead < 0xF5   ? 4
                                                                     : 0;
  if (length == 0 || at + length > utf8.size()) {
    ++at;
    return false;
  }
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return false;
    }
    c = c << 6 | (byte(at + i) & 0x3F);
  }
  at += length;
  out = c;
  return true;
}

void HPDF_STDCALL RecordError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* first = static_cast<std::pair<HPDF_STATUS, HPDF_STATUS>*>(user);
  if (first->first == 0) *first = {error, detail};
}

}  // namespace

bool ToWinAnsi(std::string_view utf8, std::string& out, std::string& bad) {
  out.clear();
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c = 0;
    if (!NextCodePoint(utf8, at, c)) {
      bad = "a byte that is no UTF-8";
      return false;
    }
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      if (c < 0x20 || c == 0x7F) {
        bad = "a control character";
        return false;
      }
      out += static_cast<char>(c);
      continue;
    }
    bool found = false;
    for (int i = 0; i < 32 && !found; ++i) {
      if (kCp1252High[i] != 0 && kCp1252High[i] == c) {
        out += static_cast<char>(0x80 + i);
        found = true;
      }
    }
    if (!found) {
      char text[16];
      std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
      bad = text;
      return false;
    }
  }
  return true;
}

struct PdfWriter::Doc {
  std::pair<HPDF_STATUS, HPDF_STATUS> error{0, 0};
  HPDF_Doc pdf = nullptr;
  HPDF_Font font = nullptr;
  HPDF_Page page = nullptr;
  double width = 0, height = 0;
  double ascent = 0.718, descent = 0.207;
};

PdfWriter::PdfWriter() : doc_(std::make_unique<Doc>()) {}

PdfWriter::~PdfWriter() {
  if (doc_->pdf != nullptr) HPDF_Free(doc_->pdf);
}

shelfkey::Status PdfWriter::Failure(const char* doing) const {
  char text[160];
  std::snprintf(text, sizeof text, "the PDF library failed %s (its error 0x%04X, detail %u)", doing,
                static_cast<unsigned>(doc_->error.first), static_cast<unsigned>(doc_->error.second));
  return shelfkey::Status::IoError(text);
}

shelfkey::Status PdfWriter::Open(double pageWidth, double pageHeight, std::string_view title) {
  doc_->pdf = HPDF_New(RecordError, &doc_->error);
  if (doc_->pdf == nullptr) return shelfkey::Status::IoError("the PDF library cannot start (out of memory?)");
  // Compressed where the library has zlib; plain text streams where it has not.
  HPDF_SetCompressionMode(doc_->pdf, HPDF_COMP_ALL);
  doc_->error = {0, 0};
  doc_->font = HPDF_GetFont(doc_->pdf, "Helvetica-Bold", "WinAnsiEncoding");
  if (doc_->font == nullptr) return Failure("to load Helvetica Bold");
  doc_->ascent = HPDF_Font_GetAscent(doc_->font) / 1000.0;
  doc_->descent = -HPDF_Font_GetDescent(doc_->font) / 1000.0;
  doc_->width = pageWidth;
  doc_->height = pageHeight;
  const std::string titleText(title);
  HPDF_SetInfoAttr(doc_->pdf, HPDF_INFO_TITLE, titleText.c_str());
  HPDF_SetInfoAttr(doc_->pdf, HPDF_INFO_CREATOR, "Cutter");
  return doc_->error.first == 0 ? shelfkey::Status() : Failure("to describe the document");
}

shelfkey::Status PdfWriter::NewPage() {
  doc_->page = HPDF_AddPage(doc_->pdf);
  if (doc_->page == nullptr) return Failure("to add a page");
  HPDF_Page_SetWidth(doc_->page, static_cast<HPDF_REAL>(doc_->width));
  HPDF_Page_SetHeight(doc_->page, static_cast<HPDF_REAL>(doc_->height));
  return doc_->error.first == 0 ? shelfkey::Status() : Failure("to size a page");
}

shelfkey::Status PdfWriter::Text(double x, double y, double size, std::string_view text) {
  const std::string line(text);
  HPDF_Page_BeginText(doc_->page);
  HPDF_Page_SetFontAndSize(doc_->page, doc_->font, static_cast<HPDF_REAL>(size));
  HPDF_Page_TextOut(doc_->page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), line.c_str());
  HPDF_Page_EndText(doc_->page);
  return doc_->error.first == 0 ? shelfkey::Status() : Failure("to set a line of text");
}

shelfkey::Status PdfWriter::Outline(double x, double y, double width, double height) {
  HPDF_Page_SetLineWidth(doc_->page, 0.25f);
  HPDF_Page_SetGrayStroke(doc_->page, 0.7f);
  HPDF_Page_Rectangle(doc_->page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), static_cast<HPDF_REAL>(width),
                      static_cast<HPDF_REAL>(height));
  HPDF_Page_Stroke(doc_->page);
  return doc_->error.first == 0 ? shelfkey::Status() : Failure("to draw a label's edge");
}

shelfkey::Status PdfWriter::Finish(std::string& bytes) {
  if (HPDF_SaveToStream(doc_->pdf) != HPDF_OK) return Failure("to write the document");
  HPDF_ResetStream(doc_->pdf);
  bytes.clear();
  char buffer[65536];
  for (;;) {
    HPDF_UINT32 size = sizeof buffer;
    const HPDF_STATUS read = HPDF_ReadFromStream(doc_->pdf, reinterpret_cast<HPDF_BYTE*>(buffer), &size);
    bytes.append(buffer, size);
    if (read == HPDF_STREAM_EOF) break;
    if (read != HPDF_OK) return Failure("to hand over the document");
  }
  return {};
}

double PdfWriter::Width(std::string_view text, double size) const {
  const HPDF_TextWidth width =
      HPDF_Font_TextWidth(doc_->font, reinterpret_cast<const HPDF_BYTE*>(text.data()), static_cast<HPDF_UINT>(text.size()));
  return width.width * size / 1000.0;
}

double PdfWriter::Ascent() const { return doc_->ascent; }
double PdfWriter::Descent() const { return doc_->descent; }

}  // namespace shelfkey::labels
