#include "map/port_trade.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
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

// The known warps out of each sector or into it, all in one array, read without a check of
// the sector: a search from every port looks at millions of them.
class Adjacency {
 public:
  Adjacency(const KnownGraph& graph, bool into) : start_(1, 0) {
    start_.reserve(static_cast<std::size_t>(graph.SectorCount()) + 2);
    start_.push_back(0);  // sector 0 has none
    for (int s = 1; s <= graph.SectorCount(); ++s) {
      const auto list = into ? graph.WarpsIn(s) : graph.WarpsOut(s);
      warps_.insert(warps_.end(), list.begin(), list.end());
      start_.push_back(static_cast<std::int32_t>(warps_.size()));
    }
  }

  std::span<const std::int32_t> Of(int sector) const {
    const auto at = static_cast<std::size_t>(sector);
    return std::span(warps_).subspan(static_cast<std::size_t>(start_[at]),
                                     static_cast<std::size_t>(start_[at + 1] - start_[at]));
  }

 private:
  std::vector<std::int32_t> start_, warps_;
};

// What stops a search at a sector, a byte a sector.
constexpr std::uint8_t kAvoided = 1, kHazard = 2;

std::vector<std::uint8_t> BarriersOf(int sector_count, const SectorSet& avoid,
                                     const SectorSet& hazards) {
  std::vector<std::uint8_t> barriers(static_cast<std::size_t>(sector_count) + 1, 0);
  for (int s = 1; s <= sector_count; ++s) {
    if (avoid.Contains(s)) barriers[static_cast<std::size_t>(s)] |= kAvoided;
    if (hazards.Contains(s)) barriers[static_cast<std::size_t>(s)] |= kHazard;
  }
  return barriers;
}

// A breadth-first search bounded by hops, reused from port to port: it clears only what it
// reached, so a search of a few hops costs what it reaches and not the universe. Over the
// warps into each sector, it finds the sectors that reach the start within the hops.
class BoundedSearch {
 public:
  BoundedSearch(const Adjacency& warps, const std::vector<std::uint8_t>& barriers)
      : warps_(warps),
        barriers_(barriers),
        parent_(barriers.size(), 0),
        hops_(barriers.size(), -1) {}

  // The sectors within `within` hops of `from`, in the order reached, entering no avoided
  // sector and going on from no hazard but `from`.
  const std::vector<int>& From(int from, int within) {
    for (const int s : reached_) hops_[static_cast<std::size_t>(s)] = -1;
    reached_.assign(1, from);
    hops_[static_cast<std::size_t>(from)] = 0;
    for (std::size_t next = 0; next < reached_.size(); ++next) {
      const int sector = reached_[next];
      const auto at = static_cast<std::size_t>(sector);
      const int further = hops_[at] + 1;
      if (further > within || (sector != from && (barriers_[at] & kHazard) != 0)) continue;
      for (const int warp : warps_.Of(sector)) {
        const auto to = static_cast<std::size_t>(warp);
        if (hops_[to] >= 0 || (barriers_[to] & kAvoided) != 0) continue;
        hops_[to] = further;
        parent_[to] = sector;
        reached_.push_back(warp);
      }
    }
    return reached_;
  }

  // After a search over the warps in made to `within` - 1 hops: the fewest hops from
  // `sector` to its start within `within`, or none. The last hop is looked for among the
  // sector's warps out (`out`), which costs less than a search of one more hop.
  std::optional<int> HopsBackWithin(int sector, int within, const Adjacency& out) const {
    const auto at = static_cast<std::size_t>(sector);
    if (hops_[at] >= 0) return hops_[at];
    if ((barriers_[at] & kAvoided) != 0) return std::nullopt;
    const int start = reached_.front();
    for (const int warp : out.Of(sector)) {
      const auto to = static_cast<std::size_t>(warp);
      if (hops_[to] >= 0 && (warp == start || (barriers_[to] & kHazard) == 0)) return within;
    }
    return std::nullopt;
  }

  // The hops of the last search to `to`, one it reached.
  int HopsTo(int to) const { return hops_[static_cast<std::size_t>(to)]; }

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
  const Adjacency& warps_;
  const std::vector<std::uint8_t>& barriers_;
  std::vector<int> parent_, hops_, reached_;
};

// The mean percentage of the reports of what each port sells to the other and buys from
// it, where any is stored.
std::optional<int> ReportPercent(const PortFacts& a, const PortFacts& b, unsigned there,
                                 unsigned back) {
  int total = 0, reports = 0;
  const auto add = [&](const PortFacts& port, int product) {
    if (const auto& percent = port.Percent[static_cast<std::size_t>(product)]) {
      total += *percent;
      ++reports;
    }
  };
  for (int p = 0; p < kProducts; ++p) {
    if ((there >> p & 1U) != 0) add(a, p), add(b, p);
    if ((back >> p & 1U) != 0) add(a, p), add(b, p);
  }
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

namespace {

// The products a port sells (the low three bits) and buys (the next three) in one byte, 0
// for no trade: the test of every port reached reads a table that stays in the cache.
using TradeBits = std::uint8_t;
constexpr unsigned kProductBits = 7;

TradeBits BitsOf(const std::optional<PortTrade>& trade) {
  if (!trade) return 0;
  unsigned bits = 0;
  for (std::size_t p = 0; p < kProducts; ++p) {
    if (trade->Sells[p]) bits |= 1U << p;
    if (trade->Buys[p]) bits |= 1U << (p + kProducts);
  }
  return static_cast<TradeBits>(bits);
}

unsigned Sells(TradeBits bits) {
  return bits & kProductBits;
}
unsigned Buys(TradeBits bits) {
  return (bits >> kProducts) & kProductBits;
}

// Some product one way and another the other way (not one and the same both ways).
bool TradesBothWays(TradeBits a, TradeBits b) {
  const unsigned there = Sells(a) & Buys(b), back = Sells(b) & Buys(a);
  const bool one_each = (there & (there - 1)) == 0 && (back & (back - 1)) == 0;
  return there != 0 && back != 0 && !(one_each && there == back);
}

// TradesBothWays for every two bytes of trade, so that the test of each sector a search
// reaches is a look-up and not a branch on each of its parts.
constexpr unsigned kTradeValues = 1U << (2 * kProducts);
using TradeTable = std::array<std::array<bool, kTradeValues>, kTradeValues>;

TradeTable TradesBothWaysTable() {
  TradeTable table{};
  for (unsigned a = 1; a < kTradeValues; ++a)
    for (unsigned b = 1; b < kTradeValues; ++b)
      table[a][b] = TradesBothWays(static_cast<TradeBits>(a), static_cast<TradeBits>(b));
  return table;
}

// A pair found, as it is ranked; only those shown become PortPairs.
struct Found {
  int First = 0, Second = 0, Hops = 0;
  std::optional<int> Percent;
};

}  // namespace

PortFacts PortFactsOf(const SectorView& sector) {
  PortFacts facts{TradeOf(sector), {}};
  if (!sector.Later) return facts;
  for (std::size_t p = 0; p < kProducts; ++p)
    if (const auto& report = sector.Later->Report[p]) facts.Percent[p] = report->Percent;
  return facts;
}

std::vector<PortPair> TradingPairs(const KnownGraph& graph, std::span<const SectorView> sectors,
                                   int within, std::size_t count, const SectorSet& avoid,
                                   const SectorSet& hazards) {
  std::vector<PortFacts> ports;
  ports.reserve(sectors.size());
  for (const SectorView& sector : sectors) ports.push_back(PortFactsOf(sector));
  return TradingPairs(graph, ports, within, count, avoid, hazards);
}

std::vector<PortPair> TradingPairs(const KnownGraph& graph, std::span<const PortFacts> ports,
                                   int within, std::size_t count, const SectorSet& avoid,
                                   const SectorSet& hazards) {
  const int last = std::min(graph.SectorCount(), static_cast<int>(ports.size()));
  const auto port = [&ports](int s) -> const PortFacts& {
    return ports[static_cast<std::size_t>(s - 1)];
  };
  const auto trade = [&port](int s) -> const std::optional<PortTrade>& { return port(s).Trade; };
  // No trade past the last sector's facts, so a sector the graph has and they do not is no
  // port.
  std::vector<TradeBits> bits(static_cast<std::size_t>(std::max(last, graph.SectorCount())) + 1);
  for (int s = 1; s <= last; ++s) bits[static_cast<std::size_t>(s)] = BitsOf(trade(s));
  static const TradeTable trades_both_ways = TradesBothWaysTable();
  // From each trading port, the sectors it reaches and those that reach it within the hops:
  // a later port in both that trades with it is a pair. The ways back are searched one hop
  // short, the last hop found from the few ports that trade. Only the pairs shown get their
  // routes, found again, so a map of thousands of ports holds no route it drops; and no
  // way of one port to another is held while the way back is looked for.
  std::vector<Found> found;
  const Adjacency out(graph, false), in(graph, true);
  const std::vector<std::uint8_t> barriers = BarriersOf(graph.SectorCount(), avoid, hazards);
  BoundedSearch search(out, barriers), back_search(in, barriers);
  for (int a = 1; a <= last; ++a) {
    const TradeBits from = bits[static_cast<std::size_t>(a)];
    if (from == 0 || (barriers[static_cast<std::size_t>(a)] & kAvoided) != 0) continue;
    back_search.From(a, within - 1);
    const auto& trades_with = trades_both_ways[from];
    for (const int b : search.From(a, within)) {
      const TradeBits to = bits[static_cast<std::size_t>(b)];
      // One branch, seldom taken, in place of one on each part.
      if (!((b > a) & trades_with[to])) continue;
      const std::optional<int> back = back_search.HopsBackWithin(b, within, out);
      if (!back) continue;
      found.push_back(
          {a, b, std::max(search.HopsTo(b), *back),
           ReportPercent(port(a), port(b), Sells(from) & Buys(to), Sells(to) & Buys(from))});
    }
  }
  const auto rank = [](const Found& p) {
    return std::make_tuple(p.Hops, !p.Percent.has_value(), -p.Percent.value_or(0), p.First,
                           p.Second);
  };
  const auto shown = found.begin() + static_cast<std::ptrdiff_t>(std::min(count, found.size()));
  std::partial_sort(found.begin(), shown, found.end(),
                    [&rank](const Found& x, const Found& y) { return rank(x) < rank(y); });
  std::vector<PortPair> pairs;
  for (auto it = found.begin(); it != shown; ++it) {
    const auto& [a, b, hops, percent] = *it;
    PortPair pair{a,    b,      Flow(*trade(a), *trade(b)), Flow(*trade(b), *trade(a)), {}, {},
                  hops, percent};
    search.From(a, within);
    pair.There = search.RouteTo(b);
    search.From(b, within);
    pair.Back = search.RouteTo(a);
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

}  // namespace quarnel
