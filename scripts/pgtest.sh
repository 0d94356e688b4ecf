#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, on a free loopback port in a temporary folder.
#   pgtest.sh start STATE   initdb, start; STATE/server names host, port, user and the libpq
#                           password file (0600) holding the random password of the user
#   pgtest.sh stop STATE    stops the server and removes its folder and STATE
# Under root the server runs as the system user "postgres" (the server refuses to run as root).
set -euo pipefail

cmd=${1:-}
state=${2:-}
if [ -z "$cmd" ] || [ -z "$state" ]; then
    echo "usage: $0 start|stop STATE" >&2
    exit 2
fi

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    bindir=$(dirname "$(command -v initdb 2>/dev/null || echo /nonexistent/initdb)")
fi

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop() {
    [ -f "$state/server" ] || { rm -rf "$state"; return 0; }
    dir=$(sed -n 's/^dir=//p' "$state/server")
    if [ -n "$dir" ] && [ -d "$dir/data" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    case "$dir" in /tmp/quorvin-pg.*) rm -rf "$dir" ;; esac
    rm -rf "$state"
}

case "$cmd" in
start)
    if [ ! -x "$bindir/initdb" ]; then
        echo "pgtest: PostgreSQL's initdb is not installed (scripts/deps.sh installs it)" >&2
        exit 1
    fi
    stop
    mkdir -p "$state"
    chmod 700 "$state"
    dir=$(mktemp -d /tmp/quorvin-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 32)
    # initdb reads the password from a file only the server's user can read, removed at once.
    (umask 077; printf '%s\n' "$password" >"$dir/initpw")
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/initpw"
    if ! as_owner "$bindir/initdb" -D "$dir/data" -U quorvin --pwfile="$dir/initpw" --auth=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        rm -rf "$dir"
        exit 1
    fi
    rm -f "$dir/initpw"
    started=
    for attempt in 1 2 3 4 5; do
        port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
        if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
            -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
            start >/dev/null; then
            started=1
            break
        fi
    done
    if [ -z "$started" ]; then
        cat "$dir/server.log" >&2 || true
        rm -rf "$dir"
        exit 1
    fi
    (umask 077; printf '127.0.0.1:%s:*:quorvin:%s\n' "$port" "$password" >"$state/pgpass")
    chmod 600 "$state/pgpass"
    printf 'dir=%s\nhost=127.0.0.1\nport=%s\nuser=quorvin\npassfile=%s\n' "$dir" "$port" \
        "$(cd "$state" && pwd)/pgpass" >"$state/server"
    echo "pgtest: server on 127.0.0.1:$port ($dir)"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|stop STATE" >&2
    exit 2
    ;;
esac
