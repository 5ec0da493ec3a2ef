#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "support/scratch_dir.h"
#include "test_files.h"

namespace quarnel {
namespace {

using test::ScratchDir;
using testing::ExpectRuntimeError;
using testing::NamesIn;
using Record = std::array<std::uint8_t, 4>;

Record Rec(std::uint8_t first) {
  return {first, static_cast<std::uint8_t>(first + 1), static_cast<std::uint8_t>(first + 2),
          static_cast<std::uint8_t>(first + 3)};
}

TEST(RecordFileTest, CreateWriteAndReadBackByNumberAndInSequence) {
  ScratchDir dir;
  const std::string name = dir.File("ALPHA.DAT");
  {
    RecordFile file(4);
    file.Create(name);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.RecordCount(), 0);
    file.WriteNext(Rec(10));
    file.WriteNext(Rec(20));
    file.Write(3, Rec(40));  // leaves record 2 as a hole of zeros
    EXPECT_EQ(file.Position(), 4);
    file.Write(1, Rec(30));  // overwrites in place
    EXPECT_EQ(file.Position(), 2);
    EXPECT_EQ(file.RecordCount(), 4);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
  }
  EXPECT_EQ(dir.Read("ALPHA.DAT"),
            std::string("\x0a\x0b\x0c\x0d\x1e\x1f\x20\x21\0\0\0\0\x28\x29\x2a\x2b", 16));

  RecordFile file(4);
  file.Open(name);
  Record got{};
  file.Read(3, got);
  EXPECT_EQ(got, Rec(40));
  EXPECT_EQ(file.Position(), 4);
  file.Seek(0);
  file.ReadNext(got);
  EXPECT_EQ(got, Rec(10));
  file.ReadNext(got);
  EXPECT_EQ(got, Rec(30));
  EXPECT_EQ(file.Position(), 2);

  std::vector<std::uint8_t> all(16);
  file.ReadAll(all);
  const Record last = Rec(40);
  EXPECT_TRUE(std::equal(last.begin(), last.end(), all.begin() + 12));
}

// A run of whole records in one call, checked like the rest; and the same for a signal
// handler, which gets a yes or no instead of an exception.
TEST(RecordFileTest, RunsOfRecordsInOneWriteOrOneRead) {
  ScratchDir dir;
  const std::string name = dir.File("RUNS.DAT");
  RecordFile file(4);
  file.Create(name);
  const std::vector<std::uint8_t> two = {1, 2, 3, 4, 5, 6, 7, 8};
  file.WriteRecords(1, two);
  EXPECT_EQ(file.Position(), 3);
  EXPECT_EQ(dir.Read("RUNS.DAT"), std::string("\0\0\0\0\x01\x02\x03\x04\x05\x06\x07\x08", 12));
  const std::vector<std::uint8_t> odd = {1, 2, 3};
  EXPECT_THROW(file.WriteRecords(0, odd), std::invalid_argument);
  ExpectRuntimeError(101, name, [&] { file.WriteRecords(-1, two); });

  EXPECT_TRUE(file.WriteRecordsQuietly(0, two));
  EXPECT_EQ(file.Position(), 3) << "left where it was";
  EXPECT_FALSE(file.WriteRecordsQuietly(0, odd));
  EXPECT_FALSE(file.WriteRecordsQuietly(-1, two));
  EXPECT_EQ(dir.Read("RUNS.DAT"),
            std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x05\x06\x07\x08", 12));

  std::vector<std::uint8_t> run(8);
  file.ReadRecords(1, run);
  EXPECT_EQ(run, (std::vector<std::uint8_t>{5, 6, 7, 8, 5, 6, 7, 8}));
  EXPECT_EQ(file.Position(), 3);
  ExpectRuntimeError(100, name, [&] { file.ReadRecords(2, run); });  // one past the end
  std::vector<std::uint8_t> partial(3);
  EXPECT_THROW(file.ReadRecords(0, partial), std::invalid_argument);
  file.Close();
  ExpectRuntimeError(103, name, [&] { file.ReadRecords(0, run); });
  EXPECT_FALSE(file.WriteRecordsQuietly(0, two));
  ExpectRuntimeError(103, name, [&] { file.WriteRecords(0, two); });
}

TEST(RecordFileTest, CreateEmptiesAnExistingFile) {
  ScratchDir dir;
  const std::string name = dir.Write("OLD.DAT", "0123456789abcdef");
  RecordFile file(4);
  file.Create(name);
  EXPECT_EQ(file.RecordCount(), 0);
  file.Close();
  EXPECT_EQ(dir.Read("OLD.DAT"), "");
}

TEST(RecordFileTest, ReadingPastTheEndIsError100WithTheFileName) {
  ScratchDir dir;
  // Two whole records and half of a third.
  const std::string name = dir.Write("SHORT.DAT", "aaaabbbbcc");
  RecordFile file(4);
  file.Open(name);
  EXPECT_EQ(file.RecordCount(), 2);
  Record got{};
  ExpectRuntimeError(100, name, [&] { file.Read(2, got); });  // the half record
  ExpectRuntimeError(100, name, [&] { file.Read(7, got); });  // beyond everything
  EXPECT_EQ(file.Position(), 0) << "a failed read leaves the position alone";
  file.Seek(2);
  ExpectRuntimeError(100, name, [&] { file.ReadNext(got); });
  std::vector<std::uint8_t> three(12);
  ExpectRuntimeError(100, name, [&] { file.ReadAll(three); });
  std::vector<std::uint8_t> two(8);
  file.ReadAll(two);
  EXPECT_EQ(std::string(two.begin(), two.end()), "aaaabbbb");
}

TEST(RecordFileTest, OpenFailuresCarryTheirDosNumbers) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("SUB"));
  dir.Write("PLAIN", "x");
  const std::pair<std::string, int> cases[] = {
      {dir.File("MISSING.DAT"), 2},
      {dir.File("NODIR/X.DAT"), 2},
      {dir.File("PLAIN/X.DAT"), 3},
      {dir.File("SUB"), 5},
      {"", 2},
  };
  for (const auto& [path, code] : cases) {
    SCOPED_TRACE(path);
    const std::string name = path;  // a lambda may not capture a structured binding
    RecordFile file(32);
    ExpectRuntimeError(code, name, [&] { file.Open(name); });
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST(RecordFileTest, EveryOperationOnAClosedFileIsError103) {
  ScratchDir dir;
  RecordFile file(4);
  file.Create(dir.File("A.DAT"));
  file.Close();
  Record rec{};
  std::vector<std::uint8_t> all(4);
  const std::string name = dir.File("A.DAT");
  ExpectRuntimeError(103, name, [&] { file.Read(0, rec); });
  ExpectRuntimeError(103, name, [&] { file.Write(0, rec); });
  ExpectRuntimeError(103, name, [&] { file.ReadNext(rec); });
  ExpectRuntimeError(103, name, [&] { file.WriteNext(rec); });
  ExpectRuntimeError(103, name, [&] { file.Seek(0); });
  ExpectRuntimeError(103, name, [&] { file.RecordCount(); });
  ExpectRuntimeError(103, name, [&] { file.ReadAll(all); });
  ExpectRuntimeError(103, name, [&] { file.Close(); });
  RecordFile never_opened(4);
  ExpectRuntimeError(103, "", [&] { never_opened.Read(0, rec); });
}

TEST(RecordFileTest, NegativeRecordNumbersFailInsteadOfWrapping) {
  ScratchDir dir;
  RecordFile file(4);
  const std::string name = dir.File("A.DAT");
  file.Create(name);
  Record rec{};
  ExpectRuntimeError(100, name, [&] { file.Read(-1, rec); });
  ExpectRuntimeError(101, name, [&] { file.Write(-1, rec); });
  EXPECT_EQ(file.RecordCount(), 0);
}

TEST(RecordFileTest, WritingToAReadOnlyOpenFailsAsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open any file for writing";
  ScratchDir dir;
  const std::string name = dir.Write("RO.DAT", "abcd");
  chmod(name.c_str(), 0444);
  RecordFile file(4);
  ExpectRuntimeError(5, name, [&] { file.Open(name); });
}

TEST(FileExistsTest, OnlyFilesThatOpenForReadingAndWriting) {
  ScratchDir dir;
  dir.Write("THERE.DAT", "x");
  std::filesystem::create_directory(dir.File("SUB"));
  const std::pair<std::string, bool> cases[] = {
      {dir.File("THERE.DAT"), true},
      {dir.File("MISSING.DAT"), false},
      {dir.File("SUB"), false},
      {dir.File("THERE.DAT/X"), false},
      {"", false},
  };
  for (const auto& [name, exists] : cases) EXPECT_EQ(FileExists(name), exists) << name;
}

TEST(FileExistsTest, AReadOnlyFileCountsAsMissing) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open any file for writing";
  ScratchDir dir;
  const std::string name = dir.Write("RO.DAT", "x");
  chmod(name.c_str(), 0444);
  EXPECT_FALSE(FileExists(name));
}

TEST(RecordFileNameTest, TheNameLeadsToTheOpenFileToNothingOrToAnother) {
  struct Case {
    const char* what;
    std::function<void(const ScratchDir&)> change;
    NameState state;
  };
  const Case cases[] = {
      {"untouched", [](const ScratchDir&) {}, NameState::Same},
      {"deleted", [](const ScratchDir& d) { unlink(d.File("ALPHA.DAT").c_str()); },
       NameState::Missing},
      {"renamed away",
       [](const ScratchDir& d) { rename(d.File("ALPHA.DAT").c_str(), d.File("OLD.DAT").c_str()); },
       NameState::Missing},
      {"a backup moved in",
       [](const ScratchDir& d) {
         d.Write("BACKUP.DAT", "backup");
         rename(d.File("BACKUP.DAT").c_str(), d.File("ALPHA.DAT").c_str());
       },
       NameState::Other},
      {"deleted and made again",
       [](const ScratchDir& d) {
         unlink(d.File("ALPHA.DAT").c_str());
         d.Write("ALPHA.DAT", "new");
       },
       NameState::Other},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string name = dir.Write("ALPHA.DAT", "abcdefgh");
    RecordFile file(4);
    file.Open(name);
    c.change(dir);
    EXPECT_EQ(file.CheckName(), c.state) << c.what;
  }
}

TEST(RecordFileNameTest, ADeletedFileIsWrittenBackWholeAndUsedFromThere) {
  ScratchDir dir;
  const std::string name = dir.Write("ALPHA.DAT", "aaaabbbbcccc");
  RecordFile file(4);
  file.Open(name);
  ASSERT_EQ(unlink(name.c_str()), 0);
  file.Write(1, Rec(1));  // written into the deleted file
  file.Seek(2);
  EXPECT_TRUE(file.RestoreName());
  EXPECT_EQ(dir.Read("ALPHA.DAT"), std::string("aaaa\x01\x02\x03\x04"
                                               "cccc",
                                               12));
  EXPECT_EQ(file.CheckName(), NameState::Same) << "the file goes on under its name";
  EXPECT_EQ(file.Position(), 2);
  file.WriteNext(Rec(9));
  EXPECT_EQ(dir.Read("ALPHA.DAT").substr(8), std::string({9, 10, 11, 12}));
  EXPECT_FALSE(file.RestoreName()) << "nothing to do any more";
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"ALPHA.DAT"});
}

TEST(RecordFileNameTest, ANameTakenByAnotherFileIsLeftAlone) {
  ScratchDir dir;
  const std::string name = dir.Write("ALPHA.DAT", "aaaabbbb");
  RecordFile file(4);
  file.Open(name);
  ASSERT_EQ(unlink(name.c_str()), 0);
  dir.Write("ALPHA.DAT", "backup!!");
  EXPECT_FALSE(file.RestoreName());
  EXPECT_EQ(dir.Read("ALPHA.DAT"), "backup!!");
}

}  // namespace
}  // namespace quarnel
