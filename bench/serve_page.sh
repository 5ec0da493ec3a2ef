#!/usr/bin/env bash
# The live map over a generated 20,000-sector universe (6 warps a sector, ports of every
# class, fixed seed): builds Release, times Graphviz's first layout of it (sfdp) with the
# server's settings and with sfdp's defaults by turns, then serves the page with that
# layout cached and times the page's first full drawing in headless Chromium, five runs
# (the goal: at most 2 s from a cached layout); last, the delay from a write to the
# database to the open page, on a full classic map (at most 200 ms).
#
#   bench/serve_page.sh [SECTORS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUARNEL_BENCH_BUILD:-$root/build/bench-release}
sectors=${1:-20000}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=OFF \
  -DQUARNEL_BENCH=ON >/dev/null
cmake --build "$build" --target serve_page_bench >/dev/null

work=$(mktemp -d)
server=
cleanup() {
  [[ -n $server ]] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/serve_page_bench" compare "$sectors" 3
"$build/bench/serve_page_bench" layout "$work/layout.txt" "$sectors"
"$build/bench/serve_page_bench" serve "$work/layout.txt" "$build/src/serve/page" "$sectors" \
  >"$work/server.out" &
server=$!
for _ in $(seq 100); do
  [[ -s $work/server.out ]] && break
  sleep 0.1
done
read -r url bytes _ <"$work/server.out"
echo "serving $url ($bytes bytes of map)"
/usr/bin/python3 "$root/bench/serve_page.py" "${url/127.0.0.1/localhost}" 5

# The delay from a write to the database to the open page's new drawing, on a full
# 4000-sector classic map served by quarnel-serve itself.
cmake --build "$build" --target quarnel-serve commands_universe >/dev/null
(cd "$work" && "$build/bench/commands_universe" game LIVE >/dev/null)
/usr/bin/python3 "$root/bench/serve_live.py" "$build/src/serve/quarnel-serve" "$work/LIVE.DAT" 50
