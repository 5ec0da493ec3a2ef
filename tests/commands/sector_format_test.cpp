// One sector as the commands show it: its state, its port and its name as UTF-8.
#include "commands/sector_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

}  // namespace
}  // namespace quarnel
