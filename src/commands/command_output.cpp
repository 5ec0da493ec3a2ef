#include "commands/command_output.h"

#include <cstdio>
#include <string>

#include "platform/runtime_error.h"
#include "platform/standard_streams.h"

namespace quarnel {

void CommandOutput::WriteJson(CommandJson&& document) {
  Write(JsonText(std::move(document)));
}

void StandardOutput::Write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
    ThrowRuntimeError(kDiskWriteError, "standard output");
}

void StandardOutput::Finish() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
    ThrowRuntimeError(kDiskWriteError, "standard output");
}

std::optional<int> StandardOutput::TerminalColumns() const {
  return StandardOutputColumns();
}

void WriteNote(std::string_view text) {
  const std::string shown = PrintableName(std::string(text));
  std::fprintf(stderr, "quarnel: %s\n", shown.c_str());
}

}  // namespace quarnel
