#!/bin/sh
# outside.sh snapshot|compare FILE: the suite's first and last entries. snapshot lists what the
# tests could leave outside their own folders: the top level of the home of whoever runs the
# suite and everything in its cache, config and data folders, and the entries of /tmp named as
# the suite's programs name theirs (Qt names a temporary file after the program). compare lists
# them again and fails, naming each, on anything added, changed or removed since.
# /tmp is shared: while another test run of this project is going on (its scripts/test.sh
# folder, /tmp/tonvale-test.*, is there), what appears in /tmp may be that run's, so changes
# there are then only reported.
set -eu
mode=$1 file=$2
home=${HOME:?}
ours=${TONVALE_TEST_SERVICES:-}
list() {
  find "$home" -mindepth 1 -maxdepth 1 -printf 'home %P\n' 2>/dev/null || true
  for sub in .cache .config .local; do
    [ -d "$home/$sub" ] && find "$home/$sub" -mindepth 1 -printf "home $sub/%P %y %s %T@\n" 2>/dev/null
  done
  find /tmp -mindepth 1 -maxdepth 1 \( -name 'test_*' -o -name 'fuzz_*' -o -name 'glasspane*' -o -name 'tonvale*' \
    -o -name 'tv-*' -o -name 'qt_temp*' -o -name 'QtProject*' \) ! -name 'tonvale-test.*' -printf 'tmp %P\n' 2>/dev/null
  true
}
otherRuns() {
  find /tmp -mindepth 1 -maxdepth 1 -name 'tonvale-test.*' ! -path "${ours:-/nothing}" -printf '%p\n' 2>/dev/null || true
}
case $mode in
snapshot)
  mkdir -p "$(dirname "$file")"
  list | LC_ALL=C sort >"$file"
  otherRuns >"$file.others"
  echo "the tester's home and /tmp before the suite: $(wc -l <"$file") entries in $file"
  ;;
compare)
  [ -f "$file" ] || { echo "no snapshot in $file"; exit 1; }
  after=$(list | LC_ALL=C sort)
  changes=$(printf '%s\n' "$after" | LC_ALL=C diff "$file" - | grep '^[<>]' || true)
  others=$( (cat "$file.others" 2>/dev/null; otherRuns) | sort -u)
  # Kept: under --repeat the clean-up runs again after each repetition of the last test.
  homeChanges=$(printf '%s\n' "$changes" | grep '^[<>] home ' || true)
  tmpChanges=$(printf '%s\n' "$changes" | grep '^[<>] tmp ' || true)
  status=0
  if [ -n "$homeChanges" ]; then
    echo "the suite left the tester's home ($home) changed (< before, > after):"
    printf '%s\n' "$homeChanges"
    status=1
  fi
  if [ -n "$tmpChanges" ]; then
    if [ -n "$others" ]; then
      echo "/tmp changed while other test runs were going on, so the changes may be theirs:"
      printf '%s\n' "$tmpChanges" "other runs:" "$others"
    else
      echo "the suite left /tmp changed (< before, > after):"
      printf '%s\n' "$tmpChanges"
      status=1
    fi
  fi
  if [ "$status" -eq 0 ] && [ -z "$tmpChanges" ]; then
    echo "the tester's home ($home) and /tmp are as the suite found them"
  elif [ "$status" -eq 0 ]; then
    echo "the tester's home ($home) is as the suite found it"
  fi
  exit "$status"
  ;;
*)
  echo "usage: outside.sh snapshot|compare FILE" >&2
  exit 2
  ;;
esac
