#!/usr/bin/env bash
# The arrows between the layers, checked over the includes:
#
#   check_includes.sh ROOT 'FILES=ALLOWED' ...
#
# FILES: globs under ROOT, separated by spaces; one that begins with "!" takes its files out
# again. ALLOWED: an extended regular expression that every quoted include of those files
# must begin with ("screen/keys.h"); an include of curses or terminfo (<curses.h>, <term.h>)
# must match it with its angle brackets. Every other include is printed with its file and
# line, and the check fails.
set -euo pipefail
shopt -s nullglob
root=$1
shift

# The files of one FILES list, one per line.
files_of() {
  local -A out=()
  local glob f matched globs
  read -ra globs <<<"$1"  # split, not expanded: each glob is expanded under ROOT below
  for glob in "${globs[@]}"; do
    eval "matched=($root/${glob#!})"  # eval, so that brace lists expand too
    for f in "${matched[@]}"; do
      if [[ $glob == !* ]]; then
        unset "out[$f]"
      elif [[ -f $f ]]; then
        out[$f]=1
      fi
    done
  done
  ((${#out[@]})) && printf '%s\n' "${!out[@]}" | sort
  return 0
}

status=0
for rule in "$@"; do
  allowed=${rule#*=}
  mapfile -t files < <(files_of "${rule%%=*}")
  if ((${#files[@]} == 0)); then
    echo "no files match ${rule%%=*}" >&2
    status=1
    continue
  fi
  for f in "${files[@]}"; do
    while IFS= read -r line; do
      number=${line%%:*}
      text=${line#*:}
      if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]]; then
        target=${BASH_REMATCH[1]}
      elif [[ $text =~ \#[[:space:]]*include[[:space:]]*(\<(n?curses|term)\.h\>) ]]; then
        target=${BASH_REMATCH[1]}
      else
        continue
      fi
      if ! [[ $target =~ ^($allowed) ]]; then
        echo "${f#"$root"/}:$number: $text" >&2
        status=1
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$f" || true)
  done
done
exit $status
