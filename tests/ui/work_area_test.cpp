// The screen idioms the dialogs share: the work area and the header row blanked, the
// current database's text, the hint row, and the wait for any key.
#include "ui/work_area.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/keys.h"
#include "support/database_files.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using test::AttrAt;
using test::RowText;

struct WorkAreaTest : ::testing::Test, test::ScreenHarness<> {
  // Every cell a dot, yellow on green, so that what is blanked shows.
  WorkAreaTest() {
    for (int row = 1; row <= 25; ++row)
      screen.PutText(1, row, kYellow, kGreen, std::string(80, '.'));
  }
  // Whether the rectangle holds only spaces of that attribute.
  bool Blank(Rect r, int attr) const {
    for (int row = r.y1; row <= r.y2; ++row)
      for (int col = r.x1; col <= r.x2; ++col)
        if (screen.CellAt(col, row) != Cell{' ', static_cast<std::uint8_t>(attr)}) return false;
    return true;
  }
  bool Untouched(Rect r) const {
    for (int row = r.y1; row <= r.y2; ++row)
      for (int col = r.x1; col <= r.x2; ++col)
        if (screen.CellAt(col, row) != Cell{'.', 0x2E}) return false;
    return true;
  }
};

TEST_F(WorkAreaTest, ClearingTheWorkAreaTakesRowsTwoToNineteenInsideTheFrame) {
  ClearWorkArea(screen);
  EXPECT_TRUE(Blank({2, 2, 79, 19}, 0x1F));
  EXPECT_TRUE(Untouched({1, 1, 80, 1}));
  EXPECT_TRUE(Untouched({1, 20, 80, 25}));
  EXPECT_TRUE(Untouched({1, 2, 1, 19}));
  EXPECT_TRUE(Untouched({80, 2, 80, 19}));
}

TEST_F(WorkAreaTest, BlankingTheHeaderLineTakesRowTwoOnly) {
  BlankHeaderLine(screen);
  EXPECT_TRUE(Blank({2, 2, 79, 2}, 0x1F));
  EXPECT_TRUE(Untouched({1, 1, 80, 1}));
  EXPECT_TRUE(Untouched({1, 3, 80, 25}));
  EXPECT_TRUE(Untouched({1, 2, 1, 2}));
  EXPECT_TRUE(Untouched({80, 2, 80, 2}));
}

TEST_F(WorkAreaTest, HintsAreCentredOnRowNineteenAndErasedToBlue) {
  ShowHint(screen, " Escape-Exit ");
  EXPECT_EQ(RowText(screen, 19, 34, 46), " Escape-Exit ");
  EXPECT_EQ(AttrAt(screen, 34, 19), 0x70);
  EXPECT_TRUE(Untouched({1, 19, 33, 19}));
  EraseHint(screen);
  EXPECT_TRUE(Blank({3, 19, 76, 19}, 0x10)) << "74 spaces, black on blue";
  EXPECT_TRUE(Untouched({1, 19, 2, 19}));
  EXPECT_TRUE(Untouched({77, 19, 80, 19}));
  ShowHint(screen, " Escape-Exit ");
  EraseHint(screen, 13, kWhite);
  EXPECT_TRUE(Blank({34, 19, 46, 19}, 0x1F)) << "only the hint's width, white on blue";
  EXPECT_TRUE(Blank({3, 19, 33, 19}, 0x10));
}

TEST(CurrentDatabaseTextTest, NameTrimmedDescriptionAsStored) {
  const struct {
    const char* name;
    const char* description;
    const char* text;
  } cases[] = {
      {"ALPHA", "Test", "Current Database:ALPHA.DAT     Description:Test"},
      {"ALPHA   ", "Test  ", "Current Database:ALPHA.DAT     Description:Test  "},
      {"A", "", "Current Database:A.DAT     Description:"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CurrentDatabaseText(test::Entry(c.name, c.description)), c.text) << c.name;
}

TEST_F(WorkAreaTest, AnyKeyIsTakenWholeExtendedKeysWithTheirScanCode) {
  term.Key(keys::Char('a')).Key(keys::Home).Key(keys::Up).Key(keys::Char('z'));
  WaitForAnyKey(screen);
  WaitForAnyKey(screen);
  WaitForAnyKey(screen);
  EXPECT_EQ(screen.ReadRawKey(), 'z') << "no scan code was left behind";
  EXPECT_TRUE(term.Drained());
}

}  // namespace
}  // namespace quarnel
