#include "platform/other_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/runtime_error.h"

namespace quarnel {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The directory of the running program, from the kernel's link to it.
std::string OwnDirectory() {
  std::string target(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return "";
  target.resize(static_cast<std::size_t>(length));
  return target.substr(0, target.find_last_of('/'));
}

}  // namespace

std::string FindOtherProgram(const std::string& name) {
  if (const std::string own = OwnDirectory(); !own.empty() && IsExecutableFile(own + "/" + name))
    return own + "/" + name;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string folder(folders.substr(0, colon));
    // An empty entry means the current directory to a shell; a game's directory holds
    // logs and maps, never a program to run, so it is passed over.
    if (!folder.empty() && IsExecutableFile(folder + "/" + name)) return folder + "/" + name;
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
  return "";
}

void RunInstead(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> texts = args;
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  ThrowFileError(errno, path);
}

}  // namespace quarnel
