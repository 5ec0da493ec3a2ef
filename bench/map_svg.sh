#!/usr/bin/env bash
# The whole map of a 4000-sector universe, every sector complete with 6 or 7 warps (the
# benchmark's generator, fixed seed), written as SVG: builds Release, times the picture
# in-process (map_bench) and `quarnel map -o FILE.svg` as a whole process, three runs each.
#
#   bench/map_svg.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUARNEL_BENCH_BUILD:-$root/build/bench-release}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=OFF \
  -DQUARNEL_BENCH=ON >/dev/null
cmake --build "$build" --target map_bench quarnel >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/map_bench" --generate "$work/UNIVERSE.DAT"
"$build/bench/map_bench"

now_ns() { date +%s%N; }
for run in 1 2 3; do
  start=$(now_ns)
  "$build/src/shell/quarnel" --db "$work/UNIVERSE.DAT" map -o "$work/universe.svg"
  end=$(now_ns)
  printf 'quarnel map -o universe.svg, run %d: %d ms, %d bytes\n' "$run" \
    $(((end - start) / 1000000)) "$(stat -c %s "$work/universe.svg")"
done
