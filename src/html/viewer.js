// The board viewer: draws the plot embedded in this page (element #laytint-plot, written by
// laytint-plot --format html) on a canvas, and lets the reader switch groups (layers, holes,
// density map, page marks) on and off, zoom, pan, mirror the view and measure.
//
// The plot's numbers are page points, as the PDF of the same plot writes them (origin bottom
// left, y up). The view maps them to the canvas: screen x = tx + zoom * x (mirrored: the page's
// width less x), screen y = ty + zoom * (page height - y), in CSS pixels.
"use strict";

(function () {
  const Op = { Colour: 0, Line: 1, Circle: 2, Rectangle: 3, Polygon: 4, Text: 5 };
  // Numbers each operation takes (a polygon takes 4 more + 2 a corner).
  const kNumbers = [3, 5, 11, 4, 4, 3];
  const kZoomStep = 1.25;        // one press of + or -, one notch of the wheel
  const kPanStepPx = 60;         // one press of an arrow key
  const kClickSlopPx = 4;        // a press that moves less than this is a click
  const kFitMarginPx = 12;
  const kTextFont = "'Noto Serif CJK JP', 'Noto Sans CJK JP', 'IPAMincho', 'MS Mincho', serif";

  const plot = JSON.parse(document.getElementById("laytint-plot").textContent);
  const page = plot.page;

  function decode(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // The groups in drawing order, each with its operations, numbers (little-endian float32, as
  // every browser's typed arrays read them) and texts.
  const groups = plot.groups.map((g) => {
    const ops = decode(g.ops);
    const raw = decode(g.numbers);
    const numbers = new Float32Array(raw.buffer, 0, raw.byteLength / 4);
    let swatch = "rgb(0,0,0)";
    if (ops.length > 0 && ops[0] === Op.Colour) {
      swatch = `rgb(${numbers[0]},${numbers[1]},${numbers[2]})`;
    }
    return { name: g.name, ops, numbers, texts: g.texts, swatch, visible: true };
  });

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

  const fitButton = element("button", { type: "button", title: "Fit the board (F)", text: "全体 Fit" });
  const zoomIn = element("button", { type: "button", title: "Zoom in (+)", text: "+" });
  const zoomOut = element("button", { type: "button", title: "Zoom out (-)", text: "−" });
  const mirrorButton = element("button", { type: "button", "aria-pressed": "false",
    title: "Mirror the view, bottom side (B)", text: "裏面 Mirror" });
  const measureButton = element("button", { type: "button", "aria-pressed": "false",
    title: "Measure: click two points (M)", text: "測定 Measure" });
  const tools = element("div", { id: "tools", role: "toolbar" },
    fitButton, " ", zoomIn, " ", zoomOut, " ", mirrorButton, " ", measureButton);

  const allButton = element("button", { type: "button", text: "all" });
  const noneButton = element("button", { type: "button", text: "none" });
  const panel = element("nav", { id: "panel", "aria-label": "Layers" },
    element("div", {}, allButton, " ", noneButton));
  const boxes = groups.map((g, i) => {
    const box = element("input", { type: "checkbox", "data-group": String(i) });
    box.checked = true;
    box.addEventListener("change", () => { g.visible = box.checked; requestDraw(); });
    panel.append(element("label", {}, box,
      element("span", { class: "swatch", style: `background:${g.swatch}` }),
      element("span", { text: g.name })));
    return box;
  });
  function showAll(on) {
    groups.forEach((g, i) => { g.visible = on; boxes[i].checked = on; });
    requestDraw();
  }
  allButton.addEventListener("click", () => showAll(true));
  noneButton.addEventListener("click", () => showAll(false));

  const canvas = element("canvas", { tabindex: "0", "aria-label": "Board" });
  const board = element("div", { id: "board" }, canvas);
  const status = element("div", { id: "status", role: "status", text: " " });
  document.body.append(header, tools, panel, board, status);

  // ---- the view ------------------------------------------------------------------------------
  const view = { zoom: 1, tx: 0, ty: 0, mirrored: false };
  let measuring = false;
  let measure = [];  // page points of the measure's clicks (one or two)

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

  function fit() {
    const w = board.clientWidth, h = board.clientHeight;
    view.zoom = Math.min((w - 2 * kFitMarginPx) / page.width, (h - 2 * kFitMarginPx) / page.height);
    // Whole pixels, so that the page's edges fall on pixel edges.
    view.tx = Math.round((w - view.zoom * page.width) / 2);
    view.ty = Math.round((h - view.zoom * page.height) / 2);
    requestDraw();
  }
  function zoomAround(sx, sy, factor) {
    view.tx = sx - (sx - view.tx) * factor;
    view.ty = sy - (sy - view.ty) * factor;
    view.zoom *= factor;
    requestDraw();
  }
  function pan(dx, dy) {
    view.tx += dx;
    view.ty += dy;
    requestDraw();
  }

  // ---- drawing -------------------------------------------------------------------------------
  let drawPending = false;
  let lastFrameMs = 0;
  function requestDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(() => { drawPending = false; draw(); });
  }

  function drawGroup(ctx, g, minWidth) {
    const { ops, numbers, texts } = g;
    let at = 0, text = 0;
    let colour = "rgb(0,0,0)";
    // Runs of one kind in one colour and width are one path, stroked or filled once.
    let run = -1, runWidth = 0;
    const finish = () => {
      if (run === Op.Line || run === Op.Circle) {
        ctx.lineWidth = Math.max(runWidth, minWidth);
        ctx.stroke();
      } else if (run === Op.Rectangle) {
        ctx.fill();
      }
      run = -1;
    };
    const begin = (kind, width) => {
      if (run === kind && runWidth === width) return;
      finish();
      run = kind;
      runWidth = width;
      ctx.strokeStyle = colour;
      ctx.fillStyle = colour;
      ctx.beginPath();
    };
    for (let i = 0; i < ops.length; ++i) {
      const n = numbers;
      switch (ops[i]) {
        case Op.Colour: {
          const c = `rgb(${n[at]},${n[at + 1]},${n[at + 2]})`;
          if (c !== colour) { finish(); colour = c; }
          at += 3;
          break;
        }
        case Op.Line:
          begin(Op.Line, n[at + 4]);
          ctx.moveTo(n[at], n[at + 1]);
          ctx.lineTo(n[at + 2], n[at + 3]);
          at += 5;
          break;
        case Op.Circle: {
          begin(Op.Circle, n[at + 10]);
          const x = (k) => n[at + k], y = (k) => n[at + 5 + k];
          // The four quarters the PDF strokes, from angle 0 through the top, left and bottom.
          ctx.moveTo(x(2), y(0));
          ctx.bezierCurveTo(x(2), y(1), x(1), y(2), x(0), y(2));
          ctx.moveTo(x(0), y(2));
          ctx.bezierCurveTo(x(3), y(2), x(4), y(1), x(4), y(0));
          ctx.moveTo(x(4), y(0));
          ctx.bezierCurveTo(x(4), y(3), x(3), y(4), x(0), y(4));
          ctx.moveTo(x(0), y(4));
          ctx.bezierCurveTo(x(1), y(4), x(2), y(3), x(2), y(0));
          at += 11;
          break;
        }
        case Op.Rectangle: {
          begin(Op.Rectangle, 0);
          const l = n[at], b = n[at + 1], r = n[at + 2], t = n[at + 3];
          ctx.moveTo(l, b); ctx.lineTo(r, b); ctx.lineTo(r, t); ctx.lineTo(l, t); ctx.closePath();
          at += 4;
          break;
        }
        case Op.Polygon: {
          finish();
          const corners = n[at];
          ctx.fillStyle = `rgb(${n[at + 1]},${n[at + 2]},${n[at + 3]})`;
          ctx.beginPath();
          for (let k = 0; k < corners; ++k) {
            const px = n[at + 4 + 2 * k], py = n[at + 5 + 2 * k];
            if (k === 0) ctx.moveTo(px, py); else ctx.lineTo(px, py);
          }
          ctx.closePath();
          ctx.fill();
          at += 4 + 2 * corners;
          break;
        }
        case Op.Text: {
          finish();
          ctx.save();
          ctx.translate(n[at], n[at + 1]);
          // Upright and readable whichever way the view is turned.
          ctx.scale(view.mirrored ? -1 : 1, -1);
          ctx.fillStyle = "rgb(0,0,0)";
          ctx.font = `${n[at + 2]}px ${kTextFont}`;
          ctx.fillText(texts[text++], 0, 0);
          ctx.restore();
          at += 3;
          break;
        }
        default:
          throw new Error(`unknown drawing operation ${ops[i]}`);
      }
    }
    finish();
  }

  function draw() {
    const started = performance.now();
    const dpr = window.devicePixelRatio || 1;
    const w = board.clientWidth, h = board.clientHeight;
    if (canvas.width !== Math.round(w * dpr) || canvas.height !== Math.round(h * dpr)) {
      canvas.width = Math.round(w * dpr);
      canvas.height = Math.round(h * dpr);
    }
    const ctx = canvas.getContext("2d");
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    // Page coordinates straight onto the canvas, y up, mirrored when asked.
    const m = view.mirrored ? -1 : 1;
    const a = dpr * view.zoom;
    ctx.setTransform(m * a, 0, 0, -a, dpr * (view.tx + (view.mirrored ? view.zoom * page.width : 0)),
                     dpr * (view.ty + view.zoom * page.height));
    ctx.fillStyle = "#fff";
    ctx.fillRect(0, 0, page.width, page.height);
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    // A stroke is at least one device pixel wide, as PDF readers draw the thinnest lines.
    const pixel = 1 / a;
    for (const g of groups) if (g.visible) drawGroup(ctx, g, pixel);
    drawMeasure(ctx, pixel);
    lastFrameMs = performance.now() - started;
  }

  function drawMeasure(ctx, pixel) {
    if (measure.length === 0) return;
    ctx.strokeStyle = "rgb(255,0,160)";
    ctx.fillStyle = "rgb(255,0,160)";
    ctx.lineWidth = 2 * pixel;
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

  // ---- the status line -----------------------------------------------------------------------
  const mm = (v) => v.toFixed(2);
  let cursorText = " ", measureText = "";
  function showStatus() { status.textContent = measureText ? `${cursorText}    ${measureText}` : cursorText; }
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
    requestDraw();
  }
  function setMeasuring(on) {
    measuring = on;
    measureButton.setAttribute("aria-pressed", String(on));
    board.classList.toggle("measuring", on);
    if (!on) { measure = []; measureText = ""; showStatus(); requestDraw(); }
  }
  function setMirrored(on) {
    // Mirrored about the page's middle, so that the board stays where it was on the screen.
    const centre = board.clientWidth / 2;
    const [cx] = toPage(centre, 0);
    view.mirrored = on;
    const [sx] = toScreen(cx, 0);
    view.tx += centre - sx;
    mirrorButton.setAttribute("aria-pressed", String(on));
    requestDraw();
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
    if (press && !press.moved && pointers.size === 0 && e.type === "pointerup" && measuring) {
      measureClick(...press.at);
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
      "Escape": () => setMeasuring(false),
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
  window.addEventListener("resize", requestDraw);

  // What scripts driving the page (tests, benchmarks) read and set.
  window.laytintViewer = {
    view: () => ({ ...view }),
    setView: (zoom, tx, ty) => { Object.assign(view, { zoom, tx, ty }); draw(); },
    groups: () => groups.map((g) => ({ name: g.name, visible: g.visible, swatch: g.swatch })),
    toScreen, toPage, toDesignMm,
    drawNow: () => { draw(); return lastFrameMs; },
    lastFrameMs: () => lastFrameMs,
    firstFrameAt: () => firstFrameAt,
    fit, zoomBy: (factor) => zoomAround(board.clientWidth / 2, board.clientHeight / 2, factor),
    panBy: pan,
  };

  fit();
  draw();
  const firstFrameAt = performance.now();
  showStatus();
})();
