// Random bytes as a capture log, read through the text file reader and the display rules
// into a blank database held in memory: no crash, no sector outside 1..4000 touched, and
// the counters agree with the records. The log is read twice: as the bytes are, and with
// the bytes 1..8 expanded into the words and line ends of a display, so that the fuzzer
// reaches sector, port and warp lines without a dictionary.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "capture/capture_parser.h"
#include "platform/text_file.h"

namespace {

using quarnel::SectorRecord;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "capture_fuzz: %s\n", what);
  std::abort();
}

struct CheckedStore {
  std::array<SectorRecord, quarnel::kSectorCount> records{};
  SectorRecord ReadSector(int sector) {
    if (sector < 1 || sector > quarnel::kSectorCount) Fail("read outside 1..4000");
    return records[static_cast<std::size_t>(sector - 1)];
  }
  void WriteSector(int sector, const SectorRecord& record) {
    if (sector < 1 || sector > quarnel::kSectorCount) Fail("write outside 1..4000");
    if (records[static_cast<std::size_t>(sector - 1)].AllInfo != 0)
      Fail("a complete record was written");
    if (record.PortName.size() != quarnel::kPortNameCapacity) Fail("port name not 15 characters");
    if (record.PortClass > 4 || record.AllInfo > 1) Fail("class or completeness out of range");
    for (auto w : record.Warps)
      if (w < 0 || w > 9999) Fail("warp out of range");
    records[static_cast<std::size_t>(sector - 1)] = record;
  }
};

std::string Expand(std::string_view bytes) {
  static constexpr std::string_view kTokens[] = {
      "", "Sector ", "Port : ", "None", "Planet", "\r\n", "\n", ", ", "Warps lead to : "};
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

void Analyse(std::string_view log) {
  const int fd = memfd_create("capture", 0);
  if (fd < 0) Fail("memfd_create");
  if (!log.empty() && write(fd, log.data(), log.size()) != static_cast<ssize_t>(log.size()))
    Fail("write");
  quarnel::TextFile text;
  text.Open("/proc/self/fd/" + std::to_string(fd));
  CheckedStore store;
  quarnel::DatabaseStats stats;
  quarnel::CaptureTotals totals;
  std::size_t lines = 0;
  quarnel::ParseLines(text, store, stats, totals, [&] { ++lines; });
  text.Close();
  close(fd);

  int complete = 0;
  for (const auto& r : store.records) complete += r.AllInfo;
  if (totals.WithAllInfo != complete || stats.SectorsWithAllInfo != complete)
    Fail("complete sectors counted wrongly");
  int classified = 0;
  for (std::size_t c = 0; c < 4; ++c) {
    if (totals.PortsOfClass[c] != stats.PortsOfClass[c]) Fail("class counts differ");
    classified += totals.PortsOfClass[c];
  }
  if (totals.ClassifiedTotal != classified || stats.PortsTotal != classified)
    Fail("classified total differs");
  if (totals.WithNotAllInfo != stats.SectorsWithNotAllInfo) Fail("not-all-info counts differ");
  // A rendered log may show nothing at all (a lone backspace, say); a plain one has lines.
  const std::string_view shown = log.substr(0, log.find('\x1a'));
  const bool plain = shown.find_first_of("\x1b\b") == std::string_view::npos;
  if (plain && lines == 0 && !shown.empty()) Fail("no line counted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Analyse(bytes);
  Analyse(Expand(bytes));
  return 0;
}
