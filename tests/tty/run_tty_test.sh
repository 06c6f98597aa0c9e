#!/usr/bin/env bash
# run_tty_test.sh KELVO: runs kelvo-bt in a real pseudo-terminal (tmux, 80x25,
# TERM=xterm), types keys with send-keys and reads the screen with
# capture-pane. Each case starts a fresh program; the first failing check
# prints the screen and fails the test. Without tmux the test is skipped
# (exit 77).
set -u
kelvo=$(readlink -f "$1")
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed"; exit 77; }

scratch=$(mktemp -d)
# Each case runs on its own server socket.
n=0
sock="kelvo-tty-$$-$n"
T() { tmux -L "$sock" "$@"; }
trap 'T kill-server 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir "$scratch/home"
: > "$scratch/tab-probe.txt"

start() {
  T kill-server 2>/dev/null
  n=$((n + 1))
  sock="kelvo-tty-$$-$n"
  T -f /dev/null new-session -d -s k -x 80 -y 25 \
    "cd '$scratch' && HOME='$scratch/home' TERM=xterm '$kelvo' -q"
  wait_for '^\.$' "the first prompt"
}
screen() { T capture-pane -p -S - -t k; }
# Waits up to 5 s for a screen line matching the extended regex.
wait_for() {
  for _ in $(seq 50); do
    screen 2>/dev/null | grep -Eq -- "$1" && return 0
    sleep 0.1
  done
  fail "$2: no line matching /$1/"
}
# Waits up to 5 s for count lines matching the extended regex.
wait_count() {
  for _ in $(seq 50); do
    [ "$(screen 2>/dev/null | grep -Ec -- "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$3: not $2 lines matching /$1/"
}
fail() {
  echo "FAIL ($case): $1"
  echo "--- screen"
  screen
  exit 1
}
keys() { T send-keys -t k "$@"; }

case="prompt and plain command"
start
keys 'display 2+2' Enter
wait_for '^4$' "the result"
wait_for '^\.$' "the next prompt"

case="long line wraps onto continuation rows"
start
long=$(printf 'x%.0s' $(seq 1 90))
keys "display \"$long\""
# 77 characters fit the first row after the prompt; the rest follow "> ".
first="display \"$(printf 'x%.0s' $(seq 1 68))"
wait_for "^\. ${first}\$" "the first row of 77 characters"
wait_for "^> $(printf 'x%.0s' $(seq 1 22))\"\$" "the continuation row"
keys Enter
wait_for "^$(printf 'x%.0s' $(seq 1 79))\$" "the wrapped result"

case="up arrow recalls the last command"
start
keys 'display 40+2' Enter
wait_for '^42$' "the first run"
keys Up
wait_for '^\. display 40\+2$' "the recalled line"
keys Enter
wait_count '^42$' 2 "the recalled command running again"
keys 'display 1' Enter 'display 2' Enter
wait_for '^2$' "two more commands"
keys Up Up
wait_for '^\. display 1$' "the second most recent command"
keys Down
wait_for '^\. display 2$' "back to the most recent command"

case="editing keys: overwrite, insert mode, backspace, page up and down"
start
keys 'display 123' Left Left 9 Enter
wait_for '^193$' "typing over the 2"
keys 'display 15' Left C-e 2 Enter
wait_for '^125$' "inserting after Ctrl-E"
# At the end Backspace first steps onto the last character, then erases it.
keys 'display 77x' BSpace BSpace Enter
wait_for '^77$' "the x erased by the second Backspace"
keys PPage PPage PPage NPage NPage Enter
wait_count '^77$' 2 "page up three times, down twice: the most recent command"
keys PPage NPage 'display 6' Enter
wait_for '^6$' "page down from the most recent command empties the line"
keys 'display 4' C-u 'display 8' Enter
wait_for '^8$' "Ctrl-U erased the line"

case="F-key macro ending in ; runs at once"
start
keys 'global F3 display 7*6\;' Enter
wait_for '^\.$' "the prompt after global"
keys F3
wait_for '^42$' "the macro's command ran without Enter"

case="--more-- pauses and continues"
start
keys 'set more on' Enter 'set obs 60' Enter 'generate x = _n' Enter 'list x, noobs' Enter
wait_for '^--more--$' "the pause"
screen | grep -q '^ *| *25 |' && fail "listing went on past the page"
keys Space
wait_for '^ *\| *30 \|' "the next page"
keys q
wait_for '^--Break--$' "q stops the listing"
wait_for '^r\(1\);$' "with return code 1"

case="resize changes the wrap width"
start
T resize-window -t k -x 60 -y 20
sleep 0.3
keys 'display "'"$(printf 'y%.0s' $(seq 1 60))"'"'
# 60 columns leave 57 characters a row.
wait_for "^\. display \"$(printf 'y%.0s' $(seq 1 48))\$" "a first row of 57 characters"
keys Enter
wait_for "^$(printf 'y%.0s' $(seq 1 59))\$" "results 59 columns wide"

case="shell escape gets the terminal, then editing works again"
start
keys 'shell echo from-the-shell' Enter
wait_for '^from-the-shell$' "the command's output"
keys 'display 3+3' Enter
wait_for '^6$' "a command after the shell"
keys Up Enter
wait_count '^6$' 2 "the up arrow recalling after the shell"

case="set conren colours results"
start
keys 'set conren result <27> [ 3 1 m' Enter 'set conren reset <27> [ 0 m' Enter 'display 5*5' Enter
wait_for '^25$' "the result"
T capture-pane -e -p -t k | grep -q $'^\e\\[31m25' || fail "the result is not in the result rendition"

case="debug term shows the key table read from termcap"
start
keys 'set more off' Enter 'debug term' Enter
wait_for '^nokbrd=0$' "the keyboard in use"
wait_for '^cols=80 lines=25 edit=1$' "the size and editing flag"
wait_for '^328 \|<27> O A \|$' "the cursor-up key of xterm"

case="Tab completes variable names and quoted paths"
start
keys 'set obs 1' Enter 'generate height = 7' Enter 'generate weight = 3' Enter
wait_for '^\. generate weight = 3$' "the variables made"
# A unique prefix is finished with a blank; an ambiguous one stops at the
# common prefix.
keys 'display hei' Tab
wait_for '^\. display height ?$' "the unique name finished"
keys '+ w' Tab Enter
wait_for '^10$' "the completed line running"
keys 'display e' Tab
wait_for '^\. display e$' "no variable begins with e"
keys C-u 'display "tab-pr' Tab
wait_for '^\. display "tab-probe\.txt"$' "the file name and its closing quote"
keys Enter
wait_for '^tab-probe\.txt$' "the completed string"

case="Ctrl-C breaks the running command, not the program"
start
keys 'sleep 30000' Enter
sleep 0.5
keys C-c
wait_for '--Break--$' "the break"
wait_for '^r\(1\);$' "the break's return code"
keys 'display 6*7' Enter
wait_for '^42$' "a command after the break"

echo "all terminal cases passed"
