#!/usr/bin/env python3
"""pyoko-exchange on SQLite and on PostgreSQL side by side, in paired rounds
whose order alternates: board and list reads under wrk at 64 connections
(requests a second and p99), verified submissions a second from WORKERS
clients (each a full replay on the server), and each server's resident memory
when started and with 1,000 idle connections open. Prints the min / median /
max of each figure over the rounds. Run by hand; figures in bench/README.md.

    bench/exchange_rounds.py build/pyoko-exchange [--rounds 5] [--seconds 5] [--workers 8]

Starts its own PostgreSQL in a temporary folder, as the API test does.
"""
import argparse
import http.client
import json
import os
import re
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "exchange"))
import api_test  # noqa: E402  (its Server and Postgres)

IDLE_CONNECTIONS = 1000


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def open_descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def memory(server):
    """Resident MB started, and with IDLE_CONNECTIONS idle connections open
    (once the server holds a socket for each)."""
    pid = server.process.pid
    started = resident_mb(pid)
    before = open_descriptors(pid)
    idle = [socket.create_connection(("127.0.0.1", server.port)) for _ in range(IDLE_CONNECTIONS)]
    api_test.wait_for(lambda: open_descriptors(pid) >= before + IDLE_CONNECTIONS,
                      "the server to hold every idle connection")
    loaded = resident_mb(pid)
    for sock in idle:
        sock.close()
    return started, loaded


def milliseconds(text):
    number, unit = re.fullmatch(r"([0-9.]+)(us|ms|s)", text).groups()
    return float(number) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]


def wrk(url, seconds):
    """Requests a second and p99 in ms of GETs of `url` at 64 connections."""
    out = subprocess.run(["wrk", "-t2", "-c64", "-d%ds" % seconds, "--latency", url],
                         check=True, capture_output=True, text=True).stdout
    if "Non-2xx" in out or "Socket errors" in out:
        raise SystemExit("wrk saw refusals or errors:\n" + out)
    rate = float(re.search(r"Requests/sec:\s+([0-9.]+)", out).group(1))
    p99 = milliseconds(re.search(r"\s99%\s+(\S+)", out).group(1))
    return rate, p99


def submissions(server, stage_id, recording, workers, seconds):
    """Verified submissions a second from `workers` clients, each on its own
    kept-alive connection with its own key."""
    counts = [0] * workers
    end = time.monotonic() + seconds

    def work(index):
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=60)
        headers = {"Authorization": "Bearer " + api_test.make_key("worker-%d" % index)}
        body = json.dumps({"recording": recording})
        while time.monotonic() < end:
            connection.request("POST", "/api/stages/%s/runs" % stage_id, body, headers)
            response = connection.getresponse()
            response.read()
            counts[index] += response.status == 201
        connection.close()

    threads = [threading.Thread(target=work, args=(n,)) for n in range(workers)]
    started = time.monotonic()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return sum(counts) / (time.monotonic() - started)


def spread(values, form):
    return " / ".join(form % v for v in (min(values), statistics.median(values), max(values)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exchange")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--workers", type=int, default=8)
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    link = open(os.path.join(ROOT, "tests/data/warp-run.link")).read().strip()
    clear = open(os.path.join(ROOT, "tests/data/warp-run-clear.txt")).read()
    folder = tempfile.mkdtemp(prefix="pyoko-exchange-bench-")
    postgres = None
    try:
        postgres = api_test.Postgres(folder)
        servers = {}
        for store, db in (("SQLite", os.path.join(folder, "exchange.sqlite")),
                          ("PostgreSQL", postgres.url)):
            servers[store] = api_test.Server(args.exchange, db, folder, "--address-rate", "0",
                                             "--key-rate", "0", "--request-seconds", "120")
        figures = {}
        stage_id = None
        for store, server in servers.items():
            figures[(store, "memory")] = memory(server)
            status, body = server.call("POST", "/api/stages", {"stage": link, "name": "bench",
                                                               "recording": clear},
                                       api_test.make_key("bench"))
            stage_id = body["id"]
            for index in range(9):  # a board of ten runs, each with its recording
                server.call("POST", "/api/stages/%s/runs" % stage_id, {"recording": clear},
                            api_test.make_key("seed-%d" % index))
        board = "/api/stages/%s/runs?top=10" % stage_id
        rows = {}
        for round_index in range(args.rounds):
            order = list(servers) if round_index % 2 == 0 else list(reversed(servers))
            for measure, path in (("board reads", board), ("list reads", "/api/stages?sort=new")):
                for store in order:
                    rate, p99 = wrk("http://127.0.0.1:%d%s" % (servers[store].port, path),
                                    args.seconds)
                    rows.setdefault((measure, store), ([], []))
                    rows[(measure, store)][0].append(rate)
                    rows[(measure, store)][1].append(p99)
            for store in order:
                rate = submissions(servers[store], stage_id, clear, args.workers, args.seconds)
                rows.setdefault(("verified submissions", store), ([], []))[0].append(rate)
            print("round %d of %d done (%s first)" % (round_index + 1, args.rounds, order[0]),
                  flush=True)
        print("\n%d paired rounds of %d s each, order alternating; min / median / max"
              % (args.rounds, args.seconds))
        print("| what | store | a second | p99 ms |\n|---|---|---|---|")
        for (measure, store), (rates, p99s) in rows.items():
            print("| %s | %s | %s | %s |" % (measure, store, spread(rates, "%.0f"),
                                            spread(p99s, "%.1f") if p99s else ""))
        for store in servers:
            started, loaded = figures[(store, "memory")]
            print("| resident memory, started / %d idle connections | %s | %.1f MB / %.1f MB | |"
                  % (IDLE_CONNECTIONS, store, started, loaded))
        for server in servers.values():
            server.stop()
    finally:
        for process in api_test.started:
            if process.poll() is None:
                process.kill()
                process.wait()
        if postgres:
            postgres.stop()
        subprocess.run(["rm", "-rf", folder], check=False)


if __name__ == "__main__":
    main()
