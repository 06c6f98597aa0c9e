#!/bin/bash
# Times merge on an integer key against R's data.table merge:
#   1:1  N master observations with N using observations (keys a random
#        permutation of 1..N on each side);
#   m:1  N master observations with keys drawn from 1..1000 and a using file
#        of 1,000 observations.
# Each case is timed three times (the fastest kept) on each side, twice over: with both files in random key order (Kelvo's merge
# sorts the master and a copy of the using file; data.table merges plain
# tables) and with both already sorted by the key (Kelvo's sorted files;
# data.table's keyed tables). Prints seconds and the ratio Kelvo/R.
#
#   bench/merge/run.sh [kelvo-bt] [observations]
#
# Defaults: ../build-rel/kelvo-bt (or $KELVO_BT) and 1,000,000. Build it in
# Release: cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF
# R needs data.table (Debian: r-cran-data.table).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
BIN=${1:-${KELVO_BT:-$here/../../build-rel/kelvo-bt}}
N=${2:-1000000}
USING_M1=1000
[ -x "$BIN" ] || { echo "kelvo-bt not found: $BIN" >&2; exit 1; }
BIN=$(readlink -f "$BIN")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The same data for both programs, written as text by R and read by each.
Rscript --vanilla - > /dev/null <<EOF2
set.seed(1)
n <- $N
write.csv(data.frame(id = sample.int(n), x = runif(n)), "m11.csv", row.names = FALSE)
write.csv(data.frame(id = sample.int(n), y = runif(n)), "u11.csv", row.names = FALSE)
write.csv(data.frame(id = sample.int($USING_M1, n, replace = TRUE), x = runif(n)), "mm1.csv", row.names = FALSE)
write.csv(data.frame(id = sample.int($USING_M1), y = runif($USING_M1)), "um1.csv", row.names = FALSE)
EOF2

# Kelvo makes the same datasets from the csv files through input.
to_do() {    # csv, dataset name, 1 to sort it by id
    local csv=$1 dta=$2 sorted=$3
    {
        echo "clear"
        echo "input long id double $(head -n 1 "$csv" | cut -d, -f2 | tr -d '"')"
        tail -n +2 "$csv" | tr ',' ' '
        echo "end"
        [ "$sorted" = 1 ] && echo "sort id"
        echo "save $dta, replace"
    } > "$dta.do"
}
for s in 0 1; do
    for f in m11 u11 mm1 um1; do to_do $f.csv ${f}_$s $s; done
done
{
    for f in m11_0 u11_0 mm1_0 um1_0 m11_1 u11_1 mm1_1 um1_1; do echo "quietly do $f.do"; done
} > make.do
"$BIN" -q < make.do > make.out 2>&1 || true

cat > time.do <<EOF2
timer clear
use m11_0, clear
timer on 1
merge 1:1 id using u11_0, noreport
timer off 1
use mm1_0, clear
timer on 2
merge m:1 id using um1_0, noreport
timer off 2
use m11_1, clear
timer on 3
merge 1:1 id using u11_1, noreport
timer off 3
use mm1_1, clear
timer on 4
merge m:1 id using um1_1, noreport
timer off 4
timer list
forvalues k = 1/4 {
    display "KT \`k' " %9.3f r(t\`k')
}
EOF2
# Three runs; each case keeps its fastest (the machine may be shared).
: > time.out
for rep in 1 2 3; do "$BIN" -q < time.do >> time.out 2>&1 || true; done

Rscript --vanilla - > r.out 2>&1 <<'EOF2'
suppressMessages(library(data.table))
m11 <- fread("m11.csv"); u11 <- fread("u11.csv")
mm1 <- fread("mm1.csv"); um1 <- fread("um1.csv")
# Three runs of each case, the fastest kept, as for Kelvo.
t <- function(k, f) {
  best <- Inf
  for (rep in 1:3) { invisible(gc()); best <- min(best, system.time(f())[["elapsed"]]) }
  cat("RT", k, sprintf("%.3f", best), "\n")
}
t(1, function() merge(m11, u11, by = "id", all = TRUE))
t(2, function() merge(mm1, um1, by = "id", all = TRUE))
setkey(m11, id); setkey(u11, id); setkey(mm1, id); setkey(um1, id)
t(3, function() merge(m11, u11, by = "id", all = TRUE))
t(4, function() merge(mm1, um1, by = "id", all = TRUE))
EOF2

labels=("1:1 unsorted" "m:1 unsorted" "1:1 sorted" "m:1 sorted")
echo "observations: $N (m:1 using: $USING_M1)   kelvo-bt: $BIN"
echo "R: $(Rscript --version 2>&1 | head -n 1), data.table $(Rscript -e 'cat(format(packageVersion("data.table")))' 2>/dev/null)"
printf '%-14s %10s %10s %10s\n' case kelvo_s R_s kelvo/R
for k in 1 2 3 4; do
    kt=$(awk -v k="$k" '$1 == "KT" && $2 == k && (m == "" || $3 + 0 < m + 0) { m = $3 } END { print m }' time.out)
    rt=$(awk -v k="$k" '$1 == "RT" && $2 == k { print $3 }' r.out)
    ratio=$(awk -v a="$kt" -v b="$rt" 'BEGIN { if (b + 0 > 0) printf "%.2f", a / b; else print "-" }')
    printf '%-14s %10s %10s %10s\n' "${labels[k-1]}" "${kt:-?}" "${rt:-?}" "$ratio"
done
if grep -q '^r([0-9]' time.out make.out; then
    echo "kelvo-bt reported an error:" >&2
    grep -B3 '^r([0-9]' time.out make.out >&2
fi
