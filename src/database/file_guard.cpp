#include "database/file_guard.h"

#include "platform/record_file.h"
#include "platform/runtime_error.h"
#include "platform/text.h"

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

bool IsUsableDatabaseName(const std::string& name) {
  const std::string trimmed = TrimTrailing(name);
  return !trimmed.empty() && trimmed.find('/') == std::string::npos;
}

}  // namespace quarnel
