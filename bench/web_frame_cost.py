#!/usr/bin/python3
"""What a frame of the web page costs: the page is served from this machine
and opened in Debian's headless Chromium, as the browser test opens it, and
each loop pass of the game (its rules, its drawing and the picture handed to
the canvas: an animation-frame callback and the timer callbacks it leaves
behind) is timed with performance.now(), as is the interval between the
frames the browser grants. Run by hand, never
as a test.

    web_frame_cost.py ROUNDS FRAMES PAGE_FOLDER [OTHER_PAGE_FOLDER]

Each round opens each page in a fresh browser (alternating which goes first)
and records FRAMES frames on the title page, then FRAMES frames of stage 1
with Right held. Per page and window: the callback's median and 99th
percentile and the frame interval's median and 99th percentile, in ms, each
as min / median / max over the rounds.
"""

import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "web"))
import browser_test as web  # noqa: E402

# Before the page's scripts: times every loop pass. A pass starts in an
# animation-frame callback, but SDL's present hands control back to the
# browser (a zero-length sleep), so the rest of the pass (the input, the
# rules, the drawing) runs in a timer callback after it: the timers a pass
# sets, and theirs, are counted in its cost.
PROBE = """
(() => {
  const frames = window.frameTimes = [];
  let current = null;
  const run = (pass, callback, args) => {
    const start = performance.now();
    const outer = current;
    current = pass;
    try {
      callback(...args);
    } finally {
      current = outer;
      pass[1] += performance.now() - start;
    }
  };
  const setTimer = window.setTimeout.bind(window);
  window.setTimeout = (callback, delay, ...args) => {
    const pass = current;
    if (!pass || typeof callback !== 'function') return setTimer(callback, delay, ...args);
    return setTimer(() => run(pass, callback, args), delay);
  };
  const requestFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => requestFrame((time) => {
    const pass = [time, 0];
    frames.push(pass);
    run(pass, callback, [time]);
  });
})();
"""


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def record(browser, count):
    """The next `count` frames: callback medians and p99, interval median and p99."""
    start = browser.evaluate("window.frameTimes.length")
    frames = web.wait_until(lambda: browser.evaluate(f"window.frameTimes.slice({start})"),
                            lambda got: len(got) >= count + 1, timeout=600, interval=0.5)[:count + 1]
    costs = [cost for _, cost in frames[1:]]
    intervals = [later[0] - earlier[0] for earlier, later in zip(frames, frames[1:])]
    return {"pass": statistics.median(costs), "pass p99": percentile(costs, 0.99),
            "interval": statistics.median(intervals), "interval p99": percentile(intervals, 0.99)}


def one_round(folder, frames, artifacts):
    server = web.serve(folder)
    browser = web.Browser(artifacts)
    try:
        browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
        browser.driver.get(f"http://127.0.0.1:{server.server_address[1]}/index.html")
        web.wait_until(lambda: browser.evaluate("window.Module && Module.firstPictureMs"),
                       lambda ms: ms is not None, timeout=web.LOAD_DEADLINE)
        browser.driver.find_element("id", "canvas").click()
        title = record(browser, frames)
        browser.key_down("Space")
        record(browser, 30)
        browser.key_up("Space")
        browser.key_down("ArrowRight")
        play = record(browser, frames)
        browser.key_up("ArrowRight")
        return title, play
    finally:
        browser.close()
        server.shutdown()
        server.server_close()


def spread(values):
    return f"{min(values):.2f} / {statistics.median(values):.2f} / {max(values):.2f}"


def main():
    rounds, frames = int(sys.argv[1]), int(sys.argv[2])
    folders = [Path(folder) for folder in sys.argv[3:]]
    artifacts = Path("build-web/bench-artifacts")
    artifacts.mkdir(parents=True, exist_ok=True)
    results = {(folder, window): [] for folder in folders for window in ("title", "play")}
    loads = []
    for round_number in range(rounds):
        for folder in folders if round_number % 2 == 0 else folders[::-1]:
            loads.append(float(Path("/proc/loadavg").read_text().split()[0]))
            title, play = one_round(folder, frames, artifacts)
            results[(folder, "title")].append(title)
            results[(folder, "play")].append(play)
            print(f"round {round_number + 1} {folder}: title {title}, play {play} (load {loads[-1]:.1f})",
                  flush=True)
    print(f"\n{rounds} rounds of {frames} frames, load average {min(loads):.1f} to {max(loads):.1f};"
          " ms, min / median / max")
    for window in ("title", "play"):
        print(f"\n{window}:")
        for measure in ("pass", "pass p99", "interval", "interval p99"):
            cells = [spread([r[measure] for r in results[(folder, window)]]) for folder in folders]
            print(f"  {measure:13} " + "   ".join(f"{cell:>24}" for cell in cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
