#include "platform/text.h"

#include <algorithm>

namespace quarnel {

std::string RepeatChar(int count, char ch) {
  if (count <= 0) return {};
  if (count > 80) return std::string(1, ch);
  return std::string(static_cast<std::size_t>(count), ch);
}

std::string FitLeft(std::string_view text, int width, char fill) {
  if (width <= 0) return {};
  auto w = static_cast<std::size_t>(width);
  std::string out(text.substr(0, w));
  out.append(w - out.size(), fill);
  return out;
}

std::string FitRight(std::string_view text, int width, char fill) {
  if (width <= 0) return {};
  auto w = static_cast<std::size_t>(width);
  if (text.size() >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), fill) + std::string(text);
}

std::string LongText(std::int32_t value) {
  return std::to_string(value);
}

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

int LastPos(char ch, std::string_view text) {
  auto at = text.rfind(ch);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int FirstCapitalPos(std::string_view text) {
  auto it = std::find_if(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  return it == text.end() ? 0 : static_cast<int>(it - text.begin()) + 1;
}

char FirstCapital(std::string_view text) {
  int at = FirstCapitalPos(text);
  return at == 0 ? '\0' : text[static_cast<std::size_t>(at - 1)];
}

std::string NumText(std::int32_t value, int width) {
  std::string digits = std::to_string(value);
  if (width <= 0 || digits.size() >= static_cast<std::size_t>(width)) return digits;
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

std::string TrimTrailing(std::string_view text) {
  auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

}  // namespace quarnel
