// The progress windows as the terminal sees them.
#include "ui/progress_window.h"

#include <gtest/gtest.h>

#include "support/session_fixture.h"
#include "ui/open_database.h"

namespace quarnel {
namespace {

using test::WatchProgress;

// On a real terminal creating or compiling a database takes well under a frame, so the bar
// never reaches the terminal as it fills; the window is still shown once, whole, with its
// title and its full bar, before it goes. Here time stands still: no step of the bar is
// presented on its own.
TEST(ProgressWindowTest, AWindowOverWithinOneFrameIsShownOnceWhole) {
  test::WidgetsHarness<test::RecordingTerminal> h;
  test::ScratchWorkDir dir;
  Session s(h.screen, h.w);
  s.CurrentEntry = test::Entry("ALPHA", "Test");
  OpenCurrentDatabase(s);  // created
  CloseCurrentDatabase(s);
  OpenCurrentDatabase(s);  // compiled
  for (const char* title :
       {"[ Creating Database - ALPHA.DAT ]", "[ Compiling Database Stats - ALPHA.DAT ]"}) {
    SCOPED_TRACE(title);
    const auto progress = WatchProgress(h.term.frames, title);
    EXPECT_EQ(progress.appearances, 1);
    EXPECT_EQ(progress.frames, 1);
    EXPECT_EQ(progress.most_blocks, 50);
    EXPECT_TRUE(progress.blocks_in_place);
    EXPECT_TRUE(progress.title_white_on_black);
  }
  EXPECT_EQ(h.screen.WindowDepth(), 0);
}

}  // namespace
}  // namespace quarnel
