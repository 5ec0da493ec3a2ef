// What scenario tests run the screen and the widgets on: a scripted terminal with a Screen
// on it, and the Widgets on that screen, to be used as a fixture's base or on their own;
// and scripted terminals that keep every screen they were shown, so that a test can look
// at windows that are gone before the next key.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "screen/screen.h"
#include "screen/scripted_terminal.h"
#include "widgets/widgets.h"

namespace quarnel::test {

// Keeps a copy of every presented screen in `frames`.
class RecordingTerminal : public ScriptedTerminal {
 public:
  using ScriptedTerminal::ScriptedTerminal;
  void Present(std::span<const Cell> cells, int columns, int rows,
               const CursorView& cursor) override {
    frames.emplace_back(cells.begin(), cells.end());
    ScriptedTerminal::Present(cells, columns, rows, cursor);
  }
  std::vector<std::vector<Cell>> frames;
};

// Each clock reading moves virtual time on by 40 ms, so that every PresentSoon of long
// work presents, and each presented screen is kept.
class FrameRecorder : public RecordingTerminal {
 public:
  using RecordingTerminal::RecordingTerminal;
  std::int64_t NowMs() override {
    AdvanceTime(40);
    return RecordingTerminal::NowMs();
  }
};

// A kept screen of 80 columns read back, 1-based like the screen.
Cell FrameCell(const std::vector<Cell>& frame, int col, int row);
std::string FrameText(const std::vector<Cell>& frame, int row, int col1, int col2);

// A terminal of the given kind, with or without colours and a mouse, and a Screen on it.
template <typename TerminalKind = ScriptedTerminal>
struct ScreenHarness {
  explicit ScreenHarness(bool colours = true, bool mouse = true) : term(colours, mouse) {}
  TerminalKind term;
  Screen screen{term};
};

// The same with a memory gauge and the Widgets on the screen, `w` as the widgets' functions
// call them.
template <typename TerminalKind = ScriptedTerminal, typename Gauge = MemoryGauge>
struct WidgetsHarness : ScreenHarness<TerminalKind> {
  using ScreenHarness<TerminalKind>::ScreenHarness;
  Gauge memory;
  Widgets w{this->screen, memory};
};

}  // namespace quarnel::test
