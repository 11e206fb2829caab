#include "marc/charset.h"

#ifdef SHELFKEY_YAZ_LIBRARY
#include <yaz/yaz-iconv.h>
#endif

#include "base/dynlib.h"
#include "text/utf8.h"

#include <cstring>

namespace shelfkey::marc {
namespace {

// Bytes that MARC-8 never uses: C1 controls other than its non-sort marks
// and joiners (0x88, 0x89, 0x8D, 0x8E), 0xA0 and 0xFF.
bool UnusedInMarc8(unsigned char c) {
  return (c >= 0x80 && c <= 0x87) || (c >= 0x8A && c <= 0x8C) || (c >= 0x8F && c <= 0xA0) || c == 0xFF;
}

// The length of the MARC-8 escape sequence at the start of text (which
// begins with ESC), or 0 when it is not one that MARC-8 defines. Only these
// reach the converter, which does not cope with others.
std::size_t EscapeLength(std::string_view text) {
  auto finalOf = [](char c, bool multibyte) {
    return multibyte ? c == '1' : std::strchr("BE23456NQSbgps", c) != nullptr && c != '\0';
  };
  if (text.size() < 2) return 0;
  const char c = text[1];
  if (c == 'g' || c == 'b' || c == 'p' || c == 's') return 2;  // Greek symbols, subscripts, superscripts, ASCII
  std::size_t at = 1;
  bool multibyte = false;
  if (text[at] == '$') {
    multibyte = true;
    ++at;
    if (at < text.size() && (text[at] == '1')) return at + 1;  // ESC $ 1: CJK into G0
  }
  if (at >= text.size() || std::strchr("(,)-", text[at]) == nullptr || text[at] == '\0') return 0;
  ++at;
  if (at + 1 < text.size() && text[at] == '!' && text[at + 1] == 'E') return at + 2;  // extended Latin
  return at < text.size() && finalOf(text[at], multibyte) ? at + 1 : 0;
}

#ifdef SHELFKEY_YAZ_LIBRARY
// YAZ's converter, loaded when the first MARC-8 text outside ASCII needs
// it: most records never do, and loading YAZ with the libraries that it
// needs would add milliseconds to every start of the program.
struct Yaz {
  decltype(&yaz_iconv_open) open = nullptr;
  decltype(&yaz_iconv) convert = nullptr;
  decltype(&yaz_iconv_error) error = nullptr;
  decltype(&yaz_iconv_close) close = nullptr;
  std::string failure;  // why it could not be loaded
};

const Yaz& LoadYaz() {
  static const Yaz yaz = [] {
    Yaz y;
    std::string why;
    cutter::dynlib::Handle library = cutter::dynlib::Open(SHELFKEY_YAZ_LIBRARY, &why, cutter::dynlib::Binding::kLazy);
    if (library == nullptr) {
      y.failure = "cannot load YAZ, which decodes MARC-8: " + why;
      return y;
    }
    using cutter::dynlib::SymbolAs;
    y.open = SymbolAs<decltype(&yaz_iconv_open)>(library, "yaz_iconv_open");
    y.convert = SymbolAs<decltype(&yaz_iconv)>(library, "yaz_iconv");
    y.error = SymbolAs<decltype(&yaz_iconv_error)>(library, "yaz_iconv_error");
    y.close = SymbolAs<decltype(&yaz_iconv_close)>(library, "yaz_iconv_close");
    if (!y.open || !y.convert || !y.error || !y.close) {
      y = Yaz{};
      y.failure = "cannot load YAZ, which decodes MARC-8: " SHELFKEY_YAZ_LIBRARY " lacks its converter";
    }
    return y;  // the library stays loaded until the program ends
  }();
  return yaz;
}
#else
// A build without YAZ.
struct Yaz {
  std::size_t (*convert)(yaz_iconv_struct*, char**, std::size_t*, char**, std::size_t*) = nullptr;
  int (*error)(yaz_iconv_struct*) = nullptr;
  void (*close)(yaz_iconv_struct*) = nullptr;
  yaz_iconv_struct* (*open)(const char*, const char*) = nullptr;
  std::string failure = "this build has no MARC-8 decoder";
};
const Yaz& LoadYaz() {
  static const Yaz yaz;
  return yaz;
}
constexpr int YAZ_ICONV_E2BIG = 1;
#endif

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

TextDecoder::TextDecoder() = default;

TextDecoder::~TextDecoder() {
  if (marc8_ != nullptr) LoadYaz().close(marc8_);
}

bool TextDecoder::OpenMarc8() {
  if (marc8_ != nullptr) return true;
  if (!failure_.empty()) return false;
  const Yaz& yaz = LoadYaz();
  if (yaz.open != nullptr) marc8_ = yaz.open("utf-8", "marc8");
  if (marc8_ == nullptr) failure_ = yaz.failure.empty() ? "YAZ has no converter from MARC-8" : yaz.failure;
  return marc8_ != nullptr;
}

std::string TextDecoder::ToUtf8(std::string_view text, Charset charset, std::size_t& invalid) {
  if (charset == Charset::kMarc8 && PlainAscii(text)) return std::string(text);
  if (charset == Charset::kMarc8 && !OpenMarc8()) {
    invalid += text.size();  // nothing can be read without the converter
    return std::string();
  }
  if (charset == Charset::kUtf8) {
    std::size_t at = 0;
    for (char32_t code = 0; at < text.size();) {
      const std::size_t n = cutter::text::NextCodePoint(text.substr(at), code);
      if (n == 0) break;
      at += n;
    }
    if (at == text.size()) return std::string(text);  // valid as it stands
    std::size_t bad = 0;
    std::string out = cutter::text::EncodeUtf8(cutter::text::DecodeUtf8(text, &bad));
    invalid += bad;
    return out;
  }
  // An escape that MARC-8 does not define is left out.
  std::string clean;
  clean.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\x1B') {
      clean += text[i];
      continue;
    }
    const std::size_t n = EscapeLength(text.substr(i));
    if (n == 0) {
      ++invalid;
      continue;
    }
    clean.append(text.substr(i, n));
    i += n - 1;
  }
  const Yaz& yaz = LoadYaz();
  // At most four bytes of UTF-8 for each byte, and room for what a flush writes.
  std::string out(clean.size() * 4 + 16, '\0');
  char* in = clean.data();
  std::size_t inLeft = clean.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (yaz.convert(marc8_, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (yaz.error(marc8_) == YAZ_ICONV_E2BIG) break;
    // A byte that cannot be decoded is left out, and decoding goes on after it.
    ++in;
    --inLeft;
    ++invalid;
  }
  yaz.convert(marc8_, nullptr, nullptr, &o, &outLeft);  // flushes, and starts the next text afresh
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

}  // namespace shelfkey::marc
