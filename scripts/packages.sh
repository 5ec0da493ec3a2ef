# shellcheck shell=bash
# The Debian packages Quarnel needs, in one place, and the one step that sees to them. Sourced
# by scripts/run (the build list) and scripts/test (the build and the test list):
#
#   source "$here/scripts/packages.sh"
#   quarnel_need_packages "${QUARNEL_BUILD_PACKAGES[@]}" "${QUARNEL_TEST_PACKAGES[@]}"

# What building the program needs (both lists are read by the scripts that source this file).
# shellcheck disable=SC2034
QUARNEL_BUILD_PACKAGES=(cmake ninja-build g++ binutils pkg-config libncurses-dev libcli11-dev
                        nlohmann-json3-dev libgraphviz-dev graphviz libsqlite3-dev
                        libpng-dev libcpp-httplib-dev node-d3)
# What the tests need besides: clang and its runtimes for the fuzz targets, the test and
# benchmark libraries, tmux with the terminfo entries the end-to-end tests run under,
# chromium, clang-format for the format check, the sqlite3 shell the tests and benchmarks
# query the later game's maps with, python3-websocket for the live map test's DevTools
# client, and libvterm, whose parser the terminal decoder's test compares with.
# shellcheck disable=SC2034
QUARNEL_TEST_PACKAGES=(clang libclang-rt-dev libgtest-dev libgmock-dev libbenchmark-dev tmux
                       ncurses-term chromium clang-format sqlite3 python3-websocket
                       libvterm-dev)

# quarnel_need_packages PACKAGE...: returns once every package is installed. Run as root with
# apt-get at hand, it installs the missing ones; run as another user, it names them and ends
# the script with status 1. Without dpkg-query (not a Debian system) nothing can be checked:
# it says so and returns, and the build says what it lacks.
quarnel_need_packages() {
  if ! command -v dpkg-query >/dev/null; then
    echo "No dpkg-query here: the packages Quarnel needs are not checked (see README.md)." >&2
    return 0
  fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them (as root: apt-get install ${missing[*]}) and run this again." >&2
    exit 1
  fi
}
