#include "platform/standard_streams.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace quarnel {

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

std::optional<int> StandardOutputColumns() {
  if (isatty(STDOUT_FILENO) != 1) return std::nullopt;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

}  // namespace quarnel
