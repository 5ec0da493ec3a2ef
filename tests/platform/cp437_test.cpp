#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnel {
namespace {

TEST(Cp437Test, LiteralsReadAsTheyLook) {
  std::string_view banner = "█▓▒░ Finished ░▒▓█"_cp;  // a view that outlives the statement
  EXPECT_EQ(banner, "\xdb\xb2\xb1\xb0 Finished \xb0\xb1\xb2\xdb");
  EXPECT_EQ(std::string("┌─┐│└┘╔═╗║╚╝"_cp), "\xda\xc4\xbf\xb3\xc0\xd9\xc9\xcd\xbb\xba\xc8\xbc");
  EXPECT_EQ(std::string("∙·"_cp), "\xf9\xfa");
  EXPECT_EQ(std::string("plain"_cp), "plain");
  EXPECT_EQ(std::string_view(""_cp).size(), 0u);
}

TEST(Cp437Test, EveryCodeWithItsOwnGlyphRoundTrips) {
  for (int code = 1; code < 255; ++code) {
    auto c = static_cast<char>(code);
    std::string utf8 = Cp437ToUtf8(std::string(1, c));
    EXPECT_EQ(utf8, GlyphUtf8(static_cast<std::uint8_t>(code)));
    EXPECT_EQ(Utf8ToCp437(utf8), std::string(1, c)) << "code " << code;
  }
}

TEST(Cp437Test, GlyphsOfTheControlRangeAndTheEnds) {
  EXPECT_EQ(GlyphUtf8(0), " ");
  EXPECT_EQ(GlyphUtf8(255), " ");
  EXPECT_EQ(GlyphUtf8(1), "☺");
  EXPECT_EQ(GlyphUtf8(13), "♪");
  EXPECT_EQ(GlyphUtf8(27), "←");
  EXPECT_EQ(GlyphUtf8(127), "⌂");
  EXPECT_EQ(GlyphUtf8(219), "█");
  EXPECT_EQ(GlyphUtf8(249), "∙");
  EXPECT_EQ(GlyphUtf8(250), "·");
  EXPECT_EQ(Cp437ToUtf8(std::string("a\0b", 3)), "a b");
}

TEST(Cp437Test, TextWithoutAGlyphOrBrokenUtf8BecomesTheFallback) {
  EXPECT_EQ(Utf8ToCp437("a€b"), "a?b");  // no CP437 glyph
  EXPECT_EQ(Utf8ToCp437("x\xff"
                        "y",
                        '_'),
            "x_y");                                 // not UTF-8
  EXPECT_EQ(Utf8ToCp437("\xe2\x94"), "?");          // cut short
  EXPECT_EQ(Utf8ToCp437("tab\there"), "tab?here");  // a control code reaches nothing
  EXPECT_EQ(Utf8ToCp437("\xc2\xa0"), "\xff");       // no-break space is 255
  EXPECT_EQ(Utf8ToCp437("Ünïcode ½"),
            "\x9an\x8b"
            "code \xab");
}

}  // namespace
}  // namespace quarnel
