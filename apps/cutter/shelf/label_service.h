// The dialog's spine labels: one call number's label as a PDF, set by the
// same code as the tool's labels command.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace cutter::shelf {

class LabelService : public platform::LabelPrinter {
 public:
  std::vector<platform::LabelSheet> Sheets() const override;
  shelfkey::Status Save(const std::string& callNumber, std::size_t sheet, int place, const std::string& path) override;
};

}  // namespace cutter::shelf
