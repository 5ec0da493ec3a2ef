#include "platform/fixed_string.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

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
