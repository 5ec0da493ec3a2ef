// Scenario tests of the menu: hot keys of every kind, moving the highlight, leaving,
// headings, fitting and placing the window, and what a run leaves behind. The program's own
// two menus are tested with the shell (tests/shell/main_menu_test.cpp).
#include "widgets/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/text.h"
#include "screen/keys.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

using test::Area;
using test::BackAt;
using test::Dump;
using test::ForeAt;
using test::Rows;
using test::RowText;
using test::TextAt;

// "entry 1", "entry 2", ...: no capitals, so no accidental hot letters.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back("entry " + std::to_string(i));
  return out;
}

// "A-entry", "B-entry", ... round the alphabet: each text's first capital is its letter.
std::vector<std::string> Lettered(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i)
    out.push_back(std::string(1, static_cast<char>('A' + i % 26)) + "-entry");
  return out;
}

int Count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

class MenuTest : public ::testing::Test, public test::WidgetsHarness<> {
 protected:
  // A def from InitMenuDef with the given texts.
  MenuDef Def(const std::vector<std::string>& entries) {
    MenuDef d;
    InitMenuDef(w, d);
    for (std::size_t i = 0; i < entries.size(); ++i) d.Entries[i + 1] = entries[i];
    d.EntryCount = static_cast<std::int16_t>(entries.size());
    return d;
  }

  // The pointer: the first report only tells where it is, every later one moves it.
  int pointer_col = 40, pointer_row = 12;
  bool pointer_known = false;
  void Locate() {
    if (!pointer_known) term.Mouse({MouseEvent::Move, MouseButton::None, pointer_col, pointer_row});
    pointer_known = true;
  }
  void Nudge(int dcol, int drow) {
    Locate();
    pointer_col += dcol, pointer_row += drow;
    term.Mouse({MouseEvent::Move, MouseButton::None, pointer_col, pointer_row});
  }
  void Click(MouseButton button) {
    Locate();
    term.Mouse({MouseEvent::Press, button, pointer_col, pointer_row});
    term.Mouse({MouseEvent::Release, button, pointer_col, pointer_row});
  }

  // Reads what a menu that ended early left in the queue (keys only).
  void Drain() {
    while (!term.Drained()) ASSERT_TRUE(term.Poll().has_value()) << "a check was never reached";
  }

  struct Result {
    std::int16_t choice;
    std::int16_t outcome;
  };
  Result Run(const MenuDef& def, int start = 1, bool ownWindow = true) {
    std::int16_t choice = static_cast<std::int16_t>(start);
    std::int16_t outcome = -99;
    RunMenu(w, def, ownWindow, choice, outcome);
    return {choice, outcome};
  }
};

TEST_F(MenuTest, HighlightColoursAndMovingTheHighlight) {
  // InitMenuDef's colour look: items grey on blue, highlight white on red, marker light red.
  MenuDef def = Def({" Alpha", " Beta"});
  def.KeyMarking = 4;
  def.TopRow = 3;  // rule row 3, items on rows 5 and 6
  // M = 6, TW = 18: columns 31..49, text from column 38.
  term.Then([&] {
    SCOPED_TRACE(Dump(screen));
    EXPECT_EQ(Area(screen, 37, 5, 43, 6), (Rows{"► Alpha", "  Beta "}));
    EXPECT_EQ(ForeAt(screen, 37, 5), 12);
    EXPECT_EQ(BackAt(screen, 37, 5), 4);
    EXPECT_EQ(ForeAt(screen, 39, 5), 15);
    EXPECT_EQ(BackAt(screen, 39, 5), 4);
    EXPECT_EQ(ForeAt(screen, 40, 5), 15);
    EXPECT_EQ(BackAt(screen, 43, 5), 4);
    EXPECT_EQ(ForeAt(screen, 37, 6), 7);
    EXPECT_EQ(BackAt(screen, 37, 6), 1);
    EXPECT_EQ(ForeAt(screen, 39, 6), 15);
    EXPECT_EQ(BackAt(screen, 39, 6), 1);
    EXPECT_EQ(ForeAt(screen, 40, 6), 7);
    EXPECT_EQ(ForeAt(screen, 31, 3), 12);  // the rule
  });
  term.Key(keys::Down);
  term.Then([&] {
    SCOPED_TRACE(Dump(screen));
    EXPECT_EQ(Area(screen, 37, 5, 43, 6), (Rows{"  Alpha", "► Beta "}));
    EXPECT_EQ(BackAt(screen, 37, 5), 1);
    EXPECT_EQ(ForeAt(screen, 39, 5), 15);
    EXPECT_EQ(ForeAt(screen, 40, 5), 7);
    EXPECT_EQ(BackAt(screen, 40, 5), 1);
    EXPECT_EQ(BackAt(screen, 38, 6), 4);
    EXPECT_EQ(ForeAt(screen, 40, 6), 15);
  });
  term.Key(keys::Enter);
  const Result r = Run(def);
  EXPECT_EQ(r.choice, 2);
  EXPECT_EQ(r.outcome, 0);
  EXPECT_TRUE(term.Drained());
}

TEST_F(MenuTest, InitMenuDefSetsTheDefaultsOfTheDisplay) {
  struct Case {
    bool colours;
    std::uint8_t sel_back, text_back, border_fore;
  };
  for (const Case& c : {Case{true, 4, 1, 12}, Case{false, 0, 0, 15}}) {
    SCOPED_TRACE(c.colours ? "colour" : "monochrome");
    test::WidgetsHarness<> display(c.colours);
    display.w.menu_key_hook = [](std::uint8_t&, int, std::int16_t&) {};
    MenuDef d;
    d.TitleLine1 = "old";
    d.TitleLine2 = "old";
    d.Entries[1] = "one";
    d.Entries[2] = "two";
    d.EntryCount = 7;
    d.ColumnCount = 3, d.KeyMarking = 4, d.LeftCol = 9, d.TopRow = 9, d.BorderStyle = 2;
    d.SelFore = 1, d.SelBack = 2, d.TextFore = 3, d.TextBack = 3, d.BorderFore = 3;
    d.SideSpace = 0, d.EscapeAllowed = false;
    InitMenuDef(display.w, d);
    EXPECT_EQ(d.TitleLine1, "");
    EXPECT_EQ(d.TitleLine2, "");
    EXPECT_EQ(d.Entries[1], "");
    EXPECT_EQ(d.Entries[2], "two");  // the others keep what they held
    EXPECT_EQ(d.EntryCount, 0);
    EXPECT_EQ(d.ColumnCount, 1);
    EXPECT_EQ(d.KeyMarking, 1);
    EXPECT_EQ(d.LeftCol, 0);
    EXPECT_EQ(d.TopRow, 0);
    EXPECT_EQ(d.BorderStyle, 5);
    EXPECT_EQ(d.SelFore, 15);
    EXPECT_EQ(d.TextFore, 7);
    EXPECT_EQ(d.SideSpace, 5);
    EXPECT_TRUE(d.EscapeAllowed);
    EXPECT_EQ(d.SelBack, c.sel_back);
    EXPECT_EQ(d.TextBack, c.text_back);
    EXPECT_EQ(d.BorderFore, c.border_fore);
    EXPECT_FALSE(display.w.menu_key_hook);
  }
}

// ---- hot keys ---------------------------------------------------------------------------

TEST_F(MenuTest, HotKeyPrefixesByKindAndCount) {
  struct Case {
    int count;
    std::uint8_t marking;
    std::vector<std::string> shown;  // must appear on the screen; the first is item 1
    std::string absent;
  };
  const Case cases[] = {
      {5, 1, {"►1 entry 1", " 5 entry 5"}, ""},
      {10, 1, {"►F1  entry 1", " F9  entry 9", " F10 entry 10"}, "1 entry 1"},
      {5, 3, {"►F1 entry 1", " F5 entry 5"}, ""},
      {10, 3, {"►F1  entry 1", " F10 entry 10"}, ""},
      {11, 1, {"►A entry 1", " K entry 11"}, "F1"},
      {11, 3, {"►A entry 1", " K entry 11"}, "F1"},
      {26, 2, {"►A entry 1", " Z entry 26"}, ""},
      {27, 2, {"►entry 1 ", " entry 27"}, "A entry"},
      {5, 0, {"►entry 1 ", " entry 5"}, "1 entry 1"},
      {5, 4, {"►entry 1 ", " entry 5"}, "1 entry 1"},
      {5, 9, {"►entry 1 ", " entry 5"}, "1 entry 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " entries, KeyMarking " << int{c.marking});
    MenuDef def = Def(Numbered(c.count));
    def.KeyMarking = c.marking;
    def.ColumnCount = 3;  // so that 30 entries fit the screen
    term.Then([&] {
      const std::string shown = Dump(screen);
      for (const std::string& text : c.shown)
        EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
      if (!c.absent.empty()) {
        EXPECT_EQ(shown.find(c.absent), std::string::npos) << shown;
      }
    });
    term.Key(keys::Enter);
    Run(def);
    EXPECT_TRUE(term.Drained());
  }
}

TEST_F(MenuTest, HotKeysChooseOnlyForTheirKind) {
  struct Case {
    const char* what;
    int count;
    std::uint8_t marking;
    bool capitals;  // Lettered texts instead of Numbered ones
    int start;
    KeyEvent key;
    int choice;  // 0: the key is ignored and the following Enter chooses `start`
  };
  const Case cases[] = {
      {"F10 of ten entries", 10, 1, false, 1, keys::F(10), 10},
      {"F3 of ten entries", 10, 1, false, 1, keys::F(3), 3},
      {"digit 7 of ten entries", 10, 1, false, 1, keys::Char('7'), 7},
      {"digit 4 with KeyMarking 1", 5, 1, false, 2, keys::Char('4'), 4},
      {"digit 0", 5, 1, false, 2, keys::Char('0'), 0},
      {"digit beyond the entries", 5, 1, false, 2, keys::Char('6'), 0},
      {"digit with KeyMarking 3", 5, 3, false, 1, keys::Char('5'), 5},
      {"digit with KeyMarking 0", 5, 0, false, 1, keys::Char('2'), 0},
      {"digit with KeyMarking 2", 5, 2, false, 1, keys::Char('2'), 0},
      {"digit with KeyMarking 4", 5, 4, true, 1, keys::Char('2'), 0},
      {"digit of eleven entries", 11, 1, false, 1, keys::Char('2'), 0},
      {"F2 with KeyMarking 3", 5, 3, false, 1, keys::F(2), 2},
      {"F6 beyond five entries", 5, 3, false, 1, keys::F(6), 0},
      {"F2 with KeyMarking 0", 5, 0, false, 1, keys::F(2), 0},
      {"F2 with KeyMarking 1", 5, 1, false, 1, keys::F(2), 0},
      {"F2 with KeyMarking 2", 5, 2, false, 1, keys::F(2), 0},
      {"F2 with KeyMarking 4", 5, 4, true, 1, keys::F(2), 0},
      {"letter K of eleven entries", 11, 1, false, 1, keys::Char('K'), 11},
      {"letter k in lower case", 11, 3, false, 1, keys::Char('k'), 11},
      {"letter beyond the entries", 11, 2, false, 3, keys::Char('L'), 0},
      {"letter with KeyMarking 1", 5, 1, false, 1, keys::Char('B'), 0},
      {"letter Z of 26 entries", 26, 2, false, 1, keys::Char('Z'), 26},
      {"letter of 27 entries", 27, 2, false, 1, keys::Char('B'), 0},
      {"capital of 27 entries", 27, 4, true, 1, keys::Char('C'), 0},
      {"capital C", 5, 4, true, 1, keys::Char('C'), 3},
      {"capital e in lower case", 5, 4, true, 1, keys::Char('e'), 5},
      {"capital no item has", 5, 4, true, 2, keys::Char('Q'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuDef def = Def(c.capitals ? Lettered(c.count) : Numbered(c.count));
    def.KeyMarking = c.marking;
    def.ColumnCount = 3;
    term.Key(c.key).Key(keys::Enter);
    const Result r = Run(def, c.start);
    EXPECT_EQ(r.outcome, 0);
    EXPECT_EQ(r.choice, c.choice == 0 ? c.start : c.choice);
    // A hot key ends the menu itself, leaving the Enter unread.
    EXPECT_EQ(term.Drained(), c.choice == 0);
    Drain();
  }
}

TEST_F(MenuTest, SharedFirstCapitalChoosesFromTheHighlightOn) {
  const std::vector<std::string> entries = {" Alpha", " Beta", " Another", " Gamma"};
  struct Case {
    int start;
    char key;
    int choice;
  };
  const Case cases[] = {
      {1, 'A', 1},                            // the highlighted item's own letter chooses it
      {2, 'A', 3}, {3, 'a', 3}, {4, 'A', 1},  // round from the last item to the first
      {4, 'b', 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << " key " << c.key);
    MenuDef def = Def(entries);
    def.KeyMarking = 4;
    term.Key(keys::Char(static_cast<unsigned char>(c.key))).Key(keys::Enter);
    const Result r = Run(def, c.start);
    EXPECT_EQ(r.choice, c.choice);
    EXPECT_EQ(r.outcome, 0);
    EXPECT_FALSE(term.Drained());  // the hot key ended the menu, not the Enter
    Drain();
  }
}

// ---- moving the highlight ---------------------------------------------------------------

TEST_F(MenuTest, ArrowKeysWrapThroughTheGrid) {
  // Nine entries in two columns: column 1 holds 1, 3, 5, 7, 9; column 2 holds 2, 4, 6, 8.
  struct Case {
    int columns, start;
    KeyEvent key;
    int expected;
    int count = 9;
  };
  const Case cases[] = {
      {2, 9, keys::Down, 2},
      {2, 8, keys::Down, 1},
      {2, 1, keys::Up, 8},
      {2, 2, keys::Up, 9},
      {2, 3, keys::Down, 5},
      {2, 6, keys::Up, 4},
      {2, 9, keys::Right, 1},
      {2, 4, keys::Right, 5},
      {2, 1, keys::Left, 9},
      {2, 5, keys::Space, 6},
      {2, 9, keys::Space, 1},
      {2, 6, keys::Home, 1},
      {2, 3, keys::End, 9},
      {1, 9, keys::Down, 1},
      {1, 1, keys::Up, 9},
      {1, 4, keys::Down, 5},
      {4, 4, keys::Down, 8},
      {4, 8, keys::Down, 1},
      {4, 1, keys::Up, 8},
      {4, 4, keys::Up, 7},
      {4, 9, keys::Down, 2},
      // More columns than entries: only the columns that hold an item count.
      {5, 3, keys::Down, 1, 3},
      {5, 1, keys::Up, 3, 3},
      {5, 2, keys::Up, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.columns << " columns, from " << c.start << " key " << int{c.key.scan});
    MenuDef def = Def(Numbered(c.count));
    def.ColumnCount = static_cast<std::uint8_t>(c.columns);
    def.KeyMarking = 0;
    std::int16_t choice = static_cast<std::int16_t>(c.start);
    std::int16_t outcome = -99;
    term.Key(c.key);
    term.Then([&] {
      const std::string shown = Dump(screen);
      EXPECT_EQ(Count(shown, "►"), 1) << shown;
      EXPECT_NE(shown.find("►entry " + std::to_string(c.expected) + " "), std::string::npos)
          << shown;
      EXPECT_EQ(choice, c.expected);  // choice follows the highlight
      EXPECT_EQ(outcome, -99);        // outcome only when the menu ends
    });
    term.Key(keys::Enter);
    RunMenu(w, def, true, choice, outcome);
    EXPECT_EQ(choice, c.expected);
    EXPECT_EQ(outcome, 0);
    EXPECT_TRUE(term.Drained());
  }
}

TEST_F(MenuTest, MouseMovesStayInsideTheGrid) {
  struct Case {
    int columns, start, dcol, drow, expected;
  };
  const Case cases[] = {
      {2, 7, 0, 3, 9},  {2, 9, 0, 3, 9},  {2, 8, 0, 3, 8},   // down: no wrap
      {2, 3, 0, -3, 1}, {2, 2, 0, -3, 2}, {2, 1, 0, -3, 1},  // up
      {2, 1, 5, 0, 2},  {2, 2, 5, 0, 2},  {2, 9, 5, 0, 9},   // right: only within the row
      {2, 4, -5, 0, 3}, {2, 3, -5, 0, 3}, {2, 1, -5, 0, 1},  // left
      {1, 4, -5, 0, 4}, {1, 4, 5, 0, 4},  {1, 4, 0, 3, 5},  {1, 9, 0, 3, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " columns, from " << c.start << " move "
                                    << c.dcol << "," << c.drow);
    MenuDef def = Def(Numbered(9));
    def.ColumnCount = static_cast<std::uint8_t>(c.columns);
    Nudge(c.dcol, c.drow);
    term.Then([&] {
      EXPECT_NE(Dump(screen).find("►" + std::to_string(c.expected) + " entry"), std::string::npos)
          << Dump(screen);
    });
    term.Key(keys::Enter);
    const Result r = Run(def, c.start);
    EXPECT_EQ(r.choice, c.expected);
    EXPECT_TRUE(term.Drained());
  }
}

// ---- ending the menu --------------------------------------------------------------------

TEST_F(MenuTest, EnterEscapeAndTheMouseButtons) {
  enum Input { kEnterKey, kEscapeKey, kLeftButton, kRightButton };
  struct Case {
    const char* what;
    bool escape_allowed;
    Input input;
    int choice, outcome;
    bool ends_at_once;  // false: the menu goes on and a later Enter ends it
  };
  const Case cases[] = {
      {"Enter", true, kEnterKey, 3, 0, true},
      {"left button", true, kLeftButton, 3, 0, true},
      {"Escape", true, kEscapeKey, 3, 1, true},
      {"right button", true, kRightButton, 3, 1, true},
      {"Escape not allowed", false, kEscapeKey, 9, 0, false},
      {"right button not allowed", false, kRightButton, 9, 0, false},
      {"left button, Escape not allowed", false, kLeftButton, 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuDef def = Def(Numbered(9));
    def.EscapeAllowed = c.escape_allowed;
    term.Key(keys::Down);  // from 2 to 3
    switch (c.input) {
      case kEnterKey:
        term.Key(keys::Enter);
        break;
      case kEscapeKey:
        term.Key(keys::Escape);
        break;
      case kLeftButton:
        Click(MouseButton::Left);
        break;
      case kRightButton:
        Click(MouseButton::Right);
        break;
    }
    if (!c.ends_at_once) {
      term.Then([&] {
        EXPECT_NE(Dump(screen).find("►9 entry 9"), std::string::npos) << Dump(screen);
        EXPECT_EQ(screen.WindowDepth(), 1);
      });
      term.Key(keys::Enter);
    }
    const Result r = Run(def, 2);
    EXPECT_EQ(r.choice, c.choice);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(screen.WindowDepth(), 0);
    EXPECT_TRUE(term.Drained());
  }
}

TEST_F(MenuTest, KeyHookCanEndTheMenuOrChangeAKey) {
  std::vector<int> items;
  std::vector<int> codes;
  term.Type("jj");
  term.Then([&] { EXPECT_NE(Dump(screen).find("►3 entry 3"), std::string::npos); });
  term.Type("x");
  std::int16_t choice = 1, outcome = -1;
  MenuDef def = Def(Numbered(5));
  w.menu_key_hook = [&](std::uint8_t& key, int item, std::int16_t& out) {
    items.push_back(item);
    codes.push_back(key);
    if (key == 'j') key = 208;  // j moves down
    if (key == 'x') key = 0, out = 7;
  };  // after InitMenuDef, which clears it
  RunMenu(w, def, true, choice, outcome);
  EXPECT_EQ(outcome, 7);
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(items, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(codes, (std::vector<int>{'j', 'j', 'x'}));  // before a..z become capitals
  EXPECT_TRUE(term.Drained());
  EXPECT_EQ(screen.WindowDepth(), 0);
}

TEST_F(MenuTest, CursorShapeComesBackAndMouseSlackStaysTwo) {
  screen.MoveCursor(3, 4);
  screen.SetCursorShape(6, 7);
  ASSERT_EQ(screen.MouseSlack(), 3);  // from the file picker's reset
  term.Then([&] {
    EXPECT_EQ(screen.CursorLook(), CursorStyle::Hidden);
    EXPECT_EQ(screen.MouseSlack(), 2);
  });
  term.Key(keys::Enter);
  Run(Def(Numbered(3)));
  int col = 0, row = 0, top = 0, bottom = 0;
  screen.GetCursor(col, row, top, bottom);
  EXPECT_EQ(top, 6);
  EXPECT_EQ(bottom, 7);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(screen.MouseSlack(), 2);
  EXPECT_TRUE(term.Drained());
}

// ---- headings ---------------------------------------------------------------------------

TEST_F(MenuTest, HeadingsByBorderStyle) {
  struct Case {
    const char* what;
    std::uint8_t style;
    std::string title1, title2;
    int left;
    std::vector<std::string> rows;  // from row 3, columns left..left + width - 1
  };
  // Each row as it reads on the screen.
  // clang-format off
  const Case cases[] = {
      {"style 5, one heading", 5, "Choose", "", 30,
       {"▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
        "       Choose       ",
        "────────────────────",
        "                    ",
        "      ►entry 1      ",
        "       entry 2      ",
        "       entry 3      ",
        "                    "}},
      {"style 5, two headings", 5, "Choose", "one item", 30,
       {"▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
        "       Choose       ",
        "      one item      ",
        "────────────────────",
        "                    ",
        "      ►entry 1      ",
        "       entry 2      ",
        "       entry 3      ",
        "                    "}},
      {"style 2, two headings", 2, "Choose", "one item", 30,
       {"╔═══════════════════╗",
        "║      Choose       ║",
        "║     one item      ║",
        "║                   ║",
        "║     ►entry 1      ║",
        "║      entry 2      ║",
        "║      entry 3      ║",
        "║                   ║",
        "╚═══════════════════╝"}},
      {"style 1, only the second heading", 1, "", "Choose", 30,
       {"┌───────────────────┐",
        "│      Choose       │",
        "│                   │",
        "│     ►entry 1      │",
        "│      entry 2      │",
        "│      entry 3      │",
        "│                   │",
        "└───────────────────┘"}},
      {"style 1, none", 1, "", "", 30,
       {"┌───────────────────┐",
        "│     ►entry 1      │",
        "│      entry 2      │",
        "│      entry 3      │",
        "└───────────────────┘"}},
      {"style 0, one heading", 0, "Choose", "", 31,
       {"      Choose       ",
        "                   ",
        "     ►entry 1      ",
        "      entry 2      ",
        "      entry 3      ",
        "                   "}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuDef def = Def(Numbered(3));
    def.KeyMarking = 0;
    def.BorderStyle = c.style;
    def.TitleLine1 = c.title1;
    def.TitleLine2 = c.title2;
    def.TopRow = 3;
    term.Then([&] {
      SCOPED_TRACE(Dump(screen));
      const int width = static_cast<int>(Utf8ToCp437(c.rows.front()).size());
      const int row = 3 + static_cast<int>(c.rows.size());  // the row below the last
      EXPECT_EQ(Area(screen, c.left, 3, c.left + width - 1, row - 1), c.rows);
      // Nothing of the window below its last row (the row of a shadow aside).
      EXPECT_EQ(TextAt(screen, c.left + 3, row + (c.style >= 5 ? 1 : 0), 1), " ");
      EXPECT_EQ(BackAt(screen, c.left + 3, row + (c.style >= 5 ? 1 : 0)), 0);
      // The headings in SelFore on TextBack, the frame in BorderFore.
      if (!c.title1.empty() || !c.title2.empty()) {
        const int heading_row = c.style == 0 ? 3 : 4;
        EXPECT_EQ(ForeAt(screen, 38, heading_row), 15);
        EXPECT_EQ(BackAt(screen, 38, heading_row), 1);
      }
      if (c.style != 0) {
        EXPECT_EQ(ForeAt(screen, c.left, 3), 12);
      }
    });
    term.Key(keys::Enter);
    Run(def);
    EXPECT_TRUE(term.Drained());
  }
}

// ---- fitting and placing the window -----------------------------------------------------

TEST_F(MenuTest, FittingAndPlacingTheWindow) {
  struct Item {
    int number, col, row;
  };
  struct Case {
    const char* what;
    int count, columns, text_length;
    std::uint8_t style, side, left_col, top_row;
    int left, top, right, bottom;
    int width;         // the item width M the texts are cut or padded to
    Item first, last;  // last: the last item shown
  };
  // clang-format off
  const Case cases[] = {
      // count, columns, text length, style, SideSpace, LeftCol, TopRow; then the window's
      // left, top, right, bottom, M, and the first and last item shown {number, col, row}
      {"two columns fit",                   4, 2, 10,  1,   5,   0,   0,     23, 11, 57, 14,  10, { 1, 30, 12}, { 4, 41, 13}},
      {"texts give up three characters",    4, 2, 35,  1,   5,   0,   0,      1, 11, 79, 14,  32, { 1,  8, 12}, { 4, 41, 13}},
      {"a column is dropped",               4, 3, 25,  1,   5,   0,   0,      8, 11, 72, 14,  25, { 1, 15, 12}, { 4, 41, 13}},
      {"the side space leaves one column",  2, 1, 40,  1,  20,   0,   0,      1, 11, 80, 14,  36, { 1, 23, 12}, { 2, 23, 13}},
      {"texts are cut to 40",               2, 1, 50,  1,   5,   0,   0,     13, 11, 66, 14,  40, { 1, 20, 12}, { 2, 20, 13}},
      {"TW 79 starts at column 1",          2, 2, 35,  5,   5,   0,   0,      1, 11, 80, 14,  33, { 1,  8, 13}, { 2, 42, 13}},
      {"a LeftCol that fits",               4, 2, 10,  1,   5,  10,   0,     10, 11, 44, 14,  10, { 1, 17, 12}, { 4, 28, 13}},
      {"a LeftCol too far right",           4, 2, 10,  1,   5,  60,   0,     47, 11, 80, 14,  10, { 1, 54, 12}, { 4, 65, 13}},
      {"a TopRow too low, box",             4, 1, 10,  1,   5,   0,  22,     28, 19, 51, 25,  10, { 1, 35, 20}, { 4, 35, 23}},
      {"a TopRow too low, style 5",         4, 1, 10,  5,   5,   0,  22,     29, 17, 51, 24,  10, { 1, 36, 19}, { 4, 36, 22}},
      {"too many rows, style 5",           30, 1, 10,  5,   5,   0,   0,     29,  1, 51, 24,  10, { 1, 36,  3}, {21, 36, 23}},
      {"too many rows, box",               30, 1, 10,  1,   5,   0,   0,     28,  1, 51, 25,  10, { 1, 35,  2}, {23, 35, 24}},
      {"too many rows and a TopRow",       30, 1, 10,  1,   5,   0,   5,     28,  1, 51, 25,  10, { 1, 35,  2}, {23, 35, 24}},
      {"too many rows, shadowed box",      30, 1, 10,  6,   5,   0,   0,     28,  1, 52, 24,  10, { 1, 35,  2}, {22, 35, 23}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> entries;
    for (int i = 1; i <= c.count; ++i)
      entries.push_back(FitLeft("entry " + std::to_string(i), c.text_length, '-'));
    MenuDef def = Def(entries);
    def.KeyMarking = 0;
    def.ColumnCount = static_cast<std::uint8_t>(c.columns);
    def.BorderStyle = c.style;
    def.SideSpace = c.side;
    def.LeftCol = c.left_col;
    def.TopRow = c.top_row;
    term.Then([&] {
      SCOPED_TRACE(Dump(screen));
      // The frame's corners, or style 5's rule across the top row.
      if (c.style == 5) {
        EXPECT_EQ(RowText(screen, c.top, c.left, c.right),
                  Cp437ToUtf8(std::string(static_cast<std::size_t>(c.right - c.left + 1), '\xC4')));
        if (c.left > 1) {
          EXPECT_EQ(TextAt(screen, c.left - 1, c.top, 1), " ");
        }
        if (c.right < 80) {
          EXPECT_EQ(TextAt(screen, c.right + 1, c.top, 1), " ");
        }
      } else {
        EXPECT_EQ(screen.CellAt(c.left, c.top).ch, 218);
        EXPECT_EQ(screen.CellAt(c.right, c.bottom).ch, 217);
        if (c.right < 80) {
          EXPECT_EQ(TextAt(screen, c.right + 1, c.top, 1), " ");
        }
        if (c.bottom < 25) {
          EXPECT_EQ(screen.CellAt(c.left + 1, c.bottom + 1).ch, c.style >= 6 ? 219 : ' ');
        }
      }
      if (c.style >= 5) {
        // The window's blue reaches its bottom row, the shadow the row below.
        EXPECT_EQ(BackAt(screen, c.right - 1, c.bottom), 1);
        if (c.bottom < 25) {
          EXPECT_EQ(BackAt(screen, c.right - 1, c.bottom + 1), 0);
        }
      }
      const auto text_of = [&](int item) {
        return FitLeft(entries[static_cast<std::size_t>(item - 1)], c.width, ' ');
      };
      EXPECT_EQ(TextAt(screen, c.first.col, c.first.row, c.width), text_of(c.first.number));
      EXPECT_EQ(TextAt(screen, c.first.col - 1, c.first.row, 1), "►");
      EXPECT_EQ(TextAt(screen, c.last.col, c.last.row, c.width), text_of(c.last.number));
      EXPECT_EQ(TextAt(screen, c.last.col + c.width, c.last.row, 1), " ");  // cut, not longer
      if (c.last.number < c.count) {
        const std::string dropped = "entry " + std::to_string(c.last.number + 1);
        EXPECT_EQ(Dump(screen).find(dropped), std::string::npos) << dropped;
      }
    });
    term.Key(keys::End).Key(keys::Enter);
    const Result r = Run(def);
    EXPECT_EQ(r.choice, c.last.number);
    EXPECT_TRUE(term.Drained());
  }
}

TEST_F(MenuTest, AChoiceOutsideTheShownEntriesStartsOnTheNearest) {
  // Thirty entries in one column of style 5: only 21 fit.
  struct Case {
    int start, highlighted;
  };
  for (const Case& c : {Case{0, 1}, Case{-4, 1}, Case{21, 21}, Case{25, 21}, Case{30, 21}}) {
    SCOPED_TRACE(c.start);
    MenuDef def = Def(Numbered(30));
    def.KeyMarking = 0;
    std::int16_t choice = static_cast<std::int16_t>(c.start), outcome = -1;
    term.Then([&] {
      EXPECT_EQ(choice, c.highlighted);
      EXPECT_NE(Dump(screen).find("►entry " + std::to_string(c.highlighted) + " "),
                std::string::npos);
    });
    term.Key(keys::Escape);
    RunMenu(w, def, true, choice, outcome);
    EXPECT_EQ(choice, c.highlighted);
    EXPECT_EQ(outcome, 1);
    EXPECT_TRUE(term.Drained());
  }
}

TEST_F(MenuTest, TheCallersDefIsNeverChanged) {
  MenuDef def = Def({});
  for (int i = 1; i <= 30; ++i)
    def.Entries[static_cast<std::size_t>(i)] =
        "entry " + std::to_string(i) + std::string(40, '=');  // cut to 40
  def.Entries[3] = "short";                                   // padded
  def.EntryCount = 30;                                        // rows dropped
  def.KeyMarking = 1;                                         // letters, then none past 26
  def.ColumnCount = 0;                                        // taken as 1
  def.BorderStyle = 12;                                       // taken as 0
  def.TitleLine1 = std::string(50, 'T');
  def.TitleLine2 = "second";
  const MenuDef copy = def;
  const std::vector<std::string> entries10 = Numbered(10);
  MenuDef ten = Def(entries10);  // F-key prefixes
  ten.ColumnCount = 4;
  const MenuDef ten_copy = ten;
  term.Keys({keys::Down, keys::End, keys::Enter});
  Run(def);
  term.Keys({keys::F(10)});
  Run(ten);
  EXPECT_TRUE(def == copy);
  EXPECT_TRUE(ten == ten_copy);
  EXPECT_TRUE(term.Drained());
}

}  // namespace
}  // namespace quarnel
