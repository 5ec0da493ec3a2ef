#include "platform/cp437.h"

namespace quarnel {

namespace {

void AppendUtf8(std::string& out, char32_t u) {
  auto put = [&out](unsigned v) { out.push_back(static_cast<char>(v)); };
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

}  // namespace

std::string Utf8ToCp437(std::string_view utf8, char fallback) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t u = detail::DecodeUtf8(utf8.data(), utf8.size(), i);
    int code = Cp437FromUnicode(u);
    out.push_back(code < 0 ? fallback : static_cast<char>(code));
  }
  return out;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 3);
  AppendCp437AsUtf8(out, cp437);
  return out;
}

void AppendCp437AsUtf8(std::string& out, std::string_view cp437) {
  for (char c : cp437) AppendUtf8(out, kCp437ToUnicode[static_cast<unsigned char>(c)]);
}

std::string GlyphUtf8(std::uint8_t code) {
  std::string out;
  AppendUtf8(out, kCp437ToUnicode[code]);
  return out;
}

}  // namespace quarnel
