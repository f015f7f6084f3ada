#!/usr/bin/python3
"""Where the web page's first picture waits: the page is served from this
machine and opened in Debian's headless Chromium, as the browser test opens
it, in a fresh browser each round (a first visit), then opened again in that
browser (its files from the service worker), then in another fresh browser
that has first drawn with WebGL on another page (a first visit in a browser
already running: Chromium's GPU process starts its WebGL, on this machine
SwiftShader, once for all pages). Run by hand, never as a test.

    web_first_picture.py ROUNDS PAGE_FOLDER [OTHER_PAGE_FOLDER]

With two folders the rounds alternate which page goes first, and each
measure is reported per page (min / median / max over the rounds) and as the
per-round difference. Every time is in ms since navigation:

  html      index.html received
  parsed    index.html parsed and its inline script run (domInteractive)
  js        pyoko.js received
  wasm      pyoko.wasm received
  data      pyoko.data received
  compiled  WebAssembly instantiated (compiled while it downloads when the
            server names it application/wasm)
  main      the game's main() starts (the data unpacked, the runtime up)
  started   main() returned: the window, its renderer, sound and fonts open
  pass1     the first frame-loop pass has ended (the title page drawn into
            the back buffer: the face opened, its letters rendered)
  picture   the pass that presents that drawing: the first picture
"""

import statistics
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "web"))
import browser_test as web  # noqa: E402

# Before the page's scripts: notes the time of each step the page's loader
# and the game's runtime go through, without changing what they do.
PROBE = """
(() => {
  const noted = window.startNotes = {};
  const note = (name) => { if (!(name in noted)) noted[name] = performance.now(); };
  for (const name of ['instantiateStreaming', 'instantiate']) {
    const original = WebAssembly[name];
    WebAssembly[name] = function (...args) {
      return original.apply(this, args).then((result) => { note('compiled'); return result; });
    };
  }
  let frames = 0;
  const requestFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => requestFrame((time) => {
    callback(time);
    if (++frames === 1) note('pass1');
  });
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (value) => {
      module = value;
      const hook = (list, name) => { module[list] = [].concat(module[list] || [], () => note(name)); };
      module.onRuntimeInitialized = () => note('main');
      hook('postRun', 'started');
    },
  });
})();
"""
RESOURCES = ("Object.fromEntries(performance.getEntriesByType('resource').concat("
             "performance.getEntriesByType('navigation')).map((entry) =>"
             " [new URL(entry.name).pathname.split('/').pop() || 'index.html', entry.responseEnd]))")
MEASURES = ["html", "parsed", "js", "wasm", "data", "compiled", "main", "started", "pass1", "picture"]
KINDS = {"first": "first visit, in a fresh browser", "again": "from the service worker",
         "running": "first visit, in a browser that has drawn with WebGL before"}
FILES = {"html": "index.html", "js": "pyoko.js", "wasm": "pyoko.wasm", "data": "pyoko.data"}


def load_average():
    return float(Path("/proc/loadavg").read_text().split()[0])


def visit(browser, url):
    browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
    browser.driver.get(url)
    shown = web.wait_until(lambda: browser.evaluate("window.Module && Module.firstPictureMs"),
                           lambda ms: ms is not None)
    notes = browser.evaluate("window.startNotes")
    received = browser.evaluate(RESOURCES)
    times = {name: received.get(file) for name, file in FILES.items()}
    times.update(notes)
    times["parsed"] = browser.evaluate("performance.getEntriesByType('navigation')[0].domInteractive")
    times["picture"] = shown
    return times


# Another page (another origin) that draws with WebGL once.
WEBGL_ELSEWHERE = ("data:text/html,<canvas id=c></canvas><script>const gl = c.getContext('webgl');"
                   " gl.clear(gl.COLOR_BUFFER_BIT); gl.finish(); document.title = 'drawn';</script>")


def one_round(folder, artifacts):
    server = web.serve(folder)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    try:
        browser = web.Browser(artifacts)
        try:
            first = visit(browser, url)
            if (folder / "service-worker.js").exists():
                wanted = {"pyoko.js", "pyoko.wasm", "pyoko.data", "index.html"}
                web.wait_until(lambda: browser.evaluate(web.KEPT_FILES), lambda names: wanted <= set(names))
            again = visit(browser, url)
        finally:
            browser.close()
        browser = web.Browser(artifacts)
        try:
            browser.driver.get(WEBGL_ELSEWHERE)
            web.wait_until(lambda: browser.driver.title, lambda title: title == "drawn")
            running = visit(browser, url)
        finally:
            browser.close()
        return first, again, running
    finally:
        server.shutdown()
        server.server_close()


def spread(values):
    values = [value for value in values if value is not None]
    if not values:
        return "-"
    return f"{min(values):.0f} / {statistics.median(values):.0f} / {max(values):.0f}"


def main():
    rounds, folders = int(sys.argv[1]), [Path(folder) for folder in sys.argv[2:]]
    artifacts = Path("build-web/bench-artifacts")
    artifacts.mkdir(parents=True, exist_ok=True)
    results = {(folder, visit_kind): [] for folder in folders for visit_kind in KINDS}
    loads = []
    for round_number in range(rounds):
        order = folders if round_number % 2 == 0 else folders[::-1]
        for folder in order:
            loads.append(load_average())
            for visit_kind, times in zip(KINDS, one_round(folder, artifacts)):
                results[(folder, visit_kind)].append(times)
            print(f"round {round_number + 1} {folder}: " + ", ".join(
                f"{visit_kind} {results[(folder, visit_kind)][-1]['picture']:.0f} ms" for visit_kind in KINDS)
                + f" (load {loads[-1]:.1f})", flush=True)
    print(f"\n{rounds} rounds, load average {min(loads):.1f} to {max(loads):.1f}; ms after navigation,"
          " min / median / max")
    for visit_kind, title in KINDS.items():
        print(f"\n{title}:")
        for measure in MEASURES:
            cells = [spread([times.get(measure) for times in results[(folder, visit_kind)]]) for folder in folders]
            if len(folders) == 2:
                pairs = zip(results[(folders[0], visit_kind)], results[(folders[1], visit_kind)])
                cells.append(spread([b[measure] - a[measure] for a, b in pairs
                                     if a.get(measure) is not None and b.get(measure) is not None]))
            print(f"  {measure:9} " + "   ".join(f"{cell:>20}" for cell in cells))
    return 0


if __name__ == "__main__":
    sys.exit(main())
