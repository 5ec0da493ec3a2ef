#!/usr/bin/env bash
# Capture analysis against grep on the same generated log: builds the benchmark (Release),
# generates capture logs of two sizes with the fixed seed, times `grep -c Sector` and the
# analysis on the large one in the same run, prints both speeds and their ratio, and the
# analysis's peak resident memory at both sizes (it should not grow with the log).
#
#   bench/capture_vs_grep.sh [LARGE_MB [SMALL_MB]]     defaults: 200 and 20
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
large=${1:-200}
small=${2:-20}
build=${QUARNEL_BENCH_BUILD:-$root/build/bench-release}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=OFF \
  -DQUARNEL_BENCH=ON >/dev/null
cmake --build "$build" --target capture_bench >/dev/null
bench=$build/bench/capture_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# Runs the analysis benchmark on a log; prints "bytes_per_second peak_rss_MB lines".
analyse() {
  QUARNEL_CAPTURE_LOG=$1 "$bench" --benchmark_format=json 2>/dev/null |
    awk -F'[:,]' '
      /"bytes_per_second"/ { gsub(/ /, "", $2); bps = $2 }
      /"peak_rss_MB"/      { gsub(/ /, "", $2); rss = $2 }
      /"lines"/            { gsub(/ /, "", $2); lines = $2 }
      END { printf "%s %.1f %d\n", bps, rss, lines }'
}

declare -A rss
for mb in "$small" "$large"; do
  log=$work/capture-$mb.log
  "$bench" --generate "$log" "$mb"
  read -r bps peak lines < <(analyse "$log")
  rss[$mb]=$peak
  if [[ $mb == "$large" ]]; then
    bytes=$(stat -c %s "$log")
    # grep on the same file, warm in the page cache like the analysis: best of five.
    LC_ALL=C grep -c Sector "$log" >/dev/null
    best=0
    for _ in 1 2 3 4 5; do
      start=$(now_ns)
      matches=$(LC_ALL=C grep -c Sector "$log" || true)
      took=$(($(now_ns) - start))
      ((best == 0 || took < best)) && best=$took
    done
    awk -v bytes="$bytes" -v ns="$best" -v bps="$bps" -v lines="$lines" -v m="$matches" '
      BEGIN {
        grep = bytes / (ns / 1e9) / 1e6
        ours = bps / 1e6
        printf "log:              %.1f MB, %d lines, %d lines with \"Sector\"\n", bytes / 1e6, lines, m
        printf "grep -c Sector:   %8.1f MB/s\n", grep
        printf "capture analysis: %8.1f MB/s\n", ours
        printf "ratio (analysis / grep): %.2f\n", ours / grep
      }'
  fi
done
printf 'peak resident memory of the analysis: %s MB at %s MB of log, %s MB at %s MB of log\n' \
  "${rss[$small]}" "$small" "${rss[$large]}" "$large"
