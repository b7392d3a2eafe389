#!/usr/bin/env bash
# Renders the README's picture of the board viewer: the sample plotted with --format html in
# layer colours, opened in headless Chromium, zoomed onto the net VIN's corner of the board, a
# click on its pad there picking the net and naming what it hit, into docs/viewer.png.
#
#   bash scripts/render-viewer-example.sh        (LAYTINT_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${LAYTINT_BUILD_DIR:-build}
SHOWN_DATE="2024-04-01 09:00 UTC"
cmake --build "$BUILD" --target laytint-plot >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The header tells the design's date, which a clone gives the day it was made: the picture
# shows a pinned one instead, and is the same on every run.
cp examples/sample.ORV "$WORK/sample.ORV"
touch -d "$SHOWN_DATE" "$WORK/sample.ORV"
"$BUILD/laytint-plot" -q --layers TOP1,BOT1,SILK1A,OUTLB --layer-colours --ruler \
  -o "$WORK/sample.html" "$WORK/sample.ORV"
mkdir -p docs
PYTHONPATH=scripts /usr/bin/python3 - "$WORK/sample.html" docs/viewer.png <<'PY'
import sys
from selenium.webdriver.common.actions.action_builder import ActionBuilder

from headless_chromium import DRAWN, start

driver = start(1100, 760, "--hide-scrollbars")
try:
    driver.get("file://" + sys.argv[1])
    driver.execute_async_script(DRAWN)
    # The view: the design's (42, 32) mm in the middle, 9 CSS pixels a millimetre.
    driver.execute_script("""
        const plot = JSON.parse(document.getElementById('laytint-plot').textContent);
        const perMm = plot.page.pointsPerMm * plot.scale, zoom = 9 / perMm;
        const board = document.getElementById('board');
        const x = plot.page.offsetX + perMm * 42, y = plot.page.offsetY + perMm * 32;
        window.laytintViewer.setView(zoom, board.clientWidth / 2 - zoom * x,
                                     board.clientHeight / 2 - zoom * (plot.page.height - y));""")
    driver.execute_async_script(DRAWN)
    # A click on VIN's pad at (18, 30) mm, off its centre: the net picked, what it hit listed.
    x, y = driver.execute_script("""
        const plot = JSON.parse(document.getElementById('laytint-plot').textContent);
        const perMm = plot.page.pointsPerMm * plot.scale;
        const at = window.laytintViewer.toScreen(plot.page.offsetX + perMm * 18.6,
                                                 plot.page.offsetY + perMm * 30.6);
        const r = document.querySelector('#board canvas').getBoundingClientRect();
        return [Math.round(r.left + at[0]), Math.round(r.top + at[1])];""")
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(x, y)
    actions.pointer_action.click()
    actions.perform()
    driver.execute_async_script(DRAWN)
    driver.save_screenshot(sys.argv[2])
finally:
    driver.quit()
PY
echo docs/viewer.png
