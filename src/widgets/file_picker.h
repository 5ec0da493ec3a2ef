// The file picker: a directory browser with a detailed and a wide view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "widgets/widgets.h"

namespace quarnel {

// Result codes.
inline constexpr std::int16_t kPickedFile = 0;
inline constexpr std::int16_t kPickerEscaped = 1;
inline constexpr std::int16_t kPickerNoMemory = 2;
inline constexpr std::int16_t kPickerNoEntries = 3;
inline constexpr std::int16_t kPickerNoDirectory = 99;

// Lets the user choose a file matching mask; resultName receives its full path (code 0)
// or the empty text.
void PickFile(Widgets& w, std::string& resultName, std::string_view mask,
              std::int16_t& resultCode);

}  // namespace quarnel
