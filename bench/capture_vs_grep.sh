#!/usr/bin/env bash
# Capture analysis against `grep -c Sector` and `wc -l` on logs of every shape: builds the
# benchmark (Release), generates each shape with its fixed seed, and times in one run, on
# each log warm in the page cache, grep, wc and the analysis in process (best of five
# each). Prints per shape the speeds, the analysis's speed as a ratio to grep's and to
# wc's, its peak resident memory and the write calls it made to the database file. The raw
# shapes (captures with their escape sequences) are also set against sed stripping the
# colour sequences from the same log, in the same run. The later game's shapes (later,
# lateraw) are analysed into a new SQLite map; the classic ones into a 4000-sector file.
#
#   bench/capture_vs_grep.sh [MEGABYTES [SHAPE...]]     defaults: 200, every shape
#
# The logs go to a temporary directory, removed at the end; set QUARNEL_BENCH_LOGS to a
# directory to keep them there and use them again (they are named by shape and size).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
megabytes=${1:-200}
shift || true
build=${QUARNEL_BENCH_BUILD:-$root/build/bench-release}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=OFF \
  -DQUARNEL_BENCH=ON >/dev/null
# The machine may be shared: at most QUARNEL_BENCH_JOBS (8) compilers at once.
cmake --build "$build" --target capture_bench -j "${QUARNEL_BENCH_JOBS:-8}" >/dev/null
bench=$build/bench/capture_bench

shapes=("$@")
if ((${#shapes[@]} == 0)); then
  mapfile -t shapes < <("$bench" --shapes | awk '{ print $1 }')
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
logs=${QUARNEL_BENCH_LOGS:-$work}
mkdir -p "$logs"

now_ns() { date +%s%N; }

# Best of five wall-clock times of a command, in nanoseconds, after one run to warm up.
# The command writes its answer to a file: grep and wc must really read the whole log.
best_of_five() {
  "$@" >"$work/out"
  local best=0 start took
  for _ in 1 2 3 4 5; do
    start=$(now_ns)
    "$@" >"$work/out"
    took=$(($(now_ns) - start))
    ((best == 0 || took < best)) && best=$took
  done
  echo "$best"
}

grep_sector() { LC_ALL=C grep -c Sector "$1" || true; }
strip_colours() { LC_ALL=C sed -E 's/\x1b\[[0-9;]*[A-Za-z]//g' "$1"; }
count_lines() { LC_ALL=C wc -l "$1"; }

# The analysis in process of a log of a shape (which says the game), five repetitions of
# one iteration each; prints "best_ns peak_rss_MB lines write_calls written_KB".
analyse() {
  QUARNEL_CAPTURE_LOG=$1 QUARNEL_CAPTURE_SHAPE=$2 "$bench" --benchmark_format=json --benchmark_repetitions=5 \
    --benchmark_min_time=0.001 2>/dev/null |
    awk -F'[:,]' '
      /"run_type"/ { iteration = ($2 ~ /iteration/) }
      !iteration   { next }  # the aggregates after the repetitions
      { gsub(/ /, "", $2) }
      /"real_time"/   { if (best == "" || $2 + 0 < best) best = $2 + 0 }
      /"peak_rss_MB"/ { if ($2 + 0 > rss) rss = $2 + 0 }
      /"lines"/       { lines = $2 }
      /"write_calls"/ { calls = $2 }
      /"written_KB"/  { written = $2 }
      END { printf "%.0f %.1f %d %d %.0f\n", best * 1e6, rss, lines, calls, written }'
}

sed_lines=()
printf '%-7s %7s %9s %8s %8s %8s %8s %9s %7s %10s %10s\n' shape MB lines \
  'grep' 'wc -l' analysis 'x grep' 'x wc -l' 'RSS MB' 'writes' 'written KB'
printf '%-7s %7s %9s %8s %8s %8s\n' '' '' '' 'MB/s' 'MB/s' 'MB/s'
for shape in "${shapes[@]}"; do
  log=$logs/$shape-$megabytes.log
  [[ -s $log ]] || "$bench" --generate "$shape" "$log" "$megabytes"
  bytes=$(stat -c %s "$log")
  grep_ns=$(best_of_five grep_sector "$log")
  wc_ns=$(best_of_five count_lines "$log")
  read -r ours_ns peak lines calls written < <(analyse "$log" "$shape")
  awk -v shape="$shape" -v bytes="$bytes" -v g="$grep_ns" -v w="$wc_ns" -v o="$ours_ns" \
    -v peak="$peak" -v lines="$lines" -v calls="$calls" -v written="$written" '
    BEGIN {
      mb = bytes / 1e6
      printf "%-7s %7.1f %9d %8.0f %8.0f %8.0f %8.2f %9.2f %7.1f %10d %10d\n", shape, mb, lines,
             mb / (g / 1e9), mb / (w / 1e9), mb / (o / 1e9), g / o, w / o, peak, calls, written
    }'
  if [[ $shape == raw || $shape == lateraw ]]; then
    sed_ns=$(best_of_five strip_colours "$log")
    sed_lines+=("$(awk -v shape="$shape" -v bytes="$bytes" -v s="$sed_ns" -v o="$ours_ns" 'BEGIN {
      mb = bytes / 1e6
      printf "%s: sed -E strip %.0f MB/s, the analysis %.0f MB/s: %.2f x sed", shape,
             mb / (s / 1e9), mb / (o / 1e9), s / o }')")
  fi
done
for line in "${sed_lines[@]}"; do echo "$line"; done
echo "grep, wc -l and the analysis: best of five on the warm log; x grep and x wc -l are the"
echo "analysis's speed over theirs (goals: at least 1 and at least 0.5)."
