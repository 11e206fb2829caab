#include "catalog/work_mark.h"

#include "callnumber/rules.h"

namespace shelfkey::catalog {

char WorkMark(std::string_view titleUtf8) {
  // A title with nothing to file under (Greek, Cyrillic, punctuation) has no mark.
  const std::string letters = callnumber::WorkMarkLetters(callnumber::TitleFilingForm(titleUtf8, false));
  return letters.empty() ? '\0' : letters[0];
}

}  // namespace shelfkey::catalog
