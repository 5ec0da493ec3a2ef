// Following a growing log: bytes as they are written, truncation, rotation, a log that
// comes late or goes and comes back, a FIFO's writers one after the other, and waits
// ended from outside; each with the kernel's notifications and with the timer. Waits are
// bounded generously and end as soon as the event is there: they never time a machine.
#include "platform/log_follower.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/test_files.h"

namespace quarnel {
namespace {

using namespace std::chrono_literals;
using testing::ExpectRuntimeError;
using testing::TempDir;

// What bounds a wait that should end with an event: only a fault takes this long.
constexpr auto kEventWait = 10s;
// A wait that should see nothing: what it looks for is not coming, whatever the speed.
constexpr auto kQuietWait = 30ms;

void Append(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

std::string Text(const LogFollower& log) {
  const auto data = log.Data();
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// The next event, which must be kData, and its bytes: each write of a test is small, so
// it comes as one chunk.
std::string NextBytes(LogFollower& log) {
  const LogEvent event = log.Next(kEventWait);
  EXPECT_EQ(event, LogEvent::kData);
  return event == LogEvent::kData ? Text(log) : "";
}

// Makes a change while the follower has told all it had (Poll says kIdle): a wait must
// then end on the change, by the kernel's notification or by the timer, long before its
// bound. Only then is the follower asked for what it found.
template <class Change>
void WhileIdle(LogFollower& follower, Change&& change) {
  ASSERT_EQ(follower.Poll(), LogEvent::kIdle) << "the follower had more to tell";
  change();
  LogFollower* const logs[] = {&follower};
  EXPECT_EQ(WaitForLogs(logs, kEventWait), WaitResult::kReady) << "the change woke no wait";
}

class LogFollowerTest : public ::testing::TestWithParam<WatchMethod> {
 protected:
  LogFollower::Options Options(std::size_t buffer = LogFollower::kDefaultBufferSize) const {
    return {GetParam(), buffer};
  }
  TempDir dir;
  std::string log = dir.File("game.log");
};

std::string MethodName(const ::testing::TestParamInfo<WatchMethod>& info) {
  return info.param == WatchMethod::kNotify ? "Notify" : "Poll";
}

INSTANTIATE_TEST_SUITE_P(Methods, LogFollowerTest,
                         ::testing::Values(WatchMethod::kNotify, WatchMethod::kPoll), MethodName);

TEST_P(LogFollowerTest, SmallWritesCutMidLineComeAsTheyWereWritten) {
  Append(log, "Command [TL=00:00:00]:[1] (?=Help)? : D\r\n");
  LogFollower follower(log, Options());
  EXPECT_EQ(follower.UsesNotifications(), GetParam() == WatchMethod::kNotify);
  EXPECT_EQ(NextBytes(follower), "Command [TL=00:00:00]:[1] (?=Help)? : D\r\n");

  const std::string pieces[] = {"Sector  : 1", " in The Federation.\r",
                                "\nWarps to Sector(s) :", "  2 - 3 - 4 - 5 - 6 - 7\r\n"};
  std::uint64_t offset = follower.Offset();
  for (const std::string& piece : pieces) {
    WhileIdle(follower, [&] { Append(log, piece); });
    EXPECT_EQ(NextBytes(follower), piece);
    offset += piece.size();
    EXPECT_EQ(follower.Offset(), offset);
  }
  EXPECT_EQ(follower.Next(kQuietWait), LogEvent::kTimeout);
}

TEST_P(LogFollowerTest, ABufferSmallerThanTheLogHandsItOutInWholeBuffers) {
  Append(log, "0123456789");
  LogFollower follower(log, Options(4));
  for (const char* expected : {"0123", "4567", "89"}) {
    ASSERT_EQ(follower.Next(kEventWait), LogEvent::kData);
    EXPECT_EQ(Text(follower), expected);
  }
  EXPECT_EQ(follower.Poll(), LogEvent::kIdle);
}

TEST_P(LogFollowerTest, ATruncatedLogIsReadAgainFromItsStart) {
  Append(log, "Sector  : 12 in uncharted space.\r\n");
  LogFollower follower(log, Options());
  NextBytes(follower);
  WhileIdle(follower, [&] {
    ASSERT_EQ(truncate(log.c_str(), 0), 0);
    Append(log, "Sector  : 9\r\n");
  });
  EXPECT_EQ(follower.Next(kEventWait), LogEvent::kTruncated);
  EXPECT_EQ(follower.Offset(), 0u);
  EXPECT_EQ(NextBytes(follower), "Sector  : 9\r\n");
}

TEST_P(LogFollowerTest, ARotatedLogGivesTheOldFilesLastBytesThenTheNewFile) {
  Append(log, "old 1\n");
  LogFollower follower(log, Options());
  EXPECT_EQ(NextBytes(follower), "old 1\n");
  // The writer's last bytes to the old file, then the new file renamed over the name.
  WhileIdle(follower, [&] {
    Append(log, "old 2\n");
    const std::string fresh = dir.Write("game.log.new", "new 1\n");
    ASSERT_EQ(rename(fresh.c_str(), log.c_str()), 0);
  });

  EXPECT_EQ(NextBytes(follower), "old 2\n");
  EXPECT_EQ(follower.Next(kEventWait), LogEvent::kReplaced);
  EXPECT_EQ(NextBytes(follower), "new 1\n");
  WhileIdle(follower, [&] { Append(log, "new 2\n"); });
  EXPECT_EQ(NextBytes(follower), "new 2\n");
}

TEST_P(LogFollowerTest, ALogCreatedLateIsWaitedFor) {
  LogFollower follower(log, Options());
  EXPECT_EQ(follower.Next(kEventWait), LogEvent::kMissing);
  EXPECT_EQ(follower.Next(kQuietWait), LogEvent::kTimeout) << "missing is said once";
  WhileIdle(follower, [&] { Append(log, "late\n"); });
  EXPECT_EQ(NextBytes(follower), "late\n");
}

TEST_P(LogFollowerTest, ALogInADirectoryThatComesLateIsWaitedFor) {
  const std::string later = dir.File("later");
  LogFollower follower(later + "/game.log", Options());
  EXPECT_EQ(follower.Next(kEventWait), LogEvent::kMissing);
  WhileIdle(follower, [&] {
    ASSERT_EQ(mkdir(later.c_str(), 0755), 0);
    Append(later + "/game.log", "at last\n");
  });
  EXPECT_EQ(NextBytes(follower), "at last\n");
}

TEST_P(LogFollowerTest, ALogIsWaitedForInTheDirectoryThatHasItsPathNow) {
  const std::string captures = dir.File("captures");
  ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
  LogFollower follower(captures + "/game.log", Options());
  EXPECT_EQ(follower.Next(kEventWait), LogEvent::kMissing);
  ASSERT_EQ(rename(captures.c_str(), dir.File("captures.old").c_str()), 0);
  ASSERT_EQ(mkdir(captures.c_str(), 0755), 0);
  EXPECT_EQ(follower.Next(kQuietWait), LogEvent::kTimeout);
  WhileIdle(follower, [&] { Append(captures + "/game.log", "in the new directory\n"); });
  EXPECT_EQ(NextBytes(follower), "in the new directory\n");
}

TEST_P(LogFollowerTest, ALogRemovedAndMadeAgainIsReadFromItsStart) {
  Append(log, "one\n");
  LogFollower follower(log, Options());
  EXPECT_EQ(NextBytes(follower), "one\n");
  WhileIdle(follower, [&] { ASSERT_EQ(unlink(log.c_str()), 0); });
  EXPECT_EQ(follower.Next(kEventWait), LogEvent::kMissing);
  EXPECT_FALSE(follower.IsOpen());
  EXPECT_EQ(follower.Next(kQuietWait), LogEvent::kTimeout);
  WhileIdle(follower, [&] { Append(log, "two\n"); });
  EXPECT_EQ(follower.Next(kEventWait), LogEvent::kReplaced);
  EXPECT_EQ(NextBytes(follower), "two\n");
}

TEST_P(LogFollowerTest, AFifoIsReadWriterAfterWriterWithoutSpinning) {
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  LogFollower follower(log, Options());
  EXPECT_EQ(follower.Poll(), LogEvent::kIdle);
  ASSERT_TRUE(follower.IsFifo());
  LogFollower* const logs[] = {&follower};
  // Before a writer and after one, nothing to read and nothing that ends a wait: a FIFO
  // left hung up would end every wait at once.
  const auto expect_quiet = [&] {
    if (GetParam() == WatchMethod::kNotify) {
      EXPECT_EQ(WaitForLogs(logs, kQuietWait), WaitResult::kTimeout);
    }
    EXPECT_EQ(follower.Next(kQuietWait), LogEvent::kTimeout);
  };

  expect_quiet();
  for (const std::string text : {"first writer\n", "second writer\n"}) {
    SCOPED_TRACE(text);
    // The follower holds the reading end, so the writer's open does not wait.
    WhileIdle(follower, [&] { Append(log, text); });
    EXPECT_EQ(NextBytes(follower), text);
    EXPECT_EQ(follower.Next(kEventWait), LogEvent::kWriterClosed);
    expect_quiet();
  }
}

TEST_P(LogFollowerTest, AFifoWriterThatStaysOpenIsReadAsItWrites) {
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  LogFollower follower(log, Options());
  EXPECT_EQ(follower.Poll(), LogEvent::kIdle);
  const int writer = open(log.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  for (const std::string text : {"Sector  : 4", "0\r\n"}) {
    WhileIdle(follower, [&] {
      ASSERT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    });
    EXPECT_EQ(NextBytes(follower), text);
    EXPECT_EQ(follower.Next(kQuietWait), LogEvent::kTimeout);
  }
  WhileIdle(follower, [&] { close(writer); });
  EXPECT_EQ(follower.Next(kEventWait), LogEvent::kWriterClosed);
}

TEST_P(LogFollowerTest, OneWaitCoversSeveralLogs) {
  const std::string other = dir.File("other.log");
  Append(log, "");
  Append(other, "");
  LogFollower first(log, Options()), second(other, Options());
  EXPECT_EQ(first.Poll(), LogEvent::kIdle);
  EXPECT_EQ(second.Poll(), LogEvent::kIdle);
  Append(other, "to the second\n");
  LogFollower* const logs[] = {&first, &second};
  const auto ten_seconds = std::chrono::steady_clock::now() + kEventWait;
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() < ten_seconds) {
    ASSERT_EQ(WaitForLogs(logs, kEventWait), WaitResult::kReady);
    EXPECT_EQ(first.Poll(), LogEvent::kIdle);
    seen = second.Poll() == LogEvent::kData;
  }
  ASSERT_TRUE(seen);
  EXPECT_EQ(Text(second), "to the second\n");
}

WakeEvent* signal_wake = nullptr;
void WakeOnSignal(int) {
  signal_wake->Wake();
}

TEST_P(LogFollowerTest, AWaitEndsWhenWokenFromOutside) {
  Append(log, "");
  LogFollower follower(log, Options());
  WakeEvent wake;

  // Another thread.
  std::thread waker([&wake] { wake.Wake(); });
  EXPECT_EQ(follower.Next(kEventWait, &wake), LogEvent::kWoken);
  waker.join();
  EXPECT_EQ(follower.Next(kQuietWait, &wake), LogEvent::kWoken) << "it stays set";
  wake.Clear();
  EXPECT_EQ(follower.Next(kQuietWait, &wake), LogEvent::kTimeout);

  // A signal handler, the signal sent to the waiting thread.
  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = WakeOnSignal;
  sigemptyset(&action.sa_mask);
  signal_wake = &wake;
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  const pthread_t waiting = pthread_self();
  std::thread signaller([waiting] { pthread_kill(waiting, SIGUSR1); });
  EXPECT_EQ(follower.Next(kEventWait, &wake), LogEvent::kWoken);
  signaller.join();
  sigaction(SIGUSR1, &before, nullptr);
  signal_wake = nullptr;
}

TEST(LogFollowerErrors, ALogThatCannotBeReadIsARuntimeError) {
  TempDir dir;
  LogFollower directory(dir.path());
  ExpectRuntimeError(kAccessDenied, dir.path(), [&] { directory.Poll(); });
  LogFollower device("/dev/null");
  ExpectRuntimeError(kAccessDenied, "/dev/null", [&] { device.Poll(); });
  const std::string below_a_file = dir.Write("plain", "x") + "/game.log";
  LogFollower under_file(below_a_file);
  EXPECT_EQ(under_file.Poll(), LogEvent::kMissing) << "waited for, as tail -F does";
}

}  // namespace
}  // namespace quarnel
