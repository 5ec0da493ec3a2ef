// analyse into a .db map of the later game: its totals, the map it leaves, a second run
// over the same log, the note of a log laid out for the other kind of map, the commands
// reading the map while an analysis writes it, and a killed analysis run again.
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "database/sqlite_connection.h"
#include "database/sqlite_map_database.h"
#include "run_quarnel.h"

namespace quarnel {
namespace {

using nlohmann::json;

void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream out(name, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// A display with its warps, a probe's without, a warp dump, a plot through unexplored
// sectors, a density scan and a port report.
const std::vector<std::string> kLaterLog = {
    "Command [TL=00:00:00]:[190] (?=Help)? : D",
    "",
    "Sector  : 190 in The Federation.",
    "Beacon  : FedSpace, FedLaw Enforced",
    "Ports   : Vega, Class 2 (BSB)",
    "Warps to Sector(s) :  39 - (79) - 199",
    "",
    "Sector  : 279 in uncharted space.",
    "Ports   : Grav, Class 7 (SSS)",
    "",
    "Command [TL=00:00:00]:[190] (?=Help)? : C",
    ": I",
    "    39   190   279",
    ": ENDINTERROG",
    "The shortest path (3 hops, 9 turns) from sector 190 to sector 5200 is:",
    "190 > 39 > (4100) > (5200)",
    "",
    "Sector  2921  ==>           1500  Warps : 2    NavHaz :     0%    Anom : No",
    "",
    "Commerce report for Vega: 12:00:00 PM Sat Jan 01, 2028",
    "Fuel Ore   Buying    2500    100%       0",
    "Organics   Selling   1200     60%       0",
    "Equipment  Buying     800     40%       0",
    "Command [TL=00:00:00]:[190] (?=Help)? :",
};

struct AnalyseLaterTest : CommandTest {
  AnalyseLaterTest() {
    SqliteMapDatabase::Create(dir.path() + "/x.db", 0)->Close();
    WriteLines(dir.path() + "/later.log", kLaterLog);
  }

  // Whatever a test did, the map it leaves is whole and keeps its references.
  void TearDown() override {
    sqlite_map::Connection check(dir.path() + "/x.db", sqlite_map::Connection::Mode::kReadOnly, 0);
    EXPECT_EQ(check.QueryText("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(check.QueryText("PRAGMA foreign_key_check"), "");
  }
};

TEST_F(AnalyseLaterTest, TotalsInTextAndJsonAndTheMapTheyLeave) {
  EXPECT_EQ(Text({"--db", "x.db", "analyse", "later.log"}),
            "later.log\n"
            "  Lines                           24\n"
            "  Displays                         2\n"
            "  Complete                         2\n"
            "  Seen                             1\n"
            "  Dumps                            1\n"
            "  Plots                            1\n"
            "  Scans                            1\n"
            "  Reports                          1\n");
  const json answer = Json({"--db", "x.db", "analyse", "later.log"});
  EXPECT_EQ(answer, json::parse(R"([{"log": "later.log", "lines": 24, "displays": 2,
              "complete": 2, "seen": 1, "dumps": 1, "plots": 1, "scans": 1, "reports": 1,
              "classic_sector_lines": 0, "note": null}])"));

  const json display = Json({"--db", "x.db", "sector", "190"})[0];
  EXPECT_EQ(display["state"], "complete");
  EXPECT_EQ(display["warps"], json::parse("[39, 79, 199]")) << "a bracketed number is a warp";
  EXPECT_EQ(Json({"--db", "x.db", "sector", "279"})[0]["state"], "seen") << "no warp line";
  EXPECT_EQ(Json({"--db", "x.db", "sector", "39"})[0]["state"], "complete") << "the warp dump";
  EXPECT_EQ(Json({"--db", "x.db", "sector", "4100"})[0]["state"], "seen") << "on the plot";
  EXPECT_EQ(Json({"--db", "x.db", "sector", "5200"})[0]["state"], "seen")
      << "the plot grew the universe to its last sector";
}

TEST_F(AnalyseLaterTest, ASecondRunOverTheSameLogLeavesTheSameMap) {
  Text({"--db", "x.db", "analyse", "later.log"});
  const json once = Json({"--db", "x.db", "sectors"});
  const test::Ran again = Run({"--db", "x.db", "analyse", "later.log"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Json({"--db", "x.db", "sectors"}), once);
  EXPECT_FALSE(once.empty());
}

TEST_F(AnalyseLaterTest, ALogOfTheOtherLayoutGetsTheNoteAndChangesNothing) {
  const json before = Json({"--db", "x.db", "sectors"});
  WriteLines(dir.path() + "/classic.log",
             {"Sector 10   in uncharted space", "Port   : Alpha Cent, Class (BSB) 2",
              "Beacon  : none seen", "Fighters: 10", "Mines   : 0", "NavHaz  : 0%",
              "Warps lead to   : 11, 12", "Warping to Sector 45"});
  const struct {
    std::string log, note;
  } cases[] = {
      {"classic.log",
       "no sector display found in classic.log (8 lines); 1 line looks like the classic "
       "game's sector display, which a .db map does not read"},
      {"quiet.log",
       "no sector display found in quiet.log (2 lines); the log holds no line "
       "with \"Sector\""},
  };
  WriteLines(dir.path() + "/quiet.log", {"Docking...", "<Move>"});
  for (const auto& c : cases) {
    const test::Ran ran = Run({"--db", "x.db", "analyse", c.log});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "quarnel: " + c.note + "\n");
    const test::Ran json_run = Run({"--db", "x.db", "analyse", "--json", c.log});
    EXPECT_EQ(json::parse(json_run.out)[0]["note"], c.note);
  }
  EXPECT_EQ(Json({"--db", "x.db", "sectors"}), before);
}

// The child has taken every byte fed so far and sleeps in a read of its pipe. Polled, with
// a deadline far beyond need.
bool WaitsForInput(const test::RunningQuarnel& run) {
  const std::string wchan = "/proc/" + std::to_string(run.pid()) + "/wchan";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    int unread = -1;
    std::ifstream in(wchan);
    std::stringstream text;
    text << in.rdbuf();
    if (ioctl(run.input(), FIONREAD, &unread) == 0 && unread == 0 &&
        text.str().find("pipe_read") != std::string::npos)
      return true;
    sched_yield();
  }
  return false;
}

TEST_F(AnalyseLaterTest, ASignalEndsTheRunWithTheOpenBatchRolledBack) {
  std::string fed;
  for (const std::string& line : kLaterLog) fed += line + "\r\n";
  const json before = Json({"--db", "x.db", "sectors"});
  for (const auto& [signal, status] : {std::pair{SIGHUP, 129}, std::pair{SIGQUIT, 131}}) {
    SCOPED_TRACE(signal);
    test::RunningQuarnel run(dir.path(), {"--db", "x.db", "analyse", "-"}, std::nullopt,
                             {.File = std::nullopt, .Pipe = true});
    ASSERT_EQ(write(run.input(), fed.data(), fed.size()), static_cast<ssize_t>(fed.size()));
    ASSERT_TRUE(WaitsForInput(run));
    kill(run.pid(), signal);
    const test::Ran ran = run.Wait();
    EXPECT_EQ(ran.status, status) << ran.err;
    EXPECT_EQ(Json({"--db", "x.db", "sectors"}), before)
        << "the batch the signal cut short left nothing";
  }
  const test::Ran whole = Run({"--db", "x.db", "analyse", "later.log"});
  EXPECT_EQ(whole.status, 0) << "the map is open to write again: " << whole.err;
}

// ---- a long log of the later game: readers beside the analysis, and kills -------------

constexpr int kUniverse = 2000;

// Each sector's own warps, the same in every display and dump of it, as the game shows
// them: the ring's two neighbours, so that every sector leads to every other, and up to
// three more.
std::vector<int> OwnWarps(int sector) {
  std::vector<int> to = {sector % kUniverse + 1, (sector + kUniverse - 2) % kUniverse + 1};
  const std::uint32_t mix = static_cast<std::uint32_t>(sector) * 2654435761u;
  for (std::uint32_t k = 0; k < mix % 4; ++k) {
    const int extra = static_cast<int>((mix >> (8 + 6 * k)) % kUniverse) + 1;
    if (extra != sector && std::find(to.begin(), to.end(), extra) == to.end()) to.push_back(extra);
  }
  return to;
}

struct LaterLog {
  std::vector<std::string> Lines;
  std::set<int> Complete;  // the sectors it shows with their warps
};

// Displays, warp dumps, plots along known warps, density scans and port reports in about
// the shares a player's log holds them, each block after a prompt.
LaterLog MakeLaterLog(unsigned seed, int blocks) {
  std::mt19937 random(seed);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto field = [](int number, int width) {
    std::string text = std::to_string(number);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))),
                       ' ') +
           text;
  };
  static constexpr std::array<const char*, 8> kPatterns = {"BBS", "BSB", "SBB", "SSB",
                                                           "SBS", "BSS", "SSS", "BBB"};
  LaterLog log;
  std::vector<std::string>& lines = log.Lines;
  const auto prompt = [&](int sector, const char* key) {
    const int minute = pick(0, 59);
    lines.push_back("Command [TL=00:" + std::string(minute < 10 ? "0" : "") +
                    std::to_string(minute) + ":00]:[" + std::to_string(sector) +
                    "] (?=Help)? : " + key);
  };
  for (int block = 0; block < blocks; ++block) {
    const int sector = pick(1, kUniverse);
    const int kind = pick(0, 9);
    prompt(kind == 9 ? sector : pick(1, kUniverse), kind == 9 ? "P" : "D");
    if (kind <= 5) {
      lines.push_back("Sector  : " + std::to_string(sector) + " in uncharted space.");
      if (sector % 3 == 0)
        lines.push_back("Ports   : Port " + std::to_string(sector) + ", Class " +
                        std::to_string(sector % 8 + 1) + " (" +
                        kPatterns[static_cast<std::size_t>(sector % 8)] + ")");
      if (pick(0, 5) == 0) lines.push_back("Fighters: 10 (yours) [Defensive]");
      std::string warps;
      for (const int to : OwnWarps(sector))
        warps += (warps.empty() ? "" : " - ") +
                 (pick(0, 3) == 0 ? "(" + std::to_string(to) + ")" : std::to_string(to));
      lines.push_back("Warps to Sector(s) :  " + warps);
      lines.push_back("");
      log.Complete.insert(sector);
    } else if (kind <= 7) {
      lines.push_back(": ");
      for (int row = pick(1, 4), dumped = sector; row > 0; --row, dumped = pick(1, kUniverse)) {
        std::string text = field(dumped, 6);
        for (const int to : OwnWarps(dumped)) text += field(to, 6);
        lines.push_back(text);
        log.Complete.insert(dumped);
      }
      lines.push_back(": ENDINTERROG");
    } else if (kind == 8) {
      std::string plot = std::to_string(sector);
      int at = sector, hops = pick(2, 5);
      for (int hop = 0; hop < hops; ++hop) {
        const std::vector<int> warps = OwnWarps(at);
        at = warps[static_cast<std::size_t>(pick(0, static_cast<int>(warps.size()) - 1))];
        plot += " > (" + std::to_string(at) + ")";
      }
      lines.push_back("The shortest path (" + std::to_string(hops) + " hops, " +
                      std::to_string(3 * hops) + " turns) from sector " + std::to_string(sector) +
                      " to sector " + std::to_string(at) + " is:");
      lines.push_back(plot);
      lines.push_back("");
    } else if (pick(0, 1) == 0) {
      lines.push_back("Sector  " + std::to_string(sector) + "  ==>  " +
                      std::to_string(pick(0, 3000)) + "  Warps : " +
                      std::to_string(OwnWarps(sector).size()) + "    NavHaz :     0%    Anom : No");
    } else {
      lines.push_back("Commerce report for Port " + std::to_string(sector) + ": 0" +
                      std::to_string(pick(1, 9)) + ":00:00 PM Sat Jan 01, 2028");
      lines.push_back("Fuel Ore   Buying    " + std::to_string(pick(0, 3000)) + "    100%       0");
      lines.push_back("Organics   Selling   1200     60%       0");
      lines.push_back("Equipment  Buying     800     40%       0");
    }
  }
  return log;
}

std::string LogText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The log's text in `count` pieces cut at line ends.
std::vector<std::string> Pieces(const std::vector<std::string>& lines, std::size_t count) {
  std::vector<std::string> pieces(count);
  for (std::size_t k = 0; k < lines.size(); ++k)
    pieces[k * count / lines.size()] += lines[k] + "\r\n";
  return pieces;
}

void WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    ASSERT_GT(wrote, 0) << "the analysis stopped reading";
    done += static_cast<std::size_t>(wrote);
  }
}

std::string Integrity(const std::string& path) {
  sqlite_map::Connection check(path, sqlite_map::Connection::Mode::kReadOnly, 0);
  return check.QueryText("PRAGMA integrity_check") + check.QueryText("PRAGMA foreign_key_check");
}

// Every row of every table of the map, each table's rows sorted: two maps hold the same
// when these are the same.
std::string Rows(const std::string& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const auto rows_of = [db](const std::string& query) {
    std::vector<std::string> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr), SQLITE_OK) << query;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        row += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
        row += '|';
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  std::string dump;
  for (const std::string& table : rows_of(
           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
    const std::string name = table.substr(0, table.size() - 1);
    dump += name + "\n";
    for (const std::string& row : rows_of("SELECT * FROM " + name)) dump += row + "\n";
  }
  sqlite3_close(db);
  return dump;
}

// path, sector and export of one map, asked again and again while it is written: each
// answers at once and shows a whole map, never less than the one before it showed.
class MapReaders {
 public:
  MapReaders(std::string directory, std::string db)
      : directory_(std::move(directory)), db_(std::move(db)) {}

  void Round() {
    ++rounds_;
    SCOPED_TRACE("round " + std::to_string(rounds_));
    Export();
    Sectors();
    Path();
  }

  // After the last round, once the analysis has ended.
  void ExpectAll(const std::set<int>& complete) const {
    EXPECT_EQ(exported_, complete);
    EXPECT_TRUE(hops_) << "the ring leads everywhere";
  }

 private:
  test::Ran Ask(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--db", db_});
    test::Ran ran = test::RunQuarnel(directory_, args);
    // A reader that waited for the writer's batch and gave up says so here.
    EXPECT_EQ(ran.err, "") << args[2];
    return ran;
  }

  void Export() {
    const test::Ran ran = Ask({"export", "--warps"});
    ASSERT_EQ(ran.status, 0);
    ASSERT_TRUE(ran.out.starts_with(":\r\n") && ran.out.ends_with(":\r\n")) << ran.out;
    std::istringstream text(ran.out.substr(3, ran.out.size() - 6));
    std::set<int> now;
    for (std::string line; std::getline(text, line);) {
      std::istringstream numbers(line);
      int sector = 0;
      ASSERT_TRUE(numbers >> sector) << line;
      std::vector<int> warps;
      for (int to = 0; numbers >> to;) warps.push_back(to);
      EXPECT_EQ(warps, OwnWarps(sector)) << "a complete sector's warps are whole: " << line;
      EXPECT_TRUE(now.empty() || sector > *now.rbegin()) << line;
      now.insert(sector);
    }
    EXPECT_TRUE(std::includes(now.begin(), now.end(), exported_.begin(), exported_.end()))
        << "a sector complete before is complete still";
    exported_ = std::move(now);
  }

  void Sectors() {
    static constexpr int kSample[] = {1, 2, 700, 1000, 1999};
    std::vector<std::string> args = {"sector", "--json"};
    for (const int sector : kSample) args.push_back(std::to_string(sector));
    const test::Ran ran = Ask(args);
    ASSERT_EQ(ran.status, 0);
    const json answer = json::parse(ran.out);
    ASSERT_EQ(answer.size(), std::size(kSample));
    static const std::vector<std::string> kRanks = {"unknown", "seen", "complete"};
    for (const json& sector : answer) {
      const int number = sector["sector"].get<int>();
      const std::string state = sector["state"].get<std::string>();
      const auto rank = std::find(kRanks.begin(), kRanks.end(), state) - kRanks.begin();
      ASSERT_LT(rank, 3) << sector;
      EXPECT_GE(rank, ranks_[number]) << "a sector's state never goes back: " << sector;
      ranks_[number] = rank;
      if (exported_.contains(number)) {
        EXPECT_EQ(state, "complete") << sector;
      }
      if (state == "complete") {
        EXPECT_EQ(sector["warps"], json(OwnWarps(number))) << sector;
      }
    }
  }

  void Path() {
    const test::Ran ran = Ask({"path", "1", "1000", "--json"});
    ASSERT_TRUE(ran.status == 0 || ran.status == 1) << ran.status;
    const json answer = json::parse(ran.out);
    if (ran.status == 1) {
      EXPECT_FALSE(hops_) << "a path once known stays known";
      return;
    }
    const std::vector<int> path = answer["paths"][0].get<std::vector<int>>();
    const int hops = answer["hops"].get<int>();
    ASSERT_EQ(static_cast<std::size_t>(hops) + 1, path.size()) << answer;
    for (std::size_t step = 1; step < path.size(); ++step) {
      const std::vector<int> warps = OwnWarps(path[step - 1]);
      EXPECT_NE(std::find(warps.begin(), warps.end(), path[step]), warps.end()) << answer;
    }
    if (hops_) {
      EXPECT_LE(hops, *hops_) << "known warps only grow";
    }
    hops_ = hops;
  }

  std::string directory_, db_;
  int rounds_ = 0;
  std::set<int> exported_;
  std::map<int, std::ptrdiff_t> ranks_;
  std::optional<int> hops_;
};

TEST_F(AnalyseLaterTest, ReadersAnswerWithAWholeMapWhileAnAnalysisWritesIt) {
  const LaterLog log = MakeLaterLog(3, 12000);
  // A universe as its settings line names it, so that any sector may be asked for at once.
  for (const char* db : {"/readers.db", "/y.db"})
    SqliteMapDatabase::Create(dir.path() + db, kUniverse)->Close();
  // Fed a piece at a time: the readers run while the analysis waits for more in the middle
  // of a batch, holding the map's write lock.
  {
    MapReaders readers(dir.path(), "readers.db");
    test::RunningQuarnel writer(dir.path(), {"--db", "readers.db", "analyse", "-"}, std::nullopt,
                                {.File = std::nullopt, .Pipe = true});
    ASSERT_TRUE(WaitsForInput(writer));
    readers.Round();
    for (const std::string& piece : Pieces(log.Lines, 12)) {
      WriteAll(writer.input(), piece);
      ASSERT_TRUE(WaitsForInput(writer));
      readers.Round();
    }
    writer.CloseInput();
    const test::Ran ran = writer.Wait();
    EXPECT_EQ(ran.status, 0) << ran.err;
    readers.Round();
    readers.ExpectAll(log.Complete);
    EXPECT_EQ(Integrity(dir.path() + "/readers.db"), "ok");
  }
  // Read from a file as fast as it goes, the readers beside it until it has ended, its
  // batches committed while they read.
  std::string text = LogText(log.Lines);
  std::set<int> complete = log.Complete;
  for (const unsigned seed : {4u, 5u}) {
    const LaterLog more = MakeLaterLog(seed, 12000);
    text += LogText(more.Lines);
    complete.insert(more.Complete.begin(), more.Complete.end());
  }
  std::ofstream(dir.path() + "/long.log", std::ios::binary) << text;
  MapReaders readers(dir.path(), "y.db");
  test::RunningQuarnel writer(dir.path(), {"--db", "y.db", "analyse", "long.log"}, std::nullopt,
                              {.File = std::nullopt, .OutputPipe = true});
  // Its totals come on standard output as it ends.
  for (pollfd ended{writer.output(), POLLIN, 0}; poll(&ended, 1, 0) == 0;) readers.Round();
  const test::Ran ran = writer.Wait();
  EXPECT_EQ(ran.status, 0) << ran.err;
  readers.Round();
  readers.ExpectAll(complete);
  EXPECT_EQ(Integrity(dir.path() + "/y.db"), "ok");
}

// The analysis killed in the middle of a batch at several points of its second log, once
// or twice, then run again over the same logs: the map is what one whole run leaves.
TEST_F(AnalyseLaterTest, AKilledAnalysisRunAgainLeavesWhatOneWholeRunLeaves) {
  const std::string first = dir.path() + "/first.log", second = dir.path() + "/second.log";
  std::ofstream(first, std::ios::binary) << LogText(MakeLaterLog(8, 2000).Lines);
  const LaterLog piped = MakeLaterLog(9, 8000);
  std::ofstream(second, std::ios::binary) << LogText(piped.Lines);
  const std::vector<std::string> pieces = Pieces(piped.Lines, 12);
  const auto analyse = [&](const std::string& db) {
    const test::Ran ran = test::RunQuarnel(dir.path(), {"--db", db, "analyse", "first.log", "-"},
                                           std::nullopt, {.File = second});
    EXPECT_EQ(ran.status, 0) << ran.err;
  };
  const auto fresh = [&](const std::string& db) {
    SqliteMapDatabase::Create(dir.path() + "/" + db, 0)->Close();
    return dir.path() + "/" + db;
  };
  const std::string whole = fresh("whole.db");
  analyse("whole.db");
  const std::string rows = Rows(whole);
  const std::string first_only = fresh("first.db");
  Text({"--db", "first.db", "analyse", "first.log"});

  const struct {
    const char* name;
    std::vector<std::size_t> kills;  // after how many pieces of the second log
  } cases[] = {
      {"as the second log begins", {0}},
      {"a few pieces in", {3}},
      {"near its end", {11}},
      {"twice", {8, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "cut" + std::to_string(&c - cases) + ".db";
    const std::string cut = fresh(name);
    for (const std::size_t kill_after : c.kills) {
      test::RunningQuarnel run(dir.path(), {"--db", name, "analyse", "first.log", "-"},
                               std::nullopt, {.File = std::nullopt, .Pipe = true});
      // Waiting for the second log: the first one's batches are all committed.
      ASSERT_TRUE(WaitsForInput(run));
      for (std::size_t piece = 0; piece < kill_after; ++piece) {
        WriteAll(run.input(), pieces[piece]);
        ASSERT_TRUE(WaitsForInput(run));
      }
      kill(run.pid(), SIGKILL);
      EXPECT_EQ(run.Wait().status, -1);
      EXPECT_EQ(Integrity(cut), "ok");
      const std::string left = Rows(cut);
      EXPECT_NE(left, rows) << "the kill left nothing to finish";
      if (kill_after == 0) {
        EXPECT_EQ(left, Rows(first_only)) << "nothing of the second log was committed";
      }
    }
    analyse(name);
    EXPECT_EQ(Rows(cut), rows);
    EXPECT_EQ(Integrity(cut), "ok");
  }
}

}  // namespace
}  // namespace quarnel
