// The store the analysis writes through: a display that changes nothing writes nothing,
// changed records go to the file together at a flush (in runs, or as the whole file), a
// failed write ends the writing and keeps what was written, a signal that ends the program
// writes what is marked, and an analysis cut short at any write, then run again, leaves the
// file one whole run leaves.
#include "capture/database_file_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "capture_fixtures.h"
#include "platform/runtime_error.h"
#include "platform/signal_exit.h"
#include "platform/text_file.h"
#include "support/scratch_dir.h"
#include "terminal/curses_terminal.h"

namespace quarnel {
namespace {

using test::DatabaseBytes;
using test::Display;
using test::Join;
using test::ListLog;
using test::Padded;
using test::RecordBytes;

SectorRecord Seen(const std::string& name, std::uint8_t port_class) {
  SectorRecord record;
  record.PortName = Padded(name);
  record.PortClass = port_class;
  return record;
}

// A database file in a scratch directory, open as the analysis opens it.
struct DatabaseOnDisk {
  test::ScratchDir dir;
  std::string path;
  RecordFile file{kSectorRecordSize};
  explicit DatabaseOnDisk(const std::string& bytes = DatabaseBytes())
      : path(dir.Write("DB.DAT", bytes)) {
    file.Open(path);
  }
  std::string Bytes() const { return dir.Read("DB.DAT"); }
};

void Analyse(std::vector<std::string> lines, DatabaseFileStore& store) {
  ListLog log{std::move(lines)};
  DatabaseStats stats;
  CaptureTotals totals;
  ParseLines(log, store, stats, totals, [] {});
}

TEST(DatabaseFileStore, ADisplayThatChangesNothingWritesNothing) {
  const SectorRecord vega = Seen("Vega", 2);
  DatabaseOnDisk db(DatabaseBytes({{30, vega}}));
  DatabaseFileStore store(db.file);
  // Seen again and again without its warps, as a player's logs show a sector: the port line
  // and the warp line give the record it already is, or leave it.
  Analyse(Join({Display(30, "Port : Vega, 2", "none"), Display(30, "Beacon : FedSpace", ""),
                Display(30, "Port : Vega, 2", "(unknown)", /*planet=*/true)}),
          store);
  EXPECT_FALSE(store.HasUnsavedChanges());
  store.Flush();
  EXPECT_EQ(store.WriteCalls(), 0u);
  EXPECT_EQ(db.Bytes(), DatabaseBytes({{30, vega}}));

  // A display that changes it is written, once for all its displays before the flush.
  Analyse(Join({Display(30, "Port : Rigel, 1", ""), Display(30, "Port : Rigel, 1", "")}), store);
  store.Flush();
  EXPECT_EQ(store.WriteCalls(), 1u);
  EXPECT_EQ(db.Bytes(), DatabaseBytes({{30, Seen("Rigel", 1)}}));
}

// A file may hold bytes that no record encodes to (a name padded with other bytes than
// spaces); the record they decode to, written back unchanged, still puts its own bytes
// there, as writing every display did.
TEST(DatabaseFileStore, BytesThatNoRecordEncodesToAreWrittenAsTheRecordEncodes) {
  std::string bytes = DatabaseBytes();
  bytes.replace(7 * kSectorRecordSize + 1, 16, std::string("\x03", 1) + "AbcZZZZZZZZZZZZ");
  DatabaseOnDisk db(bytes);
  DatabaseFileStore store(db.file);
  Analyse(Display(8, "Beacon : FedSpace", ""), store);
  store.Flush();
  EXPECT_EQ(store.WriteCalls(), 1u);
  SectorRecord abc;
  abc.PortName = "Abc";
  EXPECT_EQ(RecordBytes(db.Bytes(), 8), RecordBytes(DatabaseBytes({{8, abc}}), 8));
}

TEST(DatabaseFileStore, ChangedRecordsGoOutInRunsOrAsTheWholeFile) {
  struct Case {
    const char* what;
    std::vector<int> sectors;
    std::vector<std::pair<long, long>> calls;  // first record, records
  };
  const Case cases[] = {
      {"one", {5}, {{4, 1}}},
      {"neighbours", {5, 6, 7}, {{4, 3}}},
      {"unchanged ones between go along", {5, 9}, {{4, 5}}},
      {"a page apart", {1, 130}, {{0, 130}}},
      {"further apart", {1, 131}, {{0, 1}, {130, 1}}},
      {"out of order", {3000, 10, 2000, 11}, {{9, 2}, {1999, 1}, {2999, 1}}},
      {"eight places",
       {1, 501, 1001, 1501, 2001, 2501, 3001, 3501},
       {{0, 1}, {500, 1}, {1000, 1}, {1500, 1}, {2000, 1}, {2500, 1}, {3000, 1}, {3500, 1}}},
      {"nine places: the whole file",
       {1, 501, 1001, 1501, 2001, 2501, 3001, 3501, 4000},
       {{0, 4000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DatabaseOnDisk db;
    DatabaseFileStore store(db.file);
    std::vector<std::pair<long, long>> calls;
    store.SetBeforeWrite([&](long first, std::span<const std::uint8_t> bytes) {
      calls.emplace_back(first, static_cast<long>(bytes.size() / kSectorRecordSize));
    });
    std::vector<std::pair<int, SectorRecord>> expected;
    for (int sector : c.sectors) {
      store.WriteSector(sector, Seen("S" + std::to_string(sector), 1));
      expected.emplace_back(sector, Seen("S" + std::to_string(sector), 1));
    }
    store.Flush();
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(store.WriteCalls(), c.calls.size());
    EXPECT_EQ(db.Bytes(), DatabaseBytes(expected));
    store.Flush();
    EXPECT_EQ(store.WriteCalls(), c.calls.size()) << "nothing left to write";
  }
}

TEST(DatabaseFileStore, AFailedWriteEndsTheWritingAndWhatWasWrittenStays) {
  DatabaseOnDisk db;
  DatabaseFileStore store(db.file);
  int calls = 0;
  // The second call of the flush finds the file gone, as a failing disk would.
  store.SetBeforeWrite([&](long, std::span<const std::uint8_t>) {
    if (++calls == 2) db.file.Close();
  });
  store.WriteSector(1, Seen("First", 1));
  store.WriteSector(2000, Seen("Second", 2));
  try {
    store.Flush();
    ADD_FAILURE() << "the failed write was not reported";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kFileNotOpen) << e.Report();
  }
  EXPECT_EQ(db.Bytes(), DatabaseBytes({{1, Seen("First", 1)}}));

  // Nothing is tried again: not by another flush, not by a signal on the way to the report.
  db.file.Open(db.path);
  store.WriteSector(3, Seen("Third", 3));
  store.Flush();
  RunSignalExitWork();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(db.Bytes(), DatabaseBytes({{1, Seen("First", 1)}}));
}

// What the terminal's handler runs when a signal ends the program.
TEST(DatabaseFileStore, ASignalThatEndsTheProgramWritesWhatIsMarked) {
  DatabaseOnDisk db;
  {
    DatabaseFileStore store(db.file);
    store.WriteSector(7, Seen("Seven", 3));
    store.Flush();
    store.WriteSector(8, Seen("Eight", 0));
    EXPECT_EQ(db.Bytes(), DatabaseBytes({{7, Seen("Seven", 3)}}));
    RunSignalExitWork();
    EXPECT_EQ(db.Bytes(), DatabaseBytes({{7, Seen("Seven", 3)}, {8, Seen("Eight", 0)}}));
    store.WriteSector(9, Seen("Nine", 1));
  }
  // A store that is gone leaves no work behind: what it held unflushed stays unwritten.
  RunSignalExitWork();
  EXPECT_EQ(db.Bytes(), DatabaseBytes({{7, Seen("Seven", 3)}, {8, Seen("Eight", 0)}}));
}

// The same through the real terminal's signal handler: a child takes a pseudo-terminal
// over as the program takes its terminal, marks a change, and is sent SIGTERM. It ends as
// the signal says, with the change in the file.
TEST(DatabaseFileStore, TheTerminalsSignalHandlerWritesWhatIsMarked) {
  DatabaseOnDisk db;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave_name = ptsname(master);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A session of its own, the pseudo-terminal its controlling terminal, 80 x 25.
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(10);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    setenv("TERM", "xterm", 1);
    std::string why;
    const auto terminal = CursesTerminal::Create(why);
    if (!terminal) _exit(11);
    DatabaseFileStore store(db.file);
    store.WriteSector(9, Seen("Nine", 1));
    raise(SIGTERM);
    _exit(12);  // the handler ends the process first
  }
  // Read what the child writes to its terminal, so that it never waits on a full one.
  int status = 0;
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    char bytes[4096];
    // The terminal reads as ended (EIO) once the child has closed it: then wait for it.
    const bool closed = poll(&ready, 1, 100) > 0 && read(master, bytes, sizeof bytes) <= 0;
    const pid_t done = waitpid(child, &status, closed ? 0 : WNOHANG);
    ASSERT_GE(done, 0);
    if (done == child) break;
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(db.Bytes(), DatabaseBytes({{9, Seen("Nine", 1)}}));
}

// --- an analysis cut short, and run again --------------------------------------------------

// Sectors in ten groups far apart in the file, so that a flush writes one run, several, or
// the whole file.
int RandomSector(std::mt19937& random) {
  return 1 + static_cast<int>(random() % 10) * 399 + static_cast<int>(random() % 12);
}

// Displays as the game shows them (none of their later lines is itself a sector line),
// with lines between them that are no displays; now and then the log ends inside one.
std::string RandomLog(std::mt19937& random) {
  const std::string ports[] = {"Port : Vega, 2", "Port   : None", "Beacon : none", "Port : Sol",
                               "Port : Rigel, Class 1 (BSB) 1"};
  const std::string warps[] = {"1, 2, 3", "", "4 - 5", "12345, 6", "7", "(unknown)"};
  const std::string others[] = {
      "Warping to Sector 45", "Sector", "Sector 9999", "", "Command [TL=00:00:00]:[1] (?=Help)? :",
      std::string(300, '=')};
  std::vector<std::string> lines;
  for (int piece = 100 + static_cast<int>(random() % 200); piece > 0; --piece) {
    if (random() % 3 != 0) {
      const auto display = Display(RandomSector(random), ports[random() % 5], warps[random() % 6],
                                   random() % 3 == 0);
      lines.insert(lines.end(), display.begin(), display.end());
    } else {
      lines.push_back(others[random() % 6]);
    }
  }
  if (random() % 3 == 0) lines.resize(lines.size() - 1 - random() % 5);
  std::string bytes;
  for (const std::string& line : lines) bytes += line + (random() % 2 ? "\r\n" : "\n");
  return bytes;
}

// Blank but for some complete and some seen sectors.
std::string RandomDatabase(std::mt19937& random) {
  std::vector<std::pair<int, SectorRecord>> known;
  for (int i = 0; i < 12; ++i) {
    SectorRecord record = Seen("Known" + std::to_string(i), static_cast<std::uint8_t>(i % 5));
    if (i % 2 == 0) {
      record.AllInfo = 1;
      record.Warps = {static_cast<std::int16_t>(1 + i), 0, 0, 0, 0, 0, 0};
    }
    known.emplace_back(RandomSector(random), record);
  }
  return DatabaseBytes(known);
}

// The analysis as the program runs it, a flush every `every` lines instead of every frame.
std::size_t AnalyseFile(const std::string& database, const std::string& log_path, std::size_t every,
                        DatabaseFileStore::BeforeWrite before_write = {}) {
  RecordFile file(kSectorRecordSize);
  file.Open(database);
  DatabaseFileStore store(file);
  store.SetBeforeWrite(std::move(before_write));
  TextFile log;
  log.Open(log_path);
  DatabaseStats stats;
  CaptureTotals totals;
  std::size_t lines = 0;
  ParseLines(log, store, stats, totals, [&](std::size_t n = 1) {
    if ((lines + n) / every > lines / every) store.Flush();
    lines += n;
  });
  store.Flush();
  return store.WriteCalls();
}

// The analysis is killed (SIGKILL, in a child process) at a random write call, before it or
// after part of its records reached the file, as the system may leave a large write. Run
// again over the same log, the analysis gives byte for byte the file of one whole run; so
// does a second whole run.
TEST(DatabaseFileStore, AnAnalysisKilledAtAnyWriteAndRunAgainGivesTheFileOfOneWholeRun) {
  test::ScratchDir dir;
  std::mt19937 random(4242);
  int cuts = 0, cuts_that_lost_something = 0;
  for (int round = 0; round < 12; ++round) {
    const std::string log = dir.Write("cap.log", RandomLog(random));
    const std::string before = RandomDatabase(random);
    const std::size_t every = 5 + random() % 200;
    const std::string whole_path = dir.Write("WHOLE.DAT", before);
    const std::size_t calls = AnalyseFile(whole_path, log, every);
    const std::string whole = dir.Read("WHOLE.DAT");
    ASSERT_GT(calls, 1u) << "round " << round;
    AnalyseFile(whole_path, log, every);
    EXPECT_TRUE(dir.Read("WHOLE.DAT") == whole) << "round " << round << ": a second whole run";

    for (int cut = 0; cut < 4; ++cut) {
      const std::size_t at = random() % calls;
      const std::size_t part = random() % 4;  // quarters of the call's records written first
      SCOPED_TRACE("round " + std::to_string(round) + ", killed in write " +
                   std::to_string(at + 1) + " of " + std::to_string(calls) + " after " +
                   std::to_string(part) + " quarters of it");
      const std::string cut_path = dir.Write("CUT.DAT", before);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        std::size_t call = 0;
        AnalyseFile(cut_path, log, every, [&](long first, std::span<const std::uint8_t> bytes) {
          if (call++ != at) return;
          const std::size_t records = bytes.size() / kSectorRecordSize * part / 4;
          if (records > 0) {
            RecordFile file(kSectorRecordSize);
            file.Open(cut_path);
            file.WriteRecords(first, bytes.first(records * kSectorRecordSize));
          }
          raise(SIGKILL);
        });
        _exit(0);  // never killed: the parent sees it
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
      ++cuts;
      if (dir.Read("CUT.DAT") != whole) ++cuts_that_lost_something;
      AnalyseFile(cut_path, log, every);
      EXPECT_TRUE(dir.Read("CUT.DAT") == whole);
    }
  }
  EXPECT_GT(cuts_that_lost_something, cuts / 2) << "the kills came too late to show anything";
}

TEST(DatabaseFileStore, ReadsTheCopyAndWritesAtTheFlush) {
  test::ScratchDir dir;
  SectorRecord seen;
  seen.PortName = "Known          ";
  seen.PortClass = 1;
  SectorRecord known = seen;
  known.AllInfo = 1;
  dir.Write("DB.DAT", DatabaseBytes({{2, known}, {4000, seen}}));
  RecordFile file(kSectorRecordSize);
  file.Open(dir.File("DB.DAT"));
  DatabaseFileStore store(file);
  EXPECT_EQ(store.ReadSector(4000), seen);
  EXPECT_EQ(store.ReadSector(1), SectorRecord{});
  EXPECT_EQ(store.ReadSector(2), known);
  EXPECT_TRUE(store.IsComplete(2));
  EXPECT_FALSE(store.IsComplete(4000));
  EXPECT_FALSE(store.IsComplete(1));

  SectorRecord done = seen;
  done.AllInfo = 1;
  done.Warps[0] = 17;
  store.WriteSector(1, done);
  EXPECT_EQ(store.ReadSector(1), done);
  EXPECT_TRUE(store.IsComplete(1)) << "a record written complete reads as complete";
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_EQ(dir.Read("DB.DAT"), DatabaseBytes({{2, known}, {4000, seen}})) << "not yet";
  store.Flush();
  EXPECT_FALSE(store.HasUnsavedChanges());
  // On disk, while the file is still open.
  EXPECT_EQ(dir.Read("DB.DAT"), DatabaseBytes({{1, done}, {2, known}, {4000, seen}}));
  EXPECT_EQ(store.WriteCalls(), 1u);

  EXPECT_THROW(store.ReadSector(0), std::out_of_range);
  EXPECT_THROW(store.WriteSector(4001, done), std::out_of_range);
  EXPECT_THROW(store.IsComplete(4001), std::out_of_range);
}

TEST(DatabaseFileStore, ShortFileIsARuntimeError) {
  test::ScratchDir dir;
  dir.Write("DB.DAT", DatabaseBytes().substr(0, kDatabaseFileSize - 1));
  RecordFile file(kSectorRecordSize);
  file.Open(dir.File("DB.DAT"));
  try {
    DatabaseFileStore store(file);
    ADD_FAILURE() << "a short file was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kDiskReadError);
  }
}

}  // namespace
}  // namespace quarnel
