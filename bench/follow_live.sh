#!/usr/bin/env bash
# The live road from the log to the open page (bench/follow_live.py): builds Release, then
# follows a log growing by 100 sector displays at 10 a second into a full 4000-sector
# classic map (6 or 7 warps a sector, fixed seed) with every 40th sector blanked, so the
# displays complete sectors the page shows on the frontier; `quarnel serve` and headless
# Chromium show it. The goal: a median of at most 200 ms from a display's last line to the
# page. With `later`, the same map is imported into a new .db and followed with the later
# game's displays. With a DATABASE, a copy of it is followed instead (a .DAT or a .db); it
# needs 100 frontier sectors with a known way in.
#
#   bench/follow_live.sh [later | DATABASE]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUARNEL_BENCH_BUILD:-$root/build/bench-release}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARNEL_TESTS=OFF \
  -DQUARNEL_BENCH=ON >/dev/null
cmake --build "$build" -j3 --target quarnel quarnel-serve commands_universe >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if (($#)) && [[ $1 != later ]]; then
  database=$work/$(basename "$1")
  cp -- "$1" "$database"
else
  (cd "$work" && "$build/bench/commands_universe" game LIVE >/dev/null)
  database=$work/LIVE.DAT
  # A blank record: no port (class 4), an empty name of 15 spaces, no warps.
  /usr/bin/python3 - "$database" <<'PY'
import sys
blank = bytes([4, 15]) + b" " * 15 + bytes(15)
with open(sys.argv[1], "r+b") as f:
    for sector in range(40, 4001, 40):
        f.seek((sector - 1) * 32)
        f.write(blank)
PY
  if (($#)); then
    quarnel=$build/src/shell/quarnel
    "$quarnel" --db "$database" export --warps -o "$work/live.twx"
    "$quarnel" new "$work/LIVE.db" --sectors 4000 >/dev/null
    "$quarnel" --db "$work/LIVE.db" import --warps "$work/live.twx" >/dev/null
    database=$work/LIVE.db
  fi
fi
/usr/bin/python3 "$root/bench/follow_live.py" "$build/src/shell/quarnel" "$database" 100 10
