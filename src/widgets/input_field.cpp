#include "widgets/input_field.h"

#include <algorithm>

#include "platform/text.h"
#include "widgets/field_editor.h"

namespace quarnel {

namespace {

constexpr std::size_t kMaxPromptLength = 80;

enum class PromptSpot { InFront, TopFrame, BottomFrame };

std::uint8_t Capital(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

// One entry in progress.
struct Entry {
  Widgets& w;
  int col, row, length, fore, back;
  FieldKind kind;
  std::string work;
  int cursor = 1;  // 1..length
  bool insert = false;
  bool first_key = true;

  int TextLength() const { return static_cast<int>(work.size()); }
  int AfterText() const { return std::min(TextLength() + 1, std::max(length, 1)); }
};

void Display(Widgets& w, int col, int row, int length, int fore, int back, std::string_view text,
             int cursor) {
  std::string cells(text.substr(0, std::min(text.size(), static_cast<std::size_t>(length))));
  cells +=
      RepeatChar(length - static_cast<int>(cells.size()), static_cast<char>(w.fields.FillMark));
  w.screen.PutAttrText(col, row, Screen::MakeAttr(fore, back), cells);
  w.screen.MoveCursor(col + cursor - 1, row);
}

void Display(Entry& e) {
  Display(e.w, e.col, e.row, e.length, e.fore, e.back, e.work, e.cursor);
}

void Refuse(Widgets& w) {
  if (!w.fields.BeepOnError) return;
  w.screen.ToneOn(500);
  w.screen.Pause(50);
  w.screen.ToneOff();
}

void ShowInsertMode(Entry& e) {
  if (e.insert) {
    e.w.screen.HalfCursor();
  } else {
    e.w.screen.NormalCursor();
  }
}

// Places a typed character. A full field in insert mode takes nothing: the key is a
// character the field accepts, so it is not refused and does not beep.
void Type(Entry& e, char c) {
  if (e.w.fields.EraseOnFirstKey && e.first_key) {
    e.work.clear();
    e.cursor = 1;
  }
  const auto at = static_cast<std::size_t>(e.cursor - 1);
  if (e.insert) {
    if (e.TextLength() >= e.length) return;
    e.work.insert(at, 1, c);
  } else if (e.cursor <= e.TextLength()) {
    e.work[at] = c;
  } else {
    e.work += c;
  }
  if (e.cursor < e.length) ++e.cursor;
}

enum class Outcome { Going, Accepted, Abandoned };

Outcome HandleKey(Entry& e, std::uint8_t key) {
  switch (key) {
    case kRight:
    case kMouseRight:
      if (e.cursor <= e.TextLength() && e.cursor < e.length) ++e.cursor;
      return Outcome::Going;
    case kLeft:
    case kMouseLeft:
      if (e.cursor > 1) --e.cursor;
      return Outcome::Going;
    case kHome:
      e.cursor = 1;
      return Outcome::Going;
    case kEnd:
      if (e.cursor < e.length) e.cursor = e.AfterText();
      return Outcome::Going;
    case kIns:
      if (e.kind != FieldKind::YesNo) {
        e.insert = !e.insert;
        ShowInsertMode(e);
      }
      return Outcome::Going;
    case kDel:
      if (e.cursor <= e.TextLength()) e.work.erase(static_cast<std::size_t>(e.cursor - 1), 1);
      return Outcome::Going;
    case kBackspace:
      if (e.cursor > 1) {
        --e.cursor;
        if (e.cursor <= e.TextLength()) e.work.erase(static_cast<std::size_t>(e.cursor - 1), 1);
      }
      return Outcome::Going;
    case kAltD:
      e.work.clear();
      e.cursor = 1;
      return Outcome::Going;
    case kEscape:
      if (e.w.fields.FieldEscapeAllowed) return Outcome::Abandoned;
      Refuse(e.w);
      return Outcome::Going;
    case kEnter:
      return Outcome::Accepted;
    case kMouseUp:
    case kMouseDown:
      return Outcome::Going;
    default:
      break;
  }
  if (e.kind == FieldKind::YesNo) {
    if (key == 'Y' || key == 'N') {
      Type(e, static_cast<char>(key));
      return Outcome::Accepted;
    }
  } else if (key >= 32 && key <= 126) {
    Type(e, static_cast<char>(key));
    return Outcome::Going;
  }
  Refuse(e.w);
  return Outcome::Going;
}

}  // namespace

FieldPlace PlacePrompt(Widgets& w, int col, int row, std::string_view prompt, int length,
                       int box_style) {
  Screen& screen = w.screen;
  const FieldSettings& s = w.fields;
  const int screen_rows = screen.ScreenRows();
  const bool boxed = box_style > 0;

  const int checked_row = boxed ? row - 1 : row;
  if (checked_row < 1 || checked_row > screen_rows) row = 2;
  // The bottom frame line must stay on the screen too.
  if (boxed && row + 1 > screen_rows) row = screen_rows - 1;
  if (col == 0) col = 2;

  prompt = prompt.substr(0, std::min(prompt.size(), kMaxPromptLength));
  PromptSpot spot = PromptSpot::InFront;
  if (boxed && prompt.size() >= 2) {
    if (prompt.front() == '^') spot = PromptSpot::TopFrame;
    if (prompt.front() == '_') spot = PromptSpot::BottomFrame;
    if (spot != PromptSpot::InFront) prompt.remove_prefix(1);
  }
  const int prompt_length = static_cast<int>(prompt.size());
  const int span = spot != PromptSpot::InFront ? std::max(prompt_length, length) + 1
                                               : length + prompt_length + 1;

  if (boxed && col + span > Screen::kColumns) col = Screen::kColumns - span;
  if (!boxed && col + span - 1 > Screen::kColumns) col = Screen::kColumns + 1 - span;
  // A field too long for the row still starts on the screen.
  col = std::max(col, 1);

  if (boxed) {
    screen.DrawFilledBox({col, row - 1, col + span, row + 1}, s.FieldBoxFore, s.FieldBoxBack,
                         box_style);
  }
  if (prompt_length > 0) {
    const std::uint8_t attr = Screen::MakeAttr(s.PromptFore, s.PromptBack);
    switch (spot) {
      case PromptSpot::TopFrame:
        screen.PutAttrText(col + 1, row - 1, attr, prompt);
        break;
      case PromptSpot::BottomFrame:
        screen.PutAttrText(col + span - prompt_length, row + 1, attr, prompt);
        break;
      case PromptSpot::InFront:
        screen.PutAttrText(boxed ? col + 1 : col, row, attr, prompt);
        break;
    }
  }

  if (spot != PromptSpot::InFront) return {col + 1, row};
  return {boxed ? col + prompt_length + 1 : col + prompt_length, row};
}

void EditField(Widgets& w, int col, int row, int length, int fore, int back, FieldKind kind,
               std::string& text) {
  Screen& screen = w.screen;
  // A longer text is edited cut to the field; abandoning the entry keeps it whole.
  const auto kept = std::min(text.size(), static_cast<std::size_t>(std::max(length, 0)));
  Entry e{w, col, row, length, fore, back, kind, text.substr(0, kept)};
  e.cursor = w.fields.CursorAtStart ? 1 : e.AfterText();
  e.insert = w.fields.InsertMode;

  int saved_col = 0, saved_row = 0, saved_top = 0, saved_bottom = 0;
  screen.GetCursor(saved_col, saved_row, saved_top, saved_bottom);
  ShowInsertMode(e);
  Display(e);

  // A typed letter beyond ASCII never reaches the field as a code; it is refused all the
  // same, and counts as the first key.
  auto refused = [&e] {
    Refuse(e.w);
    e.first_key = false;
  };
  std::uint8_t key = 0;
  for (;;) {
    key = screen.NextKey(refused);
    if (kind != FieldKind::Text) key = Capital(key);
    Outcome outcome;
    if (w.fields.FieldEndKeys.test(key)) {
      outcome = key == kEscape ? Outcome::Abandoned : Outcome::Accepted;
    } else {
      outcome = HandleKey(e, key);
    }
    e.first_key = false;
    if (outcome == Outcome::Accepted) text = e.work;
    if (outcome != Outcome::Going) break;
    Display(e);
  }

  w.FieldEndKey = key;
  Display(w, col, row, length, fore, back, text, e.cursor);
  screen.MoveCursor(saved_col, saved_row);
  screen.SetCursorShape(saved_top, saved_bottom);
}

void ReadText(Widgets& w, int col, int row, int length, std::string_view prompt, int box_style,
              std::string& text) {
  const FieldPlace at = PlacePrompt(w, col, row, prompt, length, box_style);
  EditField(w, at.col, at.row, length, w.fields.FieldFore, w.fields.FieldBack, FieldKind::Text,
            text);
}

void ReadUpperText(Widgets& w, int col, int row, int length, std::string_view prompt, int box_style,
                   std::string& text) {
  text = UpperText(text);
  const FieldPlace at = PlacePrompt(w, col, row, prompt, length, box_style);
  EditField(w, at.col, at.row, length, w.fields.FieldFore, w.fields.FieldBack, FieldKind::UpperText,
            text);
}

void AskYesNo(Widgets& w, int col, int row, std::string_view prompt, int box_style, bool& answer) {
  std::string text = answer ? "Y" : "N";
  const bool saved_insert_mode = w.fields.InsertMode;
  w.fields.InsertMode = false;
  const FieldPlace at = PlacePrompt(w, col, row, prompt, 1, box_style);
  EditField(w, at.col, at.row, 1, w.fields.FieldFore, w.fields.FieldBack, FieldKind::YesNo, text);
  w.fields.InsertMode = saved_insert_mode;
  answer = text == "Y";
}

}  // namespace quarnel
