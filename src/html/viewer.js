// The board viewer: draws the plot embedded in this page (written by laytint-plot --format
// html) on a canvas, and lets the reader switch groups (layers, holes, density map, page marks)
// on and off, zoom, pan, mirror the view and measure, and pick out a net (by a click on its
// drawing, or by its name) on every layer.
//
// The plot (#laytint-plot) holds the facts, the page's mapping and the groups; the drawing
// (#laytint-drawing) is the groups' streams one after the other, zlib-compressed, in base64 (the
// stream's form is described in src/html/html_canvas.h). Its numbers are hundredths of a page
// point, as the PDF of the same plot writes them (origin bottom left, y up). The view maps page
// points to the canvas: screen x = tx + zoom * x (mirrored: the page's width less x), screen
// y = ty + zoom * (page height - y), in CSS pixels.
//
// The drawing is rasterised here, in script, into a bitmap of each group: a browser's canvas
// strokes wide lines one by one far too slowly for the million elements of a large board. The
// rasteriser runs in workers started from its own text (so the cores share the work and the
// page stays responsive), or on the page's thread, a slice at a time, where there are none.
// Each group keeps two bitmaps: the overview (the whole page, as first fitted) and the detail
// (the view as it last came to rest). A pan or zoom moves and scales them at once; a sharp
// detail is drawn again once the view rests.
"use strict";

(function () {
  // The drawing's reader and rasteriser, which touch nothing of the page: they run in workers
  // (the function's text starts them) or, where a page may have none, on the page's thread.
  function rasterEngine() {
    "use strict";
    const Op = { Colour: 0, Line: 1, Circle: 2, Rectangle: 3, Polygon: 4, Text: 5, Net: 6, Width: 7 };
    const kChunkElements = 256;  // elements between two entry points of a group's stream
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
      const only = net !== undefined;
      for (; chunk < chunks; ++chunk) {
        if (!more()) return chunk;
        const b = 4 * chunk;
        if (boxes[b] > viewRight || boxes[b + 2] < viewLeft || boxes[b + 1] > viewTop ||
            boxes[b + 3] < viewBottom) continue;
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
    // go on from there; once done, g.chunks, g.elements, g.counts (elements by net) and g.swatch
    // are set.
    function drawAndIndex(R, g, map, texts, more) {
      if (!g.scan) {
        g.scan = { reader: new Reader(g.bytes), state: [], boxes: [], count: 0, swatch: -1, fill: -1,
          counts: new Map(), box: new Float64Array(4),
          extent: new Float64Array([Infinity, Infinity, -Infinity, -Infinity]) };
      }
      const scan = g.scan;
      const { reader, state, boxes, box, counts } = scan;
      const e = scan.extent;
      const end = g.bytes.length;
      while (reader.p < end) {
        if (scan.count % kChunkElements === 0 && state.length === (boxes.length / 4) * 7) {
          if (!more()) return false;
          state.push(reader.p, reader.colour, reader.width, reader.net, reader.x, reader.y, reader.text);
        }
        const kind = reader.next();
        if (kind === 0) continue;
        if (scan.swatch < 0 && kind !== Op.Polygon && kind !== Op.Text) scan.swatch = reader.colour;
        if (scan.fill < 0 && kind === Op.Polygon) scan.fill = reader.fill;
        if (reader.net !== 0) counts.set(reader.net, (counts.get(reader.net) || 0) + 1);
        extent(reader, kind, box);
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
      g.chunks = { state: Float64Array.from(state), boxes: Float64Array.from(boxes) };
      g.elements = scan.count;
      g.counts = counts;
      // A group of filled shapes alone (the density map) shows the colour of the first.
      g.swatch = scan.swatch >= 0 ? scan.swatch : scan.fill >= 0 ? scan.fill : 0xff000000;
      g.scan = null;
      return true;
    }

    return { Op, kHundredths, Reader, Raster, drawChunks, drawAndIndex };
  }

  // Draws what the page asks for with `engine`, message after message: "take" hands it groups
  // (their streams and texts), "draw" asks for a bitmap of some of them, "stop" drops the draws
  // of a view that has gone. Draws go one after another, each a slice at a time, so that a stop
  // is heard.
  function drawingService(engine) {
    "use strict";
    const kSliceMs = 25;
    const groups = new Map();  // by number: bytes, texts, and once drawn, their entry points
    let stopped = -1;          // the draws of this generation and before are dropped
    let queue = Promise.resolve();
    const pause = () => new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    });
    return async function handle(message) {
      if (message.take) {
        for (const g of message.take) {
          groups.set(g.id, { bytes: new Uint8Array(g.bytes), texts: g.texts, chunks: null, scan: null });
        }
        return null;
      }
      if (message.stop !== undefined) {
        stopped = Math.max(stopped, message.stop);
        return null;
      }
      const drawing = queue.then(() => draw(message.draw));
      queue = drawing.catch(() => {});
      return drawing;
    };

    async function draw(d) {
      if (!d.index && d.generation <= stopped) return { task: d.task, stopped: true };
      const R = new engine.Raster(d.width, d.height, d.clip);
      const texts = [], indexes = [];
      for (const id of d.ids) {
        const g = groups.get(id);
        let chunk = 0;
        for (;;) {
          const deadline = performance.now() + kSliceMs;
          const more = () => performance.now() < deadline;
          if (!g.chunks) {
            if (engine.drawAndIndex(R, g, d.map, texts, more)) {
              indexes.push({ id, state: g.chunks.state, boxes: g.chunks.boxes, elements: g.elements,
                counts: [...g.counts], swatch: g.swatch });
              break;
            }
          } else {
            chunk = engine.drawChunks(R, g, d.map, chunk, texts, more, d.net, d.netColour);
            if (chunk >= g.chunks.boxes.length / 4) break;
          }
          await pause();
          // A draw that indexes goes to its end: the index is kept.
          if (!d.index && d.generation <= stopped) return { task: d.task, stopped: true };
        }
      }
      return { task: d.task, pixels: R.pixels.buffer, texts, indexes };
    }
  }

  // A worker's script: the service of its own engine, answering each message that has an answer.
  function drawingWorker(drawingService, rasterEngine) {
    "use strict";
    const handle = drawingService(rasterEngine());
    self.onmessage = (event) => {
      handle(event.data).then((reply) => {
        if (reply) self.postMessage(reply, reply.pixels ? [reply.pixels] : []);
      }, (error) => self.postMessage({
        task: event.data.draw && event.data.draw.task, error: String(error) }));
    };
    self.postMessage({ ready: true });
  }

  const kZoomStep = 1.25;        // one press of + or -, one notch of the wheel
  const kPanStepPx = 60;         // one press of an arrow key
  const kClickSlopPx = 4;        // a press that moves less than this is a click
  const kFitMarginPx = 12;
  const kMaxZoomPxPerMm = 400;   // the closest view: CSS pixels a millimetre of page
  const kTextFont = "'Noto Serif CJK JP', 'Noto Sans CJK JP', 'IPAMincho', 'MS Mincho', serif";
  const kPickSlopPx = 3;         // a click this near a drawing picks it
  // A picked net: its drawing in this colour over the rest, which pales to this share of itself.
  const kNetRgb = [255, 90, 0];
  const kPaleRest = 0.25;
  const kNetPixel = ((0xff << 24) | (kNetRgb[2] << 16) | (kNetRgb[1] << 8) | kNetRgb[0]) >>> 0;
  const kNetMatchesShown = 12;   // names the search box lists at most
  const kRestMs = 120;           // a view unchanged this long is at rest: its detail is drawn

  const plot = JSON.parse(document.getElementById("laytint-plot").textContent);
  const page = plot.page;
  const netNames = plot.nets || [];
  // What a net is called: its name in the design's net configuration, else its number.
  const netLabel = (net) => netNames[net] || `net ${net}`;

  // ---- the page's parts ----------------------------------------------------------------------
  function element(tag, attributes, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) {
      if (k === "text") e.textContent = v;
      else e.setAttribute(k, v);
    }
    for (const c of children) e.append(c);
    return e;
  }

  const header = element("header", {},
    element("h1", { text: plot.design }),
    element("span", { text: plot.date ? `更新 ${plot.date}` : "" }),
    element("span", { text: `尺度 ${Math.round(plot.scale * 100)}%` }),
    element("span", { text: plot.caption }));
  const netHeader = element("span", { id: "net-name" });
  header.append(netHeader);

  const fitButton = element("button", { type: "button", title: "Fit the board (F)", text: "全体 Fit" });
  const zoomIn = element("button", { type: "button", title: "Zoom in (+)", text: "+" });
  const zoomOut = element("button", { type: "button", title: "Zoom out (-)", text: "−" });
  const mirrorButton = element("button", { type: "button", "aria-pressed": "false",
    title: "Mirror the view, bottom side (B)", text: "裏面 Mirror" });
  const measureButton = element("button", { type: "button", "aria-pressed": "false",
    title: "Measure: click two points (M)", text: "測定 Measure" });
  const netSearch = element("input", { type: "search", id: "net-search", autocomplete: "off",
    placeholder: "ネット検索 Find a net (/)", "aria-label": "Find a net by name",
    "aria-controls": "net-matches" });
  const netMatches = element("ul", { id: "net-matches", role: "listbox", hidden: "" });
  const tools = element("div", { id: "tools", role: "toolbar" },
    fitButton, " ", zoomIn, " ", zoomOut, " ", mirrorButton, " ", measureButton, " ",
    element("span", { id: "net-find" }, netSearch, netMatches));

  const allButton = element("button", { type: "button", text: "all" });
  const noneButton = element("button", { type: "button", text: "none" });
  const panel = element("nav", { id: "panel", "aria-label": "Layers" },
    element("div", {}, allButton, " ", noneButton));

  const canvas = element("canvas", { tabindex: "0", "aria-label": "Board" });
  const board = element("div", { id: "board" }, canvas);
  const status = element("div", { id: "status", role: "status", text: " " });
  document.body.append(header, tools, panel, board, status);

  // The groups in drawing order; their streams, entry points and bitmaps come with the drawing.
  const groups = plot.groups.map((g) => ({
    name: g.name, texts: g.texts, begin: g.begin, end: g.end, visible: true,
    bytes: null, chunks: null, overview: null, detail: null, swatch: null,
  }));
  // A comparison's page: its groups are "<layer>/<class>". Each class belongs to the old
  // design, the new one and the changes as below; the panel switches the three, keys the
  // classes' colours, and has a row for each layer with its counts.
  const classSides = {
    unchanged: ["old", "new"], removed: ["old", "changes"], added: ["new", "changes"],
    reassigned: ["old", "new", "changes"],
  };
  const sides = { old: true, new: true, changes: true };
  function comparisonRows() {
    const diff = plot.diff;
    if (diff.offsetMm[0] || diff.offsetMm[1]) {
      header.append(element("span", { text: `旧の移動 old moved by ${diff.offsetMm[0]}, ${diff.offsetMm[1]} mm` }));
    }
    const key = element("div", { id: "diff-key" });
    for (const { colour, text } of diff.classes) {
      key.append(element("div", {}, element("span", { class: "swatch", style: `background:${colour}` }),
        element("span", { text })));
    }
    const show = element("div", { id: "diff-sides" });
    for (const [side, text] of [["old", `旧 old: ${diff.old}`], ["new", `新 new: ${diff.new}`], ["changes", "変更 changes"]]) {
      const box = element("input", { type: "checkbox", "data-side": side });
      box.checked = true;
      box.addEventListener("change", () => { sides[side] = box.checked; showRows(); });
      show.append(element("label", {}, box, element("span", { text })));
    }
    panel.append(key, show);
    const byLayer = new Map(diff.layers.map((layer) => [layer.name, {
      name: layer.name, groups: [], changed: layer.added + layer.removed + layer.reassigned > 0,
      counts: element("small", { class: "counts", text: `+${layer.added} −${layer.removed} ~${layer.reassigned}` }),
    }]));
    const result = [...byLayer.values()];
    for (const g of groups) {
      const slash = g.name.lastIndexOf("/");
      const layer = slash < 0 ? null : byLayer.get(g.name.slice(0, slash));
      const sidesOf = slash < 0 ? null : classSides[g.name.slice(slash + 1)];
      if (layer && sidesOf) {
        g.sides = sidesOf;
        layer.groups.push(g);
      } else {
        g.sides = null;
        result.push({ name: g.name, groups: [g] });
      }
    }
    return result;
  }

  // The panel's rows: a row switches a group on and off, or, for a comparison, all the
  // groups of one layer.
  const rows = plot.diff ? comparisonRows() : groups.map((g) => ({ name: g.name, groups: [g] }));
  const boxes = rows.map((row) => {
    const box = element("input", { type: "checkbox" });
    box.checked = true;
    row.on = true;
    box.addEventListener("change", () => { row.on = box.checked; showRows(); });
    const label = element("label", {}, box);
    if (row.counts) {
      if (row.changed) label.classList.add("changed");
      label.append(element("span", { text: row.name }), row.counts);
    } else {
      row.groups[0].swatch = element("span", { class: "swatch" });
      label.append(row.groups[0].swatch, element("span", { text: row.name }));
    }
    panel.append(label);
    return box;
  });
  // A group is shown when its row is on and, in a comparison, a side it belongs to is.
  function showRows() {
    for (const row of rows) {
      for (const g of row.groups) g.visible = row.on && (!g.sides || g.sides.some((side) => sides[side]));
    }
    viewChanged();
  }
  function showAll(on) {
    rows.forEach((row, i) => { row.on = on; boxes[i].checked = on; });
    showRows();
  }
  allButton.addEventListener("click", () => showAll(true));
  noneButton.addEventListener("click", () => showAll(false));

  // ---- the view ------------------------------------------------------------------------------
  const view = { zoom: 1, tx: 0, ty: 0, mirrored: false };
  let measuring = false;
  let measure = [];   // page points of the measure's clicks (one or two)
  let pickedNet = 0;  // the net shown on every layer; 0: none

  function toScreen(x, y) {
    const px = view.mirrored ? page.width - x : x;
    return [view.tx + view.zoom * px, view.ty + view.zoom * (page.height - y)];
  }
  function toPage(sx, sy) {
    const px = (sx - view.tx) / view.zoom;
    return [view.mirrored ? page.width - px : px, page.height - (sy - view.ty) / view.zoom];
  }
  // A page point in the design's millimetres (the inverse of the plot's mapping).
  function toDesignMm(x, y) {
    const perMm = page.pointsPerMm * plot.scale;
    const px = plot.mirror ? page.mirrorOffset - x : x;
    return [(px - page.offsetX) / perMm, (y - page.offsetY) / perMm];
  }
  // The view as a bitmap is drawn in: in device pixels, at the canvas's size then.
  function snapshot() {
    const dpr = window.devicePixelRatio || 1;
    return { ...view, dpr, width: canvas.width, height: canvas.height };
  }
  const sameView = (a, b) => a && b && a.zoom === b.zoom && a.tx === b.tx && a.ty === b.ty &&
    a.mirrored === b.mirrored && a.dpr === b.dpr && a.width === b.width && a.height === b.height;

  function fitView() {
    const w = board.clientWidth, h = board.clientHeight;
    const zoom = Math.min((w - 2 * kFitMarginPx) / page.width, (h - 2 * kFitMarginPx) / page.height);
    // Whole pixels, so that the page's edges fall on pixel edges.
    return { zoom, tx: Math.round((w - zoom * page.width) / 2),
      ty: Math.round((h - zoom * page.height) / 2) };
  }
  function fit() {
    Object.assign(view, fitView());
    viewChanged();
  }
  function zoomAround(sx, sy, factor) {
    const most = kMaxZoomPxPerMm / page.pointsPerMm;
    const least = fitView().zoom / 8;
    const zoom = Math.min(most, Math.max(least, view.zoom * factor));
    factor = zoom / view.zoom;
    view.tx = sx - (sx - view.tx) * factor;
    view.ty = sy - (sy - view.ty) * factor;
    view.zoom = zoom;
    viewChanged();
  }
  function pan(dx, dy) {
    view.tx += dx;
    view.ty += dy;
    viewChanged();
  }

  // ---- reading the drawing -------------------------------------------------------------------
  const engine = rasterEngine();
  const { Op, Reader, kHundredths } = engine;
  // Each net's elements, counted as the groups are first drawn.
  const netCounts = new Map();
  const netCount = (net) => netCounts.get(net) || 0;

  function base64Bytes(text) {
    if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text);
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  async function readDrawing() {
    const packed = base64Bytes(document.getElementById("laytint-drawing").textContent.trim());
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate"));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    if (bytes.length !== plot.drawing.bytes) throw new Error("the drawing is incomplete");
    groups.forEach((g, id) => { g.id = id; g.bytes = bytes.subarray(g.begin, g.end); });
  }

  // ---- the drawers ---------------------------------------------------------------------------
  // Workers draw the groups, each keeping some of them (the largest first, each to the worker
  // with least so far), so that the cores share the drawing and the page stays responsive:
  // one a core but one, on a machine of three cores or more. With fewer, workers cost more than
  // they share (each warms up its own copy of the script), and where a page may start none (a
  // browser that refuses them to a file) there are none: the same service draws on this
  // thread, a slice at a time. "?drawers=N" after the page's address asks for N workers (0:
  // none), to compare the two.
  const kMostWorkers = 4;
  const kWorkerStartMs = 3000;  // a worker not started by then is given up
  const kCoresForWorkers = 3;
  let drawers = [];
  let lastTask = 0;
  const waiting = new Map();  // task -> what takes its answer

  function answer(reply) {
    const take = waiting.get(reply.task);
    if (!take) return;
    waiting.delete(reply.task);
    take(reply);
  }
  function startWorker() {
    return new Promise((resolve) => {
      let worker;
      try {
        const source = `(${drawingWorker})(${drawingService}, ${rasterEngine});`;
        worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
      } catch (error) {
        resolve(null);
        return;
      }
      const giveUp = () => { clearTimeout(timer); worker.terminate(); resolve(null); };
      const timer = setTimeout(giveUp, kWorkerStartMs);
      worker.onerror = giveUp;
      worker.onmessage = (event) => {
        if (!event.data.ready) return;
        clearTimeout(timer);
        worker.onmessage = (e) => answer(e.data);
        worker.onerror = (e) => showError(new Error(e.message || "a drawing worker failed"));
        resolve({ worker: true, post: (message, transfer) => worker.postMessage(message, transfer || []) });
      };
    });
  }
  function workersWanted() {
    const asked = new URLSearchParams(location.search).get("drawers");
    if (asked !== null && /^[0-9]+$/.test(asked)) return Math.min(kMostWorkers, Number(asked));
    const cores = navigator.hardwareConcurrency || 1;
    return cores >= kCoresForWorkers ? Math.min(kMostWorkers, cores - 1) : 0;
  }
  async function startDrawers() {
    const count = workersWanted();
    drawers = (await Promise.all(Array.from({ length: count }, startWorker))).filter((d) => d);
    if (drawers.length === 0) {
      const handle = drawingService(rasterEngine());
      drawers = [{ post: (message) => handle(message).then((reply) => reply && answer(reply),
        (error) => answer({ task: message.draw && message.draw.task, error: String(error) })) }];
    }
    const load = drawers.map(() => 0);
    const takes = drawers.map(() => []);
    for (const g of [...groups].sort((a, b) => b.bytes.length - a.bytes.length)) {
      g.drawer = load.indexOf(Math.min(...load));
      load[g.drawer] += g.bytes.length;
      takes[g.drawer].push({ id: g.id, bytes: g.bytes.slice().buffer, texts: g.texts });
    }
    drawers.forEach((drawer, d) => drawer.post({ take: takes[d] }, takes[d].map((t) => t.bytes)));
  }

  // ---- drawing a group into a bitmap ---------------------------------------------------------
  // How the view `v` maps the stream's hundredths to device pixels: sx = ox + kx x, sy = oy - k y.
  function mapping(v) {
    const k = (v.dpr * v.zoom) / kHundredths;
    return {
      k, kx: v.mirrored ? -k : k,
      ox: v.dpr * (v.tx + (v.mirrored ? v.zoom * page.width : 0)),
      oy: v.dpr * (v.ty + v.zoom * page.height),
    };
  }
  // The whole pixels a bitmap of `v` is drawn in: the page's (drawing stops at its edge, as a
  // PDF's page clips it) within the bitmap's.
  function pageClip(v) {
    const { ox, oy, kx, k } = mapping(v);
    const a = ox, b = ox + kx * page.width * kHundredths;
    return [Math.max(0, Math.floor(Math.min(a, b))),
      Math.max(0, Math.floor(oy - k * page.height * kHundredths)),
      Math.min(v.width, Math.ceil(Math.max(a, b))), Math.min(v.height, Math.ceil(oy))];
  }

  // Asks drawer `d` for a bitmap of view v of the groups `ids`; resolves to its answer.
  function request(d, ids, v, how) {
    const task = ++lastTask;
    return new Promise((resolve) => {
      waiting.set(task, resolve);
      drawers[d].post({ draw: { task, ids, generation: how.generation, index: how.index, net: how.net,
        netColour: kNetPixel, map: mapping(v), clip: pageClip(v), width: v.width, height: v.height } });
    });
  }

  // A group's bitmap: a canvas and the view it was drawn in.
  function layerCanvas(old, v) {
    const c = old && old.canvas.width === v.width && old.canvas.height === v.height
      ? old.canvas : document.createElement("canvas");
    c.width = v.width;
    c.height = v.height;
    return c;
  }

  // Texts go onto the bitmap's canvas after its pixels (only the page's marks have any).
  function drawTexts(ctx, v, texts) {
    if (texts.length === 0) return;
    const m = v.mirrored ? -1 : 1, a = v.dpr * v.zoom;
    ctx.setTransform(m * a, 0, 0, -a, v.dpr * (v.tx + (v.mirrored ? v.zoom * page.width : 0)),
      v.dpr * (v.ty + v.zoom * page.height));
    ctx.fillStyle = "rgb(0,0,0)";
    for (const [x, y, size, text] of texts) {
      ctx.save();
      ctx.translate(x, y);
      // Upright and readable whichever way the view is turned.
      ctx.scale(m, -1);
      ctx.font = `${size}px ${kTextFont}`;
      ctx.fillText(text, 0, 0);
      ctx.restore();
    }
  }

  // A group's index, as its first drawing found it: for picking, and the panel's swatch.
  function takeIndex(index) {
    const g = groups[index.id];
    g.chunks = { state: index.state, boxes: index.boxes };
    g.elements = index.elements;
    for (const [net, count] of index.counts) netCounts.set(net, netCount(net) + count);
    const s = index.swatch;
    if (g.swatch) g.swatch.style.background = `rgb(${s & 255},${(s >>> 8) & 255},${(s >>> 16) & 255})`;
  }

  // ---- what is drawn, and when ---------------------------------------------------------------
  // Bitmaps are drawn by one job at a time; a change of view stops it. The net's bitmaps (the
  // picked net on every group shown) are kept as a group's are.
  const netLayer = { overview: null, detail: null, net: 0, visible: "" };
  let job = null;
  let generation = 0;
  let restTimer = 0;
  let drawn = [];   // what waits for the drawing to be complete (whenDrawn)
  let firstFrameAt = 0;
  let lastFrameMs = 0;
  let ready = false;

  // Makes layer[key] the bitmap of view v: a group's, or the net's (each drawer drawing the net
  // on the groups it keeps, the pieces put together).
  async function drawLayer(me, layer, key, v) {
    const how = { generation: me.generation, index: me.first };
    let replies;
    if (layer === netLayer) {
      const ids = drawers.map(() => []);
      for (const g of groups) if (g.visible) ids[g.drawer].push(g.id);
      replies = await Promise.all(ids.map((some, d) => some.length === 0 ? null
        : request(d, some, v, { ...how, net: netLayer.net })));
      replies = replies.filter((r) => r);
    } else {
      replies = [await request(layer.drawer, [layer.id], v, how)];
    }
    for (const r of replies) if (r.error) throw new Error(r.error);
    for (const r of replies) for (const index of r.indexes || []) takeIndex(index);
    if (me.stopped || replies.some((r) => r.stopped)) return;
    // A new detail goes onto the canvas of the one before the last (the last is shown until
    // then), never onto the overview's.
    const c = layerCanvas(key === "detail" ? layer.spare : layer[key], v);
    const ctx = c.getContext("2d");
    for (const r of replies) {
      const image = new ImageData(new Uint8ClampedArray(r.pixels), v.width, v.height);
      if (replies.length === 1) {
        ctx.putImageData(image, 0, 0);
      } else {
        const piece = document.createElement("canvas");
        piece.width = v.width;
        piece.height = v.height;
        piece.getContext("2d").putImageData(image, 0, 0);
        ctx.drawImage(piece, 0, 0);
      }
    }
    drawTexts(ctx, v, replies.flatMap((r) => r.texts));
    if (key === "detail") layer.spare = layer.detail !== layer.overview ? layer.detail : null;
    layer[key] = { canvas: c, view: v };
    if (key === "detail" && !layer.overview) layer.overview = layer.detail;
    if (!me.first) requestFrame();
  }

  // The bitmaps the view still lacks: the groups' shown (and the net's), for the view as it is.
  function missing(v) {
    const tasks = [];
    const shown = groups.filter((g) => g.visible);
    for (const g of shown) if (!g.detail || !sameView(g.detail.view, v)) tasks.push([g, "detail", v]);
    if (pickedNet !== 0) {
      const visible = shown.map((g) => g.name).join("\n");
      if (netLayer.net !== pickedNet || netLayer.visible !== visible) {
        netLayer.net = pickedNet; netLayer.visible = visible;
        netLayer.overview = netLayer.detail = netLayer.spare = null;
      }
      if (!netLayer.overview && groups[0] && groups[0].overview) {
        tasks.push([netLayer, "overview", groups[0].overview.view]);
      }
      if (!netLayer.detail || !sameView(netLayer.detail.view, v)) tasks.push([netLayer, "detail", v]);
    }
    return tasks;
  }

  // Draws `tasks` ([layer, key, v] each) as job `me`; then, unless stopped, what the view, which
  // may have moved meanwhile, still lacks.
  function runJob(me, tasks) {
    job = me;
    Promise.all(tasks.map(([layer, key, v]) => drawLayer(me, layer, key, v))).then(() => {
      if (job !== me) return;
      job = null;
      if (me.first) {
        firstFrameAt = performance.now();
        frame();
      }
      if (me.stopped) return;
      startJob();
    }, (error) => { job = null; showError(error); });
  }
  function startJob() {
    restTimer = 0;
    if (!ready || job) return;
    const tasks = missing(snapshot());
    if (tasks.length === 0) { settle(); return; }
    runJob({ stopped: false, generation: ++generation }, tasks);
  }
  function settle() {
    const waiting = drawn;
    drawn = [];
    for (const resolve of waiting) resolve();
  }

  // The view changed: a frame now from the bitmaps there are, sharp ones once it rests.
  function viewChanged() {
    if (job && !job.first) {
      job.stopped = true;
      for (const drawer of drawers) drawer.post({ stop: job.generation });
      job = null;
    }
    requestFrame();
    if (restTimer) clearTimeout(restTimer);
    restTimer = setTimeout(startJob, kRestMs);
  }

  // ---- the frame -----------------------------------------------------------------------------
  let framePending = false;
  function requestFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(() => { framePending = false; frame(); });
  }

  // Where the view `v` shows the bitmap `layer` (drawn in the view layer.view): the transform
  // from its pixels to the canvas's, [a, e, f], x -> a x + e, y -> |a| y + f.
  function placing(layer, v) {
    const w = layer.view;
    const s = (v.dpr * v.zoom) / (w.dpr * w.zoom);
    if (v.mirrored === w.mirrored) {
      let e = v.dpr * v.tx - s * w.dpr * w.tx, f = v.dpr * v.ty - s * w.dpr * w.ty;
      // Moved, not scaled: by whole pixels, so that it stays sharp until drawn again.
      if (s === 1) { e = Math.round(e); f = Math.round(f); }
      return [s, e, f];
    }
    // The other side's bitmap, turned over about the page's middle.
    return [-s, v.dpr * (v.tx + v.zoom * page.width) + s * w.dpr * w.tx, v.dpr * v.ty - s * w.dpr * w.ty];
  }

  // Draws the bitmap `layer` as the view `v` shows it, outside `hole` (a rectangle of the
  // canvas) when given.
  function placeLayer(ctx, layer, v, hole) {
    const [a, e, f] = placing(layer, v);
    ctx.save();
    if (hole) {
      ctx.beginPath();
      ctx.rect(0, 0, canvas.width, canvas.height);
      ctx.rect(hole[0], hole[1], hole[2] - hole[0], hole[3] - hole[1]);
      ctx.clip("evenodd");
    }
    ctx.imageSmoothingEnabled = a !== 1;
    ctx.setTransform(a, 0, 0, Math.abs(a), e, f);
    ctx.drawImage(layer.canvas, 0, 0);
    ctx.restore();
  }

  // A detail over its overview, the overview only where the detail does not reach (a blur
  // under the sharp drawing would show).
  function placeBoth(ctx, overview, detail, v) {
    if (!detail) return;
    if (overview && overview !== detail && !sameView(detail.view, v)) {
      const [a, e, f] = placing(detail, v);
      const x1 = e + a * detail.canvas.width;
      placeLayer(ctx, overview, v,
        [Math.min(e, x1), f, Math.max(e, x1), f + Math.abs(a) * detail.canvas.height]);
    }
    placeLayer(ctx, detail, v);
  }

  // The shown groups' bitmaps of one kind ("overview" or "detail") put together, when all are
  // of one view: a frame then moves or scales one bitmap, not one a group. Null when they are
  // not (a detail drawn again group by group).
  const composites = { overview: null, detail: null };
  function composite(key) {
    const parts = groups.filter((g) => g.visible).map((g) => g[key]);
    if (parts.length === 0 || parts.some((p) => !p || !sameView(p.view, parts[0].view))) return null;
    const same = (made) => made && made.parts.length === parts.length &&
      made.parts.every((p, i) => p === parts[i]);
    if (same(composites[key])) return composites[key];
    const other = composites[key === "detail" ? "overview" : "detail"];
    if (same(other)) return other;
    const c = document.createElement("canvas");
    c.width = parts[0].canvas.width;
    c.height = parts[0].canvas.height;
    const ctx = c.getContext("2d");
    for (const p of parts) ctx.drawImage(p.canvas, 0, 0);
    composites[key] = { canvas: c, view: parts[0].view, parts };
    return composites[key];
  }

  function frame() {
    const started = performance.now();
    const dpr = window.devicePixelRatio || 1;
    const w = board.clientWidth, h = board.clientHeight;
    if (canvas.width !== Math.round(w * dpr) || canvas.height !== Math.round(h * dpr)) {
      canvas.width = Math.round(w * dpr);
      canvas.height = Math.round(h * dpr);
      if (ready) viewChanged();
    }
    const v = snapshot();
    const ctx = canvas.getContext("2d");
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    // The page, white, in page points.
    const m = v.mirrored ? -1 : 1, a = v.dpr * v.zoom;
    const pageTransform = [m * a, 0, 0, -a, v.dpr * (v.tx + (v.mirrored ? v.zoom * page.width : 0)),
      v.dpr * (v.ty + v.zoom * page.height)];
    ctx.setTransform(...pageTransform);
    ctx.fillStyle = "#fff";
    ctx.fillRect(0, 0, page.width, page.height);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    const detail = composite("detail");
    if (detail) {
      placeBoth(ctx, composite("overview"), detail, v);
    } else {
      for (const g of groups) if (g.visible) placeBoth(ctx, g.overview, g.detail, v);
    }
    if (pickedNet !== 0 && netLayer.net === pickedNet) {
      // The rest pales; the net is drawn again over it, on every layer shown.
      ctx.setTransform(...pageTransform);
      ctx.fillStyle = `rgba(255,255,255,${1 - kPaleRest})`;
      ctx.fillRect(0, 0, page.width, page.height);
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      placeBoth(ctx, netLayer.overview, netLayer.detail, v);
    }
    ctx.setTransform(...pageTransform);
    drawMeasure(ctx, 1 / a);
    lastFrameMs = performance.now() - started;
  }

  function drawMeasure(ctx, pixel) {
    if (measure.length === 0) return;
    ctx.strokeStyle = "rgb(255,0,160)";
    ctx.fillStyle = "rgb(255,0,160)";
    ctx.lineWidth = 2 * pixel;
    ctx.lineCap = "round";
    ctx.beginPath();
    ctx.moveTo(measure[0][0], measure[0][1]);
    for (const p of measure) ctx.lineTo(p[0], p[1]);
    ctx.stroke();
    for (const p of measure) {
      ctx.beginPath();
      ctx.arc(p[0], p[1], 3 * pixel, 0, 2 * Math.PI);
      ctx.fill();
    }
  }

  // ---- picking a net -------------------------------------------------------------------------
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
  // The net of the topmost drawing under the screen point, among the groups shown; 0 for none
  // (nothing there but drawing on no net: an SSS hole, the page's marks).
  function netAt(sx, sy) {
    if (!ready) return 0;
    const [px, py] = toPage(sx, sy);
    const x = px * kHundredths, y = py * kHundredths;
    const slop = (kPickSlopPx / view.zoom) * kHundredths;
    const minWidth = (kHundredths / (view.zoom * (window.devicePixelRatio || 1)));
    for (let i = groups.length - 1; i >= 0; --i) {
      const g = groups[i];
      if (!g.visible || !g.chunks) continue;
      const { state, boxes } = g.chunks;
      const chunks = boxes.length / 4;
      const reader = new Reader(g.bytes);
      let found = 0;
      for (let chunk = 0; chunk < chunks; ++chunk) {
        const b = 4 * chunk;
        if (boxes[b] > x + slop || boxes[b + 2] < x - slop || boxes[b + 1] > y + slop ||
            boxes[b + 3] < y - slop) continue;
        reader.enter(state, chunk);
        const end = chunk + 1 < chunks ? state[7 * (chunk + 1)] : g.bytes.length;
        while (reader.p < end) {
          const kind = reader.next();
          // The last that touches is the topmost.
          if (kind !== 0 && reader.net !== 0 && touches(reader, kind, x, y, slop, minWidth)) {
            found = reader.net;
          }
        }
      }
      if (found !== 0) return found;
    }
    return 0;
  }

  // ---- the status line -----------------------------------------------------------------------
  const mm = (v) => v.toFixed(2);
  let cursorText = "", measureText = "", netText = "";
  function showStatus() {
    status.textContent = [cursorText, measureText, netText].filter((s) => s).join("    ") || " ";
  }
  function showError(error) {
    status.textContent = `表示できません cannot show the drawing: ${error.message}`;
    console.error(error);
  }
  function showCursor(sx, sy) {
    const [x, y] = toPage(sx, sy);
    const [dx, dy] = toDesignMm(x, y);
    cursorText = `X ${mm(dx)} mm  Y ${mm(dy)} mm`;
    showStatus();
  }
  function measureClick(sx, sy) {
    const p = toPage(sx, sy);
    measure = measure.length === 1 ? [measure[0], p] : [p];
    if (measure.length === 2) {
      const [x1, y1] = toDesignMm(...measure[0]);
      const [x2, y2] = toDesignMm(...measure[1]);
      const dx = x2 - x1, dy = y2 - y1;
      measureText = `距離 distance ${mm(Math.hypot(dx, dy))} mm  dx ${mm(dx)} mm  dy ${mm(dy)} mm`;
    } else {
      measureText = "距離 distance: click the second point";
    }
    showStatus();
    requestFrame();
  }
  function setMeasuring(on) {
    measuring = on;
    measureButton.setAttribute("aria-pressed", String(on));
    board.classList.toggle("measuring", on);
    if (!on) { measure = []; measureText = ""; showStatus(); requestFrame(); }
  }
  // Shows `net` on every layer (0: none), named in the header and the status line.
  function pickNet(net) {
    pickedNet = net;
    netText = net !== 0 ? `ネット net ${netLabel(net)} (${netCount(net)} elements)` : "";
    netHeader.textContent = net !== 0 ? `ネット ${netLabel(net)}` : "";
    showStatus();
    viewChanged();
  }

  // ---- finding a net by name -----------------------------------------------------------------
  // Nets whose name holds the text, ASCII letters in either case; names that begin with it first.
  const fold = (text) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());
  function findNets(text) {
    const wanted = fold(text);
    if (wanted === "") return [];
    const starting = [], holding = [];
    netNames.forEach((name, net) => {
      if (!name) return;
      const at = fold(name).indexOf(wanted);
      if (at === 0) starting.push(net); else if (at > 0) holding.push(net);
    });
    return starting.concat(holding);
  }
  let matches = [], chosen = 0;
  function showMatches() {
    matches = findNets(netSearch.value);
    chosen = 0;
    netMatches.replaceChildren(...matches.slice(0, kNetMatchesShown).map((net, i) => {
      const item = element("li", { role: "option", "data-net": String(net) },
        element("span", { text: netNames[net] }),
        element("small", { text: ` ${netCount(net)}` }));
      item.addEventListener("pointerdown", (e) => { e.preventDefault(); choose(i); });
      return item;
    }));
    if (matches.length > kNetMatchesShown) {
      netMatches.append(element("li",
        { class: "more", text: `… ${matches.length - kNetMatchesShown} more` }));
    }
    if (netSearch.value !== "" && matches.length === 0) {
      netMatches.replaceChildren(element("li", { class: "more", text: "no net of that name" }));
    }
    netMatches.hidden = netSearch.value === "";
    markChosen();
  }
  function markChosen() {
    [...netMatches.querySelectorAll("li[role=option]")].forEach((item, i) => {
      item.setAttribute("aria-selected", String(i === chosen));
    });
  }
  function choose(i) {
    if (i >= matches.length) return;
    netSearch.value = netNames[matches[i]];
    netMatches.hidden = true;
    pickNet(matches[i]);
  }
  function clearSearch() {
    netSearch.value = "";
    netMatches.hidden = true;
    if (pickedNet !== 0) pickNet(0);
  }
  netSearch.addEventListener("input", showMatches);
  netSearch.addEventListener("keydown", (e) => {
    const shown = Math.min(matches.length, kNetMatchesShown);
    if (e.key === "Enter") {
      e.preventDefault();
      choose(chosen);
    } else if (e.key === "Escape") {
      e.preventDefault();
      clearSearch();
      canvas.focus();
    } else if ((e.key === "ArrowDown" || e.key === "ArrowUp") && shown > 0) {
      e.preventDefault();
      chosen = (chosen + (e.key === "ArrowDown" ? 1 : shown - 1)) % shown;
      markChosen();
    }
  });
  netSearch.addEventListener("blur", () => { netMatches.hidden = true; });

  function setMirrored(on) {
    // Mirrored about the page's middle, so that the board stays where it was on the screen.
    const centre = board.clientWidth / 2;
    const [cx] = toPage(centre, 0);
    view.mirrored = on;
    const [sx] = toScreen(cx, 0);
    view.tx += centre - sx;
    mirrorButton.setAttribute("aria-pressed", String(on));
    viewChanged();
  }

  // ---- input ---------------------------------------------------------------------------------
  const local = (e) => {
    const r = canvas.getBoundingClientRect();
    return [e.clientX - r.left, e.clientY - r.top];
  };
  canvas.addEventListener("wheel", (e) => {
    e.preventDefault();
    const [sx, sy] = local(e);
    zoomAround(sx, sy, e.deltaY < 0 ? kZoomStep : 1 / kZoomStep);
  }, { passive: false });

  // Pointers: one drags (or clicks), two pinch; mouse, pen and touch alike.
  const pointers = new Map();
  let press = null;  // the first pointer's start, for telling a click from a drag
  let pinch = null;
  canvas.addEventListener("pointerdown", (e) => {
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    pointers.set(e.pointerId, local(e));
    if (pointers.size === 1) {
      press = { at: local(e), moved: false };
    } else if (pointers.size === 2) {
      const [p, q] = [...pointers.values()];
      pinch = { distance: Math.hypot(p[0] - q[0], p[1] - q[1]) };
      press = null;
    }
  });
  canvas.addEventListener("pointermove", (e) => {
    const now = local(e);
    showCursor(...now);
    const before = pointers.get(e.pointerId);
    if (!before) return;
    pointers.set(e.pointerId, now);
    if (pointers.size === 1) {
      if (press && Math.hypot(now[0] - press.at[0], now[1] - press.at[1]) >= kClickSlopPx) press.moved = true;
      if (!press || press.moved) pan(now[0] - before[0], now[1] - before[1]);
    } else if (pointers.size === 2 && pinch) {
      const [p, q] = [...pointers.values()];
      const distance = Math.hypot(p[0] - q[0], p[1] - q[1]);
      if (pinch.distance > 0 && distance > 0) {
        zoomAround((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, distance / pinch.distance);
      }
      pinch.distance = distance;
      // The pinch's middle moves the board too.
      pan((now[0] - before[0]) / 2, (now[1] - before[1]) / 2);
    }
  });
  const release = (e) => {
    if (!pointers.has(e.pointerId)) return;
    pointers.delete(e.pointerId);
    if (pointers.size < 2) pinch = null;
    if (press && !press.moved && pointers.size === 0 && e.type === "pointerup") {
      if (measuring) {
        measureClick(...press.at);
      } else {
        const net = netAt(...press.at);
        if (net === 0) {
          clearSearch();
        } else {
          netSearch.value = netNames[net] || "";
          pickNet(net);
        }
      }
    }
    if (pointers.size === 0) press = null;
  };
  canvas.addEventListener("pointerup", release);
  canvas.addEventListener("pointercancel", release);

  document.addEventListener("keydown", (e) => {
    if (e.target instanceof HTMLInputElement && e.target.type !== "checkbox") return;
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const centre = [board.clientWidth / 2, board.clientHeight / 2];
    const keys = {
      "+": () => zoomAround(...centre, kZoomStep),
      "=": () => zoomAround(...centre, kZoomStep),
      "-": () => zoomAround(...centre, 1 / kZoomStep),
      "ArrowLeft": () => pan(kPanStepPx, 0),
      "ArrowRight": () => pan(-kPanStepPx, 0),
      "ArrowUp": () => pan(0, kPanStepPx),
      "ArrowDown": () => pan(0, -kPanStepPx),
      "f": fit, "F": fit, "Home": fit,
      "b": () => setMirrored(!view.mirrored), "B": () => setMirrored(!view.mirrored),
      "m": () => setMeasuring(!measuring), "M": () => setMeasuring(!measuring),
      "Escape": () => { if (measuring) setMeasuring(false); else clearSearch(); },
      "/": () => netSearch.focus(),
    };
    const action = keys[e.key];
    if (!action) return;
    e.preventDefault();
    action();
  });
  fitButton.addEventListener("click", fit);
  zoomIn.addEventListener("click", () => zoomAround(board.clientWidth / 2, board.clientHeight / 2, kZoomStep));
  zoomOut.addEventListener("click", () => zoomAround(board.clientWidth / 2, board.clientHeight / 2, 1 / kZoomStep));
  mirrorButton.addEventListener("click", () => setMirrored(!view.mirrored));
  measureButton.addEventListener("click", () => setMeasuring(!measuring));
  window.addEventListener("resize", requestFrame);

  // What scripts driving the page (tests, benchmarks) read and set.
  window.laytintViewer = {
    view: () => ({ ...view }),
    setView: (zoom, tx, ty) => { Object.assign(view, { zoom, tx, ty }); viewChanged(); frame(); },
    groups: () => groups.map((g) => ({ name: g.name, visible: g.visible, elements: g.elements })),
    rows: () => rows.map((row) => ({ name: row.name, on: row.on, groups: row.groups.map((g) => g.name) })),
    toScreen, toPage, toDesignMm,
    // A frame now from the bitmaps there are (what a pan or zoom shows at once); its time, up
    // to its pixels being there (a canvas draws lazily: reading a pixel makes it finish).
    drawNow: () => {
      const started = performance.now();
      frame();
      canvas.getContext("2d").getImageData(0, 0, 1, 1);
      return performance.now() - started;
    },
    lastFrameMs: () => lastFrameMs,
    firstFrameAt: () => firstFrameAt,
    // Resolves once every bitmap of the view as it is has been drawn (at once when it rests).
    whenDrawn: () => new Promise((resolve) => {
      if (ready && !job && !restTimer && missing(snapshot()).length === 0) resolve();
      else drawn.push(resolve);
    }),
    fit, zoomBy: (factor) => zoomAround(board.clientWidth / 2, board.clientHeight / 2, factor),
    panBy: pan,
    netAt, pickedNet: () => pickedNet, pickNet,
    workers: () => drawers.filter((d) => d.worker).length,
  };

  // The first frame: the whole page fitted, every group's overview.
  Object.assign(view, fitView());
  frame();
  showStatus();
  readDrawing().then(startDrawers).then(() => {
    ready = true;
    // The first drawing indexes the groups: it runs to its end whatever the view does.
    const v = snapshot();
    runJob({ stopped: false, generation: ++generation, first: true }, groups.map((g) => [g, "detail", v]));
  }).catch(showError);
})();
