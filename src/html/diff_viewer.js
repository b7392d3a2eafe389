// A comparison's page only (laytint-diff --format html), after the viewer's own script: goes
// from one change to the next. N and P (or the panel's two buttons) bring the next or the
// previous cluster of the change list into the middle of the view, its ring filling part of
// it, and tell its number, layer, class and nets in the status line. The clusters come with the
// page's facts (#laytint-plot: diff.clusters, each its ring's centre and radius in page
// points), in the change list's order; the view moves through what the viewer offers scripts
// (window.laytintViewer).
"use strict";

(function () {
  const kRingShare = 0.6;        // of the view's shorter side, the ring's diameter
  const kClosestPxPerPt = 40;    // no closer than this, however small the change
  const kSeparator = "    ";     // between the viewer's texts of the status line and ours

  const plot = JSON.parse(document.getElementById("laytint-plot").textContent);
  const clusters = (plot.diff && plot.diff.clusters) || [];
  const viewer = window.laytintViewer;
  const panel = document.getElementById("panel");
  const status = document.getElementById("status");
  const board = document.getElementById("board");
  if (!viewer || !panel || !status || !board) return;

  let at = -1;          // the cluster shown; -1: none yet
  let told = "";        // what the status line tells of it
  function button(text, title, step) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = text;
    b.title = title;
    b.disabled = clusters.length === 0;
    b.addEventListener("click", () => go(step));
    return b;
  }
  const row = document.createElement("div");
  row.id = "diff-steps";
  row.style.marginBottom = "0.5rem";
  row.append(button("◀ 前 Previous", "The previous change (P)", -1), " ",
    button("次 Next ▶", "The next change (N)", 1));
  panel.insertBefore(row, document.getElementById("diff-sides") || null);

  // The viewer writes the status line anew as the cursor moves: the cluster's text stays at its
  // end until another is shown.
  function tell() {
    if (!told) return;
    const text = status.textContent.trim();
    if (text.endsWith(told)) return;
    status.textContent = text ? text + kSeparator + told : told;
  }
  new MutationObserver(tell).observe(status, { childList: true, characterData: true, subtree: true });

  function go(step) {
    if (clusters.length === 0) return;
    at = at < 0 ? (step > 0 ? 0 : clusters.length - 1) : (at + step + clusters.length) % clusters.length;
    const c = clusters[at];
    viewer.showChange(c.layer, c.class);
    const w = board.clientWidth, h = board.clientHeight;
    const zoom = Math.min(kClosestPxPerPt, (kRingShare * Math.min(w, h)) / (2 * c.radiusPt));
    const page = plot.page;
    const x = viewer.view().mirrored ? page.width - c.at[0] : c.at[0];
    viewer.setView(zoom, w / 2 - zoom * x, h / 2 - zoom * (page.height - c.at[1]));
    told = `変更 change ${c.number} of ${clusters.length}: ${c.layer} ${c.class}, ${c.elements} ` +
      `element${c.elements === 1 ? "" : "s"}, nets ${c.nets}`;
    status.textContent = "";
    tell();
  }

  document.addEventListener("keydown", (e) => {
    if (e.target instanceof HTMLInputElement && e.target.type !== "checkbox") return;
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    const step = { n: 1, N: 1, p: -1, P: -1 }[e.key];
    if (!step) return;
    e.preventDefault();
    go(step);
  });

  viewer.addHelp("N / P", "変更 the next / the previous change");
  viewer.clusters = () => clusters.slice();
  viewer.shownCluster = () => (at < 0 ? null : clusters[at].number);
})();
