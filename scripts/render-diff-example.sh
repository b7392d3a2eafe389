#!/usr/bin/env bash
# Renders the README's pictures of a comparison: the sample against a revision of it (a track
# shortened and one widened, a via on another net, a pad deleted, all on TOP1), the PDF's TOP1
# page into docs/diff-page.png (pdftoppm) and the HTML page, zoomed on the changes with what
# stayed switched off, into docs/diff-viewer.png (headless Chromium).
#
#   bash scripts/render-diff-example.sh        (LAYTINT_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${LAYTINT_BUILD_DIR:-build}
SHOWN_DATE="2024-04-01 09:00 UTC"
cmake --build "$BUILD" --target laytint-diff >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp examples/sample.ORV "$WORK/board_r1.ORV"
# The revision, record by record (the lines end in CR LF, as the design system writes them).
sed -e 's/^\(LINE 1 0 0 3 80000000 8000 0 250000 230000\) 373000 230000\r$/\1 340000 230000\r/' \
  -e 's/^LINE 1 0 0 3 80000000 8000 \(0 180000 300000 250000 300000\r\)$/LINE 1 0 0 3 80000000 14000 \1/' \
  -e 's/^VIA 2 0 0 3 300000 230000 /VIA 2 0 0 1 300000 230000 /' \
  -e '/^PAD 1 2 3 2 350000 268500 /d' examples/sample.ORV >"$WORK/board_r2.ORV"
# The header tells the new design's date, which the copies would take from the clock: the
# pictures show a pinned one instead, and are the same on every run.
touch -d "$SHOWN_DATE" "$WORK/board_r1.ORV" "$WORK/board_r2.ORV"
if cmp -s "$WORK/board_r1.ORV" "$WORK/board_r2.ORV" ||
  [[ $(diff "$WORK/board_r1.ORV" "$WORK/board_r2.ORV" | grep -c '^<') -ne 4 ]]; then
  echo "render-diff-example.sh: the sample's records to edit were not found" >&2
  exit 1
fi
status=0
"$BUILD/laytint-diff" -q --layers TOP1,BOT1,OUTLB -o "$WORK/diff.pdf" \
  "$WORK/board_r1.ORV" "$WORK/board_r2.ORV" >/dev/null || status=$?
[[ $status -eq 1 ]] || { echo "render-diff-example.sh: laytint-diff exited $status" >&2; exit 1; }
status=0
"$BUILD/laytint-diff" -q --layers TOP1,BOT1,OUTLB -o "$WORK/diff.html" \
  "$WORK/board_r1.ORV" "$WORK/board_r2.ORV" >/dev/null || status=$?
[[ $status -eq 1 ]] || { echo "render-diff-example.sh: laytint-diff exited $status" >&2; exit 1; }
mkdir -p docs
# Page 2, TOP1's, at 100 dpi, cut to the board and the key.
pdftoppm -png -r 100 -f 2 -l 2 -x 60 -y 180 -W 1050 -H 640 -singlefile "$WORK/diff.pdf" docs/diff-page
PYTHONPATH=scripts /usr/bin/python3 - "$WORK/diff.html" docs/diff-viewer.png <<'PY'
import sys
from selenium.webdriver.common.by import By

from headless_chromium import DRAWN, start

driver = start(1100, 700, "--hide-scrollbars")
try:
    driver.get("file://" + sys.argv[1])
    driver.execute_async_script(DRAWN)
    # The new design and the changes: what was removed in red over what stayed.
    driver.find_element(By.CSS_SELECTOR, "#diff-sides input[data-side='old']").click()
    # Zoomed on the changes: the design's point (31, 25) mm in the middle, 3 pixels a point.
    driver.execute_script("""
      const plot = JSON.parse(document.getElementById('laytint-plot').textContent);
      const page = plot.page, perMm = page.pointsPerMm * plot.scale, zoom = 3;
      const canvas = document.querySelector('#board canvas');
      const x = page.offsetX + perMm * 31, y = page.height - (page.offsetY + perMm * 25);
      window.laytintViewer.setView(zoom, Math.round(canvas.clientWidth / 2 - zoom * x),
                                   Math.round(canvas.clientHeight / 2 - zoom * y));""")
    driver.execute_async_script(DRAWN)
    driver.save_screenshot(sys.argv[2])
finally:
    driver.quit()
PY
echo docs/diff-page.png docs/diff-viewer.png
