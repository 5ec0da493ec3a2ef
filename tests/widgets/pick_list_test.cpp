// Scenario tests of the pick list: the real widget on a ScriptedTerminal, checked on the
// cells it leaves on the screen and in the results it hands back.
#include "widgets/pick_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/text.h"
#include "screen/keys.h"
#include "screen/scripted_terminal.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"
#include "ui/catalogue.h"

namespace quarnel {
namespace {

using test::Area;
using test::BackAt;
using test::Dump;
using test::ForeAt;
using test::Rows;
using test::RowText;
using test::TextAt;

// "Text 01", "Text 02", ... each padded with spaces to `length` characters.
std::vector<std::string> Texts(int count, int length = 68) {
  std::vector<std::string> texts;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Text %02d", i);
    texts.push_back(FitLeft(name, length, ' '));
  }
  return texts;
}

MouseEvent Wheel(bool down) {
  return {down ? MouseEvent::WheelDown : MouseEvent::WheelUp, MouseButton::None, 39, 12};
}

struct PickListTest : ::testing::Test, test::WidgetsHarness<> {
  // The catalogue's settings, as the program sets them at start-up.
  void CatalogueSettings() { SetUpCatalogueList(w.pick_list); }

  void Run(const std::vector<std::string>& texts, std::uint8_t width = 75) {
    PickList(w, texts, width, static_cast<std::uint8_t>(texts.size()));
  }

  // The catalogue-shaped list (left frame in column 3, top frame on row 3, W = 69) shows
  // texts top..top+rows-1 with `current` highlighted.
  void ExpectCataloguePage(int rows, int top, int current) {
    for (int r = 0; r < rows; ++r) {
      const int index = top + r;
      const int row = 4 + r;
      SCOPED_TRACE("row " + std::to_string(row));
      char name[16];
      std::snprintf(name, sizeof name, "Text %02d", index);
      EXPECT_EQ(TextAt(screen, 7, row, 7), name) << Dump(screen);
      EXPECT_EQ(TextAt(screen, 4, row, 1), index == current ? "►" : " ") << Dump(screen);
      EXPECT_EQ(BackAt(screen, 7, row), index == current ? 4 : 1);
    }
  }
};

TEST_F(PickListTest, CatalogueListDrawsItsBoxRowsAndColours) {
  CatalogueSettings();
  term.Then([&] {
    // Three texts of 68 characters: W = 69, box columns 3 to 77, rows 3 to 7, and nothing
    // beside or below it. The highlighted row: marker, empty tag cell, blank, text from
    // column 7, no right mark. No scroll arrows: the right frame is whole.
    // clang-format off
    EXPECT_EQ(Area(screen, 2, 3, 78, 8), (Rows{
        " ┌─────────────────────────────────────────────────────────────────────────┐ ",
        " │►  Text 01                                                               │ ",
        " │   Text 02                                                               │ ",
        " │   Text 03                                                               │ ",
        " └─────────────────────────────────────────────────────────────────────────┘ ",
        "                                                                             ",
    })) << Dump(screen);
    // clang-format on
    // Colours: frame yellow on blue, rows light grey on blue, highlight white on red.
    EXPECT_EQ(ForeAt(screen, 3, 3), 14);
    EXPECT_EQ(BackAt(screen, 3, 3), 1);
    EXPECT_EQ(ForeAt(screen, 77, 5), 14);
    for (int col : {4, 7, 76}) {
      EXPECT_EQ(ForeAt(screen, col, 4), 15) << col;
      EXPECT_EQ(BackAt(screen, col, 4), 4) << col;
      EXPECT_EQ(ForeAt(screen, col, 5), 7) << col;
      EXPECT_EQ(BackAt(screen, col, 5), 1) << col;
    }
  });
  term.Key(keys::Enter);
  Run(Texts(3));
  EXPECT_EQ(w.pick_results.PickedIndex, 1);
  EXPECT_EQ(w.pick_results.PickEndKey, 13);
  EXPECT_EQ(w.pick_results.PickLastKey, 13);
  EXPECT_EQ(w.pick_results.PickLastIndex, 1);
}

TEST_F(PickListTest, CatalogueBoxGrowsWithTheNumberOfTexts) {
  CatalogueSettings();
  for (int n : {1, 5, 10}) {
    SCOPED_TRACE(n);
    screen.BlankArea({1, 1, 80, 25}, 7, 0);
    term.Then([&, n] {
      EXPECT_EQ(TextAt(screen, 3, n + 4, 1), "└") << Dump(screen);
      EXPECT_EQ(TextAt(screen, 77, n + 4, 1), "┘");
      EXPECT_EQ(TextAt(screen, 3, n + 5, 1), " ");
      ExpectCataloguePage(n, 1, 1);
    });
    term.Key(keys::Enter);
    Run(Texts(n));
  }
}

// Five texts in ten rows: the list does not scroll, so the keys wrap, but the mouse stops.
TEST_F(PickListTest, ShortListWrapsWithKeysAndStopsWithTheMouse) {
  struct Case {
    const char* name;
    std::vector<InputEvent> input;
    int picked;
  };
  const auto key = [](KeyEvent k) { return InputEvent::OfKey(k); };
  const auto wheel = [](bool down) { return InputEvent::OfMouse(Wheel(down)); };
  const std::vector<Case> cases = {
      {"Down", {key(keys::Down)}, 2},
      {"Down on the last wraps", {key(keys::End), key(keys::Down)}, 1},
      {"Up on the first wraps", {key(keys::Up)}, 5},
      {"mouse down stops at the last",
       {wheel(true), wheel(true), wheel(true), wheel(true), wheel(true), wheel(true)},
       5},
      {"mouse up stops at the first", {wheel(true), wheel(false), wheel(false)}, 1},
      {"PgDn goes to the last", {key(keys::PgDn)}, 5},
      {"PgUp goes to the first", {key(keys::Down), key(keys::Down), key(keys::PgUp)}, 1},
      {"End then Home", {key(keys::End), key(keys::Home)}, 1},
      {"letters and other codes are ignored",
       {key(keys::Char('x')), key(keys::F(1)), key(keys::Left)},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal t;
    Screen s(t);
    Widgets wl(s, memory);
    wl.pick_list.ListCol = 3;
    wl.pick_list.ListRow = 3;
    wl.pick_list.VisibleRows = 10;
    for (const InputEvent& e : c.input) {
      if (e.kind == InputEvent::Key) {
        t.Key(e.key);
      } else {
        t.Mouse(e.mouse);
      }
    }
    t.Then([&] {
      // Box rows 3 to 9, no arrows; only the picked row highlighted.
      EXPECT_EQ(TextAt(s, 3, 9, 1), "└") << Dump(s);
      for (int row = 4; row <= 8; ++row) {
        EXPECT_EQ(TextAt(s, 77, row, 1), "│");
        EXPECT_EQ(TextAt(s, 4, row, 1), row - 3 == c.picked ? "►" : " ") << Dump(s);
      }
    });
    t.Key(keys::Enter);
    PickList(wl, Texts(5), 75, 5);
    EXPECT_EQ(wl.pick_results.PickedIndex, c.picked);
    EXPECT_TRUE(t.Drained());
  }
}

// Thirty texts in ten rows (box rows 3 to 14): where each key sequence leaves the
// highlight and the first visible text.
TEST_F(PickListTest, LongListScrollsAndPages) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> keys;
    int current;
    int top;
  };
  const std::vector<KeyEvent> down24(24, keys::Down);
  std::vector<KeyEvent> down24_pg_dn = down24;
  down24_pg_dn.push_back(keys::PgDn);
  std::vector<KeyEvent> end_up10(1, keys::End);
  end_up10.insert(end_up10.end(), 10, keys::Up);
  std::vector<KeyEvent> end_up10_pg_dn = end_up10;
  end_up10_pg_dn.push_back(keys::PgDn);
  std::vector<KeyEvent> down10up10(10, keys::Down);
  down10up10.insert(down10up10.end(), 10, keys::Up);
  const std::vector<Case> cases = {
      {"start", {}, 1, 1},
      {"Down to the last visible text", std::vector<KeyEvent>(9, keys::Down), 10, 1},
      {"Down from text 10 scrolls one row", std::vector<KeyEvent>(10, keys::Down), 11, 2},
      {"Up scrolls back one row at a time", down10up10, 1, 1},
      {"Up on text 1 stays", {keys::Up}, 1, 1},
      {"End", {keys::End}, 30, 21},
      {"Down on the last text stays", {keys::End, keys::Down}, 30, 21},
      {"PgUp from 30", {keys::End, keys::PgUp}, 20, 11},
      {"PgUp from 20", {keys::End, keys::PgUp, keys::PgUp}, 10, 1},
      {"Home", {keys::End, keys::Home}, 1, 1},
      {"PgDn from 1", {keys::PgDn}, 11, 11},
      {"PgDn twice", {keys::PgDn, keys::PgDn}, 21, 21},
      {"PgDn thrice reaches the end", {keys::PgDn, keys::PgDn, keys::PgDn}, 30, 21},
      {"PgDn then PgUp", {keys::PgDn, keys::PgUp}, 1, 1},
      {"PgDn from 5", {keys::Down, keys::Down, keys::Down, keys::Down, keys::PgDn}, 15, 11},
      {"Up from 30 to 20 scrolls to top 20", end_up10, 20, 20},
      {"PgDn from there stops the page at the end", end_up10_pg_dn, 30, 21},
      {"25 reached by Down", down24, 25, 16},
      {"PgDn from 25", down24_pg_dn, 30, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal t;
    Screen s(t);
    Widgets wl(s, memory);
    wl.pick_list.ListCol = 3;
    wl.pick_list.ListRow = 3;
    wl.pick_list.VisibleRows = 10;
    for (KeyEvent k : c.keys) t.Key(k);
    t.Then([&] {
      for (int r = 0; r < 10; ++r) {
        char name[16];
        std::snprintf(name, sizeof name, "Text %02d", c.top + r);
        EXPECT_EQ(TextAt(s, 7, 4 + r, 7), name) << Dump(s);
        EXPECT_EQ(TextAt(s, 4, 4 + r, 1), c.top + r == c.current ? "►" : " ") << Dump(s);
      }
      // The arrows say whether there is more above and below.
      EXPECT_EQ(TextAt(s, 77, 4, 1), c.top > 1 ? "↑" : "│") << Dump(s);
      EXPECT_EQ(TextAt(s, 77, 13, 1), c.top < 21 ? "↓" : "│") << Dump(s);
      EXPECT_EQ(ForeAt(s, 77, 13), 14);
      EXPECT_EQ(BackAt(s, 77, 13), 1);
    });
    t.Key(keys::Enter);
    PickList(wl, Texts(30), 75, 30);
    EXPECT_EQ(wl.pick_results.PickedIndex, c.current);
    EXPECT_EQ(wl.pick_results.PickLastIndex, c.current);
  }
}

TEST_F(PickListTest, EscapeAndTheRightButtonEndOnlyWhenAllowed) {
  CatalogueSettings();
  // A first call leaves PickedIndex 3.
  term.Keys({keys::Down, keys::Down, keys::Enter});
  Run(Texts(5));
  ASSERT_EQ(w.pick_results.PickedIndex, 3);

  term.Keys({keys::Down, keys::Escape});
  Run(Texts(5));
  EXPECT_EQ(w.pick_results.PickEndKey, 27);
  EXPECT_EQ(w.pick_results.PickLastKey, 27);
  EXPECT_EQ(w.pick_results.PickedIndex, 3);
  EXPECT_EQ(w.pick_results.PickLastIndex, 2);

  term.Mouse({MouseEvent::Press, MouseButton::Right, 39, 12});
  term.Mouse({MouseEvent::Release, MouseButton::Right, 39, 12});
  Run(Texts(5));
  EXPECT_EQ(w.pick_results.PickEndKey, 132);
  EXPECT_EQ(w.pick_results.PickedIndex, 3);

  w.pick_list.ListEscapeAllowed = false;
  term.Key(keys::Escape);
  term.Mouse({MouseEvent::Press, MouseButton::Right, 39, 12});
  term.Mouse({MouseEvent::Release, MouseButton::Right, 39, 12});
  term.Then([&] { ExpectCataloguePage(5, 1, 1); });
  term.Keys({keys::Down, keys::Enter});
  Run(Texts(5));
  EXPECT_EQ(w.pick_results.PickEndKey, 13);
  EXPECT_EQ(w.pick_results.PickedIndex, 2);
}

TEST_F(PickListTest, TagKeysToggleTagsWithoutMovingWhenTaggingIsOn) {
  CatalogueSettings();
  w.pick_list.TaggingOn = true;
  term.Key(keys::Space);
  term.Then([&] {
    EXPECT_EQ(Area(screen, 3, 4, 14, 7),
              (Rows{"│►√ Text 01 ", "│   Text 02 ", "│   Text 03 ", "│   Text 04 "}))
        << Dump(screen);
    EXPECT_EQ(BackAt(screen, 5, 4), 4);  // drawn again highlighted
    ExpectCataloguePage(4, 1, 1);
  });
  term.Keys({keys::Down, keys::Space, keys::Down, keys::Space, keys::Space});
  term.Then([&] {
    // Text 1 keeps its mark in a normal row; text 3 was tagged and untagged.
    EXPECT_EQ(Area(screen, 3, 4, 14, 7),
              (Rows{"│ √ Text 01 ", "│ √ Text 02 ", "│►  Text 03 ", "│   Text 04 "}))
        << Dump(screen);
    EXPECT_EQ(BackAt(screen, 5, 4), 1);
  });
  term.Key(keys::Enter);
  Run(Texts(4));
  EXPECT_EQ(w.pick_results.PickedIndex, 3);
  EXPECT_TRUE(w.pick_results.TagFlags[1]);
  EXPECT_TRUE(w.pick_results.TagFlags[2]);
  EXPECT_FALSE(w.pick_results.TagFlags[3]);
  EXPECT_FALSE(w.pick_results.TagFlags[4]);

  // Every call starts without tags.
  term.Then([&] { EXPECT_EQ(RowText(screen, 5, 4, 13), "   Text 02") << Dump(screen); });
  term.Key(keys::Enter);
  Run(Texts(4));
  EXPECT_FALSE(w.pick_results.TagFlags[1]);
  EXPECT_FALSE(w.pick_results.TagFlags[2]);

  // Another tag key and another mark.
  w.pick_list.TagKeys.set('t');
  w.pick_list.TagMark = '*';
  term.Keys({keys::Char('t'), keys::Enter});
  Run(Texts(4));
  EXPECT_TRUE(w.pick_results.TagFlags[1]);
  EXPECT_EQ(TextAt(screen, 5, 4, 1), "*");
}

TEST_F(PickListTest, SpaceIsIgnoredWhenTaggingIsOff) {
  CatalogueSettings();
  term.Keys({keys::Space, keys::Space, keys::Space});
  term.Then([&] {
    EXPECT_EQ(RowText(screen, 4, 4, 13), "►  Text 01") << Dump(screen);
    ExpectCataloguePage(4, 1, 1);
  });
  term.Key(keys::Enter);
  Run(Texts(4));
  EXPECT_EQ(w.pick_results.PickedIndex, 1);
  for (std::size_t i = 1; i <= 255; ++i) EXPECT_FALSE(w.pick_results.TagFlags[i]) << i;
}

TEST_F(PickListTest, EndKeysAndTheHook) {
  CatalogueSettings();
  // The left button ends the list only once a caller adds it to the end keys.
  term.Mouse({MouseEvent::Press, MouseButton::Left, 39, 12});
  term.Mouse({MouseEvent::Release, MouseButton::Left, 39, 12});
  term.Then([&] { ExpectCataloguePage(3, 1, 1); });
  term.Key(keys::Down);
  term.Key(keys::Enter);
  Run(Texts(3));
  EXPECT_EQ(w.pick_results.PickedIndex, 2);

  w.pick_list.EndKeys.set(133);
  term.Mouse({MouseEvent::Press, MouseButton::Left, 39, 12});
  Run(Texts(3));
  EXPECT_EQ(w.pick_results.PickEndKey, 133);
  EXPECT_EQ(w.pick_results.PickedIndex, 1);

  // The hook sees every code with the highlighted index; it may swap the code, and 0
  // makes the list ignore it.
  std::vector<std::pair<int, int>> seen;
  w.pick_list.KeyHook = [&](std::uint8_t& key, int current) {
    seen.emplace_back(key, current);
    if (key == 'q') key = 13;
    if (key == 208 && current == 2) key = 0;
  };
  term.Keys({keys::Down, keys::Down, keys::Down, keys::Char('q')});
  Run(Texts(3));
  EXPECT_EQ(w.pick_results.PickEndKey, 13);
  EXPECT_EQ(w.pick_results.PickedIndex, 2);
  const std::vector<std::pair<int, int>> expected = {{208, 1}, {208, 2}, {208, 2}, {'q', 2}};
  EXPECT_EQ(seen, expected);
}

TEST_F(PickListTest, RightEdgeColumn) {
  w.pick_list.ListCol = 78;
  w.pick_list.ColIsLeftEdge = false;
  w.pick_list.ListRow = 5;
  term.Then([&] {
    // Texts of 10 characters: W = 11, the box is 17 columns wide, columns 62 to 78.
    // clang-format off
    EXPECT_EQ(Area(screen, 62, 5, 79, 8), (Rows{
        "┌───────────────┐ ",
        "│►  Text 01    ◄│ ",
        "│   Text 02     │ ",
        "└───────────────┘ ",
    })) << Dump(screen);
    // clang-format on
  });
  term.Key(keys::Enter);
  Run(Texts(2, 10), 10);
}

TEST_F(PickListTest, FixedWidthCutsAndPads) {
  struct Case {
    int fixed_width;
    const char* text;
    Rows box;  // rows 2 to 4 from column 10, and the column right of the box
  };
  // clang-format off
  const Case cases[] = {
      {4, "ABCDEFGH", {"┌────────┐ ",
                       "│►  ABCD◄│ ",
                       "└────────┘ "}},
      {10, "ABC", {"┌──────────────┐ ",
                   "│►  ABC       ◄│ ",
                   "└──────────────┘ "}},
      {0, "ABC", {"┌────────┐ ",  // the longest text plus one
                  "│►  ABC ◄│ ",
                  "└────────┘ "}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixed_width);
    screen.BlankArea({1, 1, 80, 25}, 7, 0);
    w.pick_list.FixedWidth = static_cast<std::uint8_t>(c.fixed_width);
    w.pick_list.ListCol = 10;
    w.pick_list.ListRow = 2;
    term.Then([&] {
      const int width = c.fixed_width != 0 ? c.fixed_width : 4;
      EXPECT_EQ(Area(screen, 10, 2, 10 + width + 6, 4), c.box) << Dump(screen);
    });
    term.Key(keys::Enter);
    Run({c.text}, 8);
  }
}

// Boxes that would leave the screen are brought back onto it.
TEST_F(PickListTest, BoxIsKeptOnTheScreen) {
  struct Case {
    const char* name;
    int list_col;
    bool left_edge;
    int text_length;
    int x1, x2;
  };
  const Case cases[] = {
      {"centred", 0, true, 19, 27, 52},
      {"left frame too far right", 70, true, 19, 55, 80},
      {"right frame too far left", 10, false, 19, 1, 26},
      {"right frame beyond column 80", 90, false, 19, 55, 80},
      {"centred and too wide", 0, true, 79, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.BlankArea({1, 1, 80, 25}, 7, 0);
    w.pick_list.ListCol = static_cast<std::uint8_t>(c.list_col);
    w.pick_list.ColIsLeftEdge = c.left_edge;
    term.Then([&] {
      // The default top frame row is 7.
      EXPECT_EQ(TextAt(screen, c.x1, 7, 1), "┌") << Dump(screen);
      EXPECT_EQ(TextAt(screen, c.x2, 7, 1), "┐") << Dump(screen);
      EXPECT_EQ(TextAt(screen, c.x1 + 4, 8, 7), "Text 01");
      EXPECT_EQ(TextAt(screen, c.x2 - 1, 8, 1), "◄");
    });
    term.Key(keys::Enter);
    Run(Texts(2, c.text_length), 80);
  }
}

TEST_F(PickListTest, LowBoxEndsOnTheLastRowAndScrolls) {
  struct Case {
    int list_row;
    int y1;
    int rows;
  };
  // Ten texts of the default ten rows.
  const Case cases[] = {
      // clang-format off
      {14, 14, 10},  // just fits: rows 14 to 25
      {20, 20, 4},   // cut to four rows, now scrolling
      {23, 23, 1},
      {24, 23, 1},   // no room for a text row: lifted until one fits
      {25, 23, 1},
      {200, 23, 1},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list_row);
    screen.BlankArea({1, 1, 80, 25}, 7, 0);
    w.pick_list.ListCol = 3;
    w.pick_list.ListRow = static_cast<std::uint8_t>(c.list_row);
    term.Then([&] {
      EXPECT_EQ(TextAt(screen, 3, c.y1, 1), "┌") << Dump(screen);
      EXPECT_EQ(TextAt(screen, 3, 25, 1), "└") << Dump(screen);
      EXPECT_EQ(TextAt(screen, 7, c.y1 + 1, 7), "Text 01");
      EXPECT_EQ(TextAt(screen, 7, c.y1 + c.rows, 7), "Text " + FitRight(LongText(c.rows), 2, '0'));
      if (c.rows < 10) {
        EXPECT_EQ(TextAt(screen, 77, 24, 1), "↓");
      }
    });
    // Down past the page scrolls; End shows the last text on the bottom text row.
    term.Key(keys::End);
    term.Then([&] {
      EXPECT_EQ(TextAt(screen, 7, 24, 7), "Text 10") << Dump(screen);
      EXPECT_EQ(TextAt(screen, 4, 24, 1), "►");
    });
    term.Key(keys::Enter);
    Run(Texts(10));
    EXPECT_EQ(w.pick_results.PickedIndex, 10);
  }
}

TEST_F(PickListTest, NeverReadsPastTheTextsGiven) {
  // No texts: nothing to choose, the list ends at once as if left with Escape.
  w.pick_results.PickedIndex = 4;
  PickList(w, {}, 10, 3);
  EXPECT_EQ(w.pick_results.PickEndKey, 27);
  EXPECT_EQ(w.pick_results.PickedIndex, 4);
  EXPECT_EQ(term.waits(), 0);

  // Fewer texts than the count: only those are shown.
  // Two texts of 10 characters, centred: columns 31 to 47, rows 7 to 10.
  term.Then([&] { EXPECT_EQ(TextAt(screen, 31, 10, 1), "└") << Dump(screen); });
  term.Keys({keys::End, keys::Enter});
  PickList(w, Texts(2, 10), 10, 9);
  EXPECT_EQ(w.pick_results.PickedIndex, 2);
}

TEST_F(PickListTest, ResetsRestoreTheDefaults) {
  CatalogueSettings();
  w.pick_list.EndKeys.set(9);
  w.pick_list.KeyHook = [](std::uint8_t&, int) {};
  ResetPickListSettings(w);
  const PickListSettings& s = w.pick_list;
  EXPECT_EQ(s.ListCol, 0);
  EXPECT_EQ(s.ListRow, 0);
  EXPECT_EQ(s.VisibleRows, 0);
  EXPECT_EQ(s.SelRightMark, 17);
  EXPECT_TRUE(s.TaggingOn);
  EXPECT_FALSE(s.KeyHook);
  EXPECT_EQ(s.EndKeys.count(), 1u);
  EXPECT_TRUE(s.EndKeys.test(13));
  EXPECT_EQ(s.TagKeys.count(), 1u);
  EXPECT_TRUE(s.TagKeys.test(32));

  w.file_picker.DirFore = 1;
  screen.SetMouseSlack(2);
  ResetFilePickerSettings(w);
  EXPECT_EQ(w.file_picker.DirFore, 14);
  EXPECT_EQ(screen.MouseSlack(), 3);
}

// Colours of the two displays, after the resets the Widgets constructor runs.
TEST(PickListColoursTest, ColourAndMonochromeDefaults) {
  struct Case {
    bool colours;
    int box_fore, box_back, text_fore, text_back, sel_fore, sel_back;
  };
  const Case cases[] = {{true, 14, 1, 7, 1, 15, 4}, {false, 15, 0, 7, 0, 15, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colours);
    ScriptedTerminal t(c.colours);
    Screen s(t);
    MemoryGauge memory;
    Widgets w(s, memory);
    t.Key(keys::Down);
    t.Key(keys::Down);
    t.Then([&] {
      // The default box is centred (columns 2 to 76) from row 7 with ten text rows.
      EXPECT_EQ(TextAt(s, 2, 7, 1), "┌") << Dump(s);
      EXPECT_EQ(ForeAt(s, 2, 7), c.box_fore);
      EXPECT_EQ(BackAt(s, 2, 7), c.box_back);
      EXPECT_EQ(ForeAt(s, 76, 8), c.box_fore);  // the frame cell where ↑ would stand
      EXPECT_EQ(TextAt(s, 76, 17, 1), "↓");
      EXPECT_EQ(ForeAt(s, 76, 17), c.box_fore);
      EXPECT_EQ(BackAt(s, 76, 17), c.box_back);
      EXPECT_EQ(ForeAt(s, 10, 8), c.text_fore);  // text 1, normal
      EXPECT_EQ(BackAt(s, 10, 8), c.text_back);
      EXPECT_EQ(ForeAt(s, 10, 10), c.sel_fore);  // text 3, highlighted
      EXPECT_EQ(BackAt(s, 10, 10), c.sel_back);
      EXPECT_EQ(RowText(s, 10, 3, 12), "►  Text 03");
      EXPECT_EQ(TextAt(s, 75, 10, 1), "◄");
    });
    t.Key(keys::Enter);
    PickList(w, Texts(12, 68), 75, 12);
    EXPECT_EQ(w.pick_results.PickedIndex, 3);

    // The file picker's monochrome look differs in the same way.
    EXPECT_EQ(w.file_picker.PickerBoxFore, c.colours ? 7 : 15);
    EXPECT_EQ(w.file_picker.PickerBoxBack, c.colours ? 1 : 0);
    EXPECT_EQ(w.file_picker.DirFore, c.colours ? 14 : 7);
    EXPECT_EQ(w.file_picker.PickerSelBack, c.colours ? 3 : 7);
  }
}

}  // namespace
}  // namespace quarnel
