#!/usr/bin/env bash
# Dataset-file throughput: saves and then uses 10,000,000 observations of 10
# double variables with a Release build of kelvo-bt, and sets the rates
# beside the disk's own speed for the same file (cp of it, then fsync, as
# save also syncs its file; and a plain read of it, for use).
#
# Usage: bench/dta_io/run.sh [build folder]   (default: build-bench-dta)
# KELVO_BENCH_OBS changes the number of observations; KELVO_BENCH_DIR the
# folder the files are written in (default: the build folder, so the disk
# measured is the one the build lives on, not a memory file system).
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$repo/build-bench-dta}"
obs="${KELVO_BENCH_OBS:-10000000}"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF >/dev/null
cmake --build "$build" --target kelvo-bt >/dev/null

mkdir -p "${KELVO_BENCH_DIR:-$build}"
work="$(mktemp -d "${KELVO_BENCH_DIR:-$build}/dta_io.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

now() { date +%s.%N; }
# Timestamps are taken by the running kelvo-bt through its shell escape, so
# each rate covers the command alone, not start-up or the data's creation.
cat > bench.do <<DO
set obs $obs
generate double x1 = _n + 0.5
generate double x2 = _n * 1.25
generate double x3 = -_n
generate double x4 = _n / 7
generate double x5 = 1 / _n
generate double x6 = _n * _n
generate double x7 = _n - 0.25
generate double x8 = _n * 3
generate double x9 = 2 * _n + 1
generate double x10 = _n / 3
!date +%s.%N > t_save0
save big.dta, replace
!date +%s.%N > t_save1
drop _all
!date +%s.%N > t_use0
use big.dta, clear
!date +%s.%N > t_use1
assert _N == $obs
assert x10[_N] == $obs / 3 & x6[_N] == $obs * $obs
DO
"$build/kelvo-bt" -q < bench.do > bench.log 2>&1 || { cat bench.log; exit 1; }
if grep -q '^r([0-9]*);' bench.log; then cat bench.log; exit 1; fi

bytes=$(stat -c %s big.dta)
t0=$(now); cp big.dta copy.dta; sync copy.dta; t1=$(now)
t2=$(now); cat big.dta > /dev/null; t3=$(now)

awk -v b="$bytes" -v n="$obs" \
    -v s0="$(cat t_save0)" -v s1="$(cat t_save1)" -v u0="$(cat t_use0)" -v u1="$(cat t_use1)" \
    -v c0="$t0" -v c1="$t1" -v r0="$t2" -v r1="$t3" 'BEGIN {
  mb = b / 1e6
  save = s1 - s0; use = u1 - u0; cp = c1 - c0; rd = r1 - r0
  printf "file: %d observations x 10 doubles, %.1f MB\n", n, mb
  printf "save        %7.3f s  %8.1f MB/s  (%.2f of cp)\n", save, mb / save, cp / save
  printf "use         %7.3f s  %8.1f MB/s  (%.2f of cp, %.2f of a read)\n", use, mb / use, cp / use, rd / use
  printf "cp + fsync  %7.3f s  %8.1f MB/s\n", cp, mb / cp
  printf "read (cat)  %7.3f s  %8.1f MB/s\n", rd, mb / rd
}'
