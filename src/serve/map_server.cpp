#include "serve/map_server.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "database/map_database.h"
#include "platform/runtime_error.h"
#include "platform/whole_file.h"
#include "serve/host_check.h"
#include "serve/layout_cache.h"
#include "serve/map_json.h"

namespace quarnel {

// One reading of the map, its positions and its answer, shared by every request made
// while it is the newest.
struct MapServer::Snapshot {
  MapAnswers Answers;
  long Version = 0;
  std::string MapText;
};

namespace {

// cpp-httplib compresses a body of type text/..., "application/json" or
// "application/javascript" (those very words) with brotli on every request that accepts
// it: seconds for a large map, and nothing gained on this machine's own loopback. The
// map's answers and scripts carry a charset, which that test does not take for its types.
constexpr const char* kJsonType = "application/json; charset=utf-8";
// A comment line keeps a quiet stream open through proxies and tells a gone page apart.
constexpr auto kKeepAlive = std::chrono::seconds(5);

struct PageFile {
  const char* Path;
  const char* File;
  const char* Type;
};
constexpr PageFile kPageFiles[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/map.js", "map.js", "application/javascript; charset=utf-8"},
    {"/map.css", "map.css", "text/css; charset=utf-8"},
    {"/d3.min.js", "d3.min.js", "application/javascript; charset=utf-8"},
};

// The sectors a page draws (every known sector and the frontier) and the known warps
// between them.
LayoutGraph LayoutGraphOf(const MapAnswers& map) {
  LayoutGraph graph;
  std::vector<int> known = map.KnownSectors();
  std::vector<int> frontier = map.Frontier();
  graph.Nodes.reserve(known.size() + frontier.size());
  std::merge(known.begin(), known.end(), frontier.begin(), frontier.end(),
             std::back_inserter(graph.Nodes));
  for (int sector : known) {
    for (int warp : map.WarpsOut(sector)) {
      // A pair of warps both ways once, from its lower sector.
      const std::vector<int> back = map.WarpsOut(warp);
      if (sector < warp || std::find(back.begin(), back.end(), sector) == back.end())
        graph.Edges.emplace_back(sector, warp);
    }
  }
  return graph;
}

std::optional<int> Number(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

void Answer(httplib::Response& response, int status, const std::string& json) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(json, kJsonType);
}

// Before any route: another site's page (by its Host) and anything but reading are refused.
httplib::Server::HandlerResponse Guard(const httplib::Request& request, httplib::Response& response,
                                       int port) {
  if (!IsAllowedHost(request.get_header_value("Host"), port)) {
    response.status = 403;
    response.set_content("This map answers only to localhost and 127.0.0.1.\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  }
  if (request.method != "GET" && request.method != "HEAD") {
    response.status = 405;
    response.set_content("The map is read-only.\n", "text/plain");
    return httplib::Server::HandlerResponse::Handled;
  }
  response.set_header("X-Content-Type-Options", "nosniff");
  return httplib::Server::HandlerResponse::Unhandled;
}

MapAnswers ReadMap(const MapChoice& choice) {
  std::unique_ptr<MapDatabase> map = OpenMapDatabaseOrThrow(choice, DatabaseAccess::Read);
  MapAnswers answers = ReadMapAnswers(*map);
  map->Close();
  return answers;
}

}  // namespace

MapServer::MapServer(ServeSettings settings)
    : settings_(std::move(settings)), server_(std::make_unique<httplib::Server>()) {
  for (const PageFile& file : kPageFiles) {
    assets_[file.Path] = {file.Type, ReadWholeFile(settings_.PageFolder + "/" + file.File)};
  }
  if (!settings_.CacheFile.empty()) {
    if (auto cached = ReadLayoutCache(settings_.CacheFile, settings_.Choice.Path))
      positions_ = std::move(*cached);
  }
  watch_ = std::make_unique<FileWatch>(settings_.Choice.Path);
  MapAnswers answers = ReadMap(settings_.Choice);
  LayoutGraph graph = LayoutGraphOf(answers);
  if (PlaceNewNodes(positions_, graph, settings_.Layout) > 0) KeepLayout();
  std::string text = MapJson(answers, positions_, 1);
  snapshot_ = std::make_shared<const Snapshot>(Snapshot{std::move(answers), 1, std::move(text)});
  Routes();
}

MapServer::~MapServer() = default;

// A cache that cannot be written (a read-only home, a full disk) costs only the layout's
// time at the next start: the map is served all the same.
void MapServer::KeepLayout() const {
  if (settings_.CacheFile.empty()) return;
  try {
    WriteLayoutCache(settings_.CacheFile, settings_.Choice.Path, positions_);
  } catch (const RuntimeError& error) {
    std::cerr << "quarnel-serve: the layout was not kept: " << error.Report() << std::endl;
  }
}

std::shared_ptr<const MapServer::Snapshot> MapServer::Current() const {
  const std::lock_guard lock(mutex_);
  return snapshot_;
}

long MapServer::Version() const {
  return Current()->Version;
}

MapServer::Reading MapServer::Reload() {
  std::optional<MapAnswers> answers;
  try {
    answers.emplace(ReadMap(settings_.Choice));
  } catch (const RuntimeError& error) {
    std::cerr << "quarnel-serve: the map was not read again: " << error.Report() << std::endl;
    return Reading::Failed;
  } catch (const std::exception& error) {
    std::cerr << "quarnel-serve: the map was not read again: " << error.what() << std::endl;
    return Reading::Failed;
  }
  const std::shared_ptr<const Snapshot> last = Current();
  if (answers->Sectors() == last->Answers.Sectors() &&
      answers->Current() == last->Answers.Current())
    return Reading::Unchanged;
  if (PlaceNewNodes(positions_, LayoutGraphOf(*answers), settings_.Layout) > 0) KeepLayout();
  const long version = last->Version + 1;
  std::string text = MapJson(*answers, positions_, version);
  auto next =
      std::make_shared<const Snapshot>(Snapshot{std::move(*answers), version, std::move(text)});
  {
    const std::lock_guard lock(mutex_);
    snapshot_ = std::move(next);
  }
  changed_.notify_all();
  return Reading::Changed;
}

// A reading that failed (the file kept locked through the wait by a long analysis, or
// gone a moment) is tried again every second, since the lock's end makes no event.
void MapServer::WatchDatabase() {
  bool again = false;
  for (;;) {
    const bool changed = watch_->WaitForChange(1000);
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if (changed || again) again = Reload() == Reading::Failed;
  }
}

// Sends the version when it is newer than the one the page has; else waits for a change,
// sending a comment now and then. False ends the stream.
bool MapServer::SendEvent(long& sent, httplib::DataSink& sink) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, kKeepAlive, [&] { return stopping_ || snapshot_->Version != sent; });
  if (stopping_) return false;
  std::string text = ": still here\n\n";
  if (snapshot_->Version != sent) {
    sent = snapshot_->Version;
    text = "event: map\ndata: {\"version\":" + std::to_string(sent) + "}\n\n";
  }
  lock.unlock();
  return sink.write(text.data(), text.size());
}

void MapServer::Routes() {
  server_->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server_->set_keep_alive_timeout(kIdleConnectionSeconds);
  server_->set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        return Guard(request, response, port_);
      });
  RoutePage();
  RouteAnswers();
  server_->Get("/api/events", [this](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    {
      const std::lock_guard lock(mutex_);
      if (open_streams_ >= kOpenPages) {
        response.status = 503;
        response.set_content("Too many pages are open on this map.\n", "text/plain");
        return;
      }
      ++open_streams_;
    }
    auto sent = std::make_shared<long>(0);
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, sent](std::size_t, httplib::DataSink& sink) { return SendEvent(*sent, sink); },
        [this](bool) {
          const std::lock_guard lock(mutex_);
          --open_streams_;
        });
  });
}

void MapServer::RoutePage() {
  for (const auto& [path, asset] : assets_) {
    const Asset* served = &asset;
    server_->Get(path, [served](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Security-Policy", "default-src 'self'");
      response.set_content(served->Bytes, served->Type);
    });
  }
  // No icon: an empty answer, so a browser asks no further and logs no failure.
  server_->Get("/favicon.ico",
               [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
}

void MapServer::RouteAnswers() {
  server_->Get("/api/map", [this](const httplib::Request&, httplib::Response& response) {
    Answer(response, 200, Current()->MapText);
  });
  server_->Get(
      R"(/api/sector/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
        const auto snapshot = Current();
        const std::optional<int> sector = Number(request.matches[1]);
        if (!sector || !snapshot->Answers.InRange(*sector)) {
          Answer(response, 404,
                 ErrorJson("no sector " + std::string(request.matches[1]) + " in this map of " +
                           std::to_string(snapshot->Answers.SectorCount())));
          return;
        }
        Answer(response, 200, SectorJson(snapshot->Answers, *sector));
      });
  server_->Get("/api/route", [this](const httplib::Request& request, httplib::Response& response) {
    const auto snapshot = Current();
    const std::optional<int> from = Number(request.get_param_value("from"));
    const std::optional<int> to = Number(request.get_param_value("to"));
    RouteQuestion question{from.value_or(0), to.value_or(0), request.get_param_value("avoid")};
    try {
      Answer(response, 200, RouteJson(question, snapshot->Answers.Route(question)));
    } catch (const MapQuestionError& error) {
      Answer(response, 400, ErrorJson(error.what()));
    }
  });
}

int MapServer::Bind(int port) {
  // Only this machine: never another address, whatever the port.
  port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                    : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  return port_;
}

void MapServer::Run() {
  std::thread watcher([this] { WatchDatabase(); });
  server_->listen_after_bind();
  Stop();
  watcher.join();
}

void MapServer::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  watch_->Wake();
  server_->stop();
}

}  // namespace quarnel
