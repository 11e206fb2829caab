#include "shelf/label_service.h"

#include "base/files.h"
#include "callnumber/prefix.h"
#include "labels/labels.h"
#include "labels/stock.h"

namespace cutter::shelf {

namespace labels = shelfkey::labels;

std::vector<platform::LabelSheet> LabelService::Sheets() const {
  std::vector<platform::LabelSheet> sheets;
  for (const labels::Stock& stock : labels::KnownStocks()) {
    sheets.push_back({stock.name, stock.description, stock.PerSheet()});
  }
  return sheets;
}

std::string LabelService::Save(const std::string& callNumber, std::size_t sheet, int place, const std::string& path) {
  const auto stocks = labels::KnownStocks();
  if (sheet >= stocks.size()) return "There is no such sheet of labels.";
  labels::LabelOptions options;
  options.start = place;
  if (!shelfkey::callnumber::ReadPrefixes({}, options.prefixes).ok()) return "The prefixes cannot be read.";
  const labels::LabelRequest request{callNumber, callNumber};
  std::string pdf;
  labels::LabelRun run;
  if (shelfkey::Status made = labels::MakeLabels({&request, 1}, stocks[sheet], options, pdf, run); !made.ok()) {
    return made.message();
  }
  if (!run.problems.empty()) return "The label of " + callNumber + " cannot be made: " + run.problems[0].message + ".";
  if (shelfkey::Status written = shelfkey::files::ReplaceFile(path, pdf); !written.ok()) return written.message();
  return "";
}

}  // namespace cutter::shelf
