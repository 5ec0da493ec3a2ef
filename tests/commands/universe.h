// Small hand-made universes for the map-query tests: the 4000 records of a database, blank
// but for the sectors a test describes.
#pragma once

#include <initializer_list>
#include <string>

#include "commands/known_graph.h"
#include "database/sector_record.h"

namespace quarnel::test {

struct Universe {
  SectorTable table = SectorTable(kSectorCount);

  SectorRecord& At(int sector) { return table.at(static_cast<std::size_t>(sector - 1)); }

  // A complete sector with these warps in its slots (0 for the rest) and a port.
  Universe& Complete(int sector, std::initializer_list<int> warps, int port_class = 4,
                     const std::string& name = "None") {
    SectorRecord& r = At(sector);
    r.AllInfo = 1;
    r.PortClass = static_cast<std::uint8_t>(port_class);
    r.PortName = PortNameText::Padded(name);
    r.Warps = {};
    std::size_t slot = 0;
    for (const int warp : warps) r.Warps.at(slot++) = static_cast<std::int16_t>(warp);
    return *this;
  }

  // A sector seen with its port, not complete; `warps` stand in its slots all the same,
  // as a record written elsewhere might hold them.
  Universe& Seen(int sector, int port_class, const std::string& name,
                 std::initializer_list<int> warps = {}) {
    Complete(sector, warps, port_class, name);
    At(sector).AllInfo = 0;
    return *this;
  }

  KnownGraph Graph() const { return KnownGraph(table); }
};

}  // namespace quarnel::test
