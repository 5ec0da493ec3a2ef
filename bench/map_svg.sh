#!/usr/bin/env bash
# The map pictures of a 4000-sector universe as whole processes: the whole map as SVG and
# as PNG, `--around 1 --depth 5` and `--path 1 3997`, on the layered universe of
# bench/commands_universe.cpp (every sector complete, seven warps into the next layer of
# seven; from 1 to 3997 the path crosses all 571 layers) and on its game-like universe
# (random warps, mostly both ways, where five hops either way reach almost every sector).
# Builds Release, then runs map_bench in-process (the whole map, and neato against sfdp by
# node count) and times each picture three times.
#
#   bench/map_svg.sh [--no-engines]     --no-engines skips the in-process engine table
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUARNEL_BENCH_BUILD:-$root/build/bench-release}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=OFF \
  -DQUARNEL_BENCH=ON >/dev/null
cmake --build "$build" --target map_bench quarnel commands_universe >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ ${1:-} != --no-engines ]]; then
  "$build/bench/map_bench"
fi

cd "$work"
"$build/bench/commands_universe" layers LAYERS
"$build/bench/commands_universe" game GAME

now_ns() { date +%s%N; }
# The size of a picture: its bytes, and for a PNG its width and height from the IHDR chunk.
size_of() {
  local file=$1 bytes
  bytes=$(stat -c %s "$file")
  if [[ $file == *.png ]]; then
    printf '%d bytes, %d x %d' "$bytes" \
      "$((16#$(od -An -tx1 -j16 -N4 "$file" | tr -d ' \n')))" \
      "$((16#$(od -An -tx1 -j20 -N4 "$file" | tr -d ' \n')))"
  else
    printf '%d bytes' "$bytes"
  fi
}

picture() {
  local universe=$1 file=$2 run start end
  shift 2
  for run in 1 2 3; do
    start=$(now_ns)
    "$build/src/shell/quarnel" --db "$universe.DAT" map -o "$file" "$@"
    end=$(now_ns)
    printf '%-6s map -o %-10s %-22s run %d: %5d ms, %s\n' "$universe" "$file" "$*" "$run" \
      $(((end - start) / 1000000)) "$(size_of "$file")"
  done
}

for universe in LAYERS GAME; do
  picture "$universe" whole.svg
  picture "$universe" whole.png
  picture "$universe" around.svg --around 1 --depth 5
  picture "$universe" path.svg --path 1 3997
done
