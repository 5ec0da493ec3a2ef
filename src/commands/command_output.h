// Where the commands' answers go: standard output, text as it is and JSON as one compact
// document on a line of its own.
#pragma once

#include <string_view>

#include "commands/command_json.h"

namespace quarnel {

void WriteOut(std::string_view text);
// The document as JsonText writes it, the document used up.
void WriteJson(CommandJson&& document);
// A message for the person at the terminal, on standard error: "quarnel: TEXT", every byte
// a terminal could take as a control code shown as \xNN. Every message of the commands
// goes out through here.
void WriteNote(std::string_view text);
// Flushes standard output; false when what was written did not all arrive.
bool FinishOutput();

}  // namespace quarnel
