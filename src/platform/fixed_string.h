// Fixed-capacity strings as stored in records: a length byte followed by `capacity`
// character bytes, the positions after the text filled with spaces. FixedText holds one
// in a record as a plain value; the span functions read and write one in a record's bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quarnel {

// A text of at most N characters, kept as it is stored: its length and N characters, those
// past the length always spaces. So two are equal exactly when their texts are, byte for
// byte, and copying, comparing or storing one is a copy of N + 1 bytes.
template <std::size_t N>
class FixedText {
  static_assert(N <= 255, "the length is one byte");

 public:
  constexpr FixedText() = default;  // the empty text
  // The text cut to N characters.
  constexpr FixedText(std::string_view text) { Assign(text, std::min(text.size(), N)); }
  constexpr FixedText(const char* text) : FixedText(std::string_view(text)) {}

  // The text cut to N characters and padded with spaces to N.
  static constexpr FixedText Padded(std::string_view text) {
    FixedText padded;
    padded.AssignPadded(text);
    return padded;
  }
  constexpr void AssignPadded(std::string_view text) { Assign(text, N); }

  // The text as a record stores it: `length` of the N characters at `chars`, a length above
  // N read as N. The characters after the length are not part of it.
  static constexpr FixedText Stored(std::size_t length, const char* chars) {
    return FixedText(std::string_view(chars, std::min(length, N)));
  }

  constexpr std::size_t size() const { return length_; }
  // The N characters: the text, then spaces.
  constexpr const char* data() const { return chars_.data(); }
  constexpr operator std::string_view() const { return {chars_.data(), length_}; }

  friend constexpr bool operator==(const FixedText&, const FixedText&) = default;
  friend constexpr bool operator==(const FixedText& a, std::string_view b) {
    return std::string_view(a) == b;
  }
  // Without it a literal would convert as well to either of the others.
  friend constexpr bool operator==(const FixedText& a, const char* b) {
    return std::string_view(a) == std::string_view(b);
  }

 private:
  static constexpr std::array<char, N> Spaces() {
    std::array<char, N> spaces{};
    spaces.fill(' ');
    return spaces;
  }
  // Keeps the text cut to N, spaces after it, and a length of at least its size.
  constexpr void Assign(std::string_view text, std::size_t length) {
    const auto end = std::copy_n(text.begin(), std::min(text.size(), N), chars_.begin());
    std::fill(end, chars_.end(), ' ');
    length_ = static_cast<std::uint8_t>(length);
  }

  std::uint8_t length_ = 0;
  std::array<char, N> chars_ = Spaces();
};

// Reads the string at out[0 .. capacity]; a stored length above the capacity is read as
// the capacity.
std::string ReadFixedString(std::span<const std::uint8_t> field, std::size_t capacity);
// Writes text (cut to capacity) with its length byte and space padding into
// field[0 .. capacity].
void WriteFixedString(std::span<std::uint8_t> field, std::size_t capacity, std::string_view text);

std::int16_t ReadInt16(std::span<const std::uint8_t> bytes, std::size_t offset);
void WriteInt16(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value);

}  // namespace quarnel
