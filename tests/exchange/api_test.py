#!/usr/bin/env python3
"""pyoko-exchange's API as a client sees it, against a real server and a real
database: an SQLite file, or (--store postgres) a PostgreSQL server this
script starts in a temporary folder and stops.

    api_test.py --exchange build/pyoko-exchange --data tests/data [--store sqlite|postgres]

Every wait is for something the server shows (its log line, a status, a
closed socket), bounded by a deadline so that a hang fails rather than stalls.
"""
import argparse
import glob
import hashlib
import http.client
import json
import os
import pwd
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

DEADLINE = 60.0
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(predicate, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit("timed out waiting for " + what)


started = []


class Server:
    def __init__(self, exchange, db, folder, *extra):
        self.log_path = os.path.join(folder, "server-%d.log" % time.monotonic_ns())
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            [exchange, "--listen", "127.0.0.1:0", "--db", db, *extra],
            stderr=self.log, stdout=subprocess.DEVNULL)
        started.append(self.process)
        line = wait_for(lambda: self._listening(), "the server to listen")
        self.port = int(line.rsplit(":", 1)[1].rstrip("/"))

    def _listening(self):
        if self.process.poll() is not None:
            raise SystemExit("pyoko-exchange ended at start:\n" + self.text())
        for line in self.text().splitlines():
            if "listening on http://" in line:
                return line.split("http://", 1)[1].rstrip("/")
        return None

    def text(self):
        with open(self.log_path, "rb") as log:
            return log.read().decode("utf-8", "replace")

    def call(self, method, path, body=None, key=None, raw=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=DEADLINE)
        headers = {"Content-Type": "application/json"}
        if key:
            headers["Authorization"] = "Bearer " + key
        data = raw if raw is not None else (json.dumps(body) if body is not None else None)
        connection.request(method, path, body=data, headers=headers)
        response = connection.getresponse()
        text = response.read()
        connection.close()
        try:
            return response.status, json.loads(text)
        except ValueError:
            return response.status, text

    def stop(self, sig=signal.SIGTERM):
        self.process.send_signal(sig)
        status = self.process.wait(DEADLINE)
        self.log.close()
        return status


def make_key(seed):
    return hashlib.sha256(seed.encode()).hexdigest()


def recording_for(link, script):
    """A --record recording of `script` made with --stage-link 1=LINK."""
    digest = hashlib.sha256(link.encode()).hexdigest()
    return ("# pyoko 1.0.0, clock start 10000000; replay with pyoko-sim --clock-start 10000000 "
            "--stage-link 1=%s FILE\n# stage 1: sha256 %s, link %s\n%s" % (link, digest, link, script))


def test_publish_play_submit(server, data):
    link = open(os.path.join(data, "warp-run.link")).read().strip()
    clear = open(os.path.join(data, "warp-run-clear.txt")).read()
    stage_file = open(os.path.join(data, "warp-run.txt")).read()
    author, player = make_key("author"), make_key("player")

    status, body = server.call("POST", "/api/stages",
                               {"stage": link, "name": "Warp and run", "recording": clear}, author)
    check(status == 201 and len(body.get("id", "")) == 16, "publish: 201 with an id (%s %s)" % (status, body))
    stage_id = body["id"]
    status, again = server.call("POST", "/api/stages",
                                {"stage": stage_file, "name": "Same tiles", "recording": clear}, player)
    check(status == 200 and again.get("id") == stage_id,
          "the same tiles sent as a stage file are the same stage (%s %s)" % (status, again))

    status, page = server.call("GET", "/api/stages/" + stage_id)
    check(status == 200 and page["stage"] == link and page["name"] == "Warp and run"
          and page["clears"] == 1 and page["author"].startswith("player-"),
          "stage page: its link, name, author and the author's clear (%s)" % page)

    status, listing = server.call("GET", "/api/stages?sort=new&q=WARP")
    check(status == 200 and [s["id"] for s in listing["stages"]] == [stage_id],
          "listing finds it by part of its name, any case")
    status, listing = server.call("GET", "/api/stages?q=nothing-like-it")
    check(status == 200 and listing["stages"] == [], "listing: a name nobody used finds nothing")
    for sort in ("new", "played", "hardest"):
        status, _ = server.call("GET", "/api/stages?sort=%s&page=0" % sort)
        check(status == 200, "listing sorted by " + sort)
    status, body = server.call("GET", "/api/stages?sort=oldest")
    check(status == 400 and "error" in body, "listing: an unknown order is refused")

    for _ in range(3):
        server.call("POST", "/api/stages/%s/plays" % stage_id)
    status, page = server.call("GET", "/api/stages/" + stage_id)
    check(page["plays"] == 3, "three plays counted (%s)" % page["plays"])

    status, name = server.call("PUT", "/api/name", {"name": "Kiyo 🐤"}, player)
    check(status == 200, "a key sets its display name")
    status, run = server.call("POST", "/api/stages/%s/runs" % stage_id,
                              {"recording": recording_for(link, clear)}, player)
    check(status == 201 and run.get("cleared") is True and run["time_ms"] > 0 and run["frames"] > 0,
          "submit: a --record recording of the stage is verified (%s %s)" % (status, run))
    status, again = server.call("POST", "/api/stages/%s/runs" % stage_id,
                                {"recording": clear, "time_ms": run["time_ms"]}, player)
    check(status == 201 and again["time_ms"] == run["time_ms"] and again["deaths"] == run["deaths"],
          "submit: a plain script with the true claimed time replays the same")

    status, board = server.call("GET", "/api/stages/%s/runs?top=2" % stage_id)
    runs = board.get("runs", [])
    check(status == 200 and len(runs) == 2 and runs[0]["time_ms"] <= runs[1]["time_ms"]
          and all("recording" in r and "deaths" in r for r in runs),
          "board: top 2, fastest first, each with its recording")
    check(any(r["name"] == "Kiyo 🐤" for r in
              server.call("GET", "/api/stages/%s/runs?top=10" % stage_id)[1]["runs"]),
          "board shows the player's display name")
    status, _ = server.call("GET", "/api/stages/%s/runs?top=0" % stage_id)
    check(status == 400, "board: top=0 refused")

    # Refusals, each with its reason.
    status, body = server.call("POST", "/api/stages",
                               {"stage": link, "name": "x", "recording": "1 J\n30 R\n"}, make_key("other"))
    check(status == 422 and "does not clear" in body.get("error", ""),
          "publish refused: the author's recording does not clear (%s)" % body)
    other = recording_for(link, clear).replace(hashlib.sha256(link.encode()).hexdigest(), "0" * 64)
    status, body = server.call("POST", "/api/stages/%s/runs" % stage_id, {"recording": other}, player)
    check(status == 422 and "another stage" in body.get("error", ""),
          "submit refused: a recording made on another stage (%s)" % body)
    edited = clear.replace("\n47 R\n", "\n47 L\n", 1)
    check(edited != clear, "the clear has the run the edit changes")
    status, body = server.call("POST", "/api/stages/%s/runs" % stage_id, {"recording": edited}, player)
    check(status == 422, "submit refused: keys edited so that the run no longer clears (%s)" % body)
    status, body = server.call("POST", "/api/stages/%s/runs" % stage_id,
                               {"recording": clear, "time_ms": run["time_ms"] - 1}, player)
    check(status == 422 and "claimed time" in body.get("error", ""),
          "submit refused: a claimed time the replay does not bear out (%s)" % body)
    status, body = server.call("POST", "/api/stages/%s/runs" % stage_id, {"recording": clear})
    check(status == 401, "submit refused: no key")
    status, body = server.call("POST", "/api/stages/%s/runs" % stage_id, {"recording": clear}, "short")
    check(status == 401, "submit refused: a key shorter than 32 characters")
    status, body = server.call("GET", "/api/stages/0123456789abcdef")
    check(status == 404 and "error" in body, "an unknown stage is 404")

    # Withdraw: only by its author.
    status, body = server.call("DELETE", "/api/stages/" + stage_id, key=player)
    check(status == 403, "withdraw refused to another key")
    status, body = server.call("DELETE", "/api/stages/" + stage_id, key=author)
    check(status == 200, "the author withdraws the stage")
    status, _ = server.call("GET", "/api/stages/" + stage_id)
    check(status == 404, "a withdrawn stage is gone")
    check(server.call("GET", "/api/stages")[1]["stages"] == [], "and no longer listed")
    status, body = server.call("POST", "/api/stages",
                               {"stage": link, "name": "Back again", "recording": clear}, player)
    check(status == 201 and body["id"] == stage_id, "published again by anyone, it is back")
    status, page = server.call("GET", "/api/stages/" + stage_id)
    check(status == 200 and page["name"] == "Back again", "under its new name")
    return stage_id


def test_cross_site(server):
    """A page served from elsewhere reads and writes with its own key: the
    API answers the browser's preflight and lets any site read its answers."""
    connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=DEADLINE)
    connection.request("OPTIONS", "/api/stages/0123456789abcdef/runs",
                       headers={"Origin": "http://elsewhere.example",
                                "Access-Control-Request-Method": "POST",
                                "Access-Control-Request-Headers": "authorization, content-type"})
    response = connection.getresponse()
    response.read()
    allowed_headers = (response.getheader("Access-Control-Allow-Headers") or "").lower()
    check(response.status == 204 and response.getheader("Access-Control-Allow-Origin") == "*"
          and "POST" in (response.getheader("Access-Control-Allow-Methods") or "")
          and "authorization" in allowed_headers and "content-type" in allowed_headers,
          "preflight: a POST with a key is allowed from any site (%s %s)"
          % (response.status, response.getheaders()))
    for method, path in (("GET", "/api/stages"), ("GET", "/api/stages/0123456789abcdef")):
        connection.request(method, path, headers={"Origin": "http://elsewhere.example"})
        response = connection.getresponse()
        response.read()
        check(response.getheader("Access-Control-Allow-Origin") == "*",
              "%s %s (%d) readable from any site" % (method, path, response.status))
    connection.request("OPTIONS", "/index.html")
    response = connection.getresponse()
    response.read()
    check(response.status == 405 and response.getheader("Access-Control-Allow-Origin") is None,
          "the page's own files are not offered to other sites (%d)" % response.status)
    connection.close()


def test_admin_hides(server, exchange, db, stage_id):
    def admin(*args):
        return subprocess.run([exchange, "--db", db, "admin", *args], capture_output=True,
                              text=True, timeout=DEADLINE)
    check(admin("hide", stage_id).returncode == 0, "admin hide: done on the database")
    check(server.call("GET", "/api/stages/" + stage_id)[0] == 404, "a hidden stage is not found")
    check(server.call("GET", "/api/stages")[1]["stages"] == [], "nor listed")
    check(admin("show", stage_id).returncode == 0, "admin show: back")
    check(server.call("GET", "/api/stages/" + stage_id)[0] == 200, "and found again")
    unknown = admin("hide", "0123456789abcdef")
    check(unknown.returncode == 2 and "no stage" in unknown.stderr, "admin hide: an unknown stage")


def test_hostile_input(server, data, stage_id):
    key = make_key("hostile")
    for name, what in ((b'{"name": "bad \xff byte"}', "invalid UTF-8"),
                       (b'{"name": "bell\\u0007"}', "a control character"),
                       (b'{"name": "\\u202eevil"}', "a direction override"),
                       (json.dumps({"name": "x" * 41}).encode(), "41 characters"),
                       (b'{"name": 5}', "a number"),
                       (b'not json', "a body that is not JSON")):
        status, body = server.call("PUT", "/api/name", key=key, raw=name)
        check(status == 400 and "error" in body, "name refused: " + what)
    sqlish = "Robert'); DROP TABLE stages;--"
    status, body = server.call("PUT", "/api/name", {"name": sqlish}, key)
    check(status == 200 and body["name"] == sqlish, "an SQL-ish name is only a name")
    check(len(server.call("GET", "/api/stages")[1]["stages"]) == 1, "and the stages are all there")
    stage_file = open(os.path.join(data, "respawn-then-jump.stage")).read()
    clear = open(os.path.join(data, "respawn-then-jump.clear.txt")).read()
    sqlish_stage = "x'); DELETE FROM runs;--"
    status, body = server.call("POST", "/api/stages",
                               {"stage": stage_file, "name": sqlish_stage, "recording": clear}, key)
    check(status == 201, "a stage published under an SQL-ish name (%s %s)" % (status, body))
    page = server.call("GET", "/api/stages/" + body.get("id", ""))[1]
    check(page.get("name") == sqlish_stage and len(page.get("best", [])) == 1,
          "shows that very name, its board whole (%s)" % page)
    # A search is text to find, never SQL nor a pattern; text PostgreSQL
    # could not take (bytes that are not UTF-8, a NUL it would cut at) is
    # refused alike on both stores, not taken for the database failing.
    for query, expected, what in (("%27%20OR%20%271%27%3D%271", 200, "an SQL-ish search"),
                                  ("%25", 200, "a LIKE wildcard"), ("_", 200, "a LIKE wildcard"),
                                  ("%FF", 400, "invalid UTF-8"), ("x%00", 400, "a NUL")):
        status, body = server.call("GET", "/api/stages?q=" + query)
        found = body.get("stages") if status == 200 else None
        check(status == expected and found in (None, []),
              "a search of %s: %d, nothing found (%s %s)" % (what, expected, status, body))
    # A NUL in a recording would be stored cut short by PostgreSQL.
    warp_clear = open(os.path.join(data, "warp-run-clear.txt")).read()
    status, body = server.call("POST", "/api/stages/%s/runs" % stage_id,
                               {"recording": "# a\u0000b\n" + warp_clear}, key)
    check(status == 400 and "NUL" in body.get("error", ""),
          "a recording holding a NUL is refused (%s %s)" % (status, body))

    # A 10 MB body: refused from its header, the rest never read.
    sock = socket.create_connection(("127.0.0.1", server.port), timeout=DEADLINE)
    sock.sendall(b"POST /api/stages HTTP/1.1\r\nHost: x\r\nContent-Length: 10485760\r\n"
                 b"Authorization: Bearer " + key.encode() + b"\r\n\r\n")
    try:
        sock.sendall(b"{" * 65536)
    except OSError:
        pass
    reply = sock.recv(4096)
    check(reply.startswith(b"HTTP/1.1 413"), "a 10 MB body is refused with 413 (%r)" % reply[:40])
    sock.close()
    # A body larger than the limit without saying so: refused as it grows.
    sock = socket.create_connection(("127.0.0.1", server.port), timeout=DEADLINE)
    sock.sendall(b"POST /api/stages HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n")
    try:
        for _ in range(40):
            sock.sendall(b"10000\r\n" + b"x" * 65536 + b"\r\n")
    except OSError:
        pass
    reply = sock.recv(4096)
    check(reply.startswith(b"HTTP/1.1 413"), "a chunked body past the limit is refused with 413")
    sock.close()
    # Huge headers.
    status, _ = raw_status(server.port, b"GET /api/stages HTTP/1.1\r\nHost: x\r\nX-Pad: " +
                           b"a" * 20000 + b"\r\n\r\n")
    check(status == 431, "a 20 kB header is refused with 431 (%s)" % status)

    # Slow and idle connections are closed by the server, and others are
    # served meanwhile.
    idle = [socket.create_connection(("127.0.0.1", server.port)) for _ in range(200)]
    slow = socket.create_connection(("127.0.0.1", server.port))
    slow.sendall(b"GET /api/stages HTTP/1.1\r\nHost: x\r\n")
    check(server.call("GET", "/api/stages")[0] == 200, "served beside 200 idle connections")
    for sock, what in ((idle[0], "an idle connection"), (idle[-1], "another idle one"),
                       (slow, "a request that never ends")):
        sock.settimeout(DEADLINE)
        try:
            closed = sock.recv(100) == b""
        except ConnectionResetError:
            closed = True
        except socket.timeout:
            closed = False
        check(closed, what + " is closed by the server")
    for sock in idle + [slow]:
        sock.close()

    # Slowloris: a header a byte at a time that never ends. Each byte keeps
    # the connection busy, so only the request's own time limit
    # (--request-seconds) cuts it off; others are served meanwhile.
    trickle = socket.create_connection(("127.0.0.1", server.port))
    header = b"GET /api/stages HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 4000
    sent = []
    cut = threading.Event()

    def dribble():
        for byte in header:
            try:
                trickle.send(bytes([byte]))
            except OSError:
                cut.set()
                return
            sent.append(byte)
            time.sleep(0.05)  # the client's own pace, not a wait for the server

    dribbler = threading.Thread(target=dribble)
    dribbler.start()
    wait_for(lambda: len(sent) >= 5, "the slow client to start")
    check(server.call("GET", "/api/stages")[0] == 200, "served while a header trickles in")
    check(cut.wait(DEADLINE) and len(sent) < len(header),
          "a header sent a byte at a time is cut off (after %d bytes)" % len(sent))
    dribbler.join(DEADLINE)
    trickle.close()


def raw_status(port, request):
    sock = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE)
    try:
        sock.sendall(request)
    except OSError:
        pass
    reply = sock.recv(4096)
    sock.close()
    try:
        return int(reply.split(b" ")[1]), reply
    except (IndexError, ValueError):
        return 0, reply


def test_rate_limits(exchange, db, folder):
    server = Server(exchange, db, folder, "--key-rate", "1", "--address-rate", "1000")
    key = make_key("eager")
    statuses = [server.call("PUT", "/api/name", {"name": "eager"}, key)[0] for _ in range(20)]
    check(429 in statuses and statuses[0] == 200, "a key calling too often gets 429 (%s)" % statuses)
    check(server.call("PUT", "/api/name", {"name": "calm"}, make_key("calm"))[0] == 200,
          "while another key is served")
    server.stop()
    server = Server(exchange, db, folder, "--address-rate", "2")
    statuses = [server.call("GET", "/api/stages")[0] for _ in range(20)]
    check(429 in statuses and statuses[0] == 200, "an address calling too often gets 429")
    server.stop()


def test_page_and_bounds(exchange, db, folder, data):
    page = os.path.join(folder, "page")
    os.makedirs(os.path.join(page, "sub"))
    for name, text in (("index.html", "<p>pyoko</p>"), ("pyoko.js", "1"), ("pyoko.wasm", "\0asm"),
                       ("sub/a.css", "p{}")):
        with open(os.path.join(page, name), "w") as out:
            out.write(text)
    secret = os.path.join(folder, "secret.txt")
    with open(secret, "w") as out:
        out.write("not for the page")
    os.symlink(secret, os.path.join(page, "leak.txt"))
    server = Server(exchange, db, folder, "--page", page, "--max-replay-passes", "100")
    for path, kind in (("/", "text/html"), ("/pyoko.js", "text/javascript"),
                       ("/pyoko.wasm", "application/wasm"), ("/sub/a.css", "text/css")):
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=DEADLINE)
        connection.request("GET", path)
        response = connection.getresponse()
        response.read()
        check(response.status == 200 and response.getheader("Content-Type", "").startswith(kind),
              "page: %s served as %s" % (path, kind))
    for path in ("/../secret.txt", "/%2e%2e/secret.txt", "/sub/..%2f..%2fsecret.txt", "/leak.txt",
                 "/sub", "/nothing.html", "/%00"):
        status, reply = raw_status(server.port, b"GET " + path.encode() +
                                   b" HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        check(status in (400, 404) and b"not for the page" not in reply,
              "page: %s is not served (%d)" % (path, status))
    link = open(os.path.join(data, "warp-run.link")).read().strip()
    clear = open(os.path.join(data, "warp-run-clear.txt")).read()
    status, body = server.call("POST", "/api/stages", {"stage": link, "name": "long",
                                                       "recording": clear}, make_key("bound"))
    check(status == 422 and "longer than 100 passes" in body.get("error", ""),
          "a recording past --max-replay-passes is refused unplayed (%s)" % body)
    server.stop()


def test_sigterm_drains(exchange, db, folder):
    server = Server(exchange, db, folder)
    idle = socket.create_connection(("127.0.0.1", server.port))
    check(server.call("GET", "/api/stages")[0] == 200, "served before SIGTERM")
    status = server.stop(signal.SIGTERM)
    idle.close()
    check(status == 0 and "stopped" in server.text(), "SIGTERM stops the server cleanly, status 0")
    lines = [l for l in server.text().splitlines() if '"GET /api/stages"' in l]
    check(len(lines) == 1, "one log line for the one request")


def test_durability(exchange, db, folder, data, rows):
    link = open(os.path.join(data, "warp-run.link")).read().strip()
    clear = open(os.path.join(data, "warp-run-clear.txt")).read()
    server = Server(exchange, db, folder, "--key-rate", "0", "--address-rate", "0")
    status, body = server.call("POST", "/api/stages",
                               {"stage": link, "name": "durable", "recording": clear}, make_key("d"))
    stage_id = body["id"]
    earlier = set(stored_runs(rows, stage_id)[0])
    acknowledged = {}
    lock = threading.Lock()

    def submit(worker):
        key = make_key("load-%d" % worker)
        while True:
            try:
                status, run = server.call("POST", "/api/stages/%s/runs" % stage_id,
                                          {"recording": clear}, key)
            except (OSError, http.client.HTTPException):
                return
            if status == 201:
                with lock:
                    acknowledged[run["id"]] = (len(clear), run["time_ms"], run["deaths"],
                                               run["frames"])

    workers = [threading.Thread(target=submit, args=(n,)) for n in range(8)]
    for worker in workers:
        worker.start()
    wait_for(lambda: len(acknowledged) >= 20, "20 acknowledged submissions")
    server.process.send_signal(signal.SIGKILL)
    server.process.wait(DEADLINE)
    for worker in workers:
        worker.join(DEADLINE)
    with lock:
        seen = dict(acknowledged)
    server = Server(exchange, db, folder)
    stored, clears = stored_runs(rows, stage_id)
    if db.endswith(".sqlite"):
        check(rows("PRAGMA integrity_check") == [("ok",)], "the SQLite file passes its integrity check")
    missing = set(seen) - set(stored)
    check(not missing, "after SIGKILL every acknowledged run is stored (%d acknowledged, %d stored)"
          % (len(seen), len(stored)))
    # Every run of the load, acknowledged or not, is the same clear: stored
    # whole, each holds its whole recording and the replay's figures.
    whole = next(iter(seen.values()))
    broken = {run: row for run, row in stored.items() if run not in earlier and row != whole}
    check(not broken, "and no run half-written: each as the replay found it (%s)" % broken)
    check(clears == len(stored), "and the clears count matches the runs (%d, %d)"
          % (clears, len(stored)))
    check(server.call("GET", "/api/stages/%s/runs?top=5" % stage_id)[0] == 200, "served after restart")
    server.stop()


def test_publish_durability(exchange, db, folder, data, rows):
    """Stages published under load when the server is killed: each stored
    stage has its author's clear with it, whether or not it was acknowledged."""
    lines = open(os.path.join(data, "warp-run.txt")).read().split("\n")
    clear = open(os.path.join(data, "warp-run-clear.txt")).read()
    server = Server(exchange, db, folder, "--key-rate", "0", "--address-rate", "0")
    acknowledged = set()
    lock = threading.Lock()

    def publish(worker):
        # Stages of their own: a wall tile under the ceiling, out of the run's way.
        for column in range(worker, len(lines[2]), 4):
            tiles = list(lines)
            tiles[2] = tiles[2][:column] + "#" + tiles[2][column + 1:]
            try:
                status, body = server.call("POST", "/api/stages", {
                    "stage": "\n".join(tiles), "name": "load %d" % column, "recording": clear},
                    make_key("publisher-%d" % worker))
            except (OSError, http.client.HTTPException):
                return
            if status == 201:
                with lock:
                    acknowledged.add(body["id"])

    workers = [threading.Thread(target=publish, args=(n,)) for n in range(4)]
    for worker in workers:
        worker.start()
    wait_for(lambda: len(acknowledged) >= 20, "20 acknowledged stages")
    server.process.send_signal(signal.SIGKILL)
    server.process.wait(DEADLINE)
    for worker in workers:
        worker.join(DEADLINE)
    with lock:
        seen = set(acknowledged)
    server = Server(exchange, db, folder)
    stages = {str(row[0]): (int(row[1]), int(row[2])) for row in rows(
        "SELECT s.id, s.clears, (SELECT count(*) FROM runs r WHERE r.stage_id = s.id) "
        "FROM stages s WHERE s.name LIKE 'load %'")}
    check(seen <= set(stages), "after SIGKILL every acknowledged stage is stored (%d acknowledged, "
          "%d stored)" % (len(seen), len(stages)))
    alone = {stage: counts for stage, counts in stages.items() if counts != (1, 1)}
    check(not alone, "and each with its author's clear on its board (%s)" % alone)
    server.stop()


def sqlite_rows(path):
    """The rows an SQL query gives, straight from the SQLite file (PostgreSQL's
    give every value as text)."""
    def rows(sql):
        db = sqlite3.connect(path)
        result = db.execute(sql).fetchall()
        db.close()
        return result
    return rows


def stored_runs(rows, stage_id):
    """A stage's runs straight from the database, each as (recording length,
    time, deaths, frames) by id, and the stage's clears count."""
    runs = {int(row[0]): tuple(int(value) for value in row[1:]) for row in rows(
        "SELECT id, length(recording), time_ms, deaths, frames FROM runs WHERE stage_id = '%s'"
        % stage_id)}
    return runs, int(rows("SELECT clears FROM stages WHERE id = '%s'" % stage_id)[0][0])


class Postgres:
    """A PostgreSQL server of its own in a temporary folder, run by an
    unprivileged user (PostgreSQL refuses root), reached by its socket."""

    def __init__(self, folder):
        bins = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
        if not bins:
            raise SystemExit("no PostgreSQL server (Debian's postgresql package)")
        self.bin = os.path.dirname(bins[-1])
        self.folder = os.path.join(folder, "pg")
        os.mkdir(self.folder)
        self.prefix = []
        if os.geteuid() == 0:
            user = pwd.getpwnam("nobody")
            os.chown(self.folder, user.pw_uid, user.pw_gid)
            os.chmod(folder, 0o755)
            self.prefix = ["runuser", "-u", "nobody", "--"]
        data = os.path.join(self.folder, "data")
        self.run("initdb", "-D", data, "-A", "trust", "-U", "postgres", "--no-sync")
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        self.run("pg_ctl", "-D", data, "-l", os.path.join(self.folder, "log"), "-w", "-o",
                 "-k %s -p %d -c listen_addresses=''" % (self.folder, self.port), "start")
        self.data = data
        self.url = "postgresql://postgres@/postgres?host=%s&port=%d" % (self.folder, self.port)

    def run(self, program, *args):
        subprocess.run(self.prefix + [os.path.join(self.bin, program), *args], check=True,
                       stdout=subprocess.DEVNULL, cwd=self.folder)

    def rows(self, sql):
        out = subprocess.run([os.path.join(self.bin, "psql"), "-At", "-F", " ", self.url, "-c", sql],
                             check=True, capture_output=True, text=True).stdout
        return [tuple(line.split()) for line in out.split("\n") if line]

    def stop(self):
        self.run("pg_ctl", "-D", self.data, "-m", "fast", "-w", "stop")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exchange", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--store", choices=("sqlite", "postgres"), default="sqlite")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="pyoko-exchange-test-")
    postgres = None
    try:
        if args.store == "postgres":
            postgres = Postgres(folder)
            db, rows = postgres.url, postgres.rows
        else:
            db = os.path.join(folder, "exchange.sqlite")
            rows = sqlite_rows(db)
        server = Server(args.exchange, db, folder, "--request-seconds", "2", "--key-rate", "50")
        stage_id = test_publish_play_submit(server, args.data)
        test_admin_hides(server, args.exchange, db, stage_id)
        test_hostile_input(server, args.data, stage_id)
        test_cross_site(server)
        server.stop()
        test_rate_limits(args.exchange, db, folder)
        test_page_and_bounds(args.exchange, db, folder, args.data)
        test_sigterm_drains(args.exchange, db, folder)
        test_durability(args.exchange, db, folder, args.data, rows)
        test_publish_durability(args.exchange, db, folder, args.data, rows)
    finally:
        for process in started:
            if process.poll() is None:
                process.kill()
                process.wait()
        if postgres:
            postgres.stop()
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print("%d failed:\n  %s" % (len(failures), "\n  ".join(failures)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
