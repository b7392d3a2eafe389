#!/usr/bin/python3
"""The HTML viewer on a large design: the file's size, the first frame's time in headless
Chromium, and the time of a pan and a zoom frame, measured in the page with performance.now().

    bench/viewer_bench.py [BUILD_DIR] [SIZE]     # defaults: build, 20M

Generates a design of SIZE (laytint-gen-design --size), plots it with --format html (every
layer a window selects, in layer colours, with holes), opens the page from the disk and prints
one table. The design and the page are made in a temporary folder, removed at the end.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
SIZE = sys.argv[2] if len(sys.argv) > 2 else "20M"
LAYERS = "TOP1,VDD1,GND1,BOT1,SILK1A,SILK1B,OUTLB"
FRAMES = 10  # pan and zoom frames measured, each drawn in full

def main():
    with tempfile.TemporaryDirectory() as scratch:
        design = os.path.join(scratch, "big.ORV")
        subprocess.run([os.path.join(BUILD, "tools", "laytint-gen-design"), "--size", SIZE,
                        "-o", design], check=True)
        page = os.path.join(scratch, "big.html")
        started = time.monotonic()
        subprocess.run([os.path.join(BUILD, "laytint-plot"), "-q", "--layers", LAYERS,
                        "--layer-colours", "-o", page, design], check=True)
        plot_s = time.monotonic() - started

        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,900",
                    "--force-device-scale-factor=1", "--disable-dev-shm-usage"):
            options.add_argument(arg)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            driver.get("file://" + page)
            # performance.now() counts from the navigation's start.
            first = driver.execute_script("return window.laytintViewer.firstFrameAt();")
            first_draw = driver.execute_script("return window.laytintViewer.lastFrameMs();")
            pans = [driver.execute_script(
                "window.laytintViewer.panBy(37, 23); return window.laytintViewer.drawNow();")
                for _ in range(FRAMES)]
            driver.execute_script("window.laytintViewer.fit(); window.laytintViewer.drawNow();")
            zooms = [driver.execute_script(
                "window.laytintViewer.zoomBy(1.25); return window.laytintViewer.drawNow();")
                for _ in range(FRAMES // 2)]
            zooms += [driver.execute_script(
                "window.laytintViewer.zoomBy(0.8); return window.laytintViewer.drawNow();")
                for _ in range(FRAMES // 2)]
        finally:
            driver.quit()
        print(f"design                    {os.path.getsize(design) / 2**20:8.1f} MiB ({SIZE})")
        print(f"html page                 {os.path.getsize(page) / 2**20:8.1f} MiB")
        print(f"laytint-plot --format html {plot_s:7.2f} s")
        print(f"first frame (from navigation start) {first:7.0f} ms (its drawing {first_draw:.0f} ms)")
        print(f"pan frame   median {statistics.median(pans):6.1f} ms  max {max(pans):6.1f} ms")
        print(f"zoom frame  median {statistics.median(zooms):6.1f} ms  max {max(zooms):6.1f} ms")


if __name__ == "__main__":
    main()
