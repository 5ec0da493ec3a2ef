# shellcheck shell=bash
# Helpers for end-to-end tests in bash: a detached tmux server of the test's own (its own
# socket, no configuration file), 80 x 25 sessions, a fresh temporary directory, polling
# with a timeout instead of fixed sleeps, and the whole pane printed when a check fails.
#
#   source tests/support/tmux.sh
#   checks() {                                  # the scenario, under the type in E2E_TERM
#     e2e_session_status main "cd $E2E_DIR && $program"   # its exit status: E2E_STATUS
#     e2e_wait "the title" pane_has "Quarnel" || return
#     e2e_expect_row 1 "the first row as it must read"
#     keys q
#     e2e_expect_status 0
#   }
#   e2e_run_per_term checks "$@"   # once per terminal type given (tmux-256color and screen
#                                  # when none is), each with a server and directory of its
#                                  # own; exits 0 when no check failed
#
# A script for a single terminal type may call e2e_init TERMTYPE, run its checks and end with
# e2e_finish instead. A failed check is counted and the checks go on; a failed wait returns 1,
# so that a scenario can give up where nothing after it could pass.
#
# Requires bash 5 (EPOCHREALTIME). Skips (exit 77) when tmux or the terminfo entry of a
# terminal type is missing: scripts/test installs both.

E2E_TIMEOUT_MS=${E2E_TIMEOUT_MS:-20000}
E2E_FAILURES=0
E2E_TERM=
E2E_SOCKET=
E2E_DIR=
E2E_TARGET=
E2E_STATUS=
E2E_STDERR=

# The panes inherit this through the server's environment: curses keeps its allocations at
# exit, which the leak checker would report as the program's.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# e2e_require TERMTYPE: exits 77 (skipped) when the checks cannot run under TERMTYPE here.
e2e_require() {
  if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed" >&2
    exit 77
  fi
  if ! infocmp "$1" >/dev/null 2>&1; then
    echo "SKIP: no terminfo entry for $1 (Debian: ncurses-term)" >&2
    exit 77
  fi
}

# e2e_init TERMTYPE: a new server socket and temporary directory E2E_DIR for checks under
# TERMTYPE; both go when the script ends or at e2e_cleanup.
e2e_init() {
  e2e_require "$1"
  E2E_TERM=$1
  E2E_SOCKET="quarnel-e2e-$$-$RANDOM"
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-e2e.XXXXXX")
  E2E_TARGET=
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  if [[ -n $E2E_SOCKET ]]; then tmx kill-server >/dev/null 2>&1; fi
  if [[ -n $E2E_DIR ]]; then rm -rf "$E2E_DIR"; fi
  E2E_SOCKET=
  E2E_DIR=
}

# e2e_run_per_term CHECKS [TERMTYPE...]: the function CHECKS once per terminal type, each
# run with a fresh server and directory, then e2e_finish. Every type is looked for before
# the first run, so a missing one skips the whole script rather than half of it.
e2e_run_per_term() {
  local checks=$1 term
  shift
  local terms=("$@")
  ((${#terms[@]})) || terms=(tmux-256color screen)
  for term in "${terms[@]}"; do e2e_require "$term"; done
  for term in "${terms[@]}"; do
    e2e_init "$term"
    "$checks"
    e2e_cleanup
  done
  E2E_TERM="${terms[*]}"
  e2e_finish
}

tmx() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# e2e_session NAME COMMAND [COLUMNS ROWS]: a new detached session (80 x 25 unless given)
# running COMMAND (a shell command line) in a UTF-8 locale with TERM set to the terminal
# type; later helpers act on it.
e2e_session() {
  local name=$1 command=$2 columns=${3:-80} rows=${4:-25}
  tmx start-server \; set-option -g default-terminal "$E2E_TERM" \; \
    set-option -g exit-empty off \; \
    new-session -d -s "$name" -x "$columns" -y "$rows" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    "$command"
  E2E_TARGET=$name
}

# e2e_session_status NAME COMMAND [COLUMNS ROWS]: e2e_session with COMMAND's stderr going to
# the file E2E_STDERR and, once it ends, its exit status to the file E2E_STATUS (written
# whole through a rename, so a reader never sees half of it).
e2e_session_status() {
  local name=$1 command=$2
  shift 2
  E2E_STATUS=$E2E_DIR/$name.status
  E2E_STDERR=$E2E_DIR/$name.stderr
  rm -f "$E2E_STATUS" "$E2E_STDERR"
  local status stderr
  status=$(printf %q "$E2E_STATUS")
  stderr=$(printf %q "$E2E_STDERR")
  e2e_session "$name" "( $command ) 2>$stderr; echo \$? >$status.new && mv $status.new $status" "$@"
}

pane() { tmx capture-pane -p -t "$E2E_TARGET" "$@"; }
pane_row() { pane | sed -n "${1}p"; }
pane_has() { [[ $(pane) == *"$1"* ]]; }
# Only a pane that can be read lacks a text: a session that has gone shows nothing at all.
pane_lacks() {
  local text
  text=$(pane 2>/dev/null) && [[ $text != *"$1"* ]]
}
pane_has_line() { grep -qxF -- "$1" <<<"$(pane)"; }
pane_matches() { grep -qE -- "$1" <<<"$(pane)"; } # a line matches the extended regex
pane_row_is() { [[ $(pane_row "$1") == "$2" ]]; }
pane_row_has() { [[ $(pane_row "$1") == *"$2"* ]]; }
pane_row_lacks() {
  local row
  row=$(pane_row "$1") && [[ $row != *"$2"* ]]
}
pane_row_matches() { grep -qE -- "$2" <<<"$(pane_row "$1")"; }
flag() { tmx display-message -p -t "$E2E_TARGET" "#{$1}"; }
flag_is() { [[ $(flag "$1") == "$2" ]]; }
file_has() { [[ -f $1 ]] && grep -qF -- "$2" "$1"; }
keys() { tmx send-keys -t "$E2E_TARGET" "$@"; }

e2e_dump() {
  echo "---- the pane of $E2E_TARGET ($E2E_TERM) ----"
  pane 2>&1 || echo "(the pane has gone: its command has ended)"
  echo "---- end of the pane ----"
}

e2e_fail() {
  echo "FAIL [$E2E_TERM]: $*"
  e2e_dump
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

# e2e_wait DESCRIPTION COMMAND...: runs COMMAND until it succeeds, for up to
# E2E_TIMEOUT_MS; a failure is recorded when it never does. With E2E_GIVE_UP set to a
# file, the wait also ends (failed) as soon as that file exists.
e2e_wait() {
  local description=$1
  shift
  local deadline=$((${EPOCHREALTIME/[.,]/} / 1000 + E2E_TIMEOUT_MS))
  until "$@"; do
    if [[ -n ${E2E_GIVE_UP:-} && -e $E2E_GIVE_UP ]] && ! "$@"; then
      e2e_fail "$description (gave up: $E2E_GIVE_UP appeared)"
      return 1
    fi
    if ((${EPOCHREALTIME/[.,]/} / 1000 > deadline)); then
      e2e_fail "timed out waiting for $description"
      return 1
    fi
    sleep 0.01
  done
}

# e2e_expect DESCRIPTION COMMAND...: a check made once, now.
e2e_expect() {
  local description=$1
  shift
  "$@" || e2e_fail "$description"
}

e2e_expect_eq() {
  local description=$1 expected=$2 actual=$3
  if [[ $expected != "$actual" ]]; then
    e2e_fail "$description"$'\n'"  expected: $expected"$'\n'"  actual:   $actual"
  fi
}

e2e_expect_row() { e2e_expect_eq "row $1" "$2" "$(pane_row "$1")"; }

e2e_expect_row_has() {
  local row
  row=$(pane_row "$1")
  [[ $row == *"$2"* ]] || e2e_fail "row $1 does not hold '$2'"$'\n'"  row $1: $row"
}

e2e_expect_row_matches() {
  local row
  row=$(pane_row "$1")
  grep -qE -- "$2" <<<"$row" || e2e_fail "row $1 does not match /$2/"$'\n'"  row $1: $row"
}

# e2e_expect_same_file DESCRIPTION EXPECTED ACTUAL: the files are equal byte for byte.
e2e_expect_same_file() {
  local description=$1 expected=$2 actual=$3 differ
  if ! differ=$(cmp -- "$expected" "$actual" 2>&1); then
    differ+=$'\n'"  the first differing bytes (offset from 1, octal expected, actual):"
    differ+=$'\n'"$(cmp -l -- "$expected" "$actual" 2>&1 | head -8)"
    e2e_fail "$description"$'\n'"  $differ"
  fi
}

# e2e_expect_status STATUS [FILE [STDERR]]: waits for the file (E2E_STATUS unless given) a
# command writes its exit status to, and checks the status; a failure shows what went to
# stderr (E2E_STDERR unless given). Returns 1 only when the status never came.
e2e_expect_status() {
  local expected=$1 file=${2:-$E2E_STATUS} stderr=${3:-$E2E_STDERR}
  e2e_wait "the exit status in $file" test -s "$file" || return 1
  local actual
  actual=$(<"$file")
  if [[ $actual != "$expected" ]]; then
    e2e_fail "exit status $actual, expected $expected"$'\n'"  stderr: $(cat -- "$stderr" 2>&1)"
  fi
}

# The bytes of a string in printf %b notation ('\e[A', '\x7f') as the hex words that
# `send-keys -H` takes.
hex_words() { printf '%b' "$1" | od -An -tx1 | tr -s ' \n' ' '; }

e2e_finish() {
  if ((E2E_FAILURES > 0)); then
    echo "$E2E_FAILURES check(s) failed under TERM=$E2E_TERM"
    exit 1
  fi
  echo "all checks passed under TERM=$E2E_TERM"
  exit 0
}
