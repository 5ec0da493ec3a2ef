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
    {kFileNotFound, "File not found"},          {kPathNotFound, "Path not found"},
    {kTooManyOpenFiles, "Too many open files"}, {kAccessDenied, "File access denied"},
    {kInvalidHandle, "Invalid file handle"},    {kInvalidData, "Invalid data"},
    {kLockViolation, "Lock violation"},         {kDiskReadError, "Disk read error"},
    {kDiskWriteError, "Disk write error"},      {kFileNotOpen, "File not open"},
};

// The length of the UTF-8 sequence of a printable character at s[i], 0 when the bytes
// there are no such sequence (a lone or cut-off byte, an overlong form, a C1 control).
std::size_t PrintableUtf8At(const std::string& s, std::size_t i) {
  const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  std::size_t length = 0;
  if (b >= 0xC2 && b <= 0xDF) length = 2;
  if (b >= 0xE0 && b <= 0xEF) length = 3;
  if (b >= 0xF0 && b <= 0xF4) length = 4;
  if (length == 0 || i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  if (b == 0xC2 && byte(i + 1) < 0xA0) return 0;   // U+0080..U+009F
  if (b == 0xE0 && byte(i + 1) < 0xA0) return 0;   // overlong
  if (b == 0xF0 && byte(i + 1) < 0x90) return 0;   // overlong
  if (b == 0xF4 && byte(i + 1) >= 0x90) return 0;  // beyond U+10FFFF
  return length;
}

}  // namespace

// A file name goes to the terminal after it was given back: every byte that a terminal
// could take as a control code is written as \xNN instead, so that a name can never
// move the cursor, retitle the window or the like.
std::string PrintableName(const std::string& name) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b >= 0x20 && b < 0x7F) {
      out.push_back(name[i++]);
    } else if (const std::size_t length = b >= 0x80 ? PrintableUtf8At(name, i) : 0) {
      out.append(name, i, length);
      i += length;
    } else {
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
      ++i;
    }
  }
  return out;
}

namespace {

std::string ReportText(int code, const std::string& text, const std::string& file) {
  std::string report = "Runtime error " + std::to_string(code) + ": " + text;
  if (!file.empty()) report += " (" + PrintableName(file) + ")";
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
