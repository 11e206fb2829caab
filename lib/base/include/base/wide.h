// UTF-8 to UTF-16 and back, for the Windows API's wide-character calls.
#pragma once

#include <string>

namespace shelfkey {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

}  // namespace shelfkey
