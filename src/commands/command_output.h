// Where the commands' answers go: standard output, text as it is and JSON as one compact
// document on a line of its own.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace quarnel {

void WriteOut(std::string_view text);
// Bytes that are not UTF-8 (a log's name, say) come out as U+FFFD rather than failing.
void WriteJson(const nlohmann::json& document);
// A note for the person at the terminal, on standard error: "quarnel: TEXT".
void WriteNote(std::string_view text);
// Flushes standard output; false when what was written did not all arrive.
bool FinishOutput();

}  // namespace quarnel
