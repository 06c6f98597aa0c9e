#!/bin/bash
# Times summarize of 10 variables and a two-way tabulate in Kelvo and does
# the same work in R (colMeans/sd, table()) and data.table in the same run,
# printing seconds and the ratio Kelvo/R.
#
#   bench/stats/run.sh [kelvo-bt] [observations]
#
# Defaults: build-rel/kelvo-bt (or $KELVO_BT) and 10,000,000. Build Release:
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF
# The two-way table is 100 row levels by 20 column levels: a two-way table
# holds at most 20 distinct column values.
set -eu
BIN=${1:-${KELVO_BT:-build-rel/kelvo-bt}}
N=${2:-10000000}
[ -x "$BIN" ] || { echo "kelvo-bt not found: $BIN" >&2; exit 1; }
BIN=$(readlink -f "$BIN")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
{
    echo "set obs $N"
    for k in 0 1 2 3 4 5 6 7 8 9; do echo "generate double v$k = mod(_n*(7919+$k), 10000019)/10000019"; done
    echo "generate r = mod(_n*31, 100)"
    echo "generate c = mod(_n*17, 20)"
    echo "timer clear"
    echo "timer on 1"
    echo "quietly summarize v0-v9"
    echo "timer off 1"
    echo "timer on 2"
    echo "quietly tabulate r c"
    echo "timer off 2"
    echo "timer list"
} > bench.do
"$BIN" -b do bench.do >/dev/null 2>&1 || true
ks=$(grep -E '^ +1:' bench.log | awk '{print $2}')
kt=$(grep -E '^ +2:' bench.log | awk '{print $2}')
echo "Kelvo  summarize ${ks}s  tabulate ${kt}s"
if command -v Rscript >/dev/null; then
    Rscript - "$N" "$ks" "$kt" <<'RS'
a <- commandArgs(TRUE); n <- as.numeric(a[1]); ks <- as.numeric(a[2]); kt <- as.numeric(a[3])
i <- seq_len(n)
d <- as.data.frame(lapply(0:9, function(k) ((i * (7919 + k)) %% 10000019) / 10000019))
r <- (i * 31) %% 100; cc <- (i * 17) %% 20
invisible(gc())
s <- system.time({ colMeans(d); sapply(d, sd); sapply(d, range) })[["elapsed"]]
t <- system.time(table(r, cc))[["elapsed"]]
cat(sprintf("R      summarize %.3fs  tabulate %.3fs   ratio Kelvo/R %.2f %.2f\n", s, t, ks / s, kt / t))
if (requireNamespace("data.table", quietly = TRUE)) {
  library(data.table)
  dt <- as.data.table(d); dt[, r := r]; dt[, cc := cc]
  s2 <- system.time(dt[, c(lapply(.SD, mean), lapply(.SD, sd)), .SDcols = 1:10])[["elapsed"]]
  t2 <- system.time(dt[, .N, by = .(r, cc)])[["elapsed"]]
  cat(sprintf("data.table summarize %.3fs  tabulate %.3fs   ratio Kelvo/data.table %.2f %.2f\n", s2, t2, ks / s2, kt / t2))
}
RS
fi
