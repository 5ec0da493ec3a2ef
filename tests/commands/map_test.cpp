// map as a user types it: what it writes, and nothing without a path to draw.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "commands/map_graph.h"
#include "commands/sector_export.h"
#include "commands/warp_data.h"
#include "exchange_fixture.h"
#include "map/map_selection.h"

namespace quarnel {
namespace {

using test::DirectoryNames;
using test::ReadBytes;
using test::WriteDatabase;

// ---- map -------------------------------------------------------------------------------

TEST_F(ExchangeCommandsTest, MapWithoutAKnownPathWritesNothing) {
  // The missing path is one-way: a route from 4 to 1 is asked for, so the sectors' warps must not
  // gain one, or the refusal checked here turns into a picture.
  WriteDatabase("ALPHA.DAT", kSectors);
  const Outcome out = Quarnel({"--db", "ALPHA.DAT", "map", "-o", "trip.svg", "--path", "4", "1"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, "quarnel: no known path from 4 to 1; no picture written\n");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT"}));
}

// Three runs share one directory, so the listing at the end judges them together: two pictures
// appear and the refused one leaves no file behind.
TEST_F(ExchangeCommandsTest, MapAvoidingTheOnlyWayWritesNothing) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const Outcome out =
      Quarnel({"--db", "ALPHA.DAT", "map", "-o", "trip.dot", "--path", "3", "1", "--avoid", "2"});
  EXPECT_EQ(out.status, 0) << out.err;  // 3 -> 1 directly
  const Outcome none = Quarnel(
      {"--db", "ALPHA.DAT", "map", "-o", "none.dot", "--path", "2", "3", "--avoid", "1,4000"});
  EXPECT_EQ(none.status, 0) << none.err;  // 2 -> 3 directly
  // With both 1 and 3 barred, 4000 has no way left to 2. The message then mentions the avoided
  // sectors, unlike the one for a path that is missing outright.
  const Outcome blocked = Quarnel(
      {"--db", "ALPHA.DAT", "map", "-o", "blocked.dot", "--path", "4000", "2", "--avoid", "1,3"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err,
            "quarnel: no known path from 4000 to 2 that avoids the sectors given; no picture "
            "written\n");
  // The names are expected in sorted order, not in the order written: none.dot comes before
  // trip.dot although it was made second.
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT", "none.dot", "trip.dot"}));
}

// Without -o, or with -o -, the picture goes to standard output, byte for byte what the
// file would hold. (SVG and PNG there are drawn by Graphviz, which the end-to-end test runs.)
TEST_F(ExchangeCommandsTest, MapToStandardOutput) {
  WriteDatabase("ALPHA.DAT", kSectors);
  // An assertion that stops the test, because this file is the reference for both runs below.
  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "map", "-o", "trip.dot", "--path", "4000", "3"}).status,
            0);
  const std::string dot = Text(ReadBytes("trip.dot"));
  // The empty string stands for leaving -o out altogether; it is never passed on as an argument.
  for (const char* output : {"", "-"}) {
    // Standard output has no name ending to tell the kind, so --format does; the capitals show
    // that its case does not matter.
    std::vector<std::string> arguments = {"--db", "ALPHA.DAT", "map",      "--path",
                                          "4000", "3",         "--format", "DOT"};
    if (*output != '\0') arguments.insert(arguments.end(), {"-o", output});
    const Outcome out = Quarnel(arguments);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, dot);
  }
  // Also proves that "-" was not taken as a file name.
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"ALPHA.DAT", "trip.dot"}));
}

// --format names the picture's kind when the name has no ending of its own.
TEST_F(ExchangeCommandsTest, MapFormatForAFileWithoutAnEnding) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const std::vector<SectorView> table = TableOf(kSectors);
  const KnownGraph graph(table);
  // With neither --path nor --around, the whole map is drawn.
  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "map", "-o", "picture", "--format", "dot"}).status, 0);
  EXPECT_EQ(Text(ReadBytes("picture")),
            MapDotText(BuildMapGraph(table, graph, WholeMapSelection(graph))));
}

// The expected text is built in process from the same sectors, so a change to the DOT layout needs
// no edit here, while a wrong selection still fails.
TEST_F(ExchangeCommandsTest, MapAsDotIsTheGraphOfThePicture) {
  WriteDatabase("ALPHA.DAT", kSectors);
  const std::vector<SectorView> table = TableOf(kSectors);
  const KnownGraph graph(table);

  // The capital ending alone must choose DOT, as no --format is given.
  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "map", "-o", "near.DOT", "--around", "2", "--depth", "1"})
                .status,
            0);
  EXPECT_EQ(Text(ReadBytes("near.DOT")),
            MapDotText(BuildMapGraph(table, graph, AroundSelection(graph, 2, 1))));

  ASSERT_EQ(Quarnel({"--db", "ALPHA.DAT", "map", "-o", "trip.dot", "--path", "4000", "3"}).status,
            0);
  // Dereferencing needs a path from 4000 to 3 in the sectors; the status of 0 asserted above
  // depends on the same path.
  EXPECT_EQ(Text(ReadBytes("trip.dot")),
            MapDotText(BuildMapGraph(table, graph, *PathSelection(graph, 4000, 3))));
}

}  // namespace
}  // namespace quarnel
