#!/usr/bin/env bash
# The query commands of this tree against those of an older build, as whole processes on
# the same database: builds this tree (Release), builds OLD (a git revision, in a temporary
# worktree) unless it is already a quarnel binary, generates the 4000-sector universe of
# commands_vs_cat.sh, then runs every command with the old binary and the new one by turns,
# RUNS times each, so that both meet the same load on the machine. Prints per command the
# median microseconds of each with the spread of the middle half (the 25th to the 75th
# percentile), and the new median over the old.
#
#   bench/commands_old_vs_new.sh OLD [RUNS]     OLD: a revision or a quarnel binary;
#                                               RUNS defaults to 100
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
old=${1:?usage: commands_old_vs_new.sh OLD_REVISION_OR_BINARY [RUNS]}
runs=${2:-100}
build=${QUARNEL_BENCH_BUILD:-$root/build/bench-release}
jobs=${QUARNEL_BENCH_JOBS:-3}

work=$(mktemp -d)
old_tree=""
cleanup() {
  [[ -n $old_tree ]] && git -C "$root" worktree remove --force "$old_tree" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=OFF \
  -DQUARNEL_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" --target quarnel commands_universe >/dev/null
new_quarnel=$build/src/shell/quarnel

if [[ -x $old ]]; then
  old_quarnel=$(cd "$(dirname "$old")" && pwd)/$(basename "$old")
else
  old_tree=$work/old-tree
  git -C "$root" worktree add --detach "$old_tree" "$old" >/dev/null 2>&1
  cmake -S "$old_tree" -B "$old_tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUARNEL_TESTS=OFF -DQUARNEL_BENCH=OFF >/dev/null
  cmake --build "$old_tree/build" -j "$jobs" --target quarnel >/dev/null
  old_quarnel=$old_tree/build/src/shell/quarnel
fi

mkdir "$work/run"
cd "$work/run"
"$build/bench/commands_universe" game GAME

# "median p25 p75" of the numbers on standard input.
quartiles() {
  sort -n | awk '{ v[NR] = $1 } END {
    printf "%d %d %d\n", v[int((NR + 1) / 2)], v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'
}

# Runs the old and the new binary with the same arguments by turns, $runs times each;
# prints the quartiles of each, old first.
old_versus_new() {
  local t0 t1 t2 old_times=() new_times=()
  for ((i = 0; i < runs; i++)); do
    # Microseconds from bash itself: a $(...) would start a process inside the timing.
    t0=${EPOCHREALTIME/./}
    "$old_quarnel" "$@" >/dev/null 2>&1 || true
    t1=${EPOCHREALTIME/./}
    "$new_quarnel" "$@" >/dev/null 2>&1 || true
    t2=${EPOCHREALTIME/./}
    old_times+=($((t1 - t0)))
    new_times+=($((t2 - t1)))
  done
  echo "$(printf '%s\n' "${old_times[@]}" | quartiles) $(printf '%s\n' "${new_times[@]}" |
    quartiles)"
}

printf 'Old %s against new %s on GAME.DAT, %d runs each by turns\n' "$old" \
  "$(git -C "$root" rev-parse --short HEAD)" "$runs"
printf '(median us, with the 25th-75th percentile):\n'
printf '  %-42s %20s %20s %6s\n' "command" "old" "new" "new/old"
while IFS= read -r command; do
  # shellcheck disable=SC2086  # the command's words are meant to split
  read -r om o25 o75 nm n25 n75 < <(old_versus_new --db GAME $command)
  printf '  %-42s %6d (%5d-%5d) %6d (%5d-%5d) %6s\n' "quarnel $command" "$om" "$o25" "$o75" \
    "$nm" "$n25" "$n75" "$(awk -v a="$nm" -v b="$om" 'BEGIN { printf "%.2f", a / b }')"
done <<'COMMANDS'
--version
catalogue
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
path 1 2000 --avoid 2-1000
nearest 1 --port
nearest 1 --class 2 --count 50 --json
nearest 1 --unexplored
deadends
deadends --json
COMMANDS
