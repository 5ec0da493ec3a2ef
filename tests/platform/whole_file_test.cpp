// Files written whole: a new file only ever appears complete, an existing one is replaced
// by a rename or left alone, and what a kill leaves behind goes with the next write.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/record_file.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"
#include "test_files.h"

namespace quarnel {
namespace {

using test::ScratchDir;
using testing::ExpectRuntimeError;
using testing::NamesIn;

TEST(WriteFileAtomicallyTest, ReplacesTheFileAndLeavesNoTemporary) {
  ScratchDir dir;
  const std::string name = dir.Write("MapRef.Dat", "old contents");
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w', 0, 255};
  WriteFileAtomically(name, bytes);
  EXPECT_EQ(dir.Read("MapRef.Dat"), std::string("new\0\xff", 5));
  WriteFileAtomically(dir.File("FRESH.DAT"), {});
  EXPECT_TRUE(FileExists(dir.File("FRESH.DAT")));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FRESH.DAT", "MapRef.Dat"}));
  // The file gets the mode of an ordinary create, not mkstemp's private one.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(WriteFileAtomicallyTest, AFailedRenameRemovesTheTemporary) {
  ScratchDir dir;
  // A directory in the way: the rename over it fails after the temp file is written.
  std::filesystem::create_directory(dir.File("BLOCKED"));
  dir.Write("BLOCKED/inside", "x");
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  try {
    WriteFileAtomically(dir.File("BLOCKED"), bytes);
    ADD_FAILURE() << "no RuntimeError";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.file(), dir.File("BLOCKED"));
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"BLOCKED"});
  ExpectRuntimeError(2, dir.File("NODIR/X.DAT"),
                     [&] { WriteFileAtomically(dir.File("NODIR/X.DAT"), bytes); });
}

TEST(CreateFileWholeTest, CreatesANewFileAndLeavesAnExistingOneAlone) {
  for (TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ScratchDir dir;
    const std::vector<std::uint8_t> bytes = {'n', 'e', 'w', 0, 255};
    EXPECT_TRUE(CreateFileWhole(dir.File("NEW.DAT"), bytes, kind));
    EXPECT_EQ(dir.Read("NEW.DAT"), std::string("new\0\xff", 5));
    dir.Write("OLD.DAT", "old contents");
    EXPECT_FALSE(CreateFileWhole(dir.File("OLD.DAT"), bytes, kind));
    EXPECT_EQ(dir.Read("OLD.DAT"), "old contents");
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"NEW.DAT", "OLD.DAT"}));
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(dir.File("NEW.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    ExpectRuntimeError(2, dir.File("NODIR/X.DAT"),
                       [&] { CreateFileWhole(dir.File("NODIR/X.DAT"), bytes, kind); });
  }
}

TEST(CreateFileWholeTest, TemporaryNamesAreRecognisedByTheirMark) {
  const struct {
    const char* file;
    bool temporary;
  } cases[] = {
      {"ALPHA.DAT.quarnel-tmp.a1B2c3", true},   {"ALPHA.DAT.quarnel-tmp.a1B2c", false},
      {"ALPHA.DAT.quarnel-tmp.a1B2c3d", false}, {"ALPHA.DAT.a1B2c3", false},
      {"BETA.DAT.quarnel-tmp.a1B2c3", false},   {"ALPHA.DAT", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTemporaryName("ALPHA.DAT", c.file), c.temporary) << c.file;
    EXPECT_EQ(IsTemporaryName("/some/dir/ALPHA.DAT", c.file), c.temporary) << c.file;
  }
}

// A child that creates a file of 128,000 bytes and is killed by its file size limit in
// the middle of the write (SIGXFSZ, as a kill at any moment would).
test::ChildEnd KilledWhileCreating(const std::string& name, TemporaryKind kind) {
  return test::RunInChild([&] {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const rlimit size{64000, 64000};
    setrlimit(RLIMIT_FSIZE, &size);
    signal(SIGXFSZ, SIG_DFL);
    CreateFileWhole(name, std::vector<std::uint8_t>(128000, 4), kind);
  });
}

TEST(CreateFileWholeTest, AKillDuringTheCreationLeavesNoFile) {
  ScratchDir dir;
  const test::ChildEnd end = KilledWhileCreating(dir.File("ALPHA.DAT"), TemporaryKind::Unnamed);
  ASSERT_FALSE(end.exited);
  EXPECT_EQ(end.signal, SIGXFSZ);
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{}) << "no file, no temporary";
}

TEST(CreateFileWholeTest, ANamedTemporaryLeftByAKillGoesWithTheNextWrite) {
  ScratchDir dir;
  const std::string name = dir.File("ALPHA.DAT");
  ASSERT_EQ(KilledWhileCreating(name, TemporaryKind::Named).signal, SIGXFSZ);
  const std::vector<std::string> left = NamesIn(dir);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(IsTemporaryName(name, left[0])) << left[0];

  // A temporary that another program is writing (it holds its lock) stays.
  const std::string busy = dir.Write("ALPHA.DAT.quarnel-tmp.BUSY00", "in the making");
  RecordFile writer(1);
  writer.Open(busy);
  ASSERT_TRUE(writer.TryLock(LockKind::Exclusive));
  dir.Write("ALPHA.DAT.backup", "the player's");

  EXPECT_TRUE(CreateFileWhole(name, std::vector<std::uint8_t>{1, 2}, TemporaryKind::Named));
  EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"ALPHA.DAT", "ALPHA.DAT.backup",
                                                    "ALPHA.DAT.quarnel-tmp.BUSY00"}));
  EXPECT_EQ(dir.Read("ALPHA.DAT"), std::string("\x01\x02", 2));
}

}  // namespace
}  // namespace quarnel
