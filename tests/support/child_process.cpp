#include "support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace quarnel::test {

namespace {

ChildEnd WaitFor(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  ChildEnd end;
  end.exited = WIFEXITED(raw);
  end.status = end.exited ? WEXITSTATUS(raw) : 0;
  end.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  return end;
}

}  // namespace

void ExitChild(int status) {
  _exit(status);
}

ChildEnd RunInChild(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    try {
      body();
    } catch (...) {
      _exit(250);
    }
    _exit(0);
  }
  return WaitFor(pid);
}

LiveChild::LiveChild(const std::function<void()>& body) {
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(ready[0]);
    try {
      body();
    } catch (...) {
      _exit(250);
    }
    const char done = 1;
    if (write(ready[1], &done, 1) != 1) _exit(251);
    for (;;) pause();
  }
  close(ready[1]);
  char done = 0;
  const ssize_t n = read(ready[0], &done, 1);
  close(ready[0]);
  if (n != 1) {
    Kill();
    throw std::runtime_error("the child ended before it was ready");
  }
}

LiveChild::~LiveChild() {
  Kill();
}

void LiveChild::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  WaitFor(pid_);
  pid_ = -1;
}

}  // namespace quarnel::test
