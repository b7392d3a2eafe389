// The service that draws with the viewer's engine (viewer_engine.js), message after message,
// and the drawing workers' script. The functions' own text starts the workers, so each holds
// all it uses; where a page may have no workers, the same service runs on the page's thread.
// Part of the viewer's script (see viewer_page.js).
"use strict";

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
    if (message.unpack) {
      const bytes = await engine.inflate(engine.base85Bytes(message.unpack.text));
      return { task: message.unpack.task, bytes: bytes.buffer };
    }
    if (message.take) {
      for (const g of message.take) {
        groups.set(g.id, { bytes: new Uint8Array(g.bytes), texts: g.texts, page: g.page, chunks: null,
          scan: null });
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
    if (d.sketch) {
      for (const id of d.ids) engine.sketch(R, groups.get(id), d.map);
      return { task: d.task, pixels: R.pixels.buffer, texts: [], indexes: [] };
    }
    const texts = [], indexes = [];
    for (const id of d.ids) {
      const g = groups.get(id);
      let chunk = 0;
      for (;;) {
        const deadline = performance.now() + kSliceMs;
        const more = () => performance.now() < deadline;
        if (!g.chunks) {
          if (engine.drawAndIndex(R, g, d.map, texts, more)) {
            indexes.push({ id, state: g.chunks.state, boxes: g.chunks.boxes, masks: g.chunks.masks,
              cell: g.chunks.cell, elements: g.elements,
              counts: [...g.counts], netBoxes: [...g.netBoxes], swatch: g.swatch });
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
      if (reply) self.postMessage(reply, reply.pixels ? [reply.pixels] : reply.bytes ? [reply.bytes] : []);
    }, (error) => self.postMessage({
      task: (event.data.draw || event.data.unpack || {}).task, error: String(error) }));
  };
  self.postMessage({ ready: true });
}

if (typeof module === "object" && module.exports) {
  module.exports = { drawingService };
}
