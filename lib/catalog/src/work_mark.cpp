#include "catalog/work_mark.h"

#include "shelfkey/filing_key.h"
#include "text/engine_text.h"

namespace shelfkey::catalog {

char WorkMark(std::string_view titleUtf8) {
  FilingKey key;
  bool fileable = false;
  MakeFilingKey(cutter::text::ToEngineBytes(titleUtf8).bytes.c_str(), key, fileable);
  // A title with nothing to file under (Greek, Cyrillic, punctuation) has
  // no mark: the key of nothing begins with a letter that is no part of it.
  if (!fileable) return '\0';
  for (const char* c = key; *c != '\0'; ++c) {
    if (*c >= 'A' && *c <= 'Z') return static_cast<char>(*c - 'A' + 'a');
  }
  return '\0';
}

}  // namespace shelfkey::catalog
