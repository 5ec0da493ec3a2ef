// The full-screen frame of the program: the title, the separator and the summary panel's
// labels (ui/summary_panel.h fills in the numbers).
#pragma once

#include <string_view>

#include "platform/version.h"
#include "screen/screen.h"

namespace quarnel {

inline constexpr std::string_view kTitle = kTitleText;

// Opens the frame window over the whole screen (it saves the screen found at start) and
// writes the title, the separator and the panel's labels.
void DrawTitleFrame(Screen& screen);

}  // namespace quarnel
