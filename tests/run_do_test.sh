#!/usr/bin/env bash
# run_do_test.sh KELVO CASE.do: runs the do-file in kelvo-bt inside a scratch
# folder (with a copy of the case's folder, for fixtures) and compares its log
# with CASE.log. KELVO_UPDATE_LOGS=1 writes the log instead of comparing.
set -u
kelvo=$1
do_file=$(readlink -f "$2")
expected=${do_file%.do}.log
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$do_file")"/. "$work"/
cd "$work"
name=$(basename "$do_file")

# Lines that change from run to run are masked before comparing.
mask() {
  sed -E -e 's/[0-9]{1,2} [A-Z][a-z]{2} [0-9]{4}( [0-9]{2}:[0-9]{2}(:[0-9]{2})?)?/<date>/g' \
         -e "s#$work#<work>#g"
}

"$kelvo" < "$name" > actual.raw 2>&1
echo "exit status $?" >> actual.raw
mask < actual.raw > actual.log

if [ "${KELVO_UPDATE_LOGS:-0}" = 1 ]; then
  cp actual.log "$expected"
  exit 0
fi
if [ ! -f "$expected" ]; then
  echo "no expected log $expected; the run printed:"; cat actual.log; exit 1
fi
diff -u "$expected" actual.log
