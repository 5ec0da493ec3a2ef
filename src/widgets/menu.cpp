// The menu widget. A run works on its own copy of the caller's MenuDef: the texts get
// their hot-key prefixes and are padded or cut to one item width, columns and rows that do
// not fit the screen are given up, and the window is placed; then the menu is drawn and
// the key loop runs until an item is chosen or the menu is left.
#include "widgets/menu.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace quarnel {

namespace {

constexpr int kMaxEntries = 30;
constexpr std::size_t kTextCapacity = 40;
constexpr char kMarker = 16;                       // ►
constexpr char kTopLine = static_cast<char>(223);  // ▀
constexpr char kRule = static_cast<char>(196);     // ─

// What each border style adds around the items: columns (both sides together) and rows
// (the shadow of styles 6 to 9 counts as one more row), and the toolkit frame it draws.
struct StyleInfo {
  int extra_columns;
  int frame_rows;
  int box_style;  // -1: no DrawBox
};
constexpr StyleInfo kStyles[10] = {
    {0, 0, -1}, {2, 2, 1}, {2, 2, 2}, {2, 2, 3}, {2, 2, 4},
    {1, 2, -1}, {3, 3, 1}, {3, 3, 2}, {3, 3, 3}, {3, 3, 4},
};

enum KeyMarkingKind : std::uint8_t {
  kNoKeys = 0,
  kDigits = 1,
  kLetters = 2,
  kFKeys = 3,
  kCapitals = 4
};

std::string Cut(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, length));
}

// The working copy and what a run keeps besides it.
struct MenuRun {
  MenuDef def;
  int count = 1;    // entries shown
  int columns = 1;  // grid columns after fitting
  int width = 0;    // every item text is exactly this long
  int heading_rows = 0;
  int left = 1, top = 1, right = 1, bottom = 1;

  Rect Box() const { return {left, top, right, bottom}; }
  int Style() const { return def.BorderStyle; }
  int Column(int item) const { return (item - 1) % columns + 1; }
  int GridRow(int item) const { return (item + columns - 1) / columns; }
  int TextCol(int item) const {
    return left + def.SideSpace + (width + 1) * (Column(item) - 1) + 1 + (Style() != 0 ? 1 : 0);
  }
  int TextRow(int item) const {
    return top + GridRow(item) + heading_rows - (Style() == 0 ? 1 : 0);
  }
  int FirstHeadingRow() const { return top + (Style() != 0 ? 1 : 0); }
};

std::string HotKeyPrefix(int marking, int item, int count) {
  switch (marking) {
    case kDigits:
      return std::to_string(item) + " ";
    case kLetters:
      return std::string(1, static_cast<char>('A' + item - 1)) + " ";
    case kFKeys: {
      // With ten entries "F10 " is one longer, so F1..F9 get a second space to line up.
      std::string label = "F";
      label += std::to_string(item);
      label += count == 10 && item < 10 ? "  " : " ";
      return label;
    }
    default:
      return {};
  }
}

void Normalise(MenuDef& d, int count) {
  if (d.BorderStyle > 9) d.BorderStyle = 0;
  if (d.ColumnCount == 0) d.ColumnCount = 1;
  if (count == 10 && d.KeyMarking == kDigits) d.KeyMarking = kFKeys;
  if (count > 10 && (d.KeyMarking == kDigits || d.KeyMarking == kFKeys)) d.KeyMarking = kLetters;
  if (d.KeyMarking > kCapitals || count > 26) d.KeyMarking = kNoKeys;
}

// Gives up characters (at most three per item) or whole columns until the grid fits the
// width left between the side spaces and the frame.
void FitColumns(MenuRun& r) {
  const int available = 79 - 2 * r.def.SideSpace - kStyles[r.Style()].extra_columns;
  int c = r.def.ColumnCount;
  int m = r.width;
  const bool fits = c * (m + 1) <= available;
  if (!fits && c * (m - 2) <= available) {
    m = available / c - 1;
  } else if (!fits) {
    while (c > 0 && c * (m + 1) > available) --c;
    if (c == 0) {
      c = 1;
      m = available - 1;
    }
  }
  r.columns = c;
  r.width = std::max(m, 0);  // only a side space wider than the screen gets here below 0
}

void PlaceHorizontally(MenuRun& r) {
  const int total =
      2 * r.def.SideSpace + r.columns * (r.width + 1) + kStyles[r.Style()].extra_columns;
  int left = r.def.LeftCol;
  if (left == 0) left = (80 - total) / 2;
  if (left == 0 && total == 79) {
    // Centring the widest menu would start it on column 0, off the screen.
    left = 1;
    r.right = 80;
  } else if (left + total < 80) {
    r.right = left + total;
  } else {
    r.right = 80;
    left = 81 - total;
  }
  r.left = std::max(left, 1);
}

void PlaceVertically(MenuRun& r, int screen_rows) {
  const MenuDef& d = r.def;
  const int style = r.Style();
  const int headings = (d.TitleLine1.empty() ? 0 : 1) + (d.TitleLine2.empty() ? 0 : 1);
  r.heading_rows = headings + (headings > 0 ? 1 : 0) + (style == 5 ? 1 : 0);
  const int below = r.heading_rows > 0 ? 1 : 0;  // the blank row that mirrors the headings
  const int frame_rows = kStyles[style].frame_rows;
  const int item_rows = (r.count + r.columns - 1) / r.columns;
  int total = frame_rows + item_rows + r.heading_rows + below;
  if (total > screen_rows) {
    const int fitting = r.columns * (screen_rows - frame_rows - r.heading_rows - below);
    r.count = std::clamp(fitting, 1, r.count);
    total = screen_rows;
  }
  int top = d.TopRow;
  if (top == 0) top = (screen_rows - total) / 2 + 1;
  const int shadow_rows = style >= 5 ? 1 : 0;
  if (top + total - 1 <= screen_rows) {
    r.bottom = top + total - 1 - shadow_rows;
  } else {
    r.bottom = screen_rows - shadow_rows;
    top = screen_rows - total;
  }
  // A menu as tall as the screen would otherwise be moved up onto row 0.
  r.top = std::max(top, 1);
}

MenuRun Prepare(const MenuDef& caller, int screen_rows) {
  MenuRun r;
  r.def = caller;
  MenuDef& d = r.def;
  r.count = std::clamp<int>(d.EntryCount, 1, kMaxEntries);
  Normalise(d, r.count);
  d.TitleLine1 = Cut(d.TitleLine1, kTextCapacity);
  d.TitleLine2 = Cut(d.TitleLine2, kTextCapacity);

  r.width = 0;
  for (int i = 1; i <= r.count; ++i) {
    std::string& text = d.Entries[static_cast<std::size_t>(i)];
    text = Cut(HotKeyPrefix(d.KeyMarking, i, r.count) + Cut(text, kTextCapacity), kTextCapacity);
    r.width = std::max(r.width, static_cast<int>(text.size()));
  }
  FitColumns(r);
  for (int i = 1; i <= r.count; ++i) {
    std::string& text = d.Entries[static_cast<std::size_t>(i)];
    text = FitLeft(text, r.width, ' ');
  }
  PlaceHorizontally(r);
  PlaceVertically(r, screen_rows);
  d.EntryCount = static_cast<std::int16_t>(r.count);
  d.ColumnCount = static_cast<std::uint8_t>(r.columns);
  return r;
}

const std::string& Text(const MenuRun& r, int item) {
  return r.def.Entries[static_cast<std::size_t>(item)];
}

void DrawItem(Screen& s, const MenuRun& r, int item, bool highlighted) {
  const MenuDef& d = r.def;
  const int col = r.TextCol(item);
  const int row = r.TextRow(item);
  const std::string& text = Text(r, item);
  if (highlighted) {
    s.PutText(col - 1, row, d.BorderFore, d.SelBack, std::string(1, kMarker));
    s.PutText(col, row, d.SelFore, d.SelBack, text);
    return;
  }
  s.PutText(col - 1, row, d.TextFore, d.TextBack, " " + text);
  if (d.KeyMarking == kCapitals) {
    if (int at = FirstCapitalPos(text); at > 0)
      s.PutText(col + at - 1, row, d.SelFore, d.TextBack, std::string(1, FirstCapital(text)));
  }
}

void DrawMenu(Screen& s, const MenuRun& r, bool ownWindow, int highlighted) {
  const MenuDef& d = r.def;
  const int style = r.Style();
  if (ownWindow) {
    s.PushWindowQuick(r.Box(), d.TextFore, d.TextBack, style);
  } else {
    s.BlankArea(r.Box(), d.TextFore, d.TextBack);
    if (style >= 5 && r.left > 1) {
      s.BlankArea({r.left - 1, r.top + 1, r.left - 1, r.bottom + 1}, d.TextFore, kBlack);
      s.BlankArea({r.left, r.bottom + 1, r.right - 2, r.bottom + 1}, d.TextFore, kBlack);
    }
  }

  if (style == 5) {
    const int span = r.right - r.left + 1;
    s.PutText(r.left, r.top, d.BorderFore, d.TextBack,
              std::string(static_cast<std::size_t>(span), kTopLine));
    s.PutText(r.left, r.top + r.heading_rows - 1, d.BorderFore, d.TextBack,
              std::string(static_cast<std::size_t>(span), kRule));
  } else if (kStyles[style].box_style > 0) {
    s.DrawBox(r.Box(), d.BorderFore, d.TextBack, kStyles[style].box_style);
  }

  const int first = r.FirstHeadingRow();
  if (!d.TitleLine1.empty())
    s.PutBetween(r.left, r.right, first, d.SelFore, d.TextBack, d.TitleLine1);
  if (!d.TitleLine2.empty()) {
    const int row = d.TitleLine1.empty() ? first : first + 1;
    s.PutBetween(r.left, r.right, row, d.SelFore, d.TextBack, d.TitleLine2);
  }

  for (int i = 1; i <= r.count; ++i) DrawItem(s, r, i, false);
  DrawItem(s, r, highlighted, true);
}

// What one key does: the item highlighted afterwards, and whether the menu ends.
struct Reaction {
  int item;
  bool ends = false;
  std::int16_t outcome = 0;
};

// The bottom item of a grid column.
int BottomOf(const MenuRun& r, int column) {
  return column + r.columns * ((r.count - column) / r.columns);
}

int DownFrom(const MenuRun& r, int i) {
  if (i + r.columns <= r.count) return i + r.columns;
  const int next = r.Column(i) + 1;
  return next <= r.columns && next <= r.count ? next : 1;
}

int UpFrom(const MenuRun& r, int i) {
  if (i - r.columns >= 1) return i - r.columns;
  const int column = r.Column(i);
  return BottomOf(r, column > 1 ? column - 1 : std::min(r.columns, r.count));
}

// KeyMarking 4: the first item from i onwards, round once, whose first capital is key.
int CapitalFrom(const MenuRun& r, int i, char key) {
  for (int k = 0; k < r.count; ++k) {
    const int item = (i - 1 + k) % r.count + 1;
    if (FirstCapital(Text(r, item)) == key) return item;
  }
  return 0;
}

Reaction React(const MenuRun& r, int i, std::uint8_t key) {
  const int n = r.count;
  const int marking = r.def.KeyMarking;
  const auto chosen = [](int item) { return Reaction{item, true, 0}; };
  switch (key) {
    case kDown:
      return {DownFrom(r, i)};
    case kUp:
      return {UpFrom(r, i)};
    case kRight:
    case kSpace:
      return {i < n ? i + 1 : 1};
    case kLeft:
      return {i > 1 ? i - 1 : n};
    case kHome:
      return {1};
    case kEnd:
      return {n};
    case kMouseDown:
      return {i + r.columns <= n ? i + r.columns : i};
    case kMouseUp:
      return {i - r.columns >= 1 ? i - r.columns : i};
    case kMouseRight:
      return {i + 1 <= n && r.GridRow(i + 1) == r.GridRow(i) ? i + 1 : i};
    case kMouseLeft:
      return {i - 1 >= 1 && r.GridRow(i - 1) == r.GridRow(i) ? i - 1 : i};
    case kEnter:
    case kLeftButton:
      return chosen(i);
    case kEscape:
    case kRightButton:
      if (r.def.EscapeAllowed) return {i, true, 1};
      return {n};
    default:
      break;
  }
  if (key >= kF1 && key <= kF10 && marking == kFKeys) {
    const int k = key - kF1 + 1;
    return k <= n ? chosen(k) : Reaction{i};
  }
  if (key >= '1' && key <= '9' && (marking == kDigits || marking == kFKeys)) {
    const int d = key - '0';
    return d <= n ? chosen(d) : Reaction{i};
  }
  if (key >= 'A' && key <= 'Z') {
    if (marking == kLetters) {
      const int k = key - 'A' + 1;
      return k <= n ? chosen(k) : Reaction{i};
    }
    if (marking == kCapitals) {
      const int item = CapitalFrom(r, i, static_cast<char>(key));
      return item > 0 ? chosen(item) : Reaction{i};
    }
  }
  return {i};
}

}  // namespace

void InitMenuDef(Widgets& w, MenuDef& def) {
  def.TitleLine1.clear();
  def.TitleLine2.clear();
  def.Entries[1].clear();
  def.EntryCount = 0;
  def.ColumnCount = 1;
  def.KeyMarking = kDigits;
  def.LeftCol = 0;
  def.TopRow = 0;
  def.BorderStyle = 5;
  def.SelFore = kWhite;
  def.TextFore = kLightGray;
  def.SideSpace = 5;
  def.EscapeAllowed = true;
  const bool mono = w.screen.IsMonochrome();
  def.SelBack = mono ? kBlack : kRed;
  def.TextBack = mono ? kBlack : kBlue;
  def.BorderFore = mono ? kWhite : kLightRed;
  w.menu_key_hook = nullptr;
}

void RunMenu(Widgets& w, const MenuDef& def, bool ownWindow, std::int16_t& choice,
             std::int16_t& outcome) {
  Screen& s = w.screen;
  const MenuRun r = Prepare(def, s.ScreenRows());

  // A choice beyond the entries (or cut off with dropped rows) starts on the nearest item.
  int current = std::clamp<int>(choice, 1, r.count);
  choice = static_cast<std::int16_t>(current);
  DrawMenu(s, r, ownWindow, current);

  int col = 0, row = 0, cursor_top = 0, cursor_bottom = 0;
  s.GetCursor(col, row, cursor_top, cursor_bottom);
  s.HideCursor();
  s.SetMouseSlack(2);

  std::int16_t hook_outcome = 0;
  std::int16_t result = 0;
  for (;;) {
    std::uint8_t key = s.NextKey();
    if (w.menu_key_hook) w.menu_key_hook(key, current, hook_outcome);
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
    if (key == 0) {
      result = hook_outcome;
      break;
    }
    const Reaction next = React(r, current, key);
    if (next.item != current) {
      DrawItem(s, r, current, false);
      DrawItem(s, r, next.item, true);
      current = next.item;
      choice = static_cast<std::int16_t>(current);
    }
    if (next.ends) {
      result = next.outcome;
      break;
    }
  }

  s.SetCursorShape(cursor_top, cursor_bottom);
  if (ownWindow) s.PopWindow();
  outcome = result;
}

}  // namespace quarnel
