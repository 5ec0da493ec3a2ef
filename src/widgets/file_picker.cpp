#include "widgets/file_picker.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "platform/text.h"

namespace quarnel {

namespace {

constexpr char kCutMark = static_cast<char>(175);  // »
constexpr char kPathMark = static_cast<char>(17);  // ◄
constexpr int kShownWidth = 12;
constexpr int kCellWidth = 14;  // a space, the 12-character name and a space
constexpr std::uint8_t kSearchBits =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;
constexpr std::size_t kPassMemory = 64;
constexpr std::size_t kEntryMemory = 32;

constexpr std::string_view kMonths[12] = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                          "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};

struct AttrLetter {
  std::uint8_t bit;
  char letter;
};
constexpr AttrLetter kAttrLetters[4] = {
    {kAttrReadOnly, 'R'}, {kAttrHidden, 'H'}, {kAttrSystem, 'S'}, {kAttrArchive, 'A'}};

bool IsDirectory(const DirEntry& e) {
  return (e.EntryAttr & kAttrDirectory) != 0;
}

// "12:30a" and "12:30p" for the hours 0 and 12, as on any 12-hour clock.
std::string TimeText(int hour, int minute) {
  const int shown = hour % 12 == 0 ? 12 : hour % 12;
  return FitRight(LongText(shown), 2, ' ') + ":" + FitRight(LongText(minute), 2, '0') +
         (hour >= 12 ? "p" : "a");
}

std::string DetailedText(const DirEntry& e) {
  const UnpackedStamp st = UnpackStamp(e.EntryStamp);
  std::string text = FitLeft(ShownName(e), kShownWidth, ' ');
  text += FitRight(IsDirectory(e) ? std::string("<DIR>") : LongText(e.EntrySize), 8, ' ');
  text += "    ";
  if (st.month >= 1 && st.month <= 12) text += kMonths[st.month - 1];
  text += FitRight(LongText(st.day), 2, '0') + "," + LongText(st.year) + "    ";
  text += TimeText(st.hour, st.minute) + "  ";
  for (const AttrLetter& a : kAttrLetters) text += (e.EntryAttr & a.bit) ? a.letter : ' ';
  return text;
}

// The directory as an absolute path without "." or ".." components, ending in "/", so
// that climbing by text always lands on the real parent.
std::string NormalDirectory(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = end + 1;
  }
  std::string out = "/";
  for (std::string_view part : parts) {
    out += part;
    out += '/';
  }
  return out;
}

// The parent of a directory ending in "/": the text without its final "/" cut after its
// last remaining "/". The root stays the root.
std::string ParentDirectory(const std::string& dir) {
  if (dir.size() <= 1) return "/";
  const std::string trimmed = dir.substr(0, dir.size() - 1);
  return trimmed.substr(0, static_cast<std::size_t>(LastPos('/', trimmed)));
}

class PickerRun {
 public:
  explicit PickerRun(Widgets& w) : widgets_(w), screen_(w.screen), set_(w.file_picker) {}

  std::int16_t Run(std::string_view mask, std::string& resultName);

 private:
  struct KeyAction {
    std::uint8_t code;
    bool (PickerRun::*act)();  // true ends the loop
  };
  static const KeyAction kKeyActions[];

  Rect Box() const { return {left_, top_, right_, bottom_}; }
  int Count() const { return static_cast<int>(entries_.size()); }
  int Columns() const {
    return detailed_ ? 1 : (set_.WideColumns >= 1 && set_.WideColumns <= 5 ? set_.WideColumns : 5);
  }
  int Page() const { return columns_ * rows_; }
  int RowStart(int i) const { return i - (i - 1) % columns_; }
  bool AtLeftEnd(int k) const { return columns_ == 1 || k % columns_ == 1; }
  bool AtRightEnd(int k) const { return k % columns_ == 0; }

  void SplitMask(std::string_view mask, const std::string& cwd);
  void Geometry();
  void DrawFrame();
  void DrawPathLine();
  void ReadDirectory();
  void SearchPass(const std::string& pattern, std::uint8_t mask, bool directory_pass);
  bool Listed(const DirSearchResult& found, bool directory_pass) const;

  void SetVisibleEnd() { last_shown_ = std::min(first_shown_ + Page() - 1, Count()); }
  void EndViewAtLast();
  void DrawEntry(int i, bool highlighted);
  void DrawList();
  void MoveHighlight(int from);
  void ScrollRows(int rows);

  bool KeyDown();
  bool KeyUp();
  bool KeyRight();
  bool KeyLeft();
  bool MouseRight();
  bool MouseLeft();
  bool KeyHome();
  bool KeyEnd();
  bool KeyCtrlHome();
  bool KeyCtrlEnd();
  bool KeyPgUp();
  bool KeyPgDn();
  bool KeySpace();
  bool Choose();
  bool Escape();

  void Finish(std::string& resultName);

  Widgets& widgets_;
  Screen& screen_;
  const FilePickerSettings& set_;

  std::string dir_;
  std::string pattern_;
  bool detailed_ = true;
  int columns_ = 1;  // entries side by side: 1 in the detailed view
  // The box's corners, and the list rows inside it.
  int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, rows_ = 0;
  std::vector<DirEntry> entries_;
  // Entry numbers from 1: the first and the last on the screen, and the highlighted one.
  int first_shown_ = 1, last_shown_ = 0, current_ = 1;
  bool out_of_memory_ = false;
  std::int16_t code_ = 0;
  std::string result_;
  std::vector<Cell> copy_;
  int cells_ = 0;
  int cursor_col_ = 1, cursor_row_ = 1, cursor_top_ = 0, cursor_bottom_ = 0;
};

const PickerRun::KeyAction PickerRun::kKeyActions[] = {
    {kDown, &PickerRun::KeyDown},
    {kMouseDown, &PickerRun::KeyDown},
    {kUp, &PickerRun::KeyUp},
    {kMouseUp, &PickerRun::KeyUp},
    {kRight, &PickerRun::KeyRight},
    {kLeft, &PickerRun::KeyLeft},
    {kMouseRight, &PickerRun::MouseRight},
    {kMouseLeft, &PickerRun::MouseLeft},
    {kHome, &PickerRun::KeyHome},
    {kEnd, &PickerRun::KeyEnd},
    {kCtrlHome, &PickerRun::KeyCtrlHome},
    {kCtrlEnd, &PickerRun::KeyCtrlEnd},
    {kPgUp, &PickerRun::KeyPgUp},
    {kPgDn, &PickerRun::KeyPgDn},
    {kSpace, &PickerRun::KeySpace},
    {kEnter, &PickerRun::Choose},
    {kLeftButton, &PickerRun::Choose},
    {kEscape, &PickerRun::Escape},
    {kRightButton, &PickerRun::Escape},
};

std::int16_t PickerRun::Run(std::string_view mask, std::string& resultName) {
  resultName.clear();
  detailed_ = set_.StartDetailed;
  columns_ = Columns();

  cells_ = screen_.ScreenRows() * Screen::kColumns;
  if (widgets_.memory.LargestFreeBlock() < static_cast<std::size_t>(cells_) * 2)
    return kPickerNoMemory;
  copy_.resize(static_cast<std::size_t>(cells_));
  screen_.CopyFromScreen(copy_, cells_);
  screen_.GetCursor(cursor_col_, cursor_row_, cursor_top_, cursor_bottom_);
  screen_.HideCursor();

  std::string cwd;
  if (!CurrentDirectory(0, cwd)) {
    screen_.MoveCursor(cursor_col_, cursor_row_);
    screen_.SetCursorShape(cursor_top_, cursor_bottom_);
    return kPickerNoDirectory;
  }

  code_ = kPickedFile;
  SplitMask(mask, cwd);
  Geometry();
  ReadDirectory();
  if (out_of_memory_) {
    code_ = kPickerNoMemory;
  } else if (entries_.empty()) {
    code_ = kPickerNoEntries;
    screen_.PutText(left_ + 1, top_ + 1, set_.DirFore, set_.PickerBoxBack,
                    "No files found.... press any key");
    screen_.NextKey();
  } else {
    bool done = false;
    while (!done) {
      std::uint8_t key = screen_.NextKey();
      if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');
      for (const KeyAction& action : kKeyActions) {
        if (action.code == key) {
          done = (this->*action.act)();
          break;
        }
      }
      if (entries_.empty()) {
        code_ = kPickerNoEntries;
        done = true;
      }
    }
  }
  Finish(resultName);
  return code_;
}

void PickerRun::SplitMask(std::string_view mask, const std::string& cwd) {
  const std::size_t slash = mask.rfind('/');
  std::string dir;
  if (slash == std::string_view::npos) {
    pattern_ = std::string(mask);
    dir = cwd;
  } else if (slash + 1 == mask.size()) {
    pattern_ = "*.*";
    dir = std::string(mask);
  } else {
    pattern_ = std::string(mask.substr(slash + 1));
    dir = std::string(mask.substr(0, slash + 1));
  }
  if (dir.empty() || dir.front() != '/') dir = cwd + "/" + dir;
  dir_ = NormalDirectory(dir);
}

void PickerRun::Geometry() {
  const int width = detailed_ ? 54 : columns_ * kCellWidth + 1;
  if (set_.PickerCol == 0 || set_.PickerCol > 80) {
    left_ = (80 - width) / 2;
  } else {
    left_ = std::min<int>(set_.PickerCol, 80 - width);
  }
  right_ = left_ + width;
  rows_ = set_.PickerRows >= 1 && set_.PickerRows <= 23 ? set_.PickerRows : 8;
  top_ = set_.PickerRow >= 1 && set_.PickerRow <= screen_.ScreenRows() - 2 ? set_.PickerRow : 5;
  bottom_ = top_ + rows_ + 1;
  if (bottom_ > screen_.ScreenRows()) {
    bottom_ = screen_.ScreenRows();
    top_ = bottom_ - rows_ - 1;
  }
}

void PickerRun::DrawFrame() {
  screen_.BlankArea(Box(), set_.FileFore, set_.PickerListBack);
  const bool shadowed = set_.PickerBoxStyle >= 5 && set_.PickerBoxStyle <= 9;
  const int style = shadowed ? set_.PickerBoxStyle - 5 : set_.PickerBoxStyle;
  screen_.DrawBox(Box(), set_.PickerBoxFore, set_.PickerBoxBack, style);
  if (shadowed && right_ < 80 && bottom_ < screen_.ScreenRows()) {
    const std::string block(1, static_cast<char>(219));
    for (int row = top_ + 1; row <= bottom_ + 1; ++row)
      screen_.PutAttrText(right_ + 1, row, screen_.ShadowColour(), block);
    screen_.PutAttrText(left_ + 1, bottom_ + 1, screen_.ShadowColour(),
                        std::string(static_cast<std::size_t>(right_ - left_), block[0]));
  }
}

void PickerRun::DrawPathLine() {
  std::string text = Utf8ToCp437(dir_ + pattern_);
  const int room = right_ - left_ - 2;
  if (static_cast<int>(text.size()) > room) {
    text = kPathMark + text.substr(text.size() - static_cast<std::size_t>(room - 1));
  }
  screen_.PutAttrText(left_ + 2, top_, Screen::MakeAttr(set_.PickerBoxFore, set_.PickerBoxBack),
                      text);
}

void PickerRun::ReadDirectory() {
  entries_.clear();
  out_of_memory_ = false;
  DrawFrame();
  const std::uint8_t attr = set_.SearchAttr & kSearchBits;
  if ((set_.ListDirectories || set_.ReturnDirectories) && (attr & kAttrDirectory)) {
    SearchPass("*.*", kAttrDirectory, true);
  }
  // Once memory has run short the reading stops, keeping what it has.
  if (!out_of_memory_) {
    SearchPass(pattern_, static_cast<std::uint8_t>(attr & ~kAttrDirectory), false);
  }
  DrawPathLine();
  if (entries_.empty()) {
    screen_.PutAttrText(left_ + 2, top_ + 1, Screen::MakeAttr(set_.FileFore, set_.PickerListBack),
                        "No files ... ");
    return;
  }
  first_shown_ = 1;
  current_ = 1;
  SetVisibleEnd();
  DrawList();
}

void PickerRun::SearchPass(const std::string& pattern, std::uint8_t mask, bool directory_pass) {
  if (widgets_.memory.LargestFreeBlock() < kPassMemory) {
    out_of_memory_ = true;
    return;
  }
  screen_.PutAttrText(
      left_ + 2, top_ + 1,
      static_cast<std::uint8_t>(Screen::MakeAttr(set_.FileFore, set_.PickerListBack) | kBlink),
      "Reading files");
  screen_.PresentSoon();
  DirSearch search;
  search.First(dir_, pattern, mask);
  while (search.Error() == 0 && !out_of_memory_) {
    if (Listed(search.Current(), directory_pass)) {
      entries_.push_back(MakeDirEntry(search.Current(), Count() + 1));
    }
    if (widgets_.memory.LargestFreeBlock() >= kEntryMemory) {
      search.Next();
    } else {
      out_of_memory_ = true;
    }
  }
}

bool PickerRun::Listed(const DirSearchResult& found, bool directory_pass) const {
  if (found.name == ".") return false;
  if (found.name == ".." && dir_ == "/") return false;  // the root has no parent to climb to
  return !directory_pass || found.attr == kAttrDirectory;
}

void PickerRun::EndViewAtLast() {
  last_shown_ = Count();
  first_shown_ = std::max(1, RowStart(last_shown_) - columns_ * (rows_ - 1));
}

void PickerRun::DrawEntry(int i, bool highlighted) {
  if (i < first_shown_ || i > last_shown_) return;
  const DirEntry& e = entries_[static_cast<std::size_t>(i - 1)];
  const int row = top_ + 1 + (i - first_shown_) / columns_;
  const int col = left_ + 1 + (i - first_shown_) % columns_ * kCellWidth;
  const std::uint8_t attr =
      highlighted
          ? Screen::MakeAttr(set_.PickerSelFore, set_.PickerSelBack)
          : Screen::MakeAttr(IsDirectory(e) ? set_.DirFore : set_.FileFore, set_.PickerListBack);
  screen_.PutAttrText(col, row, attr, " " + EntryText(e, detailed_) + " ");
}

void PickerRun::DrawList() {
  if (!detailed_ && last_shown_ == Count()) {
    screen_.BlankArea({left_ + 1, bottom_ - 1, right_ - 1, bottom_ - 1}, set_.FileFore,
                      set_.PickerListBack);
  }
  for (int i = first_shown_; i <= last_shown_; ++i) {
    if (i != current_) DrawEntry(i, false);
  }
  DrawEntry(current_, true);
}

void PickerRun::MoveHighlight(int from) {
  DrawEntry(from, false);
  DrawEntry(current_, true);
}

void PickerRun::ScrollRows(int rows) {
  first_shown_ += rows * columns_;
  SetVisibleEnd();
  DrawList();
}

bool PickerRun::KeyDown() {
  if (current_ + columns_ > Count()) return false;
  const int from = current_;
  current_ += columns_;
  current_ > last_shown_ ? ScrollRows(1) : MoveHighlight(from);
  return false;
}

bool PickerRun::KeyUp() {
  if (current_ <= columns_) return false;
  const int from = current_;
  current_ -= columns_;
  current_ < first_shown_ ? ScrollRows(-1) : MoveHighlight(from);
  return false;
}

bool PickerRun::KeyRight() {
  if (current_ >= Count()) return false;
  const int from = current_;
  ++current_;
  current_ > last_shown_ ? ScrollRows(1) : MoveHighlight(from);
  return false;
}

bool PickerRun::KeyLeft() {
  if (current_ <= 1) return false;
  const int from = current_;
  --current_;
  current_ < first_shown_ ? ScrollRows(-1) : MoveHighlight(from);
  return false;
}

bool PickerRun::MouseRight() {
  if (AtRightEnd(current_) || current_ >= last_shown_) return false;
  ++current_;
  MoveHighlight(current_ - 1);
  return false;
}

bool PickerRun::MouseLeft() {
  if (AtLeftEnd(current_)) return false;
  --current_;
  MoveHighlight(current_ + 1);
  return false;
}

bool PickerRun::KeyHome() {
  if (!detailed_) {
    if (AtLeftEnd(current_)) return false;
    const int from = current_;
    current_ = RowStart(current_);
    MoveHighlight(from);
    return false;
  }
  return KeyCtrlHome();
}

bool PickerRun::KeyEnd() {
  const int from = current_;
  if (!detailed_) {
    if (AtRightEnd(current_)) return false;
    current_ = std::min(current_ + columns_ - current_ % columns_, last_shown_);
    MoveHighlight(from);
    return false;
  }
  current_ = Count();
  if (current_ > last_shown_) {
    EndViewAtLast();
    DrawList();
  } else {
    MoveHighlight(from);
  }
  return false;
}

bool PickerRun::KeyCtrlHome() {
  if (current_ <= 1) return false;
  const int from = current_;
  current_ = 1;
  if (first_shown_ != 1) {
    first_shown_ = 1;
    SetVisibleEnd();
    DrawList();
  } else {
    MoveHighlight(from);
  }
  return false;
}

bool PickerRun::KeyCtrlEnd() {
  if (current_ >= Count()) return false;
  const int from = current_;
  current_ = Count();
  if (last_shown_ != Count()) {
    EndViewAtLast();
    DrawList();
  } else {
    MoveHighlight(from);
  }
  return false;
}

bool PickerRun::KeyPgUp() {
  if (current_ <= 1) return false;
  if (first_shown_ > 1) first_shown_ = std::max(1, first_shown_ - Page());
  SetVisibleEnd();
  current_ = std::max(1, current_ - Page());
  DrawList();
  return false;
}

bool PickerRun::KeyPgDn() {
  if (current_ >= Count()) return false;
  if (last_shown_ == Count()) {
    const int from = current_;
    current_ = last_shown_;
    MoveHighlight(from);
    return false;
  }
  first_shown_ += Page();
  last_shown_ += Page();
  current_ += Page();
  if (last_shown_ > Count()) {
    EndViewAtLast();
    while (current_ < first_shown_) current_ += columns_;
    if (current_ > last_shown_) current_ = last_shown_;
  }
  DrawList();
  return false;
}

bool PickerRun::KeySpace() {
  if (!set_.ViewSwitchAllowed) return false;
  detailed_ = !detailed_;
  columns_ = Columns();
  screen_.CopyToScreen(copy_, cells_);
  Geometry();
  first_shown_ = (current_ - 1) / Page() * Page() + 1;
  last_shown_ = first_shown_ + Page() - 1;
  if (last_shown_ > Count()) {
    last_shown_ = Count();
    if (Count() >= Page()) EndViewAtLast();
  }
  DrawFrame();
  DrawPathLine();
  DrawList();
  return false;
}

bool PickerRun::Choose() {
  const DirEntry& e = entries_[static_cast<std::size_t>(current_ - 1)];
  if (!IsDirectory(e)) {
    result_ = dir_ + e.RealName;
    return true;
  }
  const std::string next = e.RealName == ".." ? ParentDirectory(dir_) : dir_ + e.RealName + "/";
  if (set_.ReturnDirectories) {
    result_ = next.size() > 1 ? next.substr(0, next.size() - 1) : next;
    return true;
  }
  dir_ = next;
  ReadDirectory();
  return false;
}

bool PickerRun::Escape() {
  code_ = kPickerEscaped;
  result_.clear();
  return true;
}

void PickerRun::Finish(std::string& resultName) {
  if (set_.RestoreScreen) screen_.CopyToScreen(copy_, cells_);
  screen_.MoveCursor(cursor_col_, cursor_row_);
  screen_.SetCursorShape(cursor_top_, cursor_bottom_);
  std::vector<DirEntry>().swap(entries_);
  std::vector<Cell>().swap(copy_);
  resultName = result_;
}

}  // namespace

DirEntry MakeDirEntry(const DirSearchResult& found, int index) {
  DirEntry e;
  e.RealName = found.name;
  e.EntrySize = found.size;
  e.EntryStamp = found.stamp;
  e.EntryAttr = found.attr;
  e.EntryIndex = index;
  const std::string name = Utf8ToCp437(found.name);
  if (name == "..") {
    e.EntryName = name;
    return e;
  }
  const std::size_t point = name.find('.');
  e.EntryName = name.substr(0, std::min<std::size_t>(point, 8));
  if (point != std::string::npos) e.EntryExt = name.substr(point + 1, 3);
  return e;
}

std::string ShownName(const DirEntry& entry) {
  std::string name = Utf8ToCp437(entry.RealName);
  if (static_cast<int>(name.size()) > kShownWidth) {
    name.resize(kShownWidth);
    name.back() = kCutMark;
  }
  return name;
}

std::string EntryText(const DirEntry& entry, bool detailed) {
  return detailed ? DetailedText(entry) : FitLeft(ShownName(entry), kShownWidth, ' ');
}

void PickFile(Widgets& w, std::string& resultName, std::string_view mask,
              std::int16_t& resultCode) {
  PickerRun run(w);
  resultCode = run.Run(mask, resultName);
}

}  // namespace quarnel
