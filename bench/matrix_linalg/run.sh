#!/bin/bash
# Times a symmetric inverse, a Cholesky factor and a singular value
# decomposition in Kelvo and in R in the same run and prints the ratio
# Kelvo/R for each.
#
#   bench/matrix_linalg/run.sh [kelvo-bt] [order]
#
# Defaults: /work/build-bench/kelvo-bt (or $KELVO_BT) and order 500. The
# matrix is S = X'X + n I with X uniform, so it is positive definite. The
# svd subcommand refuses a matrix with matsize columns or more, so it runs
# on the leading block of S as large as matsize allows (order matsize - 1)
# in both programs; its size is printed. Build kelvo-bt in Release:
#   cmake -S . -B ../build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF
#   ninja -C ../build-bench kelvo-bt
# R (optional; $RSCRIPT names another Rscript) is the speed reference.
set -eu
BIN=${1:-${KELVO_BT:-/work/build-bench/kelvo-bt}}
N=${2:-500}
[ -x "$BIN" ] || { echo "kelvo-bt not found: $BIN" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/k.do" <<KDO
set seed 12345
matrix X = matuniform($N, $N)
matrix S = X'*X + $N*I($N)
local m = min($N, c(matsize) - 1)
matrix B = S[1..\`m', 1..\`m']
timer clear
timer on 1
matrix Si = invsym(S)
timer off 1
timer on 2
matrix L = cholesky(S)
timer off 2
timer on 3
matrix svd U w V = B
timer off 3
timer list
display "KT 1 " %12.4f r(t1)
display "KT 2 " %12.4f r(t2)
display "KT 3 " %12.4f r(t3)
display "KM " \`m'
KDO
"$BIN" -q < "$work/k.do" > "$work/k.out" 2>&1 || true
if grep -q '^r([0-9]' "$work/k.out"; then
    echo "kelvo-bt reported an error:" >&2
    grep -B3 '^r([0-9]' "$work/k.out" >&2
fi
declare -A kt rt
for k in 1 2 3; do kt[$k]=$(awk -v k="$k" '$1 == "KT" && $2 == k { print $3 }' "$work/k.out"); done
m=$(awk '$1 == "KM" { print $2 }' "$work/k.out")

RSCRIPT=${RSCRIPT:-Rscript}
have_r=0
if command -v "$RSCRIPT" > /dev/null 2>&1; then
    have_r=1
    cat > "$work/r.R" <<RSRC
set.seed(12345)
n <- $N; m <- ${m:-99}
X <- matrix(runif(n * n), n)
S <- crossprod(X) + n * diag(n)
B <- S[1:m, 1:m]
# Each R step is repeated and averaged: one run is near the clock's tick.
reps <- 20
tm <- function(k, e) cat("RT", k, sprintf("%.4f", e[["elapsed"]] / reps), "\n")
tm(1, system.time(for (r in 1:reps) Si <- chol2inv(chol(S))))
tm(2, system.time(for (r in 1:reps) L <- t(chol(S))))
tm(3, system.time(for (r in 1:reps) s <- svd(B)))
RSRC
    "$RSCRIPT" --vanilla "$work/r.R" > "$work/r.out" 2>&1 || true
    for k in 1 2 3; do rt[$k]=$(awk -v k="$k" '$1 == "RT" && $2 == k { print $3 }' "$work/r.out"); done
fi

echo "order: $N   svd order: ${m:-?}"
echo "kelvo-bt: $BIN"
[ "$have_r" = 1 ] && echo "R: $("$RSCRIPT" --version 2>&1 | head -n 1)" || echo "R: not installed, R columns skipped"
printf '%-9s %10s %10s %10s\n' step kelvo_s R_s kelvo/R
labels=(invsym cholesky svd)
for k in 1 2 3; do
    a=${kt[$k]:-?}
    b=${rt[$k]:-}
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN {
        if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b + 0 > 0) printf "%.2f", a / b; else print "-" }')
    printf '%-9s %10s %10s %10s\n' "${labels[k-1]}" "$a" "${b:--}" "$ratio"
done
