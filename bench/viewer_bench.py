#!/usr/bin/python3
"""The HTML viewer on a large design: the file's size, the save's time and peak memory, the
first frame's time in headless Chromium, and the time of a pan and a zoom frame, measured in the
page with performance.now().

    bench/viewer_bench.py [BUILD_DIR] [SIZE | DESIGN.ORV]     # defaults: build, 20M

Generates a design of SIZE (laytint-gen-design --size), or takes the design given, plots it with
--format html (every layer a window selects, in layer colours, with holes), opens the page from
the disk and prints one table. What it makes goes in a temporary folder, removed at the end.

The first frame is the whole board drawn, counted from the navigation's start: in a browser
just started (its first page), then opened again. A pan or zoom frame is what the reader sees
at once (the bitmaps drawn before, moved or scaled); the sharp drawing of the view follows once
it rests, a slice at a time: "sharp after" is the time from the change to its end, the rest's
wait included.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import headless_chromium  # noqa: E402

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
SIZE = sys.argv[2] if len(sys.argv) > 2 else "20M"
LAYERS = "TOP1,VDD1,GND1,BOT1,SILK1A,SILK1B,OUTLB"
FRAMES = 10  # pan and zoom frames measured
VIEWER = "window.laytintViewer"
WAIT_DRAWN = headless_chromium.DRAWN
# The time from a change of view to its sharp drawing, in the page.
SHARP_AFTER = ("const done = arguments[arguments.length - 1]; const started = performance.now();"
               f"{VIEWER}.%s; {VIEWER}.whenDrawn().then(() => done(performance.now() - started));")


def run_measured(command):
    """Runs `command`; its wall time in seconds and peak resident memory in MiB, as GNU time
    reports it (a child of this script would count this script's memory too)."""
    with tempfile.NamedTemporaryFile("r") as report:
        started = time.monotonic()
        subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M", *command], check=True)
        elapsed = time.monotonic() - started
        return elapsed, int(report.read().split()[-1]) / 1024


def main():
    with tempfile.TemporaryDirectory() as scratch:
        if SIZE.endswith(".ORV"):
            design = SIZE
        else:
            design = os.path.join(scratch, "big.ORV")
            subprocess.run([os.path.join(BUILD, "tools", "laytint-gen-design"), "--size", SIZE,
                            "-o", design], check=True)
        page = os.path.join(scratch, "big.html")
        plot_s, plot_mib = run_measured([os.path.join(BUILD, "laytint-plot"), "-q", "--layers",
                                         LAYERS, "--layer-colours", "-o", page, design])

        driver = headless_chromium.start(1280, 900, "--disable-dev-shm-usage")
        driver.set_script_timeout(600)
        try:
            firsts = []
            pixels = []
            for _ in range(2):
                driver.get("file://" + page)
                driver.execute_async_script(WAIT_DRAWN)
                # performance.now() counts from the navigation's start.
                firsts.append(driver.execute_script(f"return {VIEWER}.firstFrameAt();"))
                pixels.append(driver.execute_script(
                    f"return {VIEWER}.firstPixelsAt ? {VIEWER}.firstPixelsAt() : 0;"))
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
        finally:
            driver.quit()
        print(f"design                     {os.path.getsize(design) / 2**20:8.1f} MiB ({SIZE})")
        print(f"html page                  {os.path.getsize(page) / 2**20:8.1f} MiB")
        print(f"laytint-plot --format html {plot_s:8.2f} s, peak memory {plot_mib:.1f} MiB")
        print(f"first frame (from navigation start): first page {firsts[0]:7.0f} ms, "
              f"again {firsts[1]:7.0f} ms")
        print(f"first drawing shown (a layer):       first page {pixels[0]:7.0f} ms, "
              f"again {pixels[1]:7.0f} ms")
        print(f"cores (navigator.hardwareConcurrency) {cores}, drawing workers {workers}")
        print(f"pan frame   median {statistics.median(pans):6.1f} ms  max {max(pans):6.1f} ms")
        print(f"zoom frame  median {statistics.median(zooms):6.1f} ms  max {max(zooms):6.1f} ms")
        for what, ms in sharp.items():
            print(f"sharp after {what:20} {ms:7.0f} ms")


if __name__ == "__main__":
    main()
