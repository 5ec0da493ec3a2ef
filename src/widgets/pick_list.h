// The pick list: texts in a framed box, one per row, with a highlight bar, scrolling and
// tags. It draws straight onto the screen; the caller clears the area afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/widgets.h"

namespace quarnel {

// Shows items[0 .. count-1] (each of at most `width` characters; at most 80 used) and runs
// until an end key or Escape; the results are left in w.pick_results.
void PickList(Widgets& w, const std::vector<std::string>& items, std::uint8_t width,
              std::uint8_t count);

}  // namespace quarnel
