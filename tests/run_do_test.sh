#!/usr/bin/env bash
# run_do_test.sh KELVO CASE.do: runs a behaviour case in a scratch copy of its
# folder (fixtures come along) and compares what the run left behind with
# CASE.log beside the do-file. KELVO_UPDATE_LOGS=1 writes CASE.log instead.
#
# A case normally runs as a batch job, `kelvo-bt -b do CASE.do, nostop` (so
# that one case can show several failures), and what is compared is its batch
# log from the echoed first command on (the start-up lines before it are the
# same in every case; the console cases test them).
# A case whose first line is "*! kelvo-bt ARGS" runs `kelvo-bt ARGS` instead,
# with the do-file as its standard input, and its whole batch log is kept.
#
# The transcript lists every file the run created (its contents under a
# "--- name" line), then standard output and error when they are not empty,
# then the exit status; a binary file (one with a NUL byte) shows only its
# size. Dates, times and the scratch folder are masked.
set -u
kelvo=$1
do_file=$(readlink -f "$2")
expected=${do_file%.do}.log
name=$(basename "$do_file")
base=${name%.do}

scratch=$(readlink -f "$(mktemp -d)")
trap 'rm -rf "$scratch"' EXIT
work=$scratch/run
mkdir "$work"
cp -r "$(dirname "$do_file")"/. "$work"/
cd "$work"
# Preferences recorded by one case must reach neither the user's home nor a
# later case.
export HOME=$scratch/home
mkdir "$HOME"
# The expected logs of the folder's cases are not fixtures.
for f in *.do; do rm -f -- "${f%.do}.log"; done
find . -type f | sort > "$scratch/before"

first=$(head -n 1 "$name")
if [[ $first == '*! kelvo-bt'* ]]; then
  custom=1
  eval "set -- ${first#'*! kelvo-bt'}"
  "$kelvo" "$@" < "$name" > "$scratch/stdout" 2> "$scratch/stderr"
else
  custom=0
  "$kelvo" -b do "$name", nostop < /dev/null > "$scratch/stdout" 2> "$scratch/stderr"
fi
status=$?

mask() {
  sed -E -e 's/[0-9]{1,2} [A-Z][a-z]{2} [0-9]{4}/<date>/g' \
         -e 's/[0-9]{1,2}:[0-9]{2}:[0-9]{2}/<time>/g' \
         -e 's/<date> [0-9]{2}:[0-9]{2}/<date> <time>/g' \
         -e "s#$work#<work>#g"
}

{
  find . -type f | sort | comm -13 "$scratch/before" - | while read -r f; do
    f=${f#./}
    echo "--- $f"
    if [ $custom = 0 ] && [ "$f" = "$base.log" ]; then
      sed -n '/^\. do /,$p' "$f"
    elif ! tr -d '\000' < "$f" | cmp -s - "$f"; then
      echo "(binary, $(wc -c < "$f") bytes)"
    else
      cat "$f"
    fi
  done
  if [ -s "$scratch/stdout" ]; then echo "--- standard output"; cat "$scratch/stdout"; fi
  if [ -s "$scratch/stderr" ]; then echo "--- standard error"; cat "$scratch/stderr"; fi
  echo "--- exit status $status"
} | mask > "$scratch/actual"

if [ "${KELVO_UPDATE_LOGS:-0}" = 1 ]; then
  cp "$scratch/actual" "$expected"
  exit 0
fi
if [ ! -f "$expected" ]; then
  echo "no expected log $expected; the run gave:"
  cat "$scratch/actual"
  exit 1
fi
diff -u "$expected" "$scratch/actual"
