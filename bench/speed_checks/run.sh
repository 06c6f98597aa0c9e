#!/bin/bash
# Speed checks beside R, medians of several runs (5 by default, $RUNS):
#   loop     a 1,000,000-iteration forvalues loop that updates a local
#            (R: the same for loop over a number)
#   col1/col10  generate double c_k = x*k + 1 for k = 1..10 on N observations:
#            the first and the tenth generate, which should cost the same
#            (R: d[[k]] <- x*k + 1 on a list of columns)
#   sort_g   sort g, g = 1,000 groups of N observations (heavy ties)
#            (R: order(g) and both columns put in that order)
#   job      the whole data job of bench/gen_sort/run.sh (sum of its steps)
#
#   bench/speed_checks/run.sh [kelvo-bt] [observations]
#
# Defaults: /work/build-bench/kelvo-bt (or $KELVO_BT) and 10,000,000.
# Needs Rscript ($RSCRIPT) for the R column; build kelvo-bt in Release.
set -eu
BIN=$(readlink -f "${1:-${KELVO_BT:-/work/build-bench/kelvo-bt}}")
N=${2:-10000000}
RUNS=${RUNS:-5}
RSCRIPT=${RSCRIPT:-Rscript}
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$BIN" ] || { echo "kelvo-bt not found: $BIN" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/k.do" <<KDO
timer clear
local s 0
timer on 1
forvalues i = 1/1000000 {
    local s = \`s' + \`i'
}
timer off 1
clear
set obs $N
generate double x = runiform()
forvalues k = 1/10 {
    timer on \`=10 + \`k''
    generate double c\`k' = x*\`k' + 1
    timer off \`=10 + \`k''
}
drop c*
generate double g = floor(runiform() * 1000)
timer on 2
sort g
timer off 2
quietly timer list
display "KT loop " %9.3f r(t1)
display "KT col1 " %9.3f r(t11)
display "KT col10 " %9.3f r(t20)
display "KT sort_g " %9.3f r(t2)
KDO
cat > "$work/r.R" <<RDO
n <- $N
t <- function(k, e) cat("RT", k, sprintf("%.3f", e[["elapsed"]]), "\n")
t("loop", system.time({ s <- 0; for (i in 1:1000000) s <- s + i }))
x <- runif(n)
d <- list()
for (k in 1:10) {
    e <- system.time(d[[k]] <- x*k + 1)
    if (k == 1) t("col1", e)
    if (k == 10) t("col10", e)
}
rm(d); gc()
g <- floor(runif(n) * 1000)
t("sort_g", system.time({ o <- order(g); x <- x[o]; g <- g[o] }))
RDO

declare -A K R
for ((r = 1; r <= RUNS; r++)); do
    "$BIN" -q < "$work/k.do" > "$work/k$r.out" 2>&1 || true
    while read -r _ name v; do K[$name]="${K[$name]:-} $v"; done < <(grep '^KT ' "$work/k$r.out")
    if command -v "$RSCRIPT" > /dev/null 2>&1; then
        "$RSCRIPT" --vanilla "$work/r.R" > "$work/r$r.out" 2>&1 || true
        while read -r _ name v; do R[$name]="${R[$name]:-} $v"; done < <(grep '^RT ' "$work/r$r.out")
    fi
    "$here/../gen_sort/run.sh" "$BIN" "$N" > "$work/job$r.out" 2>&1 || true
    kj=$(awk '$1 ~ /^(fill|generate|replace|sort|save|use|set-obs)$/ { s += $2 } END { printf "%.3f", s }' "$work/job$r.out")
    rj=$(awk '$1 ~ /^(fill|generate|replace|sort|save|use)$/ && $3 ~ /^[0-9.]+$/ { s += $3 } END { printf "%.3f", s }' "$work/job$r.out")
    K[job]="${K[job]:-} $kj"
    R[job]="${R[job]:-} $rj"
    for step in set-obs fill generate replace sort save use; do
        K[$step]="${K[$step]:-} $(awk -v s="$step" '$1 == s { print $2 }' "$work/job$r.out")"
        R[$step]="${R[$step]:-} $(awk -v s="$step" '$1 == s { print $3 }' "$work/job$r.out")"
    done
done

median() { tr ' ' '\n' | grep -E '^[0-9.]+$' | sort -g | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)]; else print "-" }'; }
echo "observations: $N, medians of $RUNS runs; kelvo-bt: $BIN"
printf '%-9s %10s %10s %10s\n' check kelvo_s R_s kelvo/R
for name in loop col1 col10 sort_g set-obs fill generate replace sort save use job; do
    k=$(echo "${K[$name]:-}" | median)
    rr=$(echo "${R[$name]:-}" | median)
    ratio=$(awk -v a="$k" -v b="$rr" 'BEGIN { if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b + 0 > 0) printf "%.2f", a / b; else print "-" }')
    printf '%-9s %10s %10s %10s\n' "$name" "$k" "$rr" "$ratio"
done
