#!/bin/bash
# Times regress and logit with 10 regressors on N observations in Kelvo and
# the same fits in R (lm.fit, glm.fit) in the same run, printing seconds and
# the ratio Kelvo/R.
#
#   bench/estimation/run.sh [kelvo-bt] [observations]
#
# Defaults: build-rel/kelvo-bt (or $KELVO_BT) and 1,000,000. Build Release:
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_TESTS=OFF
# The data are written once as CSV and read by both programs, so both fit the
# same numbers.
set -eu
BIN=${1:-${KELVO_BT:-build-rel/kelvo-bt}}
N=${2:-1000000}
[ -x "$BIN" ] || { echo "kelvo-bt not found: $BIN" >&2; exit 1; }
command -v Rscript >/dev/null || { echo "Rscript is needed for the data and the reference" >&2; exit 1; }
BIN=$(readlink -f "$BIN")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
Rscript - "$N" <<'RS'
n <- as.numeric(commandArgs(TRUE)[1])
set.seed(1)
X <- matrix(rnorm(n * 10), n, 10)
colnames(X) <- paste0("x", 1:10)
b <- seq(-0.5, 0.5, length.out = 10)
y <- drop(1 + X %*% b + rnorm(n))
z <- rbinom(n, 1, plogis(drop(0.2 + X %*% b)))
write.csv(data.frame(y, z, X), "bench.csv", row.names = FALSE, quote = FALSE)
RS
{
    echo "insheet using bench.csv, clear double"
    echo "timer clear"
    echo "timer on 1"
    echo "quietly regress y x1-x10"
    echo "timer off 1"
    echo "timer on 2"
    echo "quietly logit z x1-x10"
    echo "timer off 2"
    echo "display e(ic)"
    echo "timer list"
} > bench.do
"$BIN" -b do bench.do >/dev/null 2>&1 || true
kr=$(grep -E '^ +1:' bench.log | awk '{print $2}')
kl=$(grep -E '^ +2:' bench.log | awk '{print $2}')
echo "Kelvo  regress ${kr}s  logit ${kl}s"
Rscript - "$kr" "$kl" <<'RS'
a <- as.numeric(commandArgs(TRUE))
d <- read.csv("bench.csv")
X <- cbind(as.matrix(d[, paste0("x", 1:10)]), 1)
invisible(gc())
r <- system.time(lm.fit(X, d$y))[["elapsed"]]
l <- system.time(glm.fit(X, d$z, family = binomial()))[["elapsed"]]
cat(sprintf("R      lm.fit %.3fs  glm.fit %.3fs   ratio Kelvo/R %.2f %.2f\n", r, l, a[1] / r, a[2] / l))
RS
