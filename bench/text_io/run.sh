#!/usr/bin/env bash
# Delimited text in and out: insheet and outsheet of a CSV of 1,000,000 rows
# and 10 columns (7 numeric, 3 short strings) with a Release kelvo-bt, and
# the same file read and written by R's read.csv / write.csv and by
# data.table's fread / fwrite, all in one run; prints seconds and the ratio
# Kelvo / fread (and Kelvo / fwrite).
#
# Usage: bench/text_io/run.sh [build folder]   (default: build-bench-text)
# KELVO_BENCH_ROWS changes the number of rows. Needs Rscript with data.table.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$repo/build-bench-text}"
rows="${KELVO_BENCH_ROWS:-1000000}"
RSCRIPT=${RSCRIPT:-Rscript}

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF >/dev/null
cmake --build "$build" --target kelvo-bt >/dev/null
BIN="$build/kelvo-bt"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The data, made once by data.table (not timed).
"$RSCRIPT" --vanilla -e "
suppressMessages(library(data.table)); set.seed(1); n <- $rows
d <- data.table(id = seq_len(n), a = round(runif(n) * 1000, 3), b = rnorm(n),
  c = sample(0:100, n, TRUE), d = runif(n), e = round(rnorm(n, 50, 10), 1),
  f = sample(1e6, n, TRUE), s1 = sample(c('alpha', 'beta', 'gamma'), n, TRUE),
  s2 = paste0('k', sample(1000, n, TRUE)), s3 = sample(c('x,y', 'plain', 'q\"q'), n, TRUE))
fwrite(d, '$work/in.csv')"

cat > "$work/k.do" <<DO
timer clear
timer on 1
insheet using "$work/in.csv", clear comma names
timer off 1
timer on 2
outsheet using "$work/k_out.csv", comma replace
timer off 2
timer list
display "KT 1 " %12.3f r(t1)
display "KT 2 " %12.3f r(t2)
display "KN " _N " " c(k)
DO
"$BIN" -q < "$work/k.do" > "$work/k.out" 2>&1 || true
if grep -q '^r([0-9]' "$work/k.out"; then
  echo "kelvo-bt reported an error:" >&2
  grep -B2 '^r([0-9]' "$work/k.out" >&2
fi
kin=$(awk '$1 == "KT" && $2 == 1 { print $3 }' "$work/k.out")
kout=$(awk '$1 == "KT" && $2 == 2 { print $3 }' "$work/k.out")
kn=$(awk '$1 == "KN" { print $2 " rows, " $3 " columns" }' "$work/k.out")

"$RSCRIPT" --vanilla -e "
suppressMessages(library(data.table)); setDTthreads(0)
t <- function(e) unname(system.time(e)['elapsed'])
r1 <- t(d <- read.csv('$work/in.csv', stringsAsFactors = FALSE))
r2 <- t(write.csv(d, '$work/r_out.csv', row.names = FALSE))
f1 <- t(dt <- fread('$work/in.csv'))
f2 <- t(fwrite(dt, '$work/f_out.csv'))
cat(sprintf('RT %.3f %.3f %.3f %.3f %d\n', r1, r2, f1, f2, getDTthreads()))" > "$work/r.out"
read -r _ rin rout fin fout threads < <(grep '^RT' "$work/r.out")

echo "text_io: $rows rows x 10 columns (Kelvo read $kn)"
printf '%-10s %10s %10s %12s %10s\n' step kelvo read.csv fread Kelvo/fread
printf '%-10s %10.3f %10.3f %12.3f %10.2f\n' read "$kin" "$rin" "$fin" "$(echo "$kin / $fin" | bc -l)"
printf '%-10s %10.3f %10.3f %12.3f %10.2f\n' write "$kout" "$rout" "$fout" "$(echo "$kout / $fout" | bc -l)"
echo "(write.csv beside outsheet, fwrite beside outsheet; data.table ran with $threads threads)"
