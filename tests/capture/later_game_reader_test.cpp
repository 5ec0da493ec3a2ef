// The later game's screens read line by line into events: each kind of line with the events
// it must give, the ends of what is left open, and the caps on what one line can make grow.
#include "capture/later_game_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace quarnel::later_game {
namespace {

// The events of the lines, numbered from 1, read to the end of the log.
std::vector<Event> Read(const std::vector<std::string>& lines) {
  // One reader takes the whole log, because prompts, open displays and modes carry over from line
  // to line. The number is raised before each call, so the first line is 1 and an expected line
  // number can be counted straight off the test's list.
  LaterGameReader reader;
  std::uint64_t number = 0;
  for (const std::string& line : lines) reader.Line(line, ++number);
  // A display, report or plot still open after the last line becomes an event only here; without
  // this call the tests of logs that are cut short would find nothing.
  reader.Finish();
  // The events are copied out because the reader that holds them ends with this function.
  return {reader.Events().begin(), reader.Events().end()};
}

// Picks the events of one kind and keeps their order, so an index into the result counts that kind
// alone and not the events in between.
template <class T>
std::vector<T> Only(const std::vector<Event>& events) {
  std::vector<T> found;
  for (const Event& event : events)
    if (const T* one = std::get_if<T>(&event)) found.push_back(*one);
  return found;
}

// For logs that should give one event of kind T; events of other kinds are not counted against it.
// The check is an EXPECT because an ASSERT cannot stand in a function that returns a value, so T
// needs a default value to return when none was found, and the test then goes on with that.
template <class T>
T One(const std::vector<std::string>& lines) {
  const std::vector<T> found = Only<T>(Read(lines));
  EXPECT_EQ(found.size(), 1u);
  return found.empty() ? T{} : found.front();
}

// A minus sign is this file's shorthand for a sector in brackets: Warps({-578, 705}) gives sector
// 578 marked as unexplored and 705 unmarked. The sign is taken off before the cast, since the
// sector is stored unsigned.
std::vector<Warp> Warps(std::initializer_list<int> sectors) {
  std::vector<Warp> warps;
  for (const int sector : sectors)
    warps.push_back(Warp{static_cast<std::uint16_t>(sector < 0 ? -sector : sector), sector < 0});
  return warps;
}

// --- sector displays -------------------------------------------------------------------

TEST(LaterGameDisplay, ReadsEveryKeyedLineWithItsContinuations) {
  // The indented lines have no key of their own and belong to the key above them. Traders, Ships
  // and Mines each have one, and Ships also ends in spaces that must not reach the text.
  const SectorDisplay display = One<SectorDisplay>({
      "Sector  : 190 in The Federation.",
      "Beacon  : FedSpace, FedLaw Enforced",
      "Ports   : Stargate Alpha I, Class 9 (Special) (StarDock)",
      "Planets : (M) Terra",
      "Traders : Captain Zyrain, w/ 500 ftrs,",
      "           in Unidentified Ship (Merchant Cruiser)",
      "Ships   : Old Hulk [Owned by] Nobody, w/ 10 ftrs,",
      "           (Scout Marauder)   ",
      "Fighters: 1,200 (belong to Captain Zyrain) [Offensive]",
      "NavHaz  : 5% (Space Debris/Asteroids)",
      "Mines   : 10 (Type 1 Armid) (yours)",
      "           3 (Type 2 Limpet) (yours)",
      "Q-Cannon: 12 (Sector) 4 (Atmos)",
      "Warps to Sector(s) :  39 - 79 - 199 - 274 - 776 - 815",
  });
  EXPECT_EQ(display.Sector, 190);
  EXPECT_EQ(display.In, "The Federation");
  // A display carries the number of its Sector line, not of the warp line that completes it.
  EXPECT_EQ(display.Line, 1u);
  EXPECT_TRUE(display.HasWarpLine);
  EXPECT_FALSE(display.Unexplored);
  EXPECT_EQ(display.Warps, Warps({39, 79, 199, 274, 776, 815}));
  // A continuation is joined with a single space, whatever its indent was. The Sector and warp
  // lines are not in this list, as they have fields of their own.
  const std::vector<KeyedLine> lines = {
      {"Beacon", "FedSpace, FedLaw Enforced"},
      {"Ports", "Stargate Alpha I, Class 9 (Special) (StarDock)"},
      {"Planets", "(M) Terra"},
      {"Traders", "Captain Zyrain, w/ 500 ftrs, in Unidentified Ship (Merchant Cruiser)"},
      {"Ships", "Old Hulk [Owned by] Nobody, w/ 10 ftrs, (Scout Marauder)"},
      {"Fighters", "1,200 (belong to Captain Zyrain) [Offensive]"},
      {"NavHaz", "5% (Space Debris/Asteroids)"},
      {"Mines", "10 (Type 1 Armid) (yours) 3 (Type 2 Limpet) (yours)"},
      {"Q-Cannon", "12 (Sector) 4 (Atmos)"},
  };
  EXPECT_EQ(display.Lines, lines);
  // The fields below are read out of the same texts that stay in Lines, so one line shows up in
  // both places and the two must agree.
  EXPECT_EQ(display.Beacon, "FedSpace, FedLaw Enforced");
  EXPECT_EQ(display.Port, (PortInfo{"Stargate Alpha I", 9, "", true}));
  // The comma in 1,200 is a thousands separator. The round and square brackets come off the owner
  // and the stance.
  EXPECT_EQ(display.Fighters, (FighterInfo{1200, "belong to Captain Zyrain", "Offensive"}));
  EXPECT_EQ(display.NavHazPercent, 5);
  // Only the count that opens the line is taken: the 3 of the second type, joined on from the
  // continuation, is not added to the 10.
  EXPECT_EQ(display.Mines, 10);
  ASSERT_NE(display.Find("Planets"), nullptr);
  EXPECT_EQ(display.Find("Planets")->Text, "(M) Terra");
  EXPECT_EQ(display.Find("Sector"), nullptr);
}

// A key the reader has no field for is still stored, so a line of an unfamiliar kind is kept and
// does not end the display: the warp line after it still completes it.
TEST(LaterGameDisplay, KeepsAnUnknownKeyAsText) {
  const SectorDisplay display = One<SectorDisplay>({
      "Sector  : 7 in uncharted space.",
      "Wreckage: 3 derelicts",
      "Warps to Sector(s) :  8",
  });
  EXPECT_EQ(display.Lines, (std::vector<KeyedLine>{{"Wreckage", "3 derelicts"}}));
  EXPECT_EQ(display.In, "uncharted space");
}

TEST(LaterGameDisplay, MarksWarpsInBracketsAsUnexplored) {
  const SectorDisplay display = One<SectorDisplay>({
      "Sector  : 279 in uncharted space.",
      "Ports   : Grav, Class 7 (SSS)",
      "Fighters: 20 (yours) [Defensive]",
      "NavHaz  : 5% (Space Debris/Asteroids)",
      "Warps to Sector(s) :  (578) - 705 - 810 - 844 - (877)",
  });
  // The order of the line is kept, and the comparison covers both the number and the bracket mark
  // of each warp.
  EXPECT_EQ(display.Warps, Warps({-578, 705, 810, 844, -877}));
  EXPECT_EQ(display.Port, (PortInfo{"Grav", 7, "SSS", false}));
  EXPECT_EQ(display.Fighters, (FighterInfo{20, "yours", "Defensive"}));
  EXPECT_EQ(display.NavHazPercent, 5);
  // No Mines line leaves the count unset, which is a different answer from a count of 0.
  EXPECT_FALSE(display.Mines.has_value());
}

// The port line of each class, and the ones that name no class.
TEST(LaterGameDisplay, ReadsThePortOfEveryClass) {
  // Each case is the text after the Ports key and the name, class, pattern and StarDock flag it
  // must give. A number above 9 with letters that are no pattern gives class -1, but the name is
  // still cut at the comma, while a line without a class part is all name.
  const struct {
    const char* line;
    PortInfo port;
  } cases[] = {
      {"Sol, Class 0 (Special)", {"Sol", 0, "", false}},
      {"Alpha, Class 1 (BBS)", {"Alpha", 1, "BBS", false}},
      {"Beta Two, Class 2 (BSB)", {"Beta Two", 2, "BSB", false}},
      {"Gamma, Class 3 (SBB)", {"Gamma", 3, "SBB", false}},
      {"Delta, Class 4 (SSB)", {"Delta", 4, "SSB", false}},
      {"Epsilon, Class 5 (SBS)", {"Epsilon", 5, "SBS", false}},
      {"Zeta, Class 6 (BSS)", {"Zeta", 6, "BSS", false}},
      {"Eta, Class 7 (SSS)", {"Eta", 7, "SSS", false}},
      {"Theta, Class 8 (BBB)", {"Theta", 8, "BBB", false}},
      {"Dock, Class 9 (Special) (StarDock)", {"Dock", 9, "", true}},
      {"Odd, Class (SBB)", {"Odd", 3, "SBB", false}},  // the pattern gives the class
      {"Ruin, Class 12 (XYZ)", {"Ruin", -1, "", false}},
      {"Just a name", {"Just a name", -1, "", false}},
  };
  for (const auto& test : cases) {
    // The warp line completes the display, so each case tests the port line alone and not the
    // handling of a cut display.
    const SectorDisplay display = One<SectorDisplay>({
        "Sector  : 5 in uncharted space.",
        std::string("Ports   : ") + test.line,
        "Warps to Sector(s) :  6",
    });
    EXPECT_EQ(display.Port, test.port) << test.line;
  }
}

// A display without its warp line is seen, not complete: a probe's, one cut by the next
// display or a prompt, one the log ends in, one whose warp line names no sector.
TEST(LaterGameDisplay, EndsWithoutWarpsWhereSomethingElseBegins) {
  // Four displays that end in four ways: 4321 by the next Sector line, 4322 by the prompt, 4323
  // after a warp line without a number, and 4324 by the end of the log.
  const std::vector<Event> events = Read({
      "Sector  : 4321 in uncharted space.",
      "(unexplored)",
      "",
      "Sector  : 4322 in uncharted space.",
      "Beacon  : Keep out",
      "Command [TL=01:02:03]:[190] (?=Help)? :",
      "Sector  : 4323 in uncharted space.",
      "Warps to Sector(s) :  (unexplored)",
      "Sector  : 4324 in Somewhere Else.",
      "Ports   : Cut, Class 5 (SBS)",
  });
  const std::vector<SectorDisplay> displays = Only<SectorDisplay>(events);
  // An ASSERT, since the lines below index into the list and must not run when it is shorter.
  ASSERT_EQ(displays.size(), 4u);
  EXPECT_EQ(displays[0].Sector, 4321);
  EXPECT_TRUE(displays[0].Unexplored);
  EXPECT_EQ(displays[1].Sector, 4322);
  EXPECT_EQ(displays[1].Beacon, "Keep out");
  EXPECT_EQ(displays[2].Sector, 4323);
  EXPECT_EQ(displays[3].Sector, 4324);
  EXPECT_EQ(displays[3].Port, (PortInfo{"Cut", 5, "SBS", false}));
  for (const SectorDisplay& display : displays) {
    EXPECT_FALSE(display.HasWarpLine) << display.Sector;
    EXPECT_TRUE(display.Warps.empty()) << display.Sector;
  }
  // The prompt that cut the second display is read too, after it.
  EXPECT_TRUE(std::holds_alternative<SectorDisplay>(events[1]));
  // The prompt is the sixth line, blank one included, and both of its events carry that number.
  // The display it closed comes before them, so events stay in the order of the log.
  EXPECT_EQ(std::get<GameTime>(events[2]), (GameTime{"01:02:03", 6}));
  EXPECT_EQ(std::get<CurrentSector>(events[3]), (CurrentSector{190, 6}));
}

// A dash at the end says the list goes on, so the display has to stay open for the next line.
// Closing it at the first warp line would lose 3 and (4).
TEST(LaterGameDisplay, ReadsAWarpLineCutAfterItsDash) {
  const SectorDisplay display = One<SectorDisplay>({
      "Sector  : 12345 in uncharted space.",
      "Warps to Sector(s) :  (12346) - 12347 - (12348) - 19999 - (20000) -",
      "  3 - (4)",
      "Command [TL=00:00:00]:[12345] (?=Help)? :",
  });
  EXPECT_TRUE(display.HasWarpLine);
  EXPECT_EQ(display.Warps, Warps({-12346, 12347, -12348, 19999, -20000, 3, -4}));
}

// Numbers outside 1..65,535 or not numbers at all: no display, and no warp of them.
TEST(LaterGameDisplay, PassesOverSectorsOutOfRange) {
  // With the Sector line refused no display is open, so the warp line after it has nothing to
  // belong to and gives no event either. The last number is too long for any integer type, so it
  // also tests that reading it does not wrap round into the range.
  for (const char* line :
       {"Sector  : 0 in space.", "Sector  : 65536 in space.", "Sector  : 12a in space.",
        "Sector  : in space.", "Sector  : 99999999999999999999999 in space."})
    EXPECT_TRUE(Read({line, "Warps to Sector(s) :  2"}).empty()) << line;
  // A bad entry is passed over on its own and the list goes on. The dash inside (7 - 8) separates
  // two entries with half a bracket each, so neither counts, and 65534 after them is still read.
  const SectorDisplay display = One<SectorDisplay>(
      {"Sector  : 65535 in space.", "Warps to Sector(s) :  0 - 65536 - 9x - (7 - 8) - 65534"});
  EXPECT_EQ(display.Sector, 65535);
  EXPECT_EQ(display.Warps, Warps({65534}));
}

TEST(LaterGameDisplay, CapsWhatOneDisplayGathers) {
  // The input goes past each cap: 500 continuations of 19 characters, joining space included, make
  // a text of 9,505, there are 101 keyed lines, and the warp line names the 98 sectors 2 to 99.
  std::vector<std::string> lines = {"Sector  : 1 in space.", "Traders : first"};
  for (int more = 0; more < 500; ++more) lines.push_back("           and another trader");
  for (int key = 0; key < 100; ++key) lines.push_back("Planets : planet");
  std::string warps = "Warps to Sector(s) :  2";
  for (int warp = 3; warp < 100; ++warp) warps += " - " + std::to_string(warp);
  lines.push_back(warps);
  const SectorDisplay display = One<SectorDisplay>(lines);
  // What is over a cap is dropped and the rest is kept, so the display still reaches its warp line
  // and counts as complete.
  EXPECT_EQ(display.Lines.size(), kMaxKeyedLines);
  EXPECT_EQ(display.Lines.front().Text.size(), kMaxKeyedText);
  EXPECT_EQ(display.Warps.size(), kMaxWarps);
  EXPECT_TRUE(display.HasWarpLine);
}

// --- prompts, port reports -------------------------------------------------------------

TEST(LaterGamePrompt, NamesTheCurrentSectorAndTheTime) {
  // The fourth and fifth prompts have a readable time but a sector out of range, and the last
  // lacks the bracket that closes the time.
  const std::vector<Event> events = Read({
      "Command [TL=00:00:00]:[190] (?=Help)? : D",
      "Command [TL=00:00:00]:[191] (?=Help)? :",
      "Computer command [TL=00:00:05]:[191] (?=Help)? R",
      "Command [TL=00:00:05]:[0] (?=Help)? :",
      "Command [TL=00:00:05]:[70000] (?=Help)? :",
      "Command [TL=00:00:05:[192]",
  });
  // A time is given only when it differs from the last one, so the second prompt adds just its
  // sector. A sector is given for each prompt that names a valid one, even when it repeats: 191
  // comes twice.
  const std::vector<Event> expected = {
      GameTime{"00:00:00", 1}, CurrentSector{190, 1}, CurrentSector{191, 2},
      GameTime{"00:00:05", 3}, CurrentSector{191, 3},
  };
  EXPECT_EQ(events, expected);
}

// The dates and amounts here are repeated in the expected values below. The blank, title and
// heading lines between the header and the product rows must neither end the report nor count as
// products.
const std::vector<std::string> kReport = {
    "Commerce report for Grav: 03:14:15 PM Sat Apr 01, 2028",
    "",
    "-=-=-        Docking Log        -=-=-",
    "No current ship docking log on file.",
    "",
    " Items     Status  Trading % of max OnBoard",
    " -----     ------  ------- -------- -------",
    "Fuel Ore   Selling    2500    100%       0",
    "Organics   Buying      850     85%      12",
    "Equipment  Selling   1,380      7%       0",
};

// Both lists are taken by value, so shared constants such as kReport stay unchanged, and calls can
// be nested to build a longer log from left to right.
std::vector<std::string> With(std::vector<std::string> before, std::vector<std::string> after) {
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

TEST(LaterGameReport, GoesToTheSectorOfThePromptBeforeIt) {
  const std::vector<Event> events =
      Read(With({"Command [TL=00:00:00]:[279] (?=Help)? : P"}, kReport));
  const PortReport expected{279,
                            "Grav",
                            {ProductReport{false, 2500, 100, 0}, ProductReport{true, 850, 85, 12},
                             ProductReport{false, 1380, 7, 0}},
                            2};
  ASSERT_EQ(events.size(), 4u);
  // The date in the report's header is also a time event, and it comes ahead of the report, which
  // has to wait for its product rows.
  EXPECT_EQ(std::get<GameTime>(events[2]), (GameTime{"03:14:15 PM Sat Apr 01, 2028", 2}));
  EXPECT_EQ(std::get<PortReport>(events[3]), expected);
}

// Before a display and after one: the display of another sector (a holo-scan's) does not
// move the player; the next prompt does.
TEST(LaterGameReport, FollowsThePromptsAroundADisplay) {
  const std::vector<std::string> display = {"Sector  : 500 in uncharted space.",
                                            "Ports   : Grav, Class 7 (SSS)",
                                            "Warps to Sector(s) :  501"};
  // The display follows the report here, so its sector 500 must not be taken for a report that was
  // asked for in sector 10.
  const std::vector<Event> before =
      Read(With(With({"Command [TL=00:00:00]:[10] (?=Help)? : P"}, kReport), display));
  ASSERT_EQ(Only<PortReport>(before).size(), 1u);
  EXPECT_EQ(Only<PortReport>(before)[0].Sector, 10);
  EXPECT_EQ(Only<SectorDisplay>(before).size(), 1u);

  // The same report is read twice: first after a display of 500 with the player still in 10, then
  // after a prompt that names 500.
  const std::vector<Event> after =
      Read(With(With(With({"Command [TL=00:00:00]:[10] (?=Help)? : H"}, display), kReport),
                With({"Command [TL=00:00:01]:[500] (?=Help)? : P"}, kReport)));
  const std::vector<PortReport> reports = Only<PortReport>(after);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Sector, 10);
  EXPECT_EQ(reports[1].Sector, 500);
}

TEST(LaterGameReport, GoesToTheSectorTheComputerWasAskedAbout) {
  // The prompt says 7 and the brackets say 190, so the result shows which source was used: the
  // typed answer first, the number in brackets when nothing was typed, and the prompt when the
  // answer cannot be read.
  const struct {
    const char* question;
    int sector;
  } cases[] = {
      {"What sector is the port in? [190] 2", 2},
      {"What sector is the port in? [190]", 190},
      {"What sector is the port in? [190] 70000", 7},  // not read: the prompt's sector
      {"What sector is the port in? [190] 2x", 7},
  };
  for (const auto& test : cases) {
    const std::vector<PortReport> reports = Only<PortReport>(
        Read(With({"Computer command [TL=00:00:00]:[7] (?=Help)? R", test.question}, kReport)));
    ASSERT_EQ(reports.size(), 1u) << test.question;
    EXPECT_EQ(reports[0].Sector, test.sector) << test.question;
  }
}

TEST(LaterGameReport, EndsWithWhatItHadWhenSomethingElseBegins) {
  std::vector<std::string> lines = {"Command [TL=00:00:00]:[3] (?=Help)? : P"};
  // The last row is left out, so equipment is missing when the next prompt closes the report.
  lines.insert(lines.end(), kReport.begin(), kReport.end() - 1);
  lines.push_back("Command [TL=00:00:00]:[3] (?=Help)? :");
  const PortReport report = One<PortReport>(lines);
  EXPECT_TRUE(report.Products[0] && report.Products[1]);
  // A product without a row stays unset, which tells a cut report apart from one with an amount of
  // 0.
  EXPECT_FALSE(report.Products[2].has_value());
  // With no sector known it belongs nowhere; with no product it is no report.
  EXPECT_TRUE(Only<PortReport>(Read(kReport)).empty());
  // The amount is not a number, so the single row fills no product and the report is dropped
  // although its sector is known.
  EXPECT_TRUE(Only<PortReport>(Read({"Command [TL=00:00:00]:[3] (?=Help)? : P", kReport[0],
                                     "Fuel Ore   Selling   lots    100%       0"}))
                  .empty());
}

// --- interrogation mode ----------------------------------------------------------------

TEST(LaterGameInterrogation, ReadsWarpRowsOfFourAndFiveDigitUniverses) {
  // The colon line turns the mode on and ENDINTERROG turns it off, which is why the last row, the
  // same kind as the first, gives nothing. Columns may widen with the numbers, so the rows differ
  // in their spacing.
  const std::vector<Event> events = Read({
      ": ",
      "    9     2    10   219  3872  4346",
      "   10     9",
      "  19999  20000  12345      1",
      "  20000  19999",
      "    0     2",
      "    5 65536",
      "    5",
      "    6     7 x",
      ": ENDINTERROG",
      "    9     2    10",
  });
  // One bad field rejects the whole row, unlike the warp line of a display: 7 in the row of sector
  // 6 is a good warp but is lost with the x. A row with a sector and no warps is no dump either.
  const std::vector<Event> expected = {
      WarpDump{9, {2, 10, 219, 3872, 4346}, 2},
      WarpDump{10, {9}, 3},
      WarpDump{19999, {20000, 12345, 1}, 4},
      WarpDump{20000, {19999}, 5},
  };
  EXPECT_EQ(events, expected);
}

TEST(LaterGameInterrogation, ReadsPortRowsAndTheirClass) {
  // A dash before an amount marks a product the port buys, and no dash one it sells. The row of
  // 12345 has its only dash before the second amount, which makes it SBS, class 5.
  const std::vector<Event> events = Read({
      ":",
      "    2 - 2520 100%    850 100% - 2380 100%",
      "12345   3000  90%  - 100   5%    200  10%",
      "   77 -  10  1% -  20  2% -  30  3%",
      "    3 - 2520 100%    850 100%",
      "    4 - 2520 100%    850 100% - 2380 100% extra",
      ": ENDINTERROG",
  });
  const std::vector<PortDump> dumps = Only<PortDump>(events);
  // A row must have exactly three products and nothing after them, so the rows of 3 and 4 are
  // refused.
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(dumps[0],
            (PortDump{2, {{{true, 2520, 100}, {false, 850, 100}, {true, 2380, 100}}}, 2}));
  EXPECT_EQ(dumps[0].Class(), 2);  // BSB
  EXPECT_EQ(dumps[1].Sector, 12345);
  EXPECT_EQ(dumps[1].Class(), 5);  // SBS
  EXPECT_EQ(dumps[2].Class(), 8);  // BBB
  // The refused rows must not come back as events of another kind, such as a warp dump.
  EXPECT_EQ(events.size(), 3u);
}

TEST(LaterGameInterrogation, ReadsPlotsWrappedOverLines) {
  // A plot goes on when its line ends in an arrow or when the next line begins with one. So 20 >
  // 21 cannot be closed at once: the line after it decides. The warp row between the two plots
  // belongs to neither.
  const std::vector<Event> events = Read({
      ": ",
      "1 > 3 > (1929) > (794) >",
      "(11)",
      "    9     2    10",
      "20 > 21",
      "  > (22) > 23",
      "5 > 6 > 70000",
      "5 > > 6",
      ": ENDINTERROG",
      "1 > 2",
  });
  const std::vector<CoursePlot> plots = Only<CoursePlot>(events);
  // A step out of range or a missing one drops the whole plot, since a path with a gap would join
  // sectors that are not neighbours.
  ASSERT_EQ(plots.size(), 2u);
  EXPECT_EQ(plots[0].Steps, Warps({1, 3, -1929, -794, -11}));
  EXPECT_TRUE(plots[0].Interrogation);
  // A wrapped plot has the number of its first line.
  EXPECT_EQ(plots[0].Line, 2u);
  EXPECT_EQ(plots[1].Steps, Warps({20, 21, -22, 23}));
  EXPECT_EQ(Only<WarpDump>(events).size(), 1u);
}

// --- course plots, density scans, settings ---------------------------------------------

TEST(LaterGamePlot, ReadsTheWholeListAfterItsHeader) {
  // 12 hops join 13 sectors, and the two lines of the list hold 11 and 2. Once the count is
  // reached the plot is complete, so the next line cannot add to it. The blank line after the
  // header does not end the wait for the list.
  const CoursePlot plot = One<CoursePlot>({
      "The shortest path (12 hops, 36 turns) from sector 1 to sector 11 is:", "",
      "1 > 3 > (1929) > (794) > 200 > 201 > 202 > 203 > 204 > 205 > 206 >", "(207) > 11",
      "1 > 2",  // the list had its 13 sectors: this line is no step of it
  });
  EXPECT_EQ(plot.Steps, Warps({1, 3, -1929, -794, 200, 201, 202, 203, 204, 205, 206, -207, 11}));
  EXPECT_FALSE(plot.Interrogation);
  EXPECT_EQ(plot.Hops, 12);
  EXPECT_EQ(plot.Turns, 36);
  // With a header the plot is numbered from that line, not from its first step.
  EXPECT_EQ(plot.Line, 1u);
}

TEST(LaterGamePlot, EndsWhereTheListEnds) {
  // The first case announces 9 hops, so 10 sectors, but has only 4 when the prompt comes: what was
  // read is kept. A bad step is treated otherwise: a 0 or a missing arrow drops the plot, even
  // though sector 1 before it was good.
  const struct {
    std::vector<std::string> lines;
    std::vector<Warp> steps;  // empty: no plot
  } cases[] = {
      {{"The shortest path (9 hops, 27 turns) from sector 1 to sector 4 is:", "1 > 2 >", " 3 > 4",
        "Command [TL=00:00:00]:[1] (?=Help)? :"},
       Warps({1, 2, 3, 4})},
      {{"The shortest path (2 hops, 6 turns) from sector 1 to sector 4 is:", "1 > 2 >"},
       Warps({1, 2})},  // cut by the end of the log
      {{"The shortest path (2 hops, 6 turns) from sector 1 to sector 3 is:", "1 > 0 > 3"}, {}},
      {{"The shortest path (2 hops, 6 turns) from sector 1 to sector 3 is:", "1 > 2 3"}, {}},
      {{"The shortest path (2 hops, 6 turns) from sector 1 to sector 3 is:",
        "Command [TL=00:00:00]:[1] (?=Help)? :"},
       {}},
  };
  for (const auto& test : cases) {
    const std::vector<CoursePlot> plots = Only<CoursePlot>(Read(test.lines));
    if (test.steps.empty()) {
      EXPECT_TRUE(plots.empty()) << test.lines[1];
    } else {
      ASSERT_EQ(plots.size(), 1u) << test.lines[1];
      EXPECT_EQ(plots[0].Steps, test.steps) << test.lines[1];
    }
  }
}

TEST(LaterGamePlot, DropsAListLongerThanAnyUniverseHas) {
  std::vector<std::string> lines = {": "};
  // The division rounds down and one line is added, so with 8 steps a line the list goes 1 to 8
  // steps over the cap, whatever the cap is. Each line ends in an arrow, which keeps it all one
  // plot.
  for (std::size_t line = 0; line < kMaxPlotSteps / 8 + 1; ++line)
    lines.push_back("1 > 2 > 3 > 4 > 5 > 6 > 7 > 8 >");
  lines.push_back("9");
  // Such a plot is dropped and not cut to the cap, as half a path would look like a whole one. The
  // closing 9 must not start anything new.
  EXPECT_TRUE(Read(lines).empty());
}

TEST(LaterGameScan, ReadsDensityScansWithAndWithoutBrackets) {
  // Brackets mark the sector as unexplored and may hold padding, as in ( 578). The last four lines
  // each break one rule: sector 0, a percentage over 100, a bracket left open, and an answer that
  // is neither Yes nor No.
  const std::vector<Event> events = Read({
      "Sector  2921  ==>           1500  Warps : 2    NavHaz :     0%    Anom : No",
      "Sector  ( 578) ==>       1,100  Warps : 6    NavHaz :    15%    Anom : Yes",
      "Sector  (12345) ==>          0  Warps : 1    NavHaz :   100%    Anom : No",
      "Sector  0  ==>           1500  Warps : 2    NavHaz :     0%    Anom : No",
      "Sector  12  ==>           1500  Warps : 2    NavHaz :   101%    Anom : No",
      "Sector  (12  ==>           1500  Warps : 2    NavHaz :     0%    Anom : No",
      "Sector  13  ==>           1500  Warps : 2    NavHaz :     0%    Anom : Maybe",
  });
  const std::vector<Event> expected = {
      DensityScan{2921, false, 1500, 2, 0, false, 1},
      DensityScan{578, true, 1100, 6, 15, true, 2},
      DensityScan{12345, true, 0, 1, 100, false, 3},
  };
  EXPECT_EQ(events, expected);
}

TEST(LaterGameSettings, ReadsTheUniverseSize) {
  // The number must follow the word for sectors, in either case and wherever it stands in the
  // line. 70000 is over the sector limit, and insectors shows that the word has to match whole.
  const std::vector<Event> events = Read({
      "Maximum players 200, sectors 5000, ports 2000, planets 200.",
      "  Total Sectors 20000 in this game",
      "Maximum players 200, sectors 70000, ports 2000.",
      "Maximum players 200, sectors many.",
      "insectors 300",
  });
  const std::vector<Event> expected = {UniverseSize{5000, 1}, UniverseSize{20000, 2}};
  EXPECT_EQ(events, expected);
}

// --- the reader over a whole log ------------------------------------------------------

const std::vector<std::string> kMixedLog = {
    "Command [TL=00:00:00]:[190] (?=Help)? : D",
    "Sector  : 190 in The Federation.",
    "Ports   : Stargate Alpha I, Class 9 (Special) (StarDock)",
    "Traders : Captain Zyrain, w/ 500 ftrs,",
    "           in Unidentified Ship (Merchant Cruiser)",
    "Warps to Sector(s) :  39 - (79)",
    "Computer command [TL=00:00:01]:[190] (?=Help)? R",
    "What sector is the port in? [190] 39",
    "Commerce report for Alpha: 01:00:00 AM Sun Apr 02, 2028",
    "Fuel Ore   Selling    2500    100%       0",
    "Organics   Buying      850    100%       0",
    "Equipment  Selling    2380    100%       0",
    ": ",
    "   39   190    79",
    "Sector  : 79 in uncharted space.",  // a display read in the mode too
    "NavHaz  : 7% (Space Debris/Asteroids)",
    "Warps to Sector(s) :  39",
    "   39 - 2520 100%    850 100% - 2380 100%",
    "190 > 39 >",
    "(79)",
    "Command [TL=00:00:02]:[190] (?=Help)? :",  // ends the mode without ENDINTERROG
    "   39   190    79",
    "The shortest path (1 hops, 3 turns) from sector 190 to sector 39 is:",
    "190 > 39",
    "Sector  (79) ==>  100  Warps : 1    NavHaz :  7%    Anom : No",
    "Maximum players 200, sectors 5000, ports 2000, planets 200.",
    "Sector  : 4999 in uncharted space.",
};

// Where the events are drained makes no difference: what is open stays open across it.
TEST(LaterGameReader, GivesTheSameEventsWhereverTheyAreDrained) {
  const std::vector<Event> whole = Read(kMixedLog);
  // Writes the kinds as one digit each, the place of the type in the Event variant. Reordering the
  // variant changes the string below, and a tenth place or later would need two digits and make it
  // ambiguous.
  const auto kinds = [&] {
    std::string names;
    for (const Event& event : whole) names += std::to_string(event.index());
    return names;
  };
  // Time, sector, display; time, sector, time, report; warp dump, display, port dump, plot;
  // time, sector, plot, scan, size, and the display cut by the end.
  EXPECT_EQ(kinds(), "21021234056216780");
  // The step sizes put the drains at different places. Draining every 4 lines, for one, falls
  // between the Traders line and its continuation, and every single line falls inside the report
  // and the wrapped plot.
  for (std::size_t every = 1; every <= 5; ++every) {
    LaterGameReader reader;
    std::vector<Event> drained;
    for (std::size_t line = 0; line < kMixedLog.size(); ++line) {
      // Counted from 1 as in Read, because the events hold line numbers and would not compare
      // equal otherwise.
      reader.Line(kMixedLog[line], line + 1);
      if ((line + 1) % every == 0) {
        drained.insert(drained.end(), reader.Events().begin(), reader.Events().end());
        // Without this the next drain would copy the same events again.
        reader.ClearEvents();
      }
    }
    reader.Finish();
    // Picks up what came after the last drain and what Finish closed, here at least the display of
    // 4999, which has no warp line.
    drained.insert(drained.end(), reader.Events().begin(), reader.Events().end());
    EXPECT_EQ(drained, whole) << "drained every " << every << " lines";
  }
  // The prompt names 190, so 39 can only come from the answer to the computer's question.
  EXPECT_EQ(Only<PortReport>(whole).at(0).Sector, 39);
  EXPECT_EQ(Only<WarpDump>(whole).size(), 1u);  // the row after the prompt is no dump
  // The first plot is the one from the mode, wrapped over two lines; the one with a header comes
  // later.
  EXPECT_EQ(Only<CoursePlot>(whole).at(0).Steps, Warps({190, 39, -79}));
  EXPECT_EQ(Only<SectorDisplay>(whole).at(1).NavHazPercent, 7);
  EXPECT_FALSE(Only<SectorDisplay>(whole).at(2).HasWarpLine);
}

TEST(LaterGameClasses, PatternsAndClassesMapBothWays) {
  // Goes round for each class: 3 gives SBB, SBB gives 3 again, and its letters as buying flags,
  // false, true, true, give 3 as well. The three functions have to agree because displays give a
  // pattern and port dumps only the flags.
  for (int port_class = 1; port_class <= 8; ++port_class) {
    const std::string_view pattern = PatternOfClass(port_class);
    EXPECT_EQ(ClassOfPattern(pattern), port_class);
    std::array<bool, kProducts> buys{};
    for (std::size_t product = 0; product < kProducts; ++product)
      buys[product] = pattern[product] == 'B';
    EXPECT_EQ(ClassOfTrades(buys), port_class);
  }
  for (const int special : {kSpecialClass, kStarDockClass, -1, 10})
    EXPECT_EQ(PatternOfClass(special), "");
  // A pattern has to match whole and in capitals: bbs is not class 1, and a fourth letter is not
  // ignored.
  for (const std::string_view other : {"", "BB", "BBBB", "XYZ", "bbs"})
    EXPECT_FALSE(ClassOfPattern(other).has_value()) << other;
}

}  // namespace
}  // namespace quarnel::later_game
