#!/usr/bin/env bash
# A throwaway PostgreSQL server for a trial or for the tests: Unix socket only, no TCP port, in its own folder.
#   scripts/test-server.sh start FOLDER [PORT]   creates and starts it; prints the settings to use
#   scripts/test-server.sh start-tls FOLDER [PORT]   the same on 127.0.0.1 with TLS, its certificate made by a
#                                                authority of its own (FOLDER/ca.crt), beside the socket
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

# TLS on the loopback address, with the certificate start-tls made.
tls="-c listen_addresses=127.0.0.1 -c ssl=on -c ssl_cert_file=$folder/server.crt -c ssl_key_file=$folder/server.key"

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
start-tls)
    mkdir -p "$folder"
    (
        cd "$folder"
        openssl req -new -x509 -days 3650 -nodes -subj "/CN=Shop CA" -keyout ca.key -out ca.crt 2>/dev/null
        openssl req -new -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
        printf "subjectAltName=DNS:localhost,IP:127.0.0.1\n" >san.ext
        openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 3650 -extfile san.ext \
            -out server.crt 2>/dev/null
        chmod 600 server.key
    )
    [ "$(id -u)" -ne 0 ] || chown -R postgres "$folder"
    "${as_owner[@]}" "$bin/initdb" -D "$folder/data" -E UTF8 --locale=C.UTF-8 -U qandrel -A trust >"$folder/initdb.log"
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/log" -w -o "-k $folder -p $port -c fsync=off $tls" \
        start >/dev/null
    echo "server: 127.0.0.1 (TLS, authority $folder/ca.crt) and socket folder $folder, port $port, user qandrel"
    ;;
crash)
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null
    ;;
resume)
    # Started again as it was first started, with TLS on the loopback address when it had its certificate.
    options="-k $folder -p $port -c listen_addresses='' -c fsync=off"
    [ ! -f "$folder/server.crt" ] || options="-k $folder -p $port -c fsync=off $tls"
    "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/log" -w -o "$options" start >/dev/null
    ;;
stop)
    if [ -d "$folder/data" ]; then
        "${as_owner[@]}" "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
    ;;
*)
    echo "usage: $0 start|start-tls|stop|crash|resume FOLDER [PORT]" >&2
    exit 2
    ;;
esac
