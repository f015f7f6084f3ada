#!/usr/bin/env python3
"""Verified submissions a second to pyoko-exchange: WORKERS clients each
submitting the known clear of tests/data/warp-run for SECONDS, every one a
full replay on the server. Run by hand; figures in bench/README.md.

    bench/exchange_submits.py build/pyoko-exchange [--db DB] [--workers 8] [--seconds 10]
"""
import argparse
import hashlib
import http.client
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exchange")
    parser.add_argument("--db")
    parser.add_argument("--workers", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    folder = tempfile.mkdtemp()
    db = args.db or os.path.join(folder, "exchange.sqlite")
    log_path = os.path.join(folder, "log")
    with open(log_path, "wb") as log:
        server = subprocess.Popen([args.exchange, "--listen", "127.0.0.1:0", "--db", db,
                                   "--address-rate", "0", "--key-rate", "0"], stderr=log)
    try:
        while "listening on" not in open(log_path).read():
            if server.poll() is not None:
                sys.exit(open(log_path).read())
            time.sleep(0.05)
        port = int(open(log_path).read().split("http://", 1)[1].split("/")[0].rsplit(":", 1)[1])
        link = open(os.path.join(ROOT, "tests/data/warp-run.link")).read().strip()
        clear = open(os.path.join(ROOT, "tests/data/warp-run-clear.txt")).read()

        def call(path, body, key):
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
            connection.request("POST", path, json.dumps(body),
                               {"Authorization": "Bearer " + key})
            response = connection.getresponse()
            text = response.read()
            connection.close()
            return response.status, json.loads(text)

        _, stage = call("/api/stages", {"stage": link, "name": "bench", "recording": clear},
                        hashlib.sha256(b"bench").hexdigest())
        counts = [0] * args.workers
        end = time.monotonic() + args.seconds

        def work(index):
            key = hashlib.sha256(b"worker-%d" % index).hexdigest()
            while time.monotonic() < end:
                status, _ = call("/api/stages/%s/runs" % stage["id"], {"recording": clear}, key)
                counts[index] += status == 201
        threads = [threading.Thread(target=work, args=(n,)) for n in range(args.workers)]
        started = time.monotonic()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        took = time.monotonic() - started
        print("%d verified submissions in %.1f s: %.0f a second (%d workers)"
              % (sum(counts), took, sum(counts) / took, args.workers))
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
