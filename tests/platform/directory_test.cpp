#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "support/scratch_dir.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using test::InDirectory;
using test::ScratchDir;

std::vector<DirSearchResult> SearchAll(const std::string& dir, const std::string& pattern,
                                       std::uint8_t mask) {
  std::vector<DirSearchResult> results;
  DirSearch search;
  for (search.First(dir, pattern, mask); search.Error() == 0; search.Next()) {
    results.push_back(search.Current());
  }
  return results;
}

std::vector<std::string> Names(const std::vector<DirSearchResult>& results) {
  std::vector<std::string> names;
  for (const DirSearchResult& r : results) names.push_back(r.name);
  return names;
}

const std::string kHighName = "\xc3\xa9t\xc3\xa9";  // UTF-8, sorts after every ASCII name

// A directory with one entry of each kind the search tells apart.
class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_.File("SUB"));
    fs::create_directory(dir_.File(".hdir"));
    dir_.Write("plain.txt", "hello");
    dir_.Write("README", "");
    dir_.Write(".hidden", "abc");
    dir_.Write(kHighName, "");
    ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0644), 0);
    fs::create_symlink("SUB", dir_.File("link_to_sub"));
    fs::create_symlink("plain.txt", dir_.File("link_to_file"));
    fs::create_symlink("nowhere", dir_.File("dangling"));
  }
  ScratchDir dir_;
};

TEST_F(DirectoryTest, DotEntriesFirstThenByteOrderWithTheirAttributes) {
  const std::vector<DirSearchResult> all = SearchAll(dir_.path(), "*.*", 0xFF);
  EXPECT_EQ(Names(all), (std::vector<std::string>{".", "..", ".hdir", ".hidden", "README", "SUB",
                                                  "dangling", "fifo", "link_to_file", "link_to_sub",
                                                  "plain.txt", kHighName}));
  struct Expected {
    std::uint8_t attr;
    std::int32_t size;
  };
  const std::map<std::string, Expected> expected = {
      {".", {kAttrDirectory, 0}},
      {"..", {kAttrDirectory, 0}},
      {".hdir", {kAttrDirectory | kAttrHidden, 0}},
      {".hidden", {kAttrArchive | kAttrHidden, 3}},
      {"README", {kAttrArchive, 0}},
      {"SUB", {kAttrDirectory, 0}},
      {"dangling", {kAttrSystem, 0}},
      {"fifo", {kAttrSystem, 0}},
      {"link_to_file", {kAttrArchive, 5}},
      {"link_to_sub", {kAttrDirectory, 0}},
      {"plain.txt", {kAttrArchive, 5}},
      {kHighName, {kAttrArchive, 0}},
  };
  for (const DirSearchResult& r : all) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(expected.contains(r.name));
    EXPECT_EQ(r.attr, expected.at(r.name).attr);
    EXPECT_EQ(r.size, expected.at(r.name).size);
  }
}

TEST_F(DirectoryTest, MaskFindsHiddenSystemAndDirectoriesOnlyWithTheirBits) {
  struct Case {
    std::uint8_t mask;
    std::vector<std::string> names;
  };
  const std::string h = kHighName;
  const Case cases[] = {
      {0, {"README", "link_to_file", "plain.txt", h}},
      {kAttrReadOnly | kAttrArchive, {"README", "link_to_file", "plain.txt", h}},
      {kAttrHidden, {".hidden", "README", "link_to_file", "plain.txt", h}},
      {kAttrSystem, {"README", "dangling", "fifo", "link_to_file", "plain.txt", h}},
      {kAttrDirectory, {".", "..", "README", "SUB", "link_to_file", "link_to_sub", "plain.txt", h}},
      {49,  // the file picker's default
       {".", "..", "README", "SUB", "link_to_file", "link_to_sub", "plain.txt", h}},
      {kAttrDirectory | kAttrHidden,
       {".", "..", ".hdir", ".hidden", "README", "SUB", "link_to_file", "link_to_sub", "plain.txt",
        h}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(SearchAll(dir_.path(), "*.*", c.mask)), c.names) << int(c.mask);
  }
}

TEST_F(DirectoryTest, PatternAndTrailingSlash) {
  EXPECT_EQ(Names(SearchAll(dir_.path(), "*.TXT", 0)), std::vector<std::string>{"plain.txt"});
  EXPECT_EQ(Names(SearchAll(dir_.path() + "/", "readme.*", 0)), std::vector<std::string>{"README"});
  EXPECT_EQ(Names(SearchAll(dir_.path() + "/", "*", kAttrDirectory)),
            Names(SearchAll(dir_.path(), "*.*", kAttrDirectory)));
  DirSearch search;
  search.First(dir_.path(), "*.LOG", 0xFF);
  EXPECT_EQ(search.Error(), 18);
}

TEST(DirSearchTest, ADirectoryThatCannotBeSearchedGivesAnError) {
  ScratchDir dir;
  dir.Write("file", "x");
  DirSearch search;
  for (const std::string& path : {dir.File("missing"), dir.File("file"), dir.File("file/x")}) {
    search.First(path, "*.*", 0xFF);
    EXPECT_NE(search.Error(), 0) << path;
    search.Next();
    EXPECT_NE(search.Error(), 0) << path;
  }
}

TEST(DirSearchTest, AnUnreadableDirectoryIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read any directory";
  ScratchDir dir;
  DirSearch search;
  fs::create_directory(dir.File("locked"));
  chmod(dir.File("locked").c_str(), 0);
  search.First(dir.File("locked"), "*.*", 0xFF);
  EXPECT_EQ(search.Error(), 5);
}

TEST(DirSearchTest, NextAfterTheLastEntryKeepsFailing) {
  ScratchDir dir;
  dir.Write("only", "x");
  DirSearch search;
  search.First(dir.path(), "only", 0);
  ASSERT_EQ(search.Error(), 0);
  EXPECT_EQ(search.Current().name, "only");
  search.Next();
  EXPECT_EQ(search.Error(), 18);
  search.Next();
  EXPECT_EQ(search.Error(), 18);
  search.First(dir.path(), "only", 0);  // a new search starts afresh
  EXPECT_EQ(search.Error(), 0);
}

TEST(DirSearchTest, TheRootYieldsDotDotToo) {
  const std::vector<std::string> names = Names(SearchAll("/", "*.*", kAttrDirectory));
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");
}

TEST(DirSearchTest, AReadOnlyFileHasTheReadOnlyBit) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  ScratchDir dir;
  const std::string name = dir.Write("RO.TXT", "x");
  chmod(name.c_str(), 0444);
  fs::create_directory(dir.File("RODIR"));
  chmod(dir.File("RODIR").c_str(), 0555);
  const std::vector<DirSearchResult> results = SearchAll(dir.path(), "R*", kAttrDirectory);
  ASSERT_EQ(Names(results), (std::vector<std::string>{"RO.TXT", "RODIR"}));
  EXPECT_EQ(results[0].attr, kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(results[1].attr, kAttrDirectory) << "directories carry no read-only bit";
}

TEST(DirSearchTest, SizesAboveTheLargest32BitSizeAreCapped) {
  ScratchDir dir;
  const std::string name = dir.Write("huge.log", "");
  fs::resize_file(name, (std::uintmax_t{1} << 32) + 5);  // sparse: no disk space used
  const std::vector<DirSearchResult> results = SearchAll(dir.path(), "huge.log", 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].size, INT32_MAX);
}

TEST(PatternTest, MatchesAsOnDos) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "PLAY0105.LOG", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.*", ".hidden", true},
      {"*.*", "log.tar.gz", true},
      {"*", "a.b", true},
      {"*.LOG", "play0105.log", true},
      {"*.log", "PLAY0105.LOG", true},
      {"*.LOG", "PLAY.LOGX", false},
      {"*.LOG", "README", false},
      {"PLAY????.LOG", "PLAY0105.LOG", true},
      {"PLAY????.LOG", "PLAY015.LOG", false},
      {"?", "", false},
      {"?", "ab", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"a*b*c", "abcbc", true},
      {"**a", "a", true},
      {"*a*", "bbb", false},
      {"README.*", "README", true},
      {"README.*", "readme.txt", true},
      {"READ*.*", "READ", true},
      {"A.*", "AB", false},
      {"A.*", "A", true},
      {"*.gz", "log.tar.gz", true},
      {"", "", true},
      {"", "a", false},
      {"[a]", "[a]", true},
      {"\xc3\xa9", "\xc3\x89", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.pattern << " / " << c.name;
  }
}

TEST(StampTest, PackAndUnpack) {
  // 5 January 1994, 21:07:34, packed by hand: year 14, month 1, day 5, 21 h, 7 min, 17 x 2 s.
  const UnpackedStamp stamp{1994, 1, 5, 21, 7, 34};
  EXPECT_EQ(PackStamp(stamp), 0x1C25A8F1u);
  const UnpackedStamp back = UnpackStamp(0x1C25A8F1u);
  EXPECT_EQ(
      (std::vector<int>{back.year, back.month, back.day, back.hour, back.minute, back.second}),
      (std::vector<int>{1994, 1, 5, 21, 7, 34}));
  EXPECT_EQ(UnpackStamp(PackStamp({2000, 2, 29, 23, 59, 59})).second, 58) << "seconds / 2";
  EXPECT_EQ(PackStamp({1980, 1, 1, 0, 0, 0}), 0x00210000u);
  EXPECT_EQ(UnpackStamp(0xFFFFFFFFu).year, 2107);
}

std::vector<int> Fields(const UnpackedStamp& s) {
  return {s.year, s.month, s.day, s.hour, s.minute, s.second};
}

long long LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

TEST(StampTest, FromTimeInLocalTimeAndClampedToTheStampsRange) {
  struct Case {
    long long seconds;
    std::vector<int> fields;
  };
  const Case cases[] = {
      {LocalTime(1994, 1, 5, 21, 7, 35), {1994, 1, 5, 21, 7, 34}},
      {LocalTime(2024, 7, 31, 0, 0, 0), {2024, 7, 31, 0, 0, 0}},
      {LocalTime(1980, 1, 1, 0, 0, 1), {1980, 1, 1, 0, 0, 0}},
      {LocalTime(1979, 12, 31, 23, 0, 0), {1980, 1, 1, 0, 0, 0}},
      {0, {1980, 1, 1, 0, 0, 0}},
      {-(1LL << 40), {1980, 1, 1, 0, 0, 0}},
      {1LL << 40, {2107, 12, 31, 23, 59, 58}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fields(UnpackStamp(StampFromTime(c.seconds))), c.fields) << c.seconds;
  }
}

TEST(StampTest, ASearchGivesTheFilesChangeTime) {
  ScratchDir dir;
  const std::string name = dir.Write("PLAY0105.LOG", "x");
  const timeval times[2] = {{LocalTime(2001, 3, 4, 5, 6, 0), 0},
                            {LocalTime(1994, 1, 5, 21, 7, 34), 0}};
  ASSERT_EQ(utimes(name.c_str(), times), 0);
  const std::vector<DirSearchResult> results = SearchAll(dir.path(), "*.*", 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(Fields(UnpackStamp(results[0].stamp)), (std::vector<int>{1994, 1, 5, 21, 7, 34}));
}

TEST(CurrentDirectoryTest, TheCurrentDriveOnly) {
  ScratchDir dir;
  InDirectory inside(dir.path());
  std::string path = "unchanged";
  ASSERT_TRUE(CurrentDirectory(0, path));
  EXPECT_EQ(path, fs::canonical(dir.path()).string());
  std::string other = "unchanged";
  EXPECT_FALSE(CurrentDirectory(1, other));
  EXPECT_FALSE(CurrentDirectory(3, other));
  EXPECT_EQ(other, "unchanged");
}

TEST(CurrentDirectoryTest, TheRootHasItsSlash) {
  InDirectory inside("/");
  std::string path;
  ASSERT_TRUE(CurrentDirectory(0, path));
  EXPECT_EQ(path, "/");
}

TEST(CurrentDirectoryTest, LongPathsAndARemovedDirectory) {
  ScratchDir dir;
  std::string deep = dir.path();
  for (int i = 0; i < 12; ++i) deep += "/" + std::string(40, static_cast<char>('a' + i));
  fs::create_directories(deep);
  {
    InDirectory inside(deep);
    std::string path;
    ASSERT_TRUE(CurrentDirectory(0, path));
    EXPECT_EQ(path, fs::canonical(deep).string());  // longer than getcwd's first buffer
  }
  const std::string gone = dir.File("gone");
  fs::create_directory(gone);
  InDirectory inside(gone);
  fs::remove(gone);
  std::string path = "unchanged";
  EXPECT_FALSE(CurrentDirectory(0, path));
  EXPECT_EQ(path, "unchanged");
}

}  // namespace
}  // namespace quarnel
