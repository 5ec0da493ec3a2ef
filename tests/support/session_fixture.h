// A session on a scripted terminal that keeps every screen, working in a scratch directory
// of its own, and ways to read back what the program showed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/database_files.h"
#include "support/scratch_dir.h"
#include "support/terminal_harness.h"
#include "ui/catalogue.h"
#include "ui/session.h"

namespace quarnel::test {

// What stands on the row where PutCentred would put an ASCII text of that length.
std::string CentredText(const Screen& screen, int row, const std::string& ascii);

// What the progress window titled `title` showed: the most blocks its bar ever held, and
// whether every block stood in columns 16 onwards of row 7, light red on blue.
struct ProgressSeen {
  int frames = 0;       // screens that showed the window
  int appearances = 0;  // times it opened: runs of such screens
  int most_blocks = 0;
  bool blocks_in_place = true;
  bool title_white_on_black = true;
};
ProgressSeen WatchProgress(const std::vector<std::vector<Cell>>& frames, const std::string& title);

// The summary panel's four rows (columns 2 to 79) as the screen shows them, and as
// ShowSummaryNumbers shows `stats` on a screen of its own.
std::string PanelText(const Screen& screen);
std::string PanelTextOf(const DatabaseStats& stats);

struct SessionTest : ::testing::Test, WidgetsHarness<FrameRecorder> {
  // The catalogue list as the shell sets it up.
  SessionTest() { SetUpCatalogueList(w.pick_list); }

  ScratchWorkDir dir;
  Session s{screen, w};
};

}  // namespace quarnel::test
