// The commands as a player or a script runs them: the built binary in a scratch directory
// holding a catalogue and a small database, its text and its JSON, its exit statuses and
// what it says on standard error.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "run_quarnel.h"
#include "support/database_files.h"
#include "support/scratch_dir.h"

namespace quarnel {

inline constexpr const char* kHint = "Try 'quarnel --help' for more information.\n";

inline SectorRecord WithWarps(SectorRecord record, std::array<std::int16_t, 7> warps) {
  record.Warps = warps;
  return record;
}

// 1 -> 2, 3; 2 -> 4; 3 -> 4, itself, 1 and 5000; 4 -> 1; 4000 -> 1; 5 seen. Two names
// hold control bytes (1 and 27) and one a letter of code page 437 (130, e with acute).
struct CommandTest : ::testing::Test {
  CommandTest() {
    test::WriteCatalogue({test::Entry("ALPHA", "Test game", {1, 2, 3, 4})});
    WriteAlpha("ALPHA.DAT");
  }

  static void WriteAlpha(const std::string& file) {
    test::WriteDatabase(file, {{1, WithWarps(test::Complete(2, "Sol"), {2, 3})},
                               {2, WithWarps(test::Complete(1,
                                                            "Alpha\x01"
                                                            "Cent"),
                                             {4})},
                               {3, WithWarps(test::Complete(4, "None"), {4, 3, 1, 5000})},
                               {4, WithWarps(test::Complete(0, "Rylos"), {1})},
                               {5, test::Seen(3, "Caf\x82")},
                               {4000, WithWarps(test::Complete(3, "Edge\x1B"), {1})}});
  }

  test::Ran Run(const std::vector<std::string>& args,
                const std::optional<std::string>& db_env = std::nullopt) const {
    return test::RunQuarnel(dir.path(), args, db_env);
  }

  // Runs a command that answers: status 0, nothing on standard error.
  std::string Text(const std::vector<std::string>& args) const {
    const test::Ran ran = Run(args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    return ran.out;
  }

  nlohmann::json Json(std::vector<std::string> args, int status = 0) const {
    args.push_back("--json");
    const test::Ran ran = Run(args);
    EXPECT_EQ(ran.status, status) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out.back(), '\n') << "one document on a line of its own";
    return nlohmann::json::parse(ran.out);
  }

  test::ScratchWorkDir dir;
};

}  // namespace quarnel
