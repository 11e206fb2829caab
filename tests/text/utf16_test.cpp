#include "text/utf16.h"

#include <gtest/gtest.h>

namespace shelfkey::text {
namespace {

TEST(Utf16Positions, PairsAreOneCharacterAndLoneSurrogatesOneEach) {
  // "a", U+1D11E (a pair), "b", a lone high surrogate, "c", a lone low surrogate.
  const std::u16string text = u"a\U0001D11Eb\xD834" u"c\xDD1E";
  ASSERT_EQ(text.size(), 7u);
  const struct {
    std::size_t units, characters;
  } cases[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToCharacters(text, c.units), c.characters) << c.units;
    EXPECT_EQ(CharactersToUtf16(text, c.characters), c.units) << c.characters;
  }
  // Inside a pair, the pair counts as begun; past the end, the end.
  EXPECT_EQ(Utf16ToCharacters(text, 2), 2u);
  EXPECT_EQ(Utf16ToCharacters(text, 99), 6u);
  EXPECT_EQ(CharactersToUtf16(text, 99), 7u);
  EXPECT_EQ(CharactersToUtf16(u"", 3), 0u);
}

}  // namespace
}  // namespace shelfkey::text
