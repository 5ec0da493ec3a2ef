// Random bytes read as a text file, line by line to the end, through every way of scanning
// the machine has: no crash, no line over 255 characters, and the same lines as a plain
// reading of the line rules. The first byte picks the buffer size, so refills land
// anywhere in a line.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

namespace {

std::vector<std::string> ReferenceLines(std::string_view data) {
  data = data.substr(0, data.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t j = i;
    while (j < data.size() && data[j] != '\r' && data[j] != '\n') ++j;
    lines.emplace_back(data.substr(i, std::min<std::size_t>(j - i, 255)));
    if (j + 1 < data.size() && data[j] == '\r' && data[j + 1] == '\n') ++j;
    i = j + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t buffer_size =
      data[0] == 255 ? quarnel::TextFile::kDefaultBufferSize : std::size_t{1} + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string name =
      (std::filesystem::temp_directory_path() / ("quarnel-text-fuzz-" + std::to_string(getpid())))
          .string();
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
  }
  const std::vector<std::string> expected = ReferenceLines(bytes);
  using Scan = quarnel::TextFile::Scan;
  for (Scan scan : {Scan::kBytes, Scan::kSse2, Scan::kAvx2}) {
    if (!quarnel::TextFile::Supports(scan)) continue;
    quarnel::TextFile file(buffer_size, scan);
    file.Open(name);
    std::vector<std::string> lines;
    while (!file.Eof()) {
      const std::string_view line = file.ReadLine();
      if (line.size() > quarnel::TextFile::kMaxLine) std::abort();
      lines.emplace_back(line);
      if (lines.size() > bytes.size()) std::abort();  // Eof() never turned true
    }
    if (!file.ReadLine().empty() || !file.Eof()) std::abort();
    if (lines != expected) std::abort();
  }
  std::filesystem::remove(name);
  return 0;
}
