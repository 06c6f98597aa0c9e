#!/bin/sh
# Times generate, replace and sort on a large dataset and reports each step's
# wall time (from set rmsg) and the process's peak resident memory after it.
#
#   bench/gen_sort/run.sh [kelvo-bt] [observations]
#
# Build kelvo-bt in Release for meaningful numbers. x comes from runiform()
# when the evaluator has it, else from a deterministic scrambled fill.
set -eu
BIN=${1:-build/kelvo-bt}
N=${2:-10000000}
command -v /usr/bin/time >/dev/null 2>&1 || { echo "needs /usr/bin/time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if printf 'set obs 2\ngenerate x = runiform()\n' | "$BIN" -q 2>&1 | grep -q 'r(9'; then
    FILL='generate double x = mod(_n * 7919, 1000003) / 1000003'
else
    FILL='generate double x = runiform()'
fi

steps() {
    echo "set obs $N"
    echo "$FILL"
    echo "generate double y = 2*x + 1"
    echo "replace y = y/2 if x > .5"
    echo "sort x"
}
labels="set-obs fill generate replace sort"

# One run for the times, then one run per prefix of the steps for the peaks.
{ echo "set rmsg on"; steps; } > "$work/all.do"
"$BIN" -q < "$work/all.do" > "$work/all.out" 2>&1
grep -o 't=[0-9.]*' "$work/all.out" | sed 's/t=//' | tail -n 5 > "$work/times"

k=0
: > "$work/peaks"
for label in $labels; do
    k=$((k + 1))
    steps | head -n "$k" > "$work/p$k.do"
    /usr/bin/time -f '%M' -o "$work/mem$k" "$BIN" -q < "$work/p$k.do" > /dev/null 2>&1 || true
    tail -n 1 "$work/mem$k" >> "$work/peaks"
done

echo "observations: $N   fill: $FILL"
printf '%-10s %10s %14s\n' step seconds peak_MiB
k=0
for label in $labels; do
    k=$((k + 1))
    t=$(sed -n "${k}p" "$work/times")
    m=$(sed -n "${k}p" "$work/peaks")
    printf '%-10s %10s %14s\n' "$label" "${t:-?}" "$(( ${m:-0} / 1024 ))"
done
