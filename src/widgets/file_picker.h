// The file picker: a directory browser with a detailed and a wide view. It lists
// directories first, then files, lets the user climb and descend, and returns the chosen
// file's full path. It composes paths itself and never changes the process's current
// directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/directory.h"
#include "widgets/widgets.h"

namespace quarnel {

// Result codes.
inline constexpr std::int16_t kPickedFile = 0;
inline constexpr std::int16_t kPickerEscaped = 1;
inline constexpr std::int16_t kPickerNoMemory = 2;
inline constexpr std::int16_t kPickerNoEntries = 3;
inline constexpr std::int16_t kPickerNoDirectory = 99;

// One listed directory entry. EntryName and EntryExt are the 8.3 split of the name (CP437,
// at the first point, at most 8 and 3 characters; ".." whole); RealName is the name as
// the system has it, and every path the picker builds uses it.
struct DirEntry {
  std::string EntryName;
  std::string EntryExt;
  std::int32_t EntrySize = 0;
  std::uint32_t EntryStamp = 0;  // DOS packed
  std::uint8_t EntryAttr = 0;
  int EntryIndex = 0;  // position in the list, from 1
  std::string RealName;
};

DirEntry MakeDirEntry(const DirSearchResult& found, int index);

// The name as shown: the real name in CP437 (a character without a glyph as "?"); a name
// longer than 12 characters shows its first 11 and the mark 175 (») to say it was cut.
std::string ShownName(const DirEntry& entry);

// The text of an entry: the shown name fitted to 12 characters in the wide view; in the
// detailed view 51 characters of name, size or "<DIR>", date, 12-hour time and the
// attribute letters R, H, S and A.
std::string EntryText(const DirEntry& entry, bool detailed);

// Lets the user choose a file matching mask (a pattern, optionally preceded by a
// directory ending in "/"; a relative directory is taken from the current one).
// resultName receives the chosen full path with code 0, else the empty text.
void PickFile(Widgets& w, std::string& resultName, std::string_view mask, std::int16_t& resultCode);

}  // namespace quarnel
