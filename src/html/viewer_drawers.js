// The view, the drawing's bytes and the drawers (workers, or the page's thread) that make a
// bitmap of each group for a view, one job at a time. Part of the viewer's script (see
// viewer_page.js).

// ---- the view ------------------------------------------------------------------------------
const view = { zoom: 1, tx: 0, ty: 0, mirrored: false };
let measuring = false;
let measure = [];   // page points of the measure's clicks (one or two)
let pickedNet = 0;  // the net shown on every layer; 0: none

const toScreen = (x, y) => screenOf(view, page, x, y);
const toPage = (sx, sy) => pageOf(view, page, sx, sy);
const toDesignMm = (x, y) => designMmOf(plot, x, y);
// The view as a bitmap is drawn in: in device pixels, at the canvas's size then.
function snapshot() {
  const dpr = window.devicePixelRatio || 1;
  return { ...view, dpr, width: canvas.width, height: canvas.height };
}
const sameView = (a, b) => a && b && a.zoom === b.zoom && a.tx === b.tx && a.ty === b.ty &&
  a.mirrored === b.mirrored && a.dpr === b.dpr && a.width === b.width && a.height === b.height;

// The whole sheet, and what the reader sees first and with F: the board's extents and a
// margin (the sheet around it where the facts name no board).
const sheetBox = () => [0, 0, page.width, page.height];
const boardBox = () => (plot.board ? grownBox(plot.board, kBoardMarginShare) : sheetBox());
// The view that fits the page's rectangle `box` (page points).
function fitView(box = boardBox()) {
  return fitBox(page, box, board.clientWidth, board.clientHeight, kFitMarginPx, view.mirrored,
    kMaxZoomPxPerMm / page.pointsPerMm);
}
function fit(box) {
  Object.assign(view, fitView(box));
  viewChanged();
}
function zoomAround(sx, sy, factor) {
  const most = kMaxZoomPxPerMm / page.pointsPerMm;
  const least = Math.min(fitView().zoom, fitView(sheetBox()).zoom) / 8;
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
const { kHundredths } = engine;
// Each net's elements, counted as the groups are first drawn, and their extent (page points).
const netCounts = new Map();
const netCount = (net) => netCounts.get(net) || 0;
const netBoxes = new Map();
// The layers each net's elements lie on (a comparison's groups "<layer>/<class>" by their layer).
const netLayers = new Map();

// The bytes of a packed stream of the page (zlib in base 85, in the script element `id`), of
// `length` bytes: unpacked by the first worker, where there is one (the page's thread stays
// free to answer), else here.
async function unpack(id, length, what) {
  const text = document.getElementById(id).textContent.trim();
  const workers = (await starting).filter((d) => d);
  let bytes;
  if (workers.length > 0) {
    const task = ++lastTask;
    const reply = await new Promise((resolve) => {
      waiting.set(task, resolve);
      workers[0].post({ unpack: { task, text } });
    });
    if (reply.error) throw new Error(reply.error);
    bytes = new Uint8Array(reply.bytes);
  } else {
    bytes = await engine.inflate(engine.base85Bytes(text));
  }
  if (bytes.length !== length) throw new Error(`${what} is incomplete`);
  return bytes;
}
// The design's lands and arcs, for what a click names (none on a comparison's page): read once
// the first drawing is done (see readDesignRecords), not before it.
let designRecords = { lands: [], arcs: [] };
let designRecordBytes = null;
async function readDrawing() {
  const bytes = await unpack("laytint-drawing", plot.drawing.bytes, "the drawing");
  groups.forEach((g, id) => { g.id = id; g.bytes = bytes.subarray(g.begin, g.end); });
  if (plot.records) {
    designRecordBytes = await unpack("laytint-records", plot.records.bytes, "the design's records");
  }
}
// Reads them a slice at a time, each a task of its own (a large design has hundreds of thousands);
// then `done`.
const kRecordsASlice = 20000;
let readingRecords = false;
function readDesignRecords(done) {
  if (!designRecordBytes) {
    readingRecords = false;
    done();
    return;
  }
  const reader = recordReader(designRecordBytes, plot.records.stacks);
  designRecordBytes = null;
  readingRecords = true;
  const slice = () => {
    reader.read(kRecordsASlice);
    if (!reader.done()) { setTimeout(slice); return; }
    designRecords = { lands: reader.lands, arcs: reader.arcs };
    setTimeout(() => {
      landCells(designRecords);  // for the first click
      readingRecords = false;
      done();
    });
  };
  slice();
}

// ---- the drawers ---------------------------------------------------------------------------
// Workers draw the groups, each keeping some of them (the largest first, each to the worker
// with least so far), so that the cores share the drawing and the page stays responsive: one a
// core but one, and one at least: on a machine of two cores, the page's thread is then free to
// show each group as it comes and to tell how far the drawing is. Where a page may start none
// (a browser that refuses them to a file) there are none: the same service draws on this
// thread, a slice at a time. "?drawers=N" after the page's address asks for N workers (0:
// none), to compare the two.
const kMostWorkers = 4;
const kWorkerStartMs = 3000;  // a worker not started by then is given up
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
  return Math.max(1, Math.min(kMostWorkers, cores - 1));
}
// The workers start while the page reads its drawing (startWorkers), and take their groups once
// it is read (startDrawers).
let starting = null;
function startWorkers() {
  starting = Promise.all(Array.from({ length: workersWanted() }, startWorker));
}
async function startDrawers() {
  drawers = (await starting).filter((d) => d);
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
    takes[g.drawer].push({ id: g.id, bytes: g.bytes.slice().buffer, texts: g.texts,
      page: [page.width * kHundredths, page.height * kHundredths] });
  }
  drawers.forEach((drawer, d) => drawer.post({ take: takes[d] }, takes[d].map((t) => t.bytes)));
}
