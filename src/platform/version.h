// The program's version, said once: the title bar and `quarnel --version` both show it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quarnel {

namespace version_detail {

// The texts joined into one array at compile time, with a closing zero.
template <std::size_t... N>
consteval auto Joined(const char (&... parts)[N]) {
  std::array<char, (N + ...) - sizeof...(N) + 1> out{};
  std::size_t at = 0;
  const auto append = [&](const auto& part) {
    for (std::size_t i = 0; part[i] != '\0'; ++i) out[at++] = part[i];
  };
  (append(parts), ...);
  return out;
}

template <std::size_t N>
constexpr std::string_view View(const std::array<char, N>& text) {
  return {text.data(), N - 1};
}

inline constexpr char kVersion[] = ".o11";
inline constexpr auto kVersionLine = Joined("Quarnel ", kVersion);
inline constexpr auto kTitleLine = Joined("[ Quarnel (Ver ", kVersion, " by Dovrik) ]");

}  // namespace version_detail

inline constexpr std::string_view kVersion = version_detail::kVersion;
// "Quarnel .o11", as --version prints it.
inline constexpr std::string_view kVersionText = version_detail::View(version_detail::kVersionLine);
// The title bar's text.
inline constexpr std::string_view kTitleText = version_detail::View(version_detail::kTitleLine);

}  // namespace quarnel
