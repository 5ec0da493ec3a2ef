// follow as a player runs it beside the game: the built program reading a log that grows,
// its lines (and JSON objects) as the sectors come, what a signal leaves in the database
// (the same as one analyse of the whole log), and what it refuses.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "capture/capture_fixtures.h"
#include "command_fixture.h"
#include "database/sqlite_map_store.h"
#include "output_reader.h"
#include "run_quarnel.h"
#include "support/database_files.h"

namespace quarnel {
namespace {

using nlohmann::json;
using test::CrLf;
using test::Display;
using test::OutputReader;
using ::testing::HasSubstr;

const std::string kFirst = CrLf(Display(10, "Port : Alpha Cent, Class (BSB) 2", "11, 12"));
const std::string kSecond = CrLf(Display(11, "Port : None", "10"));

struct FollowTest : CommandTest {
  FollowTest() { std::filesystem::copy_file(dir.path() + "/ALPHA.DAT", dir.path() + "/COPY.DAT"); }

  void Append(const std::string& bytes) const {
    std::ofstream log(dir.path() + "/game.log", std::ios::binary | std::ios::app);
    log << bytes;
    log.flush();
    ASSERT_TRUE(log.good());
  }

  // The database one analyse of everything the log held leaves, from the same start.
  std::vector<std::uint8_t> AnalysedOnce() const {
    const test::Ran ran = Run({"analyse", "game.log", "--db", "./COPY.DAT"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    return test::ReadBytes(dir.path() + "/COPY.DAT");
  }
  std::vector<std::uint8_t> Followed() const { return test::ReadBytes(dir.path() + "/ALPHA.DAT"); }

  static constexpr test::QuarnelInput kToPipe{
      .File = std::nullopt, .Pipe = false, .OutputPipe = true};
};

TEST_F(FollowTest, EachDisplayGivesItsLineAsItArrivesAndSigtermKeepsEveryOne) {
  Append(kFirst);
  test::RunningQuarnel run(dir.path(), {"follow", "game.log"}, std::nullopt, kToPipe);
  OutputReader output(run.output());
  EXPECT_EQ(output.Line(), "10 complete  class 2  Alpha Cent\n");
  // The second display in pieces, cut inside a line and inside the display.
  const std::size_t cuts[] = {5, kSecond.size() / 2, kSecond.size() - 3};
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    Append(kSecond.substr(from, cut - from));
    from = cut;
  }
  Append(kSecond.substr(from));
  EXPECT_EQ(output.Line(), "11 complete  no port\n");
  kill(run.pid(), SIGTERM);
  const test::Ran ran = run.Wait();
  EXPECT_EQ(ran.status, 143);
  EXPECT_EQ(ran.err, "") << "no progress line off a terminal";
  EXPECT_EQ(output.Rest(), "");
  EXPECT_EQ(Followed(), AnalysedOnce());
}

TEST_F(FollowTest, JsonGivesOneObjectPerLineAndSigintWritesTheDisplayCutAtTheEnd) {
  // The second display has no warp line yet: its sector stays waiting for the rest until
  // the signal ends the follow, which reads it as a log that ends there (seen).
  const std::vector<std::string> cut = Display(12, "Port : Seen Port, Class 1", "13");
  Append(kFirst + CrLf({cut.begin(), cut.end() - 1}));
  test::RunningQuarnel run(dir.path(), {"follow", "game.log", "--json"}, std::nullopt, kToPipe);
  OutputReader output(run.output());
  const json first = json::parse(output.Line());
  EXPECT_EQ(first, json::parse(R"({"sector":10,"state":"complete",
                                   "port":{"name":"Alpha Cent","class":2},"warps":[11,12]})"));
  kill(run.pid(), SIGINT);
  const test::Ran ran = run.Wait();
  EXPECT_EQ(ran.status, 130);
  const json last = json::parse(output.Rest());
  EXPECT_EQ(last["sector"], 12);
  EXPECT_EQ(last["state"], "seen");
  EXPECT_EQ(last["port"], json::parse(R"({"name":"Seen Port","class":1})"));
  EXPECT_EQ(Followed(), AnalysedOnce());
}

TEST_F(FollowTest, AFifoIsALog) {
  const std::string fifo = dir.path() + "/game.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  test::RunningQuarnel run(dir.path(), {"follow", "game.fifo"}, std::nullopt, kToPipe);
  OutputReader output(run.output());
  {
    // As a pane's `cat` writes into it: opened once the follow reads, closed, opened again.
    for (const std::string& display : {kFirst, kSecond}) {
      std::ofstream writer(fifo, std::ios::binary);
      writer << display;
    }
  }
  EXPECT_EQ(output.Line(), "10 complete  class 2  Alpha Cent\n");
  EXPECT_EQ(output.Line(), "11 complete  no port\n");
  kill(run.pid(), SIGQUIT);
  EXPECT_EQ(run.Wait().status, 131);
}

TEST_F(FollowTest, TheDatabaseLostIsItsRunTimeErrorWithWhatWasWrittenKept) {
  Append(kFirst);
  test::RunningQuarnel run(dir.path(), {"follow", "game.log"}, std::nullopt, kToPipe);
  OutputReader output(run.output());
  EXPECT_EQ(output.Line(), "10 complete  class 2  Alpha Cent\n");
  std::filesystem::remove(dir.path() + "/ALPHA.DAT");
  Append(kSecond);
  const test::Ran ran = run.Wait();
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.err, "quarnel: Runtime error 2: File not found (ALPHA.DAT)\n");
  // The file is put back under its name with the first batch in it.
  ASSERT_TRUE(std::filesystem::exists(dir.path() + "/ALPHA.DAT"));
  EXPECT_THAT(Text({"sector", "10"}), HasSubstr("Alpha Cent"));
}

TEST_F(FollowTest, OnATerminalAProgressLineStandsOnStandardErrorAndIsErasedAtTheEnd) {
  Append(kFirst);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Both standard output and standard error on the terminal, as a player runs it.
    if (setsid() < 0 || dup2(terminal, 1) < 0 || dup2(terminal, 2) < 0 ||
        chdir(dir.path().c_str()) != 0 || unsetenv("QUARNEL_DB") != 0)
      _exit(127);
    execl(QUARNEL_BINARY, QUARNEL_BINARY, "follow", "game.log", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(terminal);
  OutputReader output(master);
  EXPECT_EQ(output.Line(), "10 complete  class 2  Alpha Cent\r\n");
  const std::string progress = "following: lines 7  sectors 1  batches 1";
  EXPECT_THAT(output.Until(progress), ::testing::EndsWith("\r" + progress));
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
  // Whatever else was shown, the line is erased last.
  EXPECT_THAT(output.Rest(), ::testing::EndsWith("\r" + std::string(progress.size(), ' ') + "\r"));
  close(master);
}

TEST_F(FollowTest, WhatItCannotFollowIsAUsageError) {
  Append(kFirst);
  const std::vector<std::string> refused[] = {
      {"follow", "-"},
      {"follow"},
  };
  for (const auto& args : refused) {
    const test::Ran ran = Run(args);
    EXPECT_EQ(ran.status, 64) << args.back();
    EXPECT_THAT(ran.err, HasSubstr("Try 'quarnel follow --help'")) << args.back();
  }
  EXPECT_EQ(Followed(), test::ReadBytes(dir.path() + "/COPY.DAT")) << "nothing merged";
}

TEST_F(FollowTest, AMissingDatabaseIsItsRunTimeError) {
  Append(kFirst);
  for (const std::string database : {"./NONE.DAT", "./none.db"}) {
    const test::Ran ran = Run({"follow", "game.log", "--db", database});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "quarnel: Runtime error 2: File not found (" + database + ")\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + database)) << "never created";
  }
}

// The later game's displays into a .db map: a line per sector as its display arrives, the
// player's current sector kept, and the map a signal leaves that of one analyse of the log.
TEST_F(FollowTest, AMapOfTheLaterGameIsFollowedAsAClassicDatabaseIs) {
  const auto lines = [](const std::vector<std::string>& text) {
    std::string out;
    for (const std::string& line : text) out += line + "\r\n";
    return out;
  };
  for (const char* map : {"later.db", "once.db"})
    ASSERT_EQ(Run({"new", map, "--sectors", "1000"}).status, 0);
  Append(lines({"Command [TL=00:00:05]:[190] (?=Help)? : D", "", "Sector  : 190 in The Federation.",
                "Ports   : Stargate Alpha I, Class 9 (Special) (StarDock)",
                "Warps to Sector(s) :  39 - 79 - 199"}));
  test::RunningQuarnel run(dir.path(), {"follow", "game.log", "--db", "./later.db"}, std::nullopt,
                           kToPipe);
  OutputReader output(run.output());
  EXPECT_EQ(output.Line(), "190 complete  class 9  Stargate Alpha I\n");
  Append(lines({"Command [TL=00:00:09]:[39] (?=Help)? : D", "Sector  : 39 in uncharted space.",
                "Ports   : Grav, Class 7 (SSS)"}));
  Append(lines({"Warps to Sector(s) :  (578) - 190"}));
  EXPECT_EQ(output.Line(), "39 complete  class 7  Grav\n");
  Append(lines({"Command [TL=00:00:12]:[39] (?=Help)? :"}));
  kill(run.pid(), SIGHUP);
  const test::Ran ran = run.Wait();
  EXPECT_EQ(ran.status, 129);
  EXPECT_EQ(output.Rest(), "");
  ASSERT_EQ(Run({"analyse", "game.log", "--db", "./once.db"}).status, 0);
  sqlite_map::SqliteMapStore followed =
      sqlite_map::SqliteMapStore::Open(dir.path() + "/later.db", sqlite_map::StoreAccess::kRead);
  sqlite_map::SqliteMapStore once =
      sqlite_map::SqliteMapStore::Open(dir.path() + "/once.db", sqlite_map::StoreAccess::kRead);
  EXPECT_EQ(followed.ReadAll(), once.ReadAll());
  ASSERT_TRUE(followed.Current().has_value());
  EXPECT_EQ(followed.Current()->Sector, 39);
  EXPECT_EQ(followed.Current(), once.Current());
}

}  // namespace
}  // namespace quarnel
