// Spine labels from any text: its first line a sheet's description (the
// known sheet avery-5160 where it is none), the rest call numbers, one a
// line. Every call number gives a label or a problem, never both and never
// neither, and the PDF is made.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "callnumber/prefix.h"
#include "labels/labels.h"
#include "labels/stock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace labels = shelfkey::labels;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t end = std::min(text.find('\n'), text.size());
  labels::Stock stock;
  if (!labels::ParseStock(text.substr(0, end), stock).ok() && !labels::FindStock("avery-5160", stock).ok()) {
    std::abort();
  }
  std::vector<labels::LabelRequest> requests;
  for (std::size_t at = end + 1; at < text.size() && requests.size() < 200;) {
    const std::size_t next = std::min(text.find('\n', at), text.size());
    requests.push_back({std::string(text.substr(at, next - at)), "line"});
    at = next + 1;
  }
  labels::LabelOptions options;
  options.lines.classOnOneLine = size % 3 == 0;
  options.lines.deweyDigits = static_cast<int>(size % 5);
  options.tooBig = size % 2 == 0 ? labels::TooBig::kShrink : labels::TooBig::kLeaveOut;
  if (!shelfkey::callnumber::ReadPrefixes({}, options.prefixes).ok()) std::abort();
  std::string pdf;
  labels::LabelRun run;
  if (!labels::MakeLabels(requests, stock, options, pdf, run).ok()) std::abort();
  std::size_t printedProblems = 0;
  for (const labels::Problem& p : run.problems) printedProblems += p.printed ? 1 : 0;
  if (run.labels + run.problems.size() - printedProblems != requests.size()) std::abort();
  if (pdf.rfind("%PDF-", 0) != 0) std::abort();
  return 0;
}
