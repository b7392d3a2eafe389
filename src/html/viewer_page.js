// The board viewer: draws the plot embedded in this page (written by laytint-plot --format
// html) on a canvas, and lets the reader switch groups (layers, holes, density map, page marks)
// on and off, zoom, pan, mirror the view and measure, and pick out a net (by a click on its
// drawing, or by its name) on every layer.
//
// The page's script is these files, in this order, in one function of the page (they share its
// scope): viewer_engine.js (the drawing's reader and rasteriser), viewer_service.js (the
// drawing service and the workers' script), viewer_logic.js (reckoning that needs no page),
// viewer_page.js (the facts, the page's parts and the layer panel), viewer_drawers.js (the view,
// the drawing's bytes and the drawers), viewer_drawing.js (what is drawn and when, and the
// frame), viewer_nets.js (the net list) and
// viewer_input.js (picking, searching, the status line, keys and pointers, the view in the
// page's address, and the start).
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
// Each group keeps two bitmaps: the overview (the view the page opened on) and the detail
// (the view as it last came to rest). A pan or zoom moves and scales them at once; a sharp
// detail is drawn again once the view rests (after a pan, only the strips it uncovers). Before
// the first drawing, a coarse sketch of every group, put together in one bitmap, shows the
// whole board.

const kZoomStep = 1.25;        // one press of + or -, one notch of the wheel
const kPanStepPx = 60;         // one press of an arrow key
const kClickSlopPx = 4;        // a press that moves less than this is a click
const kFitMarginPx = 12;
const kBoardMarginShare = 0.02;  // of the board's longer side, shown around it when fitted
const kNetMarginShare = 0.05;    // of a net's longer side, shown around it when zoomed to
const kNetMarginPt = 3;          // and at least this: a single pad with some of its neighbourhood
const kMaxZoomPxPerMm = 400;   // the closest view: CSS pixels a millimetre of page
// The page's own font first (the subset of a Japanese font that its text needs, where the page
// embeds one): the title block drawn as the PDF draws it, on a machine of no Japanese font too.
const kTextFont =
  "'laytint-page', 'Noto Serif CJK JP', 'Noto Sans CJK JP', 'IPAMincho', 'MS Mincho', serif";
const kPickSlopPx = 3;         // a click this near a drawing picks it
// Of a text's size, how far its glyphs reach above and below its baseline (a click there names it).
const kTextAscent = 0.9;
const kTextDescent = 0.25;
const kSnapPx = 8;             // a measuring click this near a land's centre or a track's end takes it
// A picked net: its drawing in this colour over the rest, which pales to this share of itself.
const kNetRgb = [255, 90, 0];
const kPaleRest = 0.25;
// The dark background: a dark grey, not black, so that black drawing (an outline) still shows.
const kDarkPageRgb = "48,52,58";
const kDarkPage = `rgb(${kDarkPageRgb})`;
const kNetPixel = ((0xff << 24) | (kNetRgb[2] << 16) | (kNetRgb[1] << 8) | kNetRgb[0]) >>> 0;
const kNetMatchesShown = 12;   // names the search box lists at most
const kHitsShown = 6;          // of what a click hits, the list names at most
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

const fitButton = element("button", { type: "button", title: "Fit the board (F; the sheet: Home)",
  text: "全体 Fit" });
const zoomIn = element("button", { type: "button", title: "Zoom in (+)", text: "+" });
const zoomOut = element("button", { type: "button", title: "Zoom out (-)", text: "−" });
const mirrorButton = element("button", { type: "button", "aria-pressed": "false",
  title: "Mirror the view, bottom side (B)", text: "裏面 Mirror" });
const measureButton = element("button", { type: "button", "aria-pressed": "false",
  title: "Measure: click two points (M)", text: "測定 Measure" });
const unitButton = element("button", { type: "button", title: "Millimetres or mils (U)", text: "mm" });
const darkButton = element("button", { type: "button", "aria-pressed": "false",
  title: "Dark background (D)", text: "暗 Dark" });
const netSearch = element("input", { type: "search", id: "net-search", autocomplete: "off",
  placeholder: "ネット検索 Find a net (/)", "aria-label": "Find a net by name",
  "aria-controls": "net-matches" });
const netMatches = element("ul", { id: "net-matches", role: "listbox", hidden: "" });
const tools = element("div", { id: "tools", role: "toolbar" },
  fitButton, " ", zoomIn, " ", zoomOut, " ", mirrorButton, " ", measureButton, " ", unitButton, " ",
  darkButton, " ",
  element("span", { id: "net-find" }, netSearch, netMatches));

const allButton = element("button", { type: "button", text: "all" });
const noneButton = element("button", { type: "button", text: "none" });
const panel = element("nav", { id: "panel", "aria-label": "Layers" },
  element("div", {}, allButton, " ", noneButton));

const helpTable = element("table", {});
const help = element("div", { id: "help", role: "dialog", "aria-label": "Keys", hidden: "" },
  element("h2", { text: "キー Keys" }), helpTable,
  element("p", { text: "? or Esc closes this." }));
const hitList = element("ul", { id: "hits", "aria-label": "What the click hit", hidden: "" });
const canvas = element("canvas", { tabindex: "0", "aria-label": "Board" });
const board = element("div", { id: "board" }, canvas, hitList, help);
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
// A comparison opens on what changed: the layers of no change (most of a board's, as a rule)
// are neither drawn nor listed until the panel's switch shows them.
let unchangedShown = false;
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
  const unchanged = diff.layers.filter((layer) => layer.added + layer.removed + layer.reassigned === 0);
  if (unchanged.length > 0) {
    const box = element("input", { type: "checkbox" });
    box.addEventListener("change", () => showUnchanged(box.checked));
    panel.append(element("label", { id: "diff-unchanged", title: "Draw and list the layers of no change" },
      box, element("span", { text: `変更なしの層 unchanged layers (${unchanged.length})` })));
  }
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
const boxes = rows.map((row, i) => {
  const box = element("input", { type: "checkbox" });
  box.checked = true;
  row.on = true;
  box.addEventListener("change", () => { row.on = box.checked; showRows(); });
  const label = element("label", { title: "Alt-click: this alone" }, box);
  label.addEventListener("click", (e) => {
    if (!e.altKey) return;
    e.preventDefault();
    showAlone(i);
  });
  if (row.counts) {
    if (row.changed) label.classList.add("changed");
    else label.hidden = true;  // until unchanged layers are shown
    row.label = label;
    label.append(element("span", { text: row.name }), row.counts);
  } else {
    row.groups[0].swatch = element("span", { class: "swatch" });
    label.append(row.groups[0].swatch, element("span", { text: row.name }));
  }
  panel.append(label);
  return box;
});
// A group is shown when its row is on and, in a comparison, its layer changed or unchanged
// layers are shown, and a side it belongs to is.
const listed = (row) => !row.counts || row.changed || unchangedShown;
function applyRows() {
  for (const row of rows) {
    for (const g of row.groups) {
      g.visible = row.on && listed(row) && (!g.sides || g.sides.some((side) => sides[side]));
    }
  }
}
function showRows() {
  applyRows();
  viewChanged();
}
function showUnchanged(on) {
  unchangedShown = on;
  const box = document.querySelector("#diff-unchanged input");
  if (box) box.checked = on;
  for (const row of rows) if (row.label && !row.changed) row.label.hidden = !on;
  showRows();
}
// A comparison's change of class `className` on `layer`, shown whatever was switched off: its
// layer's row on, and the changes when none of the sides its class belongs to is.
function showChange(layer, className) {
  const i = rows.findIndex((row) => row.name === layer);
  if (i < 0) return;
  rows[i].on = boxes[i].checked = true;
  const sidesOf = classSides[className] || [];
  if (!sidesOf.some((side) => sides[side])) {
    sides.changes = true;
    const box = document.querySelector("#diff-sides input[data-side='changes']");
    if (box) box.checked = true;
  }
  if (!rows[i].changed) showUnchanged(true);
  else showRows();
}
function showAll(on) {
  rows.forEach((row, i) => { row.on = on; boxes[i].checked = on; });
  showRows();
}
// Row `i` alone; when it is alone already, every row again.
function showAlone(i) {
  if (i >= rows.length) return;
  const alone = rows.every((row, j) => row.on === (j === i));
  rows.forEach((row, j) => { row.on = alone || j === i; boxes[j].checked = row.on; });
  showRows();
}
// The panel's n-th row as listed (0..): rows of unchanged layers are not while hidden.
function listedRow(n) {
  const at = rows.map((row, i) => (listed(row) ? i : -1)).filter((i) => i >= 0);
  return n < at.length ? at[n] : rows.length;
}
applyRows();
allButton.addEventListener("click", () => showAll(true));
noneButton.addEventListener("click", () => showAll(false));
