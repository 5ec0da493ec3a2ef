#include "capture/capture_loop.h"

namespace quarnel {

// Not built yet: the capture-log analysis lands with its own change.
void AnalyzeCaptureLogs(Session&) {}

}  // namespace quarnel
