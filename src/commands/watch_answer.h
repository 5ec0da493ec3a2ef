// Answers that stay current (--watch): the command answers once, then again whenever its
// database file changes, until SIGINT, SIGTERM, SIGHUP or SIGQUIT ends it with status
// 128 + the signal's number. On a terminal each answer takes the place of the one before
// (the cursor moved up over it and the rest of the screen erased, or the screen cleared
// when the terminal's width changed in between); to a file or a pipe each answer follows
// the one before and is flushed at once, so a JSON answer is one document per line that a
// reader takes as it comes. A change that leaves the answer as it was writes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command.h"

namespace CLI {
class App;
}

namespace quarnel {

// Adds the --watch flag of a command that can keep its answer current.
void AddWatchFlag(CLI::App* command, bool& watch);

// What a terminal is sent to show one answer in place of the one before.
class AnswerRedraw {
 public:
  // The bytes for `answer` (ended with a line feed when it had none) on a terminal
  // `columns` wide, after whatever this redraw gave before.
  std::string Next(std::string_view answer, int columns);

 private:
  int rows_ = 0;  // the rows the last answer took, its wrapped lines counted
  int columns_ = 0;
};

// Runs `answer` into a fresh output each time, as described above; returns only with a
// status that is no answer, or by an exception. A classic database kept locked by a long
// writer is waited for again rather than ending the watch.
int WatchAnswer(const CommandContext& context, CommandOutput& out,
                const std::function<int(CommandOutput&)>& answer);

}  // namespace quarnel
