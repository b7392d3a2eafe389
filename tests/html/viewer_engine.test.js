// The viewer's engine outside the browser: streams written here as HtmlCanvas writes them
// (src/html/html_canvas.h) are read back, indexed, drawn and hit.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { rasterEngine } = require("../../src/html/viewer_engine.js");

const engine = rasterEngine();
const { Op } = engine;

// A group's stream, written op by op; points relative to the one before, as the canvas does.
class Stream {
  constructor() { this.bytes = []; this.x = 0; this.y = 0; }
  u(v) {
    while (v >= 128) { this.bytes.push((v % 128) | 128); v = Math.floor(v / 128); }
    this.bytes.push(v);
    return this;
  }
  s(v) { return this.u(v >= 0 ? 2 * v : -2 * v - 1); }
  colour(r, g, b) { this.bytes.push(Op.Colour, r, g, b); return this; }
  width(w) { this.bytes.push(Op.Width); return this.u(w); }
  net(n) { this.bytes.push(Op.Net); return this.u(n); }
  line(x1, y1, x2, y2) {
    this.bytes.push(Op.Line);
    this.s(x1 - this.x).s(y1 - this.y).s(x2 - x1).s(y2 - y1);
    this.x = x2; this.y = y2;
    return this;
  }
  circle(cx, cy, r) {
    this.bytes.push(Op.Circle);
    this.s(cx - this.x).s(cy - this.y).s(r);
    this.x = cx; this.y = cy;
    return this;
  }
  rectangle(left, bottom, right, top) {
    this.bytes.push(Op.Rectangle);
    this.s(left - this.x).s(bottom - this.y).s(right - left).s(top - bottom);
    this.x = left; this.y = bottom;
    return this;
  }
  polygon(rgb, corners) {
    this.bytes.push(Op.Polygon);
    this.u(corners.length);
    this.bytes.push(...rgb);
    for (const [x, y] of corners) { this.s(x - this.x).s(y - this.y); this.x = x; this.y = y; }
    return this;
  }
  text(x, y, size) {
    this.bytes.push(Op.Text);
    this.s(x - this.x).s(y - this.y).u(size);
    this.x = x; this.y = y;
    return this;
  }
  group(texts = []) { return { bytes: Uint8Array.from(this.bytes), texts, chunks: null, scan: null }; }
}

// Draws and indexes a group whole into a bitmap of w by h pixels, a hundredth of a point a
// pixel's hundredth (one point a pixel), y up from the bitmap's foot.
function drawWhole(g, w = 64, h = 64) {
  const R = new engine.Raster(w, h, [0, 0, w, h]);
  const texts = [];
  const map = { k: 1 / 100, kx: 1 / 100, ox: 0, oy: h };
  assert.equal(engine.drawAndIndex(R, g, map, texts, () => true), true);
  return { R, texts };
}

test("the reader decodes every operation as the canvas writes it", () => {
  // Numbers of one byte and of several, positive and negative, relative to the point before.
  const g = new Stream().colour(10, 20, 30).width(300).net(70000)
    .line(-5, 200, 1000000, -40).circle(12, 13, 250).rectangle(-100, -200, 300, 400)
    .polygon([1, 2, 3], [[0, 0], [500, 0], [500, 500]]).text(7, 8, 1200).group(["ok"]);
  const reader = new engine.Reader(g.bytes);
  const read = [];
  while (reader.p < g.bytes.length) {
    const kind = reader.next();
    if (kind === 0) continue;
    const r = reader;
    read.push({
      [Op.Line]: () => ["line", r.x1, r.y1, r.x2, r.y2, r.width, r.net],
      [Op.Circle]: () => ["circle", r.x1, r.y1, r.r],
      [Op.Rectangle]: () => ["rectangle", r.x1, r.y1, r.x2, r.y2],
      [Op.Polygon]: () => ["polygon", r.n, r.fill, [...r.xs.subarray(0, r.n)], [...r.ys.subarray(0, r.n)]],
      [Op.Text]: () => ["text", r.x1, r.y1, r.r, r.text],
    }[kind]());
    if (kind === Op.Line) assert.equal(reader.colour, 0xff1e140a);
  }
  assert.deepEqual(read, [
    ["line", -5, 200, 1000000, -40, 300, 70000],
    ["circle", 12, 13, 250],
    ["rectangle", -100, -200, 300, 400],
    ["polygon", 3, 0xff030201, [0, 500, 500], [0, 0, 500]],
    ["text", 7, 8, 1200, 1],
  ]);
  assert.throws(() => new engine.Reader(Uint8Array.from([42])).next(), /unknown drawing operation 42/);
});

test("the first drawing counts and bounds each net's elements and takes the first stroke's colour", () => {
  const g = new Stream().colour(200, 0, 0).width(100).net(3).line(0, 0, 1000, 0).line(1000, 0, 1000, 1000)
    .net(0).circle(3000, 3000, 200).net(5).rectangle(0, 0, 500, 500).group();
  drawWhole(g);
  assert.equal(g.elements, 4);
  assert.deepEqual([...g.counts], [[3, 2], [5, 1]]);
  // Each net's extent, its strokes' half width included; the circle on no net in none.
  assert.deepEqual([...g.netBoxes].map(([net, box]) => [net, [...box]]),
    [[3, [-50, -50, 1050, 1050]], [5, [0, 0, 500, 500]]]);
  assert.equal(g.swatch, 0xff0000c8);
  // Many elements: an entry point every 64, each chunk's box around its own elements.
  const many = new Stream().width(10).net(1);
  for (let i = 0; i < 600; ++i) many.line(100 * i, 0, 100 * i + 50, 0);
  const big = many.group();
  drawWhole(big);
  assert.equal(big.chunks.boxes.length / 4, 10);
  assert.deepEqual([...big.chunks.boxes.subarray(4, 8)], [6400 - 5, -5, 12750 + 5, 5]);
});

test("a bitmap has ink where the drawing is and none elsewhere", () => {
  // One point a pixel: a stroke 4 pt wide along y = 32 pt, from x 8 to 56 pt.
  const g = new Stream().colour(0, 0, 255).width(400).line(800, 3200, 5600, 3200).group();
  const { R } = drawWhole(g);
  const at = (x, y) => R.d[y * R.w + x];  // rows from the top
  const cases = [
    { name: "on the stroke's middle", x: 30, y: 31, ink: true },
    { name: "inside its round cap", x: 7, y: 31, ink: true },
    { name: "must fail: past its end", x: 60, y: 31, ink: false },
    { name: "must fail: beside it", x: 30, y: 20, ink: false },
  ];
  for (const c of cases) {
    assert.equal(at(c.x, c.y) !== 0, c.ink, c.name);
    if (c.ink) assert.equal(at(c.x, c.y), 0xffff0000, c.name);
  }
});

test("a point touches what is drawn within the slop, the topmost net wins", () => {
  // Two nets: a track of net 7 along y = 0, a pad of net 9 over its end.
  const g = new Stream().width(200).net(7).line(0, 0, 10000, 0).net(9).rectangle(9000, -500, 11000, 500)
    .net(0).circle(20000, 0, 1000).group();
  drawWhole(g, 8, 8);
  const cases = [
    { name: "on the track", x: 5000, y: 50, net: 7 },
    { name: "within the slop beside the track", x: 5000, y: 140, net: 7 },
    { name: "on the pad over the track's end: the pad, drawn later", x: 9500, y: 0, net: 9 },
    { name: "on the ring of no net", x: 21000, y: 0, net: 0 },
    { name: "must fail: beyond the slop", x: 5000, y: 400, net: 0 },
  ];
  for (const c of cases) assert.equal(engine.topmostNet(g, c.x, c.y, 50, 0), c.net, c.name);
});

test("a sketch marks where each element lies, in its colour, and nothing elsewhere", () => {
  // One point a pixel: a stroke along y = 32 pt from x 8 to 56 pt, a filled rectangle, a ring.
  const g = new Stream().colour(0, 0, 255).width(400).line(800, 3200, 5600, 3200)
    .colour(0, 255, 0).rectangle(1000, 1000, 2000, 1500).colour(255, 0, 0).circle(4800, 5200, 600)
    .group();
  const R = new engine.Raster(64, 64, [0, 0, 64, 64]);
  engine.sketch(R, g, { k: 1 / 100, kx: 1 / 100, ox: 0, oy: 64 });
  const at = (x, y) => R.d[y * R.w + x];  // rows from the top
  const cases = [
    { name: "along the stroke", x: 30, y: 32, colour: 0xffff0000 },
    { name: "the stroke's end", x: 56, y: 32, colour: 0xffff0000 },
    { name: "inside the rectangle", x: 15, y: 51, colour: 0xff00ff00 },
    { name: "on the ring", x: 54, y: 12, colour: 0xff0000ff },
    { name: "must fail: the ring's middle", x: 48, y: 12, colour: 0 },
    { name: "must fail: past the stroke's end", x: 60, y: 32, colour: 0 },
  ];
  for (const c of cases) assert.equal(at(c.x, c.y), c.colour, c.name);
});

test("the texts near a point are found with their place, size and string", () => {
  const g = new Stream().width(10).line(0, 0, 100, 0).text(8000, 1000, 1200).text(8000, 50000, 1200)
    .group(["層 :TOP", "far away"]);
  const cases = [
    { name: "on the first text's line", x: 9000, y: 1300, texts: ["層 :TOP"] },
    { name: "must fail: above both", x: 9000, y: 20000, texts: [] },
  ];
  for (const c of cases) {
    assert.deepEqual(engine.textsNear(g, c.x, c.y).map((t) => t.text), c.texts, c.name);
  }
  assert.deepEqual(engine.textsNear(g, 8000, 1000)[0], { x: 8000, y: 1000, size: 1200, text: "層 :TOP" });
});

test("the cells a chunk's elements touch leave out of a view or a click only what lies elsewhere", () => {
  // Elements in the order a design may list them: each next one far from the one before, so
  // that every chunk's box holds the whole page.
  const layout = (page) => {
    const s = new Stream().width(20).net(1);
    for (let i = 0; i < 700; ++i) {
      const x = (i * 7919) % 60000, y = (i * 104729) % 40000;
      s.net(1 + (i % 5)).line(x, y, x + 300, y + 100);
    }
    const g = s.group();
    g.page = page;
    drawWhole(g, 8, 8);
    return g;
  };
  const withCells = layout([64000, 48000]), without = layout(undefined);
  assert.ok(withCells.chunks.masks && !without.chunks.masks);
  for (const [x, y] of [[7919 * 3 % 60000 + 150, 104729 * 3 % 40000 + 50], [30000, 20000], [100, 100]]) {
    const hits = (g) => engine.hitsAt(g, x, y, 400, 0).map((h) => [h.net, h.x1, h.y1]);
    assert.deepEqual(hits(withCells), hits(without), `at ${x} ${y}`);
  }
  assert.equal(engine.hitsAt(withCells, 7919 * 3 % 60000 + 150, 104729 * 3 % 40000 + 50, 400, 0).length > 0, true);
  // A view of the page's middle draws what the whole page's drawing has there.
  const middle = (g) => {
    const R = new engine.Raster(64, 64, [0, 0, 64, 64]);
    engine.drawChunks(R, g, { k: 1 / 100, kx: 1 / 100, ox: -250, oy: 64 + 180 }, 0, [], () => true);
    return R.d;
  };
  assert.deepEqual(middle(withCells), middle(without));
  assert.ok(middle(withCells).some((v) => v !== 0));
});

test("base 85 decodes to the bytes it holds, as src/util/base85.cpp writes them", () => {
  // (the text, the bytes, whether it holds them; the cases of tests/util/base85_test.cpp)
  const laytint = [...Buffer.from("laytint")];
  const cases = [
    { name: "nothing", text: "", bytes: [], same: true },
    { name: "four zeros", text: "00000", bytes: [0, 0, 0, 0], same: true },
    { name: "the largest group", text: "_NsC0", bytes: [255, 255, 255, 255], same: true },
    { name: "one byte left", text: "^^", bytes: [255], same: true },
    { name: "a group and three left", text: "Y,-qHX;N1", bytes: laytint, same: true },
    { name: "a group and one left", text: "009F32L", bytes: [0, 1, 2, 255, 7], same: true },
    { name: "mismatch: base64 of the same", text: "bGF5dGludA==", bytes: laytint, same: false },
  ];
  for (const c of cases) {
    const bytes = [...engine.base85Bytes(c.text)];
    assert.equal(bytes.length === c.bytes.length && bytes.every((b, i) => b === c.bytes[i]), c.same, c.name);
  }
  // What no page of ours holds.
  for (const [name, text] of [["a character of no digit", "00<00"], ["a digit too many", "000000"],
    ["a group past four bytes", "}}}}}"]]) {
    assert.throws(() => engine.base85Bytes(text), Error, name);
  }
});

test("a packed stream inflates to its bytes, a damaged one to an error", async () => {
  const zlib = require("node:zlib");
  const bytes = Buffer.from("層 laytint ".repeat(1000));
  const packed = zlib.deflateSync(bytes);
  assert.deepEqual(Buffer.from(await engine.inflate(new Uint8Array(packed))), bytes);
  const damaged = Uint8Array.from(packed);
  damaged[damaged.length - 1] ^= 0xff;  // its check sum
  await assert.rejects(engine.inflate(damaged));
});
