// Runs the built quarnel binary as a separate process, as a player or a script would: in a
// given directory, with standard input from /dev/null (or a file, or a pipe the test
// writes), standard output and standard error caught in files, and QUARNEL_DB taken from
// the test rather than from the environment.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quarnel::test {

struct Ran {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out, err;
  long max_rss_kb = 0;  // the child's peak memory
};

// Where the child's standard input comes from, and where its standard output goes.
struct QuarnelInput {
  std::optional<std::string> File;  // this file; /dev/null without it
  bool Pipe = false;                // a pipe the test writes through input()
  bool OutputPipe = false;          // standard output to a pipe the test reads via output()
  int OutputTerminal = -1;          // or onto this terminal, a pty the test holds the master of
};

// A quarnel started and not yet waited for.
class RunningQuarnel {
 public:
  // `directory` is where the program runs; `db_env` sets QUARNEL_DB (unset without it).
  RunningQuarnel(const std::string& directory, const std::vector<std::string>& args,
                 const std::optional<std::string>& db_env = std::nullopt,
                 const QuarnelInput& input = {});
  ~RunningQuarnel();  // kills a child not waited for
  RunningQuarnel(const RunningQuarnel&) = delete;
  RunningQuarnel& operator=(const RunningQuarnel&) = delete;

  pid_t pid() const { return pid_; }
  int input() const { return input_; }    // the pipe's writing end, -1 without a pipe
  int output() const { return output_; }  // the reading end of OutputPipe, -1 without it
  void CloseInput();
  Ran Wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string out_, err_;
};

Ran RunQuarnel(const std::string& directory, const std::vector<std::string>& args,
               const std::optional<std::string>& db_env = std::nullopt,
               const QuarnelInput& input = {});

}  // namespace quarnel::test
