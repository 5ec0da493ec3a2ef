// The one way a failed file operation ends the program: a RuntimeError carrying a DOS-style
// error number, a short text and the file name. main() catches it, restores the terminal,
// writes "Runtime error N: text (file)" to standard error and exits with status N.
#pragma once

#include <stdexcept>
#include <string>

namespace quarnel {

// Error numbers, as DOS numbered them where it had one.
enum RuntimeErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidData = 13,     // a file whose contents break its own rules (a catalogue with a gap)
  kLockViolation = 33,   // another program kept the file locked (the commands' answer to it)
  kDiskReadError = 100,  // also: read past the end of a file
  kDiskWriteError = 101,
  kFileNotOpen = 103,
};

class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int code, std::string text, std::string file);
  int code() const { return code_; }
  const std::string& text() const { return text_; }
  const std::string& file() const { return file_; }
  // "Runtime error N: text (file)", with every byte of the file name that a terminal could
  // take as a control code written as \xNN.
  std::string Report() const;

 private:
  int code_;
  std::string text_;
  std::string file_;
};

// The text with every byte that a terminal could take as a control code (C0, DEL, C1,
// broken UTF-8) written as \xNN: for names and words from outside that go to a terminal.
std::string PrintableName(const std::string& name);

// What the failed call was doing: an errno without a DOS number of its own (EIO, say)
// becomes a disk read error when reading and a disk write error when writing.
enum class FileOp { kRead, kWrite };

// The DOS-style number and the text for a failed system call's errno. Without a FileOp
// the call is taken as a read.
int RuntimeErrorCodeFor(int errno_value);
int RuntimeErrorCodeFor(int errno_value, FileOp op);
const char* RuntimeErrorText(int code);
// Throws the RuntimeError for errno_value and file.
[[noreturn]] void ThrowFileError(int errno_value, const std::string& file);
[[noreturn]] void ThrowFileError(int errno_value, const std::string& file, FileOp op);
[[noreturn]] void ThrowRuntimeError(int code, const std::string& file);

}  // namespace quarnel
