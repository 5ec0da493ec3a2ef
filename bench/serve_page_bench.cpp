// The live map's page over a generated universe larger than a classic file holds (20,000
// sectors by default, 6 warps a sector, ports of every class), for bench/serve_page.sh:
//
//   serve_page_bench layout CACHE_FILE [SECTORS]   times Graphviz's first layout of the
//                                                  whole universe and keeps it as the
//                                                  server's layout cache
//   serve_page_bench compare [SECTORS] [RUNS]      the first layout with the server's
//                                                  settings and with sfdp's defaults
//                                                  (every attempt at removing overlaps,
//                                                  exact far forces, edges routed), by
//                                                  turns: each run's time, the medians
//                                                  with their spread, and how far apart
//                                                  the nearest nodes and the warps stand
//   serve_page_bench serve CACHE_FILE PAGE_FOLDER [SECTORS]
//                                                  serves the page and the map, its
//                                                  positions from the cache, on a free
//                                                  port of 127.0.0.1 (printed first)
//
// The map's answer has the server's own form (serve/map_json.h).
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/whole_file.h"
#include "seeded_random.h"
#include "serve/graphviz_layout.h"
#include "serve/host_check.h"
#include "serve/layout_cache.h"

namespace {

using quarnel::bench::Random;

constexpr int kDefaultSectors = 20000;
constexpr const char* kUniverse = "/bench/universe";  // the cache's key

struct Universe {
  std::vector<std::vector<int>> Warps;  // sector n's at n - 1
  std::vector<int> Class;               // -1 none
};

// Each sector warps to three others near it in number and to three anywhere, pairs both
// ways where the dice say so; a port in every other sector.
Universe Generate(int sectors) {
  Random random{20000};
  Universe universe;
  universe.Warps.resize(static_cast<std::size_t>(sectors));
  universe.Class.resize(static_cast<std::size_t>(sectors), -1);
  for (int s = 1; s <= sectors; ++s) {
    auto& warps = universe.Warps[static_cast<std::size_t>(s - 1)];
    while (warps.size() < 6) {
      const int to = warps.size() < 3 ? 1 + (s - 1 + 1 + random.Below(20)) % sectors
                                      : 1 + random.Below(sectors);
      if (to != s && std::find(warps.begin(), warps.end(), to) == warps.end()) warps.push_back(to);
    }
    if (random.Chance(50)) universe.Class[static_cast<std::size_t>(s - 1)] = random.Below(10);
  }
  return universe;
}

quarnel::LayoutGraph GraphOf(const Universe& universe) {
  quarnel::LayoutGraph graph;
  for (int s = 1; s <= static_cast<int>(universe.Warps.size()); ++s) {
    graph.Nodes.push_back(s);
    for (int to : universe.Warps[static_cast<std::size_t>(s - 1)]) graph.Edges.emplace_back(s, to);
  }
  return graph;
}

std::string MapText(const Universe& universe, const quarnel::Positions& positions) {
  nlohmann::ordered_json sectors = nlohmann::ordered_json::array();
  for (int s = 1; s <= static_cast<int>(universe.Warps.size()); ++s) {
    const int port_class = universe.Class[static_cast<std::size_t>(s - 1)];
    const quarnel::Point at = positions.at(s);
    sectors.push_back({{"sector", s},
                       {"state", "complete"},
                       {"class", port_class < 0 ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(port_class)},
                       {"name", port_class < 0 ? "" : "Port " + std::to_string(s)},
                       {"warps", universe.Warps[static_cast<std::size_t>(s - 1)]},
                       {"x", std::round(at.X * 100) / 100},
                       {"y", std::round(at.Y * 100) / 100}});
  }
  nlohmann::ordered_json map = {{"sectorCount", universe.Warps.size()},
                                {"version", 1},
                                {"current", 1},
                                {"sectors", std::move(sectors)},
                                {"frontier", nlohmann::ordered_json::array()}};
  return map.dump();
}

int Layout(const std::string& cache, int sectors) {
  const quarnel::LayoutGraph graph = GraphOf(Generate(sectors));
  const auto start = std::chrono::steady_clock::now();
  const quarnel::Positions positions = quarnel::GraphvizLayout(graph);
  const auto end = std::chrono::steady_clock::now();
  std::printf("first layout of %d sectors (%s): %.2f s\n", sectors,
              graph.Nodes.size() > quarnel::kNeatoMostNodes ? "sfdp" : "neato",
              std::chrono::duration<double>(end - start).count());
  quarnel::WriteLayoutCache(cache, kUniverse, positions);
  return 0;
}

double Seconds(const quarnel::LayoutGraph& graph, const quarnel::LayoutSettings& settings,
               quarnel::Positions& positions) {
  const auto start = std::chrono::steady_clock::now();
  positions = quarnel::GraphvizLayoutWith(graph, settings);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Distance(quarnel::Point a, quarnel::Point b) {
  return std::hypot(a.X - b.X, a.Y - b.Y);
}

// The nearest two nodes (the page draws circles 12 points wide) and the warps' median
// length, each against the median distance of each node to its nearest other: the look
// of the layout in three figures. Nodes are sorted by x so that the nearest is found
// without comparing every pair.
void Describe(const char* name, const quarnel::LayoutGraph& graph,
              const quarnel::Positions& positions) {
  std::vector<quarnel::Point> points;
  for (const auto& [sector, point] : positions) points.push_back(point);
  std::sort(points.begin(), points.end(), [](auto a, auto b) { return a.X < b.X; });
  std::vector<double> nearest(points.size(), INFINITY);
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size() && points[j].X - points[i].X < nearest[i]; ++j)
      nearest[i] = std::min(nearest[i], Distance(points[i], points[j]));
    for (std::size_t j = i; j-- > 0 && points[i].X - points[j].X < nearest[i];)
      nearest[i] = std::min(nearest[i], Distance(points[i], points[j]));
  }
  std::vector<double> warps;
  for (auto [a, b] : graph.Edges)
    if (a != b) warps.push_back(Distance(positions.at(a), positions.at(b)));
  const auto closest = std::min_element(nearest.begin(), nearest.end());
  const auto crowded =
      std::count_if(nearest.begin(), nearest.end(), [](double d) { return d < 12; });
  std::printf(
      "%s: nearest node at %.1f pt (median), %.1f pt (least), %td nodes nearer than 12 pt; "
      "warps %.0f pt (median)\n",
      name, Median(nearest), *closest, crowded, Median(warps));
}

int Compare(int sectors, int runs) {
  const quarnel::LayoutGraph graph = GraphOf(Generate(sectors));
  const quarnel::LayoutSettings server = quarnel::LayoutSettingsFor(graph.Nodes.size());
  const quarnel::LayoutSettings defaults{server.Engine, {{"overlap", "prism"}}};
  std::vector<double> server_times, default_times;
  quarnel::Positions server_positions, default_positions;
  for (int run = 0; run < runs; ++run) {
    default_times.push_back(Seconds(graph, defaults, default_positions));
    server_times.push_back(Seconds(graph, server, server_positions));
    std::printf("run %d: defaults %.2f s, server's %.2f s\n", run + 1, default_times.back(),
                server_times.back());
    std::fflush(stdout);
  }
  const auto spread = [](const std::vector<double>& times) {
    return std::to_string(*std::min_element(times.begin(), times.end())).substr(0, 5) + "-" +
           std::to_string(*std::max_element(times.begin(), times.end())).substr(0, 5);
  };
  std::printf(
      "first layout of %d sectors by %s, median of %d: defaults %.2f s (%s), server's "
      "%.2f s (%s)\n",
      sectors, server.Engine.c_str(), runs, Median(default_times), spread(default_times).c_str(),
      Median(server_times), spread(server_times).c_str());
  Describe("defaults", graph, default_positions);
  Describe("server's", graph, server_positions);
  return 0;
}

int Serve(const std::string& cache, const std::string& page, int sectors) {
  const auto positions = quarnel::ReadLayoutCache(cache, kUniverse);
  if (!positions || positions->size() != static_cast<std::size_t>(sectors)) {
    std::fprintf(stderr, "no layout of %d sectors in %s: run layout first\n", sectors,
                 cache.c_str());
    return 1;
  }
  const std::string map = MapText(Generate(sectors), *positions);
  httplib::Server server;
  int port = 0;
  server.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response& response) {
    if (quarnel::IsAllowedHost(request.get_header_value("Host"), port))
      return httplib::Server::HandlerResponse::Unhandled;
    response.status = 403;
    return httplib::Server::HandlerResponse::Handled;
  });
  const std::pair<const char*, const char*> files[] = {{"/", "index.html"},
                                                       {"/map.js", "map.js"},
                                                       {"/map.css", "map.css"},
                                                       {"/d3.min.js", "d3.min.js"}};
  for (auto [path, file] : files) {
    const std::string bytes = quarnel::ReadWholeFile(page + "/" + file);
    const std::string name = file;
    // The server's own types: with a charset, so cpp-httplib does not compress them.
    const char* type = name.ends_with(".html")  ? "text/html; charset=utf-8"
                       : name.ends_with(".css") ? "text/css; charset=utf-8"
                                                : "application/javascript; charset=utf-8";
    server.Get(path, [bytes, type](const httplib::Request&, httplib::Response& response) {
      response.set_content(bytes, type);
    });
  }
  server.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
  server.Get("/api/map", [&map](const httplib::Request&, httplib::Response& response) {
    response.set_content(map, "application/json; charset=utf-8");
  });
  // One event, then the stream ends: the page asks again only after a minute.
  server.Get("/api/events", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("retry: 60000\nevent: map\ndata: {\"version\":1}\n\n",
                         "text/event-stream");
  });
  port = server.bind_to_any_port("127.0.0.1");
  std::printf("http://127.0.0.1:%d/ %zu bytes of map\n", port, map.size());
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args[0] == "layout")
    return Layout(args[1], args.size() > 2 ? std::stoi(args[2]) : kDefaultSectors);
  if (!args.empty() && args[0] == "compare")
    return Compare(args.size() > 1 ? std::stoi(args[1]) : kDefaultSectors,
                   args.size() > 2 ? std::stoi(args[2]) : 5);
  if (args.size() >= 3 && args[0] == "serve")
    return Serve(args[1], args[2], args.size() > 3 ? std::stoi(args[3]) : kDefaultSectors);
  std::fprintf(stderr,
               "usage: serve_page_bench layout CACHE [SECTORS] | compare [SECTORS] [RUNS] | "
               "serve CACHE PAGE [SECTORS]\n");
  return 2;
}
