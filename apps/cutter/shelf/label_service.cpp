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

shelfkey::Status LabelService::Save(const std::string& callNumber, std::size_t sheet, int place,
                                    const std::string& path) {
  using shelfkey::Status;
  const auto stocks = labels::KnownStocks();
  if (sheet >= stocks.size()) return Status::InvalidArgument("There is no such sheet of labels.");
  labels::LabelOptions options;
  options.start = place;
  if (Status read = shelfkey::callnumber::ReadPrefixes({}, options.prefixes); !read.ok()) return read;
  const labels::LabelRequest request{callNumber, callNumber};
  std::string pdf;
  labels::LabelRun run;
  if (Status made = labels::MakeLabels({&request, 1}, stocks[sheet], options, pdf, run); !made.ok()) return made;
  if (!run.problems.empty()) {
    return Status::InvalidArgument("The label of " + callNumber + " cannot be made: " + run.problems[0].message + ".");
  }
  return shelfkey::files::ReplaceFile(path, pdf);
}

}  // namespace cutter::shelf
