#!/usr/bin/env bash
# Value labels grown one entry per command: `label define big # "text", add`
# run N times (default 65,536, the most entries a label holds) and N/4 times
# with a Release build of kelvo-bt. Prints the seconds of each run and their
# ratio: a cost per addition that does not grow with the label gives about 4.
#
# Usage: bench/label_add/run.sh [build folder]   (default: build-bench-label)
# KELVO_BENCH_N changes N.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$repo/build-bench-label}"
n="${KELVO_BENCH_N:-65536}"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF >/dev/null
cmake --build "$build" --target kelvo-bt >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# One do-file per size; the times are taken by kelvo-bt through its shell
# escape, so they cover the additions alone.
make_do() {
  local count=$1 file=$2
  {
    echo 'clear'
    echo '!date +%s.%N > t0'
    awk -v c="$count" 'BEGIN { for (i = 1; i <= c; i++) printf "label define big %d \"label text %d\", add\n", i, i }'
    echo '!date +%s.%N > t1'
    echo 'quietly label list big'
    echo "assert r(k) == $count"
  } > "$file"
}

run() {
  local count=$1
  make_do "$count" "add_$count.do"
  "$build/kelvo-bt" -q < "add_$count.do" > "add_$count.log" 2>&1 || { tail -20 "add_$count.log"; exit 1; }
  if grep -q '^r([0-9]*);' "add_$count.log"; then grep -B3 '^r(' "add_$count.log" | head; exit 1; fi
  awk -v a="$(cat t0)" -v b="$(cat t1)" 'BEGIN { printf "%.3f", b - a }'
}

small=$((n / 4))
t_small=$(run "$small")
t_big=$(run "$n")
awk -v n="$n" -v s="$small" -v ts="$t_small" -v tb="$t_big" 'BEGIN {
  printf "label define ..., add: %d additions %.3f s (%.2f us each)\n", s, ts, 1e6 * ts / s
  printf "label define ..., add: %d additions %.3f s (%.2f us each)\n", n, tb, 1e6 * tb / n
  printf "ratio %d/%d additions: %.2f (4 = linear, 16 = quadratic)\n", n, s, (ts > 0 ? tb / ts : 0)
}'
