#include "platform/standard_streams.h"

#include <unistd.h>

namespace quarnel {

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

}  // namespace quarnel
