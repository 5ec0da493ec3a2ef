#include "commands/command_output.h"

#include <cstdio>
#include <string>

#include "platform/runtime_error.h"

namespace quarnel {

void WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void WriteJson(CommandJson&& document) {
  WriteOut(JsonText(std::move(document)));
}

void WriteNote(std::string_view text) {
  const std::string shown = PrintableName(std::string(text));
  std::fprintf(stderr, "quarnel: %s\n", shown.c_str());
}

bool FinishOutput() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

}  // namespace quarnel
