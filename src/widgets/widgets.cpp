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
    s.ListBoxFore = kWhite, s.ListBoxBack = kBlack;
    s.ListTextFore = kLightGray, s.ListTextBack = kBlack;
    s.ListSelFore = kWhite, s.ListSelBack = kBlack;
  }
  s.EndKeys.set(kEnter);
  s.TagKeys.set(kSpace);
  w.pick_list = std::move(s);
}

void ResetFilePickerSettings(Widgets& w) {
  FilePickerSettings s;
  if (w.screen.IsMonochrome()) {
    s.PickerBoxFore = kWhite, s.PickerBoxBack = kBlack;
    s.DirFore = kLightGray;
    s.PickerSelFore = kBlack, s.PickerSelBack = kLightGray;
  }
  w.file_picker = s;
  w.screen.SetMouseSlack(3);
}

void ResetFieldSettings(Widgets& w) {
  FieldSettings s;
  s.FieldEndKeys.set(kEnter);
  w.fields = s;
}

}  // namespace quarnel
