#!/usr/bin/env bash
# Shell completion in a real bash: the script quarnel prints is loaded as a user's shell
# loads it, and the completion function is asked what it offers for partly typed lines.
#
#   completion_test.sh QUARNEL_BINARY
set -u -o pipefail

quarnel=$1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# shellcheck disable=SC1090
source <("$quarnel" completion bash) || fail "the bash script does not load"
complete -p quarnel >/dev/null 2>&1 || fail "no completion registered for quarnel"

# offered WORD...: what _quarnel offers for the line made of the words, the last one the
# word being completed.
offered() {
  COMP_WORDS=(quarnel "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _quarnel
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {
  local want=$1
  shift
  local got
  got=$(offered "$@")
  [[ $got == "$want" ]] || fail "for 'quarnel $*' expected '$want', got '$got'"
}

expect "nearest new " ne
expect "nearest " nea
expect "sector sectors " sec
expect "analyse " an
expect "completion " compl
expect "--all --avoid --avoid-hazards " path 1 --a
expect "--all --avoid --avoid-hazards " --db ALPHA path 1 --a
expect "--class --count " nearest 1 --c
expect "--csv " export --cs
expect "--db " path --d
expect "--version " --v
all=$(offered "")
for command in catalogue stats analyse sectors sector path nearest deadends export import map help completion; do
  [[ " $all " == *" $command "* ]] || fail "'$command' is not offered as a command: $all"
done
# After a command, a word that is no option is a file: bash's own completion takes over.
COMP_WORDS=(quarnel analyse "")
COMP_CWORD=2
COMPREPLY=()
_quarnel
((${#COMPREPLY[@]} == 0)) || fail "analyse offers ${COMPREPLY[*]} where a log name belongs"

for shell in zsh fish; do
  script=$("$quarnel" completion "$shell") || fail "no $shell script"
  for word in nearest avoid unexplored warps; do
    [[ $script == *"$word"* ]] || fail "the $shell script lacks $word"
  done
  if command -v "$shell" >/dev/null; then
    "$shell" -n <(echo "$script") || fail "the $shell script does not parse"
  fi
done

if ((failures > 0)); then
  echo "$failures failures"
  exit 1
fi
echo "completion: all passed"
