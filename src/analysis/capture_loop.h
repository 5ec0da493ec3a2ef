// Main-menu item 1: capture logs chosen in the file picker, analysed one after another.
#pragma once

#include "ui/session.h"

namespace quarnel {

// The picker with its hint, ParseCaptureLog for each chosen log, the summary after each;
// on leaving the picker the statistics are compiled afresh from the database file.
void AnalyseCaptureLogs(Session& s);

}  // namespace quarnel
