#!/usr/bin/env bash
# A capture log analysed through the real program in tmux: the first run names a
# database, main-menu item 1 opens the file picker, the log is chosen in a subdirectory
# with the arrow keys and Enter, the totals screen is read back, a key returns to the
# picker, Escape leaves it, the summary panel shows the counts compiled from the file, and
# Escape in the main menu quits. Then the database file is compared byte for byte with
# what the log holds. Runs once per terminal type.
#
#   capture_e2e.sh QUARNEL_BINARY [TERM ...]        default terminal types: tmux-256color screen
set -euo pipefail

bin=$(realpath "$1")
shift
terms=("$@")
((${#terms[@]})) || terms=(tmux-256color screen)

sock=quarnel-capture-e2e-$$
session=capture
work=""
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  if [[ -n $work ]]; then rm -rf "$work"; fi
}
trap cleanup EXIT

pane() { tmux -L "$sock" capture-pane -p -t "$session" 2>/dev/null || true; }
row() { pane | sed -n "${1}p"; }
fail() {
  echo "FAIL ($TERM_UNDER_TEST): $*" >&2
  echo "---- screen ----" >&2
  pane >&2
  exit 1
}
# Polls the pane (up to 10 s) until a row matches the extended regular expression.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    pane | grep -qE -- "$1" && return 0
    sleep 0.05
  done
  fail "timed out waiting for: $1"
}
expect_row() {
  row "$1" | grep -qE -- "$2" || fail "row $1 is not /$2/: '$(row "$1")'"
}
keys() { tmux -L "$sock" send-keys -t "$session" "$@"; }

# The log: a complete display (the worked example), a sector above 4000, an incomplete
# display, a display with a planet line whose port is "None", the first sector again
# (complete: skipped) and noise; CR LF line ends first, then LF alone. 28 lines.
write_log() {
  local crlf=(
    "Command [TL=00:00:01]:[1] (?=Help)? : D"
    "Sector 123 in uncharted space"
    "Port : Alpha Cent, Class (BSB) 2"
    "Beacon  : none"
    "Fighters: 10"
    "Mines   : 0"
    "NavHaz  : 0%"
    "Warps lead to : 45, 67, 300"
    "Warping to Sector 4001"
    "Sector 4001"
    "Sector 77   in The Federation"
    "Port : Rylos, Class 1"
    "Traders : none"
    "Fighters: 0"
    "Mines   : 0"
    "NavHaz  : 0%"
    "Warps lead to :  (unknown)"
  )
  local lf=(
    "Sector 9    deep space"
    "Port : None"
    "Planets : (M) Terra"
    "Fighters: 0"
    "Mines   : 0"
    "NavHaz  : 0%"
    "Ships   : none"
    "Warps lead to : 8, 10"
    "Sector 123 in uncharted space"
    "Port : Changed, Class 1"
    "Command [TL=00:00:09]:[9] (?=Help)? : Q"
  )
  local line
  for line in "${crlf[@]}"; do printf '%s\r\n' "$line"; done
  for line in "${lf[@]}"; do printf '%s\n' "$line"; done
}

# The record bytes as octal escapes for printf: class, length 15, the name padded to 15,
# AllInfo, then seven 16-bit warps little-endian.
record() {
  local class=$1 name=$2 all=$3
  shift 3
  printf "\\$(printf %03o "$class")\\017%-15s\\$(printf %03o "$all")" "$name"
  local w k
  for ((k = 0; k < 7; k++)); do
    w=${1:-0}
    if (($#)); then shift; fi
    printf "\\$(printf %03o $((w & 255)))\\$(printf %03o $((w >> 8)))"
  done
}

expected_database() {
  local out=$1 i
  # 4000 blank records: one, doubled to 4096, cut to 128,000 bytes.
  record 4 "" 0 >"$out.blank"
  for ((i = 0; i < 12; i++)); do cat "$out.blank" "$out.blank" >"$out.twice" && mv "$out.twice" "$out.blank"; done
  head -c 128000 "$out.blank" >"$out"
  rm -f "$out.blank"
  put() { dd of="$out" bs=32 seek=$(($1 - 1)) conv=notrunc status=none; }
  record 2 "Alpha Cent" 1 45 67 300 | put 123
  record 1 "Rylos" 0 | put 77
  record 4 "None" 1 8 10 | put 9
}

run_once() {
  TERM_UNDER_TEST=$1
  work=$(mktemp -d)
  mkdir "$work/CAPTURES"
  write_log >"$work/CAPTURES/GAME.CAP"

  tmux -L "$sock" -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && env TERM=$TERM_UNDER_TEST LANG=C.UTF-8 LC_ALL=C.UTF-8 '$bin'; echo \$? > '$work/status'"

  # First run: the catalogue is created and the first database named.
  wait_for "FileName for Map Database"
  keys TEST Enter
  wait_for "Description for Map"
  keys "End to end" Enter
  wait_for "Analyze A Capture Log"
  keys Enter  # item 1 is highlighted

  # The picker opens on "..": CAPTURES is the next entry; in it GAME.CAP follows "..".
  wait_for "'SPACE'-Switch Dir View / Enter-Choose / Arrow Keys-Move / Escape-Exit"
  wait_for "CAPTURES"
  keys Down Enter
  wait_for "GAME\.CAP"
  keys Down Enter

  wait_for "Press Any Key to Continue"
  expect_row 6 "\[ Parsing Data - .*GAME\.CAP \]"
  expect_row 9 "Port 0 :   0 {9}Sectors With All Info :    2"
  expect_row 10 "Port 1 :   0 {5}Sectors With Not All Info :    1"
  expect_row 11 "Port 2 :   1 {11}Sectors Found Total :    3"
  expect_row 12 "Port 3 :   0 {16}Lines Parsed :     28"
  expect_row 13 "Total  :   1"
  pane | grep -q "Analysis Complete" && fail "a 28-line log shows the banner"
  keys Space

  wait_for "'SPACE'-Switch Dir View"
  keys Escape
  # Compiled afresh from the file: 2 with warps, 1 without, one port of class 2.
  wait_for "Analyze A Capture Log"
  wait_for "Current Database:TEST\.DAT"
  expect_row 21 "Port 0 :   0 {21}   2 Sectors With Warps out of 4000 \(  0\.05%\)"
  expect_row 22 "Port 1 :   0 {18}   1 Sectors Without Warps out of 4000 \(  0\.0[23]%\)"
  expect_row 23 "Port 2 :   1 {26}   3 Sectors Total out of 4000 \(  0\.0[78]%\)"
  expect_row 24 "Port 3 :   0"
  keys Escape

  local i
  for ((i = 0; i < 200; i++)); do
    [[ -s $work/status ]] && break
    sleep 0.05
  done
  [[ -s $work/status ]] || fail "the program did not end"
  [[ $(cat "$work/status") == 0 ]] || fail "exit status $(cat "$work/status")"

  expected_database "$work/expected.dat"
  cmp "$work/expected.dat" "$work/TEST.DAT" || fail "TEST.DAT differs from what the log holds"

  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
  work=""
  echo "ok: capture analysis under TERM=$TERM_UNDER_TEST"
}

for t in "${terms[@]}"; do run_once "$t"; done
