#!/bin/bash
# Times the everyday data steps on a large dataset -- set obs, fill x from
# runiform(), generate y = 2*x + 1, replace y = y/2 if x > .5, sort x, save,
# use -- prints each step's seconds and the peak resident memory of the whole
# run, and does the same work in R as a speed reference (ratio Kelvo/R).
#
#   bench/gen_sort/run.sh [kelvo-bt] [observations]
#
# Defaults: /work/build-bench/kelvo-bt (or $KELVO_BT) and 10,000,000.
# Build kelvo-bt in Release for meaningful numbers:
#   cmake -S . -B ../build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF
#   ninja -C ../build-bench kelvo-bt
# R (optional; skipped with a note when absent; $RSCRIPT names another Rscript):
#   apt-get update && apt-get install -y --no-install-recommends r-base-core
# STEP_PEAKS=1 also measures the peak memory after each step (one extra run
# per step, so it takes several times longer).
#
# Each Kelvo step is timed inside one run with `timer on k` / `timer off k`
# around that single command (millisecond clock), so a step's figure is that
# command alone. R steps are timed with system.time() (garbage collection
# done before each, outside the figure). The data files go to a temporary
# directory, so save/use mostly measure the page cache, not the disk.
set -eu
BIN=${1:-${KELVO_BT:-/work/build-bench/kelvo-bt}}
N=${2:-10000000}
[ -x "$BIN" ] || { echo "kelvo-bt not found: $BIN" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if printf 'set obs 2\ngenerate double x = runiform()\n' | "$BIN" -q 2>&1 | grep -q 'r([0-9]'; then
    FILL="generate double x = mod(_n*7919, 10000019)/10000019"
    RFILL="x <- ((seq_len(n) * 7919) %% 10000019) / 10000019"
else
    FILL="generate double x = runiform()"
    RFILL="x <- runif(n)"
fi

labels=(set-obs fill generate replace sort save use)
kcmds=(
    "set obs $N"
    "$FILL"
    "generate double y = 2*x + 1"
    "replace y = y/2 if x > .5"
    "sort x"
    "save \"$work/k.dta\", replace"
    "use \"$work/k.dta\", clear"
)
nsteps=${#labels[@]}

kelvo_do() {    # steps 1..$1, each between timer on/off, then the timer values
    local last=$1 k
    echo "timer clear"
    for ((k = 1; k <= last; k++)); do
        echo "timer on $k"
        echo "${kcmds[k-1]}"
        echo "timer off $k"
    done
    echo "timer list"
    for ((k = 1; k <= last; k++)); do
        echo "display \"KT $k \" %12.3f r(t$k)"
    done
    echo "display \"KN \" _N"
}

kelvo_do "$nsteps" > "$work/all.do"
/usr/bin/time -f '%M %e' -o "$work/kmem" "$BIN" -q < "$work/all.do" > "$work/all.out" 2>&1 || true
if grep -q '^r([0-9]' "$work/all.out"; then
    echo "kelvo-bt reported an error:" >&2
    grep -B2 '^r([0-9]' "$work/all.out" >&2
fi
ksize=$(stat -c %s "$work/k.dta" 2>/dev/null || echo 0)
rm -f "$work/k.dta"

declare -A ktime rtime kpeak
for ((k = 1; k <= nsteps; k++)); do
    ktime[$k]=$(awk -v k="$k" '$1 == "KT" && $2 == k { print $3 }' "$work/all.out")
done
kn=$(awk '$1 == "KN" { print $2 }' "$work/all.out")
read -r kpeak_all kwall < "$work/kmem"

if [ "${STEP_PEAKS:-0}" = 1 ]; then
    for ((k = 1; k <= nsteps; k++)); do
        kelvo_do "$k" > "$work/p$k.do"
        /usr/bin/time -f '%M' -o "$work/pm$k" "$BIN" -q < "$work/p$k.do" > /dev/null 2>&1 || true
        kpeak[$k]=$(tail -n 1 "$work/pm$k")
        rm -f "$work/k.dta"
    done
fi

have_r=0
RSCRIPT=${RSCRIPT:-Rscript}
if command -v "$RSCRIPT" > /dev/null 2>&1; then
    have_r=1
    cat > "$work/steps.R" <<EOF
n <- $N
f <- file.path("$work", "r.rds")
set.seed(12345)
t <- function(k, e) cat("RT", k, sprintf("%.3f", e[["elapsed"]]), "\n")
t(1, system.time(NULL))
t(2, system.time({ $RFILL }))
t(3, system.time({ y <- 2*x + 1 }))
t(4, system.time({ i <- x > .5; y[i] <- y[i]/2 }))
t(5, system.time({ o <- order(x, method = "radix"); x <- x[o]; y <- y[o] }))
rm(i, o)
d <- list(x = x, y = y)
class(d) <- "data.frame"
attr(d, "row.names") <- c(NA_integer_, -n)
t(6, system.time(saveRDS(d, f, compress = FALSE)))
rm(d, x, y)
t(7, system.time({ d <- readRDS(f) }))
cat("RN", nrow(d), "\n")
cat("RS", file.size(f), "\n")
EOF
    /usr/bin/time -f '%M %e' -o "$work/rmem" "$RSCRIPT" --vanilla "$work/steps.R" > "$work/r.out" 2>&1 || true
    for ((k = 1; k <= nsteps; k++)); do
        rtime[$k]=$(awk -v k="$k" '$1 == "RT" && $2 == k { print $3 }' "$work/r.out")
    done
    rn=$(awk '$1 == "RN" { print $2 }' "$work/r.out")
    rsize=$(awk '$1 == "RS" { print $2 }' "$work/r.out")
    read -r rpeak_all rwall < "$work/rmem"
fi

echo "observations: $N   fill: $FILL"
echo "kelvo-bt: $BIN"
if [ "$have_r" = 1 ]; then
    echo "R: $("$RSCRIPT" --version 2>&1 | head -n 1)"
else
    echo "R: not installed, R columns skipped" \
         "(apt-get update && apt-get install -y --no-install-recommends r-base-core)"
fi
hdr=$(printf '%-9s %10s %10s %10s' step kelvo_s R_s kelvo/R)
[ "${STEP_PEAKS:-0}" = 1 ] && hdr="$hdr $(printf '%14s' kelvo_peak_MiB)"
echo "$hdr"
for ((k = 1; k <= nsteps; k++)); do
    kt=${ktime[$k]:-?}
    rt=${rtime[$k]:-}
    [ "$k" = 1 ] && rt="-"      # R has no empty-observation step
    ratio=$(awk -v a="$kt" -v b="$rt" 'BEGIN {
        if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b + 0 > 0) printf "%.2f", a / b; else print "-" }')
    line=$(printf '%-9s %10s %10s %10s' "${labels[k-1]}" "$kt" "${rt:--}" "$ratio")
    if [ "${STEP_PEAKS:-0}" = 1 ]; then
        line="$line $(printf '%14s' "$(( ${kpeak[$k]:-0} / 1024 ))")"
    fi
    echo "$line"
done
echo "kelvo-bt: peak RSS $(( ${kpeak_all:-0} / 1024 )) MiB, whole run ${kwall:-?} s," \
     "_N after use ${kn:-?}, file $(( ksize / 1048576 )) MiB"
if [ "$have_r" = 1 ]; then
    echo "R:        peak RSS $(( ${rpeak_all:-0} / 1024 )) MiB, whole run ${rwall:-?} s" \
         "(incl. start-up), rows after readRDS ${rn:-?}, file $(( ${rsize:-0} / 1048576 )) MiB"
fi
echo "data alone: 2 doubles x $N obs = $(( N * 16 / 1048576 )) MiB"
