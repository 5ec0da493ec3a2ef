// Where the commands' answers go: an output given to the command's run function (standard
// output in the program, a string in a test), text as it is and JSON as one compact
// document on a line of its own; and the messages for the person at the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commands/command_json.h"

namespace quarnel {

class CommandOutput {
 public:
  virtual ~CommandOutput() = default;
  // Each write is checked: what does not arrive is run-time error 101 on "standard output".
  virtual void Write(std::string_view text) = 0;
  // Sends on what is held back; checked as Write is.
  virtual void Finish() {}
  // The width of the terminal the output shows on, where an answer can be redrawn in
  // place; nullopt for a file, a pipe or memory.
  virtual std::optional<int> TerminalColumns() const { return std::nullopt; }
  // The document as JsonText writes it, the document used up.
  void WriteJson(CommandJson&& document);
};

// The process's standard output.
class StandardOutput final : public CommandOutput {
 public:
  void Write(std::string_view text) override;
  void Finish() override;
  std::optional<int> TerminalColumns() const override;
};

// The answer kept in memory, for a command run inside a test.
class TextOutput final : public CommandOutput {
 public:
  void Write(std::string_view text) override { text_ += text; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// A list as the answer: one JSON array of to_json(item), or a line of to_line(item) each.
template <class Items, class ToJson, class ToLine>
void WriteListAnswer(CommandOutput& out, bool json, const Items& items, ToJson to_json,
                     ToLine to_line) {
  if (json) {
    CommandJson answer = JsonArray(items.size());
    for (const auto& item : items) answer.push_back(to_json(item));
    out.WriteJson(std::move(answer));
  } else {
    std::string text;
    for (const auto& item : items) text += to_line(item) + "\n";
    out.Write(text);
  }
}

// A message for the person at the terminal, on standard error: "quarnel: TEXT", every byte
// a terminal could take as a control code shown as \xNN. Every message of the commands
// goes out through here.
void WriteNote(std::string_view text);

}  // namespace quarnel
