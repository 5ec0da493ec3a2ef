#include "platform/cp437.h"

namespace quarnel {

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

std::string GlyphUtf8(std::uint8_t code) {
  std::string out;
  AppendUtf8(out, kCp437ToUnicode[code]);
  return out;
}

}  // namespace quarnel
