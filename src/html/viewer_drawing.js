// The drawing of the view: a bitmap of each group asked of the drawers, what is drawn and
// when, and the frame that places the bitmaps there are on the board's canvas at once. Part
// of the viewer's script (see viewer_page.js).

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

// The whole pixels of view v that the net's elements may touch, within `clip`: the extent
// the first drawing found of them (page points), a pixel more each side.
function netClip(v, net, clip) {
  const box = netBoxes.get(net);
  if (!box) return clip;
  const { ox, oy, kx, k } = mapping(v);
  const a = ox + kx * box[0] * kHundredths, b = ox + kx * box[2] * kHundredths;
  return [Math.max(clip[0], Math.floor(Math.min(a, b)) - 1),
    Math.max(clip[1], Math.floor(oy - k * box[3] * kHundredths) - 1),
    Math.min(clip[2], Math.ceil(Math.max(a, b)) + 1),
    Math.min(clip[3], Math.ceil(oy - k * box[1] * kHundredths) + 1)];
}

// Asks drawer `d` for a bitmap of view v of the groups `ids` (how.sketch: a coarse one, see
// the engine's sketch); resolves to its answer. A net's drawing reads only the stretches of
// the groups within its extent.
function request(d, ids, v, how) {
  const task = ++lastTask;
  const clip = how.clip || (how.net !== undefined ? netClip(v, how.net, pageClip(v)) : pageClip(v));
  return new Promise((resolve) => {
    waiting.set(task, resolve);
    drawers[d].post({ draw: { task, ids, generation: how.generation, index: how.index, net: how.net,
      sketch: how.sketch, netColour: kNetPixel, map: mapping(v), clip, width: v.width,
      height: v.height } });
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

// The page's fonts loaded (its own, where it embeds one) before the first text is drawn: a
// canvas draws a text in whatever font is loaded at the time, and loads none itself.
function loadFonts() {
  return Promise.all(Array.from(document.fonts, (face) => face.load().catch(() => null)));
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
  g.chunks = { state: index.state, boxes: index.boxes, masks: index.masks, cell: index.cell };
  g.elements = index.elements;
  const layer = g.name.replace(/\/[^/]*$/, "");
  for (const [net, count] of index.counts) {
    netCounts.set(net, netCount(net) + count);
    if (!netLayers.has(net)) netLayers.set(net, new Set());
    netLayers.get(net).add(layer);
  }
  for (const [net, box] of index.netBoxes) {
    const points = Array.from(box, (v) => v / kHundredths);
    netBoxes.set(net, netBoxes.has(net) ? takeInBox(netBoxes.get(net), points) : points);
  }
  const s = index.swatch;
  if (g.swatch) g.swatch.style.background = `rgb(${s & 255},${(s >>> 8) & 255},${(s >>> 16) & 255})`;
}

// Each net's layers in drawing order, as the panel lists them, not in the order the first
// drawing (smallest group first) indexed them.
function orderNetLayers() {
  const order = new Map();
  groups.forEach((g, i) => {
    const layer = g.name.replace(/\/[^/]*$/, "");
    if (!order.has(layer)) order.set(layer, i);
  });
  for (const [net, layers] of netLayers) {
    netLayers.set(net, new Set([...layers].sort((a, b) => order.get(a) - order.get(b))));
  }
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
let firstPixelsAt = 0;  // when a frame first showed a group's drawing
let usefulFrameAt = 0;  // when a frame first showed every group shown, sketched or drawn
let netShownAt = 0;     // when a frame first showed the net picked last drawn
let drawingText = "";   // the status line's word of the first drawing, while it lasts
let lastFrameMs = 0;
let ready = false;

// Where view v is the view `w` moved by whole device pixels (a pan): the move (dx, dy) and the
// strips of the page it uncovers, in v's whole pixels; null where it is not (a zoom, a move as
// far as the canvas or farther).
function uncovered(w, v) {
  if (!w || w.zoom !== v.zoom || w.mirrored !== v.mirrored || w.dpr !== v.dpr ||
      w.width !== v.width || w.height !== v.height) return null;
  const whole = (d) => (Math.abs(d - Math.round(d)) < 1e-6 ? Math.round(d) : NaN);
  const dx = whole(v.dpr * (v.tx - w.tx)), dy = whole(v.dpr * (v.ty - w.ty));
  if (!(Math.abs(dx) < v.width && Math.abs(dy) < v.height)) return null;
  const clip = pageClip(v);
  const strips = [];
  const strip = (x0, y0, x1, y1) => {
    const r = [Math.max(x0, clip[0]), Math.max(y0, clip[1]), Math.min(x1, clip[2]), Math.min(y1, clip[3])];
    if (r[0] < r[2] && r[1] < r[3]) strips.push(r);
  };
  if (dx > 0) strip(0, 0, dx, v.height); else if (dx < 0) strip(v.width + dx, 0, v.width, v.height);
  if (dy > 0) strip(0, 0, v.width, dy); else if (dy < 0) strip(0, v.height + dy, v.width, v.height);
  return { dx, dy, strips };
}

// Makes layer[key] the bitmap of view v: a group's, or the net's (each drawer drawing the net
// on the groups it keeps, the pieces put together). A group's detail after a pan keeps what
// the last one holds, moved, and has only the strips it uncovers drawn (a group of texts, the
// page's marks, is drawn whole: its texts go over the pixels again).
async function drawLayer(me, layer, key, v) {
  const how = { generation: me.generation, index: me.first };
  const moved = key === "detail" && layer !== netLayer && !me.first && layer.texts.length === 0 &&
    layer.detail ? uncovered(layer.detail.view, v) : null;
  let replies;
  if (moved) {
    replies = await Promise.all(moved.strips.map((clip) =>
      request(layer.drawer, [layer.id], v, { ...how, clip })));
  } else if (layer === netLayer) {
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
  if (moved) {
    ctx.drawImage(layer.detail.canvas, moved.dx, moved.dy);
    replies.forEach((r, i) => {
      const [x0, y0, x1, y1] = moved.strips[i];
      ctx.putImageData(new ImageData(new Uint8ClampedArray(r.pixels), v.width, v.height), 0, 0,
        x0, y0, x1 - x0, y1 - y0);
    });
    replies = [];
  }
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
  if (me.first) tellFirstDrawing(me, layer);
  requestFrame();
}

// The sketches of the groups for the view `v` (see the engine's sketch), put together in one
// bitmap (boardSketch) shown under the groups' drawing until the first drawing is done: a
// picture of the whole board moments after the drawing is read, placed in a frame at the cost
// of one bitmap, however many groups. A sketch is drawn at a quarter of the view's resolution.
const kSketchShrink = 4;
let boardSketch = null;
function sketchView(v) {
  return { ...v, dpr: v.dpr / kSketchShrink, width: Math.ceil(v.width / kSketchShrink),
    height: Math.ceil(v.height / kSketchShrink) };
}
function sketchGroups(v, generation) {
  // (On the page's thread, where there are no workers, the sharp drawing alone: a sketch there
  // would hold the page up for as long as it takes.)
  if (!drawers.some((d) => d.worker)) return Promise.resolve();
  const sv = sketchView(v);
  return Promise.all(groups.map((g) => request(g.drawer, [g.id], sv,
    { generation, index: false, sketch: true }))).then((replies) => {
    if (firstFrameAt) return;  // drawn sharp already
    const c = layerCanvas(null, sv);
    const ctx = c.getContext("2d");
    const piece = layerCanvas(null, sv);
    replies.forEach((reply, i) => {
      if (reply.error) throw new Error(reply.error);
      if (reply.stopped || !groups[i].visible) return;
      piece.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(reply.pixels),
        sv.width, sv.height), 0, 0);
      ctx.drawImage(piece, 0, 0);
    });
    boardSketch = { canvas: c, view: sv };
    requestFrame();
  });
}

// The first drawing, a group at a time: each shown as it comes, smallest first (the outline,
// the silk screen, the holes: the board's shape within moments), with how far it is, by the
// share of the drawing's bytes drawn, in the status line.
function tellFirstDrawing(me, layer) {
  me.done = (me.done || 0) + (layer.bytes ? layer.bytes.length : 0);
  const total = groups.reduce((sum, g) => sum + g.bytes.length, 0);
  drawingText = me.done >= total ? ""
    : `描画中 drawing ${Math.floor((100 * me.done) / Math.max(total, 1))} %`;
  showStatus();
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
    const overview = groups[0] && groups[0].overview;
    if (!netLayer.overview && overview && !sameView(overview.view, v)) {
      tasks.push([netLayer, "overview", overview.view]);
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
      boardSketch = null;
      firstFrameAt = performance.now();
      drawingText = "";
      frame();
      showStatus();  // the picked net's count, now known
      // The net list, then the design's records, in tasks of their own after this frame's;
      // the drawing is complete (whenDrawn) once they are done.
      readingRecords = true;
      setTimeout(() => {
        orderNetLayers();
        showNetList();
        setTimeout(() => readDesignRecords(startJob));
      });
      return;
    }
    if (me.stopped) return;
    startJob();
  }, (error) => { job = null; showError(error); });
}
// What is done whenever the view comes to rest (the input keeps it in the page's address).
let onRest = () => {};
function startJob() {
  restTimer = 0;
  onRest();
  if (!ready || job) return;
  const tasks = missing(snapshot());
  if (tasks.length === 0) {
    if (!readingRecords && !hitsPending) settle();
    return;
  }
  runJob({ stopped: false, generation: ++generation }, tasks);
}
function settle() {
  const waiting = drawn;
  drawn = [];
  for (const resolve of waiting) resolve();
}

// The view changed: a frame now from the bitmaps there are, sharp ones once it rests (after
// `restMs`: at once where the view itself stays, as when a net is picked).
function viewChanged(restMs = kRestMs) {
  if (job && !job.first) {
    job.stopped = true;
    for (const drawer of drawers) drawer.post({ stop: job.generation });
    job = null;
  }
  requestFrame();
  if (restTimer) clearTimeout(restTimer);
  restTimer = setTimeout(startJob, restMs);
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
  ctx.fillStyle = dark ? kDarkPage : "#fff";
  ctx.fillRect(0, 0, page.width, page.height);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  if (boardSketch) placeLayer(ctx, boardSketch, v);
  const detail = composite("detail");
  if (detail) {
    placeBoth(ctx, composite("overview"), detail, v);
  } else {
    for (const g of groups) if (g.visible) placeBoth(ctx, g.overview, g.detail, v);
  }
  if (!firstPixelsAt && groups.some((g) => g.visible && g.detail)) firstPixelsAt = performance.now();
  if (!usefulFrameAt && (boardSketch || groups.every((g) => !g.visible || g.detail))) {
    usefulFrameAt = performance.now();
  }
  if (pickedNet !== 0 && netLayer.net === pickedNet) {
    // The rest pales; the net is drawn again over it, on every layer shown.
    ctx.setTransform(...pageTransform);
    ctx.fillStyle = dark ? `rgba(${kDarkPageRgb},${1 - kPaleRest})` : `rgba(255,255,255,${1 - kPaleRest})`;
    ctx.fillRect(0, 0, page.width, page.height);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    placeBoth(ctx, netLayer.overview, netLayer.detail, v);
    if (!netShownAt && netLayer.detail) netShownAt = performance.now();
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
