#include "commands/command_output.h"

#include <cstdio>
#include <string>

namespace quarnel {

void WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void WriteJson(CommandJson&& document) {
  WriteOut(JsonText(std::move(document)));
}

void WriteNote(std::string_view text) {
  std::fprintf(stderr, "quarnel: %.*s\n", static_cast<int>(text.size()), text.data());
}

bool FinishOutput() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

}  // namespace quarnel
