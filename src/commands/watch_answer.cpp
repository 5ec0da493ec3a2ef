#include "commands/watch_answer.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <utility>

#include "database/map_choice.h"
#include "platform/file_change_watch.h"
#include "platform/runtime_error.h"
#include "platform/signal_exit.h"

namespace quarnel {

namespace {

// Each wait is bounded so that it is never a wait without end; a timeout just waits again.
constexpr std::chrono::minutes kWaitSlice{1};

// The characters of a line of UTF-8: every byte but the continuation bytes.
int CharactersOf(std::string_view line) {
  int count = 0;
  for (const char c : line)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// The rows of a terminal `columns` wide the lines of `text` take. A line exactly as wide
// as the terminal takes one row: the terminal wraps only at the next character.
int RowsOf(std::string_view text, int columns) {
  int rows = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const int characters = CharactersOf(text.substr(0, end));
    rows += characters == 0 ? 1 : (characters + columns - 1) / columns;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return rows;
}

// The answer once a writer that kept the database locked through the open's own wait has
// let it go: a batch of a follow is short, a whole analysis may not be.
struct Answered {
  int Status;
  std::string Text;
};

Answered AnswerOutLocks(const std::function<int(CommandOutput&)>& answer) {
  for (;;) {
    try {
      // Each answer's documents go with it, however long the watch runs.
      const JsonArena arena;
      TextOutput answered;
      const int status = answer(answered);
      return {status, answered.Text()};
    } catch (const RuntimeError& e) {
      if (e.code() != kLockViolation) throw;
    }
  }
}

}  // namespace

void AddWatchFlag(CLI::App* command, bool& watch) {
  command->add_flag("--watch", watch,
                    "Answer again whenever the database changes, until interrupted");
}

std::string AnswerRedraw::Next(std::string_view answer, int columns) {
  std::string bytes;
  if (rows_ > 0 && columns != columns_)
    bytes = "\x1b[H\x1b[2J";  // the old rows wrapped at another width: start afresh
  else if (rows_ > 0)
    bytes = "\r\x1b[" + std::to_string(rows_) + "A\x1b[J";
  bytes += answer;
  if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
  rows_ = RowsOf(answer, columns);
  columns_ = columns;
  return bytes;
}

int WatchAnswer(const CommandContext& context, CommandOutput& out,
                const std::function<int(CommandOutput&)>& answer) {
  // Watched before the first answer, so that a change made while it is read is not missed.
  FileChangeWatch watch(ChooseMapDatabase(context.Database).Path);
  const SignalExitHandlers handlers;
  AnswerRedraw redraw;
  std::optional<std::string> last;
  for (;;) {
    Answered answered = AnswerOutLocks(answer);
    if (answered.Status != kExitAnswer) {
      out.Write(answered.Text);
      return answered.Status;
    }
    if (answered.Text != last) {
      const std::optional<int> columns = out.TerminalColumns();
      out.Write(columns ? redraw.Next(answered.Text, *columns) : answered.Text);
      out.Finish();
      last = std::move(answered.Text);
    }
    while (watch.Wait(kWaitSlice) != WaitResult::kReady) {
    }
  }
}

}  // namespace quarnel
