#include "charset.h"

#include <yaz/yaz-iconv.h>

#include "utf8.h"

namespace shelfkey::marc {
namespace {

// Bytes that MARC-8 never uses: C1 controls other than its non-sort marks
// and joiners (0x88, 0x89, 0x8D, 0x8E), 0xA0 and 0xFF.
bool UnusedInMarc8(unsigned char c) {
  return (c >= 0x80 && c <= 0x87) || (c >= 0x8A && c <= 0x8C) || (c >= 0x8F && c <= 0xA0) || c == 0xFF;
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
    const std::size_t n = cutter::text::NextCodePoint(body.substr(i), code);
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

TextDecoder::TextDecoder() : marc8_(yaz_iconv_open("utf-8", "marc8")) {}

TextDecoder::~TextDecoder() {
  if (marc8_ != nullptr) yaz_iconv_close(marc8_);
}

std::string TextDecoder::ToUtf8(std::string_view text, Charset charset, std::size_t& invalid) {
  if (charset == Charset::kUtf8 || marc8_ == nullptr) {
    std::size_t bad = 0;
    std::string out = cutter::text::EncodeUtf8(cutter::text::DecodeUtf8(text, &bad));
    invalid += bad;
    return out;
  }
  // At most four bytes of UTF-8 for each byte, and room for what a flush writes.
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (yaz_iconv(marc8_, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (yaz_iconv_error(marc8_) == YAZ_ICONV_E2BIG) break;
    // A byte that cannot be decoded is left out, and decoding goes on after it.
    ++in;
    --inLeft;
    ++invalid;
  }
  yaz_iconv(marc8_, nullptr, nullptr, &o, &outLeft);  // flushes, and starts the next text afresh
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

}  // namespace shelfkey::marc
