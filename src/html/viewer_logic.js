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
// name), unchanged (a comparison's layers of no change shown) }. Millimetres and pixels a
// millimetre, not the canvas's offsets: a link opens in a window of another size on the same
// middle.
//   #at=31.5,23&zoom=12.5&mirror=1&net=3&hide=BOT1,holes&unchanged=1
const kFragmentDigits = 8;  // significant digits of the numbers: far below a pixel's change
const fragmentNumber = (v) => String(Number(v.toPrecision(kFragmentDigits)));
function viewFragment(state) {
  const parts = [`at=${state.at.map(fragmentNumber).join(",")}`, `zoom=${fragmentNumber(state.zoom)}`];
  if (state.mirrored) parts.push("mirror=1");
  if (state.net) parts.push(`net=${state.net}`);
  if (state.hidden.length > 0) parts.push(`hide=${state.hidden.map(encodeURIComponent).join(",")}`);
  if (state.unchanged) parts.push("unchanged=1");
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
    net: Number.isSafeInteger(net) && net > 0 ? net : 0, hidden,
    unchanged: fields.get("unchanged") === "1" };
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

// ---- lengths and snapping ----------------------------------------------------------------------
const kMmPerMil = 0.0254;
// A length of the design in `units` ("mm" or "mil"), as the status line and the list tell it.
function lengthText(mm, units) {
  const [value, digits] = units === "mil" ? [mm / kMmPerMil, 1] : [mm, 2];
  // A length that rounds to nothing is 0, not -0 (a difference of a cut hundredth of a point).
  const text = (Number(value.toFixed(digits)) || 0).toFixed(digits);
  return `${text} ${units === "mil" ? "mil" : "mm"}`;
}
// Of `points` ([x, y] each), the nearest to `at` within `radius`; null when none is.
function snapTarget(at, radius, points) {
  let best = null, bestDistance = radius;
  for (const p of points) {
    const d = Math.hypot(p[0] - at[0], p[1] - at[1]);
    if (d <= bestDistance) { best = p; bestDistance = d; }
  }
  return best;
}

// ---- what a click hits -------------------------------------------------------------------------
// The design's lands and arcs as the page carries them (src/html/viewer_records.h): `bytes` the
// stream, `stacks` the facts' records.stacks. Places in millimetres; an arc's width too.
const kRecordStepMm = 0.01;
function readRecords(bytes, stacks) {
  const reader = recordReader(bytes, stacks);
  reader.read(Infinity);
  return { lands: reader.lands, arcs: reader.arcs };
}
// The same a piece at a time: read(count) reads up to `count` records more into lands and
// arcs; done() tells whether all are read.
function recordReader(bytes, stacks) {
  let p = 0;
  const u = () => {
    let v = 0;
    for (let s = 1; ; s *= 128) {
      const c = bytes[p++];
      if (c === undefined) throw new Error("the design's records end early");
      v += (c & 127) * s;
      if (c < 128) return v;
    }
  };
  const sv = () => { const v = u(); return v % 2 === 0 ? v / 2 : -(v + 1) / 2; };
  const lands = [], arcs = [];
  let x = 0, y = 0;
  const read = (count) => {
    for (let n = 0; n < count && p < bytes.length; ++n) {
      const stack = stacks[u()];
      if (!stack) throw new Error("a record of no stack");
      x += sv(); y += sv();
      const at = [x * kRecordStepMm, y * kRecordStepMm];
      if (stack.kind === "arc") {
        const [cx, cy, ex, ey] = [sv(), sv(), sv(), sv()];
        arcs.push({ at, centre: [(x + cx) * kRecordStepMm, (y + cy) * kRecordStepMm],
          end: [(x + ex) * kRecordStepMm, (y + ey) * kRecordStepMm], width: u() / 10000 });
      } else {
        lands.push({ stack, at });
      }
    }
  };
  return { lands, arcs, read, done: () => p >= bytes.length };
}

// The lands (readRecords) whose copper may lie under the design's point `at`, `slop` around
// (millimetres): within the larger of their top and bottom land, either way round (a land
// turned a quarter has its sides change places).
// The lands are looked up in cells of kLandCellMm by their centre (landCells), made once.
function landsUnder(at, slop, records) {
  const [x, y] = at;
  const { cells, reach } = landCells(records);
  const near = [];
  const r = reach + slop;
  for (let cx = Math.floor((x - r) / kLandCellMm); cx <= Math.floor((x + r) / kLandCellMm); ++cx) {
    for (let cy = Math.floor((y - r) / kLandCellMm); cy <= Math.floor((y + r) / kLandCellMm); ++cy) {
      const some = cells.get(landCellKey(cx, cy));
      if (some) near.push(...some);
    }
  }
  // In the records' order, as a walk of them all finds them.
  near.sort((a, b) => a.index - b.index);
  return near.map((entry) => entry.land).filter(({ stack, at: c }) => {
    const w = Math.max(stack.top[0], stack.bottom[0]) / 2 + slop;
    const h = Math.max(stack.top[1], stack.bottom[1]) / 2 + slop;
    const dx = Math.abs(x - c[0]), dy = Math.abs(y - c[1]);
    return (dx <= w && dy <= h) || (dx <= h && dy <= w);
  });
}
const kLandCellMm = 5;
const landCellKey = (cx, cy) => (cx + 2 ** 24) * 2 ** 25 + (cy + 2 ** 24);
// The lands of `records` by the cell their centre lies in, and how far a land reaches from its
// centre at most (either way round); kept with the records.
function landCells(records) {
  if (records.cells) return records.cells;
  const cells = new Map();
  let reach = 0;
  records.lands.forEach((land, index) => {
    const key = landCellKey(Math.floor(land.at[0] / kLandCellMm), Math.floor(land.at[1] / kLandCellMm));
    if (!cells.has(key)) cells.set(key, []);
    cells.get(key).push({ land, index });
    const { top, bottom } = land.stack;
    reach = Math.max(reach, top[0] / 2, top[1] / 2, bottom[0] / 2, bottom[1] / 2);
  });
  records.cells = { cells, reach };
  return records.cells;
}
// What a land's drawing keeps within, left bottom right top (millimetres): its larger side
// either way round, and the reach of an outline's stroke.
const kLandReachMm = 0.1;
function landBox(land) {
  const half = Math.max(land.stack.top[0], land.stack.top[1], land.stack.bottom[0],
    land.stack.bottom[1]) / 2 + kLandReachMm;
  return [land.at[0] - half, land.at[1] - half, land.at[0] + half, land.at[1] + half];
}
const within = (box, outer) => box[0] >= outer[0] && box[1] >= outer[1] && box[2] <= outer[2] &&
  box[3] <= outer[3];

// What lies under the design's point `at` (millimetres), `slop` millimetres around: the
// drawing's elements there (`hits`, topmost first: { group, net, shape ("line", "circle",
// "rectangle", "polygon"), line: [x1, y1, x2, y2] for a stroke, width, box: its extent, left
// bottom right top }, millimetres), named with the design's `records` (readRecords). A land
// (pad, via) under the point takes the elements drawn within it (its copper's outline on each
// layer, its hole; the caller adds those of its drawing the point does not touch); an arc takes
// its strokes; what is left is a track (a stroke on a layer), a hole (a stroke of no length in
// the holes group) or a shape. The result, topmost first: { kind ("pad", "via", "arc", "track",
// "hole", "shape"), layers, net, at (a land's centre, a hole's, a track's ends [x1, y1, x2, y2],
// an arc's centre), width, stack (a land's), radius (an arc's), drill }.
function describeAt(at, slop, hits, records) {
  const lands = landsUnder(at, slop, records).map((land) => ({ land, box: landBox(land) }));
  const items = [];
  const landItems = new Map();
  const arcItems = new Map();
  // The arcs whose circle passes near the point: a stroke there is a chord of its circle, within
  // its width and the slop of the point (all the design's arcs looked at once, not a stroke each).
  const reach = slop + Math.max(0, ...hits.map((hit) => hit.width || 0)) + 2 * kRecordStepMm;
  const arcs = records.arcs.filter((a) => Math.hypot(at[0] - a.centre[0], at[1] - a.centre[1]) <=
    Math.hypot(a.at[0] - a.centre[0], a.at[1] - a.centre[1]) + reach);
  for (const hit of hits) {
    const owner = lands.find((l) => within(hit.box, l.box));
    if (owner) {
      let item = landItems.get(owner.land);
      if (!item) {
        const { stack, at: centre } = owner.land;
        item = { kind: stack.kind, layers: [], net: 0, at: centre, stack, drill: stack.drill };
        landItems.set(owner.land, item);
        items.push(item);
      }
      if (!item.layers.includes(hit.group)) item.layers.push(hit.group);
      if (!item.net) item.net = hit.net;
      continue;
    }
    const length = hit.line ? Math.hypot(hit.line[2] - hit.line[0], hit.line[3] - hit.line[1]) : 0;
    if (hit.shape === "line" && length > 0) {
      // A stroke of an arc runs between two points of its circle.
      const arc = arcs.find((a) => {
        const radius = Math.hypot(a.at[0] - a.centre[0], a.at[1] - a.centre[1]);
        const onCircle = (px, py) => Math.abs(Math.hypot(px - a.centre[0], py - a.centre[1]) - radius) <=
          2 * kRecordStepMm;
        return radius > 0 && onCircle(hit.line[0], hit.line[1]) && onCircle(hit.line[2], hit.line[3]);
      });
      if (arc) {
        let item = arcItems.get(arc);
        if (!item) {
          item = { kind: "arc", layers: [], net: hit.net, at: arc.centre, width: arc.width,
            radius: Math.hypot(arc.at[0] - arc.centre[0], arc.at[1] - arc.centre[1]) };
          arcItems.set(arc, item);
          items.push(item);
        }
        if (!item.layers.includes(hit.group)) item.layers.push(hit.group);
        continue;
      }
    }
    if (hit.group === kHolesGroup && hit.shape === "line" && length === 0) {
      items.push({ kind: "hole", layers: [hit.group], net: hit.net, at: hit.line.slice(0, 2),
        drill: hit.width });
    } else if (hit.shape === "line") {
      items.push({ kind: "track", layers: [hit.group], net: hit.net, at: hit.line, width: hit.width });
    } else {
      items.push({ kind: "shape", layers: [hit.group], net: hit.net,
        at: [(hit.box[0] + hit.box[2]) / 2, (hit.box[1] + hit.box[3]) / 2] });
    }
  }
  return items;
}
const kHolesGroup = "holes";  // the group of the holes' drawing (src/draw/canvas.h)

// One line of the list a click shows: what `item` (describeAt) is, in the design's words,
// lengths in `units`; `netLabel` names a net.
function describeItem(item, netLabel, units = "mm") {
  const unit = units === "mil" ? "mil" : "mm";
  const number = (v) => lengthText(v, units).slice(0, -unit.length - 1);
  const parts = [item.kind, item.layers.join(" ")];
  // A text ({ kind: "text", text, at: the start of its baseline }) is on no net.
  if (item.kind === "text") {
    return [...parts, `(${number(item.at[0])}, ${number(item.at[1])}) ${unit}`, `“${item.text}”`]
      .join(", ");
  }
  const land = (side) => `${number(side[0])} × ${number(side[1])} ${unit} ${side[2] ? "rect" : "round"}`;
  if (item.stack) {
    const { top, bottom } = item.stack;
    const same = top[0] === bottom[0] && top[1] === bottom[1] && top[2] === bottom[2];
    parts.push(same || !(bottom[0] > 0) ? land(top) : `top ${land(top)}, bottom ${land(bottom)}`);
  }
  if (item.width !== undefined) parts.push(`width ${lengthText(item.width, units)}`);
  if (item.radius !== undefined) parts.push(`radius ${lengthText(item.radius, units)}`);
  if (item.drill > 0) parts.push(`drill ${lengthText(item.drill, units)}`);
  const at = item.at;
  const point = (x, y) => `(${number(x)}, ${number(y)})`;
  parts.push(at.length === 4 ? `${point(at[0], at[1])}–${point(at[2], at[3])} ${unit}`
    : `${item.kind === "arc" ? "centre " : ""}${point(at[0], at[1])} ${unit}`);
  parts.push(item.net ? `net ${netLabel(item.net)}` : "no net");
  return parts.join(", ");
}

if (typeof module === "object" && module.exports) {
  module.exports = {
    screenOf, pageOf, designMmOf, pageOfDesignMm, fitBox, grownBox, takeInBox, viewFragment,
    readFragment, foldName, findNets, sortNets, readRecords, recordReader, landsUnder, landCells, landBox, describeAt,
    describeItem, lengthText, snapTarget,
  };
}
