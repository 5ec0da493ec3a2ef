// Runs the built quarnel binary as a separate process, as a player or a script would: in a
// given directory, with standard input from /dev/null, standard output and standard error
// caught in files, and QUARNEL_DB taken from the test rather than from the environment.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarnel::test {

struct Ran {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out, err;
};

// `directory` is where the program runs; `db_env` sets QUARNEL_DB (unset without it).
Ran RunQuarnel(const std::string& directory, const std::vector<std::string>& args,
               const std::optional<std::string>& db_env = std::nullopt);

}  // namespace quarnel::test
