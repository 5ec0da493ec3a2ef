// Two programs in one directory at once, as two runs of the program in one process, each on
// a scripted terminal of its own: the second run inside a step of the first, or both runs
// on threads of their own that hand over to each other at fixed steps. Whatever one does,
// the other's work stays whole in the files.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_fixtures.h"
#include "screen/keys.h"
#include "shell/program.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace quarnel {
namespace {

using test::CentredText;
using test::Display;
using test::Dump;
using test::Entry;
using test::ReadBytes;
using test::ReadCatalogue;
using test::ReadSector;
using test::TextAt;
using test::WriteCatalogue;
using test::WriteDatabase;

constexpr KeyEvent Hot(char letter) {
  return keys::Char(static_cast<unsigned char>(letter));
}

const std::string kDatabaseInUse = " Database In Use By Another Quarnel / Any Key-Continue ";

// A terminal that also tells the test of every screen it presents, so that a test can step
// in while the program is in the middle of long work.
class WatchedTerminal : public test::FrameRecorder {
 public:
  void Present(std::span<const Cell> cells, int columns, int rows,
               const CursorView& cursor) override {
    FrameRecorder::Present(cells, columns, rows, cursor);
    if (on_present) on_present(std::vector<Cell>(cells.begin(), cells.end()));
  }
  std::function<void(const std::vector<Cell>&)> on_present;
};

// One run of the program.
template <typename TerminalKind = test::FrameRecorder>
struct Program {
  int Run() { return RunQuarnel(screen, memory); }
  TerminalKind term;
  Screen screen{term};
  MemoryGauge memory;
};

// Steps that one program waits for until the other has reached them. A program that went
// wrong abandons the handover, so that the other does not wait for it.
class Handover {
 public:
  void Reach(const std::string& step) {
    const std::lock_guard lock(mutex_);
    reached_.insert(step);
    changed_.notify_all();
  }
  void Abandon() {
    const std::lock_guard lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
  }
  // Throws when the step is not reached: the other program went wrong.
  void Await(const std::string& step) {
    std::unique_lock lock(mutex_);
    const bool reached = changed_.wait_for(lock, std::chrono::minutes(1),
                                           [&] { return abandoned_ || reached_.count(step) > 0; });
    if (!reached || reached_.count(step) == 0)
      throw std::runtime_error("the other program never reached " + step);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> reached_;
  bool abandoned_ = false;
};

// Runs the program on a thread of its own; its exit status or what it threw is kept.
class ProgramThread {
 public:
  template <typename P>
  ProgramThread(P& program, Handover& handover)
      : thread_([&program, &handover, this] {
          try {
            status_ = program.Run();
          } catch (...) {
            error_ = std::current_exception();
            handover.Abandon();
          }
        }) {}
  // The exit status; what the program threw is thrown here.
  int Join() {
    thread_.join();
    if (error_) std::rethrow_exception(error_);
    return status_;
  }

 private:
  int status_ = -1;
  std::exception_ptr error_;
  std::thread thread_;
};

struct TwoProgramsTest : ::testing::Test {
  test::ScratchWorkDir dir;
};

// Both add a database at once: the second adds BETA while the first is asked for GAMMA's
// description. The slot is chosen when it is written, so both entries stay, each with its
// file.
TEST_F(TwoProgramsTest, CreatingDatabasesAtOnceKeepsBoth) {
  WriteCatalogue({Entry("ALPHA", "Test")});
  WriteDatabase("ALPHA.DAT");
  Program first;
  Program second;
  second.term.Key(keys::Enter)
      .Key(Hot('n'))
      .Type("beta")
      .Key(keys::Enter)
      .Type("Theirs")
      .Key(keys::Enter)
      .Key(Hot('q'));
  first.term.Key(keys::Enter)
      .Key(Hot('n'))
      .Type("gamma")
      .Key(keys::Enter)
      .Then([&] {
        EXPECT_EQ(TextAt(first.screen, 6, 8, 27), "Description for Database : ");
        EXPECT_EQ(second.Run(), 0);
      })
      .Type("Mine")
      .Key(keys::Enter)
      .Then([&] {
        const std::string header = "Current Database:GAMMA.DAT     Description:Mine";
        EXPECT_EQ(CentredText(first.screen, 2, header), header) << Dump(first.screen);
      })
      .Key(Hot('q'));
  EXPECT_EQ(first.Run(), 0);

  const auto slots = ReadCatalogue();
  EXPECT_EQ(slots[0], Entry("ALPHA", "Test"));
  EXPECT_EQ(slots[1], Entry("BETA", "Theirs"));
  EXPECT_EQ(slots[2], Entry("GAMMA", "Mine"));
  EXPECT_EQ(slots[3].InUse, 0);
  EXPECT_EQ(ReadBytes("BETA.DAT"), test::DatabaseFileBytes());
  EXPECT_EQ(ReadBytes("GAMMA.DAT"), test::DatabaseFileBytes());
}

// Both analyse a log into ALPHA at once. The first holds the database for its whole run;
// the second, trying in the middle of it, is told the database is in use and changes
// nothing, then tries again once the first is done. Sector 7, which the first leaves seen
// and the second completes, is complete at the end: neither run's work is lost.
TEST_F(TwoProgramsTest, AnalysingAtOnceKeepsBothResults) {
  WriteCatalogue({Entry("ALPHA", "Test")});
  WriteDatabase("ALPHA.DAT");
  // The first log reaches its displays after its bar has drawn a block, and so after the
  // moment the second program tries.
  std::vector<std::string> first_log(150, "Command [TL=00:00:00]:[1] (?=Help)? :");
  for (const auto& display :
       {Display(7, "Port : Seven, Class 1", ""), Display(8, "Port : Eight, Class 2", "9, 10")})
    first_log.insert(first_log.end(), display.begin(), display.end());
  test::WriteBytes("1.LOG", [&] {
    const std::string text = test::CrLf(first_log);
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }());
  const std::string second_log = test::CrLf(Display(7, "Port : Seven, Class 1", "8, 9"));
  test::WriteBytes("2.LOG", {second_log.begin(), second_log.end()});

  Handover handover;
  Program<WatchedTerminal> first;
  Program<> second;
  bool stepped_in = false;
  first.term.on_present = [&](const std::vector<Cell>& frame) {
    if (stepped_in || test::FrameText(frame, 6, 16, 66).find("Parsing Data") == std::string::npos)
      return;
    stepped_in = true;
    handover.Reach("first analysing");
    handover.Await("second tried");
  };
  // The picker lists "..", 1.LOG, 2.LOG, ALPHA.DAT, MapRef.Dat and opens on "..".
  first.term.Key(keys::Enter)
      .Key(Hot('a'))
      .Then([&] { handover.Await("second at the picker"); })
      .Keys({keys::Down, keys::Enter})
      .Then([&] {
        EXPECT_EQ(TextAt(first.screen, 33, 9, 32), "    Sectors With All Info :    1")
            << Dump(first.screen);
      })
      .Key(keys::Enter)
      .Key(keys::Escape)
      .Then([&] { handover.Reach("first done"); })
      .Key(Hot('q'));

  std::int64_t tried_at = 0;
  bool told_complete = false;
  second.term.Key(keys::Enter)
      .Key(Hot('a'))
      .Then([&] {
        handover.Reach("second at the picker");
        handover.Await("first analysing");
        tried_at = second.term.now();
      })
      .Keys({keys::Down, keys::Down, keys::Enter})
      .Then([&] {
        told_complete = TextAt(second.screen, 33, 9, 32) == "    Sectors With All Info :    1";
        EXPECT_EQ(CentredText(second.screen, 19, kDatabaseInUse), kDatabaseInUse)
            << Dump(second.screen);
        EXPECT_GE(second.term.now() - tried_at, 2000) << "after the wait of about two seconds";
      })
      .Key(keys::Enter)
      .Then([&] {
        handover.Reach("second tried");
        handover.Await("first done");
        // What the second was told holds once the first is done: sector 7 is complete
        // if it said so, and the first's sector 8 is there.
        EXPECT_EQ(ReadSector("ALPHA.DAT", 7).AllInfo, told_complete ? 1 : 0);
        EXPECT_EQ(ReadSector("ALPHA.DAT", 8).AllInfo, 1);
      })
      .Keys({keys::Down, keys::Down, keys::Enter})
      .Then([&] {
        EXPECT_EQ(TextAt(second.screen, 33, 9, 32), "    Sectors With All Info :    1")
            << Dump(second.screen);
      })
      .Key(keys::Enter)
      .Key(keys::Escape)
      .Key(Hot('q'));

  ProgramThread second_thread(second, handover);
  ProgramThread first_thread(first, handover);
  EXPECT_EQ(first_thread.Join(), 0);
  EXPECT_EQ(second_thread.Join(), 0);
  EXPECT_TRUE(stepped_in);

  SectorRecord seven = test::Seen(1, "Seven");
  seven.AllInfo = 1;
  seven.Warps = {8, 9, 0, 0, 0, 0, 0};
  SectorRecord eight = test::Seen(2, "Eight");
  eight.AllInfo = 1;
  eight.Warps = {9, 10, 0, 0, 0, 0, 0};
  EXPECT_EQ(ReadBytes("ALPHA.DAT"), test::DatabaseFileBytes({{7, seven}, {8, eight}}));
}

}  // namespace
}  // namespace quarnel
