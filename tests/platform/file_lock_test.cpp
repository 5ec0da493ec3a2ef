// Advisory locks between programs in one directory: which locks exclude which, the wait of
// about two seconds in virtual time, and that a lock dies with the process that held it.
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using test::ScratchDir;

struct FileLockTest : ::testing::Test {
  FileLockTest() : name(dir.Write("ALPHA.DAT", std::string(64, 'x'))) {
    first.Open(name);
    second.Open(name);
  }
  ScratchDir dir;
  std::string name;
  // Two opens of one file stand for two programs: flock locks belong to the open.
  RecordFile first{32};
  RecordFile second{32};
};

TEST_F(FileLockTest, ReadersShareAndAWriterIsAlone) {
  struct Case {
    LockKind held, wanted;
    bool granted;
  };
  const Case cases[] = {
      {LockKind::Shared, LockKind::Shared, true},
      {LockKind::Shared, LockKind::Exclusive, false},
      {LockKind::Exclusive, LockKind::Shared, false},
      {LockKind::Exclusive, LockKind::Exclusive, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.held) * 2 + static_cast<int>(c.wanted));
    ASSERT_TRUE(first.TryLock(c.held));
    EXPECT_EQ(second.TryLock(c.wanted), c.granted);
    second.Unlock();
    first.Unlock();
    EXPECT_TRUE(second.TryLock(c.wanted)) << "free again after Unlock";
    second.Unlock();
  }
}

TEST_F(FileLockTest, ClosingTheFileLetsGoOfItsLock) {
  ASSERT_TRUE(first.TryLock(LockKind::Exclusive));
  EXPECT_FALSE(second.TryLock(LockKind::Shared));
  first.Close();
  EXPECT_TRUE(second.TryLock(LockKind::Exclusive));
}

TEST_F(FileLockTest, TheWaitTriesForAboutTwoSecondsThenGivesUp) {
  ASSERT_TRUE(first.TryLock(LockKind::Exclusive));
  std::vector<int> pauses;
  EXPECT_FALSE(LockWithin(second, LockKind::Shared, [&](int ms) { pauses.push_back(ms); }));
  EXPECT_EQ(pauses, std::vector<int>(kLockWaitMs / kLockPollMs, kLockPollMs));

  // Let go during the fifth pause: the next try has it.
  pauses.clear();
  const auto release_on_fifth = [&](int ms) {
    pauses.push_back(ms);
    if (pauses.size() == 5) first.Unlock();
  };
  EXPECT_TRUE(LockWithin(second, LockKind::Exclusive, release_on_fifth));
  EXPECT_EQ(pauses.size(), 5u);
  EXPECT_FALSE(first.TryLock(LockKind::Shared));
}

TEST_F(FileLockTest, TheGuardHoldsTheLockForItsScope) {
  const LockPause no_pause = [](int) {};
  {
    FileLock lock(first, LockKind::Exclusive, no_pause);
    EXPECT_TRUE(lock.held());
    FileLock refused(second, LockKind::Shared, no_pause);
    EXPECT_FALSE(refused.held());
    FileLock moved = std::move(lock);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(second.TryLock(LockKind::Shared));
  }
  EXPECT_TRUE(second.TryLock(LockKind::Exclusive));
}

TEST_F(FileLockTest, OpenLockedClosesTheFileWhenTheLockIsNotHad) {
  ASSERT_TRUE(first.TryLock(LockKind::Exclusive));
  int pauses = 0;
  RecordFile third(32);
  EXPECT_FALSE(OpenLocked(third, name, LockKind::Shared, [&](int) { ++pauses; }));
  EXPECT_FALSE(third.IsOpen());
  EXPECT_EQ(pauses, kLockWaitMs / kLockPollMs);
  first.Unlock();
  EXPECT_TRUE(OpenLocked(third, name, LockKind::Exclusive, [&](int) { ++pauses; }));
  EXPECT_TRUE(third.IsOpen());
  EXPECT_FALSE(second.TryLock(LockKind::Shared));
}

TEST_F(FileLockTest, AKilledProgramLeavesNoLockBehind) {
  test::LiveChild holder([&] {
    // Left open on purpose: the child holds the lock until it is killed.
    auto* file = new RecordFile(32);
    file->Open(name);
    if (!file->TryLock(LockKind::Exclusive)) test::ExitChild(1);
  });
  EXPECT_FALSE(second.TryLock(LockKind::Shared)) << "the live child holds it";
  holder.Kill();
  EXPECT_TRUE(second.TryLock(LockKind::Exclusive)) << "gone with the killed child";
}

}  // namespace
}  // namespace quarnel
