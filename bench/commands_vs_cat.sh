#!/usr/bin/env bash
# The commands as whole processes against cat and grep, in the same run: builds Quarnel
# (Release), generates a 4000-sector universe of the game's shape (every sector complete,
# 6 or 7 warps, fixed seed) and times every query command from start to exit against
# `cat NAME.DAT > /dev/null` timed the same way (goal: at most twice as long); times
# `path --all` on a universe of layers with 7^569 shortest paths (goal: its 1000 paths in
# a fraction of a second); and times `analyse` on a generated capture log against
# `grep -c Sector` on the same log (goal: at least as fast). Then, on a generated later
# game's map of 20,000 sectors (LATER.db: 6 warps a sector, ports of every class 0 to 9
# with their reports), times every query command against the sqlite3 shell selecting every
# warp row of the same file to /dev/null, the floor of any answer that reads the whole
# graph (goal: at most twice as long), each pair by turns, as medians with their spread.
#
#   bench/commands_vs_cat.sh [RUNS [LOG_MB [LATER_RUNS]]]
#                                defaults: 300 runs of each, a 200 MB log, 40 runs on LATER.db
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${1:-300}
log_mb=${2:-200}
later_runs=${3:-40}
build=${QUARNEL_BENCH_BUILD:-$root/build/bench-release}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=OFF \
  -DQUARNEL_BENCH=ON >/dev/null
cmake --build "$build" -j 3 --target quarnel commands_universe capture_bench >/dev/null
quarnel=$build/src/shell/quarnel
universe=$build/bench/commands_universe

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$universe" game GAME
"$universe" layers LAYERS
"$universe" blank BLANK
"$universe" later LATER.db

now_ns() { date +%s%N; }

# Runs the command and `cat GAME.DAT > /dev/null` by turns, $runs times each, so that both
# meet the same load on the machine; prints the mean microseconds of each: "command cat".
versus_cat() {
  local ours=0 theirs=0 t0 t1 t2
  for ((i = 0; i < runs; i++)); do
    # Microseconds from bash itself: a $(...) would start a process inside the timing.
    t0=${EPOCHREALTIME/./}
    cat GAME.DAT >/dev/null
    t1=${EPOCHREALTIME/./}
    "$@" >/dev/null 2>&1 || true
    t2=${EPOCHREALTIME/./}
    theirs=$((theirs + t1 - t0))
    ours=$((ours + t2 - t1))
  done
  echo "$((ours / runs)) $((theirs / runs))"
}

printf 'Query commands on GAME.DAT (4000 complete sectors), each run %d times by turns
' "$runs"
printf 'with cat GAME.DAT > /dev/null:
'
printf '  %-42s %8s %8s %6s\n' "command" "us" "cat us" "ratio"
worst=0
while IFS= read -r command; do
  # shellcheck disable=SC2086  # the command's words are meant to split
  read -r us cat_us < <(versus_cat "$quarnel" --db GAME $command)
  ratio=$(awk -v a="$us" -v b="$cat_us" 'BEGIN { printf "%.2f", a / b }')
  printf '  %-42s %8d %8d %6s\n' "quarnel $command" "$us" "$cat_us" "$ratio"
  awk -v r="$ratio" -v w="$worst" 'BEGIN { exit !(r > w) }' && worst=$ratio
done <<'COMMANDS'
--version
catalogue
catalogue --json
stats
stats --json
sectors
sectors --json
sectors --unknown
sector 1 2000 3999
sector 1 2000 3999 --json
path 1 2000
path 1 2000 --json
path 1 2000 --all
path 1 2000 --all --json
path 1 2000 --avoid 2-1000
nearest 1 --port
nearest 1 --class 2 --count 50 --json
nearest 1 --unexplored
deadends
deadends --json
COMMANDS
printf '  worst ratio: %s (goal: at most 2)\n' "$worst"

printf '\npath --all on LAYERS.DAT (from 1 to 3997: 570 hops, 7^569 shortest paths):\n'
paths=$("$quarnel" --db LAYERS path 1 3997 --all 2>"$work/note" | wc -l)
printf '  paths shown: %d; %s\n' "$paths" "$(cat "$work/note")"
runs_saved=$runs
runs=20
for form in "" "--json"; do
  # shellcheck disable=SC2086
  read -r us cat_us < <(versus_cat "$quarnel" --db LAYERS path 1 3997 --all $form)
  printf '  %-42s %8d us (cat %d us)\n' "quarnel path 1 3997 --all $form" "$us" "$cat_us"
done
runs=$runs_saved

printf '\nanalyse against grep -c Sector on a %d MB capture log:\n' "$log_mb"
"$build/bench/capture_bench" --generate mixed capture.log "$log_mb"
bytes=$(stat -c %s capture.log)
LC_ALL=C grep -c Sector capture.log >grep.count  # both read the log warm from the page cache
best_grep=0
best_analyse=0
for _ in 1 2 3 4 5; do
  # grep's output goes to a file: with /dev/null as its output, GNU grep stops at the
  # first match.
  start=$(now_ns)
  LC_ALL=C grep -c Sector capture.log >grep.count || true
  took=$(($(now_ns) - start))
  ((best_grep == 0 || took < best_grep)) && best_grep=$took
  "$universe" blank BLANK  # every run merges into a blank database
  start=$(now_ns)
  "$quarnel" --db BLANK analyse capture.log >/dev/null 2>&1
  took=$(($(now_ns) - start))
  ((best_analyse == 0 || took < best_analyse)) && best_analyse=$took
done
awk -v bytes="$bytes" -v g="$best_grep" -v a="$best_analyse" 'BEGIN {
  printf "  grep -c Sector:            %8.1f MB/s (%d ms)\n", bytes / (g / 1e9) / 1e6, g / 1e6
  printf "  quarnel analyse:           %8.1f MB/s (%d ms)\n", bytes / (a / 1e9) / 1e6, a / 1e6
  printf "  ratio (analyse / grep):    %.2f (goal: at least 1)\n", g / a
}'

# Runs `sqlite3 LATER.db 'SELECT * FROM warps' > /dev/null` and the command by turns,
# $later_runs times each; prints the median microseconds of each and the command's range
# between its first and third quartile: "median floor_median q1 q3".
versus_sqlite() {
  local -a ours=() theirs=()
  local t0 t1 t2
  for ((i = 0; i < later_runs; i++)); do
    t0=${EPOCHREALTIME/./}
    sqlite3 LATER.db 'SELECT * FROM warps' >/dev/null
    t1=${EPOCHREALTIME/./}
    "$@" >/dev/null 2>&1 || true
    t2=${EPOCHREALTIME/./}
    theirs+=($((t1 - t0)))
    ours+=($((t2 - t1)))
  done
  local -a sorted_ours sorted_theirs
  mapfile -t sorted_ours < <(printf '%s\n' "${ours[@]}" | sort -n)
  mapfile -t sorted_theirs < <(printf '%s\n' "${theirs[@]}" | sort -n)
  local n=${#sorted_ours[@]}
  echo "${sorted_ours[n / 2]} ${sorted_theirs[n / 2]} ${sorted_ours[n / 4]} ${sorted_ours[3 * n / 4]}"
}

printf '\nQuery commands on LATER.db (20,000 sectors), each run %d times by turns with\n' \
  "$later_runs"
printf "sqlite3 LATER.db 'SELECT * FROM warps' > /dev/null (medians; the command's quartiles):\n"
printf '  %-46s %8s %12s %8s %6s\n' "command" "us" "q1-q3 us" "sqlite us" "ratio"
worst=0
while IFS= read -r command; do
  # shellcheck disable=SC2086  # the command's words are meant to split
  read -r us floor_us q1 q3 < <(versus_sqlite "$quarnel" --db LATER.db $command)
  ratio=$(awk -v a="$us" -v b="$floor_us" 'BEGIN { printf "%.2f", a / b }')
  printf '  %-46s %8d %12s %8d %6s\n' "quarnel $command" "$us" "$q1-$q3" "$floor_us" "$ratio"
  awk -v r="$ratio" -v w="$worst" 'BEGIN { exit !(r > w) }' && worst=$ratio
done <<'COMMANDS'
stats
stats --json
sectors
sectors --json
sector 1 10000 19999
sector 1 10000 19999 --json
path 1 10000
path 1 10000 --json
path 1 10000 --avoid 2-1000
path 1 10000 --avoid-hazards
nearest 1 --port
nearest 1 --class 0
nearest 1 --class 9 --count 50 --json
nearest 1 --sells ore
nearest 1 --buys equ --sells org
nearest 1 --stardock
nearest 1 --unexplored
deadends
deadends --json
pairs
pairs --within 2 --json
pairs --within 3
pairs --avoid-hazards
export --warps
export --json
export --csv
export --dot
COMMANDS
printf '  worst ratio: %s (goal: at most 2)\n' "$worst"
