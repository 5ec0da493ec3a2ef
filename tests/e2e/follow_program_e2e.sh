#!/usr/bin/env bash
# Two programs on one classic database: `quarnel follow` merging a growing log while the
# full-screen program has the database open in tmux. The follow starts before its log
# exists; its batches land between the program's own work. While the program's analysis of
# OWN.CAP holds the exclusive lock (its totals screen) and while its browser holds the
# shared one, what the log gains waits, and is written once the lock is let go. The panel
# shows the figures of the program's last compile all along (its own analysis adds to them;
# leaving the picker compiles them afresh), a browser opened later lists what the follow
# added, `path` answers during the follow, and a sector the program completed stays as it
# completed it though the log shows it again afterwards. At the end the database equals
# `quarnel analyse` of the same lines in the order they reached it.
#
#   follow_program_e2e.sh QUARNEL_BINARY [TERMTYPE...]   default: tmux-256color and screen
set -u -o pipefail

bin=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../support/tmux.sh
source "$here/../support/tmux.sh"
# shellcheck source=records.sh
source "$here/records.sh"

# One sector display: sector line, port line, four lines without a planet, the warp line.
display() {
  printf 'Sector %-4s in space\n' "$1"
  printf '%s\n' "$2" "Traders : none" "Fighters: 0" "Mines   : 0" "NavHaz  : 0%"
  printf 'Warps lead to : %s\n' "$3"
}

# The log in the pieces it is written in. Sector 30's display comes cut inside its port
# line, the rest of it only while the program holds the lock; sector 40, seen first, is
# completed by the program's own analysis, and the later sight of it in the log must not
# undo that.
write_before() {
  display 10 "Port : Alpha Port, Class 1" "11, 12"
  display 20 "Port : Glimpse, Class 1" " (unknown)"
  display 40 "Port : Far Glimpse, Class 2" " (unknown)"
}
write_own() {
  display 40 "Port : Own Port, Class 3" "41, 42"
  display 3001 "Port : Home, Class 0" "3002"
}
write_during_analysis() {
  display 30 "Port : Thirty, Class 2" "31"
  display 40 "Port : Later, Class 1" " (unknown)"
  display 50 "Port : Fifty, Class 1" "51, 10"
}
write_during_browse() { display 5 "Port : Five, Class 2" "6"; }
cut_at=34 # inside sector 30's port line

expected_follow_lines() {
  printf '%s\n' "10 complete  class 1  Alpha Port" "20 seen      class 1  Glimpse" \
    "40 seen      class 2  Far Glimpse" "30 complete  class 2  Thirty" \
    "50 complete  class 1  Fifty" "5 complete  class 2  Five"
}

browse_row() { printf '│%s%-40s·  │' "$1" "$2"; }
port_part() { printf '%5d · %2d   · %-15s · ' "$1" "$2" "$3"; }

# The panel's counts: ports of classes 0 to 3, sectors with warps, without them.
expect_panel() {
  e2e_expect_row_matches 21 "Port 0 : +$1 {21} +$5 Sectors With Warps"
  e2e_expect_row_matches 22 "Port 1 : +$2 {18} +$6 Sectors Without Warps"
  e2e_expect_row_matches 23 "Port 2 : +$3 {26} +$(($5 + $6)) Sectors Total"
  e2e_expect_row_matches 24 "Port 3 : +$4 "
}

# The database lacks sector N's record as the program and the follow would write it: it is
# still the blank one.
still_blank() {
  record 4 "" 0 >"$work/blank.rec"
  dd if="$work/ALPHA.DAT" bs=32 skip=$(($1 - 1)) count=1 status=none | cmp -s - "$work/blank.rec"
}
not_reported() { ! file_has "$work/follow.out" "$1"; }
lock_taken_elsewhere() { ! flock -n -x "$work/ALPHA.DAT" true; }

follow_pid=

scenario() {
  mkdir -p "$work/0LOGS"
  write_own >"$work/0LOGS/OWN.CAP"
  e2e_session_status program "cd $(printf %q "$work") && $(printf %q "$bin")"
  e2e_wait "the name prompt" pane_has "FileName for Map Database" || return
  keys ALPHA Enter
  e2e_wait "the description prompt" pane_has "Description for Map" || return
  keys Mine Enter
  e2e_wait "the main menu" pane_has "Analyze A Capture Log" || return
  local panel
  panel=$(pane | sed -n 21,24p)

  # The follow waits for its log, then merges it while the program shows its menu.
  (cd "$work" && exec "$bin" follow game.log --db ALPHA.DAT >follow.out 2>follow.err) &
  follow_pid=$!
  write_before >"$work/game.log"
  e2e_wait "the follow's first sectors" file_has "$work/follow.out" "40 seen" || return
  write_during_analysis | head -c $cut_at >>"$work/game.log"
  e2e_expect_eq "the panel before the program compiles again" "$panel" "$(pane | sed -n 21,24p)"

  # The program's own analysis holds the lock until its totals are left.
  keys a
  e2e_wait "the file picker" pane_has "'SPACE'-Switch Dir View" || return
  e2e_wait "0LOGS in the picker" pane_has "0LOGS" || return
  keys Down Enter
  e2e_wait "OWN.CAP in the picker" pane_has "OWN.CAP" || return
  keys Down Enter
  e2e_wait "the totals of OWN.CAP" pane_has "Press Any Key to Continue" || return
  write_during_analysis | tail -c +$((cut_at + 1)) >>"$work/game.log"
  e2e_expect "the analysis holding the lock" lock_taken_elsewhere
  e2e_expect "sector 50 kept out during the analysis" still_blank 50
  e2e_expect "no report of sector 50 during the analysis" not_reported "50 "
  keys Space
  e2e_wait "the picker again" pane_has "'SPACE'-Switch Dir View" || return
  e2e_wait "the follow catching up" file_has "$work/follow.out" "50 complete" || return
  # What the analysis added, and nothing of the follow's.
  expect_panel 1 0 0 1 2 0
  keys Escape
  e2e_wait "the main menu again" pane_has "Analyze A Capture Log" || return
  # Leaving the picker compiles the statistics from the file: both programs' sectors.
  e2e_wait "the compiled panel" pane_row_matches 21 " 5 Sectors With Warps" || return
  expect_panel 1 2 1 1 5 1

  # The browser lists what both wrote and keeps the follow out while it is open.
  keys b
  e2e_wait "the browser" pane_has "[ Sector Browse ]" || return
  e2e_wait "the last listed sector" pane_has "$(port_part 3001 0 Home)" || return
  e2e_expect_row_has 14 "$(browse_row "$(port_part 10 1 "Alpha Port")" "  11     12")"
  e2e_expect_row_has 15 "$(browse_row "$(port_part 30 2 Thirty)" "  31")"
  e2e_expect_row_has 16 "$(browse_row "$(port_part 40 3 "Own Port")" "  41     42")"
  e2e_expect_row_has 17 "$(browse_row "$(port_part 50 1 Fifty)" "  51     10")"
  e2e_expect_row_has 18 "$(browse_row "$(port_part 3001 0 Home)" "3002")"
  write_during_browse >>"$work/game.log"
  e2e_expect "the browser holding the lock" lock_taken_elsewhere
  e2e_expect "sector 5 kept out while the browser is open" still_blank 5
  e2e_expect_eq "path during the follow" "50 > 10 (1 hop)" \
    "$(cd "$work" && "$bin" path 50 10 --db ALPHA.DAT 2>&1)"
  keys Escape
  e2e_wait "the main menu after the browser" pane_has "Analyze A Capture Log" || return
  e2e_wait "the follow catching up again" file_has "$work/follow.out" "5 complete" || return
  expect_panel 1 2 1 1 5 1

  # Opened again, it reads the file: sector 5 leads, the five of the last compile fill the
  # first listing, and Down brings the sixth.
  keys b
  e2e_wait "the browser again" pane_has "$(port_part 5 2 Five)" || return
  e2e_expect_row_has 14 "$(browse_row "$(port_part 5 2 Five)" "   6")"
  e2e_expect_row_has 18 "$(browse_row "$(port_part 50 1 Fifty)" "  51     10")"
  keys Down
  e2e_wait "the sixth sector scrolled in" pane_row_has 18 "$(port_part 3001 0 Home)" || return
  e2e_expect_row_has 13 "$(browse_row "$(port_part 5 2 Five)" "   6")"
  keys Escape
  e2e_wait "the main menu at the end" pane_has "Analyze A Capture Log" || return
  keys Escape
  e2e_expect_status 0
}

# Ends the follow with SIGTERM, which writes what its log holds: status 143.
stop_follow() {
  [[ -n $follow_pid ]] || return
  kill -TERM "$follow_pid"
  wait "$follow_pid"
  e2e_expect_eq "the follow's status after SIGTERM" 143 "$?"
  follow_pid=
  e2e_expect_eq "nothing on the follow's stderr" "" "$(<"$work/follow.err")"
}

checks() {
  work=$E2E_DIR/work
  mkdir -p "$work"
  local status
  scenario
  status=$?
  stop_follow
  ((status == 0)) || return

  e2e_expect_eq "the follow's sectors" "$(expected_follow_lines | sort)" \
    "$(sort "$work/follow.out")"
  local expected=$work/expected
  mkdir -p "$expected"
  write_before >"$expected/1.log"
  write_during_analysis >"$expected/3.log"
  write_during_browse >"$expected/4.log"
  cat "$expected/1.log" "$expected/3.log" "$expected/4.log" >"$expected/whole.log"
  e2e_expect_same_file "the log as written" "$expected/whole.log" "$work/game.log"
  blank_database "$expected/ALPHA.DAT"
  (cd "$expected" && "$bin" analyse 1.log "$work/0LOGS/OWN.CAP" 3.log 4.log \
    --db ALPHA.DAT >/dev/null) || e2e_fail "quarnel analyse of the expected database"
  e2e_expect_same_file "ALPHA.DAT against one analysis of the lines in their order" \
    "$expected/ALPHA.DAT" "$work/ALPHA.DAT"
}

e2e_run_per_term checks "${@:2}"
