// Running a piece of a test in a child process of its own, for what must not happen to the
// test binary itself: a kill in the middle of a write, a file size limit, a lock held by a
// process that dies.
#pragma once

#include <sys/types.h>

#include <functional>

namespace quarnel::test {

// How a child ended: its exit status, or the signal that ended it.
struct ChildEnd {
  bool exited = false;
  int status = 0;  // the exit status when exited
  int signal = 0;  // the signal otherwise
};

// Runs body in a forked child and waits for it. The child ends with _exit(0) after body
// returns, or with the status body gives to ExitChild; gtest's checks inside body do not
// reach the parent, so the body hands back what it found by its status.
ChildEnd RunInChild(const std::function<void()>& body);
[[noreturn]] void ExitChild(int status);

// A child that runs `body` and then waits, still alive, until it is killed; the parent
// goes on once body has returned.
class LiveChild {
 public:
  explicit LiveChild(const std::function<void()>& body);
  ~LiveChild();  // kills the child (SIGKILL) and waits for it
  LiveChild(const LiveChild&) = delete;
  LiveChild& operator=(const LiveChild&) = delete;
  void Kill();

 private:
  pid_t pid_ = -1;
};

}  // namespace quarnel::test
