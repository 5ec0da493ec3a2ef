#include "widgets/pick_list.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/text.h"

namespace quarnel {

namespace {

constexpr int kMaxTextLength = 80;
// The widest text field whose box (field + 6 cells) still fits in 80 columns.
constexpr int kMaxFieldWidth = Screen::kColumns - 6;

// Everything one run of the list works with.
struct ListRun {
  Widgets& w;
  const PickListSettings& s;
  std::vector<std::string_view> texts;  // texts[i - 1] is text i, already cut to its use
  int count = 0;
  int rows = 0;   // R, text rows shown at once
  int width = 0;  // W, the text field of each row
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool scrolls = false;
  int top = 1;
  int current = 1;
  std::array<bool, 256> tags{};

  Screen& screen() { return w.screen; }
  Rect Box() const { return {x1, y1, x2, y2}; }
};

void ComputeGeometry(ListRun& run) {
  const PickListSettings& s = run.s;
  if (s.FixedWidth != 0) {
    run.width = s.FixedWidth;
  } else {
    std::size_t longest = 0;
    for (std::string_view t : run.texts) longest = std::max(longest, t.size());
    run.width = static_cast<int>(longest) + 1;
  }
  // A wider field could not be moved onto the screen; narrowing it only cuts texts.
  run.width = std::min(run.width, kMaxFieldWidth);

  run.rows = s.VisibleRows != 0 ? s.VisibleRows : 10;
  run.rows = std::min(run.rows, run.count);

  const int span = run.width + 5;  // x2 - x1
  if (s.ListCol == 0) {
    run.x1 = (Screen::kColumns - (run.width + 6)) / 2;
  } else if (s.ColIsLeftEdge) {
    run.x1 = s.ListCol;
  } else {
    run.x1 = s.ListCol - span;
  }
  // A box that would cross either edge of the screen is slid back onto it.
  run.x1 = std::clamp(run.x1, 1, Screen::kColumns - span);
  run.x2 = run.x1 + span;

  const int screen_rows = run.screen().ScreenRows();
  run.y1 = s.ListRow != 0 ? s.ListRow : 7;
  if (run.y1 + run.rows + 1 > screen_rows) {
    run.y2 = screen_rows;
    run.rows = run.y2 - run.y1 - 1;
    if (run.rows < 1) {
      // Too low for even one text row: lift the box until one fits.
      run.rows = 1;
      run.y1 = run.y2 - 2;
    }
  } else {
    run.y2 = run.y1 + run.rows + 1;
  }
  run.scrolls = run.rows < run.count;
}

void DrawBox(ListRun& run) {
  const PickListSettings& s = run.s;
  run.screen().DrawBox(run.Box(), s.ListBoxFore, s.ListBoxBack, s.ListBoxStyle);
  run.screen().BlankArea(run.Box().Inside(), s.ListTextFore, s.ListTextBack);
}

void DrawRow(ListRun& run, int i, bool highlighted) {
  const PickListSettings& s = run.s;
  const char tag = run.tags[static_cast<std::size_t>(i)] ? static_cast<char>(s.TagMark) : ' ';
  std::string row;
  row += highlighted ? static_cast<char>(s.SelLeftMark) : ' ';
  row += tag;
  row += ' ';
  row += FitLeft(run.texts[static_cast<std::size_t>(i - 1)], run.width, ' ');
  row += highlighted ? static_cast<char>(s.SelRightMark) : ' ';
  const std::uint8_t attr = highlighted ? Screen::MakeAttr(s.ListSelFore, s.ListSelBack)
                                        : Screen::MakeAttr(s.ListTextFore, s.ListTextBack);
  run.screen().PutAttrText(run.x1 + 1, run.y1 + 1 + (i - run.top), attr, row);
}

// An arrow when there is more to see that way, else the frame cell it replaced.
void DrawArrow(ListRun& run, int row, bool more, char arrow) {
  const PickListSettings& s = run.s;
  if (more) {
    run.screen().PutAttrText(run.x2, row, Screen::MakeAttr(s.ListBoxFore, s.ListBoxBack),
                             std::string_view(&arrow, 1));
  } else {
    run.screen().DrawVLine(run.x2, row, row, s.ListBoxFore, s.ListBoxBack, s.ListBoxStyle);
  }
}

void DrawScrollArrows(ListRun& run) {
  if (!run.scrolls) return;
  DrawArrow(run, run.y1 + 1, run.top > 1, '\x18');
  DrawArrow(run, run.y2 - 1, run.top + run.rows - 1 < run.count, '\x19');
}

void DrawPage(ListRun& run) {
  for (int i = run.top; i <= run.top + run.rows - 1; ++i) DrawRow(run, i, false);
  DrawRow(run, run.current, true);
  DrawScrollArrows(run);
}

// After `current` moved by one: scroll by one row when it left the page.
void Show(ListRun& run) {
  if (run.current < run.top) {
    run.top = run.current;
    DrawPage(run);
  } else if (run.current > run.top + run.rows - 1) {
    run.top = run.current - run.rows + 1;
    DrawPage(run);
  } else {
    DrawRow(run, run.current, true);
  }
}

void MoveDown(ListRun& run, bool wraps) {
  DrawRow(run, run.current, false);
  if (run.current < run.count) {
    ++run.current;
  } else if (wraps) {
    run.current = 1;
  }
  Show(run);
}

void MoveUp(ListRun& run, bool wraps) {
  DrawRow(run, run.current, false);
  if (run.current > 1) {
    --run.current;
  } else if (wraps) {
    run.current = run.count;
  }
  Show(run);
}

void JumpTo(ListRun& run, int index) {
  DrawRow(run, run.current, false);
  run.current = index;
  DrawRow(run, run.current, true);
}

void PageUp(ListRun& run) {
  if (!run.scrolls) {
    if (run.current > 1) JumpTo(run, 1);
    return;
  }
  if (run.current > run.rows) {
    run.current -= run.rows;
    run.top = run.top <= run.rows ? 1 : run.top - run.rows;
  } else {
    run.current = 1;
    run.top = 1;
  }
  DrawPage(run);
}

void PageDown(ListRun& run) {
  if (!run.scrolls) {
    if (run.current < run.count) JumpTo(run, run.count);
    return;
  }
  const int last_top = run.count - run.rows + 1;
  if (run.current + run.rows <= run.count) {
    run.current += run.rows;
    run.top = std::min(run.top + run.rows, last_top);
  } else {
    run.current = run.count;
    run.top = last_top;
  }
  DrawPage(run);
}

// Handles one code of the key table; true when it ends the list.
bool HandleKey(ListRun& run, std::uint8_t key) {
  switch (key) {
    case kEscape:
    case kRightButton:
      return run.s.ListEscapeAllowed;
    case kDown:
      MoveDown(run, !run.scrolls);
      break;
    case kMouseDown:
      MoveDown(run, false);
      break;
    case kUp:
      MoveUp(run, !run.scrolls);
      break;
    case kMouseUp:
      MoveUp(run, false);
      break;
    case kHome:
      if (run.current != 1) {
        run.current = 1;
        run.top = 1;
        DrawPage(run);
      }
      break;
    case kEnd:
      if (run.current != run.count) {
        run.current = run.count;
        run.top = run.count - run.rows + 1;
        DrawPage(run);
      }
      break;
    case kPgUp:
      PageUp(run);
      break;
    case kPgDn:
      PageDown(run);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace

void PickList(Widgets& w, const std::vector<std::string>& items, std::uint8_t width,
              std::uint8_t count) {
  ListRun run{w, w.pick_list, {}};
  PickListResults& results = w.pick_results;

  // Never read past the texts the caller actually gave.
  run.count = std::min<int>(count, static_cast<int>(items.size()));
  const std::size_t used = std::min<std::size_t>(width, kMaxTextLength);
  for (int i = 0; i < run.count; ++i) {
    std::string_view t = items[static_cast<std::size_t>(i)];
    run.texts.push_back(t.substr(0, std::min(used, t.size())));
  }
  if (run.count == 0) {
    // Nothing to choose from: end as if left with Escape, so callers see no choice.
    results.PickEndKey = kEscape;
    results.PickLastKey = kEscape;
    results.TagFlags = run.tags;
    results.PickLastIndex = 0;
    return;
  }

  ComputeGeometry(run);
  DrawBox(run);
  DrawPage(run);

  std::uint8_t key = 0;
  for (;;) {
    key = w.screen.NextKey();
    if (run.s.KeyHook) run.s.KeyHook(key, run.current);
    if (run.s.EndKeys.test(key)) {
      results.PickedIndex = static_cast<std::int16_t>(run.current);
      results.PickEndKey = key;
      break;
    }
    if (key == 0) continue;
    if (run.s.TagKeys.test(key) && run.s.TaggingOn) {
      bool& tag = run.tags[static_cast<std::size_t>(run.current)];
      tag = !tag;
      DrawRow(run, run.current, true);
      continue;
    }
    if (HandleKey(run, key)) {
      results.PickEndKey = key;
      break;
    }
  }
  results.PickLastKey = key;
  results.TagFlags = run.tags;
  results.PickLastIndex = static_cast<std::uint8_t>(run.current);
}

}  // namespace quarnel
