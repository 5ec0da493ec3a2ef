# shellcheck shell=bash
# The bytes of a sector database, built independently of the program, for the end-to-end
# scripts to compare its files with byte for byte.
#
#   record CLASS NAME ALLINFO [WARP...]    one 32-byte record on stdout
#   blank_database FILE                    4000 blank records
#   record ... | put_record FILE SECTOR    the record over sector SECTOR's (from 1)

# A record: class, length 15, the name padded to 15, AllInfo, then seven 16-bit warps
# little-endian (0 where none).
record() {
  local class=$1 name=$2 all=$3
  shift 3
  printf "\\$(printf %03o "$class")\\017%-15s\\$(printf %03o "$all")" "$name"
  local w k
  for ((k = 0; k < 7; k++)); do
    w=${1:-0}
    if (($#)); then shift; fi
    printf "\\$(printf %03o $((w & 255)))\\$(printf %03o $((w >> 8)))"
  done
}

# One blank record (class 4, no name, no warps), doubled to 4096 and cut to 4000.
blank_database() {
  local out=$1 i
  record 4 "" 0 >"$out.blank"
  for ((i = 0; i < 12; i++)); do
    cat "$out.blank" "$out.blank" >"$out.twice" && mv "$out.twice" "$out.blank"
  done
  head -c 128000 "$out.blank" >"$out"
  rm -f "$out.blank"
}

put_record() { dd of="$1" bs=32 seek=$(($2 - 1)) conv=notrunc status=none; }
