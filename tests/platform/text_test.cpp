#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace quarnel {
namespace {

TEST(RepeatCharTest, CountsZeroOrLessAreEmptyAndAbove80GiveOneCharacter) {
  struct Case {
    int count;
    std::string expected;
  } cases[] = {
      {-5, ""}, {0, ""}, {1, "*"}, {3, "***"}, {80, std::string(80, '*')}, {81, "*"}, {1000, "*"},
  };
  for (const auto& c : cases) EXPECT_EQ(RepeatChar(c.count, '*'), c.expected) << c.count;
}

TEST(FitTest, PadsWithTheFillOrCutsToTheFirstCharacters) {
  struct Case {
    std::string text;
    int width;
    std::string left, right;
  } cases[] = {
      {"abc", 6, "abc...", "...abc"},
      {"abc", 3, "abc", "abc"},
      {"abcdef", 4, "abcd", "abcd"},  // both keep the first characters
      {"", 2, "..", ".."},
      {"abc", 0, "", ""},
      {"abc", -2, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitLeft(c.text, c.width, '.'), c.left) << c.text << " " << c.width;
    EXPECT_EQ(FitRight(c.text, c.width, '.'), c.right) << c.text << " " << c.width;
  }
}

TEST(NumTextTest, RightAlignsToAtLeastTheWidthAndNeverCuts) {
  struct Case {
    std::int32_t value;
    int width;
    std::string expected;
  } cases[] = {
      {42, 5, "   42"},  {42, 2, "42"},          {42, 1, "42"},       {12345, 3, "12345"},
      {7, 0, "7"},       {7, -3, "7"},           {0, 3, "  0"},       {-5, 4, "  -5"},
      {-123, 2, "-123"}, {-32768, 7, " -32768"}, {32767, 0, "32767"}, {INT32_MIN, 0, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumText(c.value, c.width), c.expected) << c.value;
}

TEST(LongTextTest, IsTheDecimalTextWithoutPadding) {
  EXPECT_EQ(LongText(0), "0");
  EXPECT_EQ(LongText(-17), "-17");
  EXPECT_EQ(LongText(INT32_MAX), "2147483647");
  EXPECT_EQ(LongText(INT32_MIN), "-2147483648");
}

TEST(UpperTextTest, ChangesOnlyAToZ) {
  EXPECT_EQ(UpperText("abc XYZ 09 _-{}"), "ABC XYZ 09 _-{}");
  // CP437 letters above 127 stay as they are.
  EXPECT_EQ(UpperText("\x81\xa4z"), "\x81\xa4Z");
}

TEST(PositionsTest, LastPosAndFirstCapital) {
  EXPECT_EQ(LastPos('\\', "C:\\DIR\\FILE"), 7);
  EXPECT_EQ(LastPos('a', "a"), 1);
  EXPECT_EQ(LastPos('x', "abc"), 0);
  EXPECT_EQ(LastPos('x', ""), 0);

  EXPECT_EQ(FirstCapitalPos(" quit Now"), 7);
  EXPECT_EQ(FirstCapital(" quit Now"), 'N');
  EXPECT_EQ(FirstCapitalPos("Z"), 1);
  EXPECT_EQ(FirstCapitalPos("no capitals 123 \x80"), 0);
  EXPECT_EQ(FirstCapital("no capitals"), '\0');
  EXPECT_EQ(FirstCapital(""), '\0');
}

TEST(TrimTrailingTest, RemovesTrailingSpacesOnly) {
  EXPECT_EQ(TrimTrailing("NAME    "), "NAME");
  EXPECT_EQ(TrimTrailing("  in side  "), "  in side");
  EXPECT_EQ(TrimTrailing("tab\t"), "tab\t");
  EXPECT_EQ(TrimTrailing("    "), "");
  EXPECT_EQ(TrimTrailing(""), "");
}

}  // namespace
}  // namespace quarnel
