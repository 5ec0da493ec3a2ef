// Presenting the screen and the cursor, the speaker, and the scripted terminal itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/scripted_terminal.h"
#include "support/screen_text.h"

namespace quarnel {
namespace {

TEST(PresentTest, CopiesTheCellsAndTheCursor) {
  ScriptedTerminal term;
  Screen screen(term);
  screen.PutText(80, 25, 14, 1, "!");
  screen.MoveCursor(7, 9);
  screen.HalfCursor();
  EXPECT_EQ(term.presents(), 0);
  screen.Present();
  EXPECT_EQ(term.presents(), 1);
  ASSERT_EQ(term.presented().size(), 80u * 25u);
  EXPECT_EQ(term.presented().back(), (Cell{'!', 0x1E}));
  EXPECT_EQ(term.presented_cursor(), (CursorView{7, 9, CursorStyle::Block}));

  screen.PutText(1, 1, 7, 0, "later");
  EXPECT_EQ(term.presented().front(), Cell{});  // a copy, not a view of the cells
}

TEST(PresentTest, PresentSoonAtMostEvery33Ms) {
  ScriptedTerminal term;
  Screen screen(term);
  EXPECT_TRUE(screen.PresentSoon());
  EXPECT_EQ(term.presents(), 1);  // nothing shown yet: show now
  EXPECT_FALSE(screen.PresentSoon());
  term.AdvanceTime(32);
  EXPECT_FALSE(screen.PresentSoon()) << "says whether it presented";
  EXPECT_EQ(term.presents(), 1);
  term.AdvanceTime(1);
  EXPECT_TRUE(screen.PresentSoon());
  EXPECT_EQ(term.presents(), 2);

  term.AdvanceTime(20);
  screen.Present();  // any present restarts the interval
  EXPECT_EQ(term.presents(), 3);
  term.AdvanceTime(32);
  screen.PresentSoon();
  EXPECT_EQ(term.presents(), 3);
  term.AdvanceTime(100);
  screen.PresentSoon();
  EXPECT_EQ(term.presents(), 4);
}

TEST(PresentTest, PauseShowsTheScreenAndSleepsInVirtualTime) {
  ScriptedTerminal term;
  Screen screen(term);
  screen.PutText(1, 1, 7, 0, "A");
  screen.Pause(250);
  EXPECT_EQ(term.presents(), 1);
  EXPECT_EQ(term.presented().front().ch, 'A');
  EXPECT_EQ(term.now(), 250);
  screen.ToneOn(440);
  screen.ToneOff();
  EXPECT_EQ(term.bells(), 1);
}

TEST(CursorTest, ShapesAndHowTheyLook) {
  struct Case {
    bool colours;
    void (Screen::*set)();
    int top, bottom;
    CursorStyle look;
  } cases[] = {
      {true, &Screen::NormalCursor, 6, 7, CursorStyle::Underline},
      {true, &Screen::HalfCursor, 4, 7, CursorStyle::Block},
      {true, &Screen::HideCursor, 14, 0, CursorStyle::Hidden},
      {false, &Screen::NormalCursor, 12, 13, CursorStyle::Underline},
      {false, &Screen::HalfCursor, 8, 13, CursorStyle::Block},
      {false, &Screen::HideCursor, 14, 0, CursorStyle::Hidden},
  };
  for (const auto& c : cases) {
    ScriptedTerminal term(c.colours);
    Screen screen(term);
    EXPECT_EQ(screen.IsMonochrome(), !c.colours);
    (screen.*c.set)();
    int col, row, top, bottom;
    screen.GetCursor(col, row, top, bottom);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(bottom, c.bottom);
    EXPECT_EQ(screen.CursorLook(), c.look) << top << "," << bottom;
  }
}

TEST(CursorTest, StartsAsAnUnderlineAtTheTopLeftAndLooksFollowTheShape) {
  ScriptedTerminal term;
  Screen screen(term);
  int col, row, top, bottom;
  screen.GetCursor(col, row, top, bottom);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(screen.CursorLook(), CursorStyle::Underline);

  struct Case {
    int top, bottom;
    CursorStyle look;
  } cases[] = {
      {0, 7, CursorStyle::Block},   {7, 7, CursorStyle::Underline}, {5, 4, CursorStyle::Hidden},
      {32, 0, CursorStyle::Hidden}, {0, 15, CursorStyle::Block},
  };
  for (const auto& c : cases) {
    screen.SetCursorShape(c.top, c.bottom);
    EXPECT_EQ(screen.CursorLook(), c.look) << c.top << "," << c.bottom;
  }
}

TEST(ScriptedTerminalTest, ChecksRunWhenTheProgramNextWaits) {
  ScriptedTerminal term;
  Screen screen(term);
  std::vector<std::string> seen;
  term.Then([&] { seen.push_back("first:" + test::RowText(screen, 1, 1, 3)); })
      .Key(keys::Char('a'))
      .Then([&] { seen.push_back("second:" + test::RowText(screen, 1, 1, 3)); })
      .Then([&] { seen.push_back("third"); })
      .Key(keys::Char('b'));

  screen.PutText(1, 1, 7, 0, "one");
  EXPECT_EQ(screen.NextKey(), 'a');
  EXPECT_EQ(seen, (std::vector<std::string>{"first:one"}));
  screen.PutText(1, 1, 7, 0, "two");
  EXPECT_EQ(screen.NextKey(), 'b');
  EXPECT_EQ(seen, (std::vector<std::string>{"first:one", "second:two", "third"}));
  EXPECT_TRUE(term.Drained());
}

TEST(ScriptedTerminalTest, ACheckMayQueueMoreInputAndAnEmptyQueueEndsTheScript) {
  ScriptedTerminal term;
  term.Then([&] { term.Key(keys::Escape); });
  EXPECT_EQ(term.Wait().key, keys::Escape);
  EXPECT_THROW(term.Wait(), ScriptEnded);
  EXPECT_EQ(term.waits(), 2);
}

TEST(ScriptedTerminalTest, PollTakesOnlyAWaitingEventAndRunsNoCheck) {
  ScriptedTerminal term;
  bool ran = false;
  term.Key(keys::Up).Then([&] { ran = true; }).Key(keys::Down);
  auto first = term.Poll();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->key, keys::Up);
  EXPECT_FALSE(term.Poll().has_value());
  EXPECT_FALSE(ran);
  EXPECT_EQ(term.Wait().key, keys::Down);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(term.Poll().has_value());
}

TEST(ScriptedTerminalTest, TypeQueuesOneCharacterKeyPerByte) {
  ScriptedTerminal term;
  term.Type("Ab\x81");
  std::vector<KeyEvent> got;
  while (auto e = term.Poll()) got.push_back(e->key);
  EXPECT_EQ(got, (std::vector<KeyEvent>{keys::Char('A'), keys::Char('b'), {0x81, 0}}));
  term.Sleep(15);
  EXPECT_EQ(term.NowMs(), 15);
}

}  // namespace
}  // namespace quarnel
