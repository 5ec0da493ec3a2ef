// Reading keys and the mouse: the NextKey map, ReadRawKey pairs, the relative mouse.
#include "screen/keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/screen.h"
#include "screen/scripted_terminal.h"
#include "support/terminal_harness.h"

namespace quarnel {
namespace {

TEST(KeyCodeTest, OrdinaryKeysGiveTheirCharacterCode) {
  EXPECT_EQ(Screen::KeyCode(keys::Enter), 13);
  EXPECT_EQ(Screen::KeyCode(keys::Escape), 27);
  EXPECT_EQ(Screen::KeyCode(keys::Backspace), 8);
  EXPECT_EQ(Screen::KeyCode(keys::Tab), 9);
  EXPECT_EQ(Screen::KeyCode(keys::CtrlBreak), 3);
  EXPECT_EQ(Screen::KeyCode(keys::Ctrl('z')), 26);
  EXPECT_EQ(Screen::KeyCode(keys::Char('a')), 'a');
  EXPECT_EQ(Screen::KeyCode({126, 0}), 126);
}

// A typed é, â, ä, à, á, Ç or ü is its CP437 code, which NextKey would pass on as a
// mouse move or button (128..133) or Alt+D (160).
TEST(KeyCodeTest, TypedCharactersBeyondAsciiAreIgnored) {
  for (int ch = 128; ch < 256; ++ch)
    EXPECT_EQ(Screen::KeyCode({static_cast<std::uint8_t>(ch), 0}), -1) << ch;
  EXPECT_EQ(Screen::KeyCode({0xE0, 72}), -1);
}

TEST(NextKeyTest, DropsTypedCharactersBeyondAsciiAndSaysSo) {
  ScriptedTerminal term;
  Screen screen(term);
  term.Type("\x82\x84").Key(keys::Enter).Type("\x85").Key(keys::Char('a'));
  EXPECT_EQ(screen.NextKey(), 13);
  int refusals = 0;
  EXPECT_EQ(screen.NextKey([&] { ++refusals; }), 'a');
  EXPECT_EQ(refusals, 1);
  EXPECT_TRUE(term.Drained());
}

TEST(ReadRawKeyTest, TypedCharactersBeyondAsciiKeepTheirCode) {
  ScriptedTerminal term;
  Screen screen(term);
  term.Type("\x82\xA0\x84");
  EXPECT_EQ(screen.ReadRawKey(), 130);
  EXPECT_EQ(screen.ReadRawKey(), 160);
  EXPECT_EQ(screen.ReadRawKey(), 132);
}

TEST(KeyCodeTest, ExtendedKeysByScanRange) {
  struct Case {
    int scan;
    int code;  // -1: NextKey ignores the key
  } cases[] = {
      {0, -1},    {14, -1},   {15, 143},  {16, 144},  {25, 153}, {26, -1},  {29, -1},
      {30, 158},  {38, 166},  {39, -1},   {43, -1},   {44, 172}, {50, 178}, {51, -1},
      {58, -1},   {59, 187},  {68, 196},  {69, -1},   {70, -1},  {71, 199}, {73, 201},
      {74, -1},   {75, 203},  {76, -1},   {77, 205},  {78, -1},  {79, 207}, {100, 228},
      {127, 255}, {128, 134}, {133, 139}, {140, 146}, {141, -1}, {200, -1}, {255, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Screen::KeyCode({0, static_cast<std::uint8_t>(c.scan)}), c.code) << "scan " << c.scan;

  // Every scan code outside the listed ranges is ignored.
  int passed = 0;
  for (int s = 0; s < 256; ++s)
    if (Screen::KeyCode({0, static_cast<std::uint8_t>(s)}) >= 0) ++passed;
  EXPECT_EQ(passed, 1 + 10 + 9 + 7 + 10 + 3 + 1 + 1 + 49 + 13);
}

TEST(KeyCodeTest, NamedKeys) {
  struct Case {
    KeyEvent key;
    int code;
  } cases[] = {
      {keys::ShiftTab, 143},
      {keys::Alt('q'), 144},
      {keys::Alt('p'), 153},
      {keys::Alt('a'), 158},
      {keys::Alt('l'), 166},
      {keys::Alt('z'), 172},
      {keys::Alt('m'), 178},
      {keys::F(1), 187},
      {keys::F(10), 196},
      {keys::Home, 199},
      {keys::Up, 200},
      {keys::PgUp, 201},
      {keys::Left, 203},
      {keys::Right, 205},
      {keys::End, 207},
      {keys::Down, 208},
      {keys::PgDn, 209},
      {keys::Ins, 210},
      {keys::Del, 211},
      {keys::ShiftF(1), 212},
      {keys::ShiftF(10), 221},
      {keys::CtrlF(1), 222},
      {keys::CtrlF(10), 231},
      {keys::AltF(1), 232},
      {keys::AltF(10), 241},
      {keys::CtrlLeft, 243},
      {keys::CtrlRight, 244},
      {keys::CtrlEnd, 245},
      {keys::CtrlPgDn, 246},
      {keys::CtrlHome, 247},
      {keys::AltDigit('1'), 248},
      {keys::AltDigit('8'), 255},
      {keys::AltDigit('9'), 134},
      {keys::AltDigit('0'), 135},
      {keys::CtrlPgUp, 138},
      {keys::F11, 139},
      {keys::F12, 140},
  };
  for (const auto& c : cases) EXPECT_EQ(Screen::KeyCode(c.key), c.code) << int(c.key.scan);
}

// The names the widgets, the browser and the shell compare with: each is the code NextKey
// gives for the key, and the number the PC gave it.
TEST(KeyCodeTest, NamedCodesAreTheCodesNextKeyGives) {
  struct Case {
    KeyEvent key;
    std::uint8_t name;
    int code;
  } cases[] = {
      {keys::CtrlBreak, kCtrlBreak, 3},
      {keys::Backspace, kBackspace, 8},
      {keys::Tab, kTab, 9},
      {keys::Enter, kEnter, 13},
      {keys::Escape, kEscape, 27},
      {keys::Space, kSpace, 32},
      {keys::ShiftTab, kShiftTab, 143},
      {keys::Alt('d'), kAltD, 160},
      {keys::F(1), kF1, 187},
      {keys::F(10), kF10, 196},
      {keys::Home, kHome, 199},
      {keys::Up, kUp, 200},
      {keys::PgUp, kPgUp, 201},
      {keys::Left, kLeft, 203},
      {keys::Right, kRight, 205},
      {keys::End, kEnd, 207},
      {keys::Down, kDown, 208},
      {keys::PgDn, kPgDn, 209},
      {keys::Ins, kIns, 210},
      {keys::Del, kDel, 211},
      {keys::CtrlLeft, kCtrlLeft, 243},
      {keys::CtrlRight, kCtrlRight, 244},
      {keys::CtrlEnd, kCtrlEnd, 245},
      {keys::CtrlPgDn, kCtrlPgDn, 246},
      {keys::CtrlHome, kCtrlHome, 247},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Screen::KeyCode(c.key), c.name) << c.code;
    EXPECT_EQ(c.name, c.code);
  }
  const int mouse[] = {kMouseUp, kMouseDown, kMouseLeft, kMouseRight, kRightButton, kLeftButton};
  EXPECT_EQ(std::vector<int>(std::begin(mouse), std::end(mouse)),
            (std::vector<int>{128, 129, 130, 131, 132, 133}));
}

// The scan codes ReadRawKey gives after the 0 of an extended key.
TEST(ReadRawKeyTest, NamedScanCodes) {
  struct Case {
    KeyEvent key;
    std::uint8_t name;
    int scan;
  } cases[] = {
      {keys::F(1), kScanF1, 59},
      {keys::Home, kScanHome, 71},
      {keys::Up, kScanUp, 72},
      {keys::PgUp, kScanPgUp, 73},
      {keys::Left, kScanLeft, 75},
      {keys::Right, kScanRight, 77},
      {keys::End, kScanEnd, 79},
      {keys::Down, kScanDown, 80},
      {keys::PgDn, kScanPgDn, 81},
      {keys::Ins, kScanIns, 82},
      {keys::Del, kScanDel, 83},
      {keys::CtrlHome, kScanCtrlHome, 119},
      {keys::CtrlPgUp, kScanCtrlPgUp, 132},
  };
  for (const auto& c : cases) {
    ScriptedTerminal term;
    Screen screen(term);
    term.Key(c.key);
    EXPECT_EQ(screen.ReadRawKey(), kExtendedKey);
    EXPECT_EQ(screen.ReadRawKey(), c.name) << c.scan;
    EXPECT_EQ(c.name, c.scan);
  }
}

TEST(NextKeyTest, PresentsThenSkipsIgnoredKeys) {
  ScriptedTerminal term;
  Screen screen(term);
  screen.PutText(1, 1, 15, 1, "X");
  term.Keys({{0, 14}, {0, 141}, keys::Up});
  EXPECT_EQ(screen.NextKey(), 200);
  EXPECT_EQ(term.presents(), 1);
  EXPECT_EQ(term.waits(), 3);
  EXPECT_EQ(term.presented()[0], (Cell{'X', 0x1F}));
  EXPECT_THROW(screen.NextKey(), ScriptEnded);
}

TEST(ReadRawKeyTest, ExtendedKeysComeAsZeroThenTheScanWithoutWaiting) {
  ScriptedTerminal term;
  Screen screen(term);
  term.Keys({keys::Up, keys::Char('a'), keys::F(1), keys::CtrlBreak, keys::Enter});
  term.Mouse({MouseEvent::Press, MouseButton::Left, 39, 12});
  term.Key(keys::PgDn);

  std::vector<int> got;
  std::vector<int> waits;
  for (int i = 0; i < 9; ++i) {
    got.push_back(screen.ReadRawKey());
    waits.push_back(term.waits());
  }
  EXPECT_EQ(got, (std::vector<int>{0, 72, 'a', 0, 59, 3, 13, 0, 81}));
  // The scan of a pair comes without waiting; the mouse press is read and ignored.
  EXPECT_EQ(waits, (std::vector<int>{1, 1, 2, 3, 3, 4, 5, 7, 7}));
  EXPECT_EQ(term.presents(), 6);
}

// The mouse: a first report to calibrate (the first report ever moves nothing), then the
// reports of one NextKey.
struct MouseTest : ::testing::Test, test::ScreenHarness<> {
  static constexpr KeyEvent kSentinel = keys::Char('z');

  void SetUp() override {
    term.Mouse({MouseEvent::Move, MouseButton::None, 39, 12}).Key(kSentinel);
    ASSERT_EQ(screen.NextKey(), 'z');
  }
  static MouseEvent MoveTo(int col, int row) {
    return {MouseEvent::Move, MouseButton::None, col, row};
  }
  static MouseEvent Press(MouseButton b, int col = 39, int row = 12) {
    return {MouseEvent::Press, b, col, row};
  }
  static MouseEvent Release(MouseButton b, int col = 39, int row = 12) {
    return {MouseEvent::Release, b, col, row};
  }
};

// Each wait starts with the pointer read as column 39, row 12 (counted from 0); a row
// above 14 is down, below 12 up; a column above 40 + slack is right, below 40 - slack left.
TEST_F(MouseTest, MovesBeyondTheThresholds) {
  struct Case {
    int slack, dcol, drow;
    int code;  // 'z': no code, NextKey read the next key
  } cases[] = {
      {1, 0, 2, 'z'},   {1, 0, 3, 129},  {1, 0, -1, 128}, {1, 0, 1, 'z'},   {1, 2, 0, 'z'},
      {1, 3, 0, 131},   {1, -1, 0, 130}, {1, 1, 0, 'z'},  {2, 3, 0, 'z'},   {2, 4, 0, 131},
      {2, -1, 0, 'z'},  {2, -2, 0, 130}, {3, 4, 0, 'z'},  {3, 5, 0, 131},   {3, -2, 2, 'z'},
      {3, -3, -1, 128}, {3, -3, 0, 130}, {1, 9, 3, 129},  {1, -9, -1, 128},  // rows before columns
  };
  int col = 39, row = 12;  // where the real pointer was last reported
  for (const auto& c : cases) {
    screen.SetMouseSlack(c.slack);
    col += c.dcol;
    row += c.drow;
    term.Mouse(MoveTo(col, row)).Key(kSentinel);
    EXPECT_EQ(screen.NextKey(), c.code)
        << "slack " << c.slack << " move " << c.dcol << "," << c.drow;
    if (c.code != 'z') {
      EXPECT_EQ(screen.NextKey(), 'z');  // the sentinel is still waiting
    }
  }
}

TEST_F(MouseTest, SmallMovesAddUpWithinOneWaitButEachWaitStartsAtTheCentre) {
  term.Mouse(MoveTo(39, 13)).Mouse(MoveTo(39, 14)).Mouse(MoveTo(39, 15)).Key(kSentinel);
  EXPECT_EQ(screen.NextKey(), 129);
  EXPECT_EQ(screen.NextKey(), 'z');
  term.Mouse(MoveTo(39, 17)).Key(kSentinel);  // two rows: the centre again, no code
  EXPECT_EQ(screen.NextKey(), 'z');
  term.Mouse(MoveTo(40, 17)).Mouse(MoveTo(41, 17)).Mouse(MoveTo(42, 17)).Key(kSentinel);
  EXPECT_EQ(screen.NextKey(), 131);
}

TEST_F(MouseTest, TheLastPointerCellIsRememberedAcrossWaits) {
  term.Mouse(MoveTo(10, 3)).Key(kSentinel);  // far, but 9 rows up in one report
  EXPECT_EQ(screen.NextKey(), 128);
  EXPECT_EQ(screen.NextKey(), 'z');
  term.Mouse(MoveTo(10, 4)).Key(kSentinel);  // relative to (10, 3), not to the centre
  EXPECT_EQ(screen.NextKey(), 'z');
}

// ReadRawKey reads no mouse, but the pointer goes on moving: the next NextKey measures from
// where it is, not from where NextKey last saw it.
TEST_F(MouseTest, MovesDuringReadRawKeyAreNoMovesForTheNextNextKey) {
  term.Mouse(MoveTo(39, 20)).Mouse(MoveTo(45, 20)).Key(keys::Char('a'));
  EXPECT_EQ(screen.ReadRawKey(), 'a');
  term.Mouse(MoveTo(45, 21)).Key(kSentinel);  // a one-row nudge
  EXPECT_EQ(screen.NextKey(), 'z');
  term.Mouse(MoveTo(45, 24)).Key(kSentinel);  // three rows from there: down
  EXPECT_EQ(screen.NextKey(), 129);
}

TEST_F(MouseTest, AButtonLetGoDuringReadRawKeyIsNoLongerHeld) {
  term.Mouse(Press(MouseButton::Left));
  EXPECT_EQ(screen.NextKey(), 133);
  term.Mouse(Release(MouseButton::Left)).Key(keys::Enter);
  EXPECT_EQ(screen.ReadRawKey(), 13);
  term.Mouse(Press(MouseButton::Right)).Key(kSentinel);
  EXPECT_EQ(screen.NextKey(), 132) << "the right button alone";
}

TEST_F(MouseTest, AButtonAloneWaits200MsAndDropsItsRepeatedPresses) {
  term.Mouse(Press(MouseButton::Left))
      .Key(keys::Char('x'))
      .Mouse(Press(MouseButton::Left))
      .Mouse(Release(MouseButton::Left))
      .Mouse(Press(MouseButton::Left))
      .Key(keys::Char('y'));
  std::int64_t start = term.now();
  EXPECT_EQ(screen.NextKey(), 133);
  EXPECT_EQ(term.now() - start, 200);
  EXPECT_EQ(screen.NextKey(), 'x');  // other events keep their order
  EXPECT_EQ(screen.NextKey(), 'y');
  EXPECT_TRUE(term.Drained());

  term.Mouse(Press(MouseButton::Right)).Mouse(Press(MouseButton::Right)).Key(kSentinel);
  EXPECT_EQ(screen.NextKey(), 132);
  EXPECT_EQ(screen.NextKey(), 'z');
  EXPECT_EQ(term.now() - start, 400);
}

TEST_F(MouseTest, PressesKeptFromAnEarlierDropAreDroppedToo) {
  // The right presses wait behind the left one; the first right press then drops the
  // second although it was taken from the terminal already.
  term.Mouse(Press(MouseButton::Left))
      .Mouse(Release(MouseButton::Left))
      .Mouse(Press(MouseButton::Right))
      .Mouse(Press(MouseButton::Right))
      .Key(kSentinel);
  EXPECT_EQ(screen.NextKey(), 133);
  EXPECT_EQ(screen.NextKey(), 132);
  EXPECT_EQ(screen.NextKey(), 'z');
}

TEST_F(MouseTest, OnlyPressesAlreadyWaitingAreDropped) {
  term.Mouse(Press(MouseButton::Left))
      .Then([] {})
      .Mouse(Release(MouseButton::Left))
      .Mouse(Press(MouseButton::Left));
  EXPECT_EQ(screen.NextKey(), 133);
  EXPECT_EQ(screen.NextKey(), 133);  // pressed again after the program waited
}

TEST_F(MouseTest, BothButtonsHeldGiveNothing) {
  term.Mouse(Press(MouseButton::Left)).Then([] {}).Mouse(Press(MouseButton::Right)).Key(kSentinel);
  EXPECT_EQ(screen.NextKey(), 133);
  EXPECT_EQ(screen.NextKey(), 'z');  // right pressed while left is held
  term.Mouse(Release(MouseButton::Left)).Mouse(Release(MouseButton::Right)).Key(kSentinel);
  EXPECT_EQ(screen.NextKey(), 'z');  // releases give nothing
  term.Mouse(Press(MouseButton::Right)).Key(kSentinel);
  EXPECT_EQ(screen.NextKey(), 132);  // alone again
}

TEST_F(MouseTest, AMoveOverridesAButton) {
  term.Mouse(Press(MouseButton::Left, 39, 15)).Key(kSentinel);
  EXPECT_EQ(screen.NextKey(), 129);
  EXPECT_EQ(screen.NextKey(), 'z');
}

TEST_F(MouseTest, TheWheelIsUpAndDown) {
  term.Mouse({MouseEvent::WheelUp, MouseButton::None, 39, 12})
      .Mouse({MouseEvent::WheelDown, MouseButton::None, 39, 12});
  EXPECT_EQ(screen.NextKey(), 128);
  EXPECT_EQ(screen.NextKey(), 129);
}

TEST(MouseAbsentTest, MouseEventsAreIgnoredWithoutAMouse) {
  ScriptedTerminal term(true, false);
  Screen screen(term);
  EXPECT_EQ(screen.MouseSlack(), 0);
  term.Mouse({MouseEvent::Press, MouseButton::Left, 0, 0})
      .Mouse({MouseEvent::Move, MouseButton::None, 79, 24})
      .Key(keys::Enter);
  EXPECT_EQ(screen.NextKey(), 13);
  EXPECT_EQ(term.now(), 0);
}

TEST(MouseSlackTest, IsOneWhenAMouseIsFound) {
  ScriptedTerminal term;
  Screen screen(term);
  EXPECT_EQ(screen.MouseSlack(), 1);
}

}  // namespace
}  // namespace quarnel
