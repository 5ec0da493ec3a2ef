#include "support/scratch_dir.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace quarnel::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() : ScratchDir(fs::temp_directory_path().string()) {}

ScratchDir::ScratchDir(const std::string& parent) {
  std::string pattern = (fs::path(parent) / "quarnel-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed in " + parent);
  path_ = fs::canonical(pattern).string();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Give back write permission first, so that a test's read-only pieces go too.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::File(std::string_view name) const {
  return name.empty() ? path_ : path_ + "/" + std::string(name);
}

std::string ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string file = File(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

void AppendToFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
  if (wrote != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot append to " + path);
}

std::string ScratchDir::Read(std::string_view name) const {
  std::ifstream in(File(name), std::ios::binary);
  // Through the stream buffer at once: a character at a time takes a while for a database.
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  return std::move(bytes).str();
}

InDirectory::InDirectory(const std::string& directory) : previous_(fs::current_path().string()) {
  fs::current_path(directory);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}

}  // namespace quarnel::test
