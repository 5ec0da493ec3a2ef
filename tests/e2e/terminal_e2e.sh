#!/usr/bin/env bash
# The curses terminal end to end: term_driver inside tmux under one terminal type. Checks
# the glyphs and colours on the pane, every key and mouse report as the NextKey code the
# driver logs, the resize notice, stop and continue, and that each way out (Escape, a
# run-time error, a signal) leaves the terminal as it was found.
#
#   terminal_e2e.sh TERM_DRIVER [TERMTYPE...]     default: tmux-256color and screen
set -u -o pipefail

DRIVER=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../support/tmux.sh
source "$here/../support/tmux.sh"

MARK1='quarnel e2e: the shell before the driver'
MARK2='a second line, to be found again afterwards'

# The pane shows the two marker lines, waits for a line from the test, runs the command
# with its stderr and exit status going to files, and then reads a line with the terminal
# as the command left it (so typing shows whether echo is back).
pane_script() {
  cat <<EOF
dir=\$1
shift
printf '%s\n' '$MARK1' '$MARK2'
IFS= read -r go
ulimit -c 0
"\$@" 2>"\$dir/stderr"
echo \$? >"\$dir/status.new" && mv "\$dir/status.new" "\$dir/status"
IFS= read -r typed
EOF
}

# ---- scenarios ------------------------------------------------------------------------

# open_scenario NAME COMMAND...: a fresh session (of E2E_COLUMNS x E2E_ROWS, 80 x 25 unless
# set) showing the markers; BEFORE is the pane then. The command starts once the test has
# looked.
open_scenario() {
  local name=$1
  shift
  S=$E2E_DIR/$name
  mkdir -p "$S"
  LOG=$S/log
  STATUS=$S/status
  e2e_session "$name" \
    "env ASAN_OPTIONS=detect_leaks=0 QUARNEL_E2E_LOG=$LOG sh $E2E_DIR/pane.sh $S $(printf '%q ' "$@")" \
    "${E2E_COLUMNS:-80}" "${E2E_ROWS:-25}"
  e2e_wait "the shell's marker lines" pane_has "$MARK2" || return 1
  BEFORE=$(pane)
  tmx send-keys -t "$name" Enter
}

# start_scenario NAME COMMAND...: open_scenario, and wait until the driver shows its screen.
start_scenario() {
  open_scenario "$@" && wait_ready
}

wait_ready() {
  e2e_wait "the driver to start" file_has "$LOG" ready || return 1
  PID=$(awk '/^ready/ { print $2 }' "$LOG")
  e2e_wait "the driver's screen" pane_row_is 1 "Quarnel terminal check"
}

pane_is_before() { [[ $(pane) == "$BEFORE" ]]; }

# The terminal as the shell had it: main screen with its text, no mouse reporting, normal
# cursor keys, a visible cursor, and echo on.
expect_restored() {
  e2e_wait "the normal screen back" flag_is alternate_on 0
  local f
  for f in mouse_any_flag mouse_sgr_flag mouse_standard_flag mouse_button_flag \
    keypad_cursor_flag keypad_flag; do
    e2e_expect_eq "$f after the driver" 0 "$(flag "$f")"
  done
  e2e_expect_eq "cursor shown after the driver" 1 "$(flag cursor_flag)"
  if ! e2e_wait "the pane as it was before the driver" pane_is_before; then
    diff <(echo "$BEFORE") <(pane) | head -20
  fi
  tmx send-keys -t "$E2E_TARGET" -l "echo-is-back"
  e2e_wait "typing echoed by the restored terminal" pane_has "echo-is-back"
  tmx send-keys -t "$E2E_TARGET" Enter
}

# finish_scenario STATUS: the driver ended with STATUS and gave the terminal back.
finish_scenario() {
  e2e_wait "the driver to end" test -f "$STATUS" || return 1
  e2e_expect_eq "exit status" "$1" "$(cat "$STATUS")"
  expect_restored
}

# ---- keys -----------------------------------------------------------------------------

# The driver's log, read without starting a process: the Escape check below is timed.
read_log() {
  LOG_TEXT=
  if [[ -f $LOG ]]; then IFS= read -r -d '' LOG_TEXT <"$LOG"; fi
  local newlines=${LOG_TEXT//[!$'\n']/}
  LOG_LINES=${#newlines}
}
log_longer_than() { read_log && ((LOG_LINES > $1)); }

# send_key DESCRIPTION SEND-KEYS-ARGS...: sends a key and waits for the driver to log a code;
# KEY_LINE is the code's line in the log, SENT_US the time tmux had taken the key.
send_key() {
  local description=$1
  shift
  if [[ -f $STATUS ]]; then
    return 1  # the driver has ended; the failure that ended it is reported already
  fi
  read_log
  KEY_LINE=$((LOG_LINES + 1))
  tmx send-keys -t "$E2E_TARGET" "$@"
  SENT_US=${EPOCHREALTIME/[.,]/}
  E2E_GIVE_UP=$STATUS e2e_wait "$description to reach NextKey" \
    log_longer_than $((KEY_LINE - 1))
}

# logged_code_is CODE DESCRIPTION: the code the driver logged for the key sent last.
logged_code_is() {
  local got
  got=$(sed -n "${KEY_LINE}p" "$LOG")
  if [[ $got != "$1" ]]; then
    e2e_fail "$2: NextKey gave $got, expected $1"
    return 1
  fi
}

# key_gives CODE DESCRIPTION SEND-KEYS-ARGS...: the key reaches NextKey as CODE.
key_gives() {
  local expected=$1 description=$2
  shift 2
  send_key "$description" "$@" && logged_code_is "$expected" "$description"
}

# raw_gives CODE BYTES: the bytes, written to the pane as they are, reach NextKey as CODE.
raw_gives() {
  local bytes
  bytes=$(printf '%b' "$2" | od -An -c | tr -s ' \n' ' ')
  # shellcheck disable=SC2046
  key_gives "$1" "bytes$bytes" -H $(hex_words "$2")
}

check_keys() {
  key_gives 200 "Up" Up
  e2e_wait "the code on the screen" pane_row_is 20 "Last key: 200 (1)"

  local k
  # Named keys as tmux sends them for the terminal type.
  while read -r code name; do
    key_gives "$code" "$name" "$name"
  done <<'KEYS'
97 a
90 Z
53 5
32 Space
13 Enter
9 Tab
143 BTab
8 BSpace
208 Down
203 Left
205 Right
199 Home
207 End
201 PPage
209 NPage
210 IC
211 DC
139 F11
140 F12
141 S-F11
142 S-F12
143 C-F11
144 C-F12
145 M-F11
146 M-F12
243 C-Left
244 C-Right
245 C-End
246 C-NPage
247 C-Home
138 C-PPage
134 M-9
135 M-0
KEYS
  for k in 1 2 3 4 5 6 7 8 9 10; do
    key_gives $((186 + k)) "F$k" "F$k"
    key_gives $((211 + k)) "S-F$k" "S-F$k"
    key_gives $((221 + k)) "C-F$k" "C-F$k"
    key_gives $((231 + k)) "M-F$k" "M-F$k"
  done
  for k in 1 2 3 4 5 6 7 8; do
    key_gives $((247 + k)) "M-$k" "M-$k"
  done
  # Alt+letters: 0 and the letter's PC scan code, as 128 + scan.
  local scans=(30 48 46 32 18 33 34 35 23 36 37 38 50 49 24 25 16 19 31 20 22 47 17 45 21 44)
  local letters=abcdefghijklmnopqrstuvwxyz i
  for ((i = 0; i < 26; i++)); do
    key_gives $((128 + scans[i])) "M-${letters:i:1}" "M-${letters:i:1}"
  done
  # Ctrl+letters are 1..26 (raw mode: Ctrl+C, Ctrl+Z, Ctrl+S, Ctrl+Q are keys too); Ctrl+J
  # is a line feed, which is Enter.
  for ((i = 0; i < 26; i++)); do
    local expected=$((i + 1))
    [[ ${letters:i:1} == j ]] && expected=13
    key_gives "$expected" "C-${letters:i:1}" "C-${letters:i:1}"
  done

  # Byte sequences of other terminals and encodings, written to the pane as they are.
  while read -r code bytes; do
    raw_gives "$code" "$bytes"
  done <<'BYTES'
247 \e[1;5H
245 \e[1;5F
246 \e[6;5~
138 \e[5;5~
243 \e[1;5D
212 \e[1;2P
216 \e[15;2~
146 \e[24;3~
143 \e[Z
187 \eOP
187 \e[11~
187 \e[[A
191 \e[[E
199 \e[1~
199 \e[7~
199 \e[H
207 \e[8~
207 \eOF
200 \e[A
208 \eOB
158 \ea
248 \e1
8 \x7f
8 \x08
13 \x0d
13 \x0a
3 \x03
BYTES
  # A typed letter beyond ASCII (é, 130 in CP437, a mouse move's code) and a typed ░ (176)
  # give nothing: the next code is the next key's.
  local typed
  for typed in '\xc3\xa9' '\xe2\x96\x91'; do
    # shellcheck disable=SC2046
    tmx send-keys -t "$E2E_TARGET" -H $(hex_words "$typed")
    key_gives 120 "x after $typed" x
  done
  # A key NextKey has no code for (Ctrl+Up) gives nothing: the next code is the next key's.
  # shellcheck disable=SC2046
  tmx send-keys -t "$E2E_TARGET" -H $(hex_words '\e[1;5A')
  key_gives 120 "x after Ctrl+Up" x
}

# Escape alone is answered at once, not after curses' default delay of a second. (A resize
# just before would cut curses' wait short, so none is near.)
escape_ends_promptly() {
  send_key "Escape" Escape || return 1
  # Timed from when the tmux server had taken the key, not from the start of the tmux client
  # that sends it, and polled without starting processes: what is measured is the driver's
  # own wait, as little else as can be.
  local took=$(((${EPOCHREALTIME/[.,]/} - SENT_US) / 1000))
  logged_code_is 27 "Escape" || return 1
  ((took < 900)) || e2e_fail "Escape took $took ms to reach NextKey"
}

# ---- mouse ----------------------------------------------------------------------------

# mouse_gives CODE DESCRIPTION SGR-REPORT...: the reports (ESC [ < b ; x ; y M|m, cells
# from 1) give CODE. Motion without a button needs any-event tracking.
mouse_gives() {
  local expected=$1 description=$2 hex="" report
  shift 2
  for report in "$@"; do hex+=" $(hex_words "\\e[<$report")"; done
  # shellcheck disable=SC2086
  key_gives "$expected" "mouse: $description" -H $hex
}

check_mouse() {
  e2e_expect_eq "mouse reporting with motion" "1 1" "$(flag mouse_any_flag) $(flag mouse_sgr_flag)"
  # NextKey's pointer is relative: it starts on the centre cell each time and the first
  # report ever only says where the real pointer is.
  mouse_gives 129 "first report, then 7 rows down" "35;40;13M" "35;40;20M"
  mouse_gives 128 "7 rows up" "35;40;13M"
  mouse_gives 131 "15 columns right" "35;55;13M"
  mouse_gives 130 "15 columns left" "35;40;13M"
  mouse_gives 133 "left button" "0;40;13M" "0;40;13m"
  mouse_gives 132 "right button" "2;40;13M" "2;40;13m"
  mouse_gives 128 "wheel up" "64;40;13M"
  mouse_gives 129 "wheel down" "65;40;13M"
}

# ---- colours --------------------------------------------------------------------------

# The runs of row ROW with the SGR state each starts in: "fg=.. bg=.. bold=. blink=.
# reverse=.<TAB>text", "-" for the default colour.
sgr_runs() {
  pane -e | sed -n "${1}p" | awk '
    function reset() { fg = "-"; bg = "-"; bold = 0; blink = 0; rev = 0 }
    function apply(c) {
      if (c == "" || c == 0) reset()
      else if (c == 1) bold = 1
      else if (c == 22) bold = 0
      else if (c == 5) blink = 1
      else if (c == 25) blink = 0
      else if (c == 7) rev = 1
      else if (c == 27) rev = 0
      else if (c == 39) fg = "-"
      else if (c == 49) bg = "-"
      else if ((c >= 30 && c <= 37) || (c >= 90 && c <= 97)) fg = c
      else if ((c >= 40 && c <= 47) || (c >= 100 && c <= 107)) bg = c
    }
    BEGIN { reset() }
    {
      n = split($0, part, "\033\\[")
      for (i = 1; i <= n; i++) {
        text = part[i]
        if (i > 1) {
          m = index(text, "m")
          k = split(substr(text, 1, m - 1), codes, ";")
          if (k == 0) reset()
          for (j = 1; j <= k; j++) apply(codes[j])
          text = substr(text, m + 1)
        }
        if (text != "")
          printf "fg=%s bg=%s bold=%d blink=%d reverse=%d\t%s\n", fg, bg, bold, blink, rev, text
      }
    }'
}

# The state the run starting with WORD on row 11 is in.
look_of() { sgr_runs 11 | awk -F '\t' -v w="$1" 'index($2, w) == 1 { print $1; exit }'; }

check_colours() {
  local mode=$1 word expected
  while read -r word expected; do
    e2e_expect_eq "the colours of $word ($mode)" "$expected" "$(look_of "$word")"
  done < <(case $mode in
    sixteen) cat <<'LOOKS' ;;
YELLOW-ON-BLUE fg=93 bg=44 bold=0 blink=0 reverse=0
LIGHTRED fg=91 bg=40 bold=0 blink=0 reverse=0
DARKGREY fg=90 bg=40 bold=0 blink=0 reverse=0
WHITE-ON-RED fg=97 bg=41 bold=0 blink=0 reverse=0
BLINK fg=97 bg=42 bold=0 blink=1 reverse=0
BLACK-ON-GREY fg=30 bg=47 bold=0 blink=0 reverse=0
CYAN-MAG fg=36 bg=45 bold=0 blink=0 reverse=0
LOOKS
    eight) cat <<'LOOKS' ;;
YELLOW-ON-BLUE fg=33 bg=44 bold=1 blink=0 reverse=0
LIGHTRED fg=31 bg=40 bold=1 blink=0 reverse=0
DARKGREY fg=30 bg=40 bold=1 blink=0 reverse=0
WHITE-ON-RED fg=37 bg=41 bold=1 blink=0 reverse=0
BLINK fg=37 bg=42 bold=1 blink=1 reverse=0
BLACK-ON-GREY fg=30 bg=47 bold=0 blink=0 reverse=0
CYAN-MAG fg=36 bg=45 bold=0 blink=0 reverse=0
LOOKS
    # xterm-mono has no blink: bold and reverse carry the look.
    mono) cat <<'LOOKS' ;;
YELLOW-ON-BLUE fg=- bg=- bold=1 blink=0 reverse=1
LIGHTRED fg=- bg=- bold=1 blink=0 reverse=0
DARKGREY fg=- bg=- bold=1 blink=0 reverse=0
WHITE-ON-RED fg=- bg=- bold=1 blink=0 reverse=1
BLINK fg=- bg=- bold=1 blink=0 reverse=1
BLACK-ON-GREY fg=- bg=- bold=0 blink=0 reverse=1
CYAN-MAG fg=- bg=- bold=0 blink=0 reverse=1
LOOKS
  esac)
}

# ---- the screen -----------------------------------------------------------------------

# Rows 1..13 of the driver's screen as the pane must show them.
mapfile -t SCREEN_ROWS <<'ROWS'
Quarnel terminal check
        ┌─────┐ ╔═════╗ ╓─────╖ ╒═════╕          ┌────┐  ╔════╗  ╓────╖  ╒════╕
   0    │  1  │ ║  2  ║ ║  3  ║ │  4  │ █  5    █│ 6  │ █║ 7  ║ █║ 8  ║ █│ 9  │
        │     │ ║     ║ ║     ║ │     │ █       █│    │ █║    ║ █║    ║ █│    │
        └─────┘ ╚═════╝ ╙─────╜ ╘═════╛ █       █└────┘ █╚════╝ █╙────╜ █╘════╛
                                        █████   █████   █████   █████   █████

☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■
⌂
YELLOW-ON-BLUE LIGHTRED DARKGREY WHITE-ON-RED BLINK BLACK-ON-GREY CYAN-MAG

    under the window
ROWS

check_screen() {
  local row
  for row in "${!SCREEN_ROWS[@]}"; do
    e2e_expect_eq "row $((row + 1))" "${SCREEN_ROWS[row]}" "$(pane_row $((row + 1)))"
  done
  e2e_expect_eq "cursor hidden" 0 "$(flag cursor_flag)"
}

# Without UTF-8 the frame rows read as + - | and the shadows as #.
check_ascii_frames() {
  local row expected
  for row in 2 3 4 5 6; do
    expected=$(LC_ALL=C.UTF-8 sed 's/[┌┐└┘╔╗╚╝╓╖╙╜╒╕╘╛]/+/g; s/[─═]/-/g; s/[│║]/|/g; s/█/#/g' \
      <<<"${SCREEN_ROWS[row - 1]}")
    e2e_expect_eq "row $row in ASCII" "$expected" "$(pane_row "$row")"
  done
  if pane | LC_ALL=C grep -q '[^ -~]'; then e2e_fail "a character outside ASCII on the pane"; fi
}

# ---- the runs -------------------------------------------------------------------------

checks() {
  pane_script >"$E2E_DIR/pane.sh"
  local colours=eight
  (($(tput -T "$E2E_TERM" colors) >= 16)) && colours=sixteen

  # Without a terminal there is nothing to start.
  "$DRIVER" </dev/null >/dev/null 2>"$E2E_DIR/no-terminal.err"
  e2e_expect_eq "exit status without a terminal" 1 "$?"
  e2e_expect_eq "the message without a terminal" \
    "term_driver: standard input and output must be a terminal" "$(cat "$E2E_DIR/no-terminal.err")"

  # Glyphs and colours, a resize, keys and mouse, and Escape at the end.
  if start_scenario main "$DRIVER"; then
    check_screen
    e2e_expect_eq "row 20 before any key" "Last key:" "$(pane_row 20)"
    check_colours "$colours"

    tmx resize-window -t main -x 60 -y 20
    e2e_wait "the notice in a small window" pane_row_is 1 "Please enlarge the window to 80 x 25 (it is 60 x 20)"
    # Keys typed while the notice shows are typed blind: none reaches NextKey, and the key
    # count on row 20 (checked with the first key below) stays at 1.
    tmx send-keys -t main a Enter Escape
    tmx resize-window -t main -x 80 -y 25
    e2e_wait "the screen again in a large window" pane_row_is 8 "${SCREEN_ROWS[7]}"
    e2e_expect_eq "no key read while the notice showed" "" "$(grep -v '^ready' "$LOG")"
    tmx resize-window -t main -x 100 -y 30
    e2e_wait "the screen at the top-left of a larger window" pane_row_is 1 "Quarnel terminal check"
    check_screen
    tmx resize-window -t main -x 80 -y 25
    e2e_wait "the screen in 80 x 25 again" pane_row_is 9 "${SCREEN_ROWS[8]}"

    check_keys
    check_mouse
    escape_ends_promptly
    finish_scenario 0
    e2e_expect_eq "nothing on stderr" "" "$(cat "$S/stderr")"
  fi

  # A run-time error: the terminal is restored before the report goes to stderr.
  if start_scenario fail "$DRIVER" --fail; then
    tmx send-keys -t fail x
    finish_scenario 2
    e2e_expect_eq "the report on stderr" "Runtime error 2: File not found (no-such-database.DAT)" \
      "$(cat "$S/stderr")"
  fi

  # Signals end the program with 128 + the signal, the terminal given back.
  for sig in TERM HUP INT QUIT; do
    if start_scenario "sig$sig" "$DRIVER"; then
      kill -"$sig" "$PID"
      finish_scenario $((128 + $(kill -l "$sig")))
    fi
  done

  # abort() (a failed assertion, an exception nobody caught) still gives the terminal back.
  if start_scenario abort "$DRIVER" --abort; then
    tmx send-keys -t abort x
    finish_scenario 134
  fi

  # Refused before curses starts: a terminal too small, an unknown terminal type. The
  # terminal is not touched, and the reason is one line on stderr.
  if E2E_COLUMNS=79 E2E_ROWS=30 open_scenario narrow "$DRIVER"; then
    finish_scenario 1
    e2e_expect_eq "the size message" \
      "term_driver: the terminal is 79 x 30; Quarnel needs at least 80 x 25" "$(cat "$S/stderr")"
  fi
  if E2E_COLUMNS=100 E2E_ROWS=24 open_scenario short "$DRIVER"; then
    finish_scenario 1
    e2e_expect_eq "the size message" \
      "term_driver: the terminal is 100 x 24; Quarnel needs at least 80 x 25" "$(cat "$S/stderr")"
  fi
  if open_scenario unknown env TERM=no-such-terminal "$DRIVER"; then
    finish_scenario 1
    e2e_expect_eq "the terminal type message" \
      'term_driver: the terminal type "no-such-terminal" is not known' "$(cat "$S/stderr")"
  fi

  # A terminal type that cannot place the cursor is refused like an unknown one.
  if open_scenario dumb env TERM=dumb "$DRIVER"; then
    finish_scenario 1
    e2e_expect_eq "the terminal type message" \
      'term_driver: the terminal type "dumb" cannot place the cursor; Quarnel needs a full-screen terminal' \
      "$(cat "$S/stderr")"
  fi

  # ReadRawKey gives typed letters beyond ASCII as their CP437 codes.
  if start_scenario raw "$DRIVER" --raw; then
    raw_gives 130 '\xc3\xa9'
    raw_gives 160 '\xc3\xa1'
    raw_gives 176 '\xe2\x96\x91'
    key_gives 97 "a" a
    escape_ends_promptly
    finish_scenario 0
  fi

  # Long work presents without reading keys; a resize meanwhile is answered at the next
  # frame: the notice, then the whole screen again, at once and in a larger window too.
  if start_scenario busy "$DRIVER" --busy; then
    tmx resize-window -t busy -x 60 -y 20
    e2e_wait "the notice while busy" pane_row_is 1 "Please enlarge the window to 80 x 25 (it is 60 x 20)"
    tmx resize-window -t busy -x 80 -y 25
    e2e_wait "the screen again while busy" pane_row_is 8 "${SCREEN_ROWS[7]}"
    check_screen
    tmx resize-window -t busy -x 100 -y 30
    e2e_wait "the work going on in a larger window" pane_row_matches 20 '^Working: [0-9]+ *$'
    tmx resize-window -t busy -x 80 -y 25
    e2e_wait "the screen in 80 x 25 again while busy" pane_row_is 9 "${SCREEN_ROWS[8]}"
    check_screen
    kill -TERM "$PID"
    finish_scenario 143
  fi

  # Where terminfo names the SGR mouse format (xterm), curses decodes the reports itself.
  if start_scenario xterm env TERM=xterm "$DRIVER"; then
    check_colours eight
    check_mouse
    key_gives 247 "C-Home" C-Home
    key_gives 212 "S-F1" S-F1
    escape_ends_promptly
    finish_scenario 0
  fi

  # Outside a UTF-8 codeset the glyphs become ASCII look-alikes; nothing else reaches the pane.
  if start_scenario ascii env LC_ALL=C LANG=C "$DRIVER"; then
    check_ascii_frames
    escape_ends_promptly
    finish_scenario 0
  fi

  # A terminal without colours is the monochrome display.
  if start_scenario mono env TERM=xterm-mono "$DRIVER"; then
    check_colours mono
    escape_ends_promptly
    finish_scenario 0
  fi

  # Stopped by job control (SIGTSTP) the driver gives the terminal back; continued, it takes
  # it over again and redraws. This needs an interactive shell, whose jobs can stop.
  S=$E2E_DIR/stop
  mkdir -p "$S"
  LOG=$S/log
  STATUS=$S/status  # never written here: the shell shows the prompt again instead
  e2e_session stop "env PS1='$ ' ASAN_OPTIONS=detect_leaks=0 QUARNEL_E2E_LOG=$LOG bash --norc --noprofile -i"
  if e2e_wait "the interactive shell" pane_has '$'; then
    tmx send-keys -t stop -l "$DRIVER"
    tmx send-keys -t stop Enter
    if wait_ready; then
      kill -TSTP "$PID"
      e2e_wait "the shell while the driver is stopped" flag_is alternate_on 0
      e2e_wait "the shell's report of the stop" pane_has "Stopped"
      e2e_expect_eq "no mouse reporting while stopped" 0 "$(flag mouse_any_flag)"
      e2e_expect_eq "cursor shown while stopped" 1 "$(flag cursor_flag)"
      tmx send-keys -t stop -l "fg"
      tmx send-keys -t stop Enter
      e2e_wait "the driver's screen again" flag_is alternate_on 1
      e2e_wait "the screen redrawn" pane_row_is 9 "${SCREEN_ROWS[8]}"
      check_screen
      check_colours "$colours"
      e2e_expect_eq "mouse reporting again" 1 "$(flag mouse_any_flag)"
      e2e_expect_eq "cursor hidden again" 0 "$(flag cursor_flag)"
      key_gives 200 "Up after continuing" Up
      escape_ends_promptly
      e2e_wait "the normal screen back after the driver ended" flag_is alternate_on 0
    fi
  fi
}

e2e_run_per_term checks "${@:2}"
