// One capture log analysed on the screen: the analysis window with its bar and title, the
// log merged into the current database, and the totals screen that waits for a key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_file.h"
#include "ui/session.h"

namespace quarnel {

// AnalyseLog (analyse_log.h) of the open log into s.Database, open under its exclusive
// lock, keeping s.Stats running, under the analysis window; returns after the key on the
// totals screen with its window removed. The log stays open. `name` is the log's path as
// the file picker gave it.
void ParseCaptureLog(Session& s, TextFile& log, const std::string& name);

// The totals' line count: right-aligned in at least 6 columns and written in full, however
// large; from column 59, a count of more than eight digits runs over the window's frame.
std::string LinesParsedText(std::uint64_t lines);

// "[ Parsing Data - NAME ]" in CP437; a name too long for the window's top line keeps its
// end after the character 17, so the title stays within columns 16..66.
std::string AnalysisTitle(std::string_view name);

}  // namespace quarnel
