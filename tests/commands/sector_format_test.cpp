// One sector as the commands show it: its state, its port, its name as UTF-8, and its JSON
// object made whole or written as it comes.
#include "commands/sector_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "database/classic_map_database.h"

namespace quarnel {
namespace {

SectorRecord Record(int port_class, const std::string& name, int all_info) {
  SectorRecord r;
  r.PortClass = static_cast<std::uint8_t>(port_class);
  r.PortName = PortNameText::Padded(name);
  r.AllInfo = static_cast<std::uint8_t>(all_info);
  return r;
}

TEST(SectorFormatTest, PortsStatesAndNames) {
  const struct {
    SectorRecord record;
    KnownState state;
    std::optional<std::string> port;  // UTF-8 name
  } cases[] = {
      {SectorRecord{}, KnownState::Unknown, std::nullopt},
      {Record(2, "", 1), KnownState::Complete, std::nullopt},  // a class without a name
      {Record(4, "None", 1), KnownState::Complete, std::nullopt},
      {Record(5, "Odd", 0), KnownState::Seen, std::nullopt},
      {Record(0, "Sol", 0), KnownState::Seen, "Sol"},
      {Record(3, "Two  Words", 1), KnownState::Complete, "Two  Words"},
      {Record(1, "A\x01\x1B\x82", 1), KnownState::Complete, "A☺←é"},
  };
  for (const auto& c : cases) {
    const std::string shown = c.port.value_or("(none)");
    const SectorView view = ViewOfRecord(1, c.record);
    EXPECT_EQ(view.State, c.state) << shown;
    EXPECT_EQ(view.HasPort(), c.port.has_value()) << shown;
    const auto port = PortOf(view);
    ASSERT_EQ(port.has_value(), c.port.has_value()) << shown;
    if (port) {
      EXPECT_EQ(port->Name, *c.port);
      EXPECT_EQ(port->Class, c.record.PortClass);
    }
  }
  std::string out = "x";
  AppendNameUtf8(out, "\x01\xDB");
  EXPECT_EQ(out, "x☺█");
}

// The listing's line in its columns, for the widest numbers, names and lists of warps a
// view can hold as well as the classic file's.
TEST(SectorFormatTest, ALineHasItsColumnsWhateverItHolds) {
  const int least = std::numeric_limits<int>::min();
  const std::vector<int> many(20, least);
  std::string many_text;
  for (const int warp : many) many_text += (many_text.empty() ? "" : ",") + std::to_string(warp);
  const struct {
    SectorView view;
    std::string line;
  } cases[] = {
      {{7, KnownState::Unknown, std::nullopt, "", {}, std::nullopt}, "   7  unknown   -  -\n"},
      {{12, KnownState::Seen, 3, "Caf\x82", {}, std::nullopt},
       "  12  seen      3  -                                   Café\n"},
      {{4000, KnownState::Complete, std::nullopt, "None", {1, 5000}, std::nullopt},
       "4000  complete  -  1,5000\n"},
      {{65535, KnownState::Complete, least, std::string(40, '\xDB'), many, std::nullopt},
       "65535  complete  " + std::to_string(least) + "  " + many_text + "  " +
           [] {
             std::string blocks;
             for (int k = 0; k < 40; ++k) blocks += "█";
             return blocks;
           }() +
           "\n"},
  };
  for (const auto& c : cases) {
    std::string out = "before\n";
    AppendSectorLine(out, c.view);
    EXPECT_EQ(out, "before\n" + c.line) << c.view.Sector;
  }
}

TEST(SectorFormatTest, TheNumbersAreAsWideAsTheUniversesLargest) {
  const std::pair<int, int> cases[] = {{0, 4},    {12, 4},    {4000, 4},
                                       {9999, 4}, {10000, 5}, {65535, 5}};
  for (const auto& [sectors, width] : cases)
    EXPECT_EQ(SectorNumberWidth(sectors), width) << sectors;
}

// The listing writes objects without making them; they must be the bytes the made object
// dumps, whatever the name holds and whatever kind of map the view comes from.
TEST(SectorFormatTest, AWrittenObjectIsTheDumpOfTheMadeOne) {
  LaterSectorFacts later;
  later.Beacon = "Keep out";
  const SectorView views[] = {
      {1, KnownState::Unknown, std::nullopt, "", {}, std::nullopt},
      {2, KnownState::Complete, 2, "Sol", {2288, 405, 1505, 3503, 2430, 1610, 7}, std::nullopt},
      {3, KnownState::Complete, std::nullopt, "None", {4, 3, 1, 5000}, std::nullopt},
      {4, KnownState::Seen, 3, "Caf\x82", {}, std::nullopt},
      {5, KnownState::Complete, 0, "\"Q\" \\ \x01\x1B\x7F\xFF", {1}, std::nullopt},
      {6, KnownState::Complete, 1, "", {9}, std::nullopt},  // a class without a name
      {65535, KnownState::Complete, 9, "Fifteen letters", {-3, 0, 65535}, later},
  };
  std::string text;
  SectorJsonWriter writer(text);
  std::string dumped;
  for (const SectorView& view : views) {
    const std::size_t from = text.size();
    writer.Append(view);
    const JsonString made =
        SectorJson(view).dump(-1, ' ', false, CommandJson::error_handler_t::replace);
    EXPECT_EQ(text.substr(from), std::string(made.begin(), made.end())) << view.Sector;
    dumped += std::string(made.begin(), made.end());
  }
  EXPECT_EQ(text, dumped) << "one object after another, nothing between";
}

}  // namespace
}  // namespace quarnel
