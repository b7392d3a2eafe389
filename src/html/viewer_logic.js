// The viewer's reckoning that needs no page: where a page point lies in a view and back, the
// view that fits a rectangle (the board, a net), the design's millimetres of a page point, and finding nets by
// name. The page's scripts call these with the view and the plot's facts; Node's tests load
// this file as a module.
//
// A view is { zoom, tx, ty, mirrored }: screen x = tx + zoom * x (mirrored: the page's width
// less x), screen y = ty + zoom * (page height - y), in CSS pixels, page points in.
"use strict";

// Where the page point (x, y) lies on the screen in `view` of `page` ({ width, height }).
function screenOf(view, page, x, y) {
  const px = view.mirrored ? page.width - x : x;
  return [view.tx + view.zoom * px, view.ty + view.zoom * (page.height - y)];
}
// The page point at the screen point (sx, sy).
function pageOf(view, page, sx, sy) {
  const px = (sx - view.tx) / view.zoom;
  return [view.mirrored ? page.width - px : px, page.height - (sy - view.ty) / view.zoom];
}
// A page point in the design's millimetres: the inverse of the plot's mapping, as the facts
// (#laytint-plot) give it.
function designMmOf(plot, x, y) {
  const page = plot.page;
  const perMm = page.pointsPerMm * plot.scale;
  const px = plot.mirror ? page.mirrorOffset - x : x;
  return [(px - page.offsetX) / perMm, (y - page.offsetY) / perMm];
}

// The view of a canvas `width` by `height` CSS pixels that shows the page's rectangle `box`
// ([left, bottom, right, top], page points) whole and in its middle, `marginPx` left around
// it, seen from the side `mirrored` shows, no closer than `mostZoom`. Its offsets are whole
// pixels, so that a page's edges fitted fall on pixel edges.
function fitBox(page, box, width, height, marginPx, mirrored, mostZoom = Infinity) {
  const [left, bottom, right, top] = box;
  const w = Math.max(right - left, 1e-6), h = Math.max(top - bottom, 1e-6);
  const fitted = Math.min((width - 2 * marginPx) / w, (height - 2 * marginPx) / h);
  const zoom = Math.max(Math.min(fitted, mostZoom), 1e-6);
  const x = mirrored ? page.width - right : left;
  return {
    zoom,
    tx: Math.round((width - zoom * w) / 2 - zoom * x),
    ty: Math.round((height - zoom * h) / 2 - zoom * (page.height - top)),
  };
}

// `box` grown on every side by `share` of its longer side, and by `least` at least.
function grownBox(box, share, least = 0) {
  const [left, bottom, right, top] = box;
  const by = Math.max(share * Math.max(right - left, top - bottom), least);
  return [left - by, bottom - by, right + by, top + by];
}
// `into` made to hold `box` too (both [left, bottom, right, top]).
function takeInBox(into, box) {
  into[0] = Math.min(into[0], box[0]); into[1] = Math.min(into[1], box[1]);
  into[2] = Math.max(into[2], box[2]); into[3] = Math.max(into[3], box[3]);
  return into;
}

// A name as the search compares it: ASCII letters in one case.
const foldName = (text) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());
// The nets (numbers) whose name in `names` (by net number) holds `text`: those whose name
// begins with it first, each kind in net order.
function findNets(names, text) {
  const wanted = foldName(text);
  if (wanted === "") return [];
  const starting = [], holding = [];
  names.forEach((name, net) => {
    if (!name) return;
    const at = foldName(name).indexOf(wanted);
    if (at === 0) starting.push(net); else if (at > 0) holding.push(net);
  });
  return starting.concat(holding);
}

// The bytes of base64 text.
function base64Bytes(text) {
  if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

if (typeof module === "object" && module.exports) {
  module.exports = {
    screenOf, pageOf, designMmOf, fitBox, grownBox, takeInBox, foldName, findNets, base64Bytes,
  };
}
