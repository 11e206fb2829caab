// A record's text in UTF-8: MARC-8 decoded (escape sequences of one to
// three bytes, combining marks moved after their letters; each character as
// YAZ's converter gives it, from tables made from YAZ at build time), UTF-8
// checked. Which of the two a record holds is what its
// leader says, unless its bytes say otherwise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "marc/iso2709.h"

namespace shelfkey::marc {

enum class Charset { kMarc8, kUtf8 };

// The record's character set. A leader that says MARC-8 over bytes that are
// valid multi-byte UTF-8, or that MARC-8 does not use, gives UTF-8 and a
// warning.
Charset DetectCharset(const Record& record, std::string_view bytes, std::string& warning);

class TextDecoder {
 public:
  // One field's or subfield's text in UTF-8. MARC-8 starts each text in its
  // default sets (ASCII and ANSEL). invalid counts the bytes that could not
  // be decoded and were left out (MARC-8) or replaced by U+FFFD (UTF-8).
  std::string ToUtf8(std::string_view text, Charset charset, std::size_t& invalid);

  // Why text cannot be decoded on this system; empty, since MARC-8 needs
  // nothing outside the program (kept for the reports that say it).
  const std::string& Failure() const { return failure_; }

 private:
  std::string failure_;
};

}  // namespace shelfkey::marc
