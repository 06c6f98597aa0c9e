#!/bin/bash
# Times generate of string functions over many observations in Kelvo and the
# same work in R (a speed reference), and prints the ratio Kelvo/R per step.
#
#   bench/str_gen/run.sh [kelvo-bt] [observations]
#
# Defaults: /work/build-bench/kelvo-bt (or $KELVO_BT) and 1,000,000. Build
# kelvo-bt in Release for meaningful numbers:
#   cmake -S . -B ../build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF
#   ninja -C ../build-bench kelvo-bt
# R is optional (skipped with a note when absent; $RSCRIPT names another).
# Each Kelvo step is one command between `timer on k` / `timer off k`; each R
# step is system.time() of the matching vector operation.
set -eu
BIN=${1:-${KELVO_BT:-/work/build-bench/kelvo-bt}}
N=${2:-1000000}
[ -x "$BIN" ] || { echo "kelvo-bt not found: $BIN" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

labels=(substr upper strpos subinstr regexm ustrlen)
kcmds=(
    'generate t1 = substr(s, 3, 5)'
    'generate t2 = upper(s)'
    'generate t3 = strpos(s, "9 ")'
    'generate t4 = subinstr(s, "o", "0", .)'
    'generate t5 = regexm(s, "[0-9]+9 ")'
    'generate t6 = ustrlen(s)'
)
rcmds=(
    't1 <- substr(s, 3, 7)'
    't2 <- toupper(s)'
    't3 <- regexpr("9 ", s, fixed = TRUE)'
    't4 <- gsub("o", "0", s, fixed = TRUE)'
    't5 <- grepl("[0-9]+9 ", s)'
    't6 <- nchar(s, type = "chars")'
)
nsteps=${#labels[@]}

{
    echo "set obs $N"
    echo 'generate s = "id" + string(_n) + " of the words"'
    echo "timer clear"
    for ((k = 1; k <= nsteps; k++)); do
        echo "timer on $k"
        echo "${kcmds[k-1]}"
        echo "timer off $k"
    done
    echo "timer list"
    for ((k = 1; k <= nsteps; k++)); do echo "display \"KT $k \" %12.3f r(t$k)"; done
} > "$work/k.do"
"$BIN" -q < "$work/k.do" > "$work/k.out" 2>&1 || true
if grep -q '^r([0-9]' "$work/k.out"; then
    echo "kelvo-bt reported an error:" >&2
    grep -B2 '^r([0-9]' "$work/k.out" >&2
fi
declare -A ktime rtime
for ((k = 1; k <= nsteps; k++)); do
    ktime[$k]=$(awk -v k="$k" '$1 == "KT" && $2 == k { print $3 }' "$work/k.out")
done

have_r=0
RSCRIPT=${RSCRIPT:-Rscript}
if command -v "$RSCRIPT" > /dev/null 2>&1; then
    have_r=1
    {
        echo "n <- $N"
        echo 's <- paste0("id", seq_len(n), " of the words")'
        for ((k = 1; k <= nsteps; k++)); do
            echo "invisible(gc()); e <- system.time({ ${rcmds[k-1]} })"
            echo "cat(\"RT $k\", sprintf(\"%.3f\", e[[\"elapsed\"]]), \"\\n\")"
        done
    } > "$work/r.R"
    "$RSCRIPT" --vanilla "$work/r.R" > "$work/r.out" 2>&1 || true
    for ((k = 1; k <= nsteps; k++)); do
        rtime[$k]=$(awk -v k="$k" '$1 == "RT" && $2 == k { print $3 }' "$work/r.out")
    done
fi

echo "observations: $N"
echo "kelvo-bt: $BIN"
[ "$have_r" = 1 ] && echo "R: $("$RSCRIPT" --version 2>&1 | head -n 1)" || echo "R: not installed, R columns skipped"
printf '%-9s %10s %10s %10s\n' step kelvo_s R_s kelvo/R
for ((k = 1; k <= nsteps; k++)); do
    kt=${ktime[$k]:-?}
    rt=${rtime[$k]:-}
    ratio=$(awk -v a="$kt" -v b="$rt" 'BEGIN {
        if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b + 0 > 0) printf "%.2f", a / b; else print "-" }')
    printf '%-9s %10s %10s %10s\n' "${labels[k-1]}" "$kt" "${rt:--}" "$ratio"
done
