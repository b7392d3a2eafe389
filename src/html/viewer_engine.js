// The viewer's engine, which touches nothing of the page: the drawing's reader (the stream's
// form is described in src/html/html_canvas.h), its rasteriser, and what a point touches (the
// service that draws with them is viewer_service.js). Its function's own text starts the
// drawing workers, so it holds all it uses. Node's tests load this file as a module.
"use strict";

// The drawing's reader and rasteriser, which touch nothing of the page: they run in workers
// (the function's text starts them) or, where a page may have none, on the page's thread.
function rasterEngine() {
  "use strict";
  const Op = { Colour: 0, Line: 1, Circle: 2, Rectangle: 3, Polygon: 4, Text: 5, Net: 6, Width: 7 };
  const kChunkElements = 64;  // elements between two entry points of a group's stream
  // Each chunk also notes which of kCells by kCells cells of the page its elements touch (a
  // word a row of cells, from the page's foot): a chunk's elements, in the order the design
  // lists them, may lie all over the board, and its box then holds nearly every view.
  const kCells = 32;
  const kHundredths = 100;     // the stream's numbers a page point

  // Walks a group's stream: next() reads one operation and returns its kind (a drawing
  // operation's, its numbers in the fields) or 0 for a change of state.
  class Reader {
    constructor(bytes) {
      this.b = bytes;
      this.p = 0;
      // State: the colour (0xAABBGGRR, as a canvas's pixels lie in memory), the stroke width
      // and the net, the point the next one is written from, the next text.
      this.colour = 0xff000000; this.width = 0; this.net = 0; this.x = 0; this.y = 0; this.text = 0;
      // The drawing operation read: a line x1 y1 x2 y2; a circle x1 y1 r; a rectangle x1 y1
      // x2 y2; a polygon n fill and its corners in xs ys; a text x1 y1 r (its size) text.
      this.x1 = 0; this.y1 = 0; this.x2 = 0; this.y2 = 0; this.r = 0; this.n = 0; this.fill = 0;
      this.xs = new Float64Array(16); this.ys = new Float64Array(16);
    }
    // Goes to the entry point `chunk` of `state` (seven numbers an entry, as the index keeps
    // them: p colour width net x y text).
    enter(state, chunk) {
      const s = 7 * chunk;
      this.p = state[s]; this.colour = state[s + 1]; this.width = state[s + 2];
      this.net = state[s + 3]; this.x = state[s + 4]; this.y = state[s + 5]; this.text = state[s + 6];
    }
    u() {
      const b = this.b;
      let v = b[this.p++];
      if (v < 128) return v;
      v &= 127;
      for (let s = 128; ; s *= 128) {
        const c = b[this.p++];
        v += (c & 127) * s;
        if (c < 128) return v;
      }
    }
    s() {
      const v = this.u();
      return v % 2 === 0 ? v / 2 : -(v + 1) / 2;
    }
    rgb() {
      const b = this.b, p = this.p;
      this.p += 3;
      return (0xff000000 | (b[p + 2] << 16) | (b[p + 1] << 8) | b[p]) >>> 0;
    }
    next() {
      const op = this.b[this.p++];
      switch (op) {
        case Op.Colour: this.colour = this.rgb(); return 0;
        case Op.Width: this.width = this.u(); return 0;
        case Op.Net: this.net = this.u(); return 0;
        case Op.Line:
          this.x1 = this.x + this.s(); this.y1 = this.y + this.s();
          this.x2 = this.x = this.x1 + this.s(); this.y2 = this.y = this.y1 + this.s();
          return op;
        case Op.Circle:
          this.x1 = this.x += this.s(); this.y1 = this.y += this.s();
          this.r = Math.abs(this.s());
          return op;
        case Op.Rectangle:
          this.x1 = this.x += this.s(); this.y1 = this.y += this.s();
          this.x2 = this.x1 + this.s(); this.y2 = this.y1 + this.s();
          return op;
        case Op.Polygon: {
          const n = this.n = this.u();
          this.fill = this.rgb();
          if (n > this.xs.length) { this.xs = new Float64Array(2 * n); this.ys = new Float64Array(2 * n); }
          for (let k = 0; k < n; ++k) { this.xs[k] = this.x += this.s(); this.ys[k] = this.y += this.s(); }
          return op;
        }
        case Op.Text:
          this.x1 = this.x += this.s(); this.y1 = this.y += this.s();
          this.r = this.u();
          this.text++;
          return op;
        default:
          throw new Error(`unknown drawing operation ${op} at byte ${this.p - 1}`);
      }
    }
  }

  // The extent of what a drawing operation of `reader` inks, in hundredths of a point, into
  // box[0..3] (left bottom right top).
  function extent(reader, kind, box) {
    const half = reader.width / 2;
    switch (kind) {
      case Op.Line:
        box[0] = Math.min(reader.x1, reader.x2) - half; box[2] = Math.max(reader.x1, reader.x2) + half;
        box[1] = Math.min(reader.y1, reader.y2) - half; box[3] = Math.max(reader.y1, reader.y2) + half;
        break;
      case Op.Circle:
        box[0] = reader.x1 - reader.r - half; box[2] = reader.x1 + reader.r + half;
        box[1] = reader.y1 - reader.r - half; box[3] = reader.y1 + reader.r + half;
        break;
      case Op.Rectangle:
        box[0] = Math.min(reader.x1, reader.x2); box[2] = Math.max(reader.x1, reader.x2);
        box[1] = Math.min(reader.y1, reader.y2); box[3] = Math.max(reader.y1, reader.y2);
        break;
      case Op.Polygon:
        box[0] = box[1] = Infinity; box[2] = box[3] = -Infinity;
        for (let k = 0; k < reader.n; ++k) {
          box[0] = Math.min(box[0], reader.xs[k]); box[2] = Math.max(box[2], reader.xs[k]);
          box[1] = Math.min(box[1], reader.ys[k]); box[3] = Math.max(box[3], reader.ys[k]);
        }
        break;
      case Op.Text: {
        // Room for a line of the text in any font.
        const size = reader.r;
        box[0] = reader.x1 - size; box[2] = reader.x1 + size * (2 + 1.2 * 64);
        box[1] = reader.y1 - size; box[3] = reader.y1 + 2 * size;
        break;
      }
    }
  }

  // A bitmap being drawn, w by h: its pixels (RGBA bytes, not premultiplied, as ImageData has
  // them; d holds them as 0xAABBGGRR), and the rectangle of whole pixels that drawing may touch,
  // [x0, x1) by [y0, y1) (the bitmap's, within the page's).
  class Raster {
    constructor(w, h, clip) {
      this.w = w;
      this.h = h;
      this.pixels = new Uint8ClampedArray(w * h * 4);
      this.d = new Uint32Array(this.pixels.buffer);
      [this.x0, this.y0, this.x1, this.y1] = clip;
      this.acc = new Float32Array(this.w + 2);  // a polygon's coverage along a row
      this.cross = new Float64Array(64);        // where a row crosses a polygon's edges
      this.wind = new Int8Array(64);
      this.xs = new Float64Array(16);           // a polygon's corners
      this.ys = new Float64Array(16);
    }
  }

  // `colour` over the pixel at `i`, covering `a` (0..1] of it.
  function blend(d, i, colour, a) {
    if (a >= 0.999) { d[i] = colour; return; }
    const p = d[i];
    const pa = p >>> 24;
    if (pa === 255) {
      // Over opaque drawing (most of it): the colours mixed by the share covered.
      const r = p & 255, g = (p >>> 8) & 255, b = (p >>> 16) & 255;
      const nr = r + ((colour & 255) - r) * a;
      const ng = g + (((colour >>> 8) & 255) - g) * a;
      const nb = b + (((colour >>> 16) & 255) - b) * a;
      d[i] = (0xff000000 | ((nb + 0.5) << 16) | ((ng + 0.5) << 8) | (nr + 0.5)) >>> 0;
      return;
    }
    if (pa === 0) { d[i] = ((colour & 0xffffff) | (((a * 255 + 0.5) | 0) << 24)) >>> 0; return; }
    const da = (pa / 255) * (1 - a), oa = a + da;
    const ks = a / oa, kd = da / oa;
    const r = (colour & 255) * ks + (p & 255) * kd;
    const g = ((colour >>> 8) & 255) * ks + ((p >>> 8) & 255) * kd;
    const b = ((colour >>> 16) & 255) * ks + ((p >>> 16) & 255) * kd;
    d[i] = ((((oa * 255 + 0.5) | 0) << 24) | (((b + 0.5) | 0) << 16) | (((g + 0.5) | 0) << 8) |
      ((r + 0.5) | 0)) >>> 0;
  }

  // A stroke from (x1, y1) to (x2, y2) with round caps, `half` its half width (at least half
  // a pixel, as PDF readers draw the thinnest lines a pixel wide); device pixels. A pixel is
  // covered by how far its centre lies inside the stroke's edge, up to one.
  function strokeLine(R, x1, y1, x2, y2, half, colour) {
    const e = half + 0.5;
    const x0 = Math.max(R.x0, Math.floor(Math.min(x1, x2) - e));
    const xe = Math.min(R.x1, Math.ceil(Math.max(x1, x2) + e));
    const y0 = Math.max(R.y0, Math.floor(Math.min(y1, y2) - e));
    const ye = Math.min(R.y1, Math.ceil(Math.max(y1, y2) + e));
    if (x0 >= xe || y0 >= ye) return;
    const dx = x2 - x1, dy = y2 - y1, ll = dx * dx + dy * dy;
    const inv = ll > 0 ? 1 / ll : 0;
    const e2 = e * e;
    const inner = half - 0.5, in2 = inner > 0 ? inner * inner : -1;
    const d = R.d, w = R.w;
    // A long slanted stroke crosses a row in a short stretch: only that is looked at.
    const spans = xe - x0 > 8 && dx !== 0 && dy !== 0;
    const length = Math.sqrt(ll), reach = e * length;
    for (let y = y0; y < ye; ++y) {
      const py = y + 0.5 - y1;
      let xa = x0, xb = xe;
      if (spans) {
        // Inside the stroke's rectangle: |dx py - dy px| <= e L and -e L <= dx px + dy py <= ll + e L.
        let a1 = (dx * py - reach) / dy, b1 = (dx * py + reach) / dy;
        if (a1 > b1) { const t = a1; a1 = b1; b1 = t; }
        let a2 = (-reach - dy * py) / dx, b2 = (ll + reach - dy * py) / dx;
        if (a2 > b2) { const t = a2; a2 = b2; b2 = t; }
        const lo = Math.max(a1, a2), hi = Math.min(b1, b2);
        if (lo > hi) continue;
        xa = Math.max(x0, Math.floor(x1 + lo - 0.5));
        xb = Math.min(xe, Math.ceil(x1 + hi - 0.5) + 1);
      }
      let i = y * w + xa;
      for (let x = xa; x < xb; ++x, ++i) {
        const px = x + 0.5 - x1;
        let t = (px * dx + py * dy) * inv;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        const ex = px - t * dx, ey = py - t * dy;
        const d2 = ex * ex + ey * ey;
        if (d2 >= e2) continue;
        if (d2 <= in2) d[i] = colour;
        else blend(d, i, colour, e - Math.sqrt(d2));
      }
    }
  }

  // A circle of radius r stroked `half` wide on each side of it.
  function strokeCircle(R, cx, cy, r, half, colour) {
    const outer = r + half + 0.5, hole = r - half - 0.5;
    const x0 = Math.max(R.x0, Math.floor(cx - outer)), xe = Math.min(R.x1, Math.ceil(cx + outer));
    const y0 = Math.max(R.y0, Math.floor(cy - outer)), ye = Math.min(R.y1, Math.ceil(cy + outer));
    if (x0 >= xe || y0 >= ye) return;
    const e = half + 0.5, full = half - 0.5;
    const d = R.d, w = R.w;
    for (let y = y0; y < ye; ++y) {
      const py = y + 0.5 - cy;
      if (Math.abs(py) >= outer) continue;
      const span = Math.sqrt(outer * outer - py * py);
      const xa = Math.max(x0, Math.floor(cx - span - 0.5));
      const xb = Math.min(xe, Math.ceil(cx + span - 0.5) + 1);
      // The pixels whose centres lie in the hole are not covered: skipped, [ha, hb).
      let ha = xb, hb = xb;
      if (hole > 0 && Math.abs(py) < hole) {
        const inside = Math.sqrt(hole * hole - py * py);
        ha = Math.ceil(cx - inside - 0.5); hb = Math.floor(cx + inside - 0.5) + 1;
        if (ha >= hb || ha < xa) ha = hb = xb;
      }
      for (let x = xa; x < xb; ++x) {
        if (x === ha) { x = hb - 1; continue; }
        const px = x + 0.5 - cx;
        const off = Math.abs(Math.sqrt(px * px + py * py) - r);
        if (off >= e) continue;
        if (off <= full) d[y * w + x] = colour;
        else blend(d, y * w + x, colour, e - off);
      }
    }
  }

  // A filled rectangle, each pixel covered by the share of its area inside.
  function fillRectangle(R, l, t, r, b, colour) {
    const x0 = Math.max(R.x0, Math.floor(l)), xe = Math.min(R.x1, Math.ceil(r));
    const y0 = Math.max(R.y0, Math.floor(t)), ye = Math.min(R.y1, Math.ceil(b));
    const d = R.d, w = R.w;
    for (let y = y0; y < ye; ++y) {
      const cy = Math.min(b, y + 1) - Math.max(t, y);
      if (cy <= 0) continue;
      for (let x = x0; x < xe; ++x) {
        const c = (Math.min(r, x + 1) - Math.max(l, x)) * cy;
        if (c > 0) blend(d, y * w + x, colour, c);
      }
    }
  }

  // A filled polygon (non-zero winding, as a PDF's "f"), corners in xs ys (device pixels),
  // sampled on four lines a pixel row, each crossing covering its pixels exactly.
  function fillPolygon(R, xs, ys, n, colour) {
    if (n < 3) return;
    let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
    for (let k = 0; k < n; ++k) {
      left = Math.min(left, xs[k]); right = Math.max(right, xs[k]);
      top = Math.min(top, ys[k]); bottom = Math.max(bottom, ys[k]);
    }
    const x0 = Math.max(R.x0, Math.floor(left)), xe = Math.min(R.x1, Math.ceil(right));
    const y0 = Math.max(R.y0, Math.floor(top)), ye = Math.min(R.y1, Math.ceil(bottom));
    if (x0 >= xe || y0 >= ye) return;
    if (n > R.cross.length) { R.cross = new Float64Array(2 * n); R.wind = new Int8Array(2 * n); }
    const acc = R.acc, cross = R.cross, wind = R.wind, d = R.d, w = R.w;
    const add = (a, b, weight) => {
      a = Math.max(a, x0); b = Math.min(b, xe);
      if (a >= b) return;
      const ia = Math.floor(a), ib = Math.floor(b);
      if (ia === ib) { acc[ia - x0] += (b - a) * weight; return; }
      acc[ia - x0] += (ia + 1 - a) * weight;
      for (let k = ia + 1; k < ib; ++k) acc[k - x0] += weight;
      if (ib < xe) acc[ib - x0] += (b - ib) * weight;
    };
    for (let y = y0; y < ye; ++y) {
      acc.fill(0, 0, xe - x0);
      for (let s = 0; s < 4; ++s) {
        const sy = y + (s + 0.5) / 4;
        let m = 0;
        for (let k = 0, j = n - 1; k < n; j = k++) {
          const ya = ys[j], yb = ys[k];
          if ((ya <= sy) === (yb <= sy)) continue;
          const x = xs[j] + ((sy - ya) * (xs[k] - xs[j])) / (yb - ya);
          // Insertion into the crossings in order of x.
          let at = m++;
          while (at > 0 && cross[at - 1] > x) { cross[at] = cross[at - 1]; wind[at] = wind[at - 1]; --at; }
          cross[at] = x; wind[at] = yb > ya ? 1 : -1;
        }
        let winding = 0, from = 0;
        for (let k = 0; k < m; ++k) {
          const before = winding;
          winding += wind[k];
          if (before === 0 && winding !== 0) from = cross[k];
          else if (before !== 0 && winding === 0) add(from, cross[k], 0.25);
        }
      }
      for (let x = x0; x < xe; ++x) {
        const c = acc[x - x0];
        if (c > 0.001) blend(d, y * w + x, colour, Math.min(c, 1));
      }
    }
  }

  // ---- drawing a group into a bitmap ---------------------------------------------------------
  // Draws what `reader` read (of `kind`) into R, as `map` places it, in its own colour or in
  // `colour` when that is not 0; a text is kept in `texts` for later.
  function drawElement(R, reader, kind, map, colour, texts, g) {
    const k = map.k, kx = map.kx, ox = map.ox, oy = map.oy;
    // At least half a pixel: PDF readers draw the thinnest strokes a pixel wide.
    const half = Math.max((reader.width * k) / 2, 0.5);
    switch (kind) {
      case Op.Line:
        strokeLine(R, ox + kx * reader.x1, oy - k * reader.y1, ox + kx * reader.x2, oy - k * reader.y2,
          half, colour || reader.colour);
        break;
      case Op.Circle:
        strokeCircle(R, ox + kx * reader.x1, oy - k * reader.y1, k * reader.r, half,
          colour || reader.colour);
        break;
      case Op.Rectangle: {
        const a = ox + kx * reader.x1, c = ox + kx * reader.x2;
        fillRectangle(R, Math.min(a, c), oy - k * Math.max(reader.y1, reader.y2),
          Math.max(a, c), oy - k * Math.min(reader.y1, reader.y2), colour || reader.colour);
        break;
      }
      case Op.Polygon: {
        const n = reader.n;
        if (n > R.xs.length) { R.xs = new Float64Array(2 * n); R.ys = new Float64Array(2 * n); }
        for (let i = 0; i < n; ++i) { R.xs[i] = ox + kx * reader.xs[i]; R.ys[i] = oy - k * reader.ys[i]; }
        fillPolygon(R, R.xs, R.ys, n, colour || reader.fill);
        break;
      }
      case Op.Text:
        texts.push([reader.x1 / kHundredths, reader.y1 / kHundredths, reader.r / kHundredths,
          g.texts[reader.text - 1]]);
        break;
    }
  }

  // The cells of g.chunks that the rectangle left bottom right top (hundredths) touches: the
  // rows y0..y1 and, in each, the bits of its columns.
  function cellsOf(cell, left, bottom, right, top, out = {}) {
    // (Once an element, in the first drawing: no closures here.)
    const last = kCells - 1;
    let x0 = Math.floor(left / cell[0]), x1 = Math.floor(right / cell[0]);
    let y0 = Math.floor(bottom / cell[1]), y1 = Math.floor(top / cell[1]);
    x0 = x0 < 0 ? 0 : x0 > last ? last : x0;
    x1 = x1 < 0 ? 0 : x1 > last ? last : x1;
    y0 = y0 < 0 ? 0 : y0 > last ? last : y0;
    y1 = y1 < 0 ? 0 : y1 > last ? last : y1;
    const high = x1 >= 31 ? 0xffffffff : (1 << (x1 + 1)) - 1;
    out.y0 = y0; out.y1 = y1; out.bits = (high & ~((1 << x0) - 1)) >>> 0;
    return out;
  }
  // Whether chunk `chunk`'s elements touch a cell of `cells` (cellsOf); true where the group
  // was indexed without cells.
  function chunkTouches(chunks, chunk, cells) {
    if (!chunks.masks) return true;
    const m = kCells * chunk;
    for (let y = cells.y0; y <= cells.y1; ++y) if ((chunks.masks[m + y] & cells.bits) !== 0) return true;
    return false;
  }

  // Draws the chunks of `g` (its bytes, entry points and texts) from `chunk` on into R, as `map`
  // places them, while `more()` allows, those in R's reach; with `net`, only that net's
  // drawing, in `netColour`. Returns the chunk to go on from (the group's count: done).
  function drawChunks(R, g, map, chunk, texts, more, net, netColour) {
    const { k, kx, ox, oy } = map;
    const { state, boxes } = g.chunks;
    const chunks = boxes.length / 4;
    const reader = new Reader(g.bytes);
    // R's pixels in hundredths, and two pixels more: the thinnest stroke's reach.
    const margin = 2 / k;
    const viewLeft = Math.min((R.x0 - ox) / kx, (R.x1 - ox) / kx) - margin;
    const viewRight = Math.max((R.x0 - ox) / kx, (R.x1 - ox) / kx) + margin;
    const viewBottom = (oy - R.y1) / k - margin, viewTop = (oy - R.y0) / k + margin;
    const cells = g.chunks.masks && cellsOf(g.chunks.cell, viewLeft, viewBottom, viewRight, viewTop);
    const only = net !== undefined;
    for (; chunk < chunks; ++chunk) {
      if (!more()) return chunk;
      const b = 4 * chunk;
      if (boxes[b] > viewRight || boxes[b + 2] < viewLeft || boxes[b + 1] > viewTop ||
          boxes[b + 3] < viewBottom || !chunkTouches(g.chunks, chunk, cells)) continue;
      reader.enter(state, chunk);
      const end = chunk + 1 < chunks ? state[7 * (chunk + 1)] : g.bytes.length;
      while (reader.p < end) {
        const kind = reader.next();
        if (kind === 0) continue;
        if (only && (reader.net !== net || kind === Op.Text)) continue;
        drawElement(R, reader, kind, map, only ? netColour : 0, texts, g);
      }
    }
    return chunk;
  }

  // The first drawing of `g`, whole and in order, indexes its stream on the way: entry points
  // every kChunkElements elements (the reader's state there, and the extent of the elements up
  // to the next), so that later drawing and picking skip what is out of reach; each net's
  // elements; the group's first colour (its swatch). Returns false when `more()` stops it, to
  // go on from there; once done, g.chunks, g.elements, g.counts (elements by net), g.netBoxes
  // (the extent of each net's elements: left bottom right top) and g.swatch are set.
  function drawAndIndex(R, g, map, texts, more) {
    if (!g.scan) {
      // The cells' size: the page's (g.page, hundredths) in kCells each way; none without.
      const cell = g.page ? [Math.max(g.page[0] / kCells, 1), Math.max(g.page[1] / kCells, 1)] : null;
      g.scan = { reader: new Reader(g.bytes), state: [], boxes: [], masks: new Int32Array(kCells * 64),
        masked: 0, cell, cells: {}, count: 0,
        swatch: -1, fill: -1,
        counts: new Map(), netBoxes: new Map(), box: new Float64Array(4),
        extent: new Float64Array([Infinity, Infinity, -Infinity, -Infinity]) };
    }
    const scan = g.scan;
    const { reader, state, boxes, box, counts, netBoxes } = scan;
    const e = scan.extent;
    const end = g.bytes.length;
    while (reader.p < end) {
      if (scan.count % kChunkElements === 0 && state.length === (boxes.length / 4) * 7) {
        if (!more()) return false;
        state.push(reader.p, reader.colour, reader.width, reader.net, reader.x, reader.y, reader.text);
        if (scan.cell) {
          // A chunk's row of words more, the array grown by half when full.
          if (scan.masked + kCells > scan.masks.length) {
            const grown = new Int32Array(Math.max(2 * scan.masks.length, scan.masked + kCells));
            grown.set(scan.masks);
            scan.masks = grown;
          }
          scan.masked += kCells;
        }
      }
      const kind = reader.next();
      if (kind === 0) continue;
      if (scan.swatch < 0 && kind !== Op.Polygon && kind !== Op.Text) scan.swatch = reader.colour;
      if (scan.fill < 0 && kind === Op.Polygon) scan.fill = reader.fill;
      extent(reader, kind, box);
      if (reader.net !== 0) {
        counts.set(reader.net, (counts.get(reader.net) || 0) + 1);
        const n = netBoxes.get(reader.net);
        if (!n) {
          netBoxes.set(reader.net, Float64Array.from(box));
        } else {
          if (box[0] < n[0]) n[0] = box[0];
          if (box[1] < n[1]) n[1] = box[1];
          if (box[2] > n[2]) n[2] = box[2];
          if (box[3] > n[3]) n[3] = box[3];
        }
      }
      if (scan.cell) {
        const cells = cellsOf(scan.cell, box[0], box[1], box[2], box[3], scan.cells);
        const masks = scan.masks, m = scan.masked - kCells, bits = cells.bits | 0;
        for (let y = cells.y0; y <= cells.y1; ++y) masks[m + y] |= bits;
      }
      if (box[0] < e[0]) e[0] = box[0];
      if (box[1] < e[1]) e[1] = box[1];
      if (box[2] > e[2]) e[2] = box[2];
      if (box[3] > e[3]) e[3] = box[3];
      drawElement(R, reader, kind, map, 0, texts, g);
      if (++scan.count % kChunkElements === 0) {
        boxes.push(e[0], e[1], e[2], e[3]);
        e[0] = e[1] = Infinity; e[2] = e[3] = -Infinity;
      }
    }
    if (state.length > (boxes.length / 4) * 7) boxes.push(e[0], e[1], e[2], e[3]);
    g.chunks = { state: Float64Array.from(state), boxes: Float64Array.from(boxes),
      masks: scan.cell ? new Uint32Array(scan.masks.buffer.slice(0, 4 * scan.masked)) : null,
      cell: scan.cell };
    g.elements = scan.count;
    g.counts = counts;
  g.netBoxes = netBoxes;
    // A group of filled shapes alone (the density map) shows the colour of the first.
    g.swatch = scan.swatch >= 0 ? scan.swatch : scan.fill >= 0 ? scan.fill : 0xff000000;
    g.scan = null;
    return true;
  }

  // A coarse picture of `g` (its bytes) in R, as `map` places it, for a frame of the whole board
  // before the sharp drawing: each element marks the pixels its middle and its length pass
  // through, or its area covers, in its own colour, the last on top; widths and smoothing are
  // left out. It reads each element once and draws no more than a pixel for most of them, a
  // small part of what drawing them takes.
  function sketch(R, g, map) {
    const { k, kx, ox, oy } = map;
    const d = R.d, w = R.w, x0 = R.x0, y0 = R.y0, x1 = R.x1, y1 = R.y1;
    const mark = (px, py, colour) => {
      const x = Math.floor(px), y = Math.floor(py);
      if (x >= x0 && x < x1 && y >= y0 && y < y1) d[y * w + x] = colour;
    };
    const reader = new Reader(g.bytes);
    const end = g.bytes.length;
    while (reader.p < end) {
      const kind = reader.next();
      switch (kind) {
        case Op.Line: {
          const ax = ox + kx * reader.x1, ay = oy - k * reader.y1;
          const bx = ox + kx * reader.x2, by = oy - k * reader.y2;
          const steps = Math.min(Math.ceil(Math.max(Math.abs(bx - ax), Math.abs(by - ay))), w + R.h);
          if (steps === 0) { mark(ax, ay, reader.colour); break; }
          for (let i = 0; i <= steps; ++i) {
            mark(ax + ((bx - ax) * i) / steps, ay + ((by - ay) * i) / steps, reader.colour);
          }
          break;
        }
        case Op.Circle: {
          const cx = ox + kx * reader.x1, cy = oy - k * reader.y1, r = k * reader.r;
          const steps = Math.min(Math.ceil(2 * Math.PI * r), 2 * (w + R.h));
          if (steps < 4) { mark(cx, cy, reader.colour); break; }
          for (let i = 0; i < steps; ++i) {
            const a = (2 * Math.PI * i) / steps;
            mark(cx + r * Math.cos(a), cy + r * Math.sin(a), reader.colour);
          }
          break;
        }
        case Op.Rectangle: {
          const a = ox + kx * reader.x1, c = ox + kx * reader.x2;
          const xa = Math.max(x0, Math.floor(Math.min(a, c))), xb = Math.min(x1 - 1, Math.floor(Math.max(a, c)));
          const ya = Math.max(y0, Math.floor(oy - k * Math.max(reader.y1, reader.y2)));
          const yb = Math.min(y1 - 1, Math.floor(oy - k * Math.min(reader.y1, reader.y2)));
          for (let y = ya; y <= yb; ++y) d.fill(reader.colour, y * w + xa, y * w + xb + 1);
          break;
        }
        case Op.Polygon: {
          const n = reader.n;
          if (n > R.xs.length) { R.xs = new Float64Array(2 * n); R.ys = new Float64Array(2 * n); }
          for (let i = 0; i < n; ++i) { R.xs[i] = ox + kx * reader.xs[i]; R.ys[i] = oy - k * reader.ys[i]; }
          fillPolygon(R, R.xs, R.ys, n, reader.fill);
          break;
        }
      }
    }
  }

  // ---- the page's packed streams ---------------------------------------------------------------
  // The bytes of base-85 text, as the page packs its streams (src/util/base85.h): five digits
  // each four bytes, a last group of n + 1 digits n bytes. Throws on a character of no digit.
  const kBase85Digits =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%()*+,-./:;=?@[]^_{}";
  function base85Bytes(text) {
    const value = new Uint8Array(128).fill(255);
    for (let i = 0; i < kBase85Digits.length; ++i) value[kBase85Digits.charCodeAt(i)] = i;
    const whole = Math.floor(text.length / 5), rest = text.length % 5;
    if (rest === 1) throw new Error("base-85 text of a digit too many");
    const bytes = new Uint8Array(4 * whole + Math.max(rest - 1, 0));
    const digit = (i) => {
      const code = text.charCodeAt(i);
      const v = code < 128 ? value[code] : 255;
      if (v === 255) throw new Error(`no base-85 digit at ${i}`);
      return v;
    };
    let o = 0;
    const put = (v, count) => {
      for (let k = 0; k < count; ++k) bytes[o++] = Math.floor(v / 2 ** (24 - 8 * k)) & 255;
    };
    for (let g = 0; g < whole; ++g) {
      const i = 5 * g;
      // Below 85^5: exact in a double; the group's first digits past 2^32 are no bytes of ours.
      const v = (((digit(i) * 85 + digit(i + 1)) * 85 + digit(i + 2)) * 85 + digit(i + 3)) * 85 +
        digit(i + 4);
      if (v > 0xffffffff) throw new Error(`base-85 group past four bytes at ${i}`);
      bytes[o++] = v >>> 24; bytes[o++] = (v >>> 16) & 255; bytes[o++] = (v >>> 8) & 255; bytes[o++] = v & 255;
    }
    if (rest > 0) {
      let v = 0;
      for (let k = 0; k < 5; ++k) v = v * 85 + (k < rest ? digit(5 * whole + k) : 84);
      put(v, rest - 1);
    }
    return bytes;
  }
  // The bytes zlib-compressed in `packed`, as the browser undoes it, handed over in one piece.
  async function inflate(packed) {
    const unpacking = new DecompressionStream("deflate");
    const writer = unpacking.writable.getWriter();
    // (A fault shows where the bytes are read.)
    writer.write(packed).catch(() => {});
    writer.close().catch(() => {});
    return new Uint8Array(await new Response(unpacking.readable).arrayBuffer());
  }

  // ---- what a point touches --------------------------------------------------------------------
  // Distance from (x, y) to the segment (x1, y1)-(x2, y2).
  function segmentDistance(x, y, x1, y1, x2, y2) {
    const dx = x2 - x1, dy = y2 - y1;
    const length2 = dx * dx + dy * dy;
    let t = length2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / length2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return Math.hypot(x - (x1 + t * dx), y - (y1 + t * dy));
  }
  // Whether what `reader` read draws within `slop` of (x, y); hundredths of a point.
  function touches(reader, kind, x, y, slop, minWidth) {
    const half = Math.max(reader.width, minWidth) / 2 + slop;
    switch (kind) {
      case Op.Line:
        return segmentDistance(x, y, reader.x1, reader.y1, reader.x2, reader.y2) <= half;
      case Op.Circle:
        return Math.abs(Math.hypot(x - reader.x1, y - reader.y1) - reader.r) <= half;
      case Op.Rectangle:
        return x >= Math.min(reader.x1, reader.x2) - slop && x <= Math.max(reader.x1, reader.x2) + slop &&
          y >= Math.min(reader.y1, reader.y2) - slop && y <= Math.max(reader.y1, reader.y2) + slop;
      case Op.Polygon: {
        const { xs, ys, n } = reader;
        let inside = false;
        for (let k = 0, j = n - 1; k < n; j = k++) {
          if ((ys[k] > y) !== (ys[j] > y) && x < ((xs[j] - xs[k]) * (y - ys[k])) / (ys[j] - ys[k]) + xs[k]) {
            inside = !inside;
          }
        }
        return inside;
      }
      default:
        return false;
    }
  }

  // Calls visit(reader, kind) for every element of `g` (its bytes and entry points) within `slop`
  // of (x, y), strokes at least `minWidth` wide, bottom first. Hundredths of a point.
  function eachTouching(g, x, y, slop, minWidth, visit) {
    const { state, boxes } = g.chunks;
    const chunks = boxes.length / 4;
    const reader = new Reader(g.bytes);
    const cells = g.chunks.masks && cellsOf(g.chunks.cell, x - slop, y - slop, x + slop, y + slop);
    for (let chunk = 0; chunk < chunks; ++chunk) {
      const b = 4 * chunk;
      if (boxes[b] > x + slop || boxes[b + 2] < x - slop || boxes[b + 1] > y + slop ||
          boxes[b + 3] < y - slop || !chunkTouches(g.chunks, chunk, cells)) continue;
      reader.enter(state, chunk);
      const end = chunk + 1 < chunks ? state[7 * (chunk + 1)] : g.bytes.length;
      while (reader.p < end) {
        const kind = reader.next();
        if (kind !== 0 && touches(reader, kind, x, y, slop, minWidth)) visit(reader, kind);
      }
    }
  }

  // The net of the topmost drawing of `g` on a net that touches (x, y) (see eachTouching); 0
  // when nothing on a net is there.
  function topmostNet(g, x, y, slop, minWidth) {
    let found = 0;
    // The last that touches is the topmost.
    eachTouching(g, x, y, slop, minWidth, (reader) => {
      if (reader.net !== 0) found = reader.net;
    });
    return found;
  }

  // Every element of `g` that touches (x, y), as eachTouching finds them, bottom first: its kind
  // (Op), net, stroke width, the numbers of its operation (a line's ends, a circle's centre and
  // radius, a rectangle's corners, a text's place and string), and its extent, left bottom
  // right top. Hundredths of a point. With `keep`, only those whose extent it keeps.
  function hitsAt(g, x, y, slop, minWidth, keep) {
    const box = new Float64Array(4);
    const hits = [];
    eachTouching(g, x, y, slop, minWidth, (r, kind) => {
      extent(r, kind, box);
      if (keep && !keep(box)) return;
      hits.push({ kind, net: r.net, width: r.width, x1: r.x1, y1: r.y1, x2: r.x2, y2: r.y2, r: r.r,
        text: kind === Op.Text ? g.texts[r.text - 1] : undefined, box: [...box] });
    });
    return hits;
  }

  // The texts of `g` whose line may reach (x, y): each { x, y, size, text }, its place (the
  // start of its baseline) and size in hundredths of a point. How far a text runs is the font's
  // to tell: the caller measures it. Every element is read (groups with texts hold few).
  function textsNear(g, x, y) {
    const reader = new Reader(g.bytes);
    const found = [];
    while (reader.p < g.bytes.length) {
      if (reader.next() !== Op.Text) continue;
      const size = reader.r;
      if (Math.abs(y - reader.y1) <= 2 * size && Math.abs(x - reader.x1) <= size * (2 + 1.2 * 64)) {
        found.push({ x: reader.x1, y: reader.y1, size, text: g.texts[reader.text - 1] });
      }
    }
    return found;
  }

  return { Op, kHundredths, Reader, Raster, drawChunks, drawAndIndex, sketch, touches, topmostNet,
    hitsAt, textsNear, base85Bytes, inflate };
}

if (typeof module === "object" && module.exports) {
  module.exports = { rasterEngine };
}
