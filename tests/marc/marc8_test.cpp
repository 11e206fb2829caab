// Our MARC-8 decoder against YAZ's converter, which its tables come from:
// every code of every character set, designated into G0 and into G1, alone
// and before a letter; the bytes outside the sets; and many texts of mixed
// sets, marks and escapes, as records hold them.
#include <gtest/gtest.h>
#include <yaz/yaz-iconv.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "marc/charset.h"

namespace shelfkey::marc {
namespace {

// What YAZ gives for a text, as the program used to ask it (a converter of
// its own each time, a byte that it rejects left out and counted).
struct YazText {
  std::string text;
  std::size_t invalid = 0;
  bool operator==(const YazText&) const = default;
};

// Nothing when YAZ reads past the end of the text, as it does when the text
// ends in a combining mark with another set than ASCII in G0.
std::optional<YazText> Yaz(const std::string& input) {
  yaz_iconv_t cd = yaz_iconv_open("utf-8", "marc8");
  std::string in = input;
  std::string out(in.size() * 8 + 64, '\0');
  char* i = in.data();
  std::size_t il = in.size();
  char* o = out.data();
  std::size_t ol = out.size();
  YazText got;
  bool ran = false;
  while (il > 0 && !ran) {
    if (yaz_iconv(cd, &i, &il, &o, &ol) != static_cast<std::size_t>(-1)) break;
    ran = i > in.data() + in.size() || il > in.size() || yaz_iconv_error(cd) == YAZ_ICONV_E2BIG;
    ++i;
    --il;
    ++got.invalid;
  }
  if (!ran) yaz_iconv(cd, nullptr, nullptr, &o, &ol);
  yaz_iconv_close(cd);
  if (ran) return std::nullopt;
  out.resize(static_cast<std::size_t>(o - out.data()));
  got.text = out;
  return got;
}

YazText Ours(const std::string& input) {
  TextDecoder decoder;
  YazText got;
  got.text = decoder.ToUtf8(input, Charset::kMarc8, got.invalid);
  return got;
}

std::string Shown(const std::string& bytes) {
  std::string out;
  char hex[5];
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  return out;
}

struct Designation {
  std::string g0, g1;  // the escapes into G0 and into G1 (none: only G0)
  bool wide = false;
};
const std::vector<Designation> kSets = {
    {"\x1B(B", ""},      {"\x1B(E", "\x1B)E"}, {"\x1B(2", "\x1B)2"}, {"\x1B(3", "\x1B)3"},
    {"\x1B(4", "\x1B)4"}, {"\x1B(N", "\x1B)N"}, {"\x1B(Q", "\x1B)Q"}, {"\x1B(S", "\x1B)S"},
    {"\x1Bg", ""},       {"\x1B" "b", ""},     {"\x1Bp", ""},        {"\x1B$1", "\x1B$)1", true},
};

TEST(Marc8, EveryCodeOfEverySetAsYazGivesIt) {
  std::size_t checked = 0;
  for (const Designation& set : kSets) {
    for (const bool high : {false, true}) {
      const std::string& escape = high ? set.g1 : set.g0;
      if (escape.empty()) continue;
      auto check = [&](const std::string& code) {
        for (const std::string& after : {std::string(), std::string("\x1B(Ba")}) {
          const std::string text = escape + code + after;
          const std::optional<YazText> yaz = Yaz(text);
          if (!yaz) continue;  // a mark at the end, which YAZ reads past
          ASSERT_EQ(Ours(text), *yaz) << Shown(text) << ": ours " << Shown(Ours(text).text) << ", YAZ "
                                      << Shown(yaz->text);
          ++checked;
        }
      };
      const unsigned char top = high ? 0x80 : 0;
      for (unsigned a = 0x21; a <= 0x7E; ++a) {
        if (!set.wide) {
          check(std::string(1, static_cast<char>(a | top)));
          continue;
        }
        for (unsigned b = 0x21; b <= 0x7E; ++b) {
          for (unsigned c = 0x21; c <= 0x7E; c += high ? 7 : 1) {  // all of G0; a seventh in G1
            check(std::string{static_cast<char>(a | top), static_cast<char>(b | top), static_cast<char>(c | top)});
          }
        }
      }
    }
  }
  // The bytes outside the sets, in the default sets.
  for (unsigned byte = 0; byte <= 0xFF; ++byte) {
    if (byte == 0x1B || (byte >= 0x21 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE)) continue;
    const std::string text = "a" + std::string(1, static_cast<char>(byte)) + "b";
    EXPECT_EQ(Ours(text), Yaz(text).value_or(YazText{"(YAZ read past the end)", 0})) << Shown(text);
  }
  EXPECT_GT(checked, 1000000u);
}

// Texts of several sets, marks before their letters, spaces and the
// non-sort and joiner controls, as records hold them. Left out: texts that
// end in a combining mark after an escape sequence, where YAZ reads past
// the end of the text and gives what it finds there.
TEST(Marc8, MixedTextsAsYazGivesThem) {
  std::mt19937 engine(20261212);
  auto random = [&] { return static_cast<unsigned>(engine()); };
  std::size_t compared = 0;
  for (int n = 0; n < 30000; ++n) {
    std::string text;
    std::size_t g0 = 0, g1 = 1;
    bool escaped = false;
    // The non-sort and joiner controls go with the default G1, and never in a
    // text with East Asian characters (YAZ reads those otherwise after them).
    const bool controls = random() % 2 == 1;
    const int length = static_cast<int>(random() % 12) + 1;
    for (int k = 0; k < length; ++k) {
      const unsigned what = random() % 10;
      if (what == 0) {
        const std::size_t s = random() % (kSets.size() - (controls ? 1 : 0));
        if (random() % 2 == 1 && !kSets[s].g1.empty()) {
          text += kSets[s].g1;
          g1 = s;
        } else {
          text += kSets[s].g0;
          g0 = s;
        }
        escaped = true;
      } else if (what == 1) {
        text += ' ';
      } else if (what == 2 && g1 == 1 && controls) {
        text += "\x88\x89\x8D\x8E"[random() % 4];
      } else {
        const bool high = random() % 2 == 1;
        const Designation& set = kSets[high ? g1 : g0];
        const unsigned top = high ? 0x80 : 0;
        const int bytes = set.wide ? 3 : 1;
        for (int b = 0; b < bytes; ++b) text += static_cast<char>((0x21 + random() % 94) | top);
      }
    }
    const YazText ours = Ours(text);
    const auto last = static_cast<unsigned char>(text.back());
    const bool endsInMark = ours.invalid > 0 && last != 0x1B && !(last >= 0x21 && last <= 0x7E && g0 == 0);
    if (escaped && endsInMark) continue;
    const std::optional<YazText> yaz = Yaz(text);
    ASSERT_TRUE(yaz.has_value()) << Shown(text);
    ASSERT_EQ(ours, *yaz) << Shown(text) << ": ours " << Shown(ours.text) << ", YAZ " << Shown(yaz->text);
    ++compared;
  }
  EXPECT_GT(compared, 20000u);
}

}  // namespace
}  // namespace shelfkey::marc
