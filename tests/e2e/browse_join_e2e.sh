#!/usr/bin/env bash
# Two databases filled from two capture logs through the real program in tmux, one joined
# into the other, the result browsed. The first run names ALPHA and analyses LOG1.CAP into
# it; item 8 adds BETA, which gets LOG2.CAP; item 7 makes ALPHA current again; item 5 joins
# BETA into it (the question, the bar, "Finished", the summary recounted); item 2 browses the
# joined sectors. Then ALPHA.DAT and BETA.DAT are compared byte for byte with what the logs
# and the join rule give, and the catalogue is checked to be untouched by the join.
#
#   browse_join_e2e.sh QUARNEL_BINARY [TERMTYPE...]     default: tmux-256color and screen
set -u -o pipefail

bin=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../support/tmux.sh
source "$here/../support/tmux.sh"
# shellcheck source=records.sh
source "$here/records.sh"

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

expected_files() {
  local beta=$1 alpha=$2
  blank_database "$beta"
  record 3 "Beta Port" 1 21 22 23 | put_record "$beta" 20
  record 0 "Other" 1 1 | put_record "$beta" 30
  record 1 "Seen Only" 0 | put_record "$beta" 40
  record 2 "Seven" 1 3994 3995 3996 3997 3998 3999 4000 | put_record "$beta" 50
  record 4 "None" 1 3999 | put_record "$beta" 4000
  # ALPHA keeps its complete sectors 10 and 30 and takes BETA's complete 20 (seen here),
  # 50 and 4000; BETA's 30 differs but ALPHA knew it already, and 40 is only seen there.
  blank_database "$alpha"
  record 1 "Alpha Port" 1 11 12 | put_record "$alpha" 10
  record 3 "Beta Port" 1 21 22 23 | put_record "$alpha" 20
  record 2 "Shared" 1 31 | put_record "$alpha" 30
  record 2 "Seven" 1 3994 3995 3996 3997 3998 3999 4000 | put_record "$alpha" 50
  record 4 "None" 1 3999 | put_record "$alpha" 4000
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
  e2e_wait "the file picker" \
    pane_has "'SPACE'-Switch Dir View / Enter-Choose / Arrow Keys-Move / Escape-Exit" || return
  e2e_wait "0LOGS in the picker" pane_has "0LOGS" || return
  keys Down Enter # ".." first, then 0LOGS
  e2e_wait "the logs in the picker" pane_has "LOG2.CAP" || return
  local k
  for ((k = 0; k < downs; k++)); do keys Down; done
  keys Enter
  e2e_wait "the totals of $name" pane_has "Press Any Key to Continue" || return
  e2e_expect_row_matches 6 "\[ Parsing Data - .*$name \]"
  keys Space
  e2e_wait "the totals of $name to go" pane_lacks "Press Any Key to Continue" || return
  e2e_wait "the picker again" pane_has "'SPACE'-Switch Dir View" || return
  keys Escape
  e2e_wait "the picker to go" pane_lacks "'SPACE'-Switch Dir View" || return
  e2e_wait "the main menu again" pane_has "Analyze A Capture Log"
}

checks() {
  local work=$E2E_DIR/work
  mkdir -p "$work/0LOGS"
  write_log1 >"$work/0LOGS/LOG1.CAP"
  write_log2 >"$work/0LOGS/LOG2.CAP"
  e2e_session_status browse "cd $(printf %q "$work") && $(printf %q "$bin")"

  # First run: ALPHA, filled from LOG1.CAP.
  e2e_wait "the name prompt" pane_has "FileName for Map Database" || return
  keys ALPHA Enter
  e2e_wait "the description prompt" pane_has "Description for Map" || return
  keys Mine Enter
  e2e_wait "the main menu" pane_has "Analyze A Capture Log" || return
  analyse 1 LOG1.CAP || return
  e2e_wait "ALPHA in the header" pane_has "Current Database:ALPHA.DAT     Description:Mine" ||
    return
  e2e_expect_row_matches 21 "Port 0 :   0 {21}   2 Sectors With Warps"
  e2e_expect_row_matches 22 "Port 1 :   1 {18}   1 Sectors Without Warps"

  # BETA, added and filled from LOG2.CAP.
  keys n
  e2e_wait "the new database's name prompt" pane_has "FileName for New Database" || return
  keys BETA Enter
  e2e_wait "the new database's description prompt" pane_has "Description for Database" ||
    return
  keys Theirs Enter
  e2e_wait "BETA in the header" pane_has "Current Database:BETA.DAT     Description:Theirs" ||
    return
  analyse 2 LOG2.CAP || return
  e2e_wait "BETA's count" pane_has "   4 Sectors With Warps" || return

  # ALPHA current again.
  keys l
  e2e_wait "the database list" \
    pane_has "Enter-Choose Database / Arrow Keys-Move / Escape-Quit" || return
  keys Enter # ALPHA is the first row
  e2e_wait "ALPHA in the header again" \
    pane_has "Current Database:ALPHA.DAT     Description:Mine" || return
  e2e_wait "ALPHA's count" pane_has "   2 Sectors With Warps" || return
  cp "$work/MapRef.Dat" "$work/catalogue.before"
  cp "$work/BETA.DAT" "$work/beta.before"

  # The join.
  keys j
  e2e_wait "the join dialog" pane_has "Database to Add.:" || return
  e2e_expect_row_has 21 "[Add Another Database's Sector Info to Current Database]"
  e2e_expect_row_has 22 "Current Database:ALPHA.DAT     Description:Mine"
  keys Down Enter
  e2e_wait "the join question" pane_has "Add Theirs to Mine?" || return
  e2e_expect_row_has 23 "Database to Add.:BETA.DAT    Description:Theirs"
  keys Enter # the reply starts as Y
  e2e_wait "the end of the join" pane_has "Finished" || return
  e2e_expect_row_has 6 "[ Compiling Database Information ]"
  e2e_expect_row_has 7 "│████████████████▓▒░ Finished ░▒▓██████████████████│"
  keys Space
  e2e_wait "the recounted summary" pane_has "   5 Sectors With Warps" || return
  e2e_expect_row_matches 21 "Port 0 :   0 {21}   5 Sectors With Warps out of 4000 \(  0\.13%\)"
  e2e_expect_row_matches 22 "Port 1 :   1 {18}   0 Sectors Without Warps out of 4000 \(  0\.00%\)"
  e2e_expect_row_matches 23 "Port 2 :   2 {26}   5 Sectors Total out of 4000 \(  0\.13%\)"
  e2e_expect_row_matches 24 "Port 3 :   1"
  e2e_expect "the header line not drawn again by the join" pane_row_lacks 2 "Current Database"

  # The joined database in the browser: five complete sectors on the lowest rows.
  keys b
  e2e_wait "the browser" pane_has "[ Sector Browse ]" || return
  e2e_wait "sector 4000 in the browser" pane_has "$(no_port_part 4000 None)" || return
  e2e_expect_row_has 14 "$(browse_row "$(port_part 10 1 "Alpha Port")" "  11     12")"
  e2e_expect_row_has 15 "$(browse_row "$(port_part 20 3 "Beta Port")" "  21     22     23")"
  e2e_expect_row_has 16 "$(browse_row "$(port_part 30 2 Shared)" "  31")"
  # Seven warps: the seventh ends the row in column 78, the sixth one column further left.
  e2e_expect_row_has 17 "│$(port_part 50 2 Seven)3994   3995   3996   3997   3998  3999 4000│"
  e2e_expect_row_has 18 "$(browse_row "$(no_port_part 4000 None)" "3999")"
  e2e_expect_row_has 19 "[Sctr] [Type] [Port Name      ] [----------------- Warps ---------------]"
  e2e_expect_row_matches 13 '^││ +││$'
  keys Escape
  e2e_wait "the main menu after the browser" pane_has "Analyze A Capture Log" || return
  keys Escape

  e2e_expect_status 0 || return
  e2e_expect_eq "nothing on stderr" "" "$(<"$E2E_STDERR")"
  expected_files "$work/beta.expected" "$work/alpha.expected"
  e2e_expect_same_file "BETA.DAT against what LOG2.CAP holds" "$work/beta.expected" "$work/BETA.DAT"
  e2e_expect_same_file "BETA.DAT after the join" "$work/beta.before" "$work/BETA.DAT"
  e2e_expect_same_file "ALPHA.DAT against the join of both logs" \
    "$work/alpha.expected" "$work/ALPHA.DAT"
  e2e_expect_same_file "the catalogue after the join" "$work/catalogue.before" "$work/MapRef.Dat"
}

e2e_run_per_term checks "${@:2}"
