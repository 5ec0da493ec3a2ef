#include "screen/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"

namespace quarnel {
namespace {

using Events = std::vector<InputEvent>;

std::string Describe(const InputEvent& e) {
  if (e.kind == InputEvent::Key)
    return "key " + std::to_string(e.key.ch) + "/" + std::to_string(e.key.scan);
  constexpr const char* kKinds[] = {"move", "press", "release", "wheel-up", "wheel-down"};
  constexpr const char* kButtons[] = {"none", "left", "right"};
  return std::string("mouse ") + kKinds[e.mouse.kind] + " " +
         kButtons[static_cast<int>(e.mouse.button)] + " " + std::to_string(e.mouse.col) + "," +
         std::to_string(e.mouse.row);
}

std::string Describe(const Events& events) {
  std::string s = "[";
  for (const InputEvent& e : events) s += (s.size() > 1 ? ", " : "") + Describe(e);
  return s + "]";
}

// ESC and the rest: "\x1b" cannot be followed by a hex digit in a literal.
std::string E(std::string_view rest) {
  return "\x1b" + std::string(rest);
}

InputEvent K(KeyEvent k) {
  return InputEvent::OfKey(k);
}
InputEvent M(MouseEvent::Kind kind, MouseButton button, int col, int row) {
  return InputEvent::OfMouse({kind, button, col, row});
}

Events Drain(InputDecoder& d) {
  Events out;
  while (auto e = d.Next()) out.push_back(*e);
  return out;
}

// Feeds all bytes at once, then lets the escape timeout pass.
Events Decode(const std::string& bytes) {
  InputDecoder d;
  d.Feed(bytes, 0);
  d.Flush(1000);
  return Drain(d);
}

struct Case {
  std::string bytes;
  Events expected;
};

void CheckAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string shown;
    for (char b : c.bytes) shown += b == 27 ? std::string("ESC") : std::string(1, b);
    EXPECT_EQ(Describe(Decode(c.bytes)), Describe(c.expected)) << "input: " << shown;
  }
}

TEST(InputDecoderTest, OrdinaryCharactersAndControlKeys) {
  CheckAll({
      {"a", {K(keys::Char('a'))}},
      {"Z", {K(keys::Char('Z'))}},
      {"7", {K(keys::Char('7'))}},
      {" ", {K(keys::Space)}},
      {"\r", {K(keys::Enter)}},
      {"\n", {K(keys::Enter)}},
      {"\x08", {K(keys::Backspace)}},
      {"\x7f", {K(keys::Backspace)}},
      {"\t", {K(keys::Tab)}},
      {"\x03", {K(keys::CtrlBreak)}},
      {"\x01", {K(keys::Ctrl('a'))}},
      {"\x11", {K(keys::Ctrl('q'))}},
      {"\x13", {K(keys::Ctrl('s'))}},
      {"\x1a", {K(keys::Ctrl('z'))}},
      {std::string(1, '\0'), {K({0, 3})}},
      {"\x1c", {K({28, 43})}},
      {"\x82\xe1", {K(keys::Char(130)), K(keys::Char(225))}},  // é and ß as CP437 codes
      {"ab\r", {K(keys::Char('a')), K(keys::Char('b')), K(keys::Enter)}},
  });
}

TEST(InputDecoderTest, CursorBlockInEveryTerminalFamily) {
  CheckAll({
      // xterm and tmux in normal and application cursor mode
      {E("[A"), {K(keys::Up)}},
      {E("[B"), {K(keys::Down)}},
      {E("[C"), {K(keys::Right)}},
      {E("[D"), {K(keys::Left)}},
      {E("OA"), {K(keys::Up)}},
      {E("OB"), {K(keys::Down)}},
      {E("OC"), {K(keys::Right)}},
      {E("OD"), {K(keys::Left)}},
      {E("[H"), {K(keys::Home)}},
      {E("[F"), {K(keys::End)}},
      {E("OH"), {K(keys::Home)}},
      {E("OF"), {K(keys::End)}},
      // the VT220 forms of tmux, screen and the Linux console, and rxvt's 7 and 8
      {E("[1~"), {K(keys::Home)}},
      {E("[2~"), {K(keys::Ins)}},
      {E("[3~"), {K(keys::Del)}},
      {E("[4~"), {K(keys::End)}},
      {E("[5~"), {K(keys::PgUp)}},
      {E("[6~"), {K(keys::PgDn)}},
      {E("[7~"), {K(keys::Home)}},
      {E("[8~"), {K(keys::End)}},
      // the keypad centre
      {E("[E"), {K({0, 76})}},
      {E("[G"), {K({0, 76})}},
  });
}

TEST(InputDecoderTest, FunctionKeysInEveryTerminalFamily) {
  CheckAll({
      {E("OP"), {K(keys::F(1))}},   {E("OQ"), {K(keys::F(2))}},    {E("OR"), {K(keys::F(3))}},
      {E("OS"), {K(keys::F(4))}},   {E("[11~"), {K(keys::F(1))}},  {E("[12~"), {K(keys::F(2))}},
      {E("[13~"), {K(keys::F(3))}}, {E("[14~"), {K(keys::F(4))}},  {E("[15~"), {K(keys::F(5))}},
      {E("[17~"), {K(keys::F(6))}}, {E("[18~"), {K(keys::F(7))}},  {E("[19~"), {K(keys::F(8))}},
      {E("[20~"), {K(keys::F(9))}}, {E("[21~"), {K(keys::F(10))}}, {E("[23~"), {K(keys::F11)}},
      {E("[24~"), {K(keys::F12)}},  {E("[[A"), {K(keys::F(1))}},  // Linux console
      {E("[[B"), {K(keys::F(2))}},  {E("[[C"), {K(keys::F(3))}},   {E("[[D"), {K(keys::F(4))}},
      {E("[[E"), {K(keys::F(5))}},
  });
}

TEST(InputDecoderTest, ModifierFormsBecomeThePcScanCodes) {
  CheckAll({
      {E("[1;5H"), {K(keys::CtrlHome)}},
      {E("[1;5F"), {K(keys::CtrlEnd)}},
      {E("[1;5D"), {K(keys::CtrlLeft)}},
      {E("[1;5C"), {K(keys::CtrlRight)}},
      {E("[5;5~"), {K(keys::CtrlPgUp)}},
      {E("[6;5~"), {K(keys::CtrlPgDn)}},
      {E("[1;5A"), {K({0, 141})}},  // Ctrl+Up
      {E("[3;5~"), {K({0, 147})}},  // Ctrl+Del
      {E("[1;3A"), {K({0, 152})}},  // Alt+Up
      {E("[1;2A"), {K(keys::Up)}},  // Shift leaves the cursor block alone
      {E("[1;2H"), {K(keys::Home)}},
      {E("[1;2P"), {K(keys::ShiftF(1))}},
      {E("[1;2S"), {K(keys::ShiftF(4))}},
      {E("[15;2~"), {K(keys::ShiftF(5))}},
      {E("[21;2~"), {K(keys::ShiftF(10))}},
      {E("[1;5P"), {K(keys::CtrlF(1))}},
      {E("[21;5~"), {K(keys::CtrlF(10))}},
      {E("[1;3P"), {K(keys::AltF(1))}},
      {E("[21;3~"), {K(keys::AltF(10))}},
      {E("[23;2~"), {K({0, 135})}},  // Shift+F11
      {E("[24;2~"), {K({0, 136})}},
      {E("[23;5~"), {K({0, 137})}},  // Ctrl+F11
      {E("[24;5~"), {K({0, 138})}},
      {E("[23;3~"), {K({0, 139})}},  // Alt+F11
      {E("[24;3~"), {K({0, 140})}},
      // Alt wins over Ctrl and Ctrl over Shift, as on the PC; Meta counts as Alt
      {E("[1;6H"), {K(keys::CtrlHome)}},
      {E("[1;7P"), {K(keys::AltF(1))}},
      {E("[1;9P"), {K(keys::AltF(1))}},
      {E("[1;4P"), {K(keys::AltF(1))}},
      // older terminals put the modifier alone into SS3
      {E("O5P"), {K(keys::CtrlF(1))}},
      {E("O2Q"), {K(keys::ShiftF(2))}},
      {E("[Z"), {K(keys::ShiftTab)}},
      {E("[1;2Z"), {K(keys::ShiftTab)}},
  });
}

TEST(InputDecoderTest, KeypadInApplicationMode) {
  CheckAll({
      {E("OM"), {K(keys::Enter)}},
      {E("Op"), {K(keys::Char('0'))}},
      {E("Oy"), {K(keys::Char('9'))}},
      {E("Ok"), {K(keys::Char('+'))}},
      {E("Om"), {K(keys::Char('-'))}},
      {E("Oj"), {K(keys::Char('*'))}},
      {E("Oo"), {K(keys::Char('/'))}},
  });
}

TEST(InputDecoderTest, EscapeWithAKeyIsAlt) {
  CheckAll({
      {E("a"), {K(keys::Alt('a'))}},
      {E("A"), {K(keys::Alt('a'))}},
      {E("q"), {K({0, 16})}},
      {E("m"), {K({0, 50})}},
      {E("1"), {K({0, 120})}},
      {E("8"), {K({0, 127})}},
      {E("9"), {K({0, 128})}},
      {E("0"), {K({0, 129})}},
      {E("-"), {K({0, 130})}},
      {E("="), {K({0, 131})}},
      // no Alt form: Escape, then the key
      {E("\r"), {K(keys::Escape), K(keys::Enter)}},
      {E(","), {K(keys::Escape), K(keys::Char(','))}},
      {E(" "), {K(keys::Escape), K(keys::Space)}},
      // pressed twice, Escape counts twice
      {E("\x1b"), {K(keys::Escape), K(keys::Escape)}},
      {E("\x1b[A"), {K(keys::Escape), K(keys::Up)}},
      // only the introducer came before the pause
      {E("O"), {K(keys::Alt('o'))}},
      {E("["), {K(keys::Escape), K(keys::Char('['))}},
  });
}

TEST(InputDecoderTest, SgrMouseReports) {
  using enum MouseEvent::Kind;
  const MouseButton L = MouseButton::Left, R = MouseButton::Right, N = MouseButton::None;
  CheckAll({
      {E("[<0;10;5M"), {M(Press, L, 9, 4)}},
      {E("[<0;10;5m"), {M(Release, L, 9, 4)}},
      {E("[<2;1;1M"), {M(Press, R, 0, 0)}},
      {E("[<2;1;1m"), {M(Release, R, 0, 0)}},
      {E("[<35;80;25M"), {M(Move, N, 79, 24)}},  // motion with no button held
      {E("[<32;3;4M"), {M(Move, L, 2, 3)}},      // dragging with the left button
      {E("[<34;3;4M"), {M(Move, R, 2, 3)}},
      {E("[<64;5;6M"), {M(WheelUp, N, 4, 5)}},
      {E("[<65;5;6M"), {M(WheelDown, N, 4, 5)}},
      {E("[<4;10;5M"), {M(Press, L, 9, 4)}},   // Shift held
      {E("[<16;10;5M"), {M(Press, L, 9, 4)}},  // Ctrl held
      {E("[<0;300;200M"), {M(Press, L, 299, 199)}},
      {E("[<0;0;0M"), {M(Press, L, 0, 0)}},
      // the middle button, the sideways wheel and the extra buttons have no use here
      {E("[<1;5;5M"), {}},
      {E("[<1;5;5m"), {}},
      {E("[<66;5;5M"), {}},
      {E("[<128;5;5M"), {}},
      {E("[<0;5M"), {}},
      {E("[<0;10;5Mx"), {M(Press, L, 9, 4), K(keys::Char('x'))}},
  });
}

TEST(InputDecoderTest, X10MouseReports) {
  using enum MouseEvent::Kind;
  // Button byte 32 + b, then column and row as 33 + the cell.
  CheckAll({
      {E("[M !!"), {M(Press, MouseButton::Left, 0, 0)}},
      {E("[M\"*%"), {M(Press, MouseButton::Right, 9, 4)}},
      {E("[M#*%"), {M(Release, MouseButton::None, 9, 4)}},
      {E("[MC5%"), {M(Move, MouseButton::None, 20, 4)}},
      {E("[M`!!"), {M(WheelUp, MouseButton::None, 0, 0)}},
  });
}

TEST(InputDecoderTest, WhatIsNoKeyIsDroppedAndDecodingGoesOn) {
  std::string long_run = E("[") + std::string(100, '1') + "A";
  CheckAll({
      {E("[99~x"), {K(keys::Char('x'))}},
      {E("[?1;2c"), {}},  // a device attributes answer
      {E("[200~"), {}},   // a paste bracket
      {E("[1 q"), {}},    // with an intermediate byte
      {E("[99999999999;5~"), {}},
      {E("O~"), {}},
      {E("[[Z"), {}},
      {long_run + "b", {K(keys::Char('b'))}},
      // a control byte or a new ESC cuts a sequence off; what follows still counts
      {E("[1;5\x03"), {K(keys::CtrlBreak)}},
      {E("[1;\x1b[A"), {K(keys::Up)}},
      {E("[1;5"), {}},
      {"a" + E("[A") + "b", {K(keys::Char('a')), K(keys::Up), K(keys::Char('b'))}},
  });
}

TEST(InputDecoderTest, LoneEscapeWaitsForTheTimeoutOfTheInjectedClock) {
  InputDecoder d;
  d.Feed(27, 1000);
  EXPECT_TRUE(d.Pending());
  EXPECT_EQ(d.Deadline(), 1000 + InputDecoder::kEscapeTimeoutMs);
  d.Flush(1000 + InputDecoder::kEscapeTimeoutMs - 1);
  EXPECT_FALSE(d.Next().has_value()) << "Escape answered before the timeout";
  d.Flush(1000 + InputDecoder::kEscapeTimeoutMs);
  EXPECT_EQ(Describe(Drain(d)), Describe(Events{K(keys::Escape)}));
  EXPECT_FALSE(d.Pending());
}

TEST(InputDecoderTest, TimeoutCountsFromTheLastByteOfASequence) {
  // A sequence arriving in pieces, each within the timeout of the one before, still counts.
  InputDecoder d;
  d.Feed(27, 0);
  d.Feed('[', 20);
  d.Flush(40);
  d.Feed('1', 40);
  d.Feed(';', 60);
  d.Feed('5', 80);
  d.Flush(100);
  EXPECT_FALSE(d.Next().has_value());
  d.Feed('H', 100);
  EXPECT_EQ(Describe(Drain(d)), Describe(Events{K(keys::CtrlHome)}));

  // After the pause, the bytes that came are Escape and a key, and the rest are keys.
  d.Feed(27, 200);
  d.Flush(250);
  d.Feed('a', 260);
  EXPECT_EQ(Describe(Drain(d)), Describe(Events{K(keys::Escape), K(keys::Char('a'))}));

  // A sequence cut off by the pause is dropped, not typed.
  d.Feed(E("[1;5"), 300);
  d.Flush(400);
  d.Feed('b', 400);
  EXPECT_EQ(Describe(Drain(d)), Describe(Events{K(keys::Char('b'))}));
}

TEST(InputDecoderTest, SettleEndsAnEscapeAtOnceAndPushedEventsKeepTheirPlace) {
  InputDecoder d;
  d.Feed(27, 0);
  d.Settle();
  EXPECT_EQ(Describe(Drain(d)), Describe(Events{K(keys::Escape)}));

  // Keys decoded elsewhere come after what was fed before them.
  d.Feed('a', 0);
  d.Feed(27, 0);
  d.Push(K(keys::Up));
  d.Push(M(MouseEvent::Press, MouseButton::Left, 3, 4));
  d.Feed('b', 0);
  EXPECT_EQ(Describe(Drain(d)),
            Describe(Events{K(keys::Char('a')), K(keys::Escape), K(keys::Up),
                            M(MouseEvent::Press, MouseButton::Left, 3, 4), K(keys::Char('b'))}));
}

TEST(InputDecoderTest, WhileDiscardingNothingComesOutAndNoSequenceIsCutIntoKeys) {
  InputDecoder d;
  d.Feed('a', 0);  // decoded before: kept
  d.SetDiscarding(true);
  d.Feed("\rb" + E("[A"), 0);
  d.Push(K(keys::Enter));
  d.Push(M(MouseEvent::Press, MouseButton::Left, 3, 4));
  d.Feed(E("[<0;5;6"), 0);  // a mouse report begun unseen...
  d.SetDiscarding(false);
  d.Feed("M", 0);  // ...and ended after: its tail is no key
  d.Feed('c', 0);
  d.Flush(1000);
  EXPECT_EQ(Describe(Drain(d)),
            Describe(Events{K(keys::Char('a')), M(MouseEvent::Press, MouseButton::Left, 4, 5),
                            K(keys::Char('c'))}));

  d.SetDiscarding(true);
  d.Feed(27, 0);
  d.Flush(1000);  // Escape alone, settled while discarding
  d.SetDiscarding(false);
  EXPECT_FALSE(d.Next().has_value());
}

TEST(InputDecoderTest, ModifiedKeyTablesCoverEveryFunctionKey) {
  // The four layers of F1..F10 are the PC's contiguous scan ranges.
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(FunctionKey(n, 0), keys::F(n)) << n;
    EXPECT_EQ(FunctionKey(n, kModShift), keys::ShiftF(n)) << n;
    EXPECT_EQ(FunctionKey(n, kModCtrl), keys::CtrlF(n)) << n;
    EXPECT_EQ(FunctionKey(n, kModAlt), keys::AltF(n)) << n;
  }
  EXPECT_EQ(FunctionKey(13, 0), std::nullopt);
  EXPECT_EQ(FunctionKey(0, 0), std::nullopt);
  EXPECT_EQ(NavigationKey(NavKey::Centre, kModAlt), std::nullopt);
}

}  // namespace
}  // namespace quarnel
