#!/usr/bin/python3
"""The HTML viewer in a real browser: headless Chromium opens the page laytint-plot writes from
the disk, and the checks go through the page as a reader would use it (clicks, keys, a finger).

    viewer_test.py LAYTINT_PLOT SAMPLE.ORV LAYTINT_DIFF [unittest's options: -k PATTERN ...]

The page is the plot of the sample with one of its nets given a Japanese name (Shift-JIS in the
design, as the design system writes one). Pixels are compared with the PDF of the same plot as
pdftoppm renders it at the viewer's zoom: every ink pixel of one must have ink of the other
within kReachPx pixels. laytint-diff's page of two revisions of it is checked the same way
against its PDF, and by the colours of its classes as the old design, the new one and the
changes are switched on and off.
"""
import base64
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

PLOT, SAMPLE, DIFF = sys.argv[1], sys.argv[2], sys.argv[3]
LAYERS = "TOP1,BOT1,SILK1A,OUTLB"
# The sample's net 3 (VIN) under a name of Japanese and ASCII, and one of its tracks on TOP1,
# from (25, 23) mm to (37.3, 23) mm.
NET_NAME = "電源_Vin"
PICKED_NET = 3
TRACK_MM = (31, 23)
# The title block's text is left out of the pixel comparison: the PDF draws it with its own
# embedded font, the browser with one of the machine's.
OPTIONS = ["--layer-colours", "--no-title"]

kReachPx = 2            # ink matched within this distance
kMismatchShare = 0.01   # of all ink, unmatched, for two drawings to be the same
# Of one colour's solid ink, unmatched. Looser than for all ink: where a thin ring lies on the
# edge of a pad drawn after it, a PDF reader draws the ring one pixel wide, inside the pad's
# edge, and a browser smooths it over two, half outside (the sample's pads: up to a fifth of
# their colours' ink); a colour missing or wrong leaves more than half unmatched.
kColourMismatchShare = 0.3
kSolidInk = 160         # ink that takes this much from a channel of white shows its colour
kPale = 64              # added to the class of ink that does not
kInkBelow = 200         # a pixel is ink when one of its channels is darker than this
kLightInkBelow = 240    # the same where light grey counts

# A view filled by a board or a net: the box around its ink spans this share of the canvas's
# width or height at least (the sheet fitted, the sample's board spans a third).
kFills = 0.75
kColourShare = 0.005    # of all ink: a colour this common is compared on its own
# A picked net's colour, rgb(255, 90, 0) (src/html/viewer_page.js), as ink_classes classes it solid
# and pale: no colour of the sample's layers, paled behind it, falls in either.
kNetClass = 6

# The canvas's pixels inside the page's rectangle, RGB over white (where nothing is drawn, as
# past the page's edge, the canvas is clear), rows from the top.
PIXELS_SCRIPT = """
const [x0, y0, w, h] = arguments;
const canvas = document.querySelector('#board canvas');
const data = canvas.getContext('2d').getImageData(x0, y0, w, h).data;
const rgb = new Uint8Array(w * h * 3);
for (let i = 0; i < w * h; ++i) {
  const a = data[4 * i + 3] / 255;
  for (let c = 0; c < 3; ++c) rgb[3 * i + c] = Math.round(data[4 * i + c] * a + 255 * (1 - a));
}
let text = '';
for (let i = 0; i < rgb.length; i += 8192) {
  text += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
}
return btoa(text);
"""


def plot(*args):
    return subprocess.run([PLOT, "-q", *args], capture_output=True, text=True)


def diff(*args):
    return subprocess.run([DIFF, "-q", *args], capture_output=True, text=True)


# The revision compared with the sample: on TOP1, VIN's track at y 23 mm moved up by 3 mm
# (removed there, added at 26 mm) and the track before it (18..25 mm at y 30 mm) put on net 1.
REVISED = {b"LINE 1 0 0 3 80000000 8000 0 250000 230000 373000 230000":
           b"LINE 1 0 0 3 80000000 8000 0 250000 260000 373000 260000",
           b"LINE 1 0 0 3 80000000 8000 0 180000 300000 250000 300000":
           b"LINE 1 0 0 1 80000000 8000 0 180000 300000 250000 300000"}
DIFF_LAYERS = "TOP1,BOT1,SILK1A,OUTLB"
CHANGED_LAYERS = "TOP1"
CHANGES_MM = (30, 27)  # the middle of the changes
kChangesZoom = 4       # CSS pixels a page point where the changes are looked at
# Of the canvas, the share a change brought into view (its ring filling part of it) covers at
# least: the reassigned track (7 × 0.8 mm) seven thousandths; fitted with the board, half of
# one.
kChangeFills = 0.003
# Of the title block's ink, unmatched, for the page's title to be the PDF's: the two draw the
# same glyphs (none unmatched, measured); a Latin font's boxes for the Japanese leave nearly
# half.
kTitleMismatchShare = 0.05
# The standard palette's colours, as the page draws them.
CLASS_COLOURS = {"unchanged": (204, 204, 204), "removed": (255, 0, 0), "added": (0, 153, 0),
                 "reassigned": (153, 0, 204)}


def colour_count(pixels, rgb, near=24):
    """How many pixels are within `near` of `rgb` in every channel."""
    pattern = b"".join(b"[" + re.escape(bytes([max(c - near, 0)])) + b"-" +
                       re.escape(bytes([min(c + near, 255)])) + b"]" for c in rgb)
    return sum(1 for m in re.finditer(pattern, pixels, re.S) if m.start() % 3 == 0)


def only_net(design, net):
    """The design with nothing drawn but the records of `net`: the SSS holes (on no net) and
    the SOP, VIA and PAD records whose field 4 is another number left out, such LINE and ARC
    records put in a group no layer has (they still make the board's extents, and so the
    page's mapping)."""
    kept = []
    for line in design.split(b"\r\n"):
        fields = line.split(b" ")
        if fields[0] in (b"LINE", b"ARC", b"SOP", b"VIA", b"PAD", b"SSS") and len(fields) > 4 and \
                (fields[0] == b"SSS" or fields[4] != str(net).encode()):
            if fields[0] not in (b"LINE", b"ARC"):
                continue
            fields[1] = b"9"
        kept.append(b" ".join(fields))
    return b"\r\n".join(kept)


def read_ppm(path):
    """Width, height and the rows of a binary PPM (P6, maximum 255)."""
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    return int(fields[1]), int(fields[2]), data[at + 1:]


def ink_classes(width, height, pixels, ink_below=kInkBelow):
    """A byte a pixel: 0 for no ink, else the ink's colour as a class: the direction of its ink
    (what it takes away from white) in steps of a half, so that black and grey are one; plus
    kPale for pale ink (the smoothed edge of a hairline, which a browser spreads over two
    pixels where a PDF reader draws one). Ink has a channel darker than `ink_below`."""
    classes = bytearray(width * height)
    # Only the pixels with a dark channel are looked at (found by the regular expression engine:
    # a loop over every pixel would be most of the test's time).
    dark = bytes(1 if value < ink_below else 0 for value in range(256))
    for channel in re.finditer(b"\x01", pixels[:3 * width * height].translate(dark)):
        i = channel.start() // 3
        if classes[i]:
            continue
        r, g, b = pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]
        ir, ig, ib = 255 - r, 255 - g, 255 - b
        top = max(ir, ig, ib)
        classes[i] = 1 + (2 * ir + top // 2) // top * 9 + (2 * ig + top // 2) // top * 3 + (
            2 * ib + top // 2) // top + (kPale if top < kSolidInk else 0)
    return bytes(classes)


def rows_of(classes, width, height, wanted):
    """One int a row, bit x set where the pixel's class is in `wanted`."""
    table = bytes(ord("1") if c in wanted else ord("0") for c in range(256))
    bits = classes.translate(table)
    return [int(bits[width * y:width * (y + 1)][::-1], 2) for y in range(height)]


def main_classes(classes):
    """The ink classes of at least kColourShare of all ink."""
    counts = [classes.count(c) for c in range(256)]
    ink = sum(counts[1:])
    return [c for c in range(1, kPale) if counts[c] >= kColourShare * ink]


def spread(rows, reach, width):
    """Each ink pixel grown to a square of 2 × reach + 1 pixels."""
    mask = (1 << width) - 1
    across = []
    for row in rows:
        grown = row
        for d in range(1, reach + 1):
            grown |= (row << d) | (row >> d)
        across.append(grown & mask)
    result = []
    for y in range(len(rows)):
        grown = 0
        for d in range(-reach, reach + 1):
            if 0 <= y + d < len(rows):
                grown |= across[y + d]
        result.append(grown)
    return result


def unmatched_share(a, b, width, a_found=None, b_found=None):
    """The share of all ink of `a` and `b` that has no ink of the other within reach (ink of
    `b_found` for `a`, of `a_found` for `b`, when given)."""
    near_a = spread(a if a_found is None else a_found, kReachPx, width)
    near_b = spread(b if b_found is None else b_found, kReachPx, width)
    lost = sum(bin(r & ~n).count("1") for r, n in zip(a, near_b))
    lost += sum(bin(r & ~n).count("1") for r, n in zip(b, near_a))
    total = sum(bin(r).count("1") for r in a) + sum(bin(r).count("1") for r in b)
    return lost / max(total, 1)


class Viewer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        with open(SAMPLE, "rb") as f:
            sample = f.read()
        assert sample.count(b"<VIN>") == 1
        cls.design = cls.write("board.ORV", sample.replace(b"<VIN>", f"<{NET_NAME}>".encode("cp932")))
        cls.page = os.path.join(cls.scratch.name, "board.html")
        made = plot("--layers", LAYERS, *OPTIONS, "-o", cls.page, cls.design)
        assert made.returncode == 0, made.stderr
        revised = sample
        for before, after in REVISED.items():
            assert revised.count(before) == 1
            revised = revised.replace(before, after)
        cls.revision = cls.write("revised.ORV", revised)
        cls.diff_page = os.path.join(cls.scratch.name, "changes.html")
        made = diff("--layers", DIFF_LAYERS, "-o", cls.diff_page, SAMPLE, cls.revision)
        assert made.returncode == 1, made.stderr
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1000,720",
                    "--force-device-scale-factor=1", "--disable-dev-shm-usage"):
            options.add_argument(arg)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.scratch.cleanup()

    @classmethod
    def write(cls, name, data):
        path = os.path.join(cls.scratch.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def open(self, query="", page=None, sheet=True):
        """Opens the page; with `sheet`, the whole sheet fitted (as the PDF renders it) in
        place of the board the page opens on."""
        self.driver.get("file://" + (page or self.page) + query)
        self.drawn()
        if sheet:
            self.viewer("fitSheet()")
            self.drawn()
        self.canvas = self.driver.find_element(By.CSS_SELECTOR, "#board canvas")
        # Where the canvas lies in the window (the pointer moves in whole pixels of the window).
        self.left, self.top = self.driver.execute_script(
            "const r = arguments[0].getBoundingClientRect(); return [r.left, r.top];", self.canvas)

    def viewer(self, call, *args):
        return self.driver.execute_script("return window.laytintViewer." + call, *args)

    def drawn(self):
        """Waits until the viewer has drawn the view as it is (it draws in slices, once the
        view rests)."""
        self.driver.execute_async_script(
            "window.laytintViewer.whenDrawn().then(() => arguments[arguments.length - 1]())")

    def untick(self, group):
        box = self.driver.find_element(
            By.XPATH, f"//nav[@id='panel']//label[span[text()='{group}']]/input")
        self.assertTrue(box.is_selected())
        box.click()
        self.assertFalse(box.is_selected())

    pdfs = {}  # the renderings made, for the tests that compare with the same one

    def pdf_pixels(self, layers, options, zoom, design=None):
        key = (layers, *options, zoom, design)
        if key not in self.pdfs:
            pdf = os.path.join(self.scratch.name, "board.pdf")
            made = plot("--layers", layers, *options, "-o", pdf, design or self.design)
            self.assertEqual(made.returncode, 0, made.stderr)
            stem = os.path.join(self.scratch.name, "page")
            subprocess.run(["pdftoppm", "-r", repr(72 * zoom), "-singlefile", pdf, stem],
                           check=True)
            self.pdfs[key] = read_ppm(stem + ".ppm")
        return self.pdfs[key]

    def screen_pixels(self, width, height):
        view = self.viewer("view()")
        return base64.b64decode(self.driver.execute_script(
            PIXELS_SCRIPT, round(view["tx"]), round(view["ty"]), width, height))

    def same_drawing(self, screen, pdf, width, height, ink_below=kInkBelow):
        """Whether all ink, and the ink of each of the PDF's main colours, is matched."""
        screen = ink_classes(width, height, screen, ink_below)
        pdf = ink_classes(width, height, pdf, ink_below)
        every = set(range(1, 256))
        ink = unmatched_share(rows_of(screen, width, height, every),
                              rows_of(pdf, width, height, every), width)
        # The solid ink of a colour must find ink of that colour, solid or pale.
        colours = [unmatched_share(rows_of(screen, width, height, {c}),
                                   rows_of(pdf, width, height, {c}), width,
                                   rows_of(screen, width, height, {c, c + kPale}),
                                   rows_of(pdf, width, height, {c, c + kPale}))
                   for c in main_classes(pdf)]
        return ink < kMismatchShare and max(colours) < kColourMismatchShare, (ink, colours)

    def test_opens_from_disk_without_errors_or_requests(self):
        self.driver.get_log("performance")  # what earlier loads logged
        # With drawing workers, which the page starts from a script it makes of its own text.
        self.open("?drawers=2")
        self.assertEqual(self.viewer("workers()"), 2)
        self.assertEqual([e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"], [])
        requests = [json.loads(e["message"])["message"] for e in self.driver.get_log("performance")]
        urls = [m["params"]["request"]["url"] for m in requests
                if m["method"] == "Network.requestWillBeSent"]
        # The page's own font comes from its data: URL.
        fonts = [u for u in urls if u.startswith("data:font/ttf;base64,")]
        self.assertEqual(len(fonts), 1)
        urls = [u for u in urls if u not in fonts]
        self.assertEqual(urls[0], "file://" + self.page + "?drawers=2")
        self.assertEqual(len(urls), 3)
        self.assertTrue(all(u.startswith("blob:null/") for u in urls[1:]), urls)
        self.assertEqual(self.driver.execute_script(
            "return performance.getEntriesByType('resource').length"), 0)
        # The panel lists the groups in drawing order, every one ticked.
        self.assertEqual([g["name"] for g in self.viewer("groups()")],
                         ["TOP1", "BOT1", "SILK1A", "OUTLB", "holes"])
        self.assertIn("board.ORV", self.header())

    def test_first_frame_matches_the_pdf(self):
        # (what the viewer has unticked, the layers and options of the PDF, whether they match);
        # drawn by the workers the machine's cores ask for (one at least), by the page's thread
        # (where a browser starts no worker), or by two workers.
        black = ["--no-title"]
        cases = {
            "every layer": ([], LAYERS, OPTIONS, True),
            "every layer, by the page's thread": (["?drawers=0"], LAYERS, OPTIONS, True),
            "every layer, by two workers": (["?drawers=2"], LAYERS, OPTIONS, True),
            "TOP1 unticked": (["TOP1"], "BOT1,SILK1A,OUTLB", OPTIONS, True),
            "mismatch: TOP1 unticked against every layer": (["TOP1"], LAYERS, OPTIONS, False),
            "mismatch: against the PDF without SILK1A": ([], "TOP1,BOT1,OUTLB", OPTIONS, False),
            "mismatch: layer colours against the plot in black": ([], LAYERS, black, False),
        }
        self.open()
        zoom = self.viewer("view()")["zoom"]  # the first frame's: the board fitted
        pdfs = {}  # each PDF and each frame drawn once for the cases that share it
        frames = {}
        for name, (unticked, layers, options, same) in cases.items():
            with self.subTest(name):
                if (layers, *options) not in pdfs:
                    pdfs[(layers, *options)] = self.pdf_pixels(layers, options, zoom)
                width, height, pdf = pdfs[(layers, *options)]
                if tuple(unticked) not in frames:
                    query = [u for u in unticked if u.startswith("?")]
                    self.open(*query)
                    workers = self.viewer("workers()")
                    if query:
                        self.assertEqual(workers, int(query[0].split("=")[1]))
                    else:
                        self.assertGreaterEqual(workers, 1)
                    # The first drawing's word is gone from the status line once it is done.
                    self.assertNotIn("描画中", self.driver.find_element(By.ID, "status").text)
                    for group in unticked:
                        if not group.startswith("?"):
                            self.untick(group)
                    self.drawn()
                    frames[tuple(unticked)] = self.screen_pixels(width, height)
                matched, shares = self.same_drawing(frames[tuple(unticked)], pdf, width, height)
                self.assertEqual(matched, same, f"unmatched shares (all ink, each colour): {shares}")

    def page_point(self, x_mm, y_mm):
        """Where the design's point (x_mm, y_mm) lies in the window, in the view as it is."""
        plot_facts = self.driver.execute_script(
            "return JSON.parse(document.getElementById('laytint-plot').textContent)")
        page, per_mm = plot_facts["page"], plot_facts["page"]["pointsPerMm"] * plot_facts["scale"]
        x, y = self.viewer("toScreen(arguments[0], arguments[1])", page["offsetX"] + per_mm * x_mm,
                           page["offsetY"] + per_mm * y_mm)
        return round(self.left + x), round(self.top + y)

    def click(self, at):
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(*at)
        actions.pointer_action.click()
        actions.perform()
        self.drawn()

    def clicks(self, points, shift=False):
        """Clicks at the window's points, Shift held throughout when asked (each step of the
        pointer has its pause in the keys' sequence, so that Shift stays down)."""
        actions = ActionBuilder(self.driver)
        keys, pointer = actions.key_action, actions.pointer_action
        if shift:
            keys.key_down(Keys.SHIFT)
            pointer.pause(0)
        for at in points:
            for step in (lambda: pointer.move_to_location(*at), pointer.pointer_down,
                         pointer.pointer_up):
                step()
                keys.pause(0)
        if shift:
            keys.key_up(Keys.SHIFT)
            pointer.pause(0)
        actions.perform()

    def header(self):
        return self.driver.find_element(By.TAG_NAME, "header").text

    def net_pixels(self, screen, pdf, width, height):
        """Whether the picked net's colour lies where the PDF of the net alone has ink, and
        nowhere else (its solid pixels near that ink, that ink near its solid or pale ones)."""
        screen, pdf = ink_classes(width, height, screen), ink_classes(width, height, pdf)
        share = unmatched_share(rows_of(screen, width, height, {kNetClass}),
                                rows_of(pdf, width, height, set(range(1, 256))), width,
                                rows_of(screen, width, height, {kNetClass, kNetClass + kPale}))
        return share < kMismatchShare, share

    def test_a_click_picks_the_net_of_what_is_under_it(self):
        self.open()
        zoom = self.viewer("view()")["zoom"]
        with open(self.design, "rb") as f:
            alone = self.write("net.ORV", only_net(f.read(), PICKED_NET))
        # (the PDF compared with, whether the net's colour lies just where it has ink)
        pdfs = {"the net's drawing": (self.pdf_pixels(LAYERS, OPTIONS, zoom, alone), True),
                "mismatch: every net's drawing": (self.pdf_pixels(LAYERS, OPTIONS, zoom), False)}
        width, height, _ = pdfs["the net's drawing"][0]

        # A track of the net: named in the header and the status line (as the design names it,
        # in Japanese), and drawn in the net's colour on every layer, nothing else in it.
        self.click(self.page_point(*TRACK_MM))
        self.assertEqual(self.viewer("pickedNet()"), PICKED_NET)
        self.assertIn(NET_NAME, self.header())
        self.assertIn(NET_NAME, self.driver.find_element(By.ID, "status").text)
        screen = self.screen_pixels(width, height)
        for name, ((_, _, pdf), same) in pdfs.items():
            with self.subTest(name):
                matched, share = self.net_pixels(screen, pdf, width, height)
                self.assertEqual(matched, same, f"unmatched share {share}")

        # Nothing under the click (the page's empty corner): no net, and none of its colour.
        self.click(self.page_point(-20, -20))
        self.assertEqual(self.viewer("pickedNet()"), 0)
        self.assertNotIn(NET_NAME, self.header())
        classes = ink_classes(width, height, self.screen_pixels(width, height))
        self.assertEqual(classes.count(kNetClass) + classes.count(kNetClass + kPale), 0)

    def test_a_click_names_what_it_hit(self):
        # (the design's point clicked, the layers unticked, the lines of the list; none: hidden)
        pad = (f"pad, TOP1 BOT1 holes, 3.00 × 3.00 mm rect, drill 1.80 mm, (18.00, 30.00) mm, "
               f"net {NET_NAME}")
        track = f"track, TOP1, width 0.80 mm, (18.00, 30.00)–(25.00, 30.00) mm, net {NET_NAME}"
        cases = {
            "a pad, a track of its net leaving it": ((18.6, 30.6), [], [pad, track]),
            "the pad, TOP1 unticked": ((18.6, 30.6), ["TOP1"], [pad.replace("TOP1 ", "")]),
            "a track": (TRACK_MM, [], [
                f"track, TOP1, width 0.80 mm, (25.00, 23.00)–(37.30, 23.00) mm, net {NET_NAME}"]),
            "an arc of the outline": ((109.12, 10.88), [], [
                "arc, OUTLB, width 0.20 mm, radius 3.00 mm, centre (107.00, 13.00) mm, no net"]),
            "a mounting hole": ((14, 14), [], ["hole, holes, drill 3.20 mm, (14.00, 14.00) mm, no net"]),
            "nothing": ((60, 60), [], None),
        }
        for name, (at, unticked, lines) in cases.items():
            with self.subTest(name):
                self.open(sheet=False)
                for group in unticked:
                    self.untick(group)
                self.drawn()
                self.click(self.page_point(*at))
                hits = self.driver.find_element(By.ID, "hits")
                if lines is None:
                    self.assertFalse(hits.is_displayed())
                else:
                    self.assertEqual([li.text for li in hits.find_elements(By.TAG_NAME, "li")], lines)

    def hit_lines(self):
        """The lines of the list a click showed, as the page holds them (none: hidden)."""
        return self.driver.execute_script(
            "const list = document.getElementById('hits');"
            "return list.hidden ? [] : [...list.querySelectorAll('li')].map((li) => li.textContent);")

    def test_a_click_names_a_text(self):
        """A text the page draws (the title block's caption, hostile markup in its suffix) is
        named with its layer, the start of its baseline and the string itself, as text."""
        suffix = '<img src=x onerror="window.pwned=1">'
        page = os.path.join(self.scratch.name, "captioned.html")
        made = plot("--layers", LAYERS, "--suffix", suffix, "-o", page, self.design)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.open(page=page)
        facts = self.driver.execute_script(
            "return JSON.parse(document.getElementById('laytint-plot').textContent)")
        self.assertIn(suffix, facts["caption"])
        # The caption's baseline starts at (80, 10) page points (src/plot/title_block.cpp).
        per_mm = facts["page"]["pointsPerMm"] * facts["scale"]
        at_mm = ((80 - facts["page"]["offsetX"]) / per_mm, (10 - facts["page"]["offsetY"]) / per_mm)
        caption = f"text, page, ({at_mm[0]:.2f}, {at_mm[1]:.2f}) mm, “{facts['caption']}”"
        # (the page point clicked, whether the caption is named)
        cases = {
            "on the caption": ((90, 14), True),
            "mismatch: left of the caption": ((60, 14), False),
        }
        for name, ((x, y), named) in cases.items():
            with self.subTest(name):
                self.open(page=page)
                sx, sy = self.viewer("toScreen(arguments[0], arguments[1])", x, y)
                self.click((round(self.left + sx), round(self.top + sy)))
                lines = self.hit_lines()
                self.assertEqual(caption in lines, named, lines)
                self.assertEqual(self.driver.execute_script(
                    "return document.querySelectorAll('#hits *:not(li)').length"
                    " + (window.pwned ? 1 : 0);"), 0)

    def test_comparison_click_tells_a_pad_from_a_via(self):
        # (the design's point clicked, the kind looked for, whether a line of the list is one)
        cases = {
            "a pad": ((18.6, 30.6), "pad", True),
            "a via": ((32.75, 25.05), "via", True),
            "mismatch: a track is no pad": ((21, 30), "pad", False),
        }
        for name, (at, kind, named) in cases.items():
            with self.subTest(name):
                self.open(page=self.diff_page, sheet=False)
                self.click(self.page_point(*at))
                lines = self.hit_lines()
                self.assertTrue(lines)
                self.assertEqual(kind in [line.split(",")[0] for line in lines], named, lines)

    def test_the_search_box_finds_nets_by_name(self):
        self.open()
        search = self.driver.find_element(By.ID, "net-search")
        # (what is typed, the names listed, the net Enter picks; whether Enter comes while an
        # input method composes)
        cases = {
            "part of the Japanese name": ("電源", [NET_NAME], PICKED_NET, False),
            "ASCII in either case": ("vIN", [NET_NAME], PICKED_NET, False),
            "full-width letters": ("ＳＤＡ", ["SDA"], 4, False),
            "full-width letters of a Japanese name's end": ("＿ｖｉｎ", [NET_NAME], PICKED_NET, False),
            "a name's start first": ("s", ["SDA", "SCL", "SHIELD", "SPARE1", "SPARE2", "RESET"], 4,
                                     False),
            "Enter while composing picks nothing": ("SDA", ["SDA"], 0, True),
            "mismatch: no net of that name": ("電源X", [], 0, False),
        }
        for name, (typed, listed, picked, composing) in cases.items():
            with self.subTest(name):
                self.driver.find_element(By.TAG_NAME, "body").send_keys("/")
                self.assertEqual(self.driver.switch_to.active_element, search)
                search.send_keys(typed)
                shown = [e.text.rsplit(" ", 1)[0] for e in self.driver.find_elements(
                    By.CSS_SELECTOR, "#net-matches li[role=option]")]
                self.assertEqual(shown, listed)
                # The net list below the layers holds the same nets.
                self.assertEqual(sorted(self.net_list()[0]), sorted(listed))
                if composing:
                    self.driver.execute_script(
                        "arguments[0].dispatchEvent(new KeyboardEvent('keydown', "
                        "{key: 'Enter', isComposing: true, bubbles: true, cancelable: true}))",
                        search)
                else:
                    search.send_keys(Keys.ENTER)
                self.assertEqual(self.viewer("pickedNet()"), picked)
                if picked:
                    self.assertIn(self.driver.execute_script(
                        "return JSON.parse(document.getElementById('laytint-plot').textContent)"
                        ".nets[arguments[0]]", picked), self.header())
                # Escape clears the box and the net.
                search.send_keys(Keys.ESCAPE)
                self.assertEqual(search.get_attribute("value"), "")
                self.assertEqual(self.viewer("pickedNet()"), 0)

    def net_list(self):
        """The net list's names and counts, in its order."""
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#nets tr[data-net]")
        return ([r.find_element(By.CSS_SELECTOR, ".name").text for r in rows],
                [int(r.find_element(By.CSS_SELECTOR, ".count").text) for r in rows])

    def test_the_net_list_sorts_and_picks(self):
        self.open(sheet=False)
        names, counts = self.net_list()
        # Every named net, those of no element too, with its layers; the count is what a pick
        # tells.
        self.assertEqual(sorted(names), sorted(self.driver.execute_script(
            "return JSON.parse(document.getElementById('laytint-plot').textContent)"
            ".nets.filter((n) => n)")))
        row = self.driver.find_element(By.XPATH, f"//section[@id='nets']//tr[.//span[text()='{NET_NAME}']]")
        self.assertEqual(row.find_element(By.CSS_SELECTOR, ".layers").text, "TOP1 BOT1 holes")
        count = int(row.find_element(By.CSS_SELECTOR, ".count").text)
        # (the sort button pressed, how the counts must run)
        cases = {
            "count: the most first": ("elements", lambda c: c == sorted(c, reverse=True)),
            "count again: the fewest first": ("elements", lambda c: c == sorted(c)),
            "mismatch: by name, not by count": ("name", lambda c: c != sorted(c) and c != sorted(c, reverse=True)),
        }
        for name, (button, ordered) in cases.items():
            with self.subTest(name):
                self.driver.find_element(By.CSS_SELECTOR, f"#nets button[data-sort='{button}']").click()
                self.assertTrue(ordered(self.net_list()[1]), self.net_list())
        # A click on a row picks its net, named with its count, and marks its row.
        self.driver.find_element(By.XPATH, f"//section[@id='nets']//tr[.//span[text()='{NET_NAME}']]").click()
        self.drawn()
        self.assertEqual(self.viewer("pickedNet()"), PICKED_NET)
        self.assertIn(f"{NET_NAME} ({count} elements)", self.driver.find_element(By.ID, "status").text)
        self.assertEqual([r.get_attribute("data-net") for r in self.driver.find_elements(
            By.CSS_SELECTOR, "#nets tr[aria-selected='true']")], [str(PICKED_NET)])

    def test_mirror_flips_the_drawing(self):
        self.open()
        zoom = self.viewer("view()")["zoom"]
        width, height, pdf = self.pdf_pixels(LAYERS, OPTIONS, zoom)
        flipped = b"".join(
            b"".join(pdf[3 * (y * width + x):3 * (y * width + x) + 3] for x in reversed(range(width)))
            for y in range(height))
        self.driver.find_element(By.TAG_NAME, "body").send_keys("b")
        self.drawn()
        self.assertTrue(self.viewer("view()")["mirrored"])
        screen = self.screen_pixels(width, height)
        for name, image, same in (("the PDF turned over", flipped, True),
                                  ("mismatch: the PDF as it is", pdf, False)):
            with self.subTest(name):
                matched, shares = self.same_drawing(screen, image, width, height)
                self.assertEqual(matched, same, f"unmatched shares (all ink, each colour): {shares}")

    def frame(self):
        """The whole canvas's pixels, with its size."""
        width, height = self.driver.execute_script(
            "const c = document.querySelector('#board canvas'); return [c.width, c.height];")
        view = self.viewer("view()")
        return width, height, base64.b64decode(self.driver.execute_script(
            PIXELS_SCRIPT, 0, 0, width, height))

    def ink_spans(self, wanted=None):
        """How much of the canvas's width and height the box around its ink (of the classes
        `wanted`, else all) spans, and whether that box lies inside the canvas's edges."""
        width, height, pixels = self.frame()
        classes = ink_classes(width, height, pixels)
        rows = rows_of(classes, width, height, wanted or set(range(1, 256)))
        inked = [y for y, row in enumerate(rows) if row]
        if not inked:
            return 0, 0, False
        across = 0
        for row in rows:
            across |= row
        left, right = (across & -across).bit_length() - 1, across.bit_length() - 1
        inside = left > 0 and inked[0] > 0 and right < width - 1 and inked[-1] < height - 1
        return (right - left + 1) / width, (inked[-1] - inked[0] + 1) / height, inside

    def test_the_board_and_a_net_fill_the_view(self):
        # (what is done after the page opens, the ink looked at, whether that ink fills one
        # side of the view, and lies inside it)
        body = lambda keys: lambda: ActionChains(self.driver).send_keys(keys).perform()
        cases = {
            "the board at open": ([], None, True),
            "F after the sheet": ([lambda: self.viewer("fitSheet()"), body("f")], None, True),
            "Z on a picked net": ([lambda: self.click(self.page_point(*TRACK_MM)), body("z")],
                                  {kNetClass}, True),
            "a click in the net list": ([lambda: self.driver.find_element(
                By.XPATH, f"//section[@id='nets']//tr[.//span[text()='{NET_NAME}']]").click()],
                {kNetClass}, True),
            "mismatch: the sheet (Home)": ([body(Keys.HOME)], None, False),
            "mismatch: a net picked, not zoomed to":
                ([lambda: self.click(self.page_point(*TRACK_MM))], {kNetClass}, False),
        }
        for name, (steps, wanted, fills) in cases.items():
            with self.subTest(name):
                self.open(sheet=False)
                for step in steps:
                    step()
                self.drawn()
                across, down, inside = self.ink_spans(wanted)
                self.assertTrue(inside, (across, down))
                self.assertEqual(max(across, down) > kFills, fills, (across, down))

    def test_a_link_opens_the_same_view(self):
        # A view away from the one the page opens on: closer, moved, a layer off, a net picked,
        # the other side.
        self.open(sheet=False)
        for step in (lambda: self.click(self.page_point(*TRACK_MM)), lambda: self.untick("SILK1A")):
            step()
        ActionChains(self.driver).send_keys("++b").send_keys(Keys.ARROW_LEFT).perform()
        self.drawn()
        link = self.driver.current_url
        self.assertIn("mirror=1", link)
        width, height, taken = self.frame()
        # (the link opened, whether it shows the same drawing)
        cases = {
            "the link": (link, True),
            "mismatch: the link, not mirrored": (link.replace("&mirror=1", ""), False),
            "mismatch: the link, every layer shown": (re.sub("&hide=[^&]*", "", link), False),
        }
        for name, (opened, same) in cases.items():
            with self.subTest(name):
                self.driver.get("about:blank")
                self.driver.get(opened)
                self.drawn()
                self.assertEqual(self.viewer("pickedNet()"), PICKED_NET)
                w, h, pixels = self.frame()
                self.assertEqual((w, h), (width, height))
                matched, shares = self.same_drawing(pixels, taken, width, height)
                self.assertEqual(matched, same, f"unmatched shares (all ink, each colour): {shares}")

    def test_the_help_lists_every_key(self):
        # (the page, the keys the help must list)
        keys = ["+", "−", "← → ↑ ↓", "F", "Home", "Z", "B", "M", "/", "1 … 9", "0", "U", "D", "Esc",
                "?"]
        cases = {"a plot": (None, keys), "a comparison": (self.diff_page, keys + ["N / P"])}
        for name, (page, listed) in cases.items():
            with self.subTest(name):
                self.open(page=page, sheet=False)
                help_box = self.driver.find_element(By.ID, "help")
                self.assertFalse(help_box.is_displayed())
                ActionChains(self.driver).send_keys("?").perform()
                self.assertTrue(help_box.is_displayed())
                shown = [e.text for e in help_box.find_elements(By.CSS_SELECTOR, "th")]
                self.assertEqual([k for k in listed if k not in shown], [])
                ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
                self.assertFalse(help_box.is_displayed())

    def layer_colour(self, group):
        """The colour of a group's swatch in the panel, (r, g, b)."""
        text = self.driver.execute_script(
            "const label = [...document.querySelectorAll('#panel label')].find("
            "(l) => l.textContent.trim() === arguments[0]);"
            "return getComputedStyle(label.querySelector('.swatch')).backgroundColor;", group)
        return tuple(int(v) for v in re.findall(r"\d+", text)[:3])

    def test_a_layer_alone(self):
        # (what is done, the layers whose colour must then be on the board)
        alt_click = lambda group: lambda: ActionChains(self.driver).key_down(Keys.ALT).click(
            self.driver.find_element(By.XPATH, f"//nav[@id='panel']//label[span[text()='{group}']]")
        ).key_up(Keys.ALT).perform()
        keys = lambda k: lambda: ActionChains(self.driver).send_keys(k).perform()
        cases = {
            "Alt-click TOP1": ([alt_click("TOP1")], {"TOP1"}),
            "2: BOT1 alone": ([keys("2")], {"BOT1"}),
            "2 twice: every layer again": ([keys("2"), keys("2")], {"TOP1", "BOT1"}),
            "Alt-click TOP1, then 0": ([alt_click("TOP1"), keys("0")], {"TOP1", "BOT1"}),
            "mismatch: a plain click on TOP1 unticks it": (
                [lambda: self.untick("TOP1")], {"TOP1"}),
        }
        self.open()
        colours = {group: self.layer_colour(group) for group in ("TOP1", "BOT1")}
        for name, (steps, shown) in cases.items():
            with self.subTest(name):
                self.open()
                for step in steps:
                    step()
                self.drawn()
                _, _, pixels = self.frame()
                found = {group for group, rgb in colours.items() if colour_count(pixels, rgb, 8) > 50}
                self.assertEqual(found == shown, not name.startswith("mismatch"), found)

    def test_measuring_snaps_to_lands_and_track_ends(self):
        # Two pads of the sample, at (18, 30) and (18, 24) mm, and the corner of two of VIN's
        # tracks at (25, 30), each clicked off its point.
        pads = ((18.4, 29.6), (17.7, 24.3))
        snapped = "distance 6.00 mm  dx 0.00 mm  dy -6.00 mm"
        # (the points clicked, Shift held, the units, what the status line must hold, whether
        # it holds it)
        cases = {
            "from centre to centre": (pads, False, "mm", snapped, True),
            "in mils": (pads, False, "mil", "distance 236.2 mil  dx 0.0 mil  dy -236.2 mil", True),
            "to the tracks' ends": ((pads[0], (25.5, 30.4)), False, "mm",
                                    "distance 7.00 mm  dx 7.00 mm  dy 0.00 mm", True),
            "mismatch: Shift, where clicked": (pads, True, "mm", snapped, False),
        }
        for name, (points, shift, units, text, holds) in cases.items():
            with self.subTest(name):
                self.open(sheet=False)
                ActionChains(self.driver).send_keys("mu" if units == "mil" else "m").perform()
                self.clicks([self.page_point(*at) for at in points], shift)
                status = self.driver.find_element(By.ID, "status").text
                self.assertEqual(text in status, holds, status)

    def test_a_dark_background(self):
        # (the keys pressed, whether the page off the board is dark)
        cases = {"D": ("d", True), "D twice": ("dd", False), "mismatch: none": ("", True)}
        for name, (keys, dark) in cases.items():
            with self.subTest(name):
                self.open()
                # One key at a time, each drawn before the next.
                for key in keys:
                    ActionChains(self.driver).send_keys(key).perform()
                    self.drawn()
                self.drawn()
                width, _, pixels = self.frame()
                x, y = self.page_point(-8, -8)
                at = 3 * (round(y - self.top) * width + round(x - self.left))
                self.assertEqual(max(pixels[at:at + 3]) < 100, dark != name.startswith("mismatch"),
                                 pixels[at:at + 3])

    def test_keys_and_a_finger_move_the_view(self):
        self.open()
        body = self.driver.find_element(By.TAG_NAME, "body")
        width, height, before = self.frame()

        # An arrow moves the drawing by its step (60 pixels): the frame after is the frame
        # before, moved; not the frame before as it was.
        body.send_keys(Keys.ARROW_LEFT)
        self.drawn()
        _, _, after = self.frame()
        row = 3 * width
        moved = sum(before[y * row + 3 * x:y * row + 3 * x + 3] !=
                    after[y * row + 3 * (x + 60):y * row + 3 * (x + 60) + 3]
                    for y in range(0, height, 4) for x in range(0, width - 60, 4))
        unmoved = sum(before[y * row + 3 * x:y * row + 3 * x + 3] !=
                      after[y * row + 3 * x:y * row + 3 * x + 3]
                      for y in range(0, height, 4) for x in range(0, width - 60, 4))
        self.assertEqual(moved, 0)
        self.assertGreater(unmoved, 100)

        # + and - zoom about the middle of the board, which stays where it is.
        middle = [width / 2, height / 2]
        at = self.viewer("toPage(arguments[0], arguments[1])", *middle)
        zoom = self.viewer("view()")["zoom"]
        for key, factor in (("+", 1.25), ("+", 1.25 * 1.25), ("-", 1.25)):
            body.send_keys(key)
            self.assertAlmostEqual(self.viewer("view()")["zoom"], zoom * factor)
            for a, b in zip(at, self.viewer("toPage(arguments[0], arguments[1])", *middle)):
                self.assertAlmostEqual(a, b, places=6)

        # A finger drawn across the board drags it along.
        view = self.viewer("view()")
        start = (self.left + 300, self.top + 300)
        for kind, step in (("touchStart", 0), *(("touchMove", k) for k in range(1, 6)),
                           ("touchEnd", None)):
            points = [] if step is None else [
                {"x": start[0] + 10 * step, "y": start[1] + 6 * step, "id": 1}]
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": kind, "touchPoints": points})
        moved = self.viewer("view()")
        self.assertAlmostEqual(moved["tx"] - view["tx"], 50)
        self.assertAlmostEqual(moved["ty"] - view["ty"], 30)
        self.assertEqual(moved["zoom"], view["zoom"])

    def test_a_pan_draws_what_a_whole_drawing_draws(self):
        """After a pan the view keeps the drawing it had, moved, and draws only the strips the
        pan uncovers: the frame is the one a drawing of the whole view makes."""
        self.open()
        self.viewer("zoomBy(3)")
        self.drawn()
        _, _, before = self.frame()
        for dx, dy in ((-70, 0), (0, 45), (33, -20)):
            self.viewer("panBy(arguments[0], arguments[1])", dx, dy)
            self.drawn()
        _, _, panned = self.frame()
        view = self.viewer("view()")
        # Another zoom and back: every layer drawn whole for the same view.
        self.viewer("zoomBy(2)")
        self.drawn()
        self.viewer("setView(arguments[0], arguments[1], arguments[2])", view["zoom"], view["tx"],
                    view["ty"])
        self.drawn()
        _, _, whole = self.frame()
        # (the frame compared with the whole drawing's, whether it is the same)
        cases = {"after the pans": (panned, True), "mismatch: before them": (before, False)}
        for name, (frame, same) in cases.items():
            with self.subTest(name):
                differ = sum(a != b for a, b in zip(frame, whole))
                self.assertEqual(differ == 0, same, f"{differ} bytes differ")

    def test_measures_between_two_points(self):
        self.open()
        page = self.driver.execute_script(
            "return JSON.parse(document.getElementById('laytint-plot').textContent).page")
        # Four pixels a millimetre, the design's origin at (400, 450) in the window.
        zoom = 4 / page["pointsPerMm"]
        self.viewer("setView(arguments[0], arguments[1], arguments[2])", zoom,
                    400 - self.left - zoom * page["offsetX"],
                    450 - self.top - zoom * (page["height"] - page["offsetY"]))
        self.driver.find_element(By.TAG_NAME, "body").send_keys("m")
        # Shift: the points as clicked, not the drawing's nearest.
        self.clicks([(400 + 4 * x_mm, 450 - 4 * y_mm) for x_mm, y_mm in ((10, 10), (40, 50))],
                    shift=True)
        status = self.driver.find_element(By.ID, "status").text
        self.assertIn("distance 50.00 mm  dx 30.00 mm  dy 40.00 mm", status)
        self.assertIn("X 40.00 mm  Y 50.00 mm", status)

    def test_wheel_zoom_keeps_the_point_under_the_cursor(self):
        self.open()
        window = (500, 400)
        at = (window[0] - self.left, window[1] - self.top)  # on the canvas
        before = self.viewer("toPage(arguments[0], arguments[1])", *at)
        zoom = self.viewer("view()")["zoom"]
        ActionChains(self.driver).scroll_from_origin(
            ScrollOrigin.from_viewport(*window), 0, -120).perform()
        self.assertGreater(self.viewer("view()")["zoom"], zoom)
        after = self.viewer("toPage(arguments[0], arguments[1])", *at)
        for b, a in zip(before, after):
            self.assertAlmostEqual(b, a, places=6)

    def diff_pdf_pixels(self, zoom, crop, layers=DIFF_LAYERS):
        """The layers' page of laytint-diff's PDF of the same comparison (of `layers`), at
        `zoom`, the rectangle `crop` (x, y, width, height in pixels from the top left) of it."""
        pdf = os.path.join(self.scratch.name, "changes.pdf")
        made = diff("--layers", layers, "--pages", "single", "-o", pdf, SAMPLE, self.revision)
        self.assertEqual(made.returncode, 1, made.stderr)
        stem = os.path.join(self.scratch.name, "changes")
        x, y, width, height = (str(n) for n in crop)
        subprocess.run(["pdftoppm", "-r", repr(72 * zoom), "-f", "2", "-l", "2", "-x", x, "-y", y,
                        "-W", width, "-H", height, "-singlefile", pdf, stem], check=True)
        return read_ppm(stem + ".ppm")

    def tick_side(self, side, on):
        box = self.driver.find_element(By.CSS_SELECTOR, f"#diff-sides input[data-side='{side}']")
        if box.is_selected() != on:
            box.click()

    def open_on_changes(self, frame=False):
        """Opens the comparison's page, without its frame unless asked, zoomed on the changes:
        the canvas's pixels are then the rectangle (x, y, width, height) of the page at
        kChangesZoom."""
        self.open(page=self.diff_page)
        # The frame is no side's; the PDF draws it under the outline's light grey, the page in
        # a group of its own, whose smoothed edges show from under the grey.
        if not frame:
            self.untick("frame")
        facts = self.driver.execute_script(
            "return JSON.parse(document.getElementById('laytint-plot').textContent)")
        page, per_mm = facts["page"], facts["page"]["pointsPerMm"] * facts["scale"]
        width, height = self.canvas.size["width"], self.canvas.size["height"]
        x = page["offsetX"] + per_mm * CHANGES_MM[0]
        y = page["height"] - (page["offsetY"] + per_mm * CHANGES_MM[1])
        tx, ty = round(width / 2 - kChangesZoom * x), round(height / 2 - kChangesZoom * y)
        self.viewer("setView(arguments[0], arguments[1], arguments[2])", kChangesZoom, tx, ty)
        self.drawn()
        return -tx, -ty, width, height

    def canvas_pixels(self, width, height):
        return base64.b64decode(self.driver.execute_script(PIXELS_SCRIPT, 0, 0, width, height))

    def test_comparison_matches_its_pdf(self):
        # (the sides unticked, whether the unchanged layers are shown, the layers of the PDF,
        # whether the frame matches it). What stayed is light grey: ink here. The page opens
        # on the changed layer alone (TOP1), over the frame (the outline, which the unchanged
        # layers' OUTLB covers when shown).
        cases = {
            "as opened: the changed layer": ([], False, CHANGED_LAYERS, True),
            "every side, unchanged layers shown": ([], True, DIFF_LAYERS, True),
            "mismatch: as opened, against every layer": ([], False, DIFF_LAYERS, False),
            "mismatch: unchanged layers shown, against the changed one": (
                [], True, CHANGED_LAYERS, False),
            "mismatch: the new design alone": (["old", "changes"], True, DIFF_LAYERS, False),
            "mismatch: the changes alone": (["old", "new"], True, DIFF_LAYERS, False),
        }
        self.driver.get_log("browser")
        self.open(page=self.diff_page)
        self.assertEqual([e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"], [])
        self.assertIn("sample.ORV → revised.ORV", self.header())
        rows = {row["name"]: row["groups"] for row in self.viewer("rows()")}
        # Stacked as the PDF draws them: the removed drawing under the added, its edge over.
        self.assertEqual(rows["TOP1"], ["TOP1/unchanged", "TOP1/removed", "TOP1/reassigned",
                                        "TOP1/added", "TOP1/removed"])
        self.assertEqual(rows["BOT1"], ["BOT1/unchanged"])
        # Every layer's changes over every layer's unchanged drawing, the rings over them all.
        order = [g["name"] for g in self.viewer("groups()")]
        unchanged = [i for i, g in enumerate(order) if g.endswith("/unchanged")]
        changes = [i for i, g in enumerate(order)
                   if g.rsplit("/", 1)[-1] in ("removed", "added", "reassigned")]
        self.assertGreater(len(unchanged), 1)
        self.assertLess(max(unchanged), min(changes), order)
        self.assertLess(max(changes), order.index("markers"), order)
        pdfs = {}
        for name, (unticked, unchanged_shown, layers, same) in cases.items():
            with self.subTest(name):
                crop = self.open_on_changes(frame=not unchanged_shown)
                if layers not in pdfs:
                    pdfs[layers] = self.diff_pdf_pixels(kChangesZoom, crop, layers)
                width, height, pdf_rgb = pdfs[layers]
                if unchanged_shown:
                    self.driver.find_element(By.CSS_SELECTOR, "#diff-unchanged input").click()
                for side in unticked:
                    self.tick_side(side, False)
                self.drawn()
                matched, shares = self.same_drawing(self.canvas_pixels(width, height), pdf_rgb,
                                                    width, height, kLightInkBelow)
                self.assertEqual(matched, same, f"unmatched shares (all ink, each colour): {shares}")

    def test_comparison_lists_the_changed_layers(self):
        # (whether the unchanged layers are shown, whether the page is opened again from the
        # address it then has, the layers listed in the panel and drawn)
        cases = {
            "as opened": (False, False, ["TOP1"]),
            "unchanged layers shown": (True, False, DIFF_LAYERS.split(",")),
            "unchanged layers shown, opened again from the address": (
                True, True, DIFF_LAYERS.split(",")),
        }
        for name, (unchanged_shown, again, layers) in cases.items():
            with self.subTest(name):
                self.open(page=self.diff_page, sheet=False)
                switch = self.driver.find_element(By.CSS_SELECTOR, "#diff-unchanged")
                self.assertIn("unchanged layers (3)", switch.text)
                if unchanged_shown:
                    switch.find_element(By.TAG_NAME, "input").click()
                    self.drawn()
                if again:
                    address = self.driver.current_url
                    self.assertIn("unchanged=1", address)
                    self.driver.get("about:blank")
                    self.driver.get(address)
                    self.drawn()
                    self.assertTrue(self.driver.find_element(
                        By.CSS_SELECTOR, "#diff-unchanged input").is_selected())
                listed = [label.find_element(By.TAG_NAME, "span").text for label in
                          self.driver.find_elements(By.CSS_SELECTOR, "#panel label")
                          if label.find_elements(By.CLASS_NAME, "counts") and label.is_displayed()]
                self.assertEqual(listed, layers)
                drawn = {g["name"].split("/")[0] for g in self.viewer("groups()")
                         if g["visible"] and "/" in g["name"]}
                self.assertEqual(drawn, set(layers))

    def test_comparison_sides_show_their_classes(self):
        # (the sides ticked, the classes whose colour is then on the page)
        cases = {
            "old, new, changes": ({"old", "new", "changes"}, set(CLASS_COLOURS)),
            "old": ({"old"}, {"unchanged", "removed", "reassigned"}),
            "new": ({"new"}, {"unchanged", "added", "reassigned"}),
            "changes": ({"changes"}, {"removed", "added", "reassigned"}),
            "none": (set(), set()),
        }
        _, _, width, height = self.open_on_changes()
        # The rings around the changes are no side's: in their classes' colours whatever is
        # ticked.
        self.untick("markers")
        for name, (ticked, shown) in cases.items():
            with self.subTest(name):
                for side in ("old", "new", "changes"):
                    self.tick_side(side, side in ticked)
                self.drawn()
                pixels = self.canvas_pixels(width, height)
                counts = {cls: colour_count(pixels, rgb) for cls, rgb in CLASS_COLOURS.items()}
                self.assertEqual({cls for cls, n in counts.items() if n >= 200}, shown, counts)
                self.assertEqual({cls for cls, n in counts.items() if n > 2}, shown, counts)

    def test_n_goes_to_the_next_change(self):
        # The changes in the list's order: VIN's old track at y 30 mm put on net 1 (18..25 mm),
        # then its track at y 23 mm removed (25..37.3 mm), then where it went.
        self.open(page=self.diff_page)
        facts = self.driver.execute_script(
            "return JSON.parse(document.getElementById('laytint-plot').textContent)")
        page, per_mm = facts["page"], facts["page"]["pointsPerMm"] * facts["scale"]
        self.assertEqual([c["class"] for c in facts["diff"]["clusters"]],
                         ["reassigned", "removed", "added"])
        status = self.driver.find_element(By.ID, "status")
        fitted = self.viewer("view()")["zoom"]
        for _ in range(2):
            ActionChains(self.driver).send_keys("n").perform()
        self.assertRegex(status.text, r"change 2 of 3: TOP1 removed, 1 element, nets VIN$")
        # The view's middle is the removed track's.
        view = self.viewer("view()")
        width, height = self.canvas.size["width"], self.canvas.size["height"]
        x = (width / 2 - view["tx"]) / view["zoom"]
        y = page["height"] - (height / 2 - view["ty"]) / view["zoom"]
        middle = ((x - page["offsetX"]) / per_mm, (y - page["offsetY"]) / per_mm)
        self.assertAlmostEqual(middle[0], (25 + 37.3) / 2, delta=0.3)
        self.assertAlmostEqual(middle[1], 23, delta=0.3)
        self.assertGreater(view["zoom"], 2 * fitted)

    def test_n_shows_the_first_change_in_its_colour(self):
        # (what is switched off first, the keys pressed, whether the first change's class
        # colour (reassigned) then fills kChangeFills of the canvas at least)
        cases = {
            "N": ([], "n", True),
            "N with its layer unticked: the layer shown again": (["TOP1"], "n", True),
            "N with the sides of its class unticked: the changes shown again": (
                ["old", "new", "changes"], "n", True),
            "mismatch: no key, the board fitted": ([], "", False),
        }
        for name, (off, keys, shows) in cases.items():
            with self.subTest(name):
                self.open(page=self.diff_page, sheet=False)
                self.untick("markers")  # rings of the class's colour, whatever is shown
                for what in off:
                    if what in ("old", "new", "changes"):
                        self.tick_side(what, False)
                    else:
                        self.untick(what)
                if keys:
                    ActionChains(self.driver).send_keys(keys).perform()
                self.drawn()
                width, height = self.canvas.size["width"], self.canvas.size["height"]
                share = colour_count(self.canvas_pixels(width, height),
                                     CLASS_COLOURS["reassigned"]) / (width * height)
                self.assertEqual(share >= kChangeFills, shows, share)

    def test_title_block_draws_from_the_page_font(self):
        """On a machine without a Japanese font (Chromium given one Latin font), the title block
        is drawn from the font the page embeds: its ink where the PDF's (of the same font,
        embedded) is. The page written where laytint-plot finds no font has none of its own."""
        zoom = 2             # CSS pixels a page point: the glyphs' strokes a few pixels wide
        margin = 10          # pixels of the canvas left and above the title block
        # The title block in page points from the lower left (its caption starts at (80, 10)
        # in 12 point glyphs; left of it nothing is drawn, right of it the scale's text).
        left, right, bottom, top = 70, 560, 4, 26
        hidden = tempfile.TemporaryDirectory()
        try:
            latin = subprocess.run(["fc-match", "-f", "%{file}", "sans:lang=en"],
                                   capture_output=True, text=True, check=True).stdout
            configs = {}
            for name, folder in (("none", ""), ("latin", os.path.dirname(latin))):
                configs[name] = os.path.join(hidden.name, name + ".conf")
                with open(configs[name], "w") as f:
                    f.write('<?xml version="1.0"?>\n<fontconfig>\n' +
                            (f"  <dir>{folder}</dir>\n" if folder else "") +
                            f"  <cachedir>{hidden.name}/cache</cachedir>\n</fontconfig>\n")
            no_fonts = dict(os.environ, FONTCONFIG_FILE=configs["none"])
            # (the options and the environment of laytint-plot, whether the title matches)
            cases = {
                "--embed-fonts": (["--embed-fonts"], None, True),
                "unasked: the title's Japanese": ([], None, True),
                "mismatch: unasked, no font found": ([], no_fonts, False),
            }
            pdf = os.path.join(self.scratch.name, "titled.pdf")
            made = plot("--layers", LAYERS, "--embed-fonts", "-o", pdf, self.design)
            self.assertEqual(made.returncode, 0, made.stderr)
            stem = os.path.join(self.scratch.name, "titled")
            page_height = 595  # the sample's sheet, A4 across
            width, height = zoom * (right - left), zoom * (top - bottom)
            subprocess.run(["pdftoppm", "-r", repr(72 * zoom), "-x", str(zoom * left), "-y",
                            str(zoom * (page_height - top)), "-W", str(width), "-H", str(height),
                            "-singlefile", pdf, stem], check=True)
            _, _, reference = read_ppm(stem + ".ppm")
            reference_rows = rows_of(ink_classes(width, height, reference), width, height,
                                     set(range(1, 256)))
            self.assertGreater(sum(bin(r).count("1") for r in reference_rows), 1000)

            options = webdriver.ChromeOptions()
            options.binary_location = "/usr/bin/chromium"
            for arg in ("--headless=new", "--no-sandbox", "--disable-gpu",
                        "--window-size=1400,720", "--force-device-scale-factor=1",
                        "--disable-dev-shm-usage"):
                options.add_argument(arg)
            driver = webdriver.Chrome(service=Service(
                "/usr/bin/chromedriver", env=dict(os.environ, FONTCONFIG_FILE=configs["latin"])),
                options=options)
            try:
                for name, (extra, env, same) in cases.items():
                    with self.subTest(name):
                        page = os.path.join(self.scratch.name, "titled.html")
                        made = subprocess.run(
                            [PLOT, "-q", "--layers", LAYERS, *extra, "-o", page, self.design],
                            capture_output=True, text=True, env=env)
                        self.assertEqual(made.returncode, 0, made.stderr)
                        self.assertEqual("@font-face" in open(page, encoding="utf-8").read(), same)
                        driver.get("file://" + page)
                        facts = driver.execute_script(
                            "return JSON.parse(document.getElementById('laytint-plot').textContent)")
                        self.assertEqual(facts["page"]["height"], page_height)
                        driver.execute_script(
                            "window.laytintViewer.setView(arguments[0], arguments[1], arguments[2])",
                            zoom, margin - zoom * left, margin - zoom * (page_height - top))
                        driver.execute_async_script("window.laytintViewer.whenDrawn()"
                                                    ".then(() => arguments[arguments.length - 1]())")
                        screen = base64.b64decode(driver.execute_script(
                            PIXELS_SCRIPT, margin, margin, width, height))
                        screen_rows = rows_of(ink_classes(width, height, screen), width, height,
                                              set(range(1, 256)))
                        share = unmatched_share(screen_rows, reference_rows, width)
                        self.assertEqual(share < kTitleMismatchShare, same, share)
            finally:
                driver.quit()
        finally:
            hidden.cleanup()

    def test_a_page_for_each_layer_is_refused(self):
        out = os.path.join(self.scratch.name, "pages.html")
        refused = plot("--format", "html", "--pages", "per-layer", "-o", out, SAMPLE)
        self.assertEqual(refused.returncode, 2)
        self.assertIn("per-layer", refused.stderr)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
