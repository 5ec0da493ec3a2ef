/*
 * Answers questions about one snapshot of the map: the sector views, a graph built from them and
 * the player's sector if known. ReadMapAnswers fills it from the database once, and the const
 * queries then work on that copy alone. Route questions are checked before any search, and a bad
 * one ends in a MapQuestionError whose text names the part at fault.
 */
#include "serve/map_answers.h"

#include <stdexcept>

#include "commands/query_text.h"
#include "map/known_graph.h"
#include "map/routes.h"
#include "platform/cp437.h"

namespace quarnel {

namespace {

std::vector<int> Ints(std::span<const std::int32_t> sectors) {
  return std::vector<int>(sectors.begin(), sectors.end());
}

void CheckSector(const MapAnswers& map, int sector, std::string_view what) {
  if (!map.InRange(sector))
    throw MapQuestionError(std::string(what) + " must be a sector from 1 to " +
                           std::to_string(map.SectorCount()));
}

SectorSet AvoidOf(const MapAnswers& map, const RouteQuestion& question) {
  SectorSet avoid;
  // An empty or all-blank list means nothing to avoid, and is never given to the parser.
  if (question.Avoid.find_first_not_of(' ') == std::string::npos) return avoid;
  try {
    AddSectorList(avoid, question.Avoid, map.SectorCount());
  } catch (const std::invalid_argument& error) {
    throw MapQuestionError(std::string("avoid: ") + error.what());
  }
  // A route cannot avoid its own ends, so this is reported as a mistake in the question rather
  // than as a missing route.
  for (auto [sector, what] : {std::pair{question.From, "FROM"}, std::pair{question.To, "TO"}}) {
    if (avoid.Contains(sector))
      throw MapQuestionError("avoid holds " + std::string(what) + " (" + std::to_string(sector) +
                             ")");
  }
  return avoid;
}

}  // namespace

// The graph is built from sectors_, since the parameter has been moved from by then; sectors_ must
// therefore be initialised before graph_.
MapAnswers::MapAnswers(std::vector<SectorView> sectors, std::optional<int> current)
    : sectors_(std::move(sectors)),
      graph_(std::make_unique<KnownGraph>(std::span<const SectorView>(sectors_))),
      current_(current) {}

MapAnswers::~MapAnswers() = default;
MapAnswers::MapAnswers(MapAnswers&&) noexcept = default;
MapAnswers& MapAnswers::operator=(MapAnswers&&) noexcept = default;

const SectorView& MapAnswers::Sector(int sector) const {
  // Sector 1 is at index 0. Sector 0 wraps to a huge index, so at() throws for it as for a number
  // past the end.
  return sectors_.at(static_cast<std::size_t>(sector - 1));
}

std::vector<int> MapAnswers::KnownSectors() const {
  std::vector<int> known;
  for (const SectorView& view : sectors_)
    if (view.State != KnownState::Unknown) known.push_back(view.Sector);
  return known;
}

// Finds the unknown sectors that a completely known one warps to. Marking them by number first
// lists each once and in ascending order: if 2 and 5 both warp to 9, then 9 appears once. Slot 0
// stays unused.
std::vector<int> MapAnswers::Frontier() const {
  std::vector<bool> frontier(sectors_.size() + 1);
  for (const SectorView& view : sectors_) {
    if (view.State != KnownState::Complete) continue;
    for (const std::int32_t warp : graph_->WarpsOut(view.Sector))
      if (Sector(warp).State == KnownState::Unknown)
        frontier[static_cast<std::size_t>(warp)] = true;
  }
  std::vector<int> sectors;
  for (int sector = 1; sector <= SectorCount(); ++sector)
    if (frontier[static_cast<std::size_t>(sector)]) sectors.push_back(sector);
  return sectors;
}

std::vector<int> MapAnswers::WarpsOut(int sector) const {
  return Ints(graph_->WarpsOut(sector));
}

std::vector<int> MapAnswers::WarpsIn(int sector) const {
  return Ints(graph_->WarpsIn(sector));
}

RouteAnswer MapAnswers::Route(const RouteQuestion& question) const {
  CheckSector(*this, question.From, "FROM");
  CheckSector(*this, question.To, "TO");
  const SectorSet avoid = AvoidOf(*this, question);
  RouteAnswer answer;
  if (auto route = ShortestRoute(*graph_, question.From, question.To, avoid)) {
    // The text is made before the path is moved out of `route`. When no route is found, both
    // fields keep their defaults, and that is no error.
    answer.Text = RouteText(*route);
    answer.Path = std::move(*route);
  }
  return answer;
}

// Names are kept as the game wrote them, in code page 437; the page shows them as UTF-8.
MapAnswers ReadMapAnswers(MapDatabase& map) {
  std::vector<SectorView> views = map.ReadAll();
  for (SectorView& view : views) view.PortName = Cp437ToUtf8(view.PortName);
  const std::optional<PlayerSector> current = map.CurrentSector();
  return MapAnswers(std::move(views), current ? std::optional<int>(current->Sector) : std::nullopt);
}

}  // namespace quarnel
