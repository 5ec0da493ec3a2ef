#include "platform/fixed_string.h"

#include <algorithm>
#include <stdexcept>

namespace quarnel {

namespace {

void RequireBytes(std::size_t have, std::size_t need, const char* what) {
  if (have < need) throw std::out_of_range(what);
}

}  // namespace

std::string ReadFixedString(std::span<const std::uint8_t> field, std::size_t capacity) {
  RequireBytes(field.size(), capacity + 1, "ReadFixedString: field shorter than its capacity");
  const std::size_t length = std::min<std::size_t>(field[0], capacity);
  return std::string(reinterpret_cast<const char*>(field.data() + 1), length);
}

void WriteFixedString(std::span<std::uint8_t> field, std::size_t capacity, std::string_view text) {
  RequireBytes(field.size(), capacity + 1, "WriteFixedString: field shorter than its capacity");
  if (capacity > 255) throw std::out_of_range("WriteFixedString: capacity above 255");
  const std::size_t length = std::min(text.size(), capacity);
  field[0] = static_cast<std::uint8_t>(length);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), length, field.begin() + 1);
  const std::span<std::uint8_t> padding = field.subspan(1 + length, capacity - length);
  std::fill(padding.begin(), padding.end(), std::uint8_t{' '});
}

std::int16_t ReadInt16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  RequireBytes(bytes.size(), offset + 2, "ReadInt16: past the end of the bytes");
  const auto value = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  return static_cast<std::int16_t>(value);
}

void WriteInt16(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value) {
  RequireBytes(bytes.size(), offset + 2, "WriteInt16: past the end of the bytes");
  const auto bits = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::uint8_t>(bits & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
}

}  // namespace quarnel
