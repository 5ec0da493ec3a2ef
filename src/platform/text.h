// Text helpers over CP437 byte strings, shared by every part of the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel {

// count copies of ch; 0 (or less) gives the empty text, above 80 gives one character.
std::string RepeatChar(int count, char ch);
// The text left-aligned in exactly width characters: padded with fill or cut.
std::string FitLeft(std::string_view text, int width, char fill);
// The text right-aligned in exactly width characters: padded on the left with fill; a
// longer text is cut to its first width characters.
std::string FitRight(std::string_view text, int width, char fill);
// The decimal text of a 32-bit value, no padding.
std::string LongText(std::int32_t value);
// a..z made capitals; every other byte unchanged.
std::string UpperText(std::string_view text);
// Position (from 1) of the last ch in text, 0 when absent.
int LastPos(char ch, std::string_view text);
// Position (from 1) of the first A..Z in text, 0 when there is none.
int FirstCapitalPos(std::string_view text);
// That character, or '\0'.
char FirstCapital(std::string_view text);
// The decimal text right-aligned with spaces to at least width; never cut.
std::string NumText(std::int32_t value, int width);
// The text without its trailing spaces.
std::string TrimTrailing(std::string_view text);

}  // namespace quarnel
