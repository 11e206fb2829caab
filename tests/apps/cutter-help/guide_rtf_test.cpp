#include "guide_rtf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace cutter::win32 {
namespace {

TEST(GuideToRtf, HeadingsParagraphsListsAndInlineStyles) {
  const Guide g = GuideToRtf(
      "<html><head><title>Cutter Help</title></head><body>\n"
      "<h1>Cutter</h1>\n<p>Type a <b>heading</b>,\n   an <i>author</i> or <tt>Sco355</tt>.</p>\n"
      "<ul><li>one</li><li>two</li></ul><dl><dt>Term</dt><dd>Meaning</dd></dl></body></html>");
  EXPECT_EQ(g.title, "Cutter Help");
  EXPECT_NE(g.rtf.find("{\\b\\fs32 Cutter}"), std::string::npos) << g.rtf;
  EXPECT_NE(g.rtf.find("Type a {\\b heading}, an {\\i author} or {\\f1 Sco355}."), std::string::npos) << g.rtf;
  EXPECT_NE(g.rtf.find("\\bullet\\tab one"), std::string::npos) << g.rtf;
  EXPECT_NE(g.rtf.find("{\\b Term}"), std::string::npos) << g.rtf;
  EXPECT_EQ(g.rtf.find("Cutter Help"), std::string::npos) << "the title is not body text";
  EXPECT_EQ(g.rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_EQ(g.rtf.back(), '}');
}

TEST(GuideToRtf, EscapesAndCharacterReferences) {
  const Guide g = GuideToRtf("<p>a\\b {c} &amp; &lt;x&gt; &#233;&#xE9; \xC5\x81\xC3\xB3" "d\xC5\xBA &bogus; \xF0\x9F\x93\x9A</p>");
  EXPECT_NE(g.rtf.find("a\\\\b \\{c\\} & <x> \\u233?\\u233? \\u321?\\u243?d\\u378? &bogus; \\u-10179?\\u-8998?"),
            std::string::npos)
      << g.rtf;
}

TEST(GuideToRtf, AnchorsCountTheControlsCharacters) {
  // "Ab" + paragraph end + bullet and tab: the anchor's text starts at 5.
  const Guide g = GuideToRtf("<p>Ab</p><ul><li><a name=\"here\"></a>x</li></ul><a name='start'></a>");
  EXPECT_EQ(g.anchors.at("here"), 5);
  EXPECT_EQ(g.anchors.count("start"), 1u);
}

TEST(GuideToRtf, TheUserGuideHasItsTopic) {
  std::ifstream in(HELP_FILE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_FALSE(text.str().empty()) << HELP_FILE;
  const Guide g = GuideToRtf(text.str());
  EXPECT_EQ(g.title, "Cutter Help");
  ASSERT_EQ(g.anchors.count("context-0x20067"), 1u);
  EXPECT_EQ(g.anchors.at("context-0x20067"), 0);
  EXPECT_EQ(g.rtf.find('<'), std::string::npos) << "no tag is left in the text";
}

}  // namespace
}  // namespace cutter::win32
