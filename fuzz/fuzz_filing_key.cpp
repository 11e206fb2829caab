// Any bytes as a heading: the key is always well formed, and the routine
// never reads past the heading's zero (AddressSanitizer checks the copy).
// The same for the LC filing form and its Cutter: capitals, digits and single
// spaces; a capital and one or two digits 2-9 after a full stop.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shelfkey/filing_key.h"
#include "shelfkey/lc_cutter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> heading(data, data + size);
  heading.push_back('\0');
  shelfkey::FilingKey key;
  const std::size_t n = shelfkey::MakeFilingKey(heading.data(), key);
  if (n < 1 || n > shelfkey::kFilingKeyMaxLength || std::strlen(key) != n) std::abort();
  if (key[0] < 'A' || key[0] > 'Z') std::abort();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = key[i];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    if (!ok || (c == ' ' && i > 0 && key[i - 1] == ' ')) std::abort();
  }
  // Only a key that the digit rule cut to 63 characters may end in a space.
  if (key[n - 1] == ' ' && (n != shelfkey::kFilingKeyMaxLength || std::strncmp(key, "A ", 2) != 0)) {
    std::abort();
  }

  const std::string form = shelfkey::lc::FilingForm(heading.data());
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = form[i];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
    const bool edge = i == 0 || i + 1 == form.size();
    if (!ok || (c == ' ' && (edge || form[i - 1] == ' '))) std::abort();
  }
  const std::string cutter = shelfkey::lc::Cutter(form);
  if (form.empty() != cutter.empty()) std::abort();
  if (!cutter.empty()) {
    if (cutter.size() < 3 || cutter.size() > shelfkey::lc::kCutterMaxLength || cutter[0] != '.') std::abort();
    if (cutter[1] < 'A' || cutter[1] > 'Z') std::abort();
    for (std::size_t i = 2; i < cutter.size(); ++i) {
      if (cutter[i] < (cutter == ".A15" && i == 2 ? '1' : '2') || cutter[i] > '9') std::abort();
    }
  }
  return 0;
}
