// The screen idioms every dialog shares: the work area (rows 2 to 19) and its rows, the
// header line's text, the hint row and the wait for any key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "database/map_ref_entry.h"
#include "screen/screen.h"

namespace quarnel {

inline constexpr int kHintRow = 19;

// Rows 2 to 19, columns 2 to 79, blanked white on blue: the work area and the header line.
void ClearWorkArea(Screen& screen);
// Row 2, the header line, blanked white on blue.
void BlankHeaderLine(Screen& screen);

// "Current Database:NAME.DAT     Description:..." of the entry: its name without trailing
// spaces, its description as stored.
std::string CurrentDatabaseText(const MapRefEntry& entry);

// A hint for the player, centred on row 19, black on light grey.
void ShowHint(Screen& screen, std::string_view hint);
// The hint erased: `width` spaces centred on row 19, on blue.
void EraseHint(Screen& screen, std::size_t width = 74, Colour fore = kBlack);

// Waits for one key with ReadRawKey; an extended key's scan code is taken too, so that it
// is not left for whoever reads keys next.
void WaitForAnyKey(Screen& screen);

}  // namespace quarnel
