#!/usr/bin/env bash
# A throwaway PostgreSQL server for a trial or for the tests: Unix socket only, no TCP port, in its own folder.
#   scripts/test-server.sh start FOLDER [PORT]   creates and starts it; prints the settings to use
#   scripts/test-server.sh stop FOLDER           stops it and removes the folder
#   scripts/test-server.sh crash FOLDER          stops it at once, as a power cut would, keeping its data
#   scripts/test-server.sh resume FOLDER [PORT]  starts it again after a crash
set -euo pipefail
command=${1:?start or stop}
folder=${2:?folder}
port=${3:-55432}
bin=/usr/lib/postgresql/15/bin

# The server refuses to run as root: root starts it as the postgres user.
as_owner=()
[ "$(id -u)" -ne 0 ] || as_owner=(runuser -u postgres --)

case "$command" in
start)
    mkdir -p "$folder"
    [ "$(id -u)" -ne 0 ] || chown postgres "$folder"
    "${as_owner[@]}" "$bin/initdb" -D "$folder/data" -E UTF8 --locale=C.UTF-8 -U qandrel -A trust >"$folder/initdb.log"
    # One user must give a password, so that a wrong one can be tried.
    "${as_owner[@]}" sed -i '1i local all qandrel_password scram-sha-256' "$folder/data/pg_hba.conf"
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/log" -w \
        -o "-k $folder -p $port -c listen_addresses='' -c fsync=off" start >/dev/null
    psql -q -h "$folder" -p "$port" -U qandrel -d postgres \
        -c "create role qandrel_password login superuser password 'qandrel-secret'" >/dev/null
    echo "server: socket folder $folder, port $port, user qandrel, database postgres"
    ;;
crash)
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null
    ;;
resume)
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/log" -w \
        -o "-k $folder -p $port -c listen_addresses='' -c fsync=off" start >/dev/null
    ;;
stop)
    if [ -d "$folder/data" ]; then
        "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
    ;;
*)
    echo "usage: $0 start|stop|crash|resume FOLDER [PORT]" >&2
    exit 2
    ;;
esac
