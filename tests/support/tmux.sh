# Helpers for end-to-end tests in bash: a detached tmux server of the test's own (its own
# socket, no configuration file), 80 x 25 sessions, a fresh temporary directory, polling
# with a timeout instead of fixed sleeps, and the whole pane printed when a check fails.
#
#   source tests/support/tmux.sh
#   e2e_init screen                      # the terminal type the panes get (default-terminal)
#   e2e_session main "sh script.sh"      # a new 80 x 25 session; the target of what follows
#   e2e_wait "the title" pane_has "Quarnel"
#   e2e_expect_eq "row 1" "expected" "$(pane_row 1)"
#   e2e_finish                           # exit status: 0 when no check failed
#
# Requires bash 5 (EPOCHREALTIME). Skips (exit 77) when tmux or the terminfo entry of the
# terminal type is missing: scripts/test installs both.

E2E_TIMEOUT_MS=${E2E_TIMEOUT_MS:-10000}

e2e_init() {
  E2E_TERM=$1
  if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed" >&2
    exit 77
  fi
  if ! infocmp "$E2E_TERM" >/dev/null 2>&1; then
    echo "SKIP: no terminfo entry for $E2E_TERM (Debian: ncurses-term)" >&2
    exit 77
  fi
  E2E_SOCKET="quarnel-e2e-$$-$RANDOM"
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-e2e.XXXXXX")
  E2E_FAILURES=0
  E2E_TARGET=
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  tmx kill-server >/dev/null 2>&1
  rm -rf "$E2E_DIR"
}

tmx() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((t / 1000))
}

# e2e_session NAME COMMAND [COLUMNS ROWS]: a new detached session (80 x 25 unless given)
# running COMMAND (a shell command line) in a UTF-8 locale; later helpers act on it.
e2e_session() {
  local name=$1 command=$2 columns=${3:-80} rows=${4:-25}
  tmx start-server \; set-option -g default-terminal "$E2E_TERM" \; \
    set-option -g exit-empty off \; \
    new-session -d -s "$name" -x "$columns" -y "$rows" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    "$command"
  E2E_TARGET=$name
}

pane() { tmx capture-pane -p -t "$E2E_TARGET" "$@"; }
pane_row() { pane | sed -n "${1}p"; }
pane_has() { pane | grep -qF -- "$1"; }
pane_row_is() { [[ $(pane_row "$1") == "$2" ]]; }
flag() { tmx display-message -p -t "$E2E_TARGET" "#{$1}"; }
flag_is() { [[ $(flag "$1") == "$2" ]]; }
file_has() { [[ -f $1 ]] && grep -qF -- "$2" "$1"; }

e2e_dump() {
  echo "---- the pane of $E2E_TARGET ($E2E_TERM) ----"
  pane 2>&1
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
  local deadline=$(($(now_ms) + E2E_TIMEOUT_MS))
  until "$@"; do
    if [[ -n ${E2E_GIVE_UP:-} && -e $E2E_GIVE_UP ]] && ! "$@"; then
      e2e_fail "$description (gave up: $E2E_GIVE_UP appeared)"
      return 1
    fi
    if (($(now_ms) > deadline)); then
      e2e_fail "timed out waiting for $description"
      return 1
    fi
    sleep 0.01
  done
}

e2e_expect_eq() {
  local description=$1 expected=$2 actual=$3
  if [[ $expected != "$actual" ]]; then
    e2e_fail "$description"$'\n'"  expected: $expected"$'\n'"  actual:   $actual"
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
