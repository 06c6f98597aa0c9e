#!/usr/bin/env bash
# run_break_test.sh KELVO: SIGINT while a command runs stops that command
# with --Break-- and r(1), and the program goes on with the next line: a
# long command, and a loop whose passes run from its kept lines.
set -u
kelvo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work
fail=0

# break_case NAME FIRST-LINES: runs them, then `display "still here"`,
# sending SIGINT while the first lines run.
break_case() {
    local name=$1 lines=$2
    { printf '%s\ndisplay "still here"\n' "$lines"; sleep 4; } | "$kelvo" -q > "$name.txt" 2>&1 &
    local pid=$!
    sleep 1.5
    # $! is the pipeline's last member, the program itself.
    kill -INT $pid
    # A Break that is not seen leaves the program running: stop it.
    for ((t = 0; t < 200; t++)); do
        kill -0 $pid 2> /dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2> /dev/null && kill -KILL $pid
    wait $pid
    local status=$? bad=0
    grep -q -- '--Break--' "$name.txt" || bad=1
    grep -q '^r(1);' "$name.txt" || bad=1
    grep -q '^still here' "$name.txt" || bad=1
    [[ $status == 0 ]] || bad=1
    if [[ $bad != 0 ]]; then
        echo "$name: status $status"
        cat "$name.txt"
        fail=1
    fi
}

break_case sleep 'sleep 60000'
break_case loop 'local s 0
forvalues i = 1/1000000000 {
    local s = `s'"'"' + `i'"'"'
}'
exit $fail
