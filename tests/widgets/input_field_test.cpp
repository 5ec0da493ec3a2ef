// Scenario tests of the input fields and the yes/no question on a ScriptedTerminal.
#include "widgets/input_field.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/text.h"
#include "screen/keys.h"
#include "screen/scripted_terminal.h"
#include "support/screen_text.h"
#include "support/terminal_harness.h"
#include "widgets/field_editor.h"

namespace quarnel {
namespace {

using test::Area;
using test::BackAt;
using test::Dump;
using test::ForeAt;
using test::Rows;
using test::RowText;
using test::TextAt;

// The field's cells as the screen shows them: the text, then · up to the length.
std::string FieldText(std::string_view text, int length) {
  return Cp437ToUtf8(FitLeft(text, length, '\xFA'));
}

InputEvent Press(KeyEvent k) {
  return InputEvent::OfKey(k);
}
std::vector<InputEvent> Typed(std::string_view text) {
  std::vector<InputEvent> out;
  for (char c : text) out.push_back(Press(keys::Char(static_cast<unsigned char>(c))));
  return out;
}
std::vector<InputEvent> operator+(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<InputEvent> Repeat(KeyEvent k, std::size_t n) {
  return std::vector<InputEvent>(n, Press(k));
}
InputEvent PointerAt(int col) {
  return InputEvent::OfMouse({MouseEvent::Move, MouseButton::None, col, 12});
}
InputEvent Wheel(bool down) {
  return InputEvent::OfMouse(
      {down ? MouseEvent::WheelDown : MouseEvent::WheelUp, MouseButton::None, 39, 12});
}

void Queue(ScriptedTerminal& t, const std::vector<InputEvent>& input) {
  for (const InputEvent& e : input) {
    if (e.kind == InputEvent::Key) {
      t.Key(e.key);
    } else {
      t.Mouse(e.mouse);
    }
  }
}

struct Fields : test::WidgetsHarness<> {
  using WidgetsHarness::WidgetsHarness;

  int CursorCol() const {
    int col = 0, row = 0, top = 0, bottom = 0;
    screen.GetCursor(col, row, top, bottom);
    return col;
  }
};

struct InputFieldTest : ::testing::Test, Fields {};

TEST_F(InputFieldTest, FirstCataloguePrompt) {
  screen.MoveCursor(1, 1);
  screen.HideCursor();
  std::string name;
  term.Then([&] {
    // clang-format off
    EXPECT_EQ(Area(screen, 4, 4, 43, 6), (Rows{
        " ┌────────────────────────────────────┐ ",
        " │FileName for Map Database : ········│ ",
        " └────────────────────────────────────┘ ",
    })) << Dump(screen);
    // clang-format on
    // Box and prompt white on black, the field black on light grey from column 34.
    EXPECT_EQ(ForeAt(screen, 5, 4), 15);
    EXPECT_EQ(BackAt(screen, 5, 4), 0);
    EXPECT_EQ(ForeAt(screen, 6, 5), 15);
    EXPECT_EQ(BackAt(screen, 33, 5), 0);
    for (int col : {34, 41}) {
      EXPECT_EQ(ForeAt(screen, col, 5), 0) << col;
      EXPECT_EQ(BackAt(screen, col, 5), 7) << col;
    }
    EXPECT_EQ(BackAt(screen, 42, 5), 0);
    EXPECT_EQ(term.presented_cursor(), (CursorView{34, 5, CursorStyle::Underline}));
  });
  term.Type("ab");
  term.Then([&] {
    EXPECT_EQ(TextAt(screen, 34, 5, 8), "AB······") << Dump(screen);
    EXPECT_EQ(term.presented_cursor().col, 36);
  });
  term.Key(keys::Enter);
  ReadUpperText(w, 5, 5, 8, "FileName for Map Database : ", 1, name);
  EXPECT_EQ(name, "AB");
  EXPECT_EQ(w.FieldEndKey, 13);
  EXPECT_EQ(TextAt(screen, 34, 5, 8), "AB······");
  EXPECT_EQ(term.bells(), 0);
  // The cursor is back where it was, hidden as before.
  int col = 0, row = 0, top_line = 0, bottom_line = 0;
  screen.GetCursor(col, row, top_line, bottom_line);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(top_line, 14);
  EXPECT_EQ(bottom_line, 0);
}

// Editing keys in an eight-cell field at column 16 (ReadText at 10, 10 with "Name: ").
// Each case ends with Enter; `cell` is where the cursor stands before it.
TEST(InputFieldEditingTest, KeysChangeTextAndCursor) {
  struct Case {
    const char* name;
    std::string initial;
    std::vector<InputEvent> input;
    int cell;
    std::string result;
    int bells = 0;
    bool upper = false;
    std::function<void(FieldSettings&)> setup = nullptr;
  };
  const auto ins = Press(keys::Ins);
  const auto home = Press(keys::Home);
  const std::vector<Case> cases = {
      {"typing into an empty field", "", Typed("AB"), 3, "AB"},
      {"overwrite on a full field stays on the last cell", "ABCDEFGH", Typed("X"), 8, "ABCDEFGX"},
      {"insert mode takes no ninth character, without a beep", "ABCDEFGH",
       std::vector{ins} + Typed("X"), 8, "ABCDEFGH", 0},
      {"insert on the last cell keeps the cursor there", "ABCDEFG", std::vector{ins} + Typed("X"),
       8, "ABCDEFGX"},
      {"insert in the middle", "ABC", std::vector{home, ins} + Typed("X"), 2, "XABC"},
      {"overwrite in the middle", "ABC", std::vector{home} + Typed("X"), 2, "XBC"},
      {"Del at the end does nothing", "ABC", {Press(keys::Del)}, 4, "ABC"},
      {"Del removes the character under the cursor", "ABC", {home, Press(keys::Del)}, 1, "BC"},
      {"Backspace on cell 1 does nothing", "ABC", {home, Press(keys::Backspace)}, 1, "ABC"},
      {"Backspace removes the character before the cursor",
       "ABC",
       {Press(keys::Backspace)},
       3,
       "AB"},
      {"Backspace on the last cell of a full field",
       "ABCDEFGH",
       {Press(keys::Backspace)},
       7,
       "ABCDEFH"},
      {"Right stops just after the text", "ABC", std::vector{home} + Repeat(keys::Right, 5), 4,
       "ABC"},
      {"Right stops on the last cell", "ABCDEFGH", std::vector{home} + Repeat(keys::Right, 9), 8,
       "ABCDEFGH"},
      {"Right then typing appends", "ABC", std::vector{home} + Repeat(keys::Right, 5) + Typed("D"),
       5, "ABCD"},
      {"Left stops on cell 1", "AB", Repeat(keys::Left, 4), 1, "AB"},
      {"End goes just after the text", "ABC", {home, Press(keys::End)}, 4, "ABC"},
      {"End on a full field goes to the last cell",
       "ABCDEFGH",
       {home, Press(keys::End)},
       8,
       "ABCDEFGH"},
      {"Alt+D empties the field anywhere",
       "ABCDEF",
       {home, Press(keys::Right), Press(keys::Alt('D'))},
       1,
       ""},
      {"Alt+D then typing", "ABCDEF", std::vector{Press(keys::Alt('D'))} + Typed("Z"), 2, "Z"},
      {"the mouse moves the cursor sideways",
       "ABC",
       {home, PointerAt(39), PointerAt(44), PointerAt(49)},
       3,
       "ABC"},
      {"mouse left", "ABC", {PointerAt(39), PointerAt(34)}, 3, "ABC"},
      {"mouse up and down do nothing", "ABC", {Wheel(true), Wheel(false)}, 4, "ABC"},
      {"printable characters of every sort", "", Typed(" a~1!"), 6, " a~1!"},
      {"refused codes beep and change nothing",
       "AB",
       {Press(keys::F(1)), Press(keys::Ctrl('A')), Press(keys::Tab), Press(keys::Up),
        Press(keys::Char(127)), Press(keys::Char(200))},
       3,
       "AB",
       6},
      // CP437 é â ä à á Ç ü: as codes they would move the cursor, choose, empty the field.
      {"typed letters beyond ASCII are refused", "AB", Typed("\x82\x83\x84\x85\xA0\x80\x81"), 3,
       "AB", 7},
      {"a refused letter beyond ASCII is the first key", "ABC", Typed("\x82X"), 5, "ABCX", 1, false,
       [](FieldSettings& s) { s.EraseOnFirstKey = true; }},
      {"no beep when BeepOnError is off",
       "AB",
       {Press(keys::F(1))},
       3,
       "AB",
       0,
       false,
       [](FieldSettings& s) { s.BeepOnError = false; }},
      {"capitals field turns letters into capitals", "", Typed("abc1"), 5, "ABC1", 0, true},
      {"capitals field starts from the text in capitals", "xy", Typed("z"), 4, "XYZ", 0, true},
      {"cursor at start", "ABC", Typed("X"), 2, "XBC", 0, false,
       [](FieldSettings& s) { s.CursorAtStart = true; }},
      {"insert mode from the settings", "ABC", Typed("X"), 2, "XABC", 0, false,
       [](FieldSettings& s) { s.CursorAtStart = s.InsertMode = true; }},
      {"erase on the first key", "ABC", Typed("XY"), 3, "XY", 0, false,
       [](FieldSettings& s) { s.EraseOnFirstKey = true; }},
      {"only the very first key erases", "ABC", std::vector{Press(keys::Left)} + Typed("X"), 4,
       "ABX", 0, false, [](FieldSettings& s) { s.EraseOnFirstKey = true; }},
      {"a text longer than the field is cut", "ABCDEFGHIJK", {}, 8, "ABCDEFGH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fields f;
    if (c.setup) c.setup(f.w.fields);
    Queue(f.term, c.input);
    f.term.Then([&] {
      EXPECT_EQ(TextAt(f.screen, 16, 10, 8), FieldText(c.result, 8)) << Dump(f.screen);
      EXPECT_EQ(f.CursorCol() - 15, c.cell);
      EXPECT_EQ(f.term.presented_cursor().col - 15, c.cell);
    });
    f.term.Key(keys::Enter);
    std::string text = c.initial;
    if (c.upper) {
      ReadUpperText(f.w, 10, 10, 8, "Name: ", 0, text);
    } else {
      ReadText(f.w, 10, 10, 8, "Name: ", 0, text);
    }
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(f.term.bells(), c.bells);
    // Each refusal is a 50 ms tone.
    EXPECT_EQ(f.term.now(), 50 * c.bells);
    EXPECT_TRUE(f.term.Drained());
  }
}

TEST(InputFieldEndingTest, EscapeKeepsTheOldTextAndEndKeysAccept) {
  struct Case {
    const char* name;
    bool upper;
    std::string initial;
    std::vector<InputEvent> input;
    std::string result;
    std::string shown;  // the field afterwards
    int end_key;
    int bells = 0;
    std::function<void(FieldSettings&)> setup = nullptr;
  };
  const auto esc = Press(keys::Escape);
  const std::vector<Case> cases = {
      {"Escape after editing", false, "OLD", Typed("XY") + std::vector{esc}, "OLD", "OLD", 27},
      {"Escape after Alt+D", false, "OLD", {Press(keys::Alt('D')), esc}, "OLD", "OLD", 27},
      {"Escape in a capitals field still leaves capitals", true, "abc",
       Typed("d") + std::vector{esc}, "ABC", "ABC", 27},
      {"Escape keeps a text longer than the field whole",
       false,
       "ABCDEFGHIJK",
       {Press(keys::Alt('D')), esc},
       "ABCDEFGHIJK",
       "ABCDEFGH",
       27},
      {"Enter accepts", false, "OLD", Typed("XY") + std::vector{Press(keys::Enter)}, "OLDXY",
       "OLDXY", 13},
      {"Escape refused when not allowed", false, "OLD",
       std::vector{esc} + Typed("X") + std::vector{Press(keys::Enter)}, "OLDX", "OLDX", 13, 1,
       [](FieldSettings& s) { s.FieldEscapeAllowed = false; }},
      {"another end key accepts", false, "OLD", Typed("X") + std::vector{Press(keys::Tab)}, "OLDX",
       "OLDX", 9, 0, [](FieldSettings& s) { s.FieldEndKeys.set(9); }},
      {"an end key that is a letter ends before it is typed", false, "OLD", Typed("Xq"), "OLDX",
       "OLDX", 'q', 0, [](FieldSettings& s) { s.FieldEndKeys.set('q'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fields f;
    if (c.setup) c.setup(f.w.fields);
    Queue(f.term, c.input);
    std::string text = c.initial;
    if (c.upper) {
      ReadUpperText(f.w, 10, 10, 8, "Name: ", 1, text);
    } else {
      ReadText(f.w, 10, 10, 8, "Name: ", 1, text);
    }
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(TextAt(f.screen, 17, 10, 8), FieldText(c.shown, 8)) << Dump(f.screen);
    EXPECT_EQ(f.w.FieldEndKey, c.end_key);
    EXPECT_EQ(f.term.bells(), c.bells);
    EXPECT_TRUE(f.term.Drained());
  }
}

// AskYesNo at 10, 10 with "Join? " in a box: the field is column 17.
TEST(AskYesNoTest, AnswersAndRefusals) {
  struct Case {
    const char* name;
    bool answer;
    std::vector<InputEvent> input;
    bool result;
    int bells = 0;
    int end_key = 13;
    const char* shown = nullptr;  // the field afterwards when not the answer's letter
  };
  const auto enter = Press(keys::Enter);
  const std::vector<Case> cases = {
      {"y", true, Typed("y"), true, 0, 'Y'},
      {"n ends at once", true, Typed("n"), false, 0, 'N'},
      {"Y from false", false, Typed("Y"), true, 0, 'Y'},
      {"N from false", false, Typed("N"), false, 0, 'N'},
      {"Enter keeps true", true, {enter}, true},
      {"Enter keeps false", false, {enter}, false},
      {"Escape keeps true", true, {Press(keys::Escape)}, true, 0, 27},
      {"Escape keeps false", false, {Press(keys::Escape)}, false, 0, 27},
      {"a digit beeps", true, Typed("5") + std::vector{enter}, true, 1},
      {"a space beeps", true, Typed(" ") + std::vector{enter}, true, 1},
      {"another letter beeps", false, Typed("x") + std::vector{enter}, false, 1},
      {"Ins does nothing", true, {Press(keys::Ins), enter}, true},
      {"an emptied field is no", true, {Press(keys::Alt('D')), enter}, false, 0, 13, "·"},
      {"á (160, Alt+D's code) beeps and empties nothing", true, Typed("\xA0") + std::vector{enter},
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fields f;
    Queue(f.term, c.input);
    bool answer = c.answer;
    AskYesNo(f.w, 10, 10, "Join? ", 1, answer);
    EXPECT_EQ(answer, c.result);
    EXPECT_EQ(f.term.bells(), c.bells);
    EXPECT_EQ(f.w.FieldEndKey, c.end_key);
    const std::string shown = c.shown ? c.shown : c.result ? "Y" : "N";
    EXPECT_EQ(RowText(f.screen, 10, 10, 18), "│Join? " + shown + "│") << Dump(f.screen);
    // Y and N end the entry at once: nothing after them was read.
    EXPECT_TRUE(f.term.Drained());
  }
}

TEST_F(InputFieldTest, AskYesNoShowsTheAnswerAndAlwaysOverwrites) {
  w.fields.InsertMode = true;
  bool answer = true;
  term.Then([&] {
    EXPECT_EQ(Area(screen, 10, 9, 18, 11), (Rows{"┌───────┐", "│Join? Y│", "└───────┘"}))
        << Dump(screen);
    EXPECT_EQ(BackAt(screen, 17, 10), 7);
    EXPECT_EQ(term.presented_cursor(), (CursorView{17, 10, CursorStyle::Underline}));
  });
  term.Type("n");
  AskYesNo(w, 10, 10, "Join? ", 1, answer);
  EXPECT_FALSE(answer);
  EXPECT_EQ(term.bells(), 0);
  EXPECT_TRUE(w.fields.InsertMode);
}

TEST(InputFieldCursorTest, InsSwitchesBetweenUnderlineAndHalfBlock) {
  struct Case {
    bool colours;
    int normal_top, normal_bottom, half_top, half_bottom;
  };
  const Case cases[] = {{true, 6, 7, 4, 7}, {false, 12, 13, 8, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colours);
    Fields f(c.colours);
    f.screen.MoveCursor(3, 3);
    f.screen.HideCursor();
    const auto expect_shape = [&](int top, int bottom, CursorStyle look) {
      int col = 0, row = 0, t = 0, b = 0;
      f.screen.GetCursor(col, row, t, b);
      EXPECT_EQ(t, top);
      EXPECT_EQ(b, bottom);
      EXPECT_EQ(f.term.presented_cursor().style, look);
    };
    f.term.Then([&] { expect_shape(c.normal_top, c.normal_bottom, CursorStyle::Underline); });
    f.term.Key(keys::Ins);
    f.term.Then([&] { expect_shape(c.half_top, c.half_bottom, CursorStyle::Block); });
    f.term.Key(keys::Ins);
    f.term.Then([&] { expect_shape(c.normal_top, c.normal_bottom, CursorStyle::Underline); });
    f.term.Key(keys::Enter);
    std::string text = "AB";
    ReadText(f.w, 10, 10, 8, "Name: ", 0, text);
    EXPECT_FALSE(f.w.fields.InsertMode);  // Ins changes only the entry
    int col = 0, row = 0, t = 0, b = 0;
    f.screen.GetCursor(col, row, t, b);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(t, 14);
    EXPECT_EQ(b, 0);

    // An entry that starts in insert mode starts with the half block; a yes/no field never.
    f.w.fields.InsertMode = true;
    f.term.Then([&] { expect_shape(c.half_top, c.half_bottom, CursorStyle::Block); });
    f.term.Key(keys::Enter);
    ReadText(f.w, 10, 10, 8, "Name: ", 0, text);
    bool answer = true;
    f.term.Key(keys::Ins);
    f.term.Then([&] { expect_shape(c.normal_top, c.normal_bottom, CursorStyle::Underline); });
    f.term.Key(keys::Enter);
    AskYesNo(f.w, 10, 10, "Join? ", 0, answer);
    EXPECT_EQ(f.term.bells(), 0);
  }
}

TEST_F(InputFieldTest, PromptsInTheFrameLines) {
  std::string text = "AB";
  term.Then([&] {
    EXPECT_EQ(Area(screen, 10, 9, 19, 11), (Rows{"┌Title───┐", "│AB······│", "└────────┘"}))
        << Dump(screen);
    EXPECT_EQ(ForeAt(screen, 11, 9), 15);
    EXPECT_EQ(BackAt(screen, 11, 9), 0);
    EXPECT_EQ(term.presented_cursor().col, 13);
  });
  term.Key(keys::Enter);
  ReadText(w, 10, 10, 8, "^Title", 1, text);

  term.Then([&] {
    EXPECT_EQ(Area(screen, 10, 15, 19, 17), (Rows{"┌────────┐", "│AB······│", "└───Below┘"}))
        << Dump(screen);
  });
  term.Key(keys::Enter);
  ReadText(w, 10, 16, 8, "_Below", 1, text);
  EXPECT_EQ(text, "AB");
}

// Where PlacePrompt puts the box, the prompt and the field, corrections included.
TEST(PlacePromptTest, PositionsAndCorrections) {
  struct Case {
    const char* name;
    int col, row;
    const char* prompt;
    int length, box;
    int field_col, field_row;
    int box_x1, box_x2;  // 0: no box
    int prompt_col, prompt_row;
    const char* shown_prompt;
  };
  const Case cases[] = {
      {"boxed, prompt in front", 5, 5, "FileName for Map Database : ", 8, 1, 34, 5, 5, 42, 6, 5,
       "FileName for Map Database : "},
      {"no box", 5, 5, "Name: ", 8, 0, 11, 5, 0, 0, 5, 5, "Name: "},
      {"no prompt", 5, 5, "", 8, 1, 6, 5, 5, 14, 0, 0, ""},
      {"top frame line", 10, 10, "^Title", 8, 1, 11, 10, 10, 19, 11, 9, "Title"},
      {"top frame line, prompt wider than the field", 10, 10, "^A long title", 8, 1, 11, 10, 10, 23,
       11, 9, "A long title"},
      {"bottom frame line", 10, 10, "_Below", 8, 1, 11, 10, 10, 19, 14, 11, "Below"},
      {"a lone ^ stays in front", 10, 10, "^", 8, 1, 12, 10, 10, 20, 11, 10, "^"},
      {"without a box ^ stays in front", 10, 10, "^Title", 8, 0, 16, 10, 0, 0, 10, 10, "^Title"},
      {"boxed on row 1 moves to row 2", 5, 1, "Ab", 4, 1, 8, 2, 5, 12, 6, 2, "Ab"},
      {"unboxed on row 0 moves to row 2", 5, 0, "Ab", 4, 0, 7, 2, 0, 0, 5, 2, "Ab"},
      {"unboxed below the screen moves to row 2", 5, 26, "Ab", 4, 0, 7, 2, 0, 0, 5, 2, "Ab"},
      {"unboxed on the last row stays", 5, 25, "Ab", 4, 0, 7, 25, 0, 0, 5, 25, "Ab"},
      {"boxed on the last row moves up one", 5, 25, "Ab", 4, 1, 8, 24, 5, 12, 6, 24, "Ab"},
      {"boxed below the last row moves up too", 5, 26, "Ab", 4, 1, 8, 24, 5, 12, 6, 24, "Ab"},
      {"column 0 becomes 2", 0, 5, "Ab", 4, 1, 5, 5, 2, 9, 3, 5, "Ab"},
      {"boxed, too far right", 60, 5, "Twenty characters : ", 10, 1, 70, 5, 49, 80, 50, 5,
       "Twenty characters : "},
      {"unboxed, too far right", 75, 5, "Ab: ", 10, 0, 70, 5, 0, 0, 66, 5, "Ab: "},
      {"frame prompt, too far right", 75, 5, "^Title", 8, 1, 72, 5, 71, 80, 72, 4, "Title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fields f;
    const FieldPlace at = PlacePrompt(f.w, c.col, c.row, c.prompt, c.length, c.box);
    EXPECT_EQ(at.col, c.field_col);
    EXPECT_EQ(at.row, c.field_row);
    if (c.box_x1 != 0) {
      EXPECT_EQ(TextAt(f.screen, c.box_x1, at.row - 1, 1), "┌") << Dump(f.screen);
      EXPECT_EQ(TextAt(f.screen, c.box_x2, at.row - 1, 1), "┐");
      EXPECT_EQ(TextAt(f.screen, c.box_x1, at.row + 1, 1), "└");
      EXPECT_EQ(TextAt(f.screen, c.box_x2, at.row + 1, 1), "┘");
      if (c.box_x2 < 80) {
        EXPECT_EQ(TextAt(f.screen, c.box_x2 + 1, at.row, 1), " ");
      }
    }
    const std::string prompt = c.shown_prompt;
    if (!prompt.empty()) {
      EXPECT_EQ(TextAt(f.screen, c.prompt_col, c.prompt_row, static_cast<int>(prompt.size())),
                prompt)
          << Dump(f.screen);
      EXPECT_EQ(ForeAt(f.screen, c.prompt_col, c.prompt_row), 15);
    }
  }
}

TEST_F(InputFieldTest, FieldOnTheLastRowKeepsItsBoxOnTheScreen) {
  std::string text;
  term.Then([&] {
    EXPECT_EQ(Area(screen, 5, 23, 12, 25), (Rows{"┌──────┐", "│Ab····│", "└──────┘"}))
        << Dump(screen);
  });
  term.Type("z");
  term.Key(keys::Enter);
  ReadText(w, 5, 25, 4, "Ab", 1, text);
  EXPECT_EQ(text, "z");
}

}  // namespace
}  // namespace quarnel
