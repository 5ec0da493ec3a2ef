#include "serve/map_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <unordered_map>

namespace quarnel {

namespace {

constexpr double kDefaultWarpLength = 72;
constexpr int kTries = 16;
// How far from other nodes a new one is looked for, in warp lengths.
constexpr double kRoom = 1.5;

using Neighbours = std::unordered_map<int, std::vector<int>>;

Neighbours NeighboursOf(const LayoutGraph& graph) {
  Neighbours neighbours;
  for (auto [a, b] : graph.Edges) {
    if (a == b) continue;
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  }
  for (auto& [sector, list] : neighbours) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return neighbours;
}

// The placed nodes in square cells as wide as the room looked for, to measure the room
// around a spot without looking at every node.
class Occupied {
 public:
  Occupied(const Positions& positions, double cell) : cell_(cell) {
    for (const auto& [sector, point] : positions) Add(sector, point);
  }
  void Add(int sector, Point point) { cells_[KeyOf(point)].push_back({sector, point}); }
  // The distance from the spot to the nearest node but those given, at most a cell.
  double Room(Point point, const std::vector<int>& except) const {
    const auto [cx, cy] = CellOf(point);
    double room = cell_;
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        auto found = cells_.find(Key(cx + dx, cy + dy));
        if (found == cells_.end()) continue;
        for (const auto& [sector, other] : found->second) {
          if (std::binary_search(except.begin(), except.end(), sector)) continue;
          room = std::min(room, std::hypot(other.X - point.X, other.Y - point.Y));
        }
      }
    }
    return room;
  }

 private:
  std::pair<std::int64_t, std::int64_t> CellOf(Point point) const {
    return {static_cast<std::int64_t>(std::floor(point.X / cell_)),
            static_cast<std::int64_t>(std::floor(point.Y / cell_))};
  }
  static std::int64_t Key(std::int64_t x, std::int64_t y) { return x * 2000003 + y; }
  std::int64_t KeyOf(Point point) const {
    const auto [x, y] = CellOf(point);
    return Key(x, y);
  }
  double cell_;
  std::unordered_map<std::int64_t, std::vector<std::pair<int, Point>>> cells_;
};

// A warp's length from the centre of its placed neighbours, in the direction (of a few,
// starting from an angle of the sector's own) with the most room from every other node.
Point SpotBeside(int sector, const std::vector<int>& neighbours, const std::vector<Point>& placed,
                 double length, const Occupied& occupied) {
  Point centre;
  for (Point point : placed) {
    centre.X += point.X;
    centre.Y += point.Y;
  }
  centre.X /= static_cast<double>(placed.size());
  centre.Y /= static_cast<double>(placed.size());
  const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
  Point best;
  double best_room = -1;
  for (int k = 0; k < kTries; ++k) {
    const double angle = golden * static_cast<double>(sector) + 2 * std::numbers::pi * k / kTries;
    const Point spot{centre.X + length * std::cos(angle), centre.Y + length * std::sin(angle)};
    const double room = occupied.Room(spot, neighbours);
    if (room > best_room) {
      best = spot;
      best_room = room;
    }
  }
  return best;
}

// Breadth first from the placed nodes, so a chain of new sectors grows outward from the
// map in order.
int PlaceBesideNeighbours(Positions& positions, const std::vector<int>& nodes,
                          const Neighbours& neighbours, double length) {
  Occupied occupied(positions, kRoom * length);
  std::deque<int> queue;
  for (int node : nodes)
    if (!positions.contains(node)) queue.push_back(node);
  int placed_count = 0;
  while (!queue.empty()) {
    const int sector = queue.front();
    queue.pop_front();
    if (positions.contains(sector)) continue;
    auto found = neighbours.find(sector);
    if (found == neighbours.end()) continue;
    std::vector<Point> placed;
    for (int neighbour : found->second) {
      auto at = positions.find(neighbour);
      if (at != positions.end()) placed.push_back(at->second);
    }
    if (placed.empty()) continue;
    const Point spot = SpotBeside(sector, found->second, placed, length, occupied);
    positions[sector] = spot;
    occupied.Add(sector, spot);
    ++placed_count;
    for (int neighbour : found->second)
      if (!positions.contains(neighbour)) queue.push_back(neighbour);
  }
  return placed_count;
}

// What is still unplaced, in rows to the right of the map, a warp apart.
int PlaceInRows(Positions& positions, const std::vector<int>& nodes, double length) {
  std::vector<int> left;
  for (int node : nodes)
    if (!positions.contains(node)) left.push_back(node);
  if (left.empty()) return 0;
  double right = 0, top = 0;
  if (!positions.empty()) {
    right = -INFINITY;
    top = INFINITY;
    for (const auto& [sector, point] : positions) {
      right = std::max(right, point.X);
      top = std::min(top, point.Y);
    }
    right += 2 * length;
  }
  const auto columns =
      static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(left.size()))));
  for (std::size_t i = 0; i < left.size(); ++i) {
    const std::size_t row = i / columns, column = i % columns;
    positions[left[i]] = {right + length * static_cast<double>(column),
                          top + length * static_cast<double>(row)};
  }
  return static_cast<int>(left.size());
}

}  // namespace

double WarpLength(const Positions& positions, const LayoutGraph& graph) {
  std::vector<double> lengths;
  for (auto [a, b] : graph.Edges) {
    auto pa = positions.find(a), pb = positions.find(b);
    if (a == b || pa == positions.end() || pb == positions.end()) continue;
    const double length = std::hypot(pa->second.X - pb->second.X, pa->second.Y - pb->second.Y);
    if (length > 0) lengths.push_back(length);
  }
  if (lengths.empty()) return kDefaultWarpLength;
  auto middle = lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2);
  std::nth_element(lengths.begin(), middle, lengths.end());
  return *middle;
}

int PlaceNewNodes(Positions& positions, const LayoutGraph& graph, const FirstLayout& first) {
  int placed = 0;
  if (positions.empty() && !graph.Nodes.empty()) {
    for (const auto& [sector, point] : first(graph)) {
      if (std::binary_search(graph.Nodes.begin(), graph.Nodes.end(), sector) &&
          positions.emplace(sector, point).second)
        ++placed;
    }
  }
  const double length = WarpLength(positions, graph);
  placed += PlaceBesideNeighbours(positions, graph.Nodes, NeighboursOf(graph), length);
  placed += PlaceInRows(positions, graph.Nodes, length);
  return placed;
}

}  // namespace quarnel
