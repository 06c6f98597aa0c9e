#!/usr/bin/env bash
# run_odbc_test.sh KELVO CASE.do: runs an odbc behaviour case against a real
# driver manager and SQLite's ODBC driver. The driver and a data source
# "kelvotest" (the file kelvo.db in the case's working folder) are declared
# in ini files of the run's own, so the machine's configuration plays no
# part. Without the driver the case is skipped (77).
set -u
driver=""
for d in /usr/lib/x86_64-linux-gnu/odbc /usr/lib/aarch64-linux-gnu/odbc /usr/lib/odbc /usr/lib64; do
  if [ -f "$d/libsqlite3odbc.so" ]; then driver=$d/libsqlite3odbc.so; break; fi
done
[ -n "$driver" ] || { echo "SQLite ODBC driver not installed"; exit 77; }
ini=$(mktemp -d)
trap 'rm -rf "$ini"' EXIT
cat > "$ini/odbcinst.ini" <<INI
[KelvoSQLite]
Description=SQLite3 ODBC Driver
Driver=$driver
DontDLClose=1
INI
cat > "$ini/odbc.ini" <<INI
[kelvotest]
Description=Kelvo test database
Driver=KelvoSQLite
Database=kelvo.db

[kelvoother]
Description=A second source whose description runs well past forty-three bytes
Driver=KelvoSQLite
Database=other.db
INI
export ODBCSYSINI=$ini ODBCINI=$ini/odbc.ini
# The driver manager unloads helper libraries whose allocations it never
# frees; with their code gone the leak checker cannot name them to suppress.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
bash "$(dirname "$0")/run_do_test.sh" "$@"
