#!/usr/bin/env bash
# The fleet's server role of the user guide, on a throw-away cluster (run inside pg_virtualenv): granted
# as the guide says, vorl-server signs in, shows the pages and takes a push, and may not read the audit
# trail nor change an archived record or an account's password.
# Usage: server_role.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
guide=$(cd "$(dirname "$0")/../../../docs" && pwd)/user-guide.md
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "server role: $*" >&2; cat "$work/server.log" >&2 2>/dev/null || true; exit 1; }
port=${PGPORT:-5432}
psql -q -c "CREATE ROLE vorl_owner LOGIN PASSWORD 'owner-secret'" -c "CREATE ROLE vorl_server LOGIN PASSWORD 'server-secret'" \
    -c "CREATE DATABASE vorl OWNER vorl_owner"
owner="postgresql://vorl_owner:owner-secret@localhost:$port/vorl"
server="postgresql://vorl_server:server-secret@localhost:$port/vorl"
read -r -a files <<<"$("$bin/vorl-cli" generate --history h --weeks 3 --start 01/11/2026 2>/dev/null | tr '\n' ' ')"
"$bin/vorl-cli" archive import "${files[0]}" --archive "$owner" >/dev/null
"$bin/vorl-server" migrate --archive "$owner" >/dev/null
echo "un mot de passe assez long" | "$bin/vorl-server" user add anne --role admin --archive "$owner" >/dev/null
token=$("$bin/vorl-server" token add --device 1 --archive "$owner" 2>/dev/null)
# The grants of the guide's chapter on the fleet, as they stand there.
sed -n '/^   -- as vorl_owner, in the database vorl, once/,/^   ```$/p' "$guide" |
    grep -v '^   ```' >grants.sql
[ -s grants.sql ] || fail "the guide's grants were not found"
PGPASSWORD=owner-secret psql -q -v ON_ERROR_STOP=1 -h localhost -p "$port" -U vorl_owner vorl -f grants.sql

listen=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$bin/vorl-server" serve --listen "127.0.0.1:$listen" --archive "$server" >server.log 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q écoute server.log && break; sleep 0.1; done
url=$(sed -n 's/.*écoute sur \(http:[^ ]*\)\//\1/p' server.log)
[ -n "$url" ] || fail "the server did not start"
curl -sf -c jar --data-urlencode user=anne --data-urlencode "password=un mot de passe assez long" \
    "$url/api/v1/session" >/dev/null || fail "signing in failed"
for page in / /appareils/1 /api/v1/devices/1/downloads; do
    [ "$(curl -s -b jar -o /dev/null -w '%{http_code}' "$url$page")" = 200 ] || fail "$page did not answer 200"
done
[ "$(curl -s -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $token" -H 'Content-Type: application/octet-stream' \
    --data-binary @"${files[1]}" "$url/api/v1/downloads")" = 201 ] || fail "the push was not archived"
as_server() { PGPASSWORD=server-secret psql -q -h localhost -p "$port" -U vorl_server vorl -c "$1" 2>&1 || true; }
for statement in "SELECT count(*) FROM server_audit" "UPDATE levels SET c4 = 0" \
    "UPDATE server_users SET password_hash = 'x'" "DELETE FROM downloads"; do
    answer=$(as_server "$statement")
    [[ $answer == *"permission denied"* ]] || fail "the server's role may: $statement ($answer)"
done
echo "server role ok"
