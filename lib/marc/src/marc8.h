// MARC-8 decoded by this program, with the tables of each character set
// taken from YAZ's converter at build time: the same text as YAZ gives for
// every character, on every platform, without YAZ at run time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shelfkey::marc {

// One text (a field or subfield) of MARC-8, from the default sets (ASCII in
// G0, ANSEL in G1), in UTF-8. Escape sequences designate the other sets;
// combining marks, which precede their letter in MARC-8, follow it. invalid
// counts what could not be decoded and was left out: an escape sequence
// that MARC-8 does not define, a code that YAZ rejects, and the last of the
// combining marks at the end of the text that have no letter to go on.
std::string DecodeMarc8(std::string_view text, std::size_t& invalid);

}  // namespace shelfkey::marc
