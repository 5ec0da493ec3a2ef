// Fixed-capacity strings as stored in records: a length byte followed by `capacity`
// character bytes, the positions after the text filled with spaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quarnel {

// Reads the string at out[0 .. capacity]; a stored length above the capacity is read as
// the capacity.
std::string ReadFixedString(std::span<const std::uint8_t> field, std::size_t capacity);
// Writes text (cut to capacity) with its length byte and space padding into
// field[0 .. capacity].
void WriteFixedString(std::span<std::uint8_t> field, std::size_t capacity, std::string_view text);

std::int16_t ReadInt16(std::span<const std::uint8_t> bytes, std::size_t offset);
void WriteInt16(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value);

}  // namespace quarnel
