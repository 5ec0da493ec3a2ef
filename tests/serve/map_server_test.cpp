// The server over real HTTP on 127.0.0.1: what it answers, to whom, and what it tells an
// open page when the database changes; the layout it keeps across a restart.
#include "serve/map_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "database/sqlite_map_store.h"
#include "serve/file_watch.h"
#include "serve/layout_cache.h"
#include "serve_fixture.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {
namespace {

using nlohmann::json;

// Positions a warp apart on a line, and how many times the whole map was laid out.
struct CountingLayout {
  int* Calls;
  Positions operator()(const LayoutGraph& graph) const {
    ++*Calls;
    Positions positions;
    for (int node : graph.Nodes) positions[node] = {72.0 * node, 0};
    return positions;
  }
};

class MapServerTest : public ::testing::Test {
 protected:
  MapServerTest() {
    std::filesystem::create_directory(dir_.File("page"));
    for (const char* file : {"index.html", "map.js", "map.css", "d3.min.js"})
      dir_.Write(std::string("page/") + file, std::string("<!-- ") + file + " -->");
    test::WriteDatabase(database_, test::SmallMap());
  }
  ~MapServerTest() override { StopServer(); }

  ServeSettings Settings() {
    return {ChoiceOfPath(database_), dir_.File("page"), cache_, CountingLayout{&layouts_}};
  }
  void StartServer() {
    server_ = std::make_unique<MapServer>(Settings());
    port_ = server_->Bind(0);
    ASSERT_GT(port_, 0);
    running_ = std::thread([this] { server_->Run(); });
  }
  void StopServer() {
    if (!server_) return;
    server_->Stop();
    running_.join();
    server_.reset();
  }
  httplib::Client Client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    return client;
  }
  json Get(const std::string& path) {
    auto response = Client().Get(path);
    EXPECT_TRUE(response);
    return response ? json::parse(response->body) : json();
  }

  test::ScratchDir dir_;
  std::string database_ = dir_.File("SMALL.DAT");
  std::string cache_ = dir_.File("cache/quarnel/layout-test.txt");
  int layouts_ = 0;
  std::unique_ptr<MapServer> server_;
  std::thread running_;
  int port_ = 0;
};

TEST_F(MapServerTest, AnswersTheMapASectorAndARoute) {
  StartServer();
  const json map = Get("/api/map");
  EXPECT_EQ(map["sectors"].size(), 4u);
  EXPECT_EQ(map["frontier"].size(), 3u);
  EXPECT_EQ(map["sectors"][1]["name"], "A<b>&c");
  EXPECT_EQ(Get("/api/sector/2")["warpsIn"], json::parse("[1,3]"));
  EXPECT_EQ(Get("/api/route?from=3&to=5&avoid=2")["hops"], nullptr);
  EXPECT_EQ(Get("/api/route?from=3&to=5&avoid=1")["text"], "3 > 2 > 5 (2 hops)");
  for (const char* path : {"/api/route?from=3&to=5&avoid=3", "/api/route?from=x&to=5"}) {
    auto response = Client().Get(path);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 400) << path;
    EXPECT_TRUE(json::parse(response->body).contains("error")) << path;
  }
  for (const char* path : {"/api/sector/0", "/api/sector/4001", "/api/sector/99999999999"}) {
    auto response = Client().Get(path);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 404) << path;
  }
  auto page = Client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, "<!-- index.html -->");
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

TEST_F(MapServerTest, RefusesAnotherHostAndAnythingButReading) {
  StartServer();
  for (const std::string& host : {"evil.example:" + std::to_string(port_), std::string("localhost"),
                                  "localhost:" + std::to_string(port_ + 1)}) {
    auto response = Client().Get("/api/map", {{"Host", host}});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 403) << host;
    EXPECT_EQ(response->body.find("sectors"), std::string::npos);
  }
  auto allowed = Client().Get("/api/map", {{"Host", "localhost:" + std::to_string(port_)}});
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->status, 200);
  auto posted = Client().Post("/api/map", "x", "text/plain");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 405);
  EXPECT_EQ(test::ReadBytes(database_), test::DatabaseFileBytes(test::SmallMap()));
}

TEST_F(MapServerTest, KeepsItsLayoutAcrossARestartAndPlacesANewSectorBesideItsNeighbour) {
  StartServer();
  const json first = Get("/api/map");
  StopServer();
  EXPECT_EQ(layouts_, 1);
  // Sector 8 is learned while the server is down, warping to 3 and to a new frontier, 9.
  std::map<int, SectorRecord> grown = test::SmallMap();
  grown[8] = test::CompleteWith(3, "Gamma", {3, 9});
  test::WriteDatabase(database_, grown);
  StartServer();
  const json again = Get("/api/map");
  EXPECT_EQ(layouts_, 1);
  for (std::size_t i = 0; i < first["sectors"].size(); ++i) {
    EXPECT_EQ(again["sectors"][i]["x"], first["sectors"][i]["x"]);
    EXPECT_EQ(again["sectors"][i]["y"], first["sectors"][i]["y"]);
  }
  const json& eight = again["sectors"][4];
  ASSERT_EQ(eight["sector"], 8);
  const json& three = again["sectors"][2];
  const double apart = std::hypot(eight["x"].get<double>() - three["x"].get<double>(),
                                  eight["y"].get<double>() - three["y"].get<double>());
  EXPECT_NEAR(apart, 216, 1);  // the median of the first layout's warps: 72 72 144 216 216 216
  ASSERT_TRUE(ReadLayoutCache(cache_, database_));
  EXPECT_EQ(ReadLayoutCache(cache_, database_)->size(), 9u);  // 1-3, 7, 8 and 4-6, 9
}

// What the event stream sends, gathered in a thread of its own until `enough` holds.
class EventReader {
 public:
  EventReader(int port, std::function<bool(const std::string&)> enough)
      : thread_([this, port, enough = std::move(enough)] {
          httplib::Client client("127.0.0.1", port);
          client.set_read_timeout(30, 0);
          client.Get("/api/events", [&](const char* data, std::size_t length) {
            std::lock_guard lock(mutex_);
            text_.append(data, length);
            seen_.notify_all();
            return !enough(text_);
          });
        }) {}
  ~EventReader() { thread_.join(); }
  // Waits (at most 30 s, as a failure and not a measure) for the text to hold `part`.
  bool WaitFor(const std::string& part) {
    std::unique_lock lock(mutex_);
    return seen_.wait_for(lock, std::chrono::seconds(30),
                          [&] { return text_.find(part) != std::string::npos; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable seen_;
  std::string text_;
  std::thread thread_;
};

TEST_F(MapServerTest, TellsAnOpenPageWhenTheDatabaseIsWritten) {
  StartServer();
  const auto has_two = [](const std::string& text) {
    return text.find("{\"version\":2}") != std::string::npos;
  };
  EventReader events(port_, has_two);
  ASSERT_TRUE(events.WaitFor("event: map\ndata: {\"version\":1}\n\n"));
  std::map<int, SectorRecord> grown = test::SmallMap();
  grown[4] = test::CompleteWith(1, "Delta", {1, 7});
  test::WriteBytes(database_, test::DatabaseFileBytes(grown));
  ASSERT_TRUE(events.WaitFor("event: map\ndata: {\"version\":2}\n\n"));
  const json map = Get("/api/map");
  EXPECT_EQ(map["version"], 2);
  EXPECT_EQ(map["sectors"][3]["name"], "Delta");
  EXPECT_EQ(map["frontier"].size(), 2u);  // 4 is known now
}

// As many pages as the server is sized for, each holding its event stream, one page more,
// and their requests all at once: every request is answered and every page told of the
// change.
TEST_F(MapServerTest, SeveralOpenPagesGetTheirAnswersAndTheirEvents) {
  StartServer();
  const auto has_two = [](const std::string& text) {
    return text.find("{\"version\":2}") != std::string::npos;
  };
  std::vector<std::unique_ptr<EventReader>> pages;
  for (std::size_t page = 0; page < kOpenPages; ++page)
    pages.push_back(std::make_unique<EventReader>(port_, has_two));
  for (auto& page : pages) ASSERT_TRUE(page->WaitFor("data: {\"version\":1}\n\n"));
  // One page more gets no stream of its own, so the threads stay for the requests.
  const auto refused = Client().Get("/api/events");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);

  const std::vector<std::string> paths = {"/api/map", "/api/sector/2", "/api/route?from=1&to=3",
                                          "/map.js"};
  std::vector<int> statuses(kRequestThreads * paths.size(), 0);
  std::vector<std::thread> requests;
  for (std::size_t i = 0; i < statuses.size(); ++i) {
    requests.emplace_back([&, i] {
      const auto response = Client().Get(paths[i % paths.size()]);
      statuses[i] = response ? response->status : -1;
    });
  }
  for (std::thread& request : requests) request.join();
  EXPECT_EQ(statuses, std::vector<int>(statuses.size(), 200));

  std::map<int, SectorRecord> grown = test::SmallMap();
  grown[4] = test::CompleteWith(1, "Delta", {1, 7});
  test::WriteBytes(database_, test::DatabaseFileBytes(grown));
  for (auto& page : pages) EXPECT_TRUE(page->WaitFor("data: {\"version\":2}\n\n"));
}

// A map of the later game keeps the player's sector; a follow's commit moves it, and the
// page hears of it while the commit is still in the write-ahead log beside the file.
TEST_F(MapServerTest, MarksThePlayersSectorOfALaterMapAndTellsThePageWhenItMoves) {
  using sqlite_map::SqliteMapStore;
  database_ = dir_.File("later.db");
  {
    SqliteMapStore map = SqliteMapStore::Create(database_, 20);
    map.BeginBatch();
    map.SetComplete(1, std::vector<int>{2, 3}, sqlite_map::WarpSource::kDisplay,
                    {"game.log", 1, ""});
    map.SetComplete(2, std::vector<int>{1}, sqlite_map::WarpSource::kDisplay, {"game.log", 4, ""});
    map.SetCurrentSector(1, "game.log", 3);
    map.CommitBatch();
  }
  StartServer();
  const auto has_two = [](const std::string& text) {
    return text.find("{\"version\":2}") != std::string::npos;
  };
  EventReader events(port_, has_two);
  ASSERT_TRUE(events.WaitFor("event: map\ndata: {\"version\":1}\n\n"));
  EXPECT_EQ(Get("/api/map")["current"], 1);
  SqliteMapStore writer = SqliteMapStore::Open(database_, sqlite_map::StoreAccess::kWrite);
  writer.BeginBatch();
  writer.SetCurrentSector(2, "game.log", 9);
  writer.CommitBatch();
  ASSERT_TRUE(events.WaitFor("event: map\ndata: {\"version\":2}\n\n"));
  const json map = Get("/api/map");
  EXPECT_EQ(map["current"], 2);
  EXPECT_EQ(map["sectors"].size(), 2u) << "the same sectors, only the player moved";
}

TEST_F(MapServerTest, ServesAllTheSameWhenItsLayoutCannotBeKept) {
  dir_.Write("cache", "a file where the cache's folder would be");
  StartServer();
  EXPECT_EQ(Get("/api/map")["sectors"].size(), 4u);
  EXPECT_EQ(dir_.Read("cache"), "a file where the cache's folder would be");
}

TEST_F(MapServerTest, AReadingThatChangesNothingIsNoNewVersion) {
  MapServer server(Settings());
  EXPECT_EQ(server.Reload(), MapServer::Reading::Unchanged);
  EXPECT_EQ(server.Version(), 1);
  std::remove(database_.c_str());
  EXPECT_EQ(server.Reload(), MapServer::Reading::Failed);  // the last reading stays
  EXPECT_EQ(server.Version(), 1);
  test::WriteDatabase(database_, {{9, test::Seen(1, "Far")}});
  EXPECT_EQ(server.Reload(), MapServer::Reading::Changed);
  EXPECT_EQ(server.Version(), 2);
}

TEST(FileWatchTest, SeesAWriteInPlaceAReplacementAndAWakeByEitherWay) {
  for (bool inotify : {true, false}) {
    test::ScratchDir dir;
    const std::string file = dir.Write("MAP.DAT", "one");
    FileWatch watch(file, inotify);
    EXPECT_EQ(watch.UsesInotify(), inotify);
    EXPECT_FALSE(watch.WaitForChange(0));
    dir.Write("MAP.DAT", "two!");
    EXPECT_TRUE(watch.WaitForChange(30000)) << inotify;
    dir.Write("NEW", "three");
    std::rename(dir.File("NEW").c_str(), file.c_str());
    EXPECT_TRUE(watch.WaitForChange(30000)) << inotify;
    while (watch.WaitForChange(0)) {
    }
    dir.Write("OTHER", "x");  // another file of the folder is no change
    EXPECT_FALSE(watch.WaitForChange(inotify ? 0 : kWatchPollMs)) << inotify;
    // Nor is a reader's open for reading and writing and its close, the server's own too.
    std::FILE* reader = std::fopen(file.c_str(), "r+");
    ASSERT_NE(reader, nullptr);
    std::fclose(reader);
    EXPECT_FALSE(watch.WaitForChange(inotify ? 0 : kWatchPollMs)) << inotify;
    watch.Wake();
    EXPECT_FALSE(watch.WaitForChange(30000));
  }
}

}  // namespace
}  // namespace quarnel
