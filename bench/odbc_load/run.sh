#!/usr/bin/env bash
# odbc load of 1,000,000 rows (an integer, two doubles, a short text and a
# date) from an SQLite file through unixODBC and SQLite's ODBC driver, with
# a Release kelvo-bt, beside unixODBC's own isql reading the same rows
# through the same driver in the same run; prints seconds and the ratio
# Kelvo / isql.
#
# Usage: bench/odbc_load/run.sh [build folder]   (default: build-bench-odbc)
# KELVO_BENCH_ROWS changes the number of rows. Needs unixodbc,
# libsqliteodbc and sqlite3.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$repo/build-bench-odbc}"
rows="${KELVO_BENCH_ROWS:-1000000}"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF >/dev/null
cmake --build "$build" --target kelvo-bt >/dev/null
BIN="$build/kelvo-bt"

driver=""
for d in /usr/lib/x86_64-linux-gnu/odbc /usr/lib/aarch64-linux-gnu/odbc /usr/lib/odbc; do
  if [ -f "$d/libsqlite3odbc.so" ]; then driver=$d/libsqlite3odbc.so; break; fi
done
[ -n "$driver" ] || { echo "SQLite ODBC driver not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/odbcinst.ini" <<INI
[BenchSQLite]
Driver=$driver
INI
cat > "$work/odbc.ini" <<INI
[bench]
Driver=BenchSQLite
Database=$work/bench.db
INI
export ODBCSYSINI=$work ODBCINI=$work/odbc.ini

# The data, made once by sqlite3 (not timed).
sqlite3 "$work/bench.db" <<SQL
CREATE TABLE t (id INTEGER, a DOUBLE, b DOUBLE, s VARCHAR(8), d DATE);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO t SELECT i, i * 0.5, (i % 977) / 7.0, 'k' || (i % 1000),
  date('2000-01-01', '+' || (i % 9000) || ' days') FROM n;
SQL

cat > "$work/k.do" <<DO
set odbcmgr unixodbc
timer clear
timer on 1
odbc load, table(t) dsn(bench)
timer off 1
timer list
display "KT " %12.3f r(t1)
display "KN " _N " " c(k)
DO
"$BIN" -q < "$work/k.do" > "$work/k.out" 2>&1 || true
if grep -q '^r([0-9]' "$work/k.out"; then
  echo "kelvo-bt reported an error:" >&2
  grep -B2 '^r([0-9]' "$work/k.out" >&2
fi
kt=$(awk '/^KT /{print $2}' "$work/k.out")
kn=$(awk '/^KN /{print $2 " rows, " $3 " variables"}' "$work/k.out")

start=$(date +%s.%N)
echo "SELECT * FROM t" | isql -b -d, bench > "$work/isql.out"
end=$(date +%s.%N)
it=$(echo "$end - $start" | bc -l)

echo "odbc load ($kn): $kt s"
printf 'isql, same rows through the same driver: %.3f s\n' "$it"
printf 'ratio Kelvo / isql: %.2f\n' "$(echo "$kt / $it" | bc -l)"
