#!/usr/bin/env bash
# The map picture as a person sees it. A small universe (each port class, a sector without a
# port, one only seen, pairs of warps and warps one way) is drawn by the real binary as SVG;
# headless Chromium opens the SVG, gives back its DOM (one node per drawn sector with its
# tooltip, one legend, the lines and arrows, the path's highlight) and a screenshot, which
# must show the fills of the four port classes on a picture that is not blank. The PNG the
# binary writes must open as a PNG of a sensible size with the same fills.
#
# The binary runs with leak detection on; what Graphviz itself keeps until the process
# ends is suppressed by graphviz_leaks.supp beside this script. Graphviz's libraries have no
# frame pointers, so the leaks' stacks are taken by the slow unwinder, which sees through
# them to the Graphviz function the suppressions name.
#
#   map_e2e.sh QUARNEL_BINARY PNG_PROBE      exit 77 when Chromium is missing
set -u -o pipefail

bin=$(realpath "$1")
probe=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=records.sh
source "$here/records.sh"

browser=
for candidate in chromium chromium-browser google-chrome; do
  if command -v "$candidate" >/dev/null; then
    browser=$candidate
    break
  fi
done
if [[ -z $browser ]]; then
  echo "SKIP: no chromium"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:fast_unwind_on_malloc=0
export LSAN_OPTIONS=suppressions=$here/graphviz_leaks.supp:print_suppressions=0

# 1 to 6 complete, 7 only seen, 100 never seen. Pairs both ways: 1-2 1-3 1-4 2-3 2-5 3-6;
# one way: 4 -> 7 (seen), 5 -> 6.
blank_database SMALL.DAT
record 0 "Sol" 1 2 3 4 | put_record SMALL.DAT 1
record 1 "Alpha" 1 1 3 5 | put_record SMALL.DAT 2
record 2 "Beta" 1 1 2 6 | put_record SMALL.DAT 3
record 3 "Gamma" 1 1 7 | put_record SMALL.DAT 4
record 4 "None" 1 2 6 | put_record SMALL.DAT 5
record 1 'Dl "D" & <co>' 1 3 | put_record SMALL.DAT 6
record 2 "Seen Port" 0 | put_record SMALL.DAT 7
sectors=(1 2 3 4 5 6 7)
fills=(F0E442 56B4E9 009E73 E69F00)

quarnel() {
  "$bin" --db SMALL.DAT "$@" 2>"$work/quarnel.err" || {
    fail "quarnel $* exited $?"
    cat "$work/quarnel.err"
  }
}

browse() {
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --user-data-dir="$work/profile" "$@" 2>>"$work/browser.log"
}

count() { grep -o -- "$1" "$2" | wc -l; }

# FILE must open as a PNG of WIDTH x HEIGHT (read by libpng, laid over white) that is not
# blank (more than 2% of it drawn) and shows each class's fill on more than 100 pixels.
probe_png() {
  local file=$1 width=$2 height=$3 c
  local -a seen
  if ! read -r -a seen < <("$probe" "$file" "${fills[@]}"); then
    fail "$file does not open as a PNG"
    return
  fi
  ((seen[0] == width && seen[1] == height)) || fail "$file is ${seen[0]} x ${seen[1]}, not $width x $height"
  ((seen[2] * 50 > seen[0] * seen[1])) || fail "$file is blank: ${seen[2]} pixels drawn"
  for c in 0 1 2 3; do
    ((seen[3 + c] > 100)) || fail "$file shows the fill of class $c on ${seen[3 + c]} pixels"
  done
}

# ---- the SVG in the browser's DOM --------------------------------------------------------

quarnel map -o small.svg
browse --dump-dom "file://$work/small.svg" >dom.txt || fail "the browser could not open small.svg"

nodes=$(count 'class="node sector' dom.txt)
((nodes == ${#sectors[@]})) || fail "the page holds $nodes nodes, not ${#sectors[@]}"
for s in "${sectors[@]}"; do
  n=$(count "<g id=\"sector-$s\" class=\"node sector" dom.txt)
  ((n == 1)) || fail "sector $s is drawn $n times"
  # The node's tooltip: the SVG <title> right after the node's group opens.
  title=$(grep -A1 "<g id=\"sector-$s\" class=\"node" dom.txt | sed -n 2p)
  [[ $title == "<title>Sector $s"* ]] || fail "sector $s has the tooltip '$title'"
done
((n = $(count 'id="sector-100"' dom.txt), n == 0)) || fail "sector 100, never seen, is drawn"
grep -q 'Port: Dl "D" &amp; &lt;co&gt;, class 1' dom.txt || fail "sector 6's port name in its tooltip"
grep -q '<title>Sector 7 (seen only)' dom.txt || fail "sector 7 is not marked seen only"
((n = $(count 'id="a_legend"' dom.txt), n == 1)) || fail "the page holds $n legends"
for text in "no port" "port class 0" "port class 3" "seen only (warps not known)"; do
  grep -q ">$text<" dom.txt || fail "the legend lacks '$text'"
done
((n = $(count 'class="edge warp both-ways' dom.txt), n == 6)) || fail "$n lines both ways, not 6"
((n = $(count 'class="edge warp one-way' dom.txt), n == 2)) || fail "$n arrows, not 2"

# ---- the SVG as the browser shows it ----------------------------------------------------

browse --window-size=900,700 --screenshot="$work/shot.png" "file://$work/small.svg" >/dev/null ||
  fail "the browser made no screenshot"
probe_png shot.png 900 700

# ---- a path, highlighted -------------------------------------------------------------------

quarnel map -o trip.svg --path 4 6
browse --dump-dom "file://$work/trip.svg" >trip.txt || fail "the browser could not open trip.svg"
((n = $(count 'class="node sector [a-z0-9 -]* path"' trip.txt), n == 4)) ||
  fail "$n sectors on the path 4 1 3 6, not 4"
((n = $(count 'class="edge warp [a-z-]* path"' trip.txt), n == 3)) || fail "$n steps on the path, not 3"
((n = $(count 'id="a_legend"' trip.txt), n == 1)) || fail "the path's page holds $n legends"

# ---- PNG ---------------------------------------------------------------------------------

quarnel map -o small.png --around 1 --depth 2
signature=$(head -c 16 small.png | od -An -tx1 | tr -d ' \n')
[[ $signature == 89504e470d0a1a0a0000000d49484452 ]] || fail "small.png does not begin as a PNG: $signature"
png_width=$((16#$(dd if=small.png bs=1 skip=16 count=4 status=none | od -An -tx1 | tr -d ' \n')))
png_height=$((16#$(dd if=small.png bs=1 skip=20 count=4 status=none | od -An -tx1 | tr -d ' \n')))
((png_width >= 150 && png_width <= 4000 && png_height >= 150 && png_height <= 4000)) ||
  fail "small.png is $png_width x $png_height"
probe_png small.png "$png_width" "$png_height"

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "map e2e: all checks passed"
