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

// A breadth-first search bounded by hops, reused from port to port: it clears only what it
// reached, so a search of a few hops costs what it reaches and not the universe.
class BoundedSearch {
 public:
  explicit BoundedSearch(const KnownGraph& graph)
      : graph_(graph),
        parent_(static_cast<std::size_t>(graph.SectorCount()) + 1, 0),
        hops_(parent_.size(), -1) {}

  // The sectors within `within` hops of `from`, in the order reached, entering none of
  // `avoid` and going on from none of `hazards`.
  const std::vector<int>& From(int from, int within, const SectorSet& avoid,
                               const SectorSet& hazards) {
    for (const int s : reached_) hops_[static_cast<std::size_t>(s)] = -1;
    reached_.assign(1, from);
    hops_[static_cast<std::size_t>(from)] = 0;
    for (std::size_t next = 0; next < reached_.size(); ++next) {
      const int sector = reached_[next];
      const int further = hops_[static_cast<std::size_t>(sector)] + 1;
      if (further > within || (sector != from && hazards.Contains(sector))) continue;
      for (const int warp : graph_.WarpsOut(sector)) {
        if (hops_[static_cast<std::size_t>(warp)] >= 0 || avoid.Contains(warp)) continue;
        hops_[static_cast<std::size_t>(warp)] = further;
        parent_[static_cast<std::size_t>(warp)] = sector;
        reached_.push_back(warp);
      }
    }
    return reached_;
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
  const KnownGraph& graph_;
  std::vector<int> parent_, hops_, reached_;
};

// The mean percentage of the reports of what each port sells to the other and buys from
// it, where any is stored.
std::optional<int> ReportPercent(const SectorView& a, const SectorView& b, unsigned there,
                                 unsigned back) {
  int total = 0, reports = 0;
  const auto add = [&](const SectorView& sector, int product) {
    if (!sector.Later) return;
    if (const auto& report = sector.Later->Report[static_cast<std::size_t>(product)]) {
      total += report->Percent;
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

// A way found from one trading port to another: its ports and hops.
struct Way {
  int From = 0, To = 0, Hops = 0;
};

// A pair found, as it is ranked; only those shown become PortPairs.
struct Found {
  int First = 0, Second = 0, Hops = 0;
  std::optional<int> Percent;
};

bool Before(const Way& x, const Way& y) {
  return std::tie(x.From, x.To) < std::tie(y.From, y.To);
}

}  // namespace

std::vector<PortPair> TradingPairs(const KnownGraph& graph, std::span<const SectorView> sectors,
                                   int within, std::size_t count, const SectorSet& avoid,
                                   const SectorSet& hazards) {
  const int last = std::min(graph.SectorCount(), static_cast<int>(sectors.size()));
  std::vector<std::optional<PortTrade>> trades(static_cast<std::size_t>(last) + 1);
  for (int s = 1; s <= last; ++s)
    trades[static_cast<std::size_t>(s)] = TradeOf(sectors[static_cast<std::size_t>(s - 1)]);
  const auto trade = [&trades](int s) -> const std::optional<PortTrade>& {
    return trades[static_cast<std::size_t>(s)];
  };
  std::vector<TradeBits> bits(trades.size());
  for (std::size_t s = 0; s < trades.size(); ++s) bits[s] = BitsOf(trades[s]);
  // The hops each way between trading ports; only the pairs shown get their routes, found
  // again by the same search, so a map of thousands of ports holds no route it drops.
  std::vector<Way> ways;
  BoundedSearch search(graph);
  for (int a = 1; a <= last; ++a) {
    const TradeBits from = bits[static_cast<std::size_t>(a)];
    if (from == 0 || avoid.Contains(a)) continue;
    for (const int b : search.From(a, within, avoid, hazards)) {
      if (b == a || b > last) continue;
      const TradeBits to = bits[static_cast<std::size_t>(b)];
      if (to != 0 && TradesBothWays(from, to)) ways.push_back({a, b, search.HopsTo(b)});
    }
  }
  // The ways come by their first port already; each port's run is put in order of the
  // other, which costs less than a sort of them all.
  for (auto run = ways.begin(); run != ways.end();) {
    const auto end = std::find_if(run, ways.end(),
                                  [from = run->From](const Way& way) { return way.From != from; });
    std::sort(run, end, Before);
    run = end;
  }
  // Where each port's run begins, so that the way back is looked for in its run alone.
  std::vector<std::size_t> run_of(static_cast<std::size_t>(last) + 2, ways.size());
  for (std::size_t k = ways.size(); k-- > 0;) run_of[static_cast<std::size_t>(ways[k].From)] = k;
  for (std::size_t s = run_of.size() - 1; s-- > 0;) run_of[s] = std::min(run_of[s], run_of[s + 1]);
  std::vector<Found> found;
  for (const Way& there : ways) {
    if (there.From > there.To) continue;
    const auto run = static_cast<std::size_t>(there.To);
    const auto end = ways.begin() + static_cast<std::ptrdiff_t>(run_of[run + 1]);
    const auto back = std::lower_bound(ways.begin() + static_cast<std::ptrdiff_t>(run_of[run]), end,
                                       Way{there.To, there.From, 0}, Before);
    if (back == end || back->To != there.From) continue;
    const auto a = static_cast<std::size_t>(there.From), b = static_cast<std::size_t>(there.To);
    found.push_back({there.From, there.To, std::max(there.Hops, back->Hops),
                     ReportPercent(sectors[a - 1], sectors[b - 1], Sells(bits[a]) & Buys(bits[b]),
                                   Sells(bits[b]) & Buys(bits[a]))});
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
    search.From(a, within, avoid, hazards);
    pair.There = search.RouteTo(b);
    search.From(b, within, avoid, hazards);
    pair.Back = search.RouteTo(a);
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

}  // namespace quarnel
