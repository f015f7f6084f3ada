#!/usr/bin/env bash
# Board and list reads a second from pyoko-exchange under wrk at 64
# connections, with p99 latency: run by hand, figures in bench/README.md.
#   bench/exchange_reads.sh build/pyoko-exchange [DB]   (DB: an SQLite file or postgresql://...)
set -euo pipefail
exchange=${1:?usage: exchange_reads.sh PYOKO_EXCHANGE [DB]}
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$folder"' EXIT
db=${2:-$folder/exchange.sqlite}
"$exchange" --listen 127.0.0.1:0 --db "$db" --address-rate 0 --key-rate 0 2>"$folder/log" &
server=$!
until grep -q "listening on" "$folder/log"; do
  kill -0 "$server" || { cat "$folder/log"; exit 1; }
  sleep 0.1
done
url=$(grep -o 'http://[0-9.:]*' "$folder/log" | head -1)
body=$(python3 -c 'import json,sys; print(json.dumps({"stage": open(sys.argv[1]).read().strip(), "name": "bench", "recording": open(sys.argv[2]).read()}))' \
  "$root/tests/data/warp-run.link" "$root/tests/data/warp-run-clear.txt")
id=$(curl -s -H "Authorization: Bearer bench-key-0123456789abcdef0123456789" -d "$body" \
  "$url/api/stages" | python3 -c 'import json,sys; print(json.load(sys.stdin)["id"])')
for path in "/api/stages/$id/runs?top=10" "/api/stages?sort=new"; do
  echo "== GET $path"
  wrk -t2 -c64 -d10s --latency "$url$path" | grep -E "Requests/sec|99%|50%|Non-2xx"
done
