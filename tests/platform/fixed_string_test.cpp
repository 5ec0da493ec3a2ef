#include "platform/fixed_string.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quarnel {
namespace {

std::string Bytes(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(FixedStringTest, WriteCutsPadsAndSetsTheLength) {
  struct Case {
    std::string_view text;
    std::string field;  // length byte, 8 characters, and one byte beyond the field
  };
  const Case cases[] = {
      {"ALPHA",
       "\x05"
       "ALPHA   "
       "#"},
      {"", std::string("\0", 1) + "        #"},
      {"EXACTLY8",
       "\x08"
       "EXACTLY8"
       "#"},
      {"TOOLONGNAME",
       "\x08"
       "TOOLONGN"
       "#"},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 10> field;
    field.fill('?');
    field[9] = '#';
    WriteFixedString(field, 8, c.text);
    EXPECT_EQ(Bytes(field), c.field) << c.text;
  }
}

TEST(FixedStringTest, ReadTakesTheLengthByteAndCapsIt) {
  struct Case {
    std::string field;
    std::string text;
  };
  const Case cases[] = {
      {"\x05"
       "ALPHA   ",
       "ALPHA"},
      {"\x03"
       "ALPHA   ",
       "ALP"},  // the padding and the rest are not part of it
      {std::string("\0", 1) + "ALPHA   ", ""},
      {"\x08"
       "ABCDEFGH",
       "ABCDEFGH"},
      {"\x09"
       "ABCDEFGH",
       "ABCDEFGH"},  // above the capacity: read as the capacity
      {"\xff"
       "ABCDEFGH",
       "ABCDEFGH"},
      {std::string("\x04"
                   "A\0\xff"
                   "B    ",
                   9),
       std::string("A\0\xff"
                   "B",
                   4)},
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.field.data());
    EXPECT_EQ(ReadFixedString({data, c.field.size()}, 8), c.text) << c.text;
  }
}

TEST(FixedStringTest, FieldsShorterThanTheCapacityAreRefused) {
  std::array<std::uint8_t, 8> field{};
  EXPECT_THROW(WriteFixedString(field, 8, "A"), std::out_of_range);
  EXPECT_THROW(ReadFixedString(field, 8), std::out_of_range);
}

// The text, its length, and the 8 characters kept: the text then spaces.
std::string Stored(const FixedText<8>& text) {
  return std::to_string(text.size()) + ":" + std::string(text.data(), 8);
}

TEST(FixedTextTest, KeepsTheTextCutToItsCapacityAndSpacesAfterIt) {
  struct Case {
    std::string_view text;
    std::string made, padded;  // by the constructor and by Padded
  };
  const Case cases[] = {
      {"", "0:        ", "8:        "},
      {"ALPHA", "5:ALPHA   ", "8:ALPHA   "},
      {"EXACTLY8", "8:EXACTLY8", "8:EXACTLY8"},
      {"TOOLONGNAME", "8:TOOLONGN", "8:TOOLONGN"},
      {"A  ", "3:A       ", "8:A       "},
      {std::string_view("A\0B", 3), std::string("3:A\0B     ", 10), std::string("8:A\0B     ", 10)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stored(FixedText<8>(c.text)), c.made) << c.text;
    EXPECT_EQ(Stored(FixedText<8>::Padded(c.text)), c.padded) << c.text;
    FixedText<8> reused("WXYZWXYZ");
    reused.AssignPadded(c.text);
    EXPECT_EQ(Stored(reused), c.padded) << c.text;
    EXPECT_EQ(std::string_view(FixedText<8>(c.text)), c.text.substr(0, 8)) << c.text;
  }
  EXPECT_EQ(Stored(FixedText<8>()), "0:        ");
}

TEST(FixedTextTest, StoredTakesTheLengthCappedAndNoCharacterAfterIt) {
  const std::pair<std::size_t, std::string> cases[] = {{0, "0:        "},
                                                       {3, "3:ABC     "},
                                                       {8, "8:ABCDEFGH"},
                                                       {9, "8:ABCDEFGH"},
                                                       {255, "8:ABCDEFGH"}};
  for (const auto& [length, stored] : cases)
    EXPECT_EQ(Stored(FixedText<8>::Stored(length, "ABCDEFGH")), stored) << length;
}

TEST(FixedTextTest, EqualExactlyWhenTheTextsAre) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"ALPHA", "ALPHA", true},
      {"ALPHA", "ALPHA ", false},
      {"", "", true},
      {"", " ", false},
      {"ALPHA", "ALPHB", false},
      {"TOOLONGNAME", "TOOLONGN", true},
      {"TOOLONGNAME", "TOOLONGNX", true},
  };
  for (const Case& c : cases) {
    const FixedText<8> a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(a == std::string_view(b), c.equal) << c.a << " / " << c.b;
  }
  // A padded text holds its spaces: it is not the text without them.
  EXPECT_FALSE(FixedText<8>::Padded("ALPHA") == FixedText<8>("ALPHA"));
  EXPECT_TRUE(FixedText<8>::Padded("ALPHA") == "ALPHA   ");
  EXPECT_TRUE(FixedText<8>("ALPHA") == std::string("ALPHA"));
  EXPECT_FALSE(FixedText<8>("ALPHA") == "ALPH");
}

TEST(FixedTextTest, IsAPlainValueOfItsStoredSize) {
  static_assert(sizeof(FixedText<15>) == 16);
  static_assert(std::is_trivially_copyable_v<FixedText<15>>);
  constexpr FixedText<4> text("AB");
  static_assert(text.size() == 2 && text == "AB");
}

TEST(Int16Test, LittleEndianSigned) {
  const std::pair<std::int16_t, std::string> cases[] = {
      {0, std::string("\0\0", 2)},
      {1, std::string("\x01\0", 2)},
      {4000, "\xa0\x0f"},
      {-1, "\xff\xff"},
      {32767, "\xff\x7f"},
      {-32768, std::string("\0\x80", 2)},
      {256, std::string("\0\x01", 2)},
  };
  for (const auto& [value, bytes] : cases) {
    std::array<std::uint8_t, 4> buffer{'a', 'b', 'c', 'd'};
    WriteInt16(buffer, 1, value);
    EXPECT_EQ(Bytes(buffer), "a" + bytes + "d") << value;
    EXPECT_EQ(ReadInt16(buffer, 1), value);
  }
  std::array<std::uint8_t, 3> short_buffer{};
  EXPECT_THROW(ReadInt16(short_buffer, 2), std::out_of_range);
  EXPECT_THROW(WriteInt16(short_buffer, 2, 1), std::out_of_range);
}

}  // namespace
}  // namespace quarnel
