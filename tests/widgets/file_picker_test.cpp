// Tests of the file picker: its entry texts as pure functions, and scenario tests of the
// real widget on a ScriptedTerminal over directory trees made for each test.
#include "widgets/file_picker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/directory.h"
#include "screen/keys.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using test::Area;
using test::BackAt;
using test::Dump;
using test::ForeAt;
using test::Rows;
using test::TextAt;

// ---- entry texts ------------------------------------------------------------------------

DirEntry Entry(std::string name, std::uint8_t attr, std::int32_t size, UnpackedStamp stamp) {
  return MakeDirEntry(DirSearchResult{std::move(name), attr, size, PackStamp(stamp)}, 1);
}

TEST(FilePickerEntryTextTest, DetailedTextsOfAFileAndTheParent) {
  const DirEntry file = Entry("PLAY0105.LOG", kAttrArchive, 2048, {1994, 1, 5, 21, 7, 0});
  const DirEntry parent = Entry("..", kAttrDirectory, 0, {1993, 12, 31, 9, 30, 0});
  EXPECT_EQ(EntryText(file, true), "PLAY0105.LOG    2048    Jan 05,1994     9:07p     A");
  EXPECT_EQ(EntryText(parent, true), "..             <DIR>    Dec 31,1993     9:30a      ");
  EXPECT_EQ(EntryText(file, false), "PLAY0105.LOG");
  EXPECT_EQ(EntryText(parent, false), "..          ");
}

TEST(FilePickerEntryTextTest, HoursFollowTheTwelveHourClock) {
  struct Case {
    int hour, minute;
    const char* shown;
  };
  const Case cases[] = {{0, 30, "12:30a"},  {1, 5, " 1:05a"},  {11, 59, "11:59a"},
                        {12, 30, "12:30p"}, {13, 0, " 1:00p"}, {23, 59, "11:59p"}};
  for (const Case& c : cases) {
    const std::string text =
        EntryText(Entry("A", kAttrArchive, 1, {2001, 6, 9, c.hour, c.minute, 0}), true);
    ASSERT_EQ(text.size(), 51u);
    EXPECT_EQ(text.substr(39, 6), c.shown) << c.hour << ":" << c.minute;
  }
}

TEST(FilePickerEntryTextTest, SizeAndAttributeColumns) {
  struct Case {
    std::uint8_t attr;
    std::int32_t size;
    const char* size_text;
    const char* letters;
  };
  const Case cases[] = {
      {kAttrArchive, 0, "       0", "   A"},
      {kAttrReadOnly | kAttrArchive, 123456789, "12345678", "R  A"},  // first 8 digits kept
      {kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive, 7, "       7", "RHSA"},
      {kAttrDirectory, 4096, "   <DIR>", "    "},
      {kAttrDirectory | kAttrHidden, 0, "   <DIR>", " H  "},
  };
  for (const Case& c : cases) {
    const std::string text = EntryText(Entry("X", c.attr, c.size, {2000, 2, 29, 8, 0, 0}), true);
    EXPECT_EQ(text.substr(12, 8), c.size_text) << int{c.attr};
    EXPECT_EQ(text.substr(47, 4), c.letters) << int{c.attr};
    EXPECT_EQ(text.substr(20, 15), "    Feb 29,2000");
  }
}

TEST(FilePickerEntryTextTest, NamesAreSplitForTheListAndShownFromTheRealName) {
  struct Case {
    const char* real;
    const char* name;
    const char* ext;
    std::string shown;  // UTF-8
  };
  const Case cases[] = {
      {"PLAY0105.LOG", "PLAY0105", "LOG", "PLAY0105.LOG"},
      {"README", "README", "", "README"},
      {"..", "..", "", ".."},
      {"a.tar.gz", "a", "tar", "a.tar.gz"},               // several points, shown whole
      {"exactly12chr", "exactly1", "", "exactly12chr"},   // fits the column
      {"thirteen_char", "thirteen", "", "thirteen_ch»"},  // cut, and marked as cut
      {"verylongname.text", "verylong", "tex", "verylongnam»"},
      {"Ünïcode.log",
       "\x9an\x8b"
       "code",
       "log", "Ünïcode.log"},               // CP437 glyphs
      {"日本.txt", "??", "txt", "??.txt"},  // no glyph
  };
  for (const Case& c : cases) {
    const DirEntry e = MakeDirEntry(DirSearchResult{c.real, kAttrArchive, 0, 0}, 3);
    EXPECT_EQ(e.EntryName, c.name) << c.real;
    EXPECT_EQ(e.EntryExt, c.ext) << c.real;
    EXPECT_EQ(e.RealName, c.real);
    EXPECT_EQ(e.EntryIndex, 3);
    EXPECT_EQ(Cp437ToUtf8(ShownName(e)), c.shown) << c.real;
  }
}

// ---- scenario fixtures ------------------------------------------------------------------

// A fresh directory tree of its own under /tmp (short paths keep the path line whole),
// removed with everything in it afterwards.
class TempTree {
 public:
  TempTree() : dir_("/tmp") {}

  // The tree's root, without a trailing "/".
  const std::string& root() const { return dir_.path(); }
  std::string Path(const std::string& rel) const { return dir_.File(rel); }

  void Dir(const std::string& rel) const { std::filesystem::create_directories(Path(rel)); }
  void File(const std::string& rel, std::size_t size = 0) const {
    std::ofstream out(Path(rel), std::ios::binary | std::ios::trunc);
    out << std::string(size, 'x');
    if (!out) throw std::runtime_error("cannot write " + Path(rel));
  }
  void Fifo(const std::string& rel) const {
    if (mkfifo(Path(rel).c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  }
  // Sets the change time, in local time.
  void Touch(const std::string& rel, int year, int month, int day, int hour, int minute) const {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    const timespec t{std::mktime(&tm), 0};
    const timespec times[2] = {t, t};
    if (utimensat(AT_FDCWD, Path(rel).c_str(), times, 0) != 0)
      throw std::runtime_error("utimensat");
  }
  // The files E02..E<count> in dir, so that with ".." every entry's name says its position.
  void Numbered(int count, const std::string& dir = "") const {
    for (int i = 2; i <= count; ++i) File(dir + (i < 10 ? "E0" : "E") + std::to_string(i));
  }

 private:
  test::ScratchDir dir_;
};

// A gauge that answers from a queue of sizes, then plenty: the picker asks once for the
// screen copy, once before each search pass and once after each search result.
class QueuedGauge : public MemoryGauge {
 public:
  std::size_t LargestFreeBlock() const override {
    if (queue_.empty()) return std::size_t{1} << 30;
    const std::size_t bytes = queue_.front();
    queue_.pop_front();
    return bytes;
  }
  void Queue(std::initializer_list<std::size_t> sizes) { queue_.insert(queue_.end(), sizes); }

 private:
  mutable std::deque<std::size_t> queue_;
};

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

MouseEvent Button(MouseButton button, MouseEvent::Kind kind = MouseEvent::Press) {
  return {kind, button, 39, 12};
}

struct Outcome {
  std::int16_t code = -1;
  std::string name = "unset";
};

// The recording terminal shows what was on the screen while the picker worked.
class FilePickerTest : public ::testing::Test,
                       public test::WidgetsHarness<test::RecordingTerminal, QueuedGauge> {
 protected:
  FilePickerTest() {
    // Something to restore: a text on every row and the cursor somewhere else.
    for (int row = 1; row <= 25; ++row) {
      screen.PutText(1, row, 7, 4, "row " + std::to_string(row) + " of the screen before");
    }
    screen.MoveCursor(7, 3);
    screen.NormalCursor();
    before.assign(screen.Cells().begin(), screen.Cells().end());
  }

  Outcome Pick(const std::string& mask) {
    Outcome out;
    PickFile(w, out.name, mask, out.code);
    return out;
  }

  void ExpectScreenAsBefore() {
    EXPECT_TRUE(std::equal(before.begin(), before.end(), screen.Cells().begin())) << Dump(screen);
    int col = 0, row = 0, top = 0, bottom = 0;
    screen.GetCursor(col, row, top, bottom);
    EXPECT_EQ(col, 7);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(top, 6);
    EXPECT_EQ(bottom, 7);
  }

  const Cell& Before(int col, int row) const {
    return before[static_cast<std::size_t>((row - 1) * 80 + col - 1)];
  }

  // The names of the detailed view's rows 6..13, blank rows as "".
  std::vector<std::string> DetailedNames() const {
    std::vector<std::string> names;
    for (int row = 6; row <= 13; ++row) names.push_back(Trimmed(TextAt(screen, 15, row, 12)));
    return names;
  }
  // The name highlighted in the detailed view.
  std::string HighlightedName() const {
    for (int row = 6; row <= 13; ++row) {
      if (BackAt(screen, 15, row) == 3) return Trimmed(TextAt(screen, 15, row, 12));
    }
    return "(none)";
  }

  TempTree tree;
  std::vector<Cell> before;
};

// ---- what is listed ---------------------------------------------------------------------

TEST_F(FilePickerTest, DirectoriesComeFirstAndHiddenSystemAndDotAreLeftOut) {
  tree.Dir("ZDIR");
  tree.Dir("ADIR");
  tree.Dir("DATA.OLD");
  tree.Dir(".hidden");
  tree.File("README", 10);
  tree.File("b.log", 5);
  tree.File(".secret");
  tree.Fifo("pipe");
  term.Then([&] {
    const std::vector<std::string> expected = {"..",     "ADIR",  "DATA.OLD", "ZDIR",
                                               "README", "b.log", "",         ""};
    EXPECT_EQ(DetailedNames(), expected) << Dump(screen);
    EXPECT_EQ(TextAt(screen, 27, 7, 8), "   <DIR>");
    EXPECT_EQ(TextAt(screen, 27, 10, 8), "      10");
    // The highlight covers the space, the 51 characters and the space.
    for (int col = 14; col <= 66; ++col) {
      ASSERT_EQ(BackAt(screen, col, 6), 3) << col;
      ASSERT_EQ(ForeAt(screen, col, 6), 0) << col;
    }
    EXPECT_EQ(ForeAt(screen, 15, 7), 14);  // a directory
    EXPECT_EQ(BackAt(screen, 15, 7), 0);
    EXPECT_EQ(ForeAt(screen, 15, 10), 15);  // a file
    EXPECT_EQ(BackAt(screen, 15, 10), 0);
    EXPECT_EQ(ForeAt(screen, 15, 12), 15);  // the empty inside
    EXPECT_EQ(BackAt(screen, 15, 12), 0);
    EXPECT_EQ(TextAt(screen, 15, 5, static_cast<int>(tree.root().size()) + 4),
              tree.root() + "/*.*");  // the path line
    EXPECT_EQ(ForeAt(screen, 15, 5), 7);
    EXPECT_EQ(BackAt(screen, 15, 5), 1);
  });
  term.Key(keys::Escape);
  EXPECT_EQ(Pick(tree.root() + "/").code, kPickerEscaped);
}

TEST_F(FilePickerTest, TheSearchAttributeChoosesWhatTheFilePassFinds) {
  tree.Dir("SUB");
  tree.Dir(".hidden");
  tree.File(".secret");
  tree.File("plain");
  tree.Fifo("pipe");
  struct Case {
    std::uint8_t attr;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0x31, {"..", "SUB", "plain", "", "", "", "", ""}},
      {0x33, {"..", "SUB", ".secret", "plain", "", "", "", ""}},  // hidden directories never
      {0x35, {"..", "SUB", "pipe", "plain", "", "", "", ""}},
      {0x21, {"plain", "", "", "", "", "", "", ""}},       // no directory bit: no directories
      {0xF1, {"..", "SUB", "plain", "", "", "", "", ""}},  // the other bits do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.attr});
    w.file_picker.SearchAttr = c.attr;
    term.Then([&] { EXPECT_EQ(DetailedNames(), c.names) << Dump(screen); });
    term.Key(keys::Escape);
    Pick(tree.root() + "/");
  }
}

TEST_F(FilePickerTest, ShowsReadingFilesBlinkingWhileTheDirectoryIsRead) {
  tree.File("one.log");
  term.Key(keys::Escape);
  Pick(tree.root() + "/");
  ASSERT_GE(term.frames.size(), 2u);
  const std::vector<Cell>& first = term.frames.front();  // before the list was drawn
  std::string text;
  for (std::size_t col = 15; col < 15 + 13; ++col)
    text += static_cast<char>(first[5 * 80 + col - 1].ch);
  EXPECT_EQ(text, "Reading files");
  EXPECT_EQ(first[5 * 80 + 14].attr, 128 + 15);  // white on black, blinking
}

TEST_F(FilePickerTest, MasksWithPatternsAndRelativeDirectories) {
  tree.Dir("LOGS/OLD");
  tree.File("LOGS/play.log");
  tree.File("LOGS/PLAY2.LOG");
  tree.File("LOGS/notes.txt");
  tree.File("top.log");
  struct Case {
    std::string mask;
    std::string listed;  // what the path line shows after the tree's root
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"*.*", "/*.*", {"..", "LOGS", "top.log", "", "", "", "", ""}},
      {"LOGS/*.LOG", "/LOGS/*.LOG", {"..", "OLD", "PLAY2.LOG", "play.log", "", "", "", ""}},
      {"./LOGS/OLD/../",
       "/LOGS/*.*",
       {"..", "OLD", "PLAY2.LOG", "notes.txt", "play.log", "", "", ""}},
      {"C:*.log", "/C:*.log", {"..", "LOGS", "", "", "", "", "", ""}},  // a plain pattern
  };
  const test::InDirectory inside(tree.root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    term.Then([&] {
      const std::string line = tree.root() + c.listed;
      EXPECT_EQ(TextAt(screen, 15, 5, static_cast<int>(line.size())), line);
      EXPECT_EQ(DetailedNames(), c.names) << Dump(screen);
    });
    term.Key(keys::Escape);
    EXPECT_EQ(Pick(c.mask).code, kPickerEscaped);
  }
}

TEST_F(FilePickerTest, TheRootListsNoParent) {
  term.Then([&] {
    EXPECT_EQ(TextAt(screen, 15, 5, 4), "/*.*");
    EXPECT_NE(Trimmed(TextAt(screen, 15, 6, 12)), "..") << Dump(screen);
    EXPECT_NE(Trimmed(TextAt(screen, 15, 6, 12)), "") << Dump(screen);
  });
  term.Key(keys::Escape);
  EXPECT_EQ(Pick("/").code, kPickerEscaped);
}

// ---- choosing ---------------------------------------------------------------------------

TEST_F(FilePickerTest, ChoosingFilesAndEnteringDirectoriesByTheirRealNames) {
  constexpr std::string_view kLong = "capture_log_of_thirty_letters1";
  static_assert(kLong.size() == 30);
  tree.Dir("DATA.OLD");
  tree.File("DATA.OLD/inner.log");
  tree.File("README");
  tree.File(std::string(kLong));
  struct Case {
    std::vector<InputEvent> input;
    std::string chosen;  // after the root
  };
  const auto key = [](KeyEvent k) { return InputEvent::OfKey(k); };
  const std::vector<Case> cases = {
      // "..", "DATA.OLD", "README", the long one
      {{key(keys::Down), key(keys::Down), key(keys::Enter)}, "/README"},
      {{key(keys::Down), key(keys::Enter), key(keys::Down), key(keys::Enter)},
       "/DATA.OLD/inner.log"},
      {{key(keys::CtrlEnd), key(keys::Enter)}, "/" + std::string(kLong)},
      {{key(keys::Down), key(keys::Down), InputEvent::OfMouse(Button(MouseButton::Left))},
       "/README"},
  };
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    for (const InputEvent& e : c.input) {
      e.kind == InputEvent::Key ? term.Key(e.key) : term.Mouse(e.mouse);
    }
    const Outcome out = Pick(tree.root() + "/");
    EXPECT_EQ(out.code, kPickedFile);
    EXPECT_EQ(out.name, tree.root() + c.chosen);
    ExpectScreenAsBefore();
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_STREQ(now, saved);  // the picker never changes the current directory
  }
}

TEST_F(FilePickerTest, EnteringADirectoryShowsItsPathAndTheCutLongName) {
  tree.Dir("DATA.OLD");
  tree.File("DATA.OLD/capture_log_of_thirty_letters1");
  term.Key(keys::Down).Key(keys::Enter).Then([&] {
    const std::string line = tree.root() + "/DATA.OLD/*.*";
    EXPECT_EQ(TextAt(screen, 15, 5, static_cast<int>(line.size())), line);
    EXPECT_EQ(DetailedNames()[1], "capture_log»") << Dump(screen);
  });
  term.Key(keys::Escape);
  EXPECT_EQ(Pick(tree.root() + "/").code, kPickerEscaped);
}

TEST_F(FilePickerTest, ParentEntryListsTheParentWithTheHighlightOnTheFirstEntry) {
  tree.Dir("A/B");
  tree.File("A/a.log");
  tree.File("A/B/b.log");
  term.Then([&] { EXPECT_EQ(HighlightedName(), ".."); });
  term.Key(keys::Down).Key(keys::Enter);  // into B
  term.Then([&] {
    const std::string line = tree.root() + "/A/B/*.*";
    EXPECT_EQ(TextAt(screen, 15, 5, static_cast<int>(line.size())), line);
    EXPECT_EQ(HighlightedName(), "..");
  });
  term.Key(keys::Enter);  // ".." again
  term.Then([&] {
    const std::string line = tree.root() + "/A/*.*";
    EXPECT_EQ(TextAt(screen, 15, 5, static_cast<int>(line.size()) + 1), line + "─") << Dump(screen);
    const std::vector<std::string> expected = {"..", "B", "a.log", "", "", "", "", ""};
    EXPECT_EQ(DetailedNames(), expected);
    EXPECT_EQ(HighlightedName(), "..");
  });
  term.Key(keys::Escape);
  EXPECT_EQ(Pick(tree.root() + "/A/").code, kPickerEscaped);
}

TEST_F(FilePickerTest, ReturnDirectoriesEndsWithTheDirectoryWithoutItsSlash) {
  tree.Dir("A/B");
  w.file_picker.ReturnDirectories = true;
  term.Key(keys::Down).Key(keys::Enter);
  Outcome out = Pick(tree.root() + "/A/");
  EXPECT_EQ(out.code, kPickedFile);
  EXPECT_EQ(out.name, tree.root() + "/A/B");
  term.Key(keys::Enter);
  out = Pick(tree.root() + "/A/");
  EXPECT_EQ(out.code, kPickedFile);
  EXPECT_EQ(out.name, tree.root());
}

TEST_F(FilePickerTest, WithoutListDirectoriesOnlyFilesAreListed) {
  tree.Dir("SUB");
  tree.File("f.log");
  w.file_picker.ListDirectories = false;
  term.Then([&] {
    const std::vector<std::string> expected = {"f.log", "", "", "", "", "", "", ""};
    EXPECT_EQ(DetailedNames(), expected) << Dump(screen);
  });
  term.Key(keys::Escape);
  Pick(tree.root() + "/");
}

// ---- detailed texts from real stamps, the path line ------------------------------------

TEST_F(FilePickerTest, DetailedRowsAreBuiltFromTheStamps) {
  tree.Dir("P");
  tree.File("P/PLAY0105.LOG", 2048);
  tree.Touch("P/PLAY0105.LOG", 1994, 1, 5, 21, 7);
  tree.File("P/noon.log", 1);
  tree.Touch("P/noon.log", 2010, 7, 4, 12, 30);
  tree.File("P/night.log", 1);
  tree.Touch("P/night.log", 2010, 7, 4, 0, 30);
  tree.Touch("", 1993, 12, 31, 9, 30);  // P's ".." is the root of the tree
  term.Then([&] {
    // Each entry between a space either side, inside the frame's columns 13 and 67.
    // clang-format off
    EXPECT_EQ(Area(screen, 14, 6, 66, 9), (Rows{
        " ..             <DIR>    Dec 31,1993     9:30a       ",
        " PLAY0105.LOG    2048    Jan 05,1994     9:07p     A ",
        " night.log          1    Jul 04,2010    12:30a     A ",
        " noon.log           1    Jul 04,2010    12:30p     A ",
    })) << Dump(screen);
    // clang-format on
  });
  term.Key(keys::Escape);
  Pick(tree.root() + "/P/");
}

TEST_F(FilePickerTest, ALongPathIsShownByItsEndOnTheFrame) {
  const std::string deep = "a_rather_long_directory_name/and_one_more_level_below_it";
  tree.Dir(deep);
  tree.File(deep + "/x.log");
  const std::string line = tree.root() + "/" + deep + "/*.*";
  ASSERT_GT(line.size(), 52u);
  const std::string expected = "◄" + line.substr(line.size() - 51);
  term.Then([&] {
    EXPECT_EQ(TextAt(screen, 15, 5, 52), expected) << Dump(screen);
    EXPECT_EQ(TextAt(screen, 67, 5, 1), "┐");
  });
  term.Key(keys::Space).Then([&] {  // the wide view has room for 69
    ASSERT_GT(line.size(), 69u);
    EXPECT_EQ(TextAt(screen, 6, 5, 70), "◄" + line.substr(line.size() - 68) + "┐") << Dump(screen);
  });
  term.Key(keys::Escape);
  Pick(tree.root() + "/" + deep + "/");
}

TEST_F(FilePickerTest, APathOfUtf8NamesIsShownInCp437) {
  tree.Dir("Ünïcode");
  tree.File("Ünïcode/café.log");
  term.Then([&] {
    const std::string line = tree.root() + "/Ünïcode/*.*";
    EXPECT_EQ(TextAt(screen, 15, 5, static_cast<int>(Utf8ToCp437(line).size())), line);
    EXPECT_EQ(DetailedNames()[1], "café.log");
  });
  term.Key(keys::Down).Key(keys::Enter);
  const Outcome out = Pick(tree.root() + "/Ünïcode/");
  EXPECT_EQ(out.name, tree.root() + "/Ünïcode/café.log");
}

// ---- geometry ---------------------------------------------------------------------------

TEST_F(FilePickerTest, BoxGeometryFollowsTheSettings) {
  tree.File("a.log");
  struct Case {
    const char* what;
    bool detailed;
    std::uint8_t columns, col, row, rows;
    int l, r, t, b;
  };
  const Case cases[] = {
      {"detailed", true, 5, 0, 0, 0, 13, 67, 5, 14},
      {"wide", false, 5, 0, 0, 0, 4, 75, 5, 14},
      {"wide, 3 columns", false, 3, 0, 0, 0, 18, 61, 5, 14},
      {"wide, 0 columns taken as 5", false, 0, 0, 0, 0, 4, 75, 5, 14},
      {"wide, 9 columns taken as 5", false, 9, 0, 0, 0, 4, 75, 5, 14},
      {"left at column 2", true, 5, 2, 0, 0, 2, 56, 5, 14},
      {"left too far right", true, 5, 70, 0, 0, 26, 80, 5, 14},
      {"left above 80 centres", true, 5, 81, 0, 0, 13, 67, 5, 14},
      {"three rows", true, 5, 0, 0, 3, 13, 67, 5, 9},
      {"30 rows taken as 8", true, 5, 0, 0, 30, 13, 67, 5, 14},
      {"top at row 20 moved up", true, 5, 0, 20, 0, 13, 67, 16, 25},
      {"top at row 24 is out of range", true, 5, 0, 24, 0, 13, 67, 5, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.file_picker.StartDetailed = c.detailed;
    w.file_picker.WideColumns = c.columns;
    w.file_picker.PickerCol = c.col;
    w.file_picker.PickerRow = c.row;
    w.file_picker.PickerRows = c.rows;
    term.Then([&] {
      EXPECT_EQ(TextAt(screen, c.l, c.t, 1), "┌") << Dump(screen);
      EXPECT_EQ(TextAt(screen, c.r, c.t, 1), "┐");
      EXPECT_EQ(TextAt(screen, c.l, c.b, 1), "└");
      EXPECT_EQ(TextAt(screen, c.r, c.b, 1), "┘");
      EXPECT_EQ(ForeAt(screen, c.l, c.b), 7);
      EXPECT_EQ(BackAt(screen, c.l, c.b), 1);
      EXPECT_EQ(TextAt(screen, c.l + 2, c.t + 1, 5), "..   ");  // the first entry
      EXPECT_EQ(BackAt(screen, c.l + 1, c.t + 1), 3);
      EXPECT_EQ(BackAt(screen, c.l + 1, c.b - 1), 0);  // the inside
      if (c.l > 1) {
        EXPECT_EQ(screen.CellAt(c.l - 1, c.t), Before(c.l - 1, c.t));
      }
      if (c.r < 80) {
        EXPECT_EQ(screen.CellAt(c.r + 1, c.b), Before(c.r + 1, c.b));
      }
    });
    term.Key(keys::Escape);
    EXPECT_EQ(Pick(tree.root() + "/").code, kPickerEscaped);
    ExpectScreenAsBefore();
  }
}

TEST_F(FilePickerTest, AShadowedStyleDrawsItsFrameAndAShadow) {
  tree.File("a.log");
  w.file_picker.PickerBoxStyle = 7;  // style 2 with a shadow
  term.Then([&] {
    EXPECT_EQ(TextAt(screen, 13, 5, 1), "╔") << Dump(screen);
    EXPECT_EQ(TextAt(screen, 67, 14, 1), "╝");
    EXPECT_EQ(screen.CellAt(68, 5), Before(68, 5));  // beside the top corner: untouched
    EXPECT_EQ(screen.CellAt(13, 15), Before(13, 15));
    const Cell shadow{219, 8};
    for (int row = 6; row <= 15; ++row) EXPECT_EQ(screen.CellAt(68, row), shadow) << row;
    for (int col = 14; col <= 67; ++col) EXPECT_EQ(screen.CellAt(col, 15), shadow) << col;
  });
  term.Key(keys::Escape);
  Pick(tree.root() + "/");
  ExpectScreenAsBefore();
}

// ---- moving in both views --------------------------------------------------------------

using Script = std::vector<InputEvent>;

Script Times(int n, KeyEvent key) {
  return Script(static_cast<std::size_t>(n), InputEvent::OfKey(key));
}
Script Press(KeyEvent key) {
  return Times(1, key);
}
// The mouse pointer reported at a cell (counted from 0); NextKey sees how far it moved.
Script Pointer(int col, int row) {
  return {InputEvent::OfMouse({MouseEvent::Move, MouseButton::None, col, row})};
}
Script Wheel(MouseEvent::Kind kind, int col, int row) {
  return {InputEvent::OfMouse({kind, MouseButton::None, col, row})};
}
// Puts the pointer on a cell without a code (a release of no button), so that the moves
// after it count from there whatever an earlier case left behind; the key after it, which
// the picker ignores, ends that wait, so the distance to the old cell is forgotten.
Script Anchor() {
  return {InputEvent::OfMouse({MouseEvent::Release, MouseButton::None, 39, 12}),
          InputEvent::OfKey(keys::Char('x'))};
}
Script Of(std::initializer_list<Script> parts) {
  Script all;
  for (const Script& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// What a view shows: the first and last entry on it, the highlighted one, and whether the
// entries in between run on without a gap.
struct Shown {
  int first = 0, last = 0, highlighted = 0;
  bool in_order = true;
};

int PositionOf(const std::string& name) {
  return name == ".." ? 1 : std::stoi(name.substr(1));
}

Shown ShownEntries(const Screen& screen, bool detailed) {
  const int left = detailed ? 13 : 4;
  const int columns = detailed ? 1 : 5;
  Shown shown;
  for (int row = 6; row <= 13; ++row) {
    for (int j = 0; j < columns; ++j) {
      const int col = left + 2 + j * 14;
      const std::string name = Trimmed(TextAt(screen, col, row, 12));
      if (name.empty()) continue;
      const int i = PositionOf(name);
      if (shown.first == 0) {
        shown.first = i;
      } else if (i != shown.last + 1) {
        shown.in_order = false;
      }
      shown.last = i;
      if (BackAt(screen, col, row) == 3) shown.highlighted = i;
    }
  }
  return shown;
}

TEST_F(FilePickerTest, KeysMoveScrollAndPageInBothViews) {
  for (int count : {30, 45, 47}) {
    tree.Dir("n" + std::to_string(count));
    tree.Numbered(count, "n" + std::to_string(count) + "/");
  }
  struct Case {
    const char* what;
    bool detailed;
    int count;
    Script input;
    bool detailed_after;
    int f, v, k;
  };
  const Case cases[] = {
      {"detailed start", true, 30, {}, true, 1, 8, 1},
      {"Down on the last row scrolls", true, 30, Times(8, keys::Down), true, 2, 9, 9},
      {"Right on the last row scrolls", true, 30, Of({Times(7, keys::Down), Press(keys::Right)}),
       true, 2, 9, 9},
      {"Up above the first row scrolls back", true, 30,
       Of({Times(8, keys::Down), Times(8, keys::Up)}), true, 1, 8, 1},
      {"Left above the first row scrolls back", true, 30,
       Of({Times(8, keys::Down), Times(8, keys::Left)}), true, 1, 8, 1},
      {"Up and Left at the first entry", true, 30, Of({Press(keys::Up), Press(keys::Left)}), true,
       1, 8, 1},
      {"PgDn", true, 30, Press(keys::PgDn), true, 9, 16, 9},
      {"PgDn past the end ends the view at the last entry", true, 30, Times(3, keys::PgDn), true,
       23, 30, 25},
      {"PgDn past the end from a page's last row", true, 30,
       Of({Times(2, keys::PgDn), Times(7, keys::Down), Press(keys::PgDn)}), true, 23, 30, 30},
      {"PgDn at the end moves to the last entry", true, 30, Times(4, keys::PgDn), true, 23, 30, 30},
      {"PgUp", true, 30, Of({Times(4, keys::PgDn), Press(keys::PgUp)}), true, 15, 22, 22},
      {"PgUp on the first page", true, 30, Of({Times(4, keys::Down), Press(keys::PgUp)}), true, 1,
       8, 1},
      {"End", true, 30, Press(keys::End), true, 23, 30, 30},
      {"End then Home", true, 30, Of({Press(keys::End), Press(keys::Home)}), true, 1, 8, 1},
      {"Home on the first page", true, 30, Of({Times(3, keys::Down), Press(keys::Home)}), true, 1,
       8, 1},
      {"Ctrl+End then Ctrl+Home", true, 30, Of({Press(keys::CtrlEnd), Press(keys::CtrlHome)}), true,
       1, 8, 1},
      {"Down and Right at the last entry", true, 30,
       Of({Press(keys::CtrlEnd), Press(keys::Down), Press(keys::Right)}), true, 23, 30, 30},
      {"mouse moves sideways do nothing in the detailed view", true, 30,
       Of({Times(2, keys::Down), Anchor(), Pointer(45, 12), Pointer(39, 12)}), true, 1, 8, 3},
      {"mouse down and wheel", true, 30,
       Of({Anchor(), Pointer(39, 15), Wheel(MouseEvent::WheelDown, 39, 15),
           Wheel(MouseEvent::WheelDown, 39, 15)}),
       true, 1, 8, 4},
      {"K 23 of 30", true, 30, Times(22, keys::Down), true, 16, 23, 23},
      {"Space: all 30 fit the wide view", true, 30, Of({Times(22, keys::Down), Press(keys::Space)}),
       false, 1, 30, 23},
      {"Space twice: the page holding K", true, 30,
       Of({Times(22, keys::Down), Times(2, keys::Space)}), true, 17, 24, 23},

      {"wide start", false, 47, {}, false, 1, 40, 1},
      {"Ctrl+End with 47", false, 47, Press(keys::CtrlEnd), false, 11, 47, 47},
      {"Ctrl+End with 45", false, 45, Press(keys::CtrlEnd), false, 6, 45, 45},
      {"Down on the last row does nothing", false, 47,
       Of({Press(keys::CtrlEnd), Press(keys::Down)}), false, 11, 47, 47},
      {"Down with fewer than C below does nothing", false, 47,
       Of({Press(keys::CtrlEnd), Times(4, keys::Left), Press(keys::Down)}), false, 11, 47, 43},
      {"Down onto a short last row", false, 47,
       Of({Press(keys::CtrlEnd), Times(6, keys::Left), Press(keys::Down)}), false, 11, 47, 46},
      {"Down below the last row scrolls by one row", false, 47, Times(8, keys::Down), false, 6, 45,
       41},
      {"Right on the last visible entry scrolls by one row", false, 47,
       Of({Times(7, keys::Down), Press(keys::End), Press(keys::Right)}), false, 6, 45, 41},
      {"Left before the first visible entry scrolls back", false, 47,
       Of({Times(8, keys::Down), Times(7, keys::Up), Press(keys::Left)}), false, 1, 40, 5},
      {"Up before the first row scrolls back", false, 47,
       Of({Press(keys::CtrlEnd), Times(8, keys::Up)}), false, 6, 45, 7},
      {"PgDn ends the view at the last entry", false, 47, Press(keys::PgDn), false, 11, 47, 41},
      {"PgDn past the end from the last visible entry", false, 47,
       Of({Times(7, keys::Down), Press(keys::End), Press(keys::PgDn)}), false, 11, 47, 47},
      {"PgDn at the end", false, 47, Times(2, keys::PgDn), false, 11, 47, 47},
      {"PgUp", false, 47, Of({Times(2, keys::PgDn), Press(keys::PgUp)}), false, 1, 40, 7},
      {"Home goes to the row's start", false, 47,
       Of({Press(keys::Down), Times(2, keys::Right), Press(keys::Home)}), false, 1, 40, 6},
      {"End goes to the row's end", false, 47,
       Of({Press(keys::Down), Times(2, keys::Right), Press(keys::End)}), false, 1, 40, 10},
      {"End on a short last row", false, 47,
       Of({Press(keys::CtrlEnd), Press(keys::Left), Press(keys::End)}), false, 11, 47, 47},
      {"Ctrl+Home", false, 47, Of({Press(keys::CtrlEnd), Press(keys::CtrlHome)}), false, 1, 40, 1},
      {"mouse right twice and left once", false, 47,
       Of({Anchor(), Pointer(45, 12), Pointer(51, 12), Pointer(45, 12)}), false, 1, 40, 2},
      {"mouse right at a row's end does nothing", false, 47,
       Of({Times(4, keys::Right), Anchor(), Pointer(45, 12)}), false, 1, 40, 5},
      {"mouse left at a row's start does nothing", false, 47,
       Of({Times(5, keys::Right), Anchor(), Pointer(33, 12)}), false, 1, 40, 6},
      {"mouse up", false, 47, Of({Times(2, keys::Down), Anchor(), Pointer(39, 9)}), false, 1, 40,
       6},
      {"Space from the wide view", false, 47, Of({Press(keys::CtrlEnd), Press(keys::Space)}), true,
       40, 47, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.file_picker.StartDetailed = c.detailed;
    for (const InputEvent& e : c.input) {
      e.kind == InputEvent::Key ? term.Key(e.key) : term.Mouse(e.mouse);
    }
    term.Then([&] {
      EXPECT_EQ(TextAt(screen, c.detailed_after ? 13 : 4, 5, 1), "┌") << Dump(screen);
      const Shown shown = ShownEntries(screen, c.detailed_after);
      EXPECT_EQ(shown.first, c.f) << Dump(screen);
      EXPECT_EQ(shown.last, c.v) << Dump(screen);
      EXPECT_EQ(shown.highlighted, c.k) << Dump(screen);
      EXPECT_TRUE(shown.in_order) << Dump(screen);
    });
    term.Key(keys::Escape);
    EXPECT_EQ(Pick(tree.Path("n" + std::to_string(c.count)) + "/").code, kPickerEscaped);
    ExpectScreenAsBefore();
  }
}

TEST_F(FilePickerTest, WithoutViewSwitchSpaceDoesNothing) {
  tree.Numbered(5);
  w.file_picker.ViewSwitchAllowed = false;
  term.Key(keys::Space).Then([&] { EXPECT_EQ(TextAt(screen, 13, 5, 1), "┌") << Dump(screen); });
  term.Key(keys::Escape);
  Pick(tree.root() + "/");
}

// ---- ending -----------------------------------------------------------------------------

TEST_F(FilePickerTest, EscapeAndTheRightButtonLeaveWithCodeOne) {
  tree.Dir("SUB");
  tree.File("a.log");
  const Script cases[] = {
      Press(keys::Escape),
      {InputEvent::OfMouse(Button(MouseButton::Right))},
      Of({Press(keys::Space), Press(keys::Down), Press(keys::Escape)}),
      Of({Press(keys::Down), Press(keys::Enter), Press(keys::Escape)}),  // from within SUB
  };
  for (const Script& input : cases) {
    term.Then([&] {
      int col = 0, row = 0, top = 0, bottom = 0;
      screen.GetCursor(col, row, top, bottom);
      EXPECT_EQ(top, 14);  // hidden while the picker runs
      EXPECT_EQ(bottom, 0);
    });
    for (const InputEvent& e : input)
      e.kind == InputEvent::Key ? term.Key(e.key) : term.Mouse(e.mouse);
    const Outcome out = Pick(tree.root() + "/");
    EXPECT_EQ(out.code, kPickerEscaped);
    EXPECT_EQ(out.name, "");
    ExpectScreenAsBefore();
    EXPECT_TRUE(term.Drained());
  }
}

TEST_F(FilePickerTest, NothingToListAtTheStartWaitsForAKeyAndEndsWithCodeThree) {
  tree.Dir("EMPTY");
  tree.File("plain.log");
  tree.Dir("locked");
  chmod(tree.Path("locked").c_str(), 0);
  struct Case {
    const char* what;
    std::string mask;
    bool list_directories;
  };
  std::vector<Case> cases = {
      {"an empty directory without directories listed", tree.Path("EMPTY") + "/", false},
      {"a pattern that matches nothing", tree.root() + "/*.xyz", false},
      {"a directory that does not exist", tree.Path("missing") + "/", true},
      {"a file taken as a directory", tree.Path("plain.log") + "/", true},
  };
  if (geteuid() != 0) {  // permissions do not stop root
    cases.push_back({"a directory without permission", tree.Path("locked") + "/", true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.file_picker.ListDirectories = c.list_directories;
    term.Then([&] {
      EXPECT_EQ(TextAt(screen, 14, 6, 32), "No files found.... press any key") << Dump(screen);
      EXPECT_EQ(ForeAt(screen, 14, 6), 14);
      EXPECT_EQ(BackAt(screen, 14, 6), 1);
    });
    term.Key(keys::Char('x'));
    const Outcome out = Pick(c.mask);
    EXPECT_EQ(out.code, kPickerNoEntries);
    EXPECT_EQ(out.name, "");
    ExpectScreenAsBefore();
    EXPECT_TRUE(term.Drained());
  }
}

TEST_F(FilePickerTest, ALaterDirectoryWithNothingToListEndsAtOnce) {
  tree.Dir("GONE");
  w.file_picker.RestoreScreen = false;
  term.Key(keys::Down).Then([&] { std::filesystem::remove(tree.Path("GONE")); }).Key(keys::Enter);
  const Outcome out = Pick(tree.root() + "/");
  EXPECT_EQ(out.code, kPickerNoEntries);
  EXPECT_EQ(out.name, "");
  // Left on the screen, as RestoreScreen is off.
  const std::string line = tree.root() + "/GONE/*.*";
  EXPECT_EQ(TextAt(screen, 15, 5, static_cast<int>(line.size())), line);
  EXPECT_EQ(TextAt(screen, 15, 6, 13), "No files ... ") << Dump(screen);
  EXPECT_EQ(ForeAt(screen, 15, 6), 15);
  EXPECT_EQ(BackAt(screen, 15, 6), 0);
  int col = 0, row = 0, top = 0, bottom = 0;
  screen.GetCursor(col, row, top, bottom);
  EXPECT_EQ(top, 6);  // the cursor comes back all the same
  EXPECT_EQ(col, 7);
}

// ---- failures ---------------------------------------------------------------------------

TEST_F(FilePickerTest, TooLittleMemoryEndsWithCodeTwo) {
  tree.Dir("ADIR");
  tree.File("a.log");
  struct Case {
    const char* what;
    std::initializer_list<std::size_t> sizes;  // copy, before the pass, after each result
    bool read;                                 // a pass began
  };
  const Case cases[] = {
      {"too little for the screen copy", {3999}, false},
      {"too little before the first pass", {4000, 63}, false},
      {"too little after the first result (\".\")", {4000, 64, 31}, true},
      {"too little after the second result (\"..\")", {4000, 64, 32, 31}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    term.frames.clear();
    term.AdvanceTime(1000);  // so that the notice is presented afresh
    memory.Queue(c.sizes);
    const Outcome out = Pick(tree.root() + "/");
    EXPECT_EQ(out.code, kPickerNoMemory);
    EXPECT_EQ(out.name, "");
    ExpectScreenAsBefore();
    EXPECT_EQ(term.waits(), 0);
    EXPECT_EQ(term.frames.size(), c.read ? 1u : 0u);
    EXPECT_EQ(memory.LargestFreeBlock(), std::size_t{1} << 30) << "every queued size was asked";
  }
}

TEST_F(FilePickerTest, ALaterReadingShortOfMemoryKeepsItsEntriesAndTheNextStartsAfresh) {
  tree.Dir("A/B/B1");
  tree.Dir("A/B/B2");
  tree.File("A/B/b1.log");
  tree.File("A/B/b2.log");
  tree.File("A/a1.log");
  tree.File("A/a2.log");
  // Entering B: the pass, then ".", ".." and B1 are read before memory runs short.
  term.Key(keys::Down).Then([&] { memory.Queue({64, 32, 32, 31}); }).Key(keys::Enter);
  term.Then([&] {
    const std::vector<std::string> expected = {"..", "B1", "", "", "", "", "", ""};
    EXPECT_EQ(DetailedNames(), expected) << Dump(screen);
    EXPECT_EQ(HighlightedName(), "..");
  });
  term.Key(keys::Enter).Then([&] {
    const std::vector<std::string> expected = {"..", "B", "a1.log", "a2.log", "", "", "", ""};
    EXPECT_EQ(DetailedNames(), expected) << Dump(screen);
  });
  term.Key(keys::Escape);
  EXPECT_EQ(Pick(tree.Path("A") + "/").code, kPickerEscaped);
}

TEST_F(FilePickerTest, AnUnreadableCurrentDirectoryEndsWithCode99) {
  tree.Dir("gone");
  const test::InDirectory inside(tree.Path("gone"));
  std::filesystem::remove(tree.Path("gone"));
  for (const std::string mask : {"*.*", "sub/"}) {
    SCOPED_TRACE(mask);
    term.frames.clear();
    const Outcome out = Pick(mask);
    EXPECT_EQ(out.code, kPickerNoDirectory);
    EXPECT_EQ(out.name, "");
    ExpectScreenAsBefore();
    EXPECT_TRUE(term.frames.empty());  // nothing was drawn
  }
}

}  // namespace
}  // namespace quarnel
