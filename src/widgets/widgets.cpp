// The widgets' settings records and their defaults. A colour display and a monochrome one
// differ only in some colours, so each reset starts from the colour defaults held in the
// struct initialisers and then overrides what the monochrome look changes.
#include "widgets/widgets.h"

#include <utility>

namespace quarnel {

Widgets::Widgets(Screen& screen_, const MemoryGauge& memory_) : screen(screen_), memory(memory_) {
  // The order the program has always used at start-up.
  ResetFieldSettings(*this);
  ResetFilePickerSettings(*this);
  ResetPickListSettings(*this);
}

void ResetPickListSettings(Widgets& w) {
  PickListSettings s;
  if (w.screen.IsMonochrome()) {
    s.ListBoxFore = 15, s.ListBoxBack = 0;
    s.ListTextFore = 7, s.ListTextBack = 0;
    s.ListSelFore = 15, s.ListSelBack = 0;
  }
  s.EndKeys.set(kEnter);
  s.TagKeys.set(kSpace);
  w.pickList = std::move(s);
}

void ResetFilePickerSettings(Widgets& w) {
  FilePickerSettings s;
  if (w.screen.IsMonochrome()) {
    s.PickerBoxFore = 15, s.PickerBoxBack = 0;
    s.DirFore = 7;
    s.PickerSelFore = 0, s.PickerSelBack = 7;
  }
  w.filePicker = s;
  w.screen.SetMouseSlack(3);
}

void ResetFieldSettings(Widgets& w) {
  FieldSettings s;
  s.FieldEndKeys.set(kEnter);
  w.fields = s;
}

}  // namespace quarnel
