#include "platform/runtime_error.h"

#include <cerrno>

namespace quarnel {

namespace {

// errno values that have a DOS number of their own. A code of 0 means "the failed
// operation's own error": disk read error when reading, disk write error when writing.
struct ErrnoCode {
  int errno_value;
  int code;
};
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, kFileNotFound},       {ENOTDIR, kPathNotFound},
    {ENAMETOOLONG, kPathNotFound}, {ELOOP, kPathNotFound},
    {EMFILE, kTooManyOpenFiles},   {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},       {EPERM, kAccessDenied},
    {EROFS, kAccessDenied},        {EISDIR, kAccessDenied},
    {ETXTBSY, kAccessDenied},      {EBADF, kInvalidHandle},
    {ENOSPC, kDiskWriteError},     {EDQUOT, kDiskWriteError},
    {EFBIG, kDiskWriteError},      {EIO, 0},
};

struct CodeText {
  int code;
  const char* text;
};
constexpr CodeText kCodeTexts[] = {
    {kFileNotFound, "File not found"},
    {kPathNotFound, "Path not found"},
    {kTooManyOpenFiles, "Too many open files"},
    {kAccessDenied, "File access denied"},
    {kInvalidHandle, "Invalid file handle"},
    {kInvalidAccess, "Invalid file access code"},
    {kDiskReadError, "Disk read error"},
    {kDiskWriteError, "Disk write error"},
    {kFileNotOpen, "File not open"},
};

std::string ReportText(int code, const std::string& text, const std::string& file) {
  std::string report = "Runtime error " + std::to_string(code) + ": " + text;
  if (!file.empty()) report += " (" + file + ")";
  return report;
}

}  // namespace

RuntimeError::RuntimeError(int code, std::string text, std::string file)
    : std::runtime_error(ReportText(code, text, file)),
      code_(code),
      text_(std::move(text)),
      file_(std::move(file)) {}

std::string RuntimeError::Report() const {
  return ReportText(code_, text_, file_);
}

int RuntimeErrorCodeFor(int errno_value, FileOp op) {
  const int fallback = op == FileOp::kWrite ? kDiskWriteError : kDiskReadError;
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.errno_value == errno_value) return entry.code != 0 ? entry.code : fallback;
  }
  return fallback;
}

int RuntimeErrorCodeFor(int errno_value) {
  return RuntimeErrorCodeFor(errno_value, FileOp::kRead);
}

const char* RuntimeErrorText(int code) {
  for (const CodeText& entry : kCodeTexts) {
    if (entry.code == code) return entry.text;
  }
  return "Unknown error";
}

void ThrowRuntimeError(int code, const std::string& file) {
  throw RuntimeError(code, RuntimeErrorText(code), file);
}

void ThrowFileError(int errno_value, const std::string& file, FileOp op) {
  ThrowRuntimeError(RuntimeErrorCodeFor(errno_value, op), file);
}

void ThrowFileError(int errno_value, const std::string& file) {
  ThrowFileError(errno_value, file, FileOp::kRead);
}

}  // namespace quarnel
