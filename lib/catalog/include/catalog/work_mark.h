// The work mark that follows an author mark: the first letter, in lower
// case, of the first filing word of the title (after its nonfiling
// characters), in the one filing form that titles are compared by
// (callnumber::TitleFilingForm).
#pragma once

#include <string_view>

namespace shelfkey::catalog {

// The work mark of a UTF-8 title, or '\0' when the title has no letter to give.
char WorkMark(std::string_view titleUtf8);

}  // namespace shelfkey::catalog
