#include "text/decompose.h"

#include <gtest/gtest.h>

#include <cstdint>

#if defined(CHECK_AGAINST_UTF8PROC)
#include <utf8proc.h>
#endif

namespace shelfkey::text {
namespace {

std::u32string Parts(char32_t c) {
  char32_t parts[kMaxDecomposition];
  return std::u32string(parts, Decompose(c, parts));
}

TEST(Decompose, KnownCharacters) {
  EXPECT_EQ(Parts(U'a'), U"a");
  EXPECT_EQ(Parts(U'\u00E9'), U"e\u0301");            // é
  EXPECT_EQ(Parts(U'\u1EA5'), U"a\u0302\u0301");      // ấ: fully decomposed
  EXPECT_EQ(Parts(U'\uFB01'), U"fi");                 // the ligature fi
  EXPECT_EQ(Parts(U'\u2007'), U" ");                  // figure space
  EXPECT_EQ(Parts(U'\u0141'), U"\u0141");             // Ł has none
  EXPECT_EQ(Parts(U'\uAC00'), U"\u1100\u1161");       // Hangul GA
  EXPECT_EQ(Parts(U'\uD7A3'), U"\u1112\u1175\u11C2"); // Hangul HIH
  EXPECT_EQ(Parts(U'\uFDFA').size(), kMaxDecomposition);  // the longest
  EXPECT_EQ(Parts(U'\U0010FFFF'), U"\U0010FFFF");
}

#if defined(CHECK_AGAINST_UTF8PROC)
// The table is the library's own answer for every code point.
TEST(Decompose, AgreesWithUtf8procEverywhere) {
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    utf8proc_int32_t parts[32];
    const utf8proc_ssize_t n =
        utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), parts, 32,
                                static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT), nullptr);
    ASSERT_GT(n, 0) << std::hex << static_cast<std::uint32_t>(c);
    std::u32string expected;
    for (utf8proc_ssize_t i = 0; i < n; ++i) expected += static_cast<char32_t>(parts[i]);
    ASSERT_EQ(Parts(c), expected) << "U+" << std::hex << static_cast<std::uint32_t>(c)
                                  << ": regenerate lib/text/src/decompositions.inc with make_decompositions";
  }
}
#endif

}  // namespace
}  // namespace shelfkey::text
