/*
 * Splits the Host value at its last colon, compares the name with two fixed spellings whatever the
 * case, and compares the rest with the server's port.
 */
#include "serve/host_check.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace quarnel {

namespace {

constexpr std::string_view kLocalNames[] = {"localhost", "127.0.0.1"};

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsLocalName(std::string_view name) {
  return std::any_of(std::begin(kLocalNames), std::end(kLocalNames),
                     [name](std::string_view local) { return SameLetters(name, local); });
}

}  // namespace

bool IsAllowedHost(std::string_view host, int port) {
  const std::size_t colon = host.rfind(':');
  if (colon == std::string_view::npos) return port == 80 && IsLocalName(host);
  // The port is compared as text, not as a number: for port 8400, "localhost:8400" passes, while
  // "localhost:08400" and "localhost:" do not.
  return IsLocalName(host.substr(0, colon)) && host.substr(colon + 1) == std::to_string(port);
}

}  // namespace quarnel
