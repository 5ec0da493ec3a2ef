/*
 * Turns a map's positions into a small text file and back. Writing puts two header lines before
 * the positions; reading checks both headers first, then parses line by line and gives up
 * everything at the first line that does not fit. The folder and file name are worked out
 * separately from strings alone, so only the read and write functions touch the disk.
 */
#include "serve/layout_cache.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/record_file.h"
#include "platform/runtime_error.h"
#include "platform/whole_file.h"

namespace quarnel {

namespace {

constexpr std::string_view kFirstLine = "quarnel layout 1";
constexpr std::string_view kDatabaseKey = "database ";

// FNV-1a, 64 bits: stable across runs and builds, unlike std::hash.
std::uint64_t PathHash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Cuts the first line off `text` and leaves the rest there for the next call. A last line without
// a newline still counts, and a closing newline adds no empty line: "a\nb\n" gives "a", "b", then
// false.
bool NextLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const std::size_t end = text.find('\n');
  line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return true;
}

template <typename Number>
bool ReadWord(std::string_view& line, Number& number) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  // from_chars skips no blanks itself, hence the loop before it, and it ignores the locale, so a
  // decimal point is always a point.
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
  if (error != std::errc() || end == line.data()) return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()));
  return true;
}

std::optional<std::pair<int, Point>> ReadPosition(std::string_view line) {
  int sector = 0;
  Point point;
  // The reads run left to right, each taking its word off `line`. What is left must be empty, so a
  // fourth word or even a trailing space spoils the line.
  if (!ReadWord(line, sector) || !ReadWord(line, point.X) || !ReadWord(line, point.Y) ||
      !line.empty() || sector < 1)
    return std::nullopt;
  return std::pair{sector, point};
}

Positions ReadPositions(std::string_view text, const std::string& real_path) {
  std::string_view line;
  if (!NextLine(text, line) || line != kFirstLine) return {};
  if (!NextLine(text, line) || line != std::string(kDatabaseKey) + real_path) return {};
  Positions positions;
  while (NextLine(text, line)) {
    auto position = ReadPosition(line);
    if (!position) return {};
    // Should a sector appear twice, the later line wins.
    positions[position->first] = position->second;
  }
  return positions;
}

std::string PositionText(double value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.2f", value);
  std::string_view written(text, static_cast<std::size_t>(length));
  // "12.50" as "12.5" and "3.00" as "3": the file stays small for a large map.
  while (written.ends_with('0')) written.remove_suffix(1);
  // The zeros stop at the point, so "100.00" becomes "100." and then "100", keeping the zeros of
  // the whole part.
  if (written.ends_with('.')) written.remove_suffix(1);
  // A tiny negative such as -0.001 prints as "-0.00" and is trimmed to "-0", which is written as
  // plain "0".
  return written == "-0" ? "0" : std::string(written);
}

}  // namespace

std::string LayoutCacheFolder(const char* xdg_cache_home, const char* home) {
  if (xdg_cache_home != nullptr && xdg_cache_home[0] == '/')
    return std::string(xdg_cache_home) + "/quarnel";
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.cache/quarnel";
  return {};
}

std::string LayoutCachePath(const std::string& folder, const std::string& real_path) {
  char name[40];
  // Padded to 16 hex digits, the name is always 27 characters long and fits the buffer.
  std::snprintf(name, sizeof name, "layout-%016llx.txt",
                static_cast<unsigned long long>(PathHash(real_path)));
  return folder + "/" + name;
}

std::optional<Positions> ReadLayoutCache(const std::string& cache_path,
                                         const std::string& real_path) {
  std::error_code error;
  // With an error code passed, a failed check does not throw but counts as no file.
  if (!std::filesystem::exists(cache_path, error)) return std::nullopt;
  return ReadPositions(ReadWholeFile(cache_path), real_path);
}

void WriteLayoutCache(const std::string& cache_path, const std::string& real_path,
                      const Positions& positions) {
  const std::filesystem::path folder = std::filesystem::path(cache_path).parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw RuntimeError(3, "path not found", folder.string());
  std::string text = std::string(kFirstLine) + "\n" + std::string(kDatabaseKey) + real_path + "\n";
  for (const auto& [sector, point] : positions)
    text +=
        std::to_string(sector) + " " + PositionText(point.X) + " " + PositionText(point.Y) + "\n";
  WriteFileAtomically(cache_path,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace quarnel
