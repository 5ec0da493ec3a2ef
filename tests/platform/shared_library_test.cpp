#include "platform/shared_library.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace quarnel {
namespace {

using ::testing::HasSubstr;

TEST(SharedLibraryTest, FindsAFunctionOfALibraryOpenedByItsFileName) {
  std::string error;
  const std::optional<SharedLibrary> libc = SharedLibrary::Open("libc.so.6", error);
  ASSERT_TRUE(libc.has_value()) << error;
  const auto length = libc->Find<decltype(&std::strlen)>("strlen", error);
  ASSERT_NE(length, nullptr) << error;
  EXPECT_EQ(length("sector"), 6u);
  EXPECT_EQ(error, "");
}

TEST(SharedLibraryTest, AMissingLibraryIsNamedInTheReason) {
  std::string error;
  EXPECT_FALSE(SharedLibrary::Open("libquarnel-absent.so.9", error).has_value());
  EXPECT_THAT(error, HasSubstr("libquarnel-absent.so.9"));
}

TEST(SharedLibraryTest, AMissingSymbolIsNullAndNamedInTheReason) {
  std::string error;
  const std::optional<SharedLibrary> libc = SharedLibrary::Open("libc.so.6", error);
  ASSERT_TRUE(libc.has_value()) << error;
  EXPECT_EQ(libc->Symbol("quarnel_absent_symbol", error), nullptr);
  EXPECT_THAT(error, HasSubstr("quarnel_absent_symbol"));
}

}  // namespace
}  // namespace quarnel
