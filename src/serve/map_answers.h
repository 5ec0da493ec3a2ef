// What the map server knows of the map at one moment: every sector's view (its texts in
// UTF-8), the known graph over them, and the answers drawn from it (the frontier, warps in,
// routes). The server's only door to the known graph and the route finding, so that moving them
// elsewhere is one include to change.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/map_database.h"

namespace quarnel {

class KnownGraph;

// A route's question as the page asks it: two sectors and the sectors to avoid, as
// `path --avoid` takes them ("12,300-310").
struct RouteQuestion {
  int From = 0;
  int To = 0;
  std::string Avoid;
};

struct RouteAnswer {
  std::optional<std::vector<int>> Path;  // from From to To; none when no known way leads
  std::string Text;                      // as `path` writes it: "1 > 2 > 5 (2 hops)"; or empty
};

// A question the map cannot take: a sector out of range, a bad list of avoids.
class MapQuestionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class MapAnswers {
 public:
  // The map as the views of any kind of map database give it.
  MapAnswers(std::vector<SectorView> sectors, std::optional<int> current);
  ~MapAnswers();
  MapAnswers(MapAnswers&&) noexcept;
  MapAnswers& operator=(MapAnswers&&) noexcept;

  int SectorCount() const { return static_cast<int>(sectors_.size()); }
  // Sector n's view, 1 <= n <= SectorCount().
  const SectorView& Sector(int sector) const;
  const std::vector<SectorView>& Sectors() const { return sectors_; }
  // The sector the player was last seen in, when the map knows it.
  std::optional<int> Current() const { return current_; }

  // Sectors seen or complete, ascending.
  std::vector<int> KnownSectors() const;
  // Sectors never seen that a complete sector warps to, ascending.
  std::vector<int> Frontier() const;
  // The known warps out of and into the sector (warps in ascending).
  std::vector<int> WarpsOut(int sector) const;
  std::vector<int> WarpsIn(int sector) const;
  // The route of fewest hops, as `path` finds it. MapQuestionError for a sector out of
  // range, a bad list, or an end among the avoided sectors.
  RouteAnswer Route(const RouteQuestion& question) const;

  bool InRange(int sector) const { return sector >= 1 && sector <= SectorCount(); }

 private:
  std::vector<SectorView> sectors_;
  std::unique_ptr<KnownGraph> graph_;
  std::optional<int> current_;
};

// The whole map of an open database of either kind, with the player's sector where the map
// keeps one.
MapAnswers ReadMapAnswers(MapDatabase& map);

}  // namespace quarnel
