#!/usr/bin/env bash
# End-to-end test of the quarnel program in tmux (80 x 25): the first run in an empty
# directory up to Quit, a second start that chooses from the catalogue, a database file cut
# short by hand, a terminal that is too small at the start or for a while, and one that
# cannot place the cursor. Checks the screens on the way, the files left behind, the exit
# status and that the terminal shows again what it showed before.
#
#   program_e2e.sh QUARNEL_BINARY [TERMTYPE...]     default: tmux-256color and screen
set -u -o pipefail

quarnel=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../support/tmux.sh
source "$here/../support/tmux.sh"
# shellcheck source=records.sh
source "$here/records.sh"

# start_shell NAME [COLUMNS ROWS]: a session with a shell in the fresh directory WORK. The
# binary's path is handed over as $QUARNEL, so that the command line typed at the prompt
# stays on one row however deep the checkout lies.
start_shell() {
  WORK=$E2E_DIR/$1
  mkdir -p "$WORK"
  runs=0
  e2e_session "$1" "cd $(printf %q "$WORK") && QUARNEL=$(printf %q "$quarnel") PS1='$ ' bash --norc --noprofile" "${@:2}"
}

# Starts quarnel from the shell on a cleared screen that shows a marker line; its exit
# status goes to rc.txt, its errors to err.txt.
run_quarnel() {
  rm -f "$WORK/rc.txt" "$WORK/err.txt"
  runs=$((runs + 1))
  keys "clear; echo BEFORE-MARK-$runs" Enter
  e2e_wait "the marker line of run $runs" pane_has_line "BEFORE-MARK-$runs" || return 1
  keys '"$QUARNEL" 2>err.txt; echo $? >rc.txt' Enter
}

# The pane as the shell left it before quarnel started, blanks at the ends of rows and of
# the screen dropped.
shell_screen() {
  printf '%s\n' "BEFORE-MARK-$runs" '$ "$QUARNEL" 2>err.txt; echo $? >rc.txt' '$'
}
pane_trimmed() { pane | sed -e 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
pane_is_shell_screen() { [[ $(pane_trimmed) == "$(shell_screen)" ]]; }

# After quarnel has ended: its exit status, and the terminal as it was before it started.
expect_ended() {  # status
  e2e_expect_status "$1" "$WORK/rc.txt" "$WORK/err.txt" || return 1
  if ! e2e_wait "the terminal given back as it was" pane_is_shell_screen; then
    diff <(shell_screen) <(pane_trimmed) | head -20
  fi
  e2e_expect_eq "alternate screen and cursor after the end" "01" \
    "$(flag alternate_on)$(flag cursor_flag)"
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
  start_shell first
  run_quarnel || return
  e2e_wait "the name prompt" pane_has "FileName for Map Database : ········" || return
  e2e_expect_row 1 "┌──────────────────────[ Quarnel (Ver .o11 by Dovrik) ]────────────────────────┐"
  e2e_expect_row 21 "│Port 0 :                              Sectors With Warps out of 4000 (   .  %)│"
  e2e_expect_row 24 "│Port 3 :                                                                      │"
  keys Enter  # a blank name is asked again
  e2e_wait "the name prompt again" pane_has "FileName for Map Database : ········" || return
  keys alpha Enter
  e2e_wait "the description prompt" pane_has "Description for Map : " || return
  keys Test Enter
  e2e_wait "the main menu" pane_has "[ Main Menu ]" || return
  e2e_wait "item 1 highlighted" pane_has "► Analyze A Capture Log" || return
  e2e_expect_row 2 "│               Current Database:ALPHA.DAT     Description:Test                │"
  e2e_expect_row 21 "│Port 0 :   0                        0 Sectors With Warps out of 4000 (  0.00%)│"
  e2e_expect_row 22 "│Port 1 :   0                     0 Sectors Without Warps out of 4000 (  0.00%)│"
  e2e_expect_row 23 "│Port 2 :   0                             0 Sectors Total out of 4000 (  0.00%)│"
  local item
  for item in "Browse Sectors" "Print Data" "Load Another Database File" "Quit"; do
    e2e_expect "the main menu's item $item" pane_has "  $item"
  done
  # The title in white on black, the menu's frame on red.
  e2e_expect "the main menu's frame on red" grep -q '41m' <<<"$(pane -e | sed -n 3p)"
  keys q
  expect_ended 0

  alpha_catalogue "$WORK/expected.cat"
  e2e_expect_same_file "MapRef.Dat: slot 1 ALPHA/Test and nine free slots" \
    "$WORK/expected.cat" "$WORK/MapRef.Dat"
  blank_database "$WORK/expected.dat"
  e2e_expect_same_file "ALPHA.DAT: 4000 blank records" "$WORK/expected.dat" "$WORK/ALPHA.DAT"
}

later_runs() {
  start_shell later
  # A catalogue and database as the first run leaves them.
  alpha_catalogue "$WORK/MapRef.Dat"
  blank_database "$WORK/ALPHA.DAT"
  cp "$WORK/MapRef.Dat" "$WORK/catalogue.before"

  run_quarnel || return
  e2e_wait "the database list" pane_has " Enter-Choose Database / Arrow Keys-Move " || return
  e2e_wait "ALPHA in the list" \
    pane_has "│ALPHA   │Test                     │      0│      0│      0│      0│" || return
  keys Escape  # cannot be left at start-up
  keys Enter
  e2e_wait "the main menu" pane_has "[ Main Menu ]" || return
  e2e_expect_row 2 "│               Current Database:ALPHA.DAT     Description:Test                │"
  keys Escape
  expect_ended 0
  e2e_expect_same_file "the catalogue after Escape" "$WORK/catalogue.before" "$WORK/MapRef.Dat"

  # Cut short by hand: the compile reads past its end.
  head -c 64000 "$WORK/ALPHA.DAT" >"$WORK/cut" && mv "$WORK/cut" "$WORK/ALPHA.DAT"
  run_quarnel || return
  e2e_wait "ALPHA in the list" pane_has "│ALPHA   │Test" || return
  keys Enter
  expect_ended 100
  e2e_expect "a run-time error report on stderr (it holds: $(cat "$WORK/err.txt"))" \
    grep -q '^Runtime error 100' "$WORK/err.txt"
  e2e_expect_eq "the size of the cut database" 64000 "$(stat -c %s "$WORK/ALPHA.DAT")"
}

too_small_terminal() {
  start_shell small 79 25
  run_quarnel || return
  expect_ended 1
  e2e_expect_eq "the lines of the message ($(cat "$WORK/err.txt"))" 1 "$(wc -l <"$WORK/err.txt")"
  e2e_expect "no file made on a terminal too small" test ! -e "$WORK/MapRef.Dat"
}

pane_is() { [[ $(pane) == "$1" ]]; }

# Keys typed while the terminal is too small act on nothing: an Enter would choose the main
# menu's first item, an Escape would end the program. Once the terminal is large again the
# menu shows as it was, and it still answers.
keys_while_too_small() {
  start_shell blind
  alpha_catalogue "$WORK/MapRef.Dat"
  blank_database "$WORK/ALPHA.DAT"
  run_quarnel || return
  e2e_wait "the database list" pane_has " Enter-Choose Database / Arrow Keys-Move " || return
  keys Enter
  e2e_wait "item 1 highlighted" pane_has "► Analyze A Capture Log" || return
  local menu key
  menu=$(pane)
  for key in Enter Escape; do
    tmx resize-window -t blind -x 60 -y 20
    e2e_wait "the notice in a small window" \
      pane_row_is 1 "Please enlarge the window to 80 x 25 (it is 60 x 20)" || return
    keys "$key"
    tmx resize-window -t blind -x 80 -y 25
    if ! e2e_wait "the main menu as it was after $key in the small window" pane_is "$menu"; then
      diff <(echo "$menu") <(pane) | head -20
      return
    fi
  done
  keys q
  expect_ended 0
}

# A terminal that cannot place the cursor is refused before any file is touched.
dumb_terminal() {
  start_shell dumb
  keys 'TERM=dumb "$QUARNEL" 2>err.txt; echo $? >rc.txt' Enter
  e2e_expect_status 1 "$WORK/rc.txt" "$WORK/err.txt" || return
  e2e_expect_eq "the message on a dumb terminal" \
    'quarnel: the terminal type "dumb" cannot place the cursor; Quarnel needs a full-screen terminal' \
    "$(cat "$WORK/err.txt")"
  e2e_expect "no file made on a dumb terminal" test ! -e "$WORK/MapRef.Dat"
}

checks() {
  first_run
  later_runs
  too_small_terminal
  keys_while_too_small
  dumb_terminal
}

e2e_run_per_term checks "${@:2}"
