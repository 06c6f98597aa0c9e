#!/usr/bin/env bash
# run_break_test.sh KELVO: SIGINT while a command runs stops that command
# with --Break-- and r(1), and the program goes on with the next line.
set -u
kelvo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work
{ printf 'sleep 60000\ndisplay "still here"\n'; sleep 4; } | "$kelvo" -q > out.txt 2>&1 &
pid=$!
sleep 1.5
# $! is the pipeline's last member, the program itself.
kill -INT $pid
wait $pid
status=$?
fail=0
grep -q -- '--Break--' out.txt || fail=1
grep -q '^r(1);' out.txt || fail=1
grep -q '^still here' out.txt || fail=1
[[ $status == 0 ]] || fail=1
[[ $fail == 0 ]] || { echo "status $status"; cat out.txt; }
exit $fail
