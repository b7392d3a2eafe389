#!/usr/bin/python3
"""The HTML viewer on a large design: the page's size and where its bytes go, the save's time and
peak memory, and in headless Chromium the first useful and the complete frame, the long tasks of
the page's thread, the time of a pan and a zoom frame, the sharp drawing after them and a click's
net drawn, measured in the page with performance.now().

    bench/viewer_bench.py [BUILD_DIR] [SIZE | DESIGN.ORV]     # defaults: build, 20M
    LAYTINT_VIEWER_QUERY='?drawers=2' bench/viewer_bench.py    # the page opened with a query

Generates a design of SIZE (laytint-gen-design --size), or takes the design given, and plots it
with --format html twice, in layer colours: the bench's seven layers (LAYERS), and every layer a
window box selects (bench/save_bench --list-layers). Each page's size is told as a ratio to the
design's, and split into its parts: the drawing (compressed, in base64), the design's records
(the same), the facts (JSON: groups, their texts, net names), the style and font, the script;
below it the groups whose drawing takes most of the page, each compressed alone (an estimate: the
page compresses them as one stream). The seven-layer page is then opened from the disk, and one
table printed. What it makes goes in a temporary folder, removed at the end.

Times count from the navigation's start, in a browser just started (its first page), then with
the page opened again. The first useful frame is the first that shows the whole board (coarse or
not: as the viewer tells it, usefulFrameAt; a viewer that draws nothing coarse first has it at
the complete frame); the complete frame, the board drawn sharp in every layer. Long tasks are
the page's thread's tasks over 50 ms (PerformanceObserver 'longtask', registered before the
page's own script runs), counted from the start to the complete frame ("load") and over the
interactions after it. A pan or zoom frame is what the reader sees at once (the bitmaps drawn
before, moved or scaled); "sharp after" is the time from the change to the view's sharp drawing
(the rest's wait included). "click to net" is the time from a click's pointerup on a track or land
to the frame that shows its net drawn over the paled rest.

The figures follow the machine's load: the one-minute load average is told before and after.
"""
import base64
import html.parser
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import headless_chromium  # noqa: E402
from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
SIZE = sys.argv[2] if len(sys.argv) > 2 else "20M"
LAYERS = "TOP1,VDD1,GND1,BOT1,SILK1A,SILK1B,OUTLB"
QUERY = os.environ.get("LAYTINT_VIEWER_QUERY", "")
FRAMES = 10  # pan and zoom frames measured
GROUPS_TOLD = 8  # of a page's groups, those whose drawing takes most, told one by one
VIEWER = "window.laytintViewer"
WAIT_DRAWN = headless_chromium.DRAWN
# The time from a change of view to its sharp drawing, in the page.
SHARP_AFTER = ("const done = arguments[arguments.length - 1]; const started = performance.now();"
               f"{VIEWER}.%s; {VIEWER}.whenDrawn().then(() => done(performance.now() - started));")
# Run before the page's own script: the page's thread's long tasks, as they come.
LONG_TASKS = """
window.benchLongTasks = [];
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) window.benchLongTasks.push([e.startTime, e.duration]);
}).observe({ type: "longtask", buffered: true });
"""
# A screen point of the board (CSS pixels of the canvas) on a net, near the middle: the first of
# a spiral of points around it.
NET_POINT = f"""
const w = document.querySelector('#board canvas').clientWidth;
const h = document.querySelector('#board canvas').clientHeight;
for (let r = 0; r < Math.min(w, h) / 2; r += 3) {{
  for (let a = 0; a < 16; ++a) {{
    const x = Math.round(w / 2 + r * Math.cos(a * Math.PI / 8));
    const y = Math.round(h / 2 + r * Math.sin(a * Math.PI / 8));
    if ({VIEWER}.netAt(x, y) !== 0) return [x, y];
  }}
}}
return null;
"""
# Notes, at the click's pointerup (after the viewer's own handler), the time to the frame that
# shows the net it picked drawn (as the viewer tells it, netShownAt; else once all is drawn).
CLICK_TO_NET = f"""
window.benchNetDrawnMs = null;
document.querySelector('#board canvas').addEventListener('pointerup', (e) => {{
  const up = e.timeStamp;
  {VIEWER}.whenDrawn().then(() => requestAnimationFrame(() => {{
    const shown = {VIEWER}.netShownAt ? {VIEWER}.netShownAt() : performance.now();
    window.benchNetDrawnMs = {VIEWER}.pickedNet() !== 0 ? shown - up : -1;
  }}));
}}, {{ once: true }});
"""


def run_measured(command):
    """Runs `command`; its wall time in seconds and peak resident memory in MiB, as GNU time
    reports it (a child of this script would count this script's memory too)."""
    with tempfile.NamedTemporaryFile("r") as report:
        started = time.monotonic()
        subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M", *command], check=True)
        elapsed = time.monotonic() - started
        return elapsed, int(report.read().split()[-1]) / 1024


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


class PageParts(html.parser.HTMLParser):
    """The bytes of a viewer page's parts: each script element by its id (the viewer's own
    scripts as "script"), the style."""

    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.parts = {}
        self.texts = {}
        self.current = None

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style"):
            self.current = dict(attrs).get("id") or tag
            self.texts.setdefault(self.current, [])

    def handle_endtag(self, tag):
        if tag in ("script", "style"):
            self.current = None

    def handle_data(self, data):
        if self.current:
            self.texts[self.current].append(data)


# The page's digits of base 85 (src/util/base85.h) as Python's base64.b85decode takes them.
PAGE_BASE85 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%()*+,-./:;=?@[]^_{}"
PYTHON_BASE85 = ("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                 "!#$%&()*+-;<=>?@^_`{|}~")


def unpacked(text):
    """The bytes of a packed stream of the page: zlib, in base 85 (or, in a page written before,
    base64)."""
    try:
        return zlib.decompress(base64.b85decode(text.translate(str.maketrans(PAGE_BASE85,
                                                                             PYTHON_BASE85))))
    except (ValueError, zlib.error):
        return zlib.decompress(base64.b64decode(text))


def page_sizes(page):
    """The page's parts (name -> bytes) and its groups' drawing (name, stream bytes, compressed
    alone, texts' bytes), the largest compressed first."""
    with open(page, encoding="utf-8") as f:
        text = f.read()
    parser = PageParts()
    parser.feed(text)
    texts = {k: "".join(v) for k, v in parser.texts.items()}
    parts = {k: len(v.encode("utf-8")) for k, v in texts.items()}
    parts["the rest (markup)"] = len(text.encode("utf-8")) - sum(parts.values())
    facts = json.loads(texts["laytint-plot"])
    drawing = unpacked(texts["laytint-drawing"].strip())
    groups = []
    for g in facts["groups"]:
        stream = drawing[g["begin"]:g["end"]]
        groups.append((g["name"], len(stream), len(zlib.compress(stream, 6)),
                       sum(len(t.encode("utf-8")) for t in g["texts"])))
    groups.sort(key=lambda g: -g[2])
    nets = len(json.dumps(facts.get("nets", []), ensure_ascii=False).encode("utf-8"))
    return parts, groups, len(drawing), nets


def print_sizes(title, page, design_bytes):
    size = os.path.getsize(page)
    parts, groups, stream, nets = page_sizes(page)
    print(f"{title:26} {size / 2**20:8.2f} MiB = {size / design_bytes:5.3f} x the design")
    names = {"laytint-drawing": "drawing (deflate, in text)",
             "laytint-records": "design's records (deflate, in text)",
             "laytint-plot": "facts (JSON)", "style": "style (and the page's font)",
             "script": "viewer's script"}
    for part, n in sorted(parts.items(), key=lambda p: -p[1]):
        print(f"  {names.get(part, part):36} {n / 2**20:8.3f} MiB {100 * n / size:5.1f} %")
    print(f"  (drawing's stream {stream / 2**20:.2f} MiB before deflate; net names in the facts "
          f"{nets / 2**20:.3f} MiB)")
    print(f"  groups, compressed alone: {'group':12} {'stream':>9} {'deflated':>9} {'texts':>7}")
    for name, raw, packed, texts in groups[:GROUPS_TOLD]:
        print(f"  {'':26}{name:12} {raw / 2**20:7.2f} M {packed / 2**20:7.2f} M {texts:7}")
    rest = groups[GROUPS_TOLD:]
    if rest:
        print(f"  {'':26}{f'{len(rest)} more':12} {sum(g[1] for g in rest) / 2**20:7.2f} M "
              f"{sum(g[2] for g in rest) / 2**20:7.2f} M {sum(g[3] for g in rest):7}")


def long_tasks(driver, since=0, until=float("inf")):
    """The long tasks between two times of the page: their count, the longest (ms), and each
    as "start+duration" (ms)."""
    tasks = [(s, d) for s, d in driver.execute_script("return window.benchLongTasks || [];")
             if since <= s < until]
    return (len(tasks), max((d for _, d in tasks), default=0),
            " ".join(f"{s:.0f}+{d:.0f}" for s, d in tasks))


def main():
    with tempfile.TemporaryDirectory() as scratch:
        if SIZE.endswith(".ORV"):
            design = SIZE
        else:
            design = os.path.join(scratch, "big.ORV")
            subprocess.run([os.path.join(BUILD, "tools", "laytint-gen-design"), "--size", SIZE,
                            "-o", design], check=True)
        design_bytes = os.path.getsize(design)
        every_layer = subprocess.run([os.path.join(BUILD, "bench", "save_bench"), "--list-layers"],
                                     capture_output=True, text=True, check=True).stdout.strip()
        page = os.path.join(scratch, "big.html")
        all_page = os.path.join(scratch, "all.html")
        plot_s, plot_mib = run_measured([os.path.join(BUILD, "laytint-plot"), "-q", "--layers",
                                         LAYERS, "--layer-colours", "-o", page, design])
        all_s, all_mib = run_measured([os.path.join(BUILD, "laytint-plot"), "-q", "--layers",
                                       every_layer, "--layer-colours", "-o", all_page, design])

        print(f"design                     {design_bytes / 2**20:8.2f} MiB ({SIZE}), "
              f"{design_bytes} bytes")
        print_sizes("html page, 7 layers", page, design_bytes)
        print_sizes(f"html page, {len(every_layer.split(','))} layers", all_page, design_bytes)
        print(f"laytint-plot --format html, 7 layers   {plot_s:6.2f} s, peak memory "
              f"{plot_mib:.1f} MiB")
        print(f"laytint-plot --format html, all layers {all_s:6.2f} s, peak memory "
              f"{all_mib:.1f} MiB", flush=True)

        load_before = load_average()
        driver = headless_chromium.start(1280, 900, "--disable-dev-shm-usage")
        driver.set_script_timeout(600)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": LONG_TASKS})
        try:
            useful, complete, pixels, load_tasks = [], [], [], []
            for _ in range(2):
                driver.get("file://" + page + QUERY)
                driver.execute_async_script(WAIT_DRAWN)
                # performance.now() counts from the navigation's start.
                complete.append(driver.execute_script(f"return {VIEWER}.firstFrameAt();"))
                useful.append(driver.execute_script(
                    f"return {VIEWER}.usefulFrameAt ? {VIEWER}.usefulFrameAt() : "
                    f"{VIEWER}.firstFrameAt();"))
                pixels.append(driver.execute_script(
                    f"return {VIEWER}.firstPixelsAt ? {VIEWER}.firstPixelsAt() : 0;"))
                load_tasks.append(long_tasks(driver, 0, complete[-1] + 1))
            loaded_at = driver.execute_script("return performance.now();")
            cores, workers = driver.execute_script(
                f"return [navigator.hardwareConcurrency, {VIEWER}.workers()];")
            pans = [driver.execute_script(f"{VIEWER}.panBy(37, 23); return {VIEWER}.drawNow();")
                    for _ in range(FRAMES)]
            driver.execute_script(f"{VIEWER}.fit();")
            driver.execute_async_script(WAIT_DRAWN)
            zooms = [driver.execute_script(f"{VIEWER}.zoomBy(1.25); return {VIEWER}.drawNow();")
                     for _ in range(FRAMES // 2)]
            zooms += [driver.execute_script(f"{VIEWER}.zoomBy(0.8); return {VIEWER}.drawNow();")
                      for _ in range(FRAMES // 2)]
            sharp = {}
            for what, change in (("zoom x1.25 from fit", "zoomBy(1.25)"),
                                 ("zoom x4 from fit", "zoomBy(4)"),
                                 ("pan at x4", "panBy(200, 120)")):
                if what.endswith("from fit"):
                    driver.execute_script(f"{VIEWER}.fit();")
                    driver.execute_async_script(WAIT_DRAWN)
                sharp[what] = driver.execute_async_script(SHARP_AFTER % change)
            # A click on what lies near the middle, fitted and zoomed in: its net drawn.
            clicks = {}
            canvas = driver.find_element(By.CSS_SELECTOR, "#board canvas")
            left, top = driver.execute_script(
                "const r = arguments[0].getBoundingClientRect(); return [r.left, r.top];", canvas)
            for what, zoom in (("fitted", 1), ("zoomed x4", 4)):
                driver.execute_script(f"{VIEWER}.pickNet(0); {VIEWER}.fit();")
                if zoom != 1:
                    driver.execute_script(f"{VIEWER}.zoomBy({zoom});")
                driver.execute_async_script(WAIT_DRAWN)
                at = driver.execute_script(NET_POINT)
                if at is None:
                    clicks[what] = None
                    continue
                driver.execute_script(CLICK_TO_NET)
                actions = ActionBuilder(driver)
                actions.pointer_action.move_to_location(round(left + at[0]), round(top + at[1]))
                actions.pointer_action.click()
                actions.perform()
                for _ in range(6000):
                    ms = driver.execute_script("return window.benchNetDrawnMs;")
                    if ms is not None:
                        break
                    time.sleep(0.01)
                clicks[what] = ms
            interaction_tasks = long_tasks(driver, loaded_at)
        finally:
            driver.quit()
        load_after = load_average()

        print(f"in Chromium, the 7-layer page (load average {load_before:.2f} before, "
              f"{load_after:.2f} after):")
        print(f"cores (navigator.hardwareConcurrency) {cores}, drawing workers {workers}")
        for what, figures in (("first useful frame (whole board)", useful),
                              ("complete frame (every layer sharp)", complete),
                              ("first drawing shown (a layer)", pixels)):
            print(f"{what:36} first page {figures[0]:7.0f} ms, again {figures[1]:7.0f} ms")
        print(f"long tasks to the complete frame       first page {load_tasks[0][0]:3} "
              f"(longest {load_tasks[0][1]:5.0f} ms), again {load_tasks[1][0]:3} "
              f"(longest {load_tasks[1][1]:5.0f} ms)")
        print(f"long tasks over the interactions below {interaction_tasks[0]:3} "
              f"(longest {interaction_tasks[1]:5.0f} ms)")
        print(f"  (start+duration, ms: loaded again: {load_tasks[1][2] or '-'}; "
              f"interactions: {interaction_tasks[2] or '-'})")
        print(f"pan frame   median {statistics.median(pans):6.1f} ms  max {max(pans):6.1f} ms")
        print(f"zoom frame  median {statistics.median(zooms):6.1f} ms  max {max(zooms):6.1f} ms")
        for what, ms in sharp.items():
            print(f"sharp after {what:20} {ms:7.0f} ms")
        for what, ms in clicks.items():
            told = "no net found near the middle" if ms is None else f"{ms:7.0f} ms"
            print(f"click to net drawn, {what:13} {told}")


if __name__ == "__main__":
    main()
