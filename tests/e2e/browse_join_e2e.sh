#!/usr/bin/env bash
# Two databases filled from two capture logs through the real program in tmux, one joined
# into the other, the result browsed. The first run names ALPHA and analyses LOG1.CAP into
# it; item 8 adds BETA, which gets LOG2.CAP; item 7 makes ALPHA current again; item 5 joins
# BETA into it (the question, the bar, "Finished", the summary recounted); item 2 browses the
# joined sectors. Then ALPHA.DAT and BETA.DAT are compared byte for byte with what the logs
# and the join rule give, and the catalogue is checked to be untouched by the join. Runs once
# per terminal type.
#
#   browse_join_e2e.sh QUARNEL_BINARY [TERM ...]    default terminal types: tmux-256color screen
set -euo pipefail

bin=$(realpath "$1")
shift
terms=("$@")
((${#terms[@]})) || terms=(tmux-256color screen)
export ASAN_OPTIONS=detect_leaks=0 # curses keeps its allocations at exit

sock=quarnel-browse-join-e2e-$$
session=browse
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
# Polls the pane (up to 10 s) until it shows the fixed text.
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "timed out waiting for: $1"
}
# Polls until the pane no longer shows the fixed text.
wait_gone() {
  local i
  for ((i = 0; i < 200; i++)); do
    pane | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  fail "timed out waiting for this to go: $1"
}
expect_row() {
  row "$1" | grep -qE -- "$2" || fail "row $1 is not /$2/: '$(row "$1")'"
}
expect_row_has() {
  row "$1" | grep -qF -- "$2" || fail "row $1 does not hold '$2': '$(row "$1")'"
}
keys() { tmux -L "$sock" send-keys -t "$session" "$@"; }

# One sector display: the sector line (number in columns 8 to 11), the port line, four
# lines without a planet, the warp line (warps from column 17). With a planet line the warp
# line comes one later.
display() {
  printf 'Sector %-4s in space\n' "$1"
  printf '%s\n' "$2"
  if [[ ${4:-} == planet ]]; then
    printf '%s\n' "Planets : (M) Terra" "Fighters: 0" "Mines   : 0" "NavHaz  : 0%" "Ships   : none"
  else
    printf '%s\n' "Traders : none" "Fighters: 0" "Mines   : 0" "NavHaz  : 0%"
  fi
  printf 'Warps lead to : %s\n' "$3"
}

write_log1() {
  display 10 "Port : Alpha Port, Class 1" "11, 12"
  display 20 "Port : Glimpse, Class 1" " (unknown)" # seen, not complete
  display 30 "Port : Shared, Class 2" "31"
}

write_log2() {
  display 20 "Port : Beta Port, Class 3" "21, 22, 23"
  display 30 "Port : Other, Class 0" "1"
  display 40 "Port : Seen Only, Class 1" " (unknown)"
  display 50 "Port : Seven, Class 2" "3994, 3995, 3996, 3997, 3998, 3999, 4000"
  display 4000 "Port : None" "3999" planet
}

# The record bytes: class, length 15, the name padded to 15, AllInfo, seven 16-bit warps
# little-endian.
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

blank_database() {
  local out=$1 i
  record 4 "" 0 >"$out.blank"
  for ((i = 0; i < 12; i++)); do cat "$out.blank" "$out.blank" >"$out.twice" && mv "$out.twice" "$out.blank"; done
  head -c 128000 "$out.blank" >"$out"
  rm -f "$out.blank"
}
put() { dd of="$1" bs=32 seek=$(($2 - 1)) conv=notrunc status=none; }

expected_files() {
  local beta=$1 alpha=$2
  blank_database "$beta"
  record 3 "Beta Port" 1 21 22 23 | put "$beta" 20
  record 0 "Other" 1 1 | put "$beta" 30
  record 1 "Seen Only" 0 | put "$beta" 40
  record 2 "Seven" 1 3994 3995 3996 3997 3998 3999 4000 | put "$beta" 50
  record 4 "None" 1 3999 | put "$beta" 4000
  # ALPHA keeps its complete sectors 10 and 30 and takes BETA's complete 20 (seen here),
  # 50 and 4000; BETA's 30 differs but ALPHA knew it already, and 40 is only seen there.
  blank_database "$alpha"
  record 1 "Alpha Port" 1 11 12 | put "$alpha" 10
  record 3 "Beta Port" 1 21 22 23 | put "$alpha" 20
  record 2 "Shared" 1 31 | put "$alpha" 30
  record 2 "Seven" 1 3994 3995 3996 3997 3998 3999 4000 | put "$alpha" 50
  record 4 "None" 1 3999 | put "$alpha" 4000
}

# A browser row between the window's frame lines: number, type and name, then the warps
# and the closing dot in column 76.
browse_row() { printf '│%s%-40s·  │' "$1" "$2"; }
port_part() { printf '%5d · %2d   · %-15s · ' "$1" "$2" "$3"; }
no_port_part() { printf '%5d ·      · %-15s · ' "$1" "$2"; }

# Picks 0LOGS/NAME in the file picker of item 1 and goes through the totals screen.
analyse() {
  local downs=$1 name=$2
  keys a
  wait_for "'SPACE'-Switch Dir View / Enter-Choose / Arrow Keys-Move / Escape-Exit"
  wait_for "0LOGS"
  keys Down Enter # ".." first, then 0LOGS
  wait_for "LOG2.CAP"
  local k
  for ((k = 0; k < downs; k++)); do keys Down; done
  keys Enter
  wait_for "Press Any Key to Continue"
  expect_row 6 "\[ Parsing Data - .*$name \]"
  keys Space
  wait_gone "Press Any Key to Continue"
  wait_for "'SPACE'-Switch Dir View"
  keys Escape
  wait_gone "'SPACE'-Switch Dir View"
  wait_for "Analyze A Capture Log"
}

run_once() {
  TERM_UNDER_TEST=$1
  work=$(mktemp -d)
  mkdir "$work/0LOGS"
  write_log1 >"$work/0LOGS/LOG1.CAP"
  write_log2 >"$work/0LOGS/LOG2.CAP"

  tmux -L "$sock" -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && env TERM=$TERM_UNDER_TEST LANG=C.UTF-8 LC_ALL=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 '$bin'; echo \$? > '$work/status'"

  # First run: ALPHA, filled from LOG1.CAP.
  wait_for "FileName for Map Database"
  keys ALPHA Enter
  wait_for "Description for Map"
  keys Mine Enter
  wait_for "Analyze A Capture Log"
  analyse 1 LOG1.CAP
  wait_for "Current Database:ALPHA.DAT     Description:Mine"
  expect_row 21 "Port 0 :   0 {21}   2 Sectors With Warps"
  expect_row 22 "Port 1 :   1 {18}   1 Sectors Without Warps"

  # BETA, added and filled from LOG2.CAP.
  keys n
  wait_for "FileName for New Database"
  keys BETA Enter
  wait_for "Description for Database"
  keys Theirs Enter
  wait_for "Current Database:BETA.DAT     Description:Theirs"
  analyse 2 LOG2.CAP
  wait_for "   4 Sectors With Warps"

  # ALPHA current again.
  keys l
  wait_for "Enter-Choose Database / Arrow Keys-Move / Escape-Quit"
  keys Enter # ALPHA is the first row
  wait_for "Current Database:ALPHA.DAT     Description:Mine"
  wait_for "   2 Sectors With Warps"
  cp "$work/MapRef.Dat" "$work/catalogue.before"
  cp "$work/BETA.DAT" "$work/beta.before"

  # The join.
  keys j
  wait_for "Database to Add.:"
  expect_row_has 21 "[Add Another Database's Sector Info to Current Database]"
  expect_row_has 22 "Current Database:ALPHA.DAT     Description:Mine"
  keys Down Enter
  wait_for "Add Theirs to Mine?"
  expect_row_has 23 "Database to Add.:BETA.DAT    Description:Theirs"
  keys Enter # the reply starts as Y
  wait_for "Finished"
  expect_row_has 6 "[ Compiling Database Information ]"
  expect_row_has 7 "│████████████████▓▒░ Finished ░▒▓██████████████████│"
  keys Space
  wait_for "   5 Sectors With Warps"
  expect_row 21 "Port 0 :   0 {21}   5 Sectors With Warps out of 4000 \(  0\.13%\)"
  expect_row 22 "Port 1 :   1 {18}   0 Sectors Without Warps out of 4000 \(  0\.00%\)"
  expect_row 23 "Port 2 :   2 {26}   5 Sectors Total out of 4000 \(  0\.13%\)"
  expect_row 24 "Port 3 :   1"
  row 2 | grep -q "Current Database" && fail "the join drew the header line again"

  # The joined database in the browser: five complete sectors on the lowest rows.
  keys b
  wait_for "[ Sector Browse ]"
  wait_for "$(no_port_part 4000 None)"
  expect_row_has 14 "$(browse_row "$(port_part 10 1 "Alpha Port")" "  11     12")"
  expect_row_has 15 "$(browse_row "$(port_part 20 3 "Beta Port")" "  21     22     23")"
  expect_row_has 16 "$(browse_row "$(port_part 30 2 Shared)" "  31")"
  # Seven warps: the seventh ends the row in column 78, the sixth one column further left.
  expect_row_has 17 "│$(port_part 50 2 Seven)3994   3995   3996   3997   3998  3999 4000│"
  expect_row_has 18 "$(browse_row "$(no_port_part 4000 None)" "3999")"
  expect_row_has 19 "[Sctr] [Type] [Port Name      ] [----------------- Warps ---------------]"
  row 13 | grep -qE '^││ +││$' || fail "row 13 is not blank: '$(row 13)'"
  keys Escape
  wait_for "Analyze A Capture Log"
  keys Escape

  local i
  for ((i = 0; i < 200; i++)); do
    [[ -s $work/status ]] && break
    sleep 0.05
  done
  [[ -s $work/status ]] || fail "the program did not end"
  [[ $(cat "$work/status") == 0 ]] || fail "exit status $(cat "$work/status")"

  expected_files "$work/beta.expected" "$work/alpha.expected"
  cmp "$work/beta.expected" "$work/BETA.DAT" || fail "BETA.DAT differs from what LOG2.CAP holds"
  cmp "$work/beta.before" "$work/BETA.DAT" || fail "the join changed BETA.DAT"
  cmp "$work/alpha.expected" "$work/ALPHA.DAT" || fail "ALPHA.DAT differs from the join of both logs"
  cmp "$work/catalogue.before" "$work/MapRef.Dat" || fail "the join wrote the catalogue"

  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
  work=""
  echo "ok: two databases joined and browsed under TERM=$TERM_UNDER_TEST"
}

for t in "${terms[@]}"; do run_once "$t"; done
