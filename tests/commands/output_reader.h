// A child's standard output read as it comes, for the tests of commands that keep running
// (follow, --watch): each wait bounded by a deadline far beyond need, so a test never
// sleeps and a fault ends it instead of hanging it.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

namespace quarnel::test {

// "" from Until and Line when the output ended or the deadline passed first.
class OutputReader {
 public:
  explicit OutputReader(int fd) : fd_(fd) {}

  // Everything up to and including the first `end` not yet taken.
  std::string Until(const std::string& end) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (const std::size_t at = held_.find(end); at != std::string::npos) {
        std::string taken = held_.substr(0, at + end.size());
        held_.erase(0, at + end.size());
        return taken;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{fd_, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return "";
      char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) return "";
      held_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  std::string Line() { return Until("\n"); }

  // What is left up to the end of the output, once the child has ended.
  std::string Rest() {
    for (;;) {
      char buffer[4096];
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) return std::move(held_);
      held_.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  std::string held_;
};

}  // namespace quarnel::test
