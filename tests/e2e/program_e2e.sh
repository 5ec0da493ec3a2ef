#!/usr/bin/env bash
# End-to-end test of the quarnel program in tmux (80 x 25): the first run in an empty
# directory up to Quit, a second start that chooses from the catalogue, a database file cut
# short by hand, and a terminal that is too small. Checks the screens on the way, the files
# left behind, the exit status and that the terminal shows again what it showed before.
# Usage: program_e2e.sh path/to/quarnel
set -u

quarnel=$(realpath "$1")
export ASAN_OPTIONS=detect_leaks=0  # curses keeps its allocations at exit
failures=0
socket=""
work=""

fail() {
  echo "FAIL [$term]: $*" >&2
  if [[ -n $socket ]]; then
    echo "--- screen ---" >&2
    tmux -L "$socket" capture-pane -p -t main >&2 || true
    echo "--------------" >&2
  fi
  failures=$((failures + 1))
}

screen_text() { tmux -L "$socket" capture-pane -p -t main; }
line() { screen_text | sed -n "${1}p"; }

# Waits up to 10 s for the screen to show a text.
wait_for() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "the screen never showed: $1"
  return 1
}

# The same for a whole line.
wait_for_line() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    screen_text | grep -qxF -- "$1" && return 0
    sleep 0.05
  done
  fail "the screen never showed the line: $1"
  return 1
}

# Waits up to 20 s for a file to appear.
wait_file() {
  local deadline=$((SECONDS + 20))
  while ((SECONDS < deadline)); do
    [[ -s $1 ]] && return 0
    sleep 0.05
  done
  fail "$1 never appeared"
  return 1
}

expect_line() {  # row, expected text
  local got
  got=$(line "$1")
  [[ $got == "$2" ]] || fail "row $1 is '$got', expected '$2'"
}

keys() { tmux -L "$socket" send-keys -t main "$@"; }

# A shell in a fresh directory in a new tmux server, showing a marker line and a prompt.
start_shell() {  # width height
  work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-e2e-XXXXXX")
  socket="quarnel-program-$$-$RANDOM"
  printf 'set -g default-terminal "%s"\nset -g status off\n' "$term" >"$work/.tmux.conf"
  tmux -L "$socket" -f "$work/.tmux.conf" new-session -d -s main -x "$1" -y "$2" -c "$work" \
    "PS1='$ ' bash --norc --noprofile"
}

stop_shell() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
  socket=""
}

# Starts quarnel from the shell on a cleared screen that shows a marker line; its exit
# status goes to rc.txt, its errors to err.txt.
runs=0
run_quarnel() {
  rm -f "$work/rc.txt" "$work/err.txt"
  runs=$((runs + 1))
  keys "clear; echo BEFORE-MARK-$runs" Enter
  wait_for_line "BEFORE-MARK-$runs"
  keys "'$quarnel' 2>err.txt; echo \$? >rc.txt" Enter
}

# After quarnel has ended: its exit status, and the terminal as it was before it started.
expect_ended() {  # status
  wait_file "$work/rc.txt" || return
  local rc
  rc=$(cat "$work/rc.txt")
  [[ $rc == "$1" ]] || fail "exit status $rc, expected $1 (stderr: $(cat "$work/err.txt"))"
  local expected
  expected=$(printf '%s\n' "BEFORE-MARK-$runs" "$ '$quarnel' 2>err.txt; echo \$? >rc.txt" '$')
  local deadline=$((SECONDS + 10)) got
  while ((SECONDS < deadline)); do
    got=$(screen_text | sed -e 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
    [[ $got == "$expected" ]] && break
    sleep 0.05
  done
  [[ $got == "$expected" ]] || fail "the terminal was not given back as it was"
  local alt
  alt=$(tmux -L "$socket" display-message -p -t main '#{alternate_on}#{cursor_flag}')
  [[ $alt == "01" ]] || fail "alternate screen and cursor after the end: $alt, expected 01"
}

# The blank record, 4000 times.
blank_database() {
  printf '\x04\x0f               \x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$1"
  local k
  for k in 1 2 3 4 5 6 7 8 9 10 11 12; do cat "$1" "$1" >"$1.tmp" && mv "$1.tmp" "$1"; done
  head -c 128000 "$1" >"$1.tmp" && mv "$1.tmp" "$1"
}

# MapRef.Dat as the first run leaves it: slot 1 ALPHA, "Test"; nine free slots.
alpha_catalogue() {
  {
    printf '\x01\x05ALPHA   \x04Test                     '
    head -c 14 /dev/zero
    for _ in 2 3 4 5 6 7 8 9 10; do
      printf '\x00\x00        \x00                         '
      head -c 14 /dev/zero
    done
  } >"$1"
}

first_run() {
  start_shell 80 25
  run_quarnel
  wait_for "FileName for Map Database : ········" || return
  expect_line 1 "┌──────────────────────[ Quarnel (Ver .o11 by Dovrik) ]────────────────────────┐"
  expect_line 21 "│Port 0 :                              Sectors With Warps out of 4000 (   .  %)│"
  expect_line 24 "│Port 3 :                                                                      │"
  keys Enter  # a blank name is asked again
  wait_for "FileName for Map Database : ········" || return
  keys alpha Enter
  wait_for "Description for Map : " || return
  keys Test Enter
  wait_for "[ Main Menu ]" || return
  wait_for "► Analyze A Capture Log" || return
  expect_line 2 "│               Current Database:ALPHA.DAT     Description:Test                │"
  expect_line 21 "│Port 0 :   0                        0 Sectors With Warps out of 4000 (  0.00%)│"
  expect_line 22 "│Port 1 :   0                     0 Sectors Without Warps out of 4000 (  0.00%)│"
  expect_line 23 "│Port 2 :   0                             0 Sectors Total out of 4000 (  0.00%)│"
  for item in "Browse Sectors" "Print Data" "Load Another Database File" "Quit"; do
    screen_text | grep -qF "  $item" || fail "the main menu has no item $item"
  done
  # The title in white on black, the menu's frame on red.
  tmux -L "$socket" capture-pane -e -p -t main | sed -n 3p | grep -q '41m' ||
    fail "the main menu's frame is not on red"
  keys q
  expect_ended 0

  alpha_catalogue "$work/expected.cat"
  cmp -s "$work/MapRef.Dat" "$work/expected.cat" ||
    fail "MapRef.Dat is not slot 1 ALPHA/Test and nine free slots: $(od -An -c "$work/MapRef.Dat" | head -5)"
  blank_database "$work/expected.dat"
  cmp -s "$work/ALPHA.DAT" "$work/expected.dat" || fail "ALPHA.DAT is not 4000 blank records"
  rm -f "$work/expected.dat"
  stop_shell
}

later_runs() {
  start_shell 80 25
  # A catalogue and database as the first run leaves them.
  alpha_catalogue "$work/MapRef.Dat"
  blank_database "$work/ALPHA.DAT"
  cp "$work/MapRef.Dat" "$work/catalogue.before"

  run_quarnel
  wait_for " Enter-Choose Database / Arrow Keys-Move " || return
  wait_for "│ALPHA   │Test                     │      0│      0│      0│      0│" || return
  keys Escape  # cannot be left at start-up
  keys Enter
  wait_for "[ Main Menu ]" || return
  expect_line 2 "│               Current Database:ALPHA.DAT     Description:Test                │"
  keys Escape
  expect_ended 0
  cmp -s "$work/MapRef.Dat" "$work/catalogue.before" || fail "Escape changed the catalogue"

  # Cut short by hand: the compile reads past its end.
  head -c 64000 "$work/ALPHA.DAT" >"$work/cut" && mv "$work/cut" "$work/ALPHA.DAT"
  run_quarnel
  wait_for "│ALPHA   │Test" || return
  keys Enter
  expect_ended 100
  grep -q '^Runtime error 100' "$work/err.txt" || fail "no run-time error report: $(cat "$work/err.txt")"
  [[ $(stat -c %s "$work/ALPHA.DAT") == 64000 ]] || fail "the cut database was changed"
  stop_shell
}

too_small_terminal() {
  start_shell 79 25
  run_quarnel
  expect_ended 1
  [[ $(wc -l <"$work/err.txt") == 1 ]] || fail "not a one-line message: $(cat "$work/err.txt")"
  [[ ! -e $work/MapRef.Dat ]] || fail "a file was made on a terminal too small"
  stop_shell
}

for term in tmux-256color screen; do
  first_run
  [[ -n $socket ]] && stop_shell
  later_runs
  [[ -n $socket ]] && stop_shell
  too_small_terminal
  [[ -n $socket ]] && stop_shell
done

if ((failures)); then
  echo "program_e2e: $failures failure(s)"
  exit 1
fi
echo "program_e2e: all checks passed"
