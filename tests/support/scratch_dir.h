// Scratch directories for tests that touch files: a fresh directory of the test's own,
// removed with everything in it afterwards, and a change of the current directory that is
// always undone.
#pragma once

#include <string>
#include <string_view>

namespace quarnel::test {

class ScratchDir {
 public:
  // A fresh directory in the system's temporary directory, or in `parent` (a short parent
  // keeps paths short for tests that show them).
  ScratchDir();
  explicit ScratchDir(const std::string& parent);
  // Removes the directory, read-only subdirectories included.
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The canonical path, without a trailing "/".
  const std::string& path() const { return path_; }
  // The path of `name` inside the directory; the directory itself for "".
  std::string File(std::string_view name) const;
  // Writes the bytes to the named file in the directory and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // The named file's bytes; "" when it cannot be read.
  std::string Read(std::string_view name) const;

 private:
  std::string path_;
};

// Appends the bytes to the file at `path` (made when missing) in one write, as a program
// adding to its log does.
void AppendToFile(const std::string& path, std::string_view bytes);

// Makes `directory` the current directory until the end of the scope.
class InDirectory {
 public:
  explicit InDirectory(const std::string& directory);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::string previous_;
};

// A scratch directory that is the current directory for the test's lifetime: the test
// works with plain file names, and the directory is left before it is removed.
class ScratchWorkDir {
 public:
  ScratchWorkDir() : inside_(dir_.path()) {}
  const std::string& path() const { return dir_.path(); }

 private:
  ScratchDir dir_;
  InDirectory inside_;
};

}  // namespace quarnel::test
