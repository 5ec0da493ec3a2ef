#include "commands/command_output.h"

#include <cstdio>
#include <string>

namespace quarnel {

void WriteOut(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void WriteJson(const nlohmann::json& document) {
  WriteOut(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

void WriteNote(std::string_view text) {
  std::fprintf(stderr, "quarnel: %.*s\n", static_cast<int>(text.size()), text.data());
}

bool FinishOutput() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

}  // namespace quarnel
