// What the reader does: a click names what it hit and picks its net (or measures, snapping to
// lands and track ends), the search box finds a net by name, keys, the wheel and pointers move
// the view; the status line tells where the cursor is, in millimetres or mils; the view as it
// rests is kept in the page's address. Last of the viewer's script (see viewer_page.js): it
// starts the page.

// ---- picking a net -------------------------------------------------------------------------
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
    const found = engine.topmostNet(g, x, y, slop, minWidth);
    if (found !== 0) return found;
  }
  return 0;
}

// ---- what a click hits ----------------------------------------------------------------------
// The groups whose drawing is no element of the design.
const kNoElementGroups = ["page", "density"];
const kOpShapes = ["", "line", "circle", "rectangle", "polygon", "text"];
// What lies under the screen point, topmost first (see describeAt).
function itemsAt(sx, sy) {
  if (!ready) return [];
  const [px, py] = toPage(sx, sy);
  const x = px * kHundredths, y = py * kHundredths;
  const slop = (kPickSlopPx / view.zoom) * kHundredths;
  const minWidth = (kHundredths / (view.zoom * (window.devicePixelRatio || 1)));
  const perMm = page.pointsPerMm * plot.scale * kHundredths;  // the stream's numbers a millimetre
  const mmOf = (hx, hy) => toDesignMm(hx / kHundredths, hy / kHundredths);
  const shown = [];
  for (let i = groups.length - 1; i >= 0; --i) {
    const g = groups[i];
    if (g.visible && g.chunks && !kNoElementGroups.includes(g.name)) shown.push(g);
  }
  const hits = [];
  const seen = new Set();
  // The elements of the shown groups within `reach` of the page's (hx, hy) (hundredths), topmost
  // first, those `kept` (given their extent in hundredths) once each.
  const take = (hx, hy, reach, kept) => {
    for (const g of shown) {
      const found = engine.hitsAt(g, hx, hy, reach, minWidth, kept);
      for (let k = found.length - 1; k >= 0; --k) {
        const h = found[k];
        const [a, b] = [mmOf(h.box[0], h.box[1]), mmOf(h.box[2], h.box[3])];
        const box = [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[0], b[0]), Math.max(a[1], b[1])];
        const key = `${g.id} ${h.kind} ${h.x1} ${h.y1} ${h.x2} ${h.y2} ${h.r}`;
        if (seen.has(key)) continue;
        seen.add(key);
        hits.push({ group: g.name, net: h.net, shape: kOpShapes[h.kind], width: h.width / perMm, box,
          line: h.kind === engine.Op.Line ? [...mmOf(h.x1, h.y1), ...mmOf(h.x2, h.y2)] : undefined });
      }
    }
  };
  const at = toDesignMm(px, py);
  take(x, y, slop, null);
  // A land's outline on each layer lies about its centre, away from a click inside it: what
  // lies within the lands under the click, found in one walk around it (as far as the farthest
  // land's edge), not one a land.
  const boxes = landsUnder(at, slop / perMm, designRecords).map(landBox);
  if (boxes.length > 0) {
    const reach = Math.max(...boxes.map((b) => Math.max(Math.abs(b[0] - at[0]), Math.abs(b[2] - at[0]),
      Math.abs(b[1] - at[1]), Math.abs(b[3] - at[1]))));
    // The lands' boxes on the page, in hundredths, as the drawing's extents are.
    const onPage = boxes.map(([l, b, r, t]) => {
      const [p, q] = [pageOfDesignMm(plot, l, b), pageOfDesignMm(plot, r, t)];
      return [Math.min(p[0], q[0]) * kHundredths, Math.min(p[1], q[1]) * kHundredths,
        Math.max(p[0], q[0]) * kHundredths, Math.max(p[1], q[1]) * kHundredths];
    });
    take(x, y, Math.SQRT2 * reach * perMm, (hit) => onPage.some((box) => hit[0] >= box[0] &&
      hit[1] >= box[1] && hit[2] <= box[2] && hit[3] <= box[3]));
  }
  // Each item's layers in drawing order, as the panel lists them.
  const order = new Map(groups.map((g, i) => [g.name, i]));
  const items = describeAt(at, slop / perMm, hits, designRecords);
  for (const item of items) item.layers.sort((a, b) => order.get(a) - order.get(b));
  return [...textsAt(x, y, slop), ...items];
}
// The texts under the page's point (x, y) (hundredths), `slop` around, topmost first, as
// describeAt tells an item: their line as the page's font sets it, upright on the screen
// (mirrored, it runs the other way on the page).
const textMeasure = document.createElement("canvas").getContext("2d");
function textsAt(x, y, slop) {
  const items = [];
  const m = view.mirrored ? -1 : 1;
  for (let i = groups.length - 1; i >= 0; --i) {
    const g = groups[i];
    if (!g.visible || !g.chunks || g.texts.length === 0) continue;
    const found = engine.textsNear(g, x, y);
    for (let k = found.length - 1; k >= 0; --k) {
      const t = found[k];
      textMeasure.font = `${t.size}px ${kTextFont}`;
      const width = textMeasure.measureText(t.text).width;
      const along = m * (x - t.x);
      if (along < -slop || along > width + slop || y < t.y - kTextDescent * t.size - slop ||
          y > t.y + kTextAscent * t.size + slop) continue;
      items.push({ kind: "text", layers: [g.name], net: 0, text: t.text,
        at: toDesignMm(t.x / kHundredths, t.y / kHundredths) });
    }
  }
  return items;
}
// The list of what a click hit, over the board's corner; hidden where it hit nothing.
let lastHits = null;
let hitsPending = false;  // a click's list not yet made
function showHits(sx, sy) {
  lastHits = [sx, sy];
  const items = itemsAt(sx, sy);
  hitList.replaceChildren(...items.slice(0, kHitsShown).map((item) =>
    element("li", { "data-kind": item.kind, text: describeItem(item, netLabel, units) })));
  if (items.length > kHitsShown) {
    hitList.append(element("li", { class: "more", text: `… ${items.length - kHitsShown} more` }));
  }
  hitList.hidden = items.length === 0;
}

// ---- the status line -----------------------------------------------------------------------
let cursorText = "", measureText = "";
function showStatus() {
  const netText = pickedNet !== 0
    ? `ネット net ${netLabel(pickedNet)} (${netCount(pickedNet)} elements)` : "";
  status.textContent = [drawingText, cursorText, measureText, netText].filter((s) => s).join("    ") || " ";
}
function showError(error) {
  status.textContent = `表示できません cannot show the drawing: ${error.message}`;
  console.error(error);
}
let units = "mm";  // of the lengths told: "mm" or "mil"
let lastCursor = null;
function showCursor(sx, sy) {
  lastCursor = [sx, sy];
  const [x, y] = toPage(sx, sy);
  const [dx, dy] = toDesignMm(x, y);
  cursorText = `X ${lengthText(dx, units)}  Y ${lengthText(dy, units)}`;
  showStatus();
}
// Where a measuring click at the screen point lands: on the nearest land's centre, else track's
// end (or hole's, or circle's centre), within kSnapPx; unless `free` (Shift held).
function measurePoint(sx, sy, free) {
  const p = toPage(sx, sy);
  if (free || !ready) return p;
  const at = toDesignMm(...p);
  const perMm = page.pointsPerMm * plot.scale * kHundredths;
  const reach = (kSnapPx / view.zoom) * kHundredths;
  const mmOf = (hx, hy) => toDesignMm(hx / kHundredths, hy / kHundredths);
  // A land's centre as the design gives it first; else a point of the drawing (to a hundredth
  // of a point).
  const land = snapTarget(at, reach / perMm, designRecords.lands.map((l) => l.at));
  if (land) return pageOfDesignMm(plot, ...land);
  const points = [];
  for (const g of groups) {
    if (!g.visible || !g.chunks || kNoElementGroups.includes(g.name)) continue;
    for (const h of engine.hitsAt(g, p[0] * kHundredths, p[1] * kHundredths, reach, 0)) {
      if (h.kind === engine.Op.Line) points.push(mmOf(h.x1, h.y1), mmOf(h.x2, h.y2));
      else if (h.kind === engine.Op.Circle) points.push(mmOf(h.x1, h.y1));
    }
  }
  const target = snapTarget(at, reach / perMm, points);
  return target ? pageOfDesignMm(plot, ...target) : p;
}
function measureClick(sx, sy, free) {
  const p = measurePoint(sx, sy, free);
  measure = measure.length === 1 ? [measure[0], p] : [p];
  showMeasure();
  requestFrame();
}
function showMeasure() {
  if (measure.length === 2) {
    const [x1, y1] = toDesignMm(...measure[0]);
    const [x2, y2] = toDesignMm(...measure[1]);
    const dx = x2 - x1, dy = y2 - y1;
    measureText = `距離 distance ${lengthText(Math.hypot(dx, dy), units)}  dx ${lengthText(dx, units)}  ` +
      `dy ${lengthText(dy, units)}`;
  } else if (measure.length === 1) {
    measureText = "距離 distance: click the second point";
  }
  showStatus();
}
// Lengths in millimetres or mils, everywhere they are told.
function setUnits(next) {
  units = next;
  unitButton.textContent = next;
  if (lastCursor) showCursor(...lastCursor);
  showMeasure();
  if (!hitList.hidden && lastHits) showHits(...lastHits);
}
// A dark page under the drawing, for colours that read better on it.
let dark = false;
function setDark(on) {
  dark = on;
  darkButton.setAttribute("aria-pressed", String(on));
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
  netShownAt = 0;
  netHeader.textContent = net !== 0 ? `ネット ${netLabel(net)}` : "";
  markPickedNet();
  showStatus();
  viewChanged(0);
}

// The picked net's elements fill the view (Z), once the drawing has told where they are.
function zoomToNet() {
  const box = netBoxes.get(pickedNet);
  if (pickedNet === 0 || !box) return;
  fit(grownBox(box, kNetMarginShare, kNetMarginPt));
}

// ---- finding a net by name -----------------------------------------------------------------
const kComposingKeyCode = 229;  // what browsers that lack isComposing give a composition's keys
let matches = [], chosen = 0;
function showMatches() {
  matches = findNets(netNames, netSearch.value);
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
  // While an input method composes (kana to kanji), its keys are its own: Enter ends the
  // composition, it does not pick.
  if (e.isComposing || e.keyCode === kComposingKeyCode) return;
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
      measureClick(...press.at, e.shiftKey || shiftHeld);
    } else {
      const net = netAt(...press.at);
      if (net === 0) {
        clearSearch();
      } else {
        netSearch.value = netNames[net] || "";
        pickNet(net);
      }
      // The list of what it hit in a task of its own, after the net's drawing is asked for.
      const at = press.at;
      hitsPending = true;
      setTimeout(() => {
        hitsPending = false;
        showHits(...at);
        if (!job && !restTimer) startJob();  // what waits for the view drawn, the list with it
      });
    }
  }
  if (pointers.size === 0) press = null;
};
canvas.addEventListener("pointerup", release);
// Shift as the keys tell it too: some pointers' events (a pen's, a driven page's) leave it out.
let shiftHeld = false;
for (const type of ["keydown", "keyup"]) {
  document.addEventListener(type, (e) => { if (e.key === "Shift") shiftHeld = type === "keydown"; });
}
window.addEventListener("blur", () => { shiftHeld = false; });
canvas.addEventListener("pointercancel", release);

// Every key of the board and what it does: the help (?) lists them from this table, so that
// it tells what the keys do.
const middle = () => [board.clientWidth / 2, board.clientHeight / 2];
const keyTable = [
  { keys: ["+", "="], shown: "+", text: "拡大 zoom in", action: () => zoomAround(...middle(), kZoomStep) },
  { keys: ["-"], shown: "−", text: "縮小 zoom out",
    action: () => zoomAround(...middle(), 1 / kZoomStep) },
  { keys: ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown"], shown: "← → ↑ ↓",
    text: "移動 move the board",
    action: (key) => pan(...{ ArrowLeft: [kPanStepPx, 0], ArrowRight: [-kPanStepPx, 0],
      ArrowUp: [0, kPanStepPx], ArrowDown: [0, -kPanStepPx] }[key]) },
  { keys: ["f", "F"], shown: "F", text: "全体 fit the board", action: () => fit() },
  { keys: ["Home"], shown: "Home", text: "用紙 fit the whole sheet", action: () => fit(sheetBox()) },
  { keys: ["z", "Z"], shown: "Z", text: "ネット zoom to the picked net", action: () => zoomToNet() },
  { keys: ["b", "B"], shown: "B", text: "裏面 mirror: the other side",
    action: () => setMirrored(!view.mirrored) },
  { keys: ["m", "M"], shown: "M", text: "測定 measure between two clicks",
    action: () => setMeasuring(!measuring) },
  { keys: ["/"], shown: "/", text: "検索 find a net by name", action: () => netSearch.focus() },
  { keys: ["1", "2", "3", "4", "5", "6", "7", "8", "9"], shown: "1 … 9",
    text: "層 the panel's n-th layer alone (again: all)",
    action: (key) => showAlone(listedRow(Number(key) - 1)) },
  { keys: ["0"], shown: "0", text: "every layer", action: () => showAll(true) },
  { keys: ["u", "U"], shown: "U", text: "単位 millimetres or mils",
    action: () => setUnits(units === "mm" ? "mil" : "mm") },
  { keys: ["d", "D"], shown: "D", text: "暗 a dark background", action: () => setDark(!dark) },
  { keys: ["Escape"], shown: "Esc", text: "close the help, end measuring, let the net go",
    action: () => {
      if (!help.hidden) showHelp(false);
      else if (measuring) setMeasuring(false);
      else { hitList.hidden = true; clearSearch(); }
    } },
  { keys: ["?"], shown: "?", text: "この一覧 this help", action: () => showHelp(help.hidden) },
];
// What the help tells beside the keys: the pointer's part, and what a comparison's page adds.
const helpRows = [
  ["click", "クリック what is there: names it, picks its net"],
  ["net list", "click: picks the net, zooms to it"], ["wheel, pinch", "zoom around the cursor"],
  ["drag", "move the board"], ["Alt-click a layer", "that layer alone (again: all)"],
  ["Shift-click, measuring", "the point as it is, not the nearest land's centre or track's end"],
];
function showHelp(on) {
  if (on) {
    const rowsShown = [...keyTable.map((k) => [k.shown, k.text]), ...helpRows];
    helpTable.replaceChildren(...rowsShown.map(([keys, text]) =>
      element("tr", {}, element("th", { text: keys }), element("td", { text }))));
  }
  help.hidden = !on;
}
document.addEventListener("keydown", (e) => {
  if (e.target instanceof HTMLInputElement && e.target.type !== "checkbox") return;
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  const entry = keyTable.find((k) => k.keys.includes(e.key));
  if (!entry) return;
  e.preventDefault();
  entry.action(e.key);
});
fitButton.addEventListener("click", () => fit());
zoomIn.addEventListener("click", () => zoomAround(board.clientWidth / 2, board.clientHeight / 2, kZoomStep));
zoomOut.addEventListener("click", () => zoomAround(board.clientWidth / 2, board.clientHeight / 2, 1 / kZoomStep));
mirrorButton.addEventListener("click", () => setMirrored(!view.mirrored));
measureButton.addEventListener("click", () => setMeasuring(!measuring));
unitButton.addEventListener("click", () => setUnits(units === "mm" ? "mil" : "mm"));
darkButton.addEventListener("click", () => setDark(!dark));
window.addEventListener("resize", requestFrame);

// What scripts driving the page (tests, benchmarks) read and set.
window.laytintViewer = {
  view: () => ({ ...view }),
  setView: (zoom, tx, ty) => { Object.assign(view, { zoom, tx, ty }); viewChanged(); frame(); },
  groups: () => groups.map((g) => ({ name: g.name, visible: g.visible, elements: g.elements })),
  rows: () => rows.map((row) => ({ name: row.name, on: row.on, groups: row.groups.map((g) => g.name) })),
  showUnchanged, showChange,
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
  firstPixelsAt: () => firstPixelsAt,
  usefulFrameAt: () => usefulFrameAt,
  netShownAt: () => netShownAt,
  // Resolves once every bitmap of the view as it is has been drawn (at once when it rests).
  whenDrawn: () => new Promise((resolve) => {
    if (ready && !job && !restTimer && !readingRecords && !hitsPending &&
        missing(snapshot()).length === 0) resolve();
    else drawn.push(resolve);
  }),
  fit: () => fit(), fitSheet: () => fit(sheetBox()), zoomToNet,
  zoomBy: (factor) => zoomAround(board.clientWidth / 2, board.clientHeight / 2, factor),
  panBy: pan,
  netAt, pickedNet: () => pickedNet, pickNet, itemsAt, measure: () => measure.map((p) => toDesignMm(...p)),
  workers: () => drawers.filter((d) => d.worker).length,
  // A key a script adds to the page (a comparison's), for the help to list.
  addHelp: (keys, text) => helpRows.push([keys, text]),
};

// ---- the view in the page's address -------------------------------------------------------
// The view as it rests is kept after the address's "#" (replacing it: no history of views), so
// that a copied link opens the same view; a page opened with one starts there.
const designPerPt = () => page.pointsPerMm * plot.scale;
function keepViewInAddress() {
  const [x, y] = toPage(board.clientWidth / 2, board.clientHeight / 2);
  const fragment = viewFragment({ at: toDesignMm(x, y), zoom: view.zoom * designPerPt(),
    mirrored: view.mirrored, net: pickedNet, hidden: rows.filter((row) => !row.on).map((row) => row.name),
    unchanged: unchangedShown });
  if (fragment !== location.hash) history.replaceState(history.state, "", fragment);
}
function startFromAddress() {
  const state = readFragment(location.hash);
  if (!state) return false;
  const [x, y] = pageOfDesignMm(plot, ...state.at);
  const zoom = Math.min(kMaxZoomPxPerMm / page.pointsPerMm, state.zoom / designPerPt());
  view.mirrored = state.mirrored;
  mirrorButton.setAttribute("aria-pressed", String(state.mirrored));
  Object.assign(view, { zoom, tx: 0, ty: 0 });
  const [sx, sy] = toScreen(x, y);
  view.tx = board.clientWidth / 2 - sx;
  view.ty = board.clientHeight / 2 - sy;
  rows.forEach((row, i) => { row.on = !state.hidden.includes(row.name); boxes[i].checked = row.on; });
  showUnchanged(state.unchanged);
  if (state.net > 0) pickNet(state.net);
  return true;
}

showNetList();

// The first frame: the view of the page's address, else the board fitted; every group's
// overview.
if (!startFromAddress()) Object.assign(view, fitView());
onRest = keepViewInAddress;
frame();
drawingText = "読込中 reading the drawing";
showStatus();
startWorkers();
const first = { stopped: false, generation: ++generation, first: true };
readDrawing().then(startDrawers).then(() => {
  // The whole board sketched first, then drawn sharp.
  sketchGroups(snapshot(), first.generation).catch(showError);
  return loadFonts();
}).then(() => {
  ready = true;
  // The first drawing indexes the groups: it runs to its end whatever the view does.
  const v = snapshot();
  drawingText = "描画中 drawing 0 %";
  showStatus();
  const smallestFirst = [...groups].sort((a, b) => a.bytes.length - b.bytes.length);
  runJob(first, smallestFirst.map((g) => [g, "detail", v]));
}).catch(showError);
