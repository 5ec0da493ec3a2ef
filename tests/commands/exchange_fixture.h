// export, import and map as a user types them, run in a scratch directory inside the test
// process: the small database they work on, and what a run gives back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"
#include "support/universe.h"

namespace quarnel {

// Runs a command line inside the test process and hands back its exit status and both output
// streams as one value. Tests write kSectors to a database file, run Quarnel on it, and compare
// the output with text built from TableOf, which holds the same records in memory. The fixture
// class supplies the scratch directory where the relative file names land.
struct Outcome {
  int status;
  std::string out, err;
};

inline Outcome Quarnel(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "quarnel");
  std::vector<char*> argv;
  // These pointers lead into the strings of arguments, so that vector must not change again before
  // RunCommandLine returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return {status, std::move(out), std::move(err)};
}

inline std::string Text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

inline SectorRecord CompleteWith(std::uint8_t port_class, const std::string& name,
                                 std::array<std::int16_t, 7> warps) {
  SectorRecord record = test::Complete(port_class, name);
  record.Warps = warps;
  return record;
}

// As an inline variable this is one object shared by the sources that include the header. Sector 4
// is the one incomplete record, and 4000 carries a zero and an out-of-range warp for the commands
// to drop.
inline const std::map<int, SectorRecord> kSectors = {
    {1, CompleteWith(0, "Sol", {2, 3, 4, 5, 6, 7, 8})},
    {2, CompleteWith(1, "Zeta \"Q\", \x01", {1, 3, 0, 0, 0, 0, 0})},
    {3, CompleteWith(4, "None", {1, 2, 0, 0, 0, 0, 0})},
    {4, test::Seen(3, "Rigel")},
    {4000, CompleteWith(2, "Edge", {3999, 0, 4001, 1, 0, 0, 0})},
};

inline std::vector<SectorView> TableOf(const std::map<int, SectorRecord>& sectors) {
  test::SectorTable table(kSectorCount, BlankSectorRecord());
  for (const auto& [sector, record] : sectors) table[static_cast<std::size_t>(sector - 1)] = record;
  return test::ViewsOf(table);
}

class ExchangeCommandsTest : public testing::Test {
 protected:
  test::ScratchWorkDir dir;
};

}  // namespace quarnel
