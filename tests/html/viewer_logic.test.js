// The viewer's reckoning outside the browser: the view's mapping both ways, fitting, finding
// nets by name.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const logic = require("../../src/html/viewer_logic.js");

const page = { width: 842, height: 595 };
const near = (a, b, name) => assert.ok(Math.abs(a - b) < 1e-9, `${name}: ${a} against ${b}`);

test("a page point goes to the screen and back, on either side", () => {
  for (const mirrored of [false, true]) {
    const view = { zoom: 2.5, tx: -40, ty: 17, mirrored };
    for (const [x, y] of [[0, 0], [842, 595], [100.25, 33.5]]) {
      const [sx, sy] = logic.screenOf(view, page, x, y);
      const [px, py] = logic.pageOf(view, page, sx, sy);
      near(px, x, `x, mirrored ${mirrored}`);
      near(py, y, `y, mirrored ${mirrored}`);
    }
  }
  // The page's top left corner is at (tx, ty); mirrored, its top right corner is.
  assert.deepEqual(logic.screenOf({ zoom: 2, tx: 5, ty: 6, mirrored: false }, page, 0, 595), [5, 6]);
  assert.deepEqual(logic.screenOf({ zoom: 2, tx: 5, ty: 6, mirrored: true }, page, 842, 595), [5, 6]);
});

test("a fitted rectangle lies in the canvas's middle, filling one of its sides", () => {
  const cases = [
    { name: "the whole page", box: [0, 0, 842, 595], mirrored: false },
    { name: "a board off the page's middle", box: [100, 200, 300, 260], mirrored: false },
    { name: "a board seen from below", box: [100, 200, 300, 260], mirrored: true },
    { name: "a tall board", box: [400, 10, 410, 500], mirrored: true },
  ];
  const [w, h, margin] = [1000, 700, 12];
  for (const c of cases) {
    const view = { ...logic.fitBox(page, c.box, w, h, margin, c.mirrored), mirrored: c.mirrored };
    const [l, b, r, t] = c.box;
    const corners = [logic.screenOf(view, page, l, t), logic.screenOf(view, page, r, b)];
    const xs = corners.map((p) => p[0]).sort((a, b) => a - b);
    const ys = corners.map((p) => p[1]).sort((a, b) => a - b);
    assert.ok(Math.abs((xs[0] + xs[1]) / 2 - w / 2) <= 1, `${c.name}: centred across`);
    assert.ok(Math.abs((ys[0] + ys[1]) / 2 - h / 2) <= 1, `${c.name}: centred down`);
    const spans = [(xs[1] - xs[0]) / (w - 2 * margin), (ys[1] - ys[0]) / (h - 2 * margin)];
    near(Math.max(...spans), 1, `${c.name}: fills a side`);
  }
});

test("a fit comes no closer than the closest view, the rectangle still in the middle", () => {
  const view = { ...logic.fitBox(page, [100, 100, 101, 101], 1000, 700, 12, false, 5), mirrored: false };
  assert.equal(view.zoom, 5);
  const [x, y] = logic.screenOf(view, page, 100.5, 100.5);
  assert.ok(Math.abs(x - 500) <= 1 && Math.abs(y - 350) <= 1, `${x} ${y}`);
});

test("boxes grow by a share of their longer side, and at least by a least, and take in others", () => {
  assert.deepEqual(logic.grownBox([0, 0, 100, 50], 0.1), [-10, -10, 110, 60]);
  assert.deepEqual(logic.grownBox([0, 0, 10, 5], 0.1, 3), [-3, -3, 13, 8]);
  assert.deepEqual(logic.takeInBox([0, 0, 10, 10], [-5, 2, 8, 20]), [-5, 0, 10, 20]);
});

test("the design's millimetres of a page point undo the plot's mapping", () => {
  const plot = { scale: 2, mirror: false,
    page: { pointsPerMm: 2.84, offsetX: 10, offsetY: 20, mirrorOffset: 500 } };
  const [x, y] = logic.designMmOf(plot, 10 + 2.84 * 2 * 15, 20 + 2.84 * 2 * -4);
  near(x, 15, "x"); near(y, -4, "y");
  const [mx] = logic.designMmOf({ ...plot, mirror: true }, 500 - 10 - 2.84 * 2 * 15, 0);
  near(mx, 15, "mirrored x");
});

test("nets are found by part of their name, those that begin with it first", () => {
  const names = ["", "GND", "SDA", "VIN_SDA", "sda2", "電源_Vin", undefined];
  const cases = [
    { name: "starting before holding, each in net order", typed: "sda", nets: [2, 4, 3] },
    { name: "ASCII in either case", typed: "vIN", nets: [3, 5] },
    { name: "Japanese", typed: "電源", nets: [5] },
    { name: "nothing typed finds nothing", typed: "", nets: [] },
    { name: "must fail: no such name", typed: "SDAX", nets: [] },
  ];
  for (const c of cases) assert.deepEqual(logic.findNets(names, c.typed), c.nets, c.name);
});

test("a view kept in a link's fragment reads back as it was", () => {
  const cases = [
    { name: "every part", state: { at: [31.25, -23.5], zoom: 12.345678912, mirrored: true, net: 3,
      hidden: ["BOT1", "holes", "層 A,B&C"], unchanged: true } },
    { name: "only the middle and the zoom",
      state: { at: [0, 0], zoom: 1, mirrored: false, net: 0, hidden: [], unchanged: false } },
  ];
  for (const c of cases) {
    const read = logic.readFragment(logic.viewFragment(c.state));
    assert.deepEqual({ ...read, zoom: 0 }, { ...c.state, zoom: 0 }, c.name);
    assert.ok(Math.abs(read.zoom / c.state.zoom - 1) < 1e-7, c.name);
  }
  // The design's point through the page and back.
  const plot = { scale: 0.5, mirror: true,
    page: { pointsPerMm: 2.84, offsetX: 10, offsetY: 20, mirrorOffset: 500 } };
  const [x, y] = logic.designMmOf(plot, ...logic.pageOfDesignMm(plot, 12.5, -3));
  near(x, 12.5, "x"); near(y, -3, "y");
});

test("a fragment that keeps no view is none", () => {
  const cases = {
    "nothing": "",
    "another page's anchor": "#section-2",
    "no zoom": "#at=1,2",
    "a zoom of nothing": "#at=1,2&zoom=0",
    "a middle of one number": "#at=1&zoom=2",
    "a middle that is no number": "#at=x,2&zoom=2",
    "broken percent-encoding": "#at=1,2&zoom=2&hide=%E0%A4%A",
  };
  for (const [name, fragment] of Object.entries(cases)) assert.equal(logic.readFragment(fragment), null, name);
  // A net that is no net number is no net; parts of another kind are passed over.
  assert.deepEqual(logic.readFragment("#at=1,2&zoom=2&net=-4&later=1"),
    { at: [1, 2], zoom: 2, mirrored: false, net: 0, hidden: [], unchanged: false });
});

test("names fold full-width and half-width forms, kana widths and case alike", () => {
  const cases = [
    { name: "full-width ASCII", typed: "ＳＤＡ", folded: "sda" },
    { name: "full-width digits and marks", typed: "＋３Ｖ３＿Ａ", folded: "+3v3_a" },
    { name: "half-width kana, voiced marks joined", typed: "ﾃﾞﾝｹﾞﾝ", folded: "デンゲン" },
    { name: "an ideographic space", typed: "A\u3000B", folded: "a b" },
    { name: "kanji as they are", typed: "電源", folded: "電源" },
  ];
  for (const c of cases) assert.equal(logic.foldName(c.typed), c.folded, c.name);
  const names = ["", "SDA", "デンゲン_A", "VIN"];
  assert.deepEqual(logic.findNets(names, "ＳＤＡ"), [1]);
  assert.deepEqual(logic.findNets(names, "ﾃﾞﾝｹﾞﾝ"), [2]);
  assert.deepEqual(logic.findNets(names, "ｖｉｎ"), [3]);
  assert.deepEqual(logic.findNets(names, "ﾃﾝｹﾝ"), [], "must fail: unvoiced kana are other kana");
});

test("the net list sorts by name, numbers as numbers, or by count, ties by name", () => {
  const rows = [
    { net: 1, name: "SPARE10", elements: 3 }, { net: 2, name: "SPARE2", elements: 9 },
    { net: 3, name: "", elements: 9 }, { net: 4, name: "gnd", elements: 3 },
    { net: 5, name: "GND2", elements: 1 },
  ];
  const cases = [
    { name: "by name", key: "name", descending: false, nets: [4, 5, 2, 1, 3] },
    { name: "by name, from Z", key: "name", descending: true, nets: [1, 2, 5, 4, 3] },
    { name: "by count, the most first", key: "elements", descending: true, nets: [2, 3, 4, 1, 5] },
    { name: "by count, the fewest first", key: "elements", descending: false, nets: [5, 4, 1, 2, 3] },
  ];
  for (const c of cases) {
    assert.deepEqual(logic.sortNets(rows, c.key, c.descending).map((r) => r.net), c.nets, c.name);
  }
});

// The records' stream as src/html/viewer_records.cpp writes it.
function recordBytes(records) {
  const bytes = [];
  const u = (v) => {
    while (v >= 128) { bytes.push((v % 128) | 128); v = Math.floor(v / 128); }
    bytes.push(v);
  };
  const s = (v) => u(v >= 0 ? 2 * v : -2 * v - 1);
  let x = 0, y = 0;
  for (const r of records) {
    u(r.stack); s(r.x - x); s(r.y - y); x = r.x; y = r.y;
    if (r.arc) { for (const v of r.arc) s(v); u(r.width); }
  }
  return Uint8Array.from(bytes);
}
const square = { kind: "pad", top: [3, 3, true], bottom: [3, 3, true], drill: 1.8 };
const via = { kind: "via", top: [0.6, 0.6, false], bottom: [0.6, 0.6, false], drill: 0.3 };
const stacks = [square, via, { kind: "arc" }];
// A pad at (18, 30) mm, a via at (40, 30), an arc from (107, 10) about (107, 13) to (110, 13).
const records = logic.readRecords(recordBytes([{ stack: 0, x: 1800, y: 3000 }, { stack: 1, x: 4000, y: 3000 },
  { stack: 2, x: 10700, y: 1000, arc: [0, 300, 300, 300], width: 2000 }]), stacks);

test("the design's lands and arcs read back from their stream", () => {
  assert.deepEqual(records.lands.map((l) => [l.stack.kind, ...l.at.map((v) => Math.round(v * 100))]),
    [["pad", 1800, 3000], ["via", 4000, 3000]]);
  assert.equal(records.arcs.length, 1);
  near(records.arcs[0].centre[1], 13, "arc centre");
  near(records.arcs[0].width, 0.2, "arc width");
  assert.throws(() => logic.readRecords(Uint8Array.from([0, 200]), stacks), /end early/);
  assert.throws(() => logic.readRecords(Uint8Array.from([7, 0, 0]), stacks), /no stack/);
  // A record at a time, as the page reads them in slices: the same, done after the last.
  const bytes = recordBytes([{ stack: 0, x: 1800, y: 3000 }, { stack: 1, x: 4000, y: 3000 },
    { stack: 2, x: 10700, y: 1000, arc: [0, 300, 300, 300], width: 2000 }]);
  const reader = logic.recordReader(bytes, stacks);
  const done = [];
  for (let i = 0; i < 3; ++i) { reader.read(1); done.push(reader.done()); }
  assert.deepEqual(done, [false, false, true]);
  assert.deepEqual({ lands: reader.lands, arcs: reader.arcs }, logic.readRecords(bytes, stacks));
});

test("a click names the land, arc, track or hole under it with what the design says of it", () => {
  const line = (group, net, x1, y1, x2, y2, width) => ({ group, net, shape: "line", width,
    line: [x1, y1, x2, y2], box: [Math.min(x1, x2) - width / 2, Math.min(y1, y2) - width / 2,
      Math.max(x1, x2) + width / 2, Math.max(y1, y2) + width / 2] });
  // The pad's outline on TOP1 (one edge), its hole, and a track of its net leaving it.
  const padHits = [line("TOP1", 3, 16.5, 31.5, 19.5, 31.5, 0.02), line("holes", 3, 18, 30, 18, 30, 1.8),
    line("TOP1", 3, 18, 30, 25, 30, 0.8)];
  const cases = [
    { name: "a pad: its layers, size, shape and drill; the track leaving it apart",
      at: [18.5, 30.2], hits: padHits,
      lines: ["pad, TOP1 holes, 3.00 × 3.00 mm rect, drill 1.80 mm, (18.00, 30.00) mm, net VIN",
        "track, TOP1, width 0.80 mm, (18.00, 30.00)–(25.00, 30.00) mm, net VIN"] },
    { name: "a via, round", at: [40.1, 30], hits: [line("BOT1", 5, 40, 30, 40, 30, 0.6)],
      lines: ["via, BOT1, 0.60 × 0.60 mm round, drill 0.30 mm, (40.00, 30.00) mm, net SDA"] },
    { name: "an arc's stroke", at: [109.12, 10.88], hits: [line("OUTLB", 0, 108.5, 10.4, 109.6, 11.5, 0.2)],
      lines: ["arc, OUTLB, width 0.20 mm, radius 3.00 mm, centre (107.00, 13.00) mm, no net"] },
    { name: "a hole of no land", at: [14, 14], hits: [line("holes", 0, 14, 14, 14, 14, 3.2)],
      lines: ["hole, holes, drill 3.20 mm, (14.00, 14.00) mm, no net"] },
    { name: "not the land's: a track crossing it", at: [18, 30.2],
      hits: [line("BOT1", 4, 10, 30.2, 30, 30.2, 0.3)],
      lines: ["track, BOT1, width 0.30 mm, (10.00, 30.20)–(30.00, 30.20) mm, net SDA"] },
    { name: "nothing there", at: [60, 60], hits: [], lines: [] },
  ];
  const names = { 3: "VIN", 5: "SDA", 4: "SDA" };
  for (const c of cases) {
    const items = logic.describeAt(c.at, 0.05, c.hits, records);
    assert.deepEqual(items.map((item) => logic.describeItem(item, (net) => names[net])), c.lines, c.name);
  }
});

test("lengths are told in millimetres or mils, no length as a negative zero", () => {
  const cases = [
    { name: "millimetres to a hundredth", mm: 1.005, units: "mm", text: "1.00 mm" },
    { name: "mils to a tenth", mm: 0.254, units: "mil", text: "10.0 mil" },
    { name: "a cut hundredth of a point below zero", mm: -0.0035, units: "mm", text: "0.00 mm" },
    { name: "below zero", mm: -6, units: "mm", text: "-6.00 mm" },
  ];
  for (const c of cases) assert.equal(logic.lengthText(c.mm, c.units), c.text, c.name);
  const pad = { kind: "pad", layers: ["TOP1"], net: 3, at: [18, 30], stack: square, drill: 1.8 };
  assert.equal(logic.describeItem(pad, () => "VIN", "mil"),
    "pad, TOP1, 118.1 × 118.1 mil rect, drill 70.9 mil, (708.7, 1181.1) mil, net VIN");
  // A text: its layer, the start of its baseline and the string as it is, on no net.
  const text = { kind: "text", layers: ["page"], net: 0, at: [12.5, -3], text: "<b>層</b>" };
  assert.equal(logic.describeItem(text, () => "VIN"), "text, page, (12.50, -3.00) mm, “<b>層</b>”");
});

test("a measuring click takes the nearest point within its reach, or none", () => {
  const points = [[0, 0], [1, 1], [1.2, 0.9]];
  const cases = [
    { name: "the nearest of two in reach", at: [1.1, 0.9], radius: 0.5, point: [1.2, 0.9] },
    { name: "on the reach's edge", at: [0.5, 0], radius: 0.5, point: [0, 0] },
    { name: "none in reach", at: [3, 3], radius: 0.5, point: null },
  ];
  for (const c of cases) assert.deepEqual(logic.snapTarget(c.at, c.radius, points), c.point, c.name);
});


test("the lands under a point are those a walk of them all finds, in the records' order", () => {
  const kinds = [square, via, { kind: "pad", top: [1.2, 2, true], bottom: [0, 0, false], drill: 0 }];
  const lands = [];
  for (let i = 0; i < 3000; ++i) {
    lands.push({ stack: kinds[i % 3], at: [((i * 7919) % 10007) / 50 - 40, ((i * 104729) % 9973) / 60 - 30] });
  }
  const all = { lands, arcs: [] };
  const walk = (at, slop) => lands.filter(({ stack, at: c }) => {
    const w = Math.max(stack.top[0], stack.bottom[0]) / 2 + slop;
    const h = Math.max(stack.top[1], stack.bottom[1]) / 2 + slop;
    const dx = Math.abs(at[0] - c[0]), dy = Math.abs(at[1] - c[1]);
    return (dx <= w && dy <= h) || (dx <= h && dy <= w);
  });
  let found = 0;
  for (let k = 0; k < 400; ++k) {
    const at = [((k * 31) % 200) - 40 + 0.37, ((k * 17) % 166) - 30 + 0.11];
    const slop = (k % 4) * 0.3;
    const under = logic.landsUnder(at, slop, all);
    assert.deepEqual(under, walk(at, slop), `at ${at}, slop ${slop}`);
    found += under.length;
  }
  assert.ok(found > 50, `${found} lands found`);
});
