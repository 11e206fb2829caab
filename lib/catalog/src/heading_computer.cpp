#include "catalog/heading_computer.h"

#include <string_view>

#include "shelfkey/lc_cutter.h"

namespace shelfkey::catalog {
bool IsAscii(const char* text, std::size_t n) {
  unsigned char any = 0;
  for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(text[i]);
  return any < 0x80;
}

callnumber::Classification ClassificationOf(CutterTable table) {
  return table == CutterTable::kLc ? callnumber::Classification::kLc : callnumber::Classification::kDewey;
}

std::optional<Table> FourFigureTable(CutterTable table) {
  switch (table) {
    case CutterTable::kCutter:
      return Table::Cut4Fig;
    case CutterTable::kSanborn:
      return Table::Cs4Fig;
    case CutterTable::kLc:
      break;
  }
  return std::nullopt;
}

HeadingComputer::Result HeadingComputer::Compute(const char* heading, std::size_t length) {
  // Preparation: ASCII and ANSEL go to the engine as they are; UTF-8 is
  // converted, and so is Latin-1, by way of the same characters in UTF-8.
  const char* engine = heading;
  std::size_t invalid = 0;
  if (encoding_ != Encoding::kAnsel && !IsAscii(heading, length)) {
    std::string_view text(heading, length);
    if (encoding_ == Encoding::kLatin1) {
      latin1_.clear();
      for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
          latin1_ += c;
        } else {
          latin1_ += static_cast<char>(0xC0 | (byte >> 6));
          latin1_ += static_cast<char>(0x80 | (byte & 0x3F));
        }
      }
      text = latin1_;
    }
    converted_ = shelfkey::text::ToEngineBytes(text);
    invalid = converted_.invalidSequences;
    engine = converted_.bytes.c_str();
  }
  // Computation.
  if (cutterTable_ == CutterTable::kLc) {
    lcForm_ = lc::FilingForm(engine);
    lcCutter_ = lc::Cutter(lcForm_);
    return {lcForm_.c_str(), lcForm_.size(), lcCutter_.c_str(), lcCutter_.size(), invalid, !lcForm_.empty()};
  }
  bool fileable = false;
  const std::size_t keyLength = MakeFilingKey(engine, key_, fileable);
  std::size_t cutterLength = 0;
  if (table_ != nullptr) cutterLength = LookupText(*FourFigureTable(cutterTable_), key_, table_->Find(key_), cutter_);
  return {key_, keyLength, cutter_, cutterLength, invalid, fileable};
}

}  // namespace shelfkey::catalog
