#include "map/routes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

namespace quarnel {

namespace {

constexpr int kUnreached = -1;

std::size_t At(int sector) {
  return static_cast<std::size_t>(sector);
}

// Hops from the start of a breadth-first search to each sector, and the sector each was
// first reached from.
struct Search {
  explicit Search(int sectors) : hops(At(sectors) + 1, kUnreached), parent(At(sectors) + 1, 0) {}
  std::vector<int> hops;
  std::vector<int> parent;
};

// Forward over the warps out of each sector, in slot order; stops once `stop` is reached
// (0: searches everything reachable). The start itself is never taken as avoided.
Search SearchFrom(const KnownGraph& graph, int from, const SectorSet& avoid, int stop) {
  Search search(graph.SectorCount());
  std::vector<int> queue;
  queue.reserve(At(graph.SectorCount()));
  search.hops[At(from)] = 0;
  queue.push_back(from);
  for (std::size_t head = 0; head < queue.size() && search.hops[At(stop)] == kUnreached; ++head) {
    const int sector = queue[head];
    for (const int next : graph.WarpsOut(sector)) {
      if (search.hops[At(next)] != kUnreached || avoid.Contains(next)) continue;
      search.hops[At(next)] = search.hops[At(sector)] + 1;
      search.parent[At(next)] = sector;
      queue.push_back(next);
    }
  }
  return search;
}

// Backward over the warps into each sector: the hops from each sector to `to`. Avoided
// sectors get none, except `from`, where the routes start.
std::vector<int> HopsTo(const KnownGraph& graph, int to, int from, const SectorSet& avoid) {
  std::vector<int> hops(At(graph.SectorCount()) + 1, kUnreached);
  std::vector<int> queue;
  queue.reserve(At(graph.SectorCount()));
  hops[At(to)] = 0;
  queue.push_back(to);
  for (std::size_t head = 0; head < queue.size() && hops[At(from)] == kUnreached; ++head) {
    const int sector = queue[head];
    for (const int previous : graph.WarpsIn(sector)) {
      if (hops[At(previous)] != kUnreached) continue;
      if (avoid.Contains(previous) && previous != from) continue;
      hops[At(previous)] = hops[At(sector)] + 1;
      queue.push_back(previous);
    }
  }
  return hops;
}

Route RouteTo(const Search& search, int to) {
  Route route(static_cast<std::size_t>(search.hops[At(to)]) + 1);
  for (int sector = to, k = static_cast<int>(route.size()) - 1; k >= 0; --k) {
    route[static_cast<std::size_t>(k)] = sector;
    sector = search.parent[At(sector)];
  }
  return route;
}

// The warps out of a sector that lead one hop closer to the end, ascending: they stand in
// one pool shared by the whole walk (from `first`, `count` of them), since a sector may
// have any number of warps and the walk takes millions of steps.
struct Step {
  std::size_t first = 0;
  std::size_t count = 0;
  std::size_t taken = 0;
};

Step StepsCloser(const KnownGraph& graph, const std::vector<int>& hops_to, int sector,
                 std::vector<int>& pool) {
  Step step{pool.size(), 0, 0};
  for (const int next : graph.WarpsOut(sector))
    if (hops_to[At(next)] == hops_to[At(sector)] - 1) pool.push_back(next);
  step.count = pool.size() - step.first;
  std::sort(pool.begin() + static_cast<std::ptrdiff_t>(step.first), pool.end());
  return step;
}

int ParseSector(std::string_view text, std::string_view item, int most) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error == std::errc::invalid_argument || stop != end)
    throw std::invalid_argument("'" + std::string(item) + "' is not a sector or a range");
  if (error == std::errc::result_out_of_range || value < 1 || value > most)
    throw std::invalid_argument("sector " + std::string(text) + " is outside 1 to " +
                                std::to_string(most));
  return value;
}

}  // namespace

void SectorSet::Add(int sector) {
  AddRange(sector, sector);
}

void SectorSet::AddRange(int first, int last) {
  if (first < 1) throw std::out_of_range("sector number out of range");
  if (At(last) >= in_.size()) in_.resize(At(last) + 1);
  for (int sector = first; sector <= last; ++sector) in_[At(sector)] = true;
}

bool SectorSet::Contains(int sector) const {
  return sector >= 0 && At(sector) < in_.size() && in_[At(sector)];
}

SectorSet ParseSectorList(std::string_view text, int most) {
  SectorSet set;
  AddSectorList(set, text, most);
  return set;
}

void AddSectorList(SectorSet& set, std::string_view text, int most) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma - start);
    const std::size_t dash = item.find('-');
    if (dash == std::string_view::npos) {
      set.Add(ParseSector(item, item, most));
    } else {
      const int first = ParseSector(item.substr(0, dash), item, most);
      const int last = ParseSector(item.substr(dash + 1), item, most);
      if (last < first)
        throw std::invalid_argument("the range " + std::string(item) + " runs backwards");
      set.AddRange(first, last);
    }
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

std::optional<Route> ShortestRoute(const KnownGraph& graph, int from, int to,
                                   const SectorSet& avoid) {
  const Search search = SearchFrom(graph, from, avoid, to);
  if (search.hops[At(to)] == kUnreached) return std::nullopt;
  return RouteTo(search, to);
}

ShortestRoutes AllShortestRoutes(const KnownGraph& graph, int from, int to, const SectorSet& avoid,
                                 std::size_t most) {
  ShortestRoutes result;
  if (from == to) {
    result.Routes.push_back({from});
    return result;
  }
  if (avoid.Contains(to)) return result;
  const std::vector<int> hops_to = HopsTo(graph, to, from, avoid);
  if (hops_to[At(from)] == kUnreached) return result;

  // Depth first from `from`, each step one hop closer to `to`: every branch ends at `to`,
  // and taking the warps in ascending order yields the routes in ascending order.
  Route route{from};
  std::vector<int> pool;
  std::vector<Step> steps{StepsCloser(graph, hops_to, from, pool)};
  while (!steps.empty()) {
    Step& step = steps.back();
    if (step.taken == step.count) {
      pool.resize(step.first);
      steps.pop_back();
      route.pop_back();
      continue;
    }
    const int next = pool[step.first + step.taken++];
    if (next != to) {
      route.push_back(next);
      steps.push_back(StepsCloser(graph, hops_to, next, pool));
      continue;
    }
    if (result.Routes.size() == most) {
      result.Stopped = true;
      break;
    }
    result.Routes.push_back(route);
    result.Routes.back().push_back(to);
  }
  return result;
}

std::vector<NearTarget> Nearest(const KnownGraph& graph, int from,
                                const std::function<bool(int)>& is_target, std::size_t count,
                                const SectorSet& avoid) {
  const Search search = SearchFrom(graph, from, avoid, 0);
  std::vector<std::pair<int, int>> near;  // hops and sector
  for (int sector = 1; sector <= graph.SectorCount(); ++sector)
    if (search.hops[At(sector)] != kUnreached && is_target(sector))
      near.emplace_back(search.hops[At(sector)], sector);
  const std::size_t kept = std::min(count, near.size());
  std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(kept), near.end());
  std::vector<NearTarget> found;
  for (std::size_t k = 0; k < kept; ++k)
    found.push_back({near[k].second, near[k].first, RouteTo(search, near[k].second)});
  return found;
}

std::vector<DeadEnd> DeadEnds(const KnownGraph& graph) {
  std::vector<DeadEnd> ends;
  for (int sector = 1; sector <= graph.SectorCount(); ++sector) {
    const auto out = graph.WarpsOut(sector);
    if (graph.IsComplete(sector) && out.size() == 1) ends.push_back({sector, out.front()});
  }
  return ends;
}

std::vector<int> OneWayWarps(const KnownGraph& graph, int sector) {
  std::vector<int> one_way;
  for (const int to : graph.WarpsOut(sector))
    if (graph.IsComplete(to) && !graph.HasWarp(to, sector)) one_way.push_back(to);
  return one_way;
}

std::vector<std::vector<int>> WarpsInto(const KnownGraph& graph, std::span<const int> sectors) {
  // Each sector asked for, to its list: a sector asked twice is found once and copied.
  std::vector<int> list_of(At(graph.SectorCount()) + 1, -1);
  for (std::size_t k = 0; k < sectors.size(); ++k)
    if (list_of.at(At(sectors[k])) < 0) list_of[At(sectors[k])] = static_cast<int>(k);
  std::vector<std::vector<int>> into(sectors.size());
  for (int from = 1; from <= graph.SectorCount(); ++from)
    for (const int to : graph.WarpsOut(from))
      if (list_of[At(to)] >= 0) into[static_cast<std::size_t>(list_of[At(to)])].push_back(from);
  for (std::size_t k = 0; k < sectors.size(); ++k)
    if (const auto first = static_cast<std::size_t>(list_of[At(sectors[k])]); first != k)
      into[k] = into[first];
  return into;
}

}  // namespace quarnel
