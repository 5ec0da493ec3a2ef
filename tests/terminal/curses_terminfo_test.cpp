// What terminfo says of a terminal type, asked before curses starts.
#include "terminal/curses_terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quarnel {
namespace {

// Sets TERM for one check and puts it back afterwards.
class TermVariable {
 public:
  explicit TermVariable(const char* value) {
    if (const char* was = std::getenv("TERM")) saved_ = was;
    setenv("TERM", value, 1);
  }
  ~TermVariable() {
    if (saved_)
      setenv("TERM", saved_->c_str(), 1);
    else
      unsetenv("TERM");
  }
  TermVariable(const TermVariable&) = delete;
  TermVariable& operator=(const TermVariable&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(AskTerminfoTest, TellsAUsableTypeFromAnUnknownOneAndOneThatCannotPlaceTheCursor) {
  const struct {
    const char* term;
    TerminalTypeAnswer answer;
  } cases[] = {
      {"xterm", TerminalTypeAnswer::Usable},
      {"linux", TerminalTypeAnswer::Usable},
      {"vt100", TerminalTypeAnswer::Usable},
      {"dumb", TerminalTypeAnswer::NoCursorAddressing},
      {"no-such-terminal", TerminalTypeAnswer::Unknown},
      {"", TerminalTypeAnswer::Unknown},
  };
  for (const auto& c : cases) {
    TermVariable term(c.term);
    EXPECT_EQ(AskTerminfo(), c.answer) << "TERM=" << c.term;
  }
}

}  // namespace
}  // namespace quarnel
