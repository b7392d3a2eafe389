#!/usr/bin/env python3
"""Writes examples/sample.ORV, the small sample board, deterministically.

    python3 tools/make_sample.py [OUTPUT]      (default: examples/sample.ORV next to this folder)

A 100 mm x 70 mm four-layer board (TOP1, VDD1 = +3V3 plane, GND1 = GND plane, BOT1): a power
jack, a regulator, a SOIC-8 controller, pull-ups, an LED, a reset switch, two pin headers,
test pads and fiducials, tracks and vias on both sides, silk, resist and paste shapes, the board
outline with rounded corners, mounting holes and slots, rats lines after "#RATS" and the net
table. Coordinates in design units of 1/10000 mm, pad sizes in 1/1000 mm, SSS numbers in
hexadecimal. Text is CP932, lines end in CR LF.
"""
import os
import sys

lines = []


def rec(*fields):
    lines.append(" ".join(str(f) for f in fields))


# ------------------------------------------------------------------------------------------
# Layers: (type number of the record kind, mask).
TOP1, VDD1, GND1, BOT1 = "80000000", "20000", "2", "8000"
SILK1A, REGISTA, SIZEUA, WORK1A, METALUA = "80000000", "20000000", "10000000", "1000000", "200000"
SILK1B, REGISTB, OUTLB, METALLB, RATSB = "8000", "2000", "200", "20", "1"


def line(kind, net, mask, width, x1, y1, x2, y2, style="0 0"):
    rec("LINE", kind, style, net, mask, width, 0, x1, y1, x2, y2)


def track(net, mask, width, points, kind=1):
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        line(kind, net, mask, width, x1, y1, x2, y2)


def arc(kind, net, mask, width, start, centre, end):
    rec("ARC", kind, 0, 0, net, mask, width, 0, *start, *centre, *end)


def sop(kind, net, mask, x1, y1, x2, y2):
    rec("SOP", kind, 0, 0, net, mask, 0, 0, x1, y1, x2, y2)


def silk_box(x1, y1, x2, y2, mask=SILK1A, kind=16):
    line(kind, 0, mask, 1500, x1, y1, x2, y1)
    line(kind, 0, mask, 1500, x2, y1, x2, y2)
    line(kind, 0, mask, 1500, x2, y2, x1, y2)
    line(kind, 0, mask, 1500, x1, y2, x1, y1)


# Field 21 flags.
TOP_RECT, TOP_RES_RECT, BOT_RECT, BOT_RES_RECT, INNER_SQUARE = 1, 2, 16, 32, 64
TOP_ON, TOP_RES_ON, BOT_ON, BOT_RES_ON = 256, 512, 4096, 8192

# Field 27: the copper layers a pad stands on.
WORD_TOP, WORD_BOT = "80000000", "8000"
WORD_THROUGH, WORD_THROUGH_GND, WORD_THROUGH_3V3 = "80008000", "80008002", "80028000"


def pad(kind, tmp, pin, comp, net, x, y, top=(0, 0), bot=(0, 0), top_res=(0, 0),
        bot_res=(0, 0), drill=0, inner=0, clearance=0, flags=0, thermal=(0, 0), word=WORD_TOP):
    rec("TMP", 0, tmp)
    rec(kind, 1 if kind == "PAD" else 2, pin, comp, net, x, y, 0, *top, *bot, 0, *top_res,
        *bot_res, 0, drill, inner, clearance, flags, *thermal, 0, 0, 0, word)


def smd_top(pin, comp, net, x, y, w, h, rect=True, paste=True):
    pad("PAD", "ffff8000" if paste else "ffff0000", pin, comp, net, x, y, top=(w, h),
        top_res=(w + 100, h + 100),
        flags=TOP_ON | TOP_RES_ON | (TOP_RECT | TOP_RES_RECT if rect else 0), word=WORD_TOP)


def smd_bot(pin, comp, net, x, y, w, h, rect=True, paste=True):
    pad("PAD", "4000" if paste else "0", pin, comp, net, x, y, bot=(w, h),
        bot_res=(w + 100, h + 100),
        flags=BOT_ON | BOT_RES_ON | (BOT_RECT | BOT_RES_RECT if rect else 0), word=WORD_BOT)


def through(pin, comp, net, x, y, size, drill, square=False, tmp="ffff0000"):
    flags = TOP_ON | TOP_RES_ON | BOT_ON | BOT_RES_ON
    if square:
        flags |= TOP_RECT | TOP_RES_RECT | BOT_RECT | BOT_RES_RECT | INNER_SQUARE
    word = {GND: WORD_THROUGH_GND, V3V3: WORD_THROUGH_3V3}.get(net, WORD_THROUGH)
    pad("PAD", tmp, pin, comp, net, x, y, top=(size, size), bot=(size, size),
        top_res=(size + 150, size + 150), bot_res=(size + 150, size + 150), drill=drill,
        inner=size, clearance=500, flags=flags, thermal=(drill + 300, size + 400), word=word)


def via(net, x, y, tmp="0"):
    word = {GND: WORD_THROUGH_GND, V3V3: WORD_THROUGH_3V3}.get(net, WORD_THROUGH)
    pad("VIA", tmp, 0, 0, net, x, y, top=(600, 600), bot=(600, 600), drill=300, inner=600,
        clearance=400, flags=TOP_ON | BOT_ON, thermal=(500, 900), word=word)


def signed_hex(v):
    """A negative SSS value as written: readers subtract 4294967295."""
    return format(v if v >= 0 else 4294967295 + v, "x")


def sss(code, x, y, diameter, resist, plane, dx=0, dy=0, shape="0"):
    rec("SSS", 1, 0, code, format(x, "x"), format(y, "x"), 0, 0, signed_hex(dx), signed_hex(dy),
        format(diameter, "x"), 0, signed_hex(resist), format(plane, "x"), shape)


# ------------------------------------------------------------------------------------------
# Nets, in the order of the net table (their numbers are field 4 of the records).
NETS = [("GND", 4), ("+3V3", 2), ("VIN", 6), ("SDA", 5), ("SCL", 26), ("TX", 3), ("RX", 27),
        ("RESET", 10), ("LED", 21), ("LED_A", 22), ("SHIELD", 7), ("SPARE1", 0), ("SPARE2", 31)]
GND, V3V3, VIN, SDA, SCL, TX, RX, RESET, LED, LED_A, SHIELD = range(1, 12)

# ------------------------------------------------------------------------------------------
# Header, with the first two mounting holes before "#DATA".
lines += ["#ORVAL PCB DATA", "#VERSION 7.20", "#JOB SAMPLE",
          "#COMMENT サンプル基板 表示確認用", "#UNIT 0.1UM", "#BOARD 1000000 700000",
          "#LAYERS TOP1 VDD1 GND1 BOT1"]
M3 = 32000  # 3.2 mm mounting hole
sss("124", 140000, 140000, M3, 2000, M3 + 10000)
sss("124", 1060000, 140000, M3, 2000, M3 + 10000)
lines.append("#DATA")

# Board outline, 100 mm x 70 mm, corners rounded 3 mm; dimension lines (style 8 8: thin).
X0, Y0, X1, Y1, R = 100000, 100000, 1100000, 800000, 30000
line(16, 0, OUTLB, 2000, X0 + R, Y0, X1 - R, Y0)
arc(16, 0, OUTLB, 2000, (X1 - R, Y0), (X1 - R, Y0 + R), (X1, Y0 + R))
line(16, 0, OUTLB, 2000, X1, Y0 + R, X1, Y1 - R)
arc(48, 0, OUTLB, 2000, (X1, Y1 - R), (X1 - R, Y1 - R), (X1 - R, Y1))
line(18, 0, OUTLB, 2000, X1 - R, Y1, X0 + R, Y1)
arc(16, 0, OUTLB, 2000, (X0 + R, Y1), (X0 + R, Y1 - R), (X0, Y1 - R))
line(16, 0, OUTLB, 2000, X0, Y1 - R, X0, Y0 + R)
arc(18, 0, OUTLB, 2000, (X0, Y0 + R), (X0 + R, Y0 + R), (X0 + R, Y0))
line(16, 0, SIZEUA, 2000, X0, 60000, X1, 60000, style="8 8")
line(16, 0, SIZEUA, 2000, X0, 50000, X0, 70000, style="8 8")
line(16, 0, SIZEUA, 2000, X1, 50000, X1, 70000, style="8 8")

# Plane borders, 1.5 mm inside the outline.
for mask, net, kind in ((VDD1, V3V3, 1), (GND1, GND, 3)):
    track(net, mask, 3000, [(115000, 115000), (1085000, 115000), (1085000, 785000),
                            (115000, 785000), (115000, 115000)], kind)

# J2: power input, two large through pads and the jack's two mounting slots.
through(1, 2, VIN, 180000, 300000, 3000, 1800, square=True, tmp="ffffc000")
through(2, 2, GND, 180000, 240000, 3000, 1800, tmp="c000")
sss("20324", 130000, 270000, 12000, -99, 22000, dy=15000, shape="1")
sss("2124", 230000, 270000, 10000, 1000, 20000, dx=-8000, shape="1")
silk_box(115000, 210000, 245000, 330000)
line(16, 0, SILK1A, 1500, 200000, 300000, 212000, 300000)  # "+" beside VIN
line(16, 0, SILK1A, 1500, 206000, 294000, 206000, 306000)
sop(1, GND, BOT1, 150000, 215000, 210000, 255000)  # copper under the GND pin, bottom side
sop(16, 0, REGISTB, 152000, 217000, 208000, 253000)

# U2: SOT-223 regulator, VIN -> +3V3, with a copper spreader under its tab.
smd_top(1, 3, GND, 327000, 268500, 1200, 2000)
smd_top(2, 3, V3V3, 350000, 268500, 1200, 2000)
smd_top(3, 3, VIN, 373000, 268500, 1200, 2000)
smd_top(4, 3, V3V3, 350000, 331500, 3400, 2000)
sop(1, V3V3, TOP1, 325000, 318000, 375000, 350000)
sop(16, 0, REGISTA, 324000, 317000, 376000, 351000)
sop(16, 0, METALUA, 334000, 323000, 348000, 340000)
sop(16, 0, METALUA, 352000, 323000, 366000, 340000)
silk_box(312000, 282000, 388000, 315000)
track(VIN, TOP1, 8000, [(180000, 300000), (250000, 300000), (250000, 230000), (373000, 230000),
                        (373000, 268500)])
via(VIN, 300000, 230000)
track(GND, TOP1, 6000, [(327000, 268500), (327000, 250000)], kind=33)
via(GND, 327000, 250000)
track(V3V3, TOP1, 6000, [(367000, 331500), (385000, 331500)])
via(V3V3, 385000, 331500)
line(1, V3V3, TOP1, 6000, 350000, 268500, 350000, 280000)

# C2: input capacitor on the bottom side.
smd_bot(1, 4, VIN, 300000, 180000, 1200, 1400)
smd_bot(2, 4, GND, 319000, 180000, 1200, 1400)
track(VIN, BOT1, 5000, [(300000, 230000), (300000, 180000)])
track(GND, BOT1, 5000, [(319000, 180000), (319000, 160000)])
via(GND, 319000, 160000)
line(16, 0, SILK1B, 1500, 292000, 168000, 327000, 168000)
line(48, 0, SILK1B, 1500, 292000, 192000, 327000, 192000)

# U1: SOIC-8 controller. Pins 1-4 down the left, 5-8 up the right.
U1X, U1Y = 600000, 450000
u1 = {1: RESET, 2: TX, 3: RX, 4: GND, 5: SDA, 6: SCL, 7: LED, 8: V3V3}
pin_at = {}
for pin in range(1, 9):
    left = pin <= 4
    i = pin - 1 if left else 8 - pin
    x, y = U1X + (-27000 if left else 27000), U1Y + 19050 - i * 12700
    pin_at[pin] = (x, y)
    smd_top(pin, 1, u1[pin], x, y, 1550, 600)
silk_box(583000, 421000, 617000, 479000)
arc(16, 0, SILK1A, 1200, (605000, 479000), (600000, 479000), (595000, 479000))  # notch
arc(16, 0, SILK1A, 3000, (560000, 484000), (560000, 484000), (560000, 484000))  # pin 1 dot

# C1: decoupling at pin 8.
smd_top(1, 5, V3V3, 627000, 500000, 1200, 1400)
smd_top(2, 5, GND, 646000, 500000, 1200, 1400)
line(16, 0, SILK1A, 1200, 619000, 510000, 654000, 510000)
line(16, 0, SILK1A, 1200, 619000, 490000, 654000, 490000)
track(V3V3, TOP1, 3000, [pin_at[8], (627000, 500000)])
track(GND, TOP1, 3000, [(646000, 500000), (646000, 520000)])
via(GND, 646000, 520000)
track(GND, TOP1, 3000, [pin_at[4], (550000, 430950)])
via(GND, 550000, 430950)

# +3V3 from the regulator's tab to the pull-ups.
track(V3V3, TOP1, 6000, [(350000, 350000), (350000, 380000), (700000, 380000),
                         (700000, 470000), (710500, 470000)])
track(V3V3, TOP1, 6000, [(700000, 430000), (710500, 430000)])

# R1, R2: I2C pull-ups.
for comp, y, net in ((6, 470000, SDA), (7, 430000, SCL)):
    smd_top(1, comp, V3V3, 710500, y, 1200, 1400)
    smd_top(2, comp, net, 729500, y, 1200, 1400)
    line(18, 0, SILK1A, 1200, 702000, y + 10000, 738000, y + 10000)
    line(16, 0, SILK1A, 1200, 702000, y - 10000, 738000, y - 10000)

# SDA: under the +3V3 track on the bottom, to R1 and on to J3.
track(SDA, TOP1, 2500, [pin_at[5], (680000, 430950)])
via(SDA, 680000, 430950)
track(SDA, BOT1, 2500, [(680000, 430950), (680000, 410000), (760000, 410000), (760000, 470000)])
via(SDA, 760000, 470000)
track(SDA, TOP1, 2500, [(760000, 470000), (729500, 470000)], kind=3)
track(SDA, BOT1, 2500, [(760000, 470000), (962700, 470000), (962700, 450000)])

# SCL: likewise, back on top to J3.
track(SCL, TOP1, 2500, [pin_at[6], (685000, 443650)])
via(SCL, 685000, 443650)
track(SCL, BOT1, 2500, [(685000, 443650), (685000, 420000), (745000, 420000), (745000, 430000)])
via(SCL, 745000, 430000)
track(SCL, TOP1, 2500, [(745000, 430000), (729500, 430000)])
track(SCL, TOP1, 2500, [(745000, 430000), (745000, 400000), (988100, 400000), (988100, 450000)])

# TX, RX to J1.
track(TX, TOP1, 2500, [pin_at[2], (520000, 456350), (520000, 549200), (200000, 549200)])
track(RX, TOP1, 2500, [pin_at[3], (510000, 443650), (510000, 523800), (200000, 523800)],
      kind=33)

# LED: pin 7 -> via -> bottom, a curved corner, back up to R3; R3 -> D1 -> GND.
track(LED, TOP1, 2500, [pin_at[7], (670000, 456350)])
via(LED, 670000, 456350)
track(LED, BOT1, 2500, [(670000, 456350), (670000, 390000)])
arc(1, LED, BOT1, 2500, (670000, 390000), (690000, 390000), (690000, 370000))
track(LED, BOT1, 2500, [(690000, 370000), (830000, 370000)])
via(LED, 830000, 370000)
track(LED, TOP1, 2500, [(830000, 370000), (850000, 370000)])
smd_top(1, 8, LED, 850000, 370000, 1400, 1200)  # R3, upright
smd_top(2, 8, LED_A, 850000, 351000, 1400, 1200)
track(LED_A, TOP1, 2500, [(850000, 351000), (850000, 319500)])
smd_top(1, 9, LED_A, 850000, 319500, 1400, 1200)  # D1
smd_top(2, 9, GND, 850000, 300500, 1400, 1200)
track(GND, TOP1, 3000, [(850000, 300500), (850000, 280000)])
via(GND, 850000, 280000)
for x in (838000, 862000):
    line(16, 0, SILK1A, 1200, x, 379000, x, 342000)
    line(16, 0, SILK1A, 1200, x, 328000, x, 292000)
line(16, 0, SILK1A, 1200, 843000, 292000, 857000, 292000)  # cathode bar

# RESET: pin 1 to the switch, with a test pad on the way.
track(RESET, TOP1, 2500, [pin_at[1], (560000, 469050), (560000, 642500), (817500, 642500)])
track(RESET, TOP1, 2500, [(560000, 642500), (560000, 680000), (500000, 680000)])
smd_top(1, 10, RESET, 500000, 680000, 1500, 1500, rect=False, paste=False)  # TP1

# SW1: tactile switch, four through pads.
for i, (x, y) in enumerate(((817500, 642500), (817500, 597500), (882500, 642500),
                            (882500, 597500))):
    through(i + 1, 11, RESET if x < 850000 else GND, x, y, 2000, 1100)
silk_box(805000, 585000, 895000, 655000)
arc(16, 0, SILK1A, 1500, (870000, 620000), (850000, 620000), (830000, 620000))
arc(48, 0, SILK1A, 1500, (830000, 620000), (850000, 620000), (870000, 620000))

# J1: UART header 1x4, upright at the left; J3: I2C header 1x4 at the right.
for i, net in enumerate((V3V3, GND, TX, RX)):
    through(i + 1, 12, net, 200000, 600000 - i * 25400, 1700, 1000, square=(i == 0))
silk_box(185000, 510000, 215000, 614000)
for i, net in enumerate((V3V3, GND, SDA, SCL)):
    through(i + 1, 13, net, 911900 + i * 25400, 450000, 1700, 1000, square=(i == 0))
silk_box(897000, 437000, 1003000, 463000)

# TP2 on the bottom (TX) without paste; fiducials without paste.
smd_bot(1, 14, TX, 400000, 600000, 1500, 1500, rect=False, paste=False)
smd_top(1, 15, 0, 150000, 700000, 1000, 1000, rect=False, paste=False)
smd_top(1, 16, 0, 1050000, 200000, 1000, 1000, rect=False, paste=False)

# The other two mounting holes, a plain hole whose offsets do not count (shape ends in 0),
# and a hole of a code that no reader takes.
sss("324", 1060000, 760000, M3, 2000, M3 + 10000)
sss("324", 140000, 760000, M3, 2000, M3 + 10000)
sss("22324", 1000000, 650000, 12000, 1000, 22000, dx=1000, shape="10")
sss("125", 700000, 700000, 8000, 0, 0)

# A centre mark on the work layer, thinner than any track.
line(16, 0, WORK1A, 50, 590000, 450000, 610000, 450000)
line(16, 0, WORK1A, 50, 600000, 440000, 600000, 460000)
# Board name area in silk, with a resist opening for a label.
silk_box(380000, 700000, 620000, 760000)
sop(16, 0, REGISTA, 640000, 700000, 760000, 760000)
sop(16, 0, METALLB, 395000, 595000, 405000, 605000)
lines.append("#RATS")

# Unrouted connections.
for net, a, b in ((V3V3, (200000, 600000), (385000, 331500)),
                  (V3V3, (911900, 450000), (710500, 470000)),
                  (GND, (937300, 450000), (882500, 597500)),
                  (GND, (882500, 597500), (850000, 280000)),
                  (GND, (200000, 574600), (180000, 240000)),
                  (TX, (400000, 600000), (200000, 549200))):
    line(16, net, RATSB, 0, *a, *b)

lines.append("#NETCFG")
for name, colour in NETS:
    lines += [f"NET  :  <{name}>", f"  CLASS  :  <{'POWER' if colour in (4, 2, 6) else 'SIGNAL'}>",
              "  WIDTH  :  <2500>", "  CLEAR  :  <2000>", "  PINS  :  <2>",
              "  TOPOLOGY  :  <0>", f"<{colour}> <1> <0>"]
lines.append("#END")

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "examples", "sample.ORV")
with open(out, "wb") as f:
    f.write("".join(l + "\r\n" for l in lines).encode("cp932"))
