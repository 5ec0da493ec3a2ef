#!/usr/bin/env bash
# The map picture as a person sees it. A small universe (each port class, a sector without a
# port, one only seen, pairs of warps and warps one way, a warp into a sector never seen) is
# drawn by the real binary as SVG; headless Chromium opens the SVG, gives back its DOM (one
# node per drawn sector with its tooltip, one legend, the lines and arrows, the path's
# highlight, the double ring of the centre and of the path's ends, the small node of the
# unexplored sector and their rows in the legend) and a screenshot, which must show the
# fills of the four port classes on a picture that is not blank. The PNG the binary writes
# must open as a PNG of a sensible size, or of the size asked for, with the same fills. The
# same map gives the same bytes, to a file or to standard output.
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

# 1 to 6 complete, 7 only seen, 50 and 100 never seen. Pairs both ways: 1-2 1-3 1-4 2-3 2-5
# 3-6; one way: 4 -> 7 (seen), 5 -> 6; 3 -> 50, unexplored.
blank_database SMALL.DAT
record 0 "Sol" 1 2 3 4 | put_record SMALL.DAT 1
record 1 "Alpha" 1 1 3 5 | put_record SMALL.DAT 2
record 2 "Beta" 1 1 2 6 50 | put_record SMALL.DAT 3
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

# ---- the unexplored sector, and the picture without it ------------------------------------

((n = $(count 'class="node unexplored"' dom.txt), n == 1)) || fail "$n unexplored nodes, not 1"
grep -A1 '<g id="unexplored-50" class="node unexplored"' dom.txt | grep -q '<title>Sector 50 (unexplored)' ||
  fail "sector 50 is not drawn as unexplored"
((n = $(count 'class="edge warp to-unexplored' dom.txt), n == 1)) || fail "$n warps to unexplored sectors, not 1"
grep -q '>unexplored: never seen, a known warp leads there<' dom.txt || fail "the legend lacks the unexplored"
((n = $(count 'id="sector-50"' dom.txt), n == 0)) || fail "sector 50 is drawn as a sector"

quarnel map -o bare.svg --no-frontier
browse --dump-dom "file://$work/bare.svg" >bare.txt || fail "the browser could not open bare.svg"
((n = $(count 'unexplored' bare.txt), n == 0)) || fail "--no-frontier still shows $n unexplored"
((n = $(count 'class="node sector' bare.txt), n == ${#sectors[@]})) || fail "--no-frontier draws $n sectors"

# The ellipses of a node: two for a ringed one.
rings() { awk -v id="<g id=\"sector-$2\" " 'index($0, id) == 1 { on = 1 } on && /<ellipse/ { n++ } on && /<\/g>/ { on = 0 } END { print n + 0 }' "$1"; }

# ---- around a sector, warps both ways ------------------------------------------------------

# 5 and 3 lead into 6; 6 leads to 3 alone.
quarnel map -o near.svg --around 6 --depth 1
browse --dump-dom "file://$work/near.svg" >near.txt || fail "the browser could not open near.svg"
for s in 3 5 6; do
  ((n = $(count "<g id=\"sector-$s\" class=\"node sector" near.txt), n == 1)) || fail "around 6: sector $s drawn $n times"
done
((n = $(count 'class="node sector' near.txt), n == 3)) || fail "around 6 draws $n sectors, not 3"
grep -q '<g id="sector-6" class="node sector [a-z0-9 -]* mark"' near.txt || fail "the centre is not marked"
((n = $(rings near.txt 6), n == 2)) || fail "the centre has $n rings, not 2"
((n = $(rings near.txt 5), n == 1)) || fail "sector 5 has $n rings, not 1"
grep -q '>the centre, sector 6<' near.txt || fail "the legend does not name the centre"
((n = $(count 'class="node unexplored"' near.txt), n == 1)) || fail "around 6: $n unexplored nodes, not 1"

# ---- the SVG as the browser shows it ----------------------------------------------------

browse --window-size=900,700 --screenshot="$work/shot.png" "file://$work/small.svg" >/dev/null ||
  fail "the browser made no screenshot"
probe_png shot.png 900 700

# ---- a path, highlighted -------------------------------------------------------------------

quarnel map -o trip.svg --path 4 6
browse --dump-dom "file://$work/trip.svg" >trip.txt || fail "the browser could not open trip.svg"
((n = $(count 'class="node sector [a-z0-9 -]* path[" ]' trip.txt), n == 4)) ||
  fail "$n sectors on the path 4 1 3 6, not 4"
((n = $(count 'class="edge warp [a-z-]* path"' trip.txt), n == 3)) || fail "$n steps on the path, not 3"
((n = $(count 'id="a_legend"' trip.txt), n == 1)) || fail "the path's page holds $n legends"
for s in 4 6; do
  ((n = $(rings trip.txt $s), n == 2)) || fail "the path's end $s has $n rings, not 2"
done
((n = $(rings trip.txt 1), n == 1)) || fail "sector 1 on the path has $n rings, not 1"
grep -q ">the path's start (4) and end (6)<" trip.txt || fail "the legend does not name the path's ends"

# The same path around 3: 4 1 2 5 6.
quarnel map -o detour.svg --path 4 6 --avoid 3
browse --dump-dom "file://$work/detour.svg" >detour.txt || fail "the browser could not open detour.svg"
((n = $(count 'class="node sector [a-z0-9 -]* path[" ]' detour.txt), n == 5)) ||
  fail "$n sectors on the path 4 1 2 5 6, not 5"
grep -q '<g id="sector-3" class="node sector [a-z0-9 -]*"' detour.txt || fail "sector 3, next to the path, is not drawn"

# ---- the same bytes, to standard output ----------------------------------------------------

"$bin" --db SMALL.DAT map --path 4 6 >trip-out.svg 2>>"$work/quarnel.err" || fail "map to standard output exited $?"
cmp -s trip.svg trip-out.svg || fail "the path on standard output differs from trip.svg"
quarnel map -o again.svg
cmp -s small.svg again.svg || fail "the same map drawn twice differs"

# ---- PNG ---------------------------------------------------------------------------------

quarnel map -o small.png --around 1 --depth 2
signature=$(head -c 16 small.png | od -An -tx1 | tr -d ' \n')
[[ $signature == 89504e470d0a1a0a0000000d49484452 ]] || fail "small.png does not begin as a PNG: $signature"
png_width=$((16#$(dd if=small.png bs=1 skip=16 count=4 status=none | od -An -tx1 | tr -d ' \n')))
png_height=$((16#$(dd if=small.png bs=1 skip=20 count=4 status=none | od -An -tx1 | tr -d ' \n')))
((png_width >= 150 && png_width <= 4000 && png_height >= 150 && png_height <= 4000)) ||
  fail "small.png is $png_width x $png_height"
probe_png small.png "$png_width" "$png_height"

# At most --size pixels on its longer side, written to standard output.
"$bin" --db SMALL.DAT map --format png --size 120 >tiny.png 2>>"$work/quarnel.err" || fail "map --format png exited $?"
tiny_width=$((16#$(dd if=tiny.png bs=1 skip=16 count=4 status=none | od -An -tx1 | tr -d ' \n')))
tiny_height=$((16#$(dd if=tiny.png bs=1 skip=20 count=4 status=none | od -An -tx1 | tr -d ' \n')))
((tiny_width <= 120 && tiny_height <= 120 && (tiny_width >= 110 || tiny_height >= 110))) ||
  fail "tiny.png is $tiny_width x $tiny_height, not at most 120 on its longer side"

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "map e2e: all checks passed"
