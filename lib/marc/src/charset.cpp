#include "marc/charset.h"

#include <algorithm>

#include "marc8.h"
#include "text/utf8.h"

namespace shelfkey::marc {
namespace {

// Bytes that MARC-8 never uses: C1 controls other than its non-sort marks
// and joiners (0x88, 0x89, 0x8D, 0x8E), 0xA0 and 0xFF.
bool UnusedInMarc8(unsigned char c) {
  return (c >= 0x80 && c <= 0x87) || (c >= 0x8A && c <= 0x8C) || (c >= 0x8F && c <= 0xA0) || c == 0xFF;
}

// Text that reads the same in MARC-8 and UTF-8: printable ASCII.
bool PlainAscii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

Charset DetectCharset(const Record& record, std::string_view bytes, std::string& warning) {
  if (record.CodingScheme() == 'a') return Charset::kUtf8;
  const std::string_view body = bytes.substr(std::min(bytes.size(), kLeaderSize));
  bool multibyte = false, unused = false, valid = true;
  for (std::size_t i = 0; i < body.size();) {
    const auto c = static_cast<unsigned char>(body[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    unused = unused || UnusedInMarc8(c);
    char32_t code = 0;
    const std::size_t n = shelfkey::text::NextCodePoint(body.substr(i), code);
    if (n == 0) {
      valid = false;
      ++i;
    } else {
      multibyte = true;
      i += n;
    }
  }
  if (multibyte && valid) {
    warning = "the leader says MARC-8, but the record's bytes are UTF-8: read as UTF-8";
    return Charset::kUtf8;
  }
  if (unused) {
    warning = "the leader says MARC-8, but the record holds bytes that MARC-8 does not use: read as UTF-8";
    return Charset::kUtf8;
  }
  return Charset::kMarc8;
}

std::string TextDecoder::ToUtf8(std::string_view text, Charset charset, std::size_t& invalid) {
  if (charset == Charset::kMarc8) return PlainAscii(text) ? std::string(text) : DecodeMarc8(text, invalid);
  std::size_t at = 0;
  for (char32_t code = 0; at < text.size();) {
    const std::size_t n = shelfkey::text::NextCodePoint(text.substr(at), code);
    if (n == 0) break;
    at += n;
  }
  if (at == text.size()) return std::string(text);  // valid as it stands
  std::size_t bad = 0;
  std::string out = shelfkey::text::EncodeUtf8(shelfkey::text::DecodeUtf8(text, &bad));
  invalid += bad;
  return out;
}

}  // namespace shelfkey::marc
