#!/bin/bash
# Times correlate of 20 variables over 10,000,000 observations and a Breslow
# cox on 1,000,000 observations in Kelvo, and the same work in R (cor and
# survival::coxph) in the same run; prints seconds and the ratio Kelvo/R.
#
#   bench/correlate_cox/run.sh [kelvo-bt] [correlate obs] [cox obs]
#
# Defaults: /work/build-bench/kelvo-bt (or $KELVO_BT), 10,000,000 and
# 1,000,000. Build kelvo-bt in Release for meaningful numbers. R (with the
# survival package) is optional; $RSCRIPT names another Rscript.
set -eu
BIN=${1:-${KELVO_BT:-/work/build-bench/kelvo-bt}}
NC=${2:-10000000}
NX=${3:-1000000}
RSCRIPT=${RSCRIPT:-Rscript}
[ -x "$BIN" ] || { echo "kelvo-bt not found: $BIN" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
    echo "set obs $NC"
    echo "set seed 12345"
    for k in $(seq 1 20); do echo "generate double v$k = invnormal(runiform()) + _n / $NC * $k"; done
    echo "timer clear"
    echo "timer on 1"
    echo "quietly correlate v1-v20"
    echo "timer off 1"
    echo "clear"
    echo "set obs $NX"
    echo "generate double x1 = invnormal(runiform())"
    echo "generate double x2 = runiform() < .4"
    echo "generate double t = ceil(-ln(runiform()) * exp(-.5 * x1 + .7 * x2) * 50)"
    echo "generate double d = runiform() < .8"
    echo "timer on 2"
    echo "quietly cox t x1 x2, dead(d)"
    echo "timer off 2"
    echo "timer list"
    echo 'display "KT 1 " %12.3f r(t1)'
    echo 'display "KT 2 " %12.3f r(t2)'
} > "$work/k.do"
"$BIN" -q < "$work/k.do" > "$work/k.out" 2>&1 || true
if grep -q '^r([0-9]' "$work/k.out"; then
    echo "kelvo-bt reported an error:" >&2
    grep -B2 '^r([0-9]' "$work/k.out" >&2
fi
k1=$(awk '$1 == "KT" && $2 == 1 { print $3 }' "$work/k.out")
k2=$(awk '$1 == "KT" && $2 == 2 { print $3 }' "$work/k.out")

r1=""; r2=""
if command -v "$RSCRIPT" >/dev/null 2>&1; then
    cat > "$work/r.R" <<RCODE
suppressMessages(library(survival))
set.seed(12345)
n <- $NC
m <- sapply(1:20, function(k) rnorm(n) + (1:n) / n * k)
cat("RT 1", system.time(cor(m))[["elapsed"]], "\n")
rm(m); invisible(gc())
n <- $NX
x1 <- rnorm(n); x2 <- as.numeric(runif(n) < .4)
t <- ceiling(-log(runif(n)) * exp(-.5 * x1 + .7 * x2) * 50)
d <- as.numeric(runif(n) < .8)
cat("RT 2", system.time(coxph(Surv(t, d) ~ x1 + x2, ties = "breslow"))[["elapsed"]], "\n")
RCODE
    "$RSCRIPT" "$work/r.R" > "$work/r.out" 2>&1 || true
    r1=$(awk '$1 == "RT" && $2 == 1 { print $3 }' "$work/r.out")
    r2=$(awk '$1 == "RT" && $2 == 2 { print $3 }' "$work/r.out")
else
    echo "(R not found: the R column is skipped)"
fi

printf "%-40s %10s %10s %8s\n" step "Kelvo s" "R s" ratio
row() {
    local ratio="-"
    if [ -n "$3" ] && [ -n "$2" ]; then ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'); fi
    printf "%-40s %10s %10s %8s\n" "$1" "${2:--}" "${3:--}" "$ratio"
}
row "correlate, 20 variables x $NC obs" "$k1" "$r1"
row "cox breslow, 2 covariates, $NX obs" "$k2" "$r2"
