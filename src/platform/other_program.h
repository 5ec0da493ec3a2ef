// Handing the process over to another program of the suite: found beside the running
// program (as the install puts them, and as the build links them), else on PATH, and run
// in this process's place with the arguments as given, no shell between.
#pragma once

#include <string>
#include <vector>

namespace quarnel {

// The file to run for the program `name`: `name` in the directory of the running program
// when it is an executable file there, else the first such file in a directory of PATH;
// "" when there is none.
std::string FindOtherProgram(const std::string& name);

// Runs `path` in place of this process with `args` (the first is the name it is given);
// returns only by throwing RuntimeError for a program that cannot be run.
[[noreturn]] void RunInstead(const std::string& path, const std::vector<std::string>& args);

}  // namespace quarnel
