// The analysis window over real files: the bar, the banner, the totals screen, the title,
// and the records as the database file holds them afterwards.
#include "analysis/parse_capture_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <span>

#include "capture/capture_fixtures.h"
#include "platform/cp437.h"
#include "platform/runtime_error.h"
#include "screen/keys.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using test::BackAt;
using test::CrLf;
using test::DatabaseBytes;
using test::Display;
using test::Dump;
using test::ForeAt;
using test::RecordBytes;
using test::RowText;
using test::TextAt;

const std::string kBanner = "████████████▓▒░ Analysis Complete ░▒▓██████████████";
const std::string kFiller = "Command [TL=00:00:00]:[1] (?=Help)? :";

// A database and a log in a directory of their own, the database open as the current one
// of a session on a scripted terminal.
template <typename Terminal = ScriptedTerminal>
struct AnalysisOn : test::WidgetsHarness<Terminal> {
  test::ScratchDir dir;
  Session session{this->screen, this->w};
  TextFile log;

  explicit AnalysisOn(const std::string& log_bytes, const std::string& database = DatabaseBytes(),
                      std::size_t buffer = TextFile::kDefaultBufferSize)
      : log(buffer) {
    dir.Write("MAP.DAT", database);
    session.Database.Open(Database());
    log.Open(dir.Write("cap.log", log_bytes));
  }
  std::string Database() const { return dir.File("MAP.DAT"); }
  std::string DatabaseFile() const { return dir.Read("MAP.DAT"); }
  void Run(const std::string& title = "cap.log") { ParseCaptureLog(session, log, title); }
};
using Analysis = AnalysisOn<>;

// Presents every frame the analysis asks for (the clock moves on 40 ms at each reading)
// and runs `watch` before each, while the analysis waits for it.
class WatchedFrames : public test::FrameRecorder {
 public:
  using FrameRecorder::FrameRecorder;
  std::function<void()> watch;
  void Present(std::span<const Cell> cells, int columns, int rows,
               const CursorView& cursor) override {
    if (watch) watch();
    FrameRecorder::Present(cells, columns, rows, cursor);
  }
};

// The blocks of the bar, white on row 7; -1 while the bar is not drawn yet, or shows the
// banner.
int BarBlocks(const Screen& s) {
  int blocks = 0;
  for (int col = 16; col <= 66; ++col) {
    const Cell& cell = s.CellAt(col, 7);
    if (cell.ch == 219 && ForeAt(s, col, 7) == 15) ++blocks;
    if (cell.ch != 219 && cell.ch != 176) return -1;
    if (ForeAt(s, col, 7) == 12) return -1;
  }
  return blocks;
}

// The log's display lines and fillers: displays of 60 sectors, shown again and again, with
// ports that change and warps that now and then complete them.
std::vector<std::string> ChangingLog(std::size_t lines_at_least) {
  std::mt19937 random(99);
  const std::string ports[] = {"Port : Vega, 2", "Port : Sol, 1", "Beacon : none", "Port : None"};
  const std::string warps[] = {"", "(unknown)", "", "5, 6"};
  std::vector<std::string> lines;
  while (lines.size() < lines_at_least) {
    if (random() % 4 == 0) lines.push_back(kFiller);
    const auto display = Display(1 + static_cast<int>(random() % 60), ports[random() % 4],
                                 warps[random() % 4], random() % 3 == 0);
    lines.insert(lines.end(), display.begin(), display.end());
  }
  return lines;
}

// The file as writing every display at once leaves it, after every hundredth line count
// (where the bar gains a block) and at the end.
struct WrittenAtOnce {
  std::map<std::uint32_t, std::string> at_block;
  std::string end;
};

WrittenAtOnce WriteEachDisplayAtOnce(const test::ScratchDir& dir, std::vector<std::string> lines,
                                     const std::string& database) {
  const std::string path = dir.Write("ONCE.DAT", database);
  RecordFile file(kSectorRecordSize);
  file.Open(path);
  test::WriteThroughStore store(file);
  test::ListLog log{std::move(lines)};
  DatabaseStats stats;
  CaptureTotals totals;
  WrittenAtOnce written;
  std::uint32_t count = 0;
  ParseLines(log, store, stats, totals, [&] {
    if (++count % 100 == 0) written.at_block[count] = dir.Read("ONCE.DAT");
  });
  written.end = dir.Read("ONCE.DAT");
  return written;
}

std::string Repeat(const std::string& glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

std::vector<std::string> Lines(int count, const std::string& line) {
  return std::vector<std::string>(static_cast<std::size_t>(count), line);
}

TEST(ParseCaptureLogTest, WorkedExampleOnScreenAndInTheFile) {
  Analysis a(
      CrLf({"Sector 123 in uncharted space", "Port : Alpha Cent, Class (BSB) 2", "Beacon  : none",
            "Fighters: 10", "Mines   : 0", "NavHaz  : 0%", "Warps lead to : 45, 67, 300"}));
  a.screen.BlankArea({1, 1, 80, 25}, 7, 1);
  const std::vector<Cell> before(a.screen.Cells().begin(), a.screen.Cells().end());
  a.log.ReadLine();  // the analysis starts from the first line whatever was read before

  a.term
      .Then([&] {
        const Screen& s = a.screen;
        EXPECT_EQ(RowText(s, 6, 27, 52), "[ Parsing Data - cap.log ]") << Dump(s);
        EXPECT_EQ(ForeAt(s, 27, 6), 15);
        EXPECT_EQ(BackAt(s, 27, 6), 0);
        EXPECT_EQ(TextAt(s, 15, 6, 1), "┌");
        EXPECT_EQ(TextAt(s, 67, 15, 1), "┘");
        EXPECT_EQ(RowText(s, 7, 16, 66), Repeat("░", 51)) << "seven lines draw no block";
        EXPECT_EQ(ForeAt(s, 66, 7), 7);
        const std::pair<int, std::string> texts[] = {
            {9, "Port 0 :   0         Sectors With All Info :    1"},
            {10, "Port 1 :   0     Sectors With Not All Info :    0"},
            {11, "Port 2 :   1           Sectors Found Total :    1"},
            {12, "Port 3 :   0                Lines Parsed :      7"},
            {13, "Total  :   1"},
        };
        for (const auto& [row, text] : texts) {
          EXPECT_EQ(TextAt(s, 16, row, static_cast<int>(Utf8ToCp437(text).size())), text)
              << Dump(s);
          EXPECT_EQ(ForeAt(s, 16, row), 14);
          EXPECT_EQ(BackAt(s, 16, row), 1);
        }
        EXPECT_EQ(ForeAt(s, 64, 12), 14);
        EXPECT_EQ(RowText(s, 19, 28, 52), "Press Any Key to Continue");
        EXPECT_EQ(ForeAt(s, 28, 19), 0);
        EXPECT_EQ(BackAt(s, 28, 19), 7);
      })
      .Key(keys::Enter);
  a.Run();

  EXPECT_EQ(a.screen.WindowDepth(), 0);
  std::vector<Cell> expected = before;
  for (std::size_t col = 3; col <= 76; ++col) expected[18 * 80 + col - 1] = Cell{' ', 0x10};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), a.screen.Cells().begin()))
      << "the window is gone and the hint row is blue\n"
      << Dump(a.screen);

  const std::string file = a.DatabaseFile();
  const unsigned char record123[32] = {2,    15,   'A', 'l', 'p', 'h', 'a', ' ', 'C', 'e', 'n',
                                       't',  ' ',  ' ', ' ', ' ', ' ', 1,   45,  0,   67,  0,
                                       0x2C, 0x01, 0,   0,   0,   0,   0,   0,   0,   0};
  EXPECT_EQ(RecordBytes(file, 123), std::string(reinterpret_cast<const char*>(record123), 32));
  SectorRecord r;
  r.PortClass = 2;
  r.PortName = "Alpha Cent     ";
  r.AllInfo = 1;
  r.Warps = {45, 67, 300, 0, 0, 0, 0};
  EXPECT_EQ(file, DatabaseBytes({{123, r}})) << "no other record changed";

  DatabaseStats stats;
  stats.PortsOfClass[2] = 1;
  stats.PortsTotal = 1;
  stats.SectorsWithAllInfo = 1;
  EXPECT_EQ(a.session.Stats, stats);
}

TEST(ParseCaptureLogTest, BarBlocksRestartAndBanner) {
  struct Case {
    int lines;
    int blocks;  // since the bar was last emptied
    bool banner;
    std::string parsed;
  };
  const Case cases[] = {
      {99, 0, false, "    99"},
      {150, 1, false, "   150"},
      {200, 2, true, "   200"},
      {5100, 51, true, "  5100"},
      {5250, 0, false, "  5250"},  // emptied at 5200, fewer than 100
                                   // lines after it
      {5399, 1, false, "  5399"},
      {5400, 2, true, "  5400"},
      {10400, 0, false, " 10400"},
  };
  for (const auto& c : cases) {
    Analysis a(CrLf(Lines(c.lines, kFiller)));
    a.term
        .Then([&] {
          const Screen& s = a.screen;
          if (c.banner) {
            EXPECT_EQ(RowText(s, 7, 16, 66), kBanner) << c.lines << "\n" << Dump(s);
            EXPECT_EQ(ForeAt(s, 16, 7), 12);
            EXPECT_EQ(ForeAt(s, 66, 7), 12);
          } else {
            for (int col = 16; col <= 66; ++col) {
              const bool block = col < 16 + c.blocks;
              EXPECT_EQ(TextAt(s, col, 7, 1), block ? "█" : "░") << c.lines << " col " << col;
              EXPECT_EQ(ForeAt(s, col, 7), block ? 15 : 7) << c.lines << " col " << col;
              EXPECT_EQ(BackAt(s, col, 7), 1);
            }
          }
          EXPECT_EQ(TextAt(s, 33, 12, 32), "           Lines Parsed : " + c.parsed);
        })
        .Key(keys::Space);
    a.Run();
    EXPECT_TRUE(a.term.Drained());
  }
}

TEST(ParseCaptureLogTest, CountersStartAfreshAndNotAllInfoIsAddedBeforeTheKey) {
  const std::string log =
      CrLf(test::Join({Display(7, "Port : Seven, 1", "8, 9"), Display(8, "Port : Eight, 3", ""),
                       Display(9, "Port : Nine, 0", "-", true)}));
  Analysis a(log);
  a.session.Stats.SectorsWithNotAllInfo = 5;
  for (int run = 1; run <= 2; ++run) {
    // Sector 7 is complete after the first run: the second finds only the other two.
    a.term
        .Then([&] {
          EXPECT_EQ(a.session.Stats.SectorsWithNotAllInfo, 5 + 2 * run);
          EXPECT_EQ(TextAt(a.screen, 33, 9, 32),
                    std::string("    Sectors With All Info :    ") + (run == 1 ? "1" : "0"));
          EXPECT_EQ(TextAt(a.screen, 33, 10, 32), "Sectors With Not All Info :    2");
          EXPECT_EQ(TextAt(a.screen, 33, 11, 32),
                    std::string("      Sectors Found Total :    ") + (run == 1 ? "3" : "2"));
          EXPECT_EQ(TextAt(a.screen, 16, 10, 12),
                    std::string("Port 1 :   ") + (run == 1 ? "1" : "0"));
          EXPECT_EQ(TextAt(a.screen, 16, 12, 12), "Port 3 :   0");
          EXPECT_EQ(TextAt(a.screen, 33, 12, 32), "           Lines Parsed :     22");
        })
        .Key(keys::Enter);
    a.Run();
  }
  EXPECT_EQ(a.session.Stats.SectorsWithAllInfo, 1);
  EXPECT_EQ(a.session.Stats.PortsOfClass[1], 1);
  const std::string file = a.DatabaseFile();
  EXPECT_EQ(RecordBytes(file, 8).substr(0, 18), std::string("\x03\x0F"
                                                            "Eight          "
                                                            "\x00",
                                                            18));
}

TEST(ParseCaptureLogTest, EveryLineEndCounts) {
  for (std::string end : {"\r\n", "\n", "\r"}) {
    std::string log;
    for (const auto& line : Display(300, "Port : Three Hundred, 2", "301, 302")) log += line + end;
    Analysis a(log);
    a.term.Key(keys::Enter);
    a.Run();
    EXPECT_EQ(a.session.Stats.PortsOfClass[2], 1) << "line end " << int(end[0]);
    EXPECT_EQ(RecordBytes(a.DatabaseFile(), 300)[17], 1);
  }
}

TEST(ParseCaptureLogTest, ExtendedKeyIsTakenWhole) {
  Analysis a(CrLf({kFiller}));
  a.term.Key(keys::Up).Key(keys::Char('x'));
  a.Run();
  EXPECT_EQ(a.screen.ReadRawKey(), 'x') << "the scan code of Up is not left behind";
}

// The count of lines stands from column 59, right-aligned in six columns at least, and is
// never cut: a longer one runs over the window's frame (column 67) rather than show a
// wrong number.
TEST(LinesParsedTextTest, TheCountInFullHoweverLarge) {
  const std::pair<std::uint64_t, std::string> cases[] = {
      {0, "     0"},
      {7, "     7"},
      {123456, "123456"},
      {1234567, "1234567"},
      {99999999, "99999999"},
      {100000000, "100000000"},
      {(std::uint64_t{1} << 32) + 5, "4294967301"},
      {UINT64_MAX, "18446744073709551615"},
  };
  for (const auto& [lines, text] : cases) EXPECT_EQ(LinesParsedText(lines), text) << lines;
}

// At every frame the analysis presents, what changed since the frame before reaches the
// file: each frame finds there the records as writing every display at once left them at
// the frame before. Before the totals are shown the file is whole.
TEST(ParseCaptureLogTest, EveryFrameWritesWhatChangedSinceTheLast) {
  const std::vector<std::string> lines = ChangingLog(2500);
  AnalysisOn<WatchedFrames> a(CrLf(lines));
  const WrittenAtOnce at_once = WriteEachDisplayAtOnce(a.dir, lines, DatabaseBytes());
  int frames = 0;
  a.term.watch = [&] {
    const int blocks = BarBlocks(a.screen);
    if (blocks < 1) return;
    ++frames;
    const std::string expected =
        blocks == 1 ? DatabaseBytes()
                    : at_once.at_block.at(static_cast<std::uint32_t>(100 * (blocks - 1)));
    EXPECT_TRUE(a.DatabaseFile() == expected) << "at the frame of block " << blocks;
  };
  a.term.Then([&] { EXPECT_TRUE(a.DatabaseFile() == at_once.end) << "before the totals"; })
      .Key(keys::Enter);
  a.Run();
  EXPECT_EQ(frames, static_cast<int>(lines.size() / 100));
  EXPECT_NE(at_once.at_block.at(1000), at_once.end) << "the log changes records to its end";
}

// A run-time error in the middle of the analysis (here the log turns unreadable at its
// second fill) is reported only after the records changed before it are in the file.
TEST(ParseCaptureLogTest, ChangesReachTheFileBeforeAnErrorIsReported) {
  // 120 short lines (a frame is presented at the 100th), three displays, and long lines up
  // to the end of the first 4096-byte fill, before the 200th line and the next frame; more
  // lines after it.
  std::vector<std::string> lines(120, "short");
  for (int sector : {11, 12, 13}) {
    const auto display = Display(sector, "Port : Sector Eleven, 1", sector == 12 ? "7, 8" : "");
    lines.insert(lines.end(), display.begin(), display.end());
  }
  std::size_t bytes = CrLf(lines).size();
  while (bytes + 2 * 62 <= 4096) {
    lines.push_back(std::string(60, '-'));
    bytes += 62;
  }
  lines.push_back(std::string(4096 - bytes - 2, 'z'));
  ASSERT_EQ(CrLf(lines).size(), 4096u);
  ASSERT_LT(lines.size(), 200u);
  std::vector<std::string> log = lines;
  for (int i = 0; i < 50; ++i) log.push_back("after");

  AnalysisOn<WatchedFrames> a(CrLf(log), DatabaseBytes(), /*buffer=*/4096);
  const std::string log_path = a.dir.File("cap.log");
  bool broken = false;
  a.term.watch = [&] {
    if (broken || BarBlocks(a.screen) < 1) return;
    broken = true;  // from now on the log's descriptor reads a directory
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      if (std::filesystem::read_symlink(entry.path(), error) != log_path) continue;
      const int directory = open(a.dir.path().c_str(), O_RDONLY | O_DIRECTORY);
      ASSERT_GE(directory, 0);
      ASSERT_GE(dup2(directory, std::stoi(entry.path().filename().string())), 0);
      close(directory);
      return;
    }
    ADD_FAILURE() << "the log's descriptor was not found";
  };
  try {
    a.Run();
    ADD_FAILURE() << "the read error was not reported";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.file(), log_path) << e.Report();
  }
  EXPECT_TRUE(broken);
  EXPECT_TRUE(a.DatabaseFile() == WriteEachDisplayAtOnce(a.dir, lines, DatabaseBytes()).end);
  EXPECT_EQ(RecordBytes(a.DatabaseFile(), 12)[17], 1) << "sector 12 complete";
}

TEST(AnalysisTitleTest, LongNamesKeepTheirEnd) {
  const std::string thirty(30, 'n');
  const std::pair<std::string, std::string> cases[] = {
      {"cap.log", "[ Parsing Data - cap.log ]"},
      {"/logs/" + thirty.substr(6), "[ Parsing Data - /logs/" + thirty.substr(6) + " ]"},
      {"/long/" + thirty, "[ Parsing Data - ◄" + thirty.substr(1) + " ]"},
      {"/home/jöe/game.cap", "[ Parsing Data - /home/jöe/game.cap ]"},
  };
  for (const auto& [name, title] : cases) {
    const std::string got = AnalysisTitle(name);
    EXPECT_EQ(Cp437ToUtf8(got), title);
    EXPECT_LE(got.size(), 49u);
  }

  // On the screen a long title stays inside the frame's top line.
  Analysis a(CrLf({kFiller}));
  const std::string path = "/a/very/long/directory/name/for/the/logs/capture-2024.log";
  a.term
      .Then([&] {
        EXPECT_EQ(TextAt(a.screen, 15, 6, 1), "┌");
        EXPECT_EQ(RowText(a.screen, 6, 16, 64),
                  "[ Parsing Data - ◄" + path.substr(path.size() - 29) + " ]");
        EXPECT_EQ(TextAt(a.screen, 65, 6, 3), "──┐");
      })
      .Key(keys::Enter);
  a.Run(path);
}

}  // namespace
}  // namespace quarnel
