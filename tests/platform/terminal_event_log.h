// The events a TerminalStream reports, written down as short texts so that tests compare
// them as lists: "T:text" (adjacent text joined), "X:1b" (a control, in hexadecimal),
// "E:(B" (an escape sequence: intermediates and final), "C:?|1,,3| |q" (a control sequence:
// leader, parameters with an empty one missing, intermediates, final), "O:0;title" (an OSC
// string) and "D:1;2|ab" (a DCS as written: its header, here with the final "|", then its
// data).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_stream.h"

namespace quarnel::testing {

inline std::string ParamText(const TerminalSequence& s, char separator) {
  std::string text;
  for (std::size_t i = 0; i < s.ParamCount; ++i) {
    if (i > 0) text += separator;
    if (s.Params[i] != TerminalSequence::kMissing) text += std::to_string(s.Params[i]);
  }
  return text;
}

inline std::string Hex(unsigned char byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", byte);
  return text;
}

class TerminalEventLog : public TerminalEvents {
 public:
  std::vector<std::string> events;

  void Print(std::string_view text) override {
    if (!events.empty() && events.back().starts_with("T:"))
      events.back() += text;
    else
      events.push_back("T:" + std::string(text));
  }
  void Execute(unsigned char control) override { events.push_back("X:" + Hex(control)); }
  void EscDispatch(const TerminalSequence& s) override {
    events.push_back("E:" + std::string(s.IntermediateText()) + s.Final);
  }
  void CsiDispatch(const TerminalSequence& s) override {
    events.push_back("C:" + std::string(s.Leader ? 1 : 0, s.Leader) + "|" + ParamText(s, ',') +
                     "|" + std::string(s.IntermediateText()) + "|" + s.Final);
  }
  void OscStart() override { string_ = "O:"; }
  void OscPut(std::string_view bytes) override { string_ += bytes; }
  void OscEnd() override { events.push_back(string_); }
  void DcsHook(const TerminalSequence& s) override {
    string_ = "D:" + std::string(s.Leader ? 1 : 0, s.Leader) + ParamText(s, ';') +
              std::string(s.IntermediateText()) + s.Final;
  }
  void DcsPut(std::string_view bytes) override { string_ += bytes; }
  void DcsUnhook() override { events.push_back(string_); }

 private:
  std::string string_;
};

}  // namespace quarnel::testing
