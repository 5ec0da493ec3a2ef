// Which Host headers the map server answers to: this machine's own names with its port.
#include "serve/host_check.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(HostCheckTest, OnlyThisMachineWithThePort) {
  struct Case {
    const char* Host;
    int Port;
    bool Allowed;
  };
  const Case cases[] = {
      {"localhost:8400", 8400, true},
      {"127.0.0.1:8400", 8400, true},
      {"LocalHost:8400", 8400, true},
      {"localhost", 80, true},
      {"localhost", 8400, false},       // a browser names the port unless it is 80
      {"localhost:8401", 8400, false},  // another server's page
      {"localhost:08400", 8400, false},
      {"localhost:", 8400, false},
      {"evil.example:8400", 8400, false},  // a rebound name
      {"localhost.evil.example:8400", 8400, false},
      {"127.0.0.1.nip.io:8400", 8400, false},
      {"127.0.0.2:8400", 8400, false},
      {"[::1]:8400", 8400, false},  // the server never listens there
      {"", 8400, false},
      {":8400", 8400, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAllowedHost(c.Host, c.Port), c.Allowed) << c.Host;
}

}  // namespace
}  // namespace quarnel
