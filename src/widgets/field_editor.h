// The two steps the input fields share, open to tests: placing the prompt (with its
// optional box) and editing the field itself.
#pragma once

#include <string>
#include <string_view>

#include "widgets/widgets.h"

namespace quarnel {

enum class FieldKind { Text = 1, UpperText = 2, YesNo = 3 };

// Where the field ended up.
struct FieldPlace {
  int col = 0;
  int row = 0;
};

// Corrects the position, draws the box (box_style > 0) and the prompt, and says where the
// field of `length` cells goes. A boxed prompt beginning with "^" or "_" stands in the top
// or bottom frame line instead of in front of the field.
FieldPlace PlacePrompt(Widgets& w, int col, int row, std::string_view prompt, int length,
                       int box_style);

// Edits `text` in the field at (col, row) until an end key; text receives the result
// unless the entry was abandoned. Leaves the code of the last key in w.FieldEndKey.
void EditField(Widgets& w, int col, int row, int length, int fore, int back, FieldKind kind,
               std::string& text);

}  // namespace quarnel
