#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

namespace quarnel {
namespace {

struct ErrnoCase {
  int errno_value;
  int read_code;
  int write_code;
};

TEST(RuntimeErrorTest, ErrnoBecomesTheDosNumberForTheOperation) {
  const ErrnoCase cases[] = {
      {ENOENT, 2, 2},  {ENOTDIR, 3, 3},    {EMFILE, 4, 4},     {ENFILE, 4, 4}, {EACCES, 5, 5},
      {EPERM, 5, 5},   {EROFS, 5, 5},      {EISDIR, 5, 5},     {EBADF, 6, 6},  {ENOSPC, 101, 101},
      {EIO, 100, 101}, {EINVAL, 100, 101}, {ESPIPE, 100, 101}, {0, 100, 101},
  };
  for (const ErrnoCase& c : cases) {
    SCOPED_TRACE(c.errno_value);
    EXPECT_EQ(RuntimeErrorCodeFor(c.errno_value, FileOp::kRead), c.read_code);
    EXPECT_EQ(RuntimeErrorCodeFor(c.errno_value, FileOp::kWrite), c.write_code);
    EXPECT_EQ(RuntimeErrorCodeFor(c.errno_value), c.read_code);
  }
}

TEST(RuntimeErrorTest, TextsOfTheNumbers) {
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},      {3, "Path not found"},      {5, "File access denied"},
      {100, "Disk read error"},   {101, "Disk write error"},  {103, "File not open"},
      {4, "Too many open files"}, {6, "Invalid file handle"}, {13, "Invalid data"},
      {33, "Lock violation"},
  };
  for (const auto& [code, text] : cases) EXPECT_STREQ(RuntimeErrorText(code), text) << code;
}

TEST(RuntimeErrorTest, ReportNamesNumberTextAndFile) {
  try {
    ThrowFileError(ENOENT, "MapRef.Dat");
    FAIL() << "no exception";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), 2);
    EXPECT_EQ(e.text(), "File not found");
    EXPECT_EQ(e.file(), "MapRef.Dat");
    EXPECT_EQ(e.Report(), "Runtime error 2: File not found (MapRef.Dat)");
    EXPECT_STREQ(e.what(), "Runtime error 2: File not found (MapRef.Dat)");
  }
  try {
    ThrowFileError(EIO, "ALPHA.DAT", FileOp::kWrite);
    FAIL() << "no exception";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Report(), "Runtime error 101: Disk write error (ALPHA.DAT)");
  }
  EXPECT_EQ(RuntimeError(100, "Disk read error", "").Report(),
            "Runtime error 100: Disk read error");
}

TEST(RuntimeErrorTest, AFileNameNeverReachesTheTerminalAsControlCodes) {
  const std::pair<std::string, std::string> cases[] = {
      {"capture.log", "capture.log"},
      {"caf\xC3\xA9 \xE2\x96\x88.log", "caf\xC3\xA9 \xE2\x96\x88.log"},  // UTF-8 kept
      {"\x1B]0;owned\x07x", "\\x1B]0;owned\\x07x"},
      {"a\x1B[2Jb\r\n\x7F", "a\\x1B[2Jb\\x0D\\x0A\\x7F"},
      {"\xC2\x9B[31m", "\\xC2\\x9B[31m"},  // a C1 control in UTF-8
      {"\x9B[31m", "\\x9B[31m"},           // and as a lone byte
      {"cut\xE2\x96", "cut\\xE2\\x96"},
      {"\xC0\x9B", "\\xC0\\x9B"},  // overlong
  };
  for (const auto& [name, shown] : cases) {
    const RuntimeError e(2, "File not found", name);
    EXPECT_EQ(e.file(), name);
    EXPECT_EQ(e.Report(), "Runtime error 2: File not found (" + shown + ")");
    EXPECT_EQ(std::string(e.what()), e.Report());
    EXPECT_EQ(PrintableName(name), shown) << "the same rule for other texts from outside";
  }
}

}  // namespace
}  // namespace quarnel
