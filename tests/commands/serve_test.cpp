// serve: the main program hands over to the map server beside it, which answers on
// 127.0.0.1 at the port it names on its first line.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "command_fixture.h"
#include "run_quarnel.h"

namespace quarnel {
namespace {

// The server's first line, read from the pipe within a deadline far beyond need.
std::string FirstLine(int fd) {
  std::string line;
  char c = 0;
  pollfd ready{fd, POLLIN, 0};
  while (poll(&ready, 1, 30000) == 1 && read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

TEST_F(CommandTest, ServeStartsTheMapServerWithTheDatabaseAndPort) {
  // Graphviz and the font libraries keep memory until the end, which no call frees.
  setenv("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0", 1);
  setenv("LSAN_OPTIONS", "suppressions=" QUARNEL_GRAPHVIZ_LEAKS ":print_suppressions=0", 1);
  // The layout cache, the one file the server writes, stays in the test's own directory.
  setenv("XDG_CACHE_HOME", (dir.path() + "/cache").c_str(), 1);
  test::RunningQuarnel run(dir.path(), {"--db", "ALPHA", "serve", "--port", "0"}, std::nullopt,
                           {.File = std::nullopt, .Pipe = false, .OutputPipe = true});
  const std::string line = FirstLine(run.output());
  const std::string address = "http://127.0.0.1:";
  const std::size_t at = line.find(address);
  ASSERT_NE(at, std::string::npos) << line;
  EXPECT_NE(line.find("ALPHA.DAT"), std::string::npos) << line;
  const int port = std::stoi(line.substr(at + address.size()));
  ASSERT_GT(port, 0);

  httplib::Client client("127.0.0.1", port);
  const httplib::Result page = client.Get("/");
  ASSERT_TRUE(page) << "no answer on port " << port;
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<html"), std::string::npos);
  kill(run.pid(), SIGTERM);
  const test::Ran ran = run.Wait();
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/cache/quarnel"));
}

TEST_F(CommandTest, ServeRefusesAPortBeyondTheRange) {
  const test::Ran ran = Run({"serve", "--port", "65536"});
  EXPECT_EQ(ran.status, 64);
  EXPECT_EQ(ran.err,
            "quarnel: --port: '65536' is not from 0 to 65535\n"
            "Try 'quarnel serve --help' for more information.\n");
}

}  // namespace
}  // namespace quarnel
