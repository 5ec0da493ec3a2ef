#!/usr/bin/env bash
# The set-up step of scripts/run and scripts/test, on a machine that is only pretended: copies
# of the scripts in a scratch checkout, and dpkg-query, apt-get, id and cmake that are fakes
# early in PATH (a package list that apt-get adds to, a log of their calls). Nothing is
# installed or removed on the machine the test runs on.
#
#   packages_test.sh SOURCE_DIR
set -u -o pipefail

source_dir=$1
# shellcheck source=../../scripts/packages.sh
source "$source_dir/scripts/packages.sh"
BUILD=("${QUARNEL_BUILD_PACKAGES[@]}")
TEST=("${QUARNEL_TEST_PACKAGES[@]}")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-packages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/checkout/scripts" "$scratch/bin"
cp "$source_dir/scripts/run" "$source_dir/scripts/test" "$source_dir/scripts/packages.sh" \
  "$source_dir/scripts/check_format" "$scratch/checkout/scripts/"

# The fakes. FAKE_INSTALLED lists the installed packages, one a line; FAKE_LOG gets a line per
# call of apt-get and cmake; FAKE_UID is what id -u says.
cat >"$scratch/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
package=${!#}
if grep -qxF -- "$package" "$FAKE_INSTALLED"; then
  printf 'install ok installed'
else
  echo "dpkg-query: no packages found matching $package" >&2
  exit 1
fi
FAKE
cat >"$scratch/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "apt-get $*" >>"$FAKE_LOG"
if [[ $1 == install ]]; then
  for arg in "${@:2}"; do [[ $arg == -* ]] || echo "$arg" >>"$FAKE_INSTALLED"; done
fi
FAKE
cat >"$scratch/bin/id" <<'FAKE'
#!/usr/bin/env bash
[[ ${1:-} == -u ]] && echo "$FAKE_UID"
FAKE
# The build is not what is tested: the first cmake call is logged (its arguments apart, in
# FAKE_CMAKE), says what a failing compiler says, and ends the script.
cat >"$scratch/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "cmake" >>"$FAKE_LOG"
echo "$*" >"$FAKE_CMAKE"
echo "sector.cpp:12:3: error: expected ';' before '}' token"
exit 3
FAKE
chmod +x "$scratch/bin/"*

# without LIST... : the packages of the build and test lists but those named.
without() {
  local p skip
  for p in "${BUILD[@]}" "${TEST[@]}"; do
    for skip in "$@"; do [[ $p == "$skip" ]] && continue 2; done
    echo "$p"
  done
}

# scenario NAME SCRIPT UID INSTALLED-LINES [ARG...]: runs the copy of SCRIPT with the ARGs as
# the fake user; leaves its status in STATUS, its stderr in ERR, the log of fake calls in LOG
# and the first cmake call's arguments in CMAKE.
scenario() {
  NAME=$1
  local script=$2
  export FAKE_UID=$3 FAKE_INSTALLED=$scratch/installed FAKE_LOG=$scratch/log
  export FAKE_CMAKE=$scratch/cmake-args
  printf '%s\n' "$4" | sed '/^$/d' >"$FAKE_INSTALLED"
  : >"$FAKE_LOG"
  : >"$FAKE_CMAKE"
  PATH="$scratch/bin:$PATH" bash "$scratch/checkout/scripts/$script" "${@:5}" >"$scratch/out" \
    2>"$scratch/err"
  STATUS=$?
  ERR=$(<"$scratch/err")
  LOG=$(<"$FAKE_LOG")
  CMAKE=$(<"$FAKE_CMAKE")
}

expect_eq() {  # what expected actual
  [[ $2 == "$3" ]] || fail "$NAME: $1"$'\n'"  expected: $2"$'\n'"  actual:   $3"$'\n'"  stderr: $ERR"
}

install_line() { echo "apt-get install -y -qq --no-install-recommends $*"; }

# scripts/run as another user: names the missing build packages, installs nothing, builds
# nothing.
scenario "run as a user" run 1000 "$(without libcli11-dev graphviz "${TEST[@]}")"
expect_eq "status" 1 "$STATUS"
expect_eq "the message" "Missing packages: libcli11-dev graphviz" "$(head -1 <<<"$ERR")"
expect_eq "the calls" "" "$LOG"

# scripts/run as root on a fresh machine: installs the build list, and only it, then builds.
scenario "run as root, nothing installed" run 0 ""
expect_eq "the calls" "apt-get update -qq"$'\n'"$(install_line "${BUILD[@]}")"$'\n'"cmake" "$LOG"
for p in "${TEST[@]}"; do
  grep -qxF "$p" "$FAKE_INSTALLED" && fail "$NAME: test package $p installed"
done

# scripts/run with the build list in place: straight to the build, the test list not asked.
scenario "run as root, build packages there" run 0 "$(without "${TEST[@]}")"
expect_eq "the calls" "cmake" "$LOG"
scenario "run as a user, build packages there" run 1000 "$(without "${TEST[@]}")"
expect_eq "the calls" "cmake" "$LOG"
# A failing build: its messages shown, the script ending with its status.
expect_eq "status of a failed build" 3 "$STATUS"
expect_eq "the compiler's message" "sector.cpp:12:3: error: expected ';' before '}' token" \
  "$(head -1 <<<"$ERR")"

# scripts/test: both lists, in one install step.
scenario "test as a user" test 1000 "$(without cmake chromium)"
expect_eq "status" 1 "$STATUS"
expect_eq "the message" "Missing packages: cmake chromium" "$(head -1 <<<"$ERR")"
expect_eq "the calls" "" "$LOG"

scenario "test as root" test 0 "$(without ninja-build tmux chromium)"
expect_eq "the calls" "apt-get update -qq"$'\n'"$(install_line ninja-build tmux chromium)"$'\n'"cmake" "$LOG"

scenario "test as root, everything there" test 0 "$(without)"
expect_eq "the calls" "cmake" "$LOG"
expect_eq "the fuzz build first" "fuzz" "$(grep -o 'preset [a-z]*' <<<"$CMAKE" | cut -d' ' -f2)"

# The fuzz runs skipped, by the option or by the environment: the test build comes first.
scenario "test --no-fuzz" test 0 "$(without)" --no-fuzz
expect_eq "the test build first" "test" "$(grep -o 'preset [a-z]*' <<<"$CMAKE" | cut -d' ' -f2)"
QUARNEL_NO_FUZZ=1 scenario "test with QUARNEL_NO_FUZZ=1" test 0 "$(without)"
expect_eq "the test build first" "test" "$(grep -o 'preset [a-z]*' <<<"$CMAKE" | cut -d' ' -f2)"
scenario "test with an unknown option" test 0 "$(without)" --fast
expect_eq "status" 2 "$STATUS"
expect_eq "the calls" "" "$LOG"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
