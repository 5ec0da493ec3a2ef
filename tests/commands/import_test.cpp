// import as a user types it: nothing written for a bad file, otherwise the database changed
// in place, record by record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/map_graph.h"
#include "commands/sector_export.h"
#include "commands/warp_data.h"
#include "exchange_fixture.h"
#include "later_fixture.h"
#include "map/map_selection.h"

namespace quarnel {
namespace {

using nlohmann::json;
using test::ReadBytes;
using test::WriteBytes;
using test::WriteDatabase;
using ::testing::HasSubstr;

// ---- import ----------------------------------------------------------------------------

TEST_F(ExchangeCommandsTest, ImportStopsAtABadLineBeforeWritingAnything) {
  WriteDatabase("ALPHA.DAT", {});
  const std::vector<std::uint8_t> before = ReadBytes("ALPHA.DAT");
  WriteBytes("warps.txt", {':', '\r', '\n', '1', ' ', '2', '\r', '\n', 'x', ' ', '3', '\r', '\n'});

  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt"});

  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err,
            "quarnel: warps.txt: line 3 does not begin with a sector number from 1 to 4000; "
            "nothing was imported\n");
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), before);
}

TEST_F(ExchangeCommandsTest, ImportMissingFileIsTheRunTimeError) {
  WriteDatabase("ALPHA.DAT", {});
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "missing.txt"});
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.err, "quarnel: Runtime error 2: File not found (missing.txt)\n");
}

TEST_F(ExchangeCommandsTest, ImportRefusesWhatIsNoFileAtOnce) {
  WriteDatabase("ALPHA.DAT", {});
  ASSERT_EQ(mkfifo("warps.fifo", 0600), 0);  // no writer: opening it must not wait
  std::filesystem::create_directory("folder");
  // Reading /dev/zero would never come to an end, opening the fifo would block for want of a
  // writer, and a folder has no text to read. All three need the same answer before any reading
  // starts, otherwise this test can hang instead of failing.
  for (const std::string name : {"/dev/zero", "warps.fifo", "folder"}) {
    const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", name});
    EXPECT_EQ(out.status, 5) << name;
    EXPECT_EQ(out.err, "quarnel: Runtime error 5: File access denied (" + name + ")\n");
  }
}

TEST_F(ExchangeCommandsTest, ImportRefusesAWarpAboveTheDatabasesSectorsWritingNothing) {
  WriteDatabase("ALPHA.DAT", {});
  const std::vector<std::uint8_t> before = ReadBytes("ALPHA.DAT");
  // The second line is good, and so are the warps 2, 10, 219 and 3872 of the third; the one number
  // above 4000 must still refuse the whole text, not just its own line.
  const std::string text = ":\r\n1 2\r\n9    2    10   219  3872 4346\r\n:\r\n";
  WriteBytes("warps.txt", {text.begin(), text.end()});
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err,
            "quarnel: warps.txt: line 3 has a warp above 4000 (4346); nothing was imported\n");
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), before);
}

TEST_F(ExchangeCommandsTest, ImportPassesOverAComputerPortReport) {
  WriteDatabase("ALPHA.DAT", {});
  // The report line also begins with a sector number, 5, but a dash follows it. Taken for warp
  // data it would mark sector 5 complete with trade figures as its warps, so it counts as skipped
  // while the next line completes sector 7.
  const std::string text = "    5 - 2160 100% - 2860 100%   2600 100%\r\n7 8\r\n";
  WriteBytes("warps.txt", {text.begin(), text.end()});
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, "1 sector became complete, 1 line skipped\n");
  EXPECT_FALSE(IsComplete(test::ReadSector("ALPHA.DAT", 5)));
  EXPECT_TRUE(IsComplete(test::ReadSector("ALPHA.DAT", 7)));
}

TEST_F(ExchangeCommandsTest, ImportShowsTheFileNameWithItsControlBytesEscaped) {
  WriteDatabase("ALPHA.DAT", {});
  // ESC ] 0 ; up to BEL is the sequence that sets a terminal's window title, so this name echoed
  // raw would act on the user's screen. Both control bytes must come out as visible characters, in
  // the refusal and in the run-time error alike.
  const std::string name = "w\x1B]0;owned\x07.txt";
  WriteBytes(name, {'x', '\n'});
  const Outcome bad = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", name});
  EXPECT_EQ(bad.err,
            "quarnel: w\\x1B]0;owned\\x07.txt: line 1 does not begin with a sector number from 1 "
            "to 4000; nothing was imported\n");
  std::filesystem::remove(name);
  const Outcome missing = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", name});
  EXPECT_EQ(missing.err, "quarnel: Runtime error 2: File not found (w\\x1B]0;owned\\x07.txt)\n");
}

// Seven lines, of which two complete a sector: those of 4 and 5. The other five count as skipped:
// both colon lines, the blank one, sector 1 and sector 6.
const char kTeammateWarps[] =
    ":\r\n"
    "1    7    8\r\n"  // complete here: left alone
    "4    1    9    0\r\n"
    "\r\n"
    "5    6\r\n"
    "6    0    x\r\n"  // no usable warp
    ": ENDINTERROG\r\n";

TEST_F(ExchangeCommandsTest, ImportCompletesSectorsInPlaceAndCounts) {
  WriteDatabase("ALPHA.DAT", kSectors);
  // A second name for the same file. If the import wrote a new file and renamed it over ALPHA.DAT,
  // this name would still lead to the old bytes and the last check would fail.
  std::filesystem::create_hard_link("ALPHA.DAT", "same-file.DAT");
  std::vector<std::uint8_t> expected = ReadBytes("ALPHA.DAT");
  const std::string text = kTeammateWarps;
  WriteBytes("warps.txt", {text.begin(), text.end()});

  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt"});

  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, "2 sectors became complete, 5 lines skipped\n");
  // Sector 4 keeps its port bytes and takes AllInfo and the warps; sector 5 likewise from
  // a blank record; nothing else changes.
  const auto patch = [&expected](int sector, std::array<std::int16_t, 7> warps) {
    // Sectors are numbered from 1 and their records follow one another with no header, so sector 4
    // begins three records in. Byte 17 of a record is AllInfo; bytes 18 to 31 are the seven warps,
    // two bytes each.
    const std::size_t at = static_cast<std::size_t>(sector - 1) * kSectorRecordSize;
    expected[at + 17] = 1;
    for (std::size_t k = 0; k < warps.size(); ++k) {
      // Low byte first: a warp to 9 is stored as 9, 0 and one to 300 would be stored as 44, 1.
      expected[at + 18 + 2 * k] = static_cast<std::uint8_t>(warps[k] & 0xFF);
      expected[at + 19 + 2 * k] = static_cast<std::uint8_t>(warps[k] >> 8);
    }
  };
  // The 0 that ends sector 4's line is no warp: the slots after 1 and 9 stay unused.
  patch(4, {1, 9, 0, 0, 0, 0, 0});
  patch(5, {6, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), expected);
  EXPECT_EQ(ReadBytes("same-file.DAT"), expected);  // the same file, written in place
}

TEST_F(ExchangeCommandsTest, ImportAnswersInJson) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const std::string text = kTeammateWarps;
  WriteBytes("warps.txt", {text.begin(), text.end()});
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "import", "--warps", "warps.txt", "--json"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(nlohmann::json::parse(out.out),
            nlohmann::json::parse(R"({"completed":2,"skipped":5})"));
}

TEST_F(ExchangeCommandsTest, ExportedWarpsImportIntoABlankDatabase) {
  WriteDatabase("ALPHA.DAT", kSectors);
  WriteDatabase("BLANK.DAT", {});
  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "export", "--warps", "-o", "alpha.txt"}).status, 0);

  const Outcome out = Quarnel({"--db", "BLANK.DAT", "import", "--warps", "alpha.txt"});

  EXPECT_EQ(out.out, "4 sectors became complete, 2 lines skipped\n");
  for (const auto& [sector, record] : kSectors) {
    SCOPED_TRACE("sector " + std::to_string(sector));
    const SectorRecord imported = test::ReadSector("BLANK.DAT", sector);
    EXPECT_EQ(IsComplete(imported), IsComplete(record));
    if (!IsComplete(record)) continue;
    // What the exchange keeps of a record: its warps from 1 to 4000, in slot order, at most six,
    // moved up to close gaps. Slots {7, 4001, 0, 9, 0, 0, 0} would come back as {7, 9, 0, 0, 0, 0,
    // 0}.
    std::array<std::int16_t, 7> six{};
    std::size_t n = 0;
    for (const std::int16_t warp : record.Warps)
      if (warp >= 1 && warp <= kSectorCount && n < 6) six[n++] = warp;
    EXPECT_EQ(imported.Warps, six);
  }
}

// ---- the built program -----------------------------------------------------------------

// What the import of a warp-data file of `lines` lines costs the process at its peak. The
// child's peak counts the test's own memory that it was forked with, so the file is made
// without taking any memory from the heap.
long ImportPeakKb(const std::string& directory, int lines) {
  const std::string name = directory + "/../warps.txt";
  std::FILE* out = std::fopen(name.c_str(), "wb");
  // The sectors run from 1 to 4000 and start again, and the warps stay between 1 and 3999, so no
  // line is refused however many there are. For i = 1 the line is sector 2 with warps 8 and 14.
  for (int i = 0; i < lines; ++i)
    std::fprintf(out, "%d    %d    %d\r\n", i % kSectorCount + 1, (i * 7) % 3999 + 1,
                 (i * 13) % 3999 + 1);
  std::fclose(out);
  const test::Ran ran = test::RunQuarnel(directory, {"import", "--warps", "-"}, std::nullopt,
                                         {.File = name, .Pipe = false});
  std::filesystem::remove(name);
  EXPECT_EQ(ran.status, 0) << ran.err;
  return ran.max_rss_kb;
}

TEST_F(CommandTest, ImportMemoryStaysFlatWhateverTheFilesSize) {
  const long small = ImportPeakKb(dir.path(), 1000);
  const long large = ImportPeakKb(dir.path(), 3'000'000);  // about 50 MB
  // Both peaks include the same fixed cost of the program and the fork, so only the difference
  // tells. An import that held the whole large text would need about 50 MB more, well over the 16
  // MB allowed here.
  EXPECT_LT(large - small, 16 * 1024) << small << " KB for a small file, " << large << " KB";
}

TEST_F(LaterCommandTest, ImportWarpsIntoADbGrowsItsUniverse) {
  // The map starts with 12 sectors, and the highest number named, even if only as a warp, sets its
  // new size. Sectors 20000 and 12 become complete; the two colon lines and the already complete 3
  // are the three skipped. The temporary stream closes at the end of the statement, so the text is
  // on disk before the command runs.
  std::ofstream("wide.txt") << ":\r\n20000 1     65535\r\n3     9\r\n12    11\r\n:\r\n";
  EXPECT_EQ(LaterText({"import", "--warps", "wide.txt"}),
            "2 sectors became complete, 3 lines skipped\n");
  EXPECT_EQ(LaterJson({"stats"})["sectors"], 65535);
  EXPECT_EQ(LaterJson({"sector", "20000"})[0]["warps"], json::parse("[1, 65535]"));
  EXPECT_EQ(LaterJson({"sector", "3"})[0]["warps"], json::parse("[1, 4, 5]")) << "complete already";
  std::ofstream("too_far.txt") << "5 65536\n";
  const test::Ran ran = RunLater({"import", "--warps", "too_far.txt"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_THAT(ran.err, HasSubstr("a warp above 65535"));
  // A classic file still refuses what lies beyond its 4000.
  std::ofstream("classic.txt") << "5 4001\n";
  EXPECT_THAT(Run({"import", "--warps", "classic.txt"}).err, HasSubstr("a warp above 4000"));
}

// Every seventh sector of 20,000 complete with one to six warps in no sorted order, most of
// them to five-digit sectors and some to the last, and one sector known only from a plot:
// its step is no complete sector's warp and stays behind.
std::map<int, std::vector<int>> FiveDigitWarps() {
  std::map<int, std::vector<int>> warps;
  for (int s = 1; s <= 20000; s += 7) {
    std::vector<int>& to = warps[s];
    for (int k = 0; k <= s % 6; ++k) {
      // Sector 8 has 8 % 6 = 2, so k runs from 0 to 2 and gives 105, 8024 and 20000.
      const int target = k == 2 ? 20000 : (s * 13 + k * 7919) % 20000 + 1;
      if (std::find(to.begin(), to.end(), target) == to.end()) to.push_back(target);
    }
  }
  // The loop reaches 20000 too, as 1 + 7 * 2857, and would give it a warp to itself at k = 2; this
  // replaces that entry.
  warps[20000] = {19999, 1, 10000};
  return warps;
}

TEST_F(LaterCommandTest, WarpDataOfAFiveDigitUniverseRoundTrips) {
  const std::map<int, std::vector<int>> expected = FiveDigitWarps();
  {
    // The block closes the store before the built program opens the same map.
    sqlite_map::SqliteMapStore map = sqlite_map::SqliteMapStore::Create("big.db", 20000);
    map.BeginBatch();
    for (const auto& [s, to] : expected)
      map.SetComplete(s, to, sqlite_map::WarpSource::kDump, At(s));
    // Neither 2 nor 12345 is one of the complete sectors, which are all one more than a multiple
    // of 7.
    map.AddPlotStep(2, 12345, At(1));
    map.CommitBatch();
  }
  const std::string warps = Text({"--db", "big.db", "export", "--warps"});
  std::ofstream("big.txt") << warps;
  EXPECT_EQ(Text({"new", "copy.db"}), "");
  EXPECT_EQ(Json({"--db", "copy.db", "import", "--warps", "big.txt"})["completed"],
            expected.size());
  EXPECT_EQ(Text({"--db", "copy.db", "export", "--warps"}), warps);
  EXPECT_EQ(Json({"--db", "copy.db", "stats"})["sectors"], 20000);

  // Each sector's warps as the map shows them, in their order, against what was written.
  std::vector<std::string> sector_args = {"--db", "copy.db", "sector", "2"};
  // The answers come in the order asked: sector 2 first, then the complete ones ascending. That is
  // why the comparison below starts at index 1.
  for (const auto& entry : expected) sector_args.push_back(std::to_string(entry.first));
  const json shown = Json(sector_args);
  ASSERT_EQ(shown.size(), expected.size() + 1);
  EXPECT_EQ(shown[0]["state"], "unknown") << "a plot step is not warp data";
  std::size_t at = 1;
  for (const auto& [s, to] : expected) {
    const json& sector = shown[at++];
    ASSERT_EQ(sector["sector"], s);
    EXPECT_EQ(sector["state"], "complete") << s;
    EXPECT_EQ(sector["warps"], json(to)) << s;
  }
}

}  // namespace
}  // namespace quarnel
