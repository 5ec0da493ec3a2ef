#include "database/file_guard.h"

#include "platform/record_file.h"
#include "platform/runtime_error.h"

namespace quarnel {

void CheckReplaceable(const std::string& name) {
  RecordFile probe(1);
  try {
    probe.Open(name);
  } catch (const RuntimeError& e) {
    if (e.code() == kFileNotFound) return;
    throw;
  }
  probe.Close();
}

}  // namespace quarnel
