#include "map/port_trade.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>
#include <utility>

namespace quarnel {

namespace {

constexpr std::array<std::string_view, 10> kClassPatterns = {"",    "BBS", "BSB", "SBB", "SSB",
                                                             "SBS", "BSS", "SSS", "BBB", ""};

struct ProductWord {
  std::string_view Word;
  int Product;
};
constexpr ProductWord kProductWords[] = {
    {"ore", 0}, {"fuel", 0}, {"organics", 1}, {"org", 1}, {"equipment", 2}, {"equ", 2},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The products `seller` sells and `buyer` buys.
std::vector<int> Flow(const PortTrade& seller, const PortTrade& buyer) {
  std::vector<int> products;
  for (int p = 0; p < kProducts; ++p)
    if (seller.Sells[static_cast<std::size_t>(p)] && buyer.Buys[static_cast<std::size_t>(p)])
      products.push_back(p);
  return products;
}

// Some product one way and another the other way.
bool TradeBothWays(const std::vector<int>& there, const std::vector<int>& back) {
  for (const int a : there)
    for (const int b : back)
      if (a != b) return true;
  return false;
}

// A breadth-first search bounded by hops, reused from port to port: it clears only what it
// reached, so a search of a few hops costs what it reaches and not the universe.
class BoundedSearch {
 public:
  explicit BoundedSearch(const KnownGraph& graph)
      : graph_(graph),
        parent_(static_cast<std::size_t>(graph.SectorCount()) + 1, 0),
        hops_(parent_.size(), -1) {}

  // The sectors within `within` hops of `from`, in the order reached.
  const std::vector<int>& From(int from, int within) {
    for (const int s : reached_) hops_[static_cast<std::size_t>(s)] = -1;
    reached_.assign(1, from);
    hops_[static_cast<std::size_t>(from)] = 0;
    for (std::size_t next = 0; next < reached_.size(); ++next) {
      const int sector = reached_[next];
      const int further = hops_[static_cast<std::size_t>(sector)] + 1;
      if (further > within) continue;
      for (const int warp : graph_.WarpsOut(sector)) {
        if (hops_[static_cast<std::size_t>(warp)] >= 0) continue;
        hops_[static_cast<std::size_t>(warp)] = further;
        parent_[static_cast<std::size_t>(warp)] = sector;
        reached_.push_back(warp);
      }
    }
    return reached_;
  }

  // The route the last search found to `to`, one it reached.
  Route RouteTo(int to) const {
    Route route(static_cast<std::size_t>(hops_[static_cast<std::size_t>(to)]) + 1);
    for (std::size_t i = route.size(); i-- > 0;) {
      route[i] = to;
      to = parent_[static_cast<std::size_t>(to)];
    }
    return route;
  }

 private:
  const KnownGraph& graph_;
  std::vector<int> parent_, hops_, reached_;
};

// The mean percentage of the reports of what each port sells to the other and buys from
// it, where any is stored.
std::optional<int> ReportPercent(const SectorView& a, const SectorView& b, const PortPair& pair) {
  int total = 0, reports = 0;
  const auto add = [&](const SectorView& sector, int product) {
    if (!sector.Later) return;
    if (const auto& report = sector.Later->Report[static_cast<std::size_t>(product)]) {
      total += report->Percent;
      ++reports;
    }
  };
  for (const int p : pair.FirstToSecond) add(a, p), add(b, p);
  for (const int p : pair.SecondToFirst) add(a, p), add(b, p);
  if (reports == 0) return std::nullopt;
  return total / reports;
}

}  // namespace

std::optional<int> ProductOfName(std::string_view name) {
  const std::string lower = Lower(name);
  for (const ProductWord& word : kProductWords)
    if (word.Word == lower) return word.Product;
  return std::nullopt;
}

std::string_view PatternOfClass(int port_class) {
  if (port_class < 0 || port_class >= static_cast<int>(kClassPatterns.size())) return "";
  return kClassPatterns[static_cast<std::size_t>(port_class)];
}

std::optional<PortTrade> TradeOf(const SectorView& sector) {
  return TradeOf(sector.PortClass,
                 sector.Later ? std::string_view(sector.Later->PortPattern) : std::string_view());
}

std::optional<PortTrade> TradeOf(std::optional<int> port_class, std::string_view pattern) {
  if (!port_class || *port_class == 0 || *port_class == 9) return std::nullopt;
  if (pattern.empty()) pattern = PatternOfClass(*port_class);
  if (pattern.size() != kProducts) return std::nullopt;
  PortTrade trade;
  for (std::size_t p = 0; p < kProducts; ++p) {
    if (pattern[p] == 'B')
      trade.Buys[p] = true;
    else if (pattern[p] == 'S')
      trade.Sells[p] = true;
    else
      return std::nullopt;
  }
  return trade;
}

std::vector<PortPair> TradingPairs(const KnownGraph& graph, std::span<const SectorView> sectors,
                                   int within, std::size_t count) {
  const int last = std::min(graph.SectorCount(), static_cast<int>(sectors.size()));
  std::vector<std::optional<PortTrade>> trades(static_cast<std::size_t>(last) + 1);
  for (int s = 1; s <= last; ++s)
    trades[static_cast<std::size_t>(s)] = TradeOf(sectors[static_cast<std::size_t>(s - 1)]);
  // The routes between trading ports, each way; a pair stands where both ways are found.
  std::map<std::pair<int, int>, Route> routes;
  BoundedSearch search(graph);
  for (int a = 1; a <= last; ++a) {
    const auto& from = trades[static_cast<std::size_t>(a)];
    if (!from) continue;
    for (const int b : search.From(a, within)) {
      if (b == a || b > last) continue;
      const auto& to = trades[static_cast<std::size_t>(b)];
      if (to && TradeBothWays(Flow(*from, *to), Flow(*to, *from)))
        routes.emplace(std::make_pair(a, b), search.RouteTo(b));
    }
  }
  std::vector<PortPair> pairs;
  for (const auto& [ends, there] : routes) {
    const auto [a, b] = ends;
    if (a > b) continue;
    const auto back = routes.find({b, a});
    if (back == routes.end()) continue;
    const auto& first = *trades[static_cast<std::size_t>(a)];
    const auto& second = *trades[static_cast<std::size_t>(b)];
    PortPair pair{a, b,           Flow(first, second), Flow(second, first), there, back->second,
                  0, std::nullopt};
    pair.Hops = static_cast<int>(std::max(pair.There.size(), pair.Back.size())) - 1;
    pair.Percent = ReportPercent(sectors[static_cast<std::size_t>(a - 1)],
                                 sectors[static_cast<std::size_t>(b - 1)], pair);
    pairs.push_back(std::move(pair));
  }
  const auto rank = [](const PortPair& p) {
    return std::make_tuple(p.Hops, !p.Percent.has_value(), -p.Percent.value_or(0), p.First,
                           p.Second);
  };
  std::sort(pairs.begin(), pairs.end(),
            [&rank](const PortPair& x, const PortPair& y) { return rank(x) < rank(y); });
  if (pairs.size() > count) pairs.resize(count);
  return pairs;
}

}  // namespace quarnel
