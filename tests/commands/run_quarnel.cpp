#include "run_quarnel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarnel::test {

namespace {

std::string Slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The test's environment without QUARNEL_DB, then the one the test gives.
std::vector<std::string> Environment(const std::optional<std::string>& db_env) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "QUARNEL_DB=", 11) != 0) env.emplace_back(*e);
  if (db_env) env.push_back("QUARNEL_DB=" + *db_env);
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child: only calls that are safe after fork, then exec or _exit. `in` is the
// standard input already open, or -1 for `in_file`.
// `out_pipe` is standard output already open, or -1 for the file `out`.
[[noreturn]] void Exec(const std::string& directory, int in, const char* in_file, int out_pipe,
                       const std::string& out, const std::string& err, char** argv, char** envp) {
  if (in < 0) in = open(in_file, O_RDONLY);
  const int o = out_pipe >= 0 ? out_pipe : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
      chdir(directory.c_str()) != 0)
    _exit(127);
  // The test's own handlers and mask are not the program's.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(QUARNEL_BINARY, argv, envp);
  _exit(127);
}

// Every run its own files, also when several run at once.
std::string CaughtName(const std::string& directory, const char* what) {
  static std::atomic<int> count{0};
  return directory + "." + std::to_string(getpid()) + "." + std::to_string(count++) + what;
}

}  // namespace

RunningQuarnel::RunningQuarnel(const std::string& directory, const std::vector<std::string>& args,
                               const std::optional<std::string>& db_env,
                               const QuarnelInput& input) {
  std::vector<std::string> argv_texts = {QUARNEL_BINARY};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts = Environment(db_env);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);
  // The caught output lies beside the directory, so that it never shows in a listing of it.
  out_ = CaughtName(directory, ".out");
  err_ = CaughtName(directory, ".err");
  const std::string in_file = input.File.value_or("/dev/null");
  int pipe_ends[2] = {-1, -1};
  if (input.Pipe && pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  int output_ends[2] = {-1, -1};
  if (input.OutputPipe && pipe2(output_ends, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0)
    Exec(directory, pipe_ends[0], in_file.c_str(),
         input.OutputPipe ? output_ends[1] : input.OutputTerminal, out_, err_, argv.data(),
         envp.data());
  if (input.Pipe) {
    close(pipe_ends[0]);
    input_ = pipe_ends[1];
  }
  if (input.OutputPipe) {
    close(output_ends[1]);
    output_ = output_ends[0];
  }
}

RunningQuarnel::~RunningQuarnel() {
  CloseInput();
  if (output_ >= 0) close(output_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

void RunningQuarnel::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

Ran RunningQuarnel::Wait() {
  int wait_status = 0;
  rusage usage{};
  while (wait4(pid_, &wait_status, 0, &usage) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  pid_ = -1;
  Ran ran;
  ran.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  ran.max_rss_kb = usage.ru_maxrss;
  ran.out = Slurp(out_);
  ran.err = Slurp(err_);
  unlink(out_.c_str());
  unlink(err_.c_str());
  return ran;
}

Ran RunQuarnel(const std::string& directory, const std::vector<std::string>& args,
               const std::optional<std::string>& db_env, const QuarnelInput& input) {
  RunningQuarnel running(directory, args, db_env, input);
  running.CloseInput();
  return running.Wait();
}

}  // namespace quarnel::test
