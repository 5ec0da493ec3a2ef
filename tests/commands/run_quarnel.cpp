#include "run_quarnel.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// In the child: only calls that are safe after fork, then exec or _exit.
[[noreturn]] void Exec(const std::string& directory, const std::string& out, const std::string& err,
                       char** argv, char** envp) {
  const int in = open("/dev/null", O_RDONLY);
  const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
      chdir(directory.c_str()) != 0)
    _exit(127);
  execve(QUARNEL_BINARY, argv, envp);
  _exit(127);
}

}  // namespace

Ran RunQuarnel(const std::string& directory, const std::vector<std::string>& args,
               const std::optional<std::string>& db_env) {
  std::vector<std::string> argv_texts = {QUARNEL_BINARY};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts = Environment(db_env);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);
  // The caught output lies beside the directory, so that it never shows in a listing of it.
  const std::string out = directory + ".out", err = directory + ".err";

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) Exec(directory, out, err, argv.data(), envp.data());
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("waitpid failed");

  Ran ran;
  ran.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  ran.out = Slurp(out);
  ran.err = Slurp(err);
  unlink(out.c_str());
  unlink(err.c_str());
  return ran;
}

}  // namespace quarnel::test
