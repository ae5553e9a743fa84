#!/usr/bin/env bash
# Follows the README's "A shared PostgreSQL server" on a new cluster, as its
# administrator would: TLS on with a certificate from a CA of our own before
# the hostssl line, the login and the database made with psql as the postgres
# user (the statements taken from the README itself), the tables from
# src/schema/postgresql.sql over verify-full, then a workstation with the
# README's settings: the scheduled run's dry run connects and reads the day,
# a plain connection is refused, and --demo ends with status 2.
# Usage: postgresql_readme_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
source=$1
program=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
work=$(mktemp -d)
chmod 755 "$work"
pid=""
cleanup() {
  if [ -n "$pid" ]; then as_admin "$bin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The server's own user runs its programs (root cannot run PostgreSQL).
as_admin() {
  if [ "$(id -u)" = 0 ]; then setpriv --reuid=postgres --regid=postgres --init-groups "$@"; else "$@"; fi
}
if [ "$(id -u)" = 0 ] && ! id postgres >/dev/null 2>&1; then
  echo "SKIP: no postgres system user"; exit 0
fi

# A CA and the server's certificate naming the host the workstations use.
cd "$work"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=Velmora README CA" \
  -keyout ca.key -out ca.pem >/dev/null 2>&1
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=localhost" \
  -keyout server.key -out server.csr >/dev/null 2>&1
printf 'subjectAltName=DNS:localhost\n' >san.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile san.ext \
  -out server.crt >/dev/null 2>&1

mkdir data socket
if [ "$(id -u)" = 0 ]; then chown postgres:postgres data socket server.key server.crt; fi
chmod 600 server.key
as_admin "$bin/initdb" -D "$work/data" -U postgres --auth-local=trust -E UTF8 --locale=C.UTF-8 >/dev/null

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# Step 2: listen_addresses and TLS in postgresql.conf first ...
sed -n '/^       ssl = on/,/^       ssl_key_file/p' "$source/README.md" | sed 's/^ *//; s/#.*//' >readme-ssl.conf
grep -q "^ssl = on" readme-ssl.conf || fail "README: no 'ssl = on' block"
{
  echo "listen_addresses = '127.0.0.1'"
  echo "port = $port"
  echo "unix_socket_directories = '$work/socket'"
  sed "s|'server.crt'|'$work/server.crt'|; s|'server.key'|'$work/server.key'|" readme-ssl.conf
} >>data/postgresql.conf
# ... then the hostssl line of pg_hba.conf, for this machine's address (the
# branch networks of the README stand for it; initdb's own loopback lines go,
# as a branch network has none).
sed -i '/^host/d' data/pg_hba.conf
hba=$(grep -m1 '^ *hostssl velmora tedarik' "$source/README.md" | sed 's/^ *//')
[ -n "$hba" ] || fail "README: no hostssl line"
echo "$hba" | sed 's|10.20.0.0/16|127.0.0.1/32|' >>data/pg_hba.conf
as_admin "$bin/pg_ctl" -D "$work/data" -l "$work/socket/server.log" -w start >/dev/null || { cat "$work/socket/server.log"; fail "server did not start"; }
pid=started

# Steps 1 and 3 as the postgres user: the collation check and the README's statements.
psql_admin() { as_admin psql -X -v ON_ERROR_STOP=1 -h "$work/socket" -p "$port" -U postgres "$@"; }
[ "$(psql_admin -Atc "SELECT collname FROM pg_collation WHERE collname='tr-TR-x-icu'")" = tr-TR-x-icu ] \
  || fail "no ICU Turkish collation"
grep -E '^ +CREATE (ROLE tedarik|DATABASE velmora)' "$source/README.md" | sed "s/^ *//; s/'\.\.\.'/'Gizli-Parola-1'/" >readme.sql
[ "$(wc -l <readme.sql)" = 2 ] || fail "README: the two statements of step 3 not found"
psql_admin -d postgres -f readme.sql >/dev/null

# Step 4 over TLS with the CA, as the README writes it.
tls="host=localhost port=$port dbname=velmora user=tedarik password=Gizli-Parola-1 sslmode=verify-full sslrootcert=$work/ca.pem"
psql -X -v ON_ERROR_STOP=1 "$tls" -f "$source/src/schema/postgresql.sql" >/dev/null || fail "schema over verify-full"
# A plain connection is refused by the hostssl line.
if psql -X "host=127.0.0.1 port=$port dbname=velmora user=tedarik password=Gizli-Parola-1 sslmode=disable" \
  -c 'SELECT 1' >/dev/null 2>&1; then
  fail "a connection without TLS was let in"
fi

# A workstation with the README's settings.
cat >velmora.ini <<EOF
[General]
ServerType=PostgreSQL
ServerHost=localhost
ServerPort=$port
ServerDatabase=velmora
ServerUser=tedarik
ServerPassword=Gizli-Parola-1
ServerSslRootCert=$work/ca.pem
LogDirectory=$work/log
EOF
chmod 600 velmora.ini
status=0
out=$(QT_QPA_PLATFORM=offscreen "$program" --config "$work/velmora.ini" --dispatch --dry-run 2>&1) || status=$?
[ "$status" = 0 ] || fail "the dry run ended with $status: $out"
status=0
out=$(QT_QPA_PLATFORM=offscreen "$program" --config "$work/velmora.ini" --demo 2>&1) || status=$?
[ "$status" = 2 ] || fail "--demo on the shared server ended with $status: $out"
[ "$(psql -X -Atc 'SELECT COUNT(*) FROM KULLANICILAR' "$tls")" = 0 ] || fail "--demo wrote users"
echo "README walk on a new cluster: passed"
