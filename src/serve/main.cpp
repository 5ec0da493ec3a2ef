// quarnel-serve: the live map in a browser, at http://127.0.0.1:PORT/ on this machine only.
//
//   quarnel-serve [--db NAME|PATH] [--port N]
//
// The database is chosen as every command chooses it (--db, QUARNEL_DB, or the
// catalogue's only one). The port is 8400 unless given; 0 takes any free port. The first
// line on standard output names the address, so a script can read the port from it.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "database/map_choice.h"
#include "platform/runtime_error.h"
#include "serve/graphviz_layout.h"
#include "serve/layout_cache.h"
#include "serve/map_server.h"

namespace {

constexpr int kDefaultPort = 8400;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The page's files: beside the program in the build, under share/ once installed.
std::string PageFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = program.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / "page", folder.parent_path() / "share" / "quarnel" / "page"}) {
    if (std::filesystem::exists(candidate / "index.html", error)) return candidate.string();
  }
  return (folder / "page").string();
}

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

int Serve(const std::optional<std::string>& db, int port) {
  quarnel::MapChoice choice = quarnel::ChooseMapDatabase(db);
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(choice.Path, error);
  if (error) throw quarnel::RuntimeError(2, "file not found", choice.Path);
  choice.Path = real.string();
  const std::string cache_folder =
      quarnel::LayoutCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
  quarnel::ServeSettings settings{
      choice, PageFolder(),
      cache_folder.empty() ? std::string() : quarnel::LayoutCachePath(cache_folder, choice.Path),
      quarnel::GraphvizLayout};

  // Every thread the server starts inherits the blocked signals; one thread takes them.
  const sigset_t signals = EndingSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  quarnel::MapServer server(std::move(settings));
  const int bound = server.Bind(port);
  if (bound < 0) {
    std::fprintf(stderr, "quarnel-serve: cannot listen on 127.0.0.1 port %d\n", port);
    return 1;
  }
  std::printf("Serving the map of %s at http://127.0.0.1:%d/\n", choice.Path.c_str(), bound);
  std::fflush(stdout);
  std::atomic<bool> signalled = false;
  std::atomic<bool> done = false;
  std::thread ender([&] {
    int taken = 0;
    sigwait(&signals, &taken);
    if (!done) signalled = true;
    server.Stop();
  });
  server.Run();
  // Run ended without a signal (the server failed): end the signal thread with one of the
  // signals it waits for.
  done = true;
  if (!signalled) pthread_kill(ender.native_handle(), SIGHUP);
  ender.join();
  return signalled ? 0 : 1;
}

int Main(int argc, char** argv) {
  CLI::App app("The live map in a browser, on this machine only", "quarnel-serve");
  std::optional<std::string> db;
  int port = kDefaultPort;
  app.add_option("--db", db, "The database: a name in the catalogue, or a path");
  app.add_option("--port", port, "The port on 127.0.0.1; 0 for any free port")
      ->check(CLI::Range(0, 65535));
  CLI11_PARSE(app, argc, argv);
  return Serve(db, port);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const quarnel::RuntimeError& e) {
    std::fprintf(stderr, "%s\n", e.Report().c_str());
    return e.code();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quarnel-serve: %s\n", e.what());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "quarnel-serve: an unknown failure\n");
    return 1;
  }
}
