// Code page 437: the one table between the program's byte strings and Unicode, and the
// compile-time helper that lets literal texts be written in the code as they look on the
// screen: "█▓▒░ Finished ░▒▓█"_cp is the CP437 byte string of that text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel {

// The glyph each code shows as. 0 and 255 show as a space; 1-31 and 127 are the PC's
// graphic glyphs, so no byte ever reaches a terminal as a control code.
inline constexpr char32_t kCp437ToUnicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 32-39
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 40-47
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 48-55
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 56-63
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 64-71
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 72-79
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 80-87
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 88-95
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 96-103
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104-111
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112-119
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120-127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,  // 248-255
};

// The code whose glyph is `u`, or -1 when none is. Plain ASCII maps to itself; U+00A0
// maps to 255.
constexpr int Cp437FromUnicode(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  if (u == 0x00A0) return 255;
  for (int c = 128; c < 255; ++c)
    if (kCp437ToUnicode[c] == u) return c;
  for (int c = 1; c < 32; ++c)
    if (kCp437ToUnicode[c] == u) return c;
  if (u == 0x2302) return 127;
  return -1;
}

// UTF-8 <-> CP437 for runtime text: file names from the system, screen rows for tests.
// Bytes that are not valid UTF-8, and characters without a glyph, become `fallback`.
std::string Utf8ToCp437(std::string_view utf8, char fallback = '?');
std::string Cp437ToUtf8(std::string_view cp437);
// The code point as UTF-8, appended to `out` (any string of char).
template <class String>
void AppendUtf8(String& out, char32_t u) {
  const auto put = [&out](char32_t v) { out.push_back(static_cast<char>(v)); };
  if (u < 0x80) {
    put(u);
  } else if (u < 0x800) {
    put(0xC0 | (u >> 6));
    put(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    put(0xE0 | (u >> 12));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  } else {
    put(0xF0 | (u >> 18));
    put(0x80 | ((u >> 12) & 0x3F));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  }
}
// Cp437ToUtf8, appended to `out` (any string of char, a JSON document's among them).
template <class String>
void AppendCp437AsUtf8(String& out, std::string_view cp437) {
  for (const char c : cp437) AppendUtf8(out, kCp437ToUnicode[static_cast<unsigned char>(c)]);
}
// One code's glyph as UTF-8.
std::string GlyphUtf8(std::uint8_t code);

namespace detail {

// Decodes one UTF-8 sequence at s[i]; advances i. Returns U+FFFD for a malformed one.
constexpr char32_t DecodeUtf8(const char* s, std::size_t n, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  if (extra < 0) {
    ++i;
    return 0xFFFD;
  }
  char32_t u = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  ++i;
  for (int k = 0; k < extra; ++k) {
    if (i >= n || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    u = (u << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    ++i;
  }
  return u;
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

}  // namespace detail

// A CP437 text made at compile time; converts to std::string_view and std::string.
template <std::size_t N>
struct Cp437Literal {
  char data[N]{};
  std::size_t size = 0;
  constexpr operator std::string_view() const { return {data, size}; }
  operator std::string() const { return std::string(data, size); }
  std::string str() const { return std::string(data, size); }
};

namespace detail {

template <Utf8Literal L>
consteval auto MakeCp437Literal() {
  constexpr std::size_t n = sizeof(L.bytes) - 1;  // without the terminating NUL
  Cp437Literal<n + 1> out{};
  std::size_t i = 0;
  while (i < n) {
    char32_t u = DecodeUtf8(L.bytes, n, i);
    int code = Cp437FromUnicode(u);
    if (code < 0) throw "character without a CP437 glyph in a _cp literal";
    out.data[out.size++] = static_cast<char>(code);
  }
  return out;
}

// One object per distinct literal, so a std::string_view taken from a _cp literal never
// points into a temporary.
template <Utf8Literal L>
inline constexpr auto kCp437Literal = MakeCp437Literal<L>();

}  // namespace detail

template <detail::Utf8Literal L>
consteval const auto& operator""_cp() {
  return detail::kCp437Literal<L>;
}

}  // namespace quarnel
