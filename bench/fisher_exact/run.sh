#!/bin/bash
# Times Fisher's exact test of a 4 x 5 table (N = 105) and a 5 x 5 table
# (N = 75) in Kelvo (tabulate, exact) and in R (fisher.test) in the same
# run; prints seconds and the ratio Kelvo/R.
#
#   bench/fisher_exact/run.sh [kelvo-bt]
#
# Default: /work/build-bench/kelvo-bt (or $KELVO_BT). Build kelvo-bt in
# Release for meaningful numbers; $RSCRIPT names another Rscript.
set -eu
BIN=${1:-${KELVO_BT:-/work/build-bench/kelvo-bt}}
RSCRIPT=${RSCRIPT:-Rscript}
[ -x "$BIN" ] || { echo "kelvo-bt not found: $BIN" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
T1="8 5 3 2 6 3 7 6 4 2 2 4 9 6 3 5 2 3 8 7"
T2="3 1 4 5 2 2 6 1 3 4 5 2 2 3 1 1 4 3 2 6 4 2 3 1 3"
table() {  # rows cols counts...
    local r=$1 c=$2 k=0; shift 2
    echo "clear"
    echo "input a b n"
    for v in "$@"; do echo "$((k / c + 1)) $((k % c + 1)) $v"; k=$((k + 1)); done
    echo "end"
}
{
    table 4 5 $T1
    echo "timer clear"
    echo "timer on 1"
    echo "quietly tabulate a b [fweight=n], exact nolog"
    echo "timer off 1"
    echo 'display "KP 1 " %20.15g r(p_exact)'
    table 5 5 $T2
    echo "timer on 2"
    echo "quietly tabulate a b [fweight=n], exact nolog"
    echo "timer off 2"
    echo 'display "KP 2 " %20.15g r(p_exact)'
    echo "timer list"
    echo 'display "KT 1 " %12.3f r(t1)'
    echo 'display "KT 2 " %12.3f r(t2)'
} > "$work/k.do"
"$BIN" -q < "$work/k.do" > "$work/k.out" 2>&1 || true
k1=$(awk '$1 == "KT" && $2 == 1 { print $3 }' "$work/k.out")
k2=$(awk '$1 == "KT" && $2 == 2 { print $3 }' "$work/k.out")
p1=$(awk '$1 == "KP" && $2 == 1 { print $3 }' "$work/k.out")
p2=$(awk '$1 == "KP" && $2 == 2 { print $3 }' "$work/k.out")
r1=""; r2=""
if command -v "$RSCRIPT" >/dev/null 2>&1; then
    cat > "$work/r.R" <<RCODE
t1 <- matrix(c(${T1// /,}), 4, byrow = TRUE)
t2 <- matrix(c(${T2// /,}), 5, byrow = TRUE)
cat("RT 1", system.time(p <- fisher.test(t1, workspace = 2e8)\$p.value)[["elapsed"]], p, "\n")
cat("RT 2", system.time(p <- fisher.test(t2, workspace = 2e8)\$p.value)[["elapsed"]], p, "\n")
RCODE
    "$RSCRIPT" "$work/r.R" > "$work/r.out" 2>&1 || true
    r1=$(awk '$1 == "RT" && $2 == 1 { print $3 }' "$work/r.out")
    r2=$(awk '$1 == "RT" && $2 == 2 { print $3 }' "$work/r.out")
    echo "p (Kelvo / R): $p1 / $(awk '$2 == 1 { print $4 }' "$work/r.out"), $p2 / $(awk '$2 == 2 { print $4 }' "$work/r.out")"
fi
printf "%-30s %10s %10s %8s\n" table "Kelvo s" "R s" ratio
row() {
    local ratio="-"
    if [ -n "$3" ] && [ -n "$2" ]; then ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'); fi
    printf "%-30s %10s %10s %8s\n" "$1" "${2:--}" "${3:--}" "$ratio"
}
row "4 x 5, N = 105" "$k1" "$r1"
row "5 x 5, N = 75" "$k2" "$r2"
