#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: its data in a temporary folder, a Unix socket there and
# a free localhost port, password (scram-sha-256) authentication, TLS with a certificate of its own.
# Run as root, the server runs as the unprivileged user nobody.
#
#   pg_cluster.sh start STATE   makes and starts a new cluster; STATE/cluster.env says how to reach it
#   pg_cluster.sh halt STATE    stops the server, keeps the cluster
#   pg_cluster.sh resume STATE  starts it again on the same port
#   pg_cluster.sh stop STATE    stops the server and removes everything
#
# STATE/cluster.env holds PGHOST (the socket's folder), PGPORT, PGUSER (the superuser) and PGPASSFILE
# (that user's password), the certificate the server shows (EEB_PG_CA: it signs itself) and another one
# (EEB_PG_OTHER_CA). The tests' cluster does not wait for the disk; EEB_PG_FSYNC=on makes it (benchmarks).
set -euo pipefail

command=${1:?usage: pg_cluster.sh start|halt|resume|stop STATE}
state=${2:?usage: pg_cluster.sh start|halt|resume|stop STATE}
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL's server is not installed (Debian package postgresql)" >&2; exit 1; }

# Server programs refuse to run as root.
as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

data_of() { [ -f "$state/data-folder" ] && cat "$state/data-folder" || true; }

stop_cluster() {
  local data
  data=$(data_of)
  if [ -n "$data" ] && [ -d "$data/db" ]; then
    as_server "$bindir/pg_ctl" -D "$data/db" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  # Only a folder this script made: its name is ours and it lies in the temporary folder.
  case "$data" in "${TMPDIR:-/tmp}"/eeb-pg.*) rm -rf -- "$data" ;; esac
  rm -rf -- "$state"
}

start_server() {
  local data=$1 port=$2
  as_server "$bindir/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 30 \
    -o "-p $port -k $data/socket -c listen_addresses=localhost" start >/dev/null
}

case "$command" in
  start)
    stop_cluster  # what an earlier run left behind
    mkdir -p "$state"
    data=$(mktemp -d "${TMPDIR:-/tmp}/eeb-pg.XXXXXX")
    echo "$data" >"$state/data-folder"
    trap 'stop_cluster' ERR
    mkdir "$data/socket"
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    (umask 077 && printf '%s\n' "$password" >"$data/password")
    [ "$(id -u)" -ne 0 ] || chown -R nobody "$data"
    as_server "$bindir/initdb" -D "$data/db" -U eeb_admin --pwfile="$data/password" --auth=scram-sha-256 \
      -E UTF8 --locale=C.UTF-8 --no-sync >"$data/initdb.log" 2>&1 || { cat "$data/initdb.log" >&2; false; }
    rm -f "$data/password"
    # A certificate for localhost that signs itself: the tests trust it or, on purpose, another one.
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost \
      -keyout "$data/db/server.key" -out "$data/db/server.crt" >/dev/null 2>&1
    # and one the server does not show, for a client that trusts the wrong one
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -keyout "$data/other.key" \
      -out "$state/other.crt" >/dev/null 2>&1
    [ "$(id -u)" -ne 0 ] || chown nobody "$data/db/server.key" "$data/db/server.crt"
    chmod 600 "$data/db/server.key"
    cat >>"$data/db/postgresql.conf" <<EOF
ssl = on
fsync = ${EEB_PG_FSYNC:-off}
max_connections = 200
EOF
    # A free port: another program may take one between the look and the start, so try a few.
    started=
    for _ in 1 2 3 4 5 6 7 8; do
      port=$((20000 + RANDOM % 30000))
      ss -Hltn "sport = :$port" 2>/dev/null | grep -q . && continue
      if start_server "$data" "$port"; then started=1; break; fi
    done
    [ -n "$started" ] || { cat "$data/server.log" >&2; false; }
    echo "$port" >"$state/port"
    cp "$data/db/server.crt" "$state/server.crt"
    (umask 077 && printf '*:*:*:eeb_admin:%s\n' "$password" >"$state/admin.pgpass")
    cat >"$state/cluster.env" <<EOF
PGHOST=$data/socket
PGPORT=$port
PGUSER=eeb_admin
PGPASSFILE=$state/admin.pgpass
EEB_PG_CA=$state/server.crt
EEB_PG_OTHER_CA=$state/other.crt
EOF
    ;;
  halt)
    as_server "$bindir/pg_ctl" -D "$(data_of)/db" -m fast -w stop >/dev/null
    ;;
  resume)
    start_server "$(data_of)" "$(cat "$state/port")"
    ;;
  stop)
    stop_cluster
    ;;
  *) echo "usage: pg_cluster.sh start|halt|resume|stop STATE" >&2; exit 2 ;;
esac
