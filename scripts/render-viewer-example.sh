#!/usr/bin/env bash
# Renders the README's picture of the board viewer: the sample plotted with --format html in
# layer colours, opened in headless Chromium, zoomed in twice, the net VIN found by its name and
# measuring between two points, into docs/viewer.png.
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
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from headless_chromium import DRAWN, start

driver = start(1100, 760, "--hide-scrollbars")
try:
    driver.get("file://" + sys.argv[1])
    driver.execute_async_script(DRAWN)
    body = driver.find_element(By.TAG_NAME, "body")
    body.send_keys("++")
    body.send_keys("/")
    search = driver.find_element(By.ID, "net-search")
    search.send_keys("VIN", Keys.ENTER)
    body.send_keys("m")
    # Two clicks of the measuring tool, then the cursor resting on the board.
    actions = ActionBuilder(driver)
    for x, y in ((560, 300), (700, 420), (640, 250)):
        actions.pointer_action.move_to_location(x, y)
        if (x, y) != (640, 250):
            actions.pointer_action.click()
    actions.perform()
    driver.execute_async_script(DRAWN)
    driver.save_screenshot(sys.argv[2])
finally:
    driver.quit()
PY
echo docs/viewer.png
