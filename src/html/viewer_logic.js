// The viewer's reckoning that needs no page: where a page point lies in a view and back, the
// view that fits a rectangle (the board, a net), the design's millimetres of a page point and
// back, the view kept in a link, and finding nets by name. The page's scripts call these with
// the view and the plot's facts; Node's tests load this file as a module.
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

// The page point of the design's point (x, y) in millimetres: the plot's mapping, without the
// cut to hundredths of a point.
function pageOfDesignMm(plot, x, y) {
  const page = plot.page;
  const perMm = page.pointsPerMm * plot.scale;
  const px = page.offsetX + perMm * x;
  return [plot.mirror ? page.mirrorOffset - px : px, page.offsetY + perMm * y];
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

// A name as the search compares it: full-width letters and digits as ASCII, half-width kana as
// full-width (NFKC, as a Japanese keyboard's input method may give either), letters in one case.
const foldName = (text) => text.normalize("NFKC").toLowerCase();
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

// ---- the view in a link ----------------------------------------------------------------------
// A view kept in the page's address, after its "#", so that a copied link opens the same view:
// { at: [x, y] (the view's middle, design millimetres), zoom (CSS pixels a design millimetre),
// mirrored, net (the picked net's number; 0: none), hidden (the panel's rows switched off, by
// name) }. Millimetres and pixels a millimetre, not the canvas's offsets: a link opens in a
// window of another size on the same middle.
//   #at=31.5,23&zoom=12.5&mirror=1&net=3&hide=BOT1,holes
const kFragmentDigits = 8;  // significant digits of the numbers: far below a pixel's change
const fragmentNumber = (v) => String(Number(v.toPrecision(kFragmentDigits)));
function viewFragment(state) {
  const parts = [`at=${state.at.map(fragmentNumber).join(",")}`, `zoom=${fragmentNumber(state.zoom)}`];
  if (state.mirrored) parts.push("mirror=1");
  if (state.net) parts.push(`net=${state.net}`);
  if (state.hidden.length > 0) parts.push(`hide=${state.hidden.map(encodeURIComponent).join(",")}`);
  return "#" + parts.join("&");
}
// The view a fragment ("#..." or "") keeps; null when it keeps none (what a reader wrote by
// hand, or another page's). Parts it does not know are passed over.
function readFragment(fragment) {
  const fields = new Map();
  for (const part of fragment.replace(/^#/, "").split("&")) {
    const equals = part.indexOf("=");
    if (equals > 0) fields.set(part.slice(0, equals), part.slice(equals + 1));
  }
  const at = (fields.get("at") || "").split(",").map(Number);
  const zoom = Number(fields.get("zoom"));
  if (at.length !== 2 || !at.every(Number.isFinite) || !(zoom > 0 && Number.isFinite(zoom))) return null;
  const net = Number(fields.get("net") || 0);
  let hidden = [];
  try {
    hidden = fields.get("hide") ? fields.get("hide").split(",").map(decodeURIComponent) : [];
  } catch (error) {
    return null;  // not percent-encoding of ours
  }
  return { at, zoom, mirrored: fields.get("mirror") === "1",
    net: Number.isSafeInteger(net) && net > 0 ? net : 0, hidden };
}

// The net list's rows ({ net, name, elements, layers }) in the order `key` ("name" or
// "elements") gives, `descending` or not: names with their numbers as numbers (SPARE2 before
// SPARE10), unnamed nets last; equal counts by name, then by net number.
const kNameOrder = new Intl.Collator("ja", { numeric: true, sensitivity: "base" });
function sortNets(rows, key, descending) {
  const sign = descending ? -1 : 1;
  const byName = (a, b, nameSign) =>
    (!a.name !== !b.name ? (a.name ? -1 : 1) : nameSign * kNameOrder.compare(a.name, b.name));
  const order = key === "elements"
    ? (a, b) => sign * (a.elements - b.elements) || byName(a, b, 1) || a.net - b.net
    : (a, b) => byName(a, b, sign) || a.net - b.net;
  return [...rows].sort(order);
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
    screenOf, pageOf, designMmOf, pageOfDesignMm, fitBox, grownBox, takeInBox, viewFragment,
    readFragment, foldName, findNets, sortNets, base64Bytes,
  };
}
