// Random bytes read as a text file, line by line to the end, through every way of scanning
// the machine has: no crash, no line over 255 characters, and the same lines at every
// buffer size. A log without terminal control gives the lines of a plain reading of the
// line rules; one with an escape or a backspace is rendered from the line that holds it,
// and every rendered row fits 80 columns. The first byte picks the buffer size, so refills
// land anywhere in a line or a sequence; the bytes are read once as they are and once with
// the bytes 1..8 expanded into pieces of escape sequences and line ends, so that the
// fuzzer reaches the decoder's states without a dictionary. The same bytes fed to the reader
// of a growing log in chunks of the buffer's size give the same lines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log_lines.h"
#include "platform/text_file.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "text_file_fuzz: %s\n", what);
  std::abort();
}

std::vector<std::string> ReferenceLines(std::string_view data) {
  data = data.substr(0, data.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t j = i;
    while (j < data.size() && data[j] != '\r' && data[j] != '\n') ++j;
    lines.emplace_back(data.substr(i, std::min<std::size_t>(j - i, 255)));
    std::size_t crs = j;
    while (crs < data.size() && data[crs] == '\r') ++crs;
    if (crs < data.size() && data[crs] == '\n') j = crs;
    i = j + 1;
  }
  return lines;
}

std::string Expand(std::string_view bytes) {
  static constexpr std::string_view kTokens[] = {"",   "\x1b[",  "\x1b]", "\x1bP", "\r\n",
                                                 ";1", "\x1b\\", "\r",    "\b"};
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 1 && b <= 8)
      out += kTokens[b];
    else
      out += c;
  }
  return out;
}

void Check(std::string_view bytes, std::size_t buffer_size, const std::string& name) {
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write the log");
  }
  const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  const bool plain = text.find_first_of("\x1b\b") == std::string_view::npos;
  std::vector<std::string> expected;
  bool have_expected = plain;  // a rendered log: the first reading is what the others give
  if (plain) expected = ReferenceLines(bytes);
  using Scan = quarnel::TextFile::Scan;
  for (Scan scan : {Scan::kBytes, Scan::kSse2, Scan::kAvx2}) {
    if (!quarnel::TextFile::Supports(scan)) continue;
    for (std::size_t size : {buffer_size, quarnel::TextFile::kDefaultBufferSize}) {
      quarnel::TextFile file(size, scan);
      file.Open(name);
      std::vector<std::string> lines;
      while (!file.Eof()) {
        const std::string_view line = file.ReadLine();
        if (line.size() > quarnel::TextFile::kMaxLine) Fail("a line over 255 characters");
        if (file.Rendering() && line.size() > 80) Fail("a rendered row over 80 columns");
        if (plain && file.Rendering()) Fail("a plain log was rendered");
        lines.emplace_back(line);
        if (lines.size() > 2 * bytes.size() + 1) Fail("Eof() never turned true");
      }
      if (!file.ReadLine().empty() || !file.Eof()) Fail("a line past the end");
      if (file.BytesRead() > file.Size()) Fail("more bytes read than the file holds");
      if (!have_expected) {
        expected = lines;
        have_expected = true;
      }
      if (lines != expected)
        Fail(plain ? "not the lines of the plain rules" : "another buffer or scan gave other rows");
    }
  }
  // Past this many bytes rendered without a line feed, a growing log takes carriage returns
  // for its line ends without waiting for the end.
  if (bytes.size() > quarnel::LogLines::kMostRenderedTail) return;
  quarnel::LogLines log;
  std::vector<std::string> fed;
  for (std::size_t at = 0; at < bytes.size(); at += buffer_size) {
    log.Feed(bytes.substr(at, buffer_size));
    while (!log.Eof()) fed.emplace_back(log.ReadLine());
  }
  log.Finish();
  while (!log.Eof()) fed.emplace_back(log.ReadLine());
  if (fed != expected) Fail("a growing log's lines are not the file's");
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
  Check(bytes, buffer_size, name);
  Check(Expand(bytes), buffer_size, name);
  std::filesystem::remove(name);
  return 0;
}
