#!/usr/bin/env bash
# A capture log analysed through the real program in tmux: the first run names a
# database, main-menu item 1 opens the file picker, the log is chosen in a subdirectory
# with the arrow keys and Enter, the totals screen is read back, a key returns to the
# picker, Escape leaves it, the summary panel shows the counts compiled from the file, and
# Escape in the main menu quits. Then the database file is compared byte for byte with
# what the log holds.
#
#   capture_e2e.sh QUARNEL_BINARY [TERMTYPE...]     default: tmux-256color and screen
set -u -o pipefail

bin=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../support/tmux.sh
source "$here/../support/tmux.sh"
# shellcheck source=records.sh
source "$here/records.sh"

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

expected_database() {
  blank_database "$1"
  record 2 "Alpha Cent" 1 45 67 300 | put_record "$1" 123
  record 1 "Rylos" 0 | put_record "$1" 77
  record 4 "None" 1 8 10 | put_record "$1" 9
}

checks() {
  local work=$E2E_DIR/work
  mkdir -p "$work/CAPTURES"
  write_log >"$work/CAPTURES/GAME.CAP"
  e2e_session_status capture "cd $(printf %q "$work") && $(printf %q "$bin")"

  # First run: the catalogue is created and the first database named.
  e2e_wait "the name prompt" pane_has "FileName for Map Database" || return
  keys TEST Enter
  e2e_wait "the description prompt" pane_has "Description for Map" || return
  keys "End to end" Enter
  e2e_wait "the main menu" pane_has "Analyze A Capture Log" || return
  keys Enter  # item 1 is highlighted

  # The picker opens on "..": CAPTURES is the next entry; in it GAME.CAP follows "..".
  e2e_wait "the file picker" \
    pane_has "'SPACE'-Switch Dir View / Enter-Choose / Arrow Keys-Move / Escape-Exit" || return
  e2e_wait "CAPTURES in the picker" pane_has "CAPTURES" || return
  keys Down Enter
  e2e_wait "GAME.CAP in the picker" pane_has "GAME.CAP" || return
  keys Down Enter

  e2e_wait "the totals" pane_has "Press Any Key to Continue" || return
  e2e_expect_row_matches 6 "\[ Parsing Data - .*GAME\.CAP \]"
  e2e_expect_row_matches 9 "Port 0 :   0 {9}Sectors With All Info :    2"
  e2e_expect_row_matches 10 "Port 1 :   0 {5}Sectors With Not All Info :    1"
  e2e_expect_row_matches 11 "Port 2 :   1 {11}Sectors Found Total :    3"
  e2e_expect_row_matches 12 "Port 3 :   0 {16}Lines Parsed :     28"
  e2e_expect_row_matches 13 "Total  :   1"
  e2e_expect "no banner after a 28-line log" pane_lacks "Analysis Complete"
  keys Space

  e2e_wait "the picker again" pane_has "'SPACE'-Switch Dir View" || return
  keys Escape
  # Compiled afresh from the file: 2 with warps, 1 without, one port of class 2.
  e2e_wait "the main menu again" pane_has "Analyze A Capture Log" || return
  e2e_wait "the header" pane_has "Current Database:TEST.DAT" || return
  e2e_expect_row_matches 21 "Port 0 :   0 {21}   2 Sectors With Warps out of 4000 \(  0\.05%\)"
  e2e_expect_row_matches 22 "Port 1 :   0 {18}   1 Sectors Without Warps out of 4000 \(  0\.0[23]%\)"
  e2e_expect_row_matches 23 "Port 2 :   1 {26}   3 Sectors Total out of 4000 \(  0\.0[78]%\)"
  e2e_expect_row_matches 24 "Port 3 :   0"
  keys Escape

  e2e_expect_status 0 || return
  e2e_expect_eq "nothing on stderr" "" "$(<"$E2E_STDERR")"
  expected_database "$work/expected.dat"
  e2e_expect_same_file "TEST.DAT against what the log holds" "$work/expected.dat" "$work/TEST.DAT"
}

e2e_run_per_term checks "${@:2}"
