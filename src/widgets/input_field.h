// Input fields and the yes/no question. Each shows a prompt, optionally in a framed box,
// and a field of fixed length; what they draw stays on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "widgets/widgets.h"

namespace quarnel {

// text: in, the starting value; out, the edited text on Enter, unchanged on Escape.
void ReadText(Widgets& w, int col, int row, int length, std::string_view prompt, int box_style,
              std::string& text);
// The same, in capitals: text is made capitals at once, even when the entry is abandoned.
void ReadUpperText(Widgets& w, int col, int row, int length, std::string_view prompt, int box_style,
                   std::string& text);
// A one-character Y/N field starting from answer; answer becomes true exactly when the
// field ends holding "Y".
void AskYesNo(Widgets& w, int col, int row, std::string_view prompt, int box_style, bool& answer);

}  // namespace quarnel
