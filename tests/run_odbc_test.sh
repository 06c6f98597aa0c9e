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

# Cases named pg_* also get a PostgreSQL server of their own: a private data
# folder, reached only through a socket in it, stopped at the end. Without
# the server or its ODBC driver they are skipped.
if [[ $(basename "$2") == pg_* ]]; then
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  pgdriver=""
  for f in "${driver%/*}/psqlodbcw.so" "${driver%/*}/psqlodbca.so"; do
    if [ -f "$f" ]; then pgdriver=$f; break; fi
  done
  [ -n "$pgbin" ] && [ -x "$pgbin/initdb" ] && [ -n "$pgdriver" ] ||
    { echo "PostgreSQL or its ODBC driver not installed"; exit 77; }
  # The server refuses to run as root: it then runs as the postgres user.
  as_server=()
  if [ "$(id -u)" = 0 ]; then as_server=(runuser -u postgres --); fi
  chmod 755 "$ini"
  mkdir "$ini/pg" "$ini/sock"
  [ ${#as_server[@]} = 0 ] || chown postgres "$ini/pg" "$ini/sock"
  "${as_server[@]}" "$pgbin/initdb" -D "$ini/pg" -A trust -U kelvo -E UTF8 >/dev/null ||
    { echo "initdb failed"; exit 1; }
  stop_pg() { "${as_server[@]}" "$pgbin/pg_ctl" -D "$ini/pg" -m immediate stop >/dev/null 2>&1; rm -rf "$ini"; }
  trap stop_pg EXIT
  "${as_server[@]}" "$pgbin/pg_ctl" -D "$ini/pg" -w -l "$ini/pg/server.log" \
    -o "-k $ini/sock -c listen_addresses=''" start >/dev/null || { cat "$ini/pg/server.log"; exit 1; }
  "$pgbin/createdb" -h "$ini/sock" -U kelvo kelvodb
  cat >> "$ini/odbcinst.ini" <<INI

[KelvoPG]
Driver=$pgdriver
DontDLClose=1
INI
  cat >> "$ini/odbc.ini" <<INI

[kelvopg]
Driver=KelvoPG
Servername=$ini/sock
Port=5432
Database=kelvodb
Username=kelvo
INI
fi
export ODBCSYSINI=$ini ODBCINI=$ini/odbc.ini
# The driver manager unloads helper libraries whose allocations it never
# frees; with their code gone the leak checker cannot name them to suppress.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
bash "$(dirname "$0")/run_do_test.sh" "$@"
