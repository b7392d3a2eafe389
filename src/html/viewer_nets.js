// The net list: every net of the design with its elements and the layers they lie on, sorted by
// name or by elements, filtered by the search box; a click on one picks it and zooms to it. Part
// of the viewer's script (see viewer_page.js).

const kNetRowsShown = 300;  // rows the list holds at most; the rest are told as a count

let netOrder = { key: "name", descending: false };
const netListBody = element("tbody", {});
const netListCount = element("small", {});
function sortButton(key, text, title) {
  const button = element("button", { type: "button", "data-sort": key, title, text });
  button.addEventListener("click", () => {
    // The same column again turns the order round; another starts with the names from A, the
    // counts from the most.
    netOrder = netOrder.key === key ? { key, descending: !netOrder.descending }
      : { key, descending: key === "elements" };
    showNetList();
  });
  return button;
}
const netSortButtons = [sortButton("name", "名前 Name", "Sort by name"),
  sortButton("elements", "数 Count", "Sort by the count of elements")];
panel.append(element("section", { id: "nets", "aria-label": "Nets" },
  element("h2", {}, "ネット Nets ", netListCount),
  element("table", {},
    element("thead", {}, element("tr", {}, element("th", {}, netSortButtons[0]),
      element("th", {}, netSortButtons[1]))),
    netListBody)));

// The nets the list shows: those named, and those drawn; with the search box's text, those whose
// name holds it.
function netListRows() {
  const nets = new Set();
  netNames.forEach((name, net) => { if (net > 0 && name) nets.add(net); });
  for (const net of netCounts.keys()) nets.add(net);
  let shown = [...nets];
  if (netSearch.value !== "") {
    const found = new Set(findNets(netNames, netSearch.value));
    shown = shown.filter((net) => found.has(net));
  }
  return sortNets(shown.map((net) => ({ net, name: netNames[net] || "", elements: netCount(net),
    layers: [...(netLayers.get(net) || [])] })), netOrder.key, netOrder.descending);
}
function showNetList() {
  const rows = netListRows();
  netListCount.textContent = `${rows.length}`;
  netListBody.replaceChildren(...rows.slice(0, kNetRowsShown).map((row) => {
    // The layers under the name: the panel is narrow.
    const item = element("tr", { "data-net": String(row.net) },
      element("td", {}, element("span", { class: "name", text: netLabel(row.net) }),
        element("small", { class: "layers", text: row.layers.join(" ") })),
      element("td", { class: "count", text: String(row.elements) }));
    item.addEventListener("click", () => {
      netSearch.value = netNames[row.net] || "";
      netMatches.hidden = true;
      pickNet(row.net);
      zoomToNet();
    });
    return item;
  }));
  if (rows.length > kNetRowsShown) {
    netListBody.append(element("tr", { class: "more" },
      element("td", { colspan: "2", text: `… ${rows.length - kNetRowsShown} more: find them by name` })));
  }
  for (const button of netSortButtons) {
    const sorted = button.dataset.sort === netOrder.key;
    button.parentElement.setAttribute("aria-sort",
      sorted ? (netOrder.descending ? "descending" : "ascending") : "none");
  }
  markPickedNet();
}
// The picked net's row stands out.
function markPickedNet() {
  for (const item of netListBody.querySelectorAll("tr[data-net]")) {
    item.setAttribute("aria-selected", String(Number(item.dataset.net) === pickedNet));
  }
}
netSearch.addEventListener("input", showNetList);
