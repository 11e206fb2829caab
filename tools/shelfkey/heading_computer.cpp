#include "heading_computer.h"

#include <string_view>

namespace shelfkey::cli {
bool IsAscii(const char* text, std::size_t n) {
  unsigned char any = 0;
  for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(text[i]);
  return any < 0x80;
}

namespace {

// A Latin letter (ANSEL's special letters included) or a digit: Greek,
// Cyrillic or CJK text leaves none, and the engine files it as empty.
bool Fileable(const char* bytes) {
  for (const char* p = bytes; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if ((c >= 0xA1 && c <= 0xA6) || c == 0xAC || c == 0xAD || (c >= 0xB1 && c <= 0xB6) || c == 0xB8 ||
        c == 0xBA || c == 0xBC || c == 0xBD) {
      return true;
    }
  }
  return false;
}

}  // namespace

HeadingComputer::Result HeadingComputer::Compute(const char* heading, std::size_t length) {
  // Preparation: ASCII, ANSEL and Latin-1 go to the engine as they are;
  // other UTF-8 is converted.
  const char* engine = heading;
  std::size_t invalid = 0;
  if (encoding_ == Encoding::kUtf8 && !IsAscii(heading, length)) {
    converted_ = cutter::text::ToEngineBytes(std::string_view(heading, length));
    invalid = converted_.invalidSequences;
    engine = converted_.bytes.c_str();
  }
  // Computation.
  const std::size_t keyLength = MakeFilingKey(engine, key_);
  std::size_t cutterLength = 0;
  if (table_ != nullptr) cutterLength = LookupText(which_, key_, table_->Find(key_), cutter_);
  return {key_, keyLength, cutter_, cutterLength, invalid, Fileable(engine)};
}

}  // namespace shelfkey::cli
