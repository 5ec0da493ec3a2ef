// Learning that a database file changed: a write in place, a file renamed over it, a write
// of its write-ahead log, and what is no change (a reader's open and close, another file
// in the directory); with the kernel's notifications and with the timer.
#include "platform/file_change_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/record_file.h"
#include "platform/test_files.h"

namespace quarnel {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

constexpr auto kEventWait = 10s;   // only a fault takes this long
constexpr auto kQuietWait = 30ms;  // for what is not coming, whatever the speed

class FileChangeWatchTest : public ::testing::TestWithParam<WatchMethod> {
 protected:
  // pwrite in place, as a classic database's records are written.
  void WriteInPlace(const std::string& path, const std::string& bytes, off_t at) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  // Nothing changes from here on. The timer may count one change more, when it last
  // looked in the tick of the file system's clock that the file was written in (it cannot
  // tell then whether a write followed in that tick); then it settles.
  void ExpectQuiet(FileChangeWatch& watch, const WakeEvent* wake = nullptr) {
    WaitResult result = watch.Wait(kQuietWait, wake);
    if (!watch.UsesNotifications() && result == WaitResult::kReady)
      result = watch.Wait(kQuietWait, wake);
    EXPECT_EQ(result, WaitResult::kTimeout);
  }
  TempDir dir;
  std::string database = dir.Write("ALPHA.DAT", std::string(64, '\0'));
};

std::string MethodName(const ::testing::TestParamInfo<WatchMethod>& info) {
  return info.param == WatchMethod::kNotify ? "Notify" : "Poll";
}

INSTANTIATE_TEST_SUITE_P(Methods, FileChangeWatchTest,
                         ::testing::Values(WatchMethod::kNotify, WatchMethod::kPoll), MethodName);

TEST_P(FileChangeWatchTest, AWriteInPlaceIsAChange) {
  FileChangeWatch watch(database, GetParam());
  EXPECT_EQ(watch.UsesNotifications(), GetParam() == WatchMethod::kNotify);
  ExpectQuiet(watch);
  // Same size, so the timer has only the file's times to go by; each write right after
  // the watch looked, in the same tick of the clock as often as not.
  for (const char* bytes : {"\x01", "\x02", "\x03"}) {
    WriteInPlace(database, bytes, 32);
    EXPECT_EQ(watch.Wait(kEventWait), WaitResult::kReady) << static_cast<int>(bytes[0]);
  }
  ExpectQuiet(watch);  // all at once
}

TEST_P(FileChangeWatchTest, AFileRenamedOverItIsAChange) {
  FileChangeWatch watch(database, GetParam());
  WriteFileAtomically(database, std::vector<std::uint8_t>(64, 7));
  EXPECT_EQ(watch.Wait(kEventWait), WaitResult::kReady);
  ExpectQuiet(watch);
}

TEST_P(FileChangeWatchTest, ADatabaseMadeOrRemovedIsAChange) {
  const std::string later = dir.File("BETA.DAT");
  FileChangeWatch watch(later, GetParam());
  ExpectQuiet(watch);
  dir.Write("BETA.DAT", "x");
  EXPECT_EQ(watch.Wait(kEventWait), WaitResult::kReady);
  ASSERT_EQ(unlink(later.c_str()), 0);
  EXPECT_EQ(watch.Wait(kEventWait), WaitResult::kReady);
}

TEST_P(FileChangeWatchTest, TheDirectoryMovedAwayIsAChangeAndItsPathIsWatchedOn) {
  const std::string maps = dir.File("maps");
  ASSERT_EQ(mkdir(maps.c_str(), 0755), 0);
  const std::string db = maps + "/ALPHA.DAT";
  WriteFileAtomically(db, std::vector<std::uint8_t>(64, 0));
  FileChangeWatch watch(db, GetParam());
  ASSERT_EQ(rename(maps.c_str(), dir.File("maps.old").c_str()), 0);
  EXPECT_EQ(watch.Wait(kEventWait), WaitResult::kReady);
  ASSERT_EQ(mkdir(maps.c_str(), 0755), 0);
  WriteFileAtomically(db, std::vector<std::uint8_t>(64, 1));
  EXPECT_EQ(watch.Wait(kEventWait), WaitResult::kReady);
  ExpectQuiet(watch);
}

TEST_P(FileChangeWatchTest, AWriteOfTheWriteAheadLogIsAChange) {
  const std::string db = dir.Write("map.db", "SQLite format 3");
  FileChangeWatch watch(db, GetParam());
  dir.Write("map.db-wal", "a committed batch");
  EXPECT_EQ(watch.Wait(kEventWait), WaitResult::kReady);
  WriteInPlace(db + "-wal", "another", 17);
  EXPECT_EQ(watch.Wait(kEventWait), WaitResult::kReady);
}

TEST_P(FileChangeWatchTest, AReadersOpenAndOtherFilesAreNoChange) {
  FileChangeWatch watch(database, GetParam());
  {
    RecordFile reader(32);  // read and write, as every reader of a classic database
    reader.Open(database);
    std::vector<std::uint8_t> record(32);
    reader.Read(1, record);
  }
  dir.Write("MapRef.Dat", "the catalogue");
  dir.Write("game.log", "a capture");
  ExpectQuiet(watch);
}

TEST_P(FileChangeWatchTest, AnEmptyWriteAheadLogMadeAndRemovedIsNoChange) {
  const std::string db = dir.Write("map.db", "SQLite format 3");
  FileChangeWatch watch(db, GetParam());
  ExpectQuiet(watch);
  // A reader's connection makes it; the last to close removes it.
  dir.Write("map.db-wal", "");
  ExpectQuiet(watch);
  ASSERT_EQ(unlink((db + "-wal").c_str()), 0);
  ExpectQuiet(watch);
}

TEST_P(FileChangeWatchTest, ASymbolicLinkIsFollowedToItsFile) {
  const std::string link = dir.File("current.dat");
  ASSERT_EQ(symlink(database.c_str(), link.c_str()), 0);
  FileChangeWatch watch(link, GetParam());
  WriteInPlace(database, "\x05", 0);
  EXPECT_EQ(watch.Wait(kEventWait), WaitResult::kReady);
}

TEST_P(FileChangeWatchTest, AWaitEndsWhenWoken) {
  FileChangeWatch watch(database, GetParam());
  // Settled first: the timer may still count the file's own writing as a change, and
  // would then answer kReady before the wake.
  ExpectQuiet(watch);
  WakeEvent wake;
  std::thread waker([&wake] { wake.Wake(); });
  EXPECT_EQ(watch.Wait(kEventWait, &wake), WaitResult::kWoken);
  waker.join();
  wake.Clear();
  ExpectQuiet(watch, &wake);
}

}  // namespace
}  // namespace quarnel
