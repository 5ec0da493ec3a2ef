// The live map's server: one page and the map's data, over HTTP on 127.0.0.1 only,
// read-only, to requests whose Host is this machine's own name (host_check.h). It keeps
// one reading of the database at a time, read again whenever the file changes, and tells
// every open page through its event stream.
//
//   GET /                     the page (its files: /map.js, /map.css, /d3.min.js)
//   GET /api/map              the map (map_json.h)
//   GET /api/sector/N         one sector's report
//   GET /api/route?from=A&to=B&avoid=LIST   the fewest hops, as `path` gives them
//   GET /api/events           server-sent events: "map" with {"version": N} at the start
//                             and after each change of the map
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "database/map_choice.h"
#include "serve/file_watch.h"
#include "serve/map_answers.h"
#include "serve/map_layout.h"

namespace httplib {
class Server;
class DataSink;
}  // namespace httplib

namespace quarnel {

// The open pages the server is sized for: each holds a thread for as long as its event
// stream is open. A page past them gets no stream (503), so the requests of the pages
// already open always find a thread.
inline constexpr std::size_t kOpenPages = 4;
// Beside them, threads for the pages' requests (their files, the map, a report, a route),
// each held while its connection stays open.
inline constexpr std::size_t kRequestThreads = 4;
inline constexpr std::size_t kServerThreads = kOpenPages + kRequestThreads;
// A browser keeps a connection open after its answer in case it asks again, and the
// server's thread waits on it meanwhile: a second is enough for the requests of a page
// that come together, and gives the thread back soon to another page's.
inline constexpr int kIdleConnectionSeconds = 1;

struct ServeSettings {
  MapChoice Choice;
  std::string PageFolder;  // index.html, map.js, map.css, d3.min.js
  std::string CacheFile;   // the layout's cache (layout_cache.h); empty keeps none
  FirstLayout Layout;      // the first layout of the map (Graphviz's)
};

class MapServer {
 public:
  // Reads the page's files, the cached layout and the map; RuntimeErrors as the database's.
  explicit MapServer(ServeSettings settings);
  ~MapServer();
  MapServer(const MapServer&) = delete;
  MapServer& operator=(const MapServer&) = delete;

  // Binds 127.0.0.1:port (0 for a free port) and returns the port; -1 when it cannot.
  int Bind(int port);
  // Answers requests until Stop; watches the database in a thread of its own meanwhile.
  void Run();
  // Ends Run from another thread (or a signal's thread), closing the event streams.
  void Stop();

  enum class Reading { Unchanged, Changed, Failed };
  // Reads the database again; when the map changed, places its new sectors, keeps the
  // layout and tells the pages. A database that cannot be read now keeps the last
  // reading, with the reason on standard error.
  Reading Reload();
  long Version() const;

 private:
  struct Snapshot;
  struct Asset {
    std::string Type;
    std::string Bytes;
  };
  void Routes();
  void RoutePage();
  void RouteAnswers();
  bool SendEvent(long& sent, httplib::DataSink& sink);
  void WatchDatabase();
  void KeepLayout() const;
  std::shared_ptr<const Snapshot> Current() const;

  ServeSettings settings_;
  std::unique_ptr<httplib::Server> server_;
  std::map<std::string, Asset> assets_;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<const Snapshot> snapshot_;
  Positions positions_;
  bool stopping_ = false;
  std::size_t open_streams_ = 0;  // under mutex_
  std::unique_ptr<FileWatch> watch_;
};

}  // namespace quarnel
