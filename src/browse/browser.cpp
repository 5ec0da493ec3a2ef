#include "browse/browser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "platform/cp437.h"
#include "platform/file_lock.h"
#include "platform/text.h"
#include "ui/lock_notice.h"

namespace quarnel {

namespace {

constexpr int kListRows = 16;
constexpr int kTopRow = 3;      // the row of entry 1
constexpr int kBottomRow = 18;  // the row of entry 16
constexpr int kPageSteps = 15;
constexpr int kNone = -1;  // an entry whose row is blank

constexpr int kFirstRecord = 0;
constexpr int kLastRecord = kSectorCount - 1;

class SectorBrowser {
 public:
  SectorBrowser(Screen& screen, const SectorReader& read) : screen_(screen), read_(read) {
    ListedSectors.fill(kNone);
  }

  void Run(std::int32_t complete_sectors);

 private:
  enum class Direction { TowardEnd, TowardBeginning };

  bool FindCompleteSector(Direction direction);
  void StepDown();
  void StepUp();
  void DrawSectorRow(bool at_top, int record);
  // The list moves up one row and `record` comes in on row 18.
  void ScrollInAtBottom(int record);

  // The keys, each built from the single steps.
  void KeyUp() {
    if (top_cursor_ > kFirstRecord) StepUp();
  }
  void KeyDown() { StepDown(); }
  void KeyPgUp() {
    for (int i = 0; i < kPageSteps; ++i) KeyUp();
  }
  void KeyPgDn() {
    for (int i = 0; i < kPageSteps; ++i) StepDown();
  }
  void KeyHome() {
    // The bottom cursor is never above 3999, so this reaches the first complete sector from
    // anywhere; steps at the top do nothing.
    for (int i = bottom_cursor_; i >= 1; --i) KeyUp();
  }
  void KeyEnd() {
    if (top_cursor_ > kSectorCount) return;
    for (int i = kSectorCount + 1 - top_cursor_; i > 0; --i) StepDown();
  }

  struct KeyAction {
    std::uint8_t code;
    void (SectorBrowser::*action)();
  };
  // ReadRawKey codes: the scan codes of the extended keys, which the capitals G, H, I, O, P
  // and Q share, so those letters act like the keys.
  static constexpr std::array<KeyAction, 6> kKeys{{
      {kScanUp, &SectorBrowser::KeyUp},
      {kScanDown, &SectorBrowser::KeyDown},
      {kScanPgUp, &SectorBrowser::KeyPgUp},
      {kScanPgDn, &SectorBrowser::KeyPgDn},
      {kScanHome, &SectorBrowser::KeyHome},
      {kScanEnd, &SectorBrowser::KeyEnd},
  }};

  Screen& screen_;
  const SectorReader& read_;

  // The records on the list rows: entry k (0-based here) on row k + 3, kNone where the row
  // is blank. A first listing shorter than 16 fills the lowest rows.
  std::array<int, kListRows> ListedSectors{};
  int bottom_cursor_ = kFirstRecord - 1;  // the last listed record; scans toward the end from here
  int bottom_limit_ = kLastRecord;        // the last record a scan toward the end may read
  int top_cursor_ = kLastRecord + 1;      // the first listed record; scans back from here
  int top_limit_ = kFirstRecord;          // the last record a scan toward the beginning may read
  int row_count_ = 0;                     // rows filled by the first listing
  SectorRecord found_;                    // the record the last scan read
};

void SectorBrowser::Run(std::int32_t complete_sectors) {
  screen_.PushWindow({2, 2, 79, 19}, kLightBlue, kBlack, 1);
  screen_.PutCentred(2, kWhite, kBlack, "[ Sector Browse ]");
  screen_.PutText(3, 19, kYellow, kBlack,
                  "[Sctr] [Type] [Port Name      ] [----------------- Warps ---------------]");

  while (row_count_ < kListRows && row_count_ < complete_sectors) {
    if (!FindCompleteSector(Direction::TowardEnd)) break;
    ScrollInAtBottom(bottom_cursor_);
    ++row_count_;
  }
  if (row_count_ > 0) {
    top_cursor_ = ListedSectors[static_cast<std::size_t>(kListRows - row_count_)];
    top_limit_ = top_cursor_;  // the first complete record: nothing lies above it
  }

  for (std::uint8_t code = screen_.ReadRawKey(); code != kEscape; code = screen_.ReadRawKey()) {
    for (const KeyAction& key : kKeys)
      if (key.code == code) (this->*key.action)();
  }
  screen_.PopWindow();
}

bool SectorBrowser::FindCompleteSector(Direction direction) {
  const bool toward_end = direction == Direction::TowardEnd;
  int& cursor = toward_end ? bottom_cursor_ : top_cursor_;
  int& limit = toward_end ? bottom_limit_ : top_limit_;
  const int step = toward_end ? 1 : -1;
  // A cursor already on its limit has nothing left to read; this also keeps the first
  // listing from reading past the last record when the statistics promise more sectors
  // than the file holds.
  if (toward_end ? cursor >= limit : cursor <= limit) return false;
  const int start = cursor;
  for (;;) {
    cursor += step;
    found_ = read_(cursor);
    if (IsComplete(found_)) return true;
    if (cursor == limit) {
      // Nothing more in this direction: from now on a scan reads one record and ends.
      cursor = start;
      limit = start + step;
      return false;
    }
  }
}

void SectorBrowser::ScrollInAtBottom(int record) {
  screen_.MoveBlock({3, kTopRow + 1, 78, kBottomRow}, 3, kTopRow);
  DrawSectorRow(false, record);
  std::shift_left(ListedSectors.begin(), ListedSectors.end(), 1);
  ListedSectors.back() = record;
}

void SectorBrowser::StepDown() {
  if (bottom_cursor_ >= bottom_limit_) return;
  if (!FindCompleteSector(Direction::TowardEnd)) return;
  ScrollInAtBottom(bottom_cursor_);
  // The uppermost listed record; on a list that is not yet full that is still the first.
  for (int record : ListedSectors)
    if (record != kNone) {
      top_cursor_ = record;
      break;
    }
}

void SectorBrowser::StepUp() {
  if (top_cursor_ <= top_limit_) return;
  if (!FindCompleteSector(Direction::TowardBeginning)) return;
  screen_.MoveBlock({3, kTopRow, 78, kBottomRow - 1}, 3, kTopRow + 1);
  DrawSectorRow(true, top_cursor_);
  std::shift_right(ListedSectors.begin(), ListedSectors.end(), 1);
  ListedSectors.front() = top_cursor_;
  bottom_cursor_ = ListedSectors.back();
}

void SectorBrowser::DrawSectorRow(bool at_top, int record) {
  const int row = at_top ? kTopRow : kBottomRow;
  const SectorRecord& r = found_;
  const bool has_port = r.PortClass < kNoPortClass;
  const int colour = !has_port ? kLightGray : r.PortClass == 0 ? kLightRed : kWhite;

  std::string text = NumText(record + 1, 5);
  if (has_port)
    text += " · "_cp.str() + NumText(r.PortClass, 2) + "   · "_cp.str();
  else
    text += " ·      · "_cp.str();
  // Every record this program writes holds 15 characters; a shorter name from elsewhere is
  // padded so that the columns after it stay in place.
  text += FitLeft(r.PortName, static_cast<int>(kPortNameCapacity), ' ');
  text += " · "_cp.str();
  screen_.PutText(3, row, colour, kBlack, text);

  // Warp slot i (1 to 7) stands in the 4 columns from 29 + 7 i. The seventh would run past
  // the frame there, so a row with a seventh warp ends in it instead of the closing dot:
  // the seventh in columns 75 to 78 and the sixth one column to the left, at 70 to 73, so
  // that a space always parts them.
  const bool seventh = r.Warps[6] > 0;
  for (int i = 1; i <= 6; ++i) {
    const std::int16_t warp = r.Warps[static_cast<std::size_t>(i - 1)];
    if (warp <= 0) continue;
    const int col = 29 + 7 * i - (seventh && i == 6 ? 1 : 0);
    screen_.PutText(col, row, colour, kBlack, NumText(warp, 4));
  }
  if (seventh) {
    const std::string last = NumText(r.Warps[6], 4);
    screen_.PutText(79 - static_cast<int>(last.size()), row, colour, kBlack, last);
  } else {
    screen_.PutText(76, row, colour, kBlack, "·"_cp);
  }
}

}  // namespace

void BrowseSectors(Screen& screen, std::int32_t complete_sectors, const SectorReader& read) {
  SectorBrowser browser(screen, read);
  browser.Run(complete_sectors);
}

void BrowseSectors(Session& s) {
  // Read under a shared lock: another program's analysis or join waits until the browser
  // is left, and one that is writing now keeps the browser closed.
  const FileLock lock = LockOrNotice(s.screen, s.Database, LockKind::Shared, kDatabaseInUseNotice);
  if (!lock.held()) return;
  BrowseSectors(s.screen, s.Stats.SectorsWithAllInfo, [&s](int record) {
    SectorBytes bytes{};
    s.Database.Read(record, bytes);
    return DecodeSectorRecord(bytes);
  });
}

}  // namespace quarnel
