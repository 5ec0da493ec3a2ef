// What the platform tests share: a check that a call fails with a given run-time error,
// the names in a directory, and the shared scratch directory under the name the text file
// tests know it by.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "support/scratch_dir.h"

namespace quarnel::testing {

using TempDir = test::ScratchDir;

// Runs f and checks that it throws the RuntimeError with this number and file name.
template <typename F>
void ExpectRuntimeError(int code, const std::string& file, F&& f) {
  try {
    f();
    ADD_FAILURE() << "no RuntimeError, expected " << code;
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), code) << e.Report();
    EXPECT_EQ(e.file(), file) << e.Report();
  }
}

// The names of the directory's entries, sorted.
inline std::vector<std::string> NamesIn(const test::ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quarnel::testing
