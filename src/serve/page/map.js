// The live map: the server's map drawn with d3 (Debian's 5.16, whose handlers read
// d3.event), with pan and zoom, a search that centres a sector, a sector's report on a
// click, the route between two sectors, and a new drawing whenever the server says the
// database changed. Every text from the map goes in as text (textContent), never as markup.
"use strict";

// Port classes 0 to 9, as the map picture fills them: distinct for the common kinds of
// colour blindness, none of them the route's colour.
const kClassFills = ["#F0E442", "#56B4E9", "#009E73", "#E69F00", "#0072B2",
                     "#CC79A7", "#882255", "#999933", "#44AA99", "#AA4499"];
const kNoPortFill = "#FFFFFF";
const kRadius = 6;
const kFrontierRadius = 4;

const state = {
  map: null,          // the server's last answer
  at: new Map(),      // sector -> {x, y} of every drawn sector
  version: 0,         // of the map drawn
  wanted: 0,          // the newest version the server told of
  loading: null,      // the fetch under way, so changes close together load once
  fitted: false,
  route: null,        // the last route's question, asked again when the map changes
};

const svg = d3.select("#map");
const world = svg.append("g").attr("id", "world");
const edgeLayer = world.append("path").attr("id", "edges");
const routeLayer = world.append("path").attr("id", "route-line");
const frontierLayer = world.append("g").attr("id", "frontier");
const sectorLayer = world.append("g").attr("id", "sectors");
const markLayer = world.append("g").attr("id", "marks");
const zoom = d3.zoom().scaleExtent([0.01, 40]).on("zoom", () => {
  world.attr("transform", d3.event.transform);
});
svg.call(zoom).on("dblclick.zoom", null);

function element(tag, text, className) {
  const made = document.createElement(tag);
  if (text !== undefined) made.textContent = String(text);
  if (className) made.className = className;
  return made;
}

function setStatus(text, isError) {
  const status = document.getElementById("status");
  status.textContent = text;
  status.classList.toggle("error", Boolean(isError));
}

function fillOf(sector) {
  if (sector.class === null || sector.class === undefined) return kNoPortFill;
  return kClassFills[sector.class] || kNoPortFill;
}

function has(sector) {
  return typeof sector.x === "number" && typeof sector.y === "number";
}

// Every warp as one segment of one path: a large map draws far faster so than as an
// element per warp. A pair of warps both ways is one segment.
function edgePath(map) {
  const parts = [];
  for (const sector of map.sectors) {
    const from = state.at.get(sector.sector);
    if (!from) continue;
    for (const warp of sector.warps) {
      const to = state.at.get(warp);
      if (!to) continue;
      const back = map.bySector.get(warp);
      if (back && back.state === "complete" && warp < sector.sector && back.warps.includes(sector.sector)) continue;
      parts.push("M" + from.x + "," + from.y + "L" + to.x + "," + to.y);
    }
  }
  return parts.join("");
}

function drawMarks() {
  const marks = [];
  const current = state.map && state.map.current;
  if (current && state.at.has(current)) marks.push({sector: current, kind: "current", r: kRadius + 5});
  if (state.found && state.at.has(state.found)) marks.push({sector: state.found, kind: "found", r: kRadius + 9});
  markLayer.selectAll("circle").data(marks, (d) => d.kind)
    .join("circle")
    .attr("class", (d) => d.kind)
    .attr("r", (d) => d.r)
    .attr("cx", (d) => state.at.get(d.sector).x)
    .attr("cy", (d) => state.at.get(d.sector).y);
}

function statusText() {
  const map = state.map;
  return map.sectors.length + " sectors known, " + map.frontier.length + " on the frontier, of " +
         map.sectorCount;
}

function draw(map) {
  map.bySector = new Map(map.sectors.map((s) => [s.sector, s]));
  state.at = new Map();
  for (const s of map.sectors.concat(map.frontier)) if (has(s)) state.at.set(s.sector, {x: s.x, y: s.y});
  state.map = map;
  edgeLayer.attr("d", edgePath(map));
  sectorLayer.selectAll("circle").data(map.sectors.filter(has), (d) => d.sector)
    .join("circle")
    .attr("class", (d) => "sector " + d.state)
    .attr("data-sector", (d) => d.sector)
    .attr("r", kRadius)
    .attr("cx", (d) => d.x)
    .attr("cy", (d) => d.y)
    .attr("fill", fillOf);
  frontierLayer.selectAll("circle").data(map.frontier.filter(has), (d) => d.sector)
    .join("circle")
    .attr("class", "frontier")
    .attr("data-sector", (d) => d.sector)
    .attr("r", kFrontierRadius)
    .attr("cx", (d) => d.x)
    .attr("cy", (d) => d.y);
  drawMarks();
  if (!state.fitted && state.at.size > 0) fit();
  setStatus(statusText());
  document.body.dataset.version = String(map.version);
}

function view() {
  const box = svg.node().getBoundingClientRect();
  return {width: box.width, height: box.height};
}

// The whole map in view.
function fit() {
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  for (const p of state.at.values()) {
    x0 = Math.min(x0, p.x); y0 = Math.min(y0, p.y);
    x1 = Math.max(x1, p.x); y1 = Math.max(y1, p.y);
  }
  const {width, height} = view();
  const scale = Math.min(4, 0.9 / Math.max((x1 - x0 + 2 * kRadius) / width, (y1 - y0 + 2 * kRadius) / height));
  svg.call(zoom.transform, d3.zoomIdentity.translate(width / 2, height / 2).scale(scale)
    .translate(-(x0 + x1) / 2, -(y0 + y1) / 2));
  state.fitted = true;
}

function centre(sector) {
  const at = state.at.get(sector);
  if (!at) {
    setStatus("Sector " + sector + " is not on the map", true);
    return false;
  }
  const {width, height} = view();
  const scale = Math.max(d3.zoomTransform(svg.node()).k, 2);
  svg.call(zoom.transform, d3.zoomIdentity.translate(width / 2, height / 2).scale(scale).translate(-at.x, -at.y));
  state.found = sector;
  drawMarks();
  return true;
}

function listText(sectors) {
  return sectors.length ? sectors.join(" - ") : "none known";
}

function portText(report) {
  if (report.class === null) return report.name ? report.name + ", class not known" : "none known";
  return (report.name || "unnamed") + ", class " + report.class;
}

function productText(product) {
  if (!product) return "no report";
  return (product.buying ? "buying " : "selling ") + product.quantity + " (" + product.percent + "%)";
}

function laterRows(later) {
  const rows = [];
  if (later.beacon) rows.push(["Beacon", later.beacon]);
  if (later.pattern) rows.push(["Pattern", later.pattern + (later.stardock ? ", StarDock" : "")]);
  const names = {fuelOre: "Fuel Ore", organics: "Organics", equipment: "Equipment"};
  for (const key of Object.keys(names)) {
    if (later.report && later.report[key]) rows.push([names[key], productText(later.report[key])]);
  }
  if (later.plottedWarps && later.plottedWarps.length) rows.push(["Plotted warps", listText(later.plottedWarps)]);
  for (const line of later.lines || []) rows.push([line.key, line.text]);
  if (later.density) {
    rows.push(["Density", later.density.density + ", " + later.density.warps + " warps, NavHaz " +
               later.density.navHaz + "%" + (later.density.anomaly ? ", anomaly" : "")]);
  }
  if (later.seen) {
    rows.push(["Last report", later.seen.log + " line " + later.seen.line +
               (later.seen.gameTime ? " at " + later.seen.gameTime : "")]);
  }
  return rows;
}

function showReport(report) {
  const section = document.getElementById("report");
  section.replaceChildren();
  section.append(element("h2", "Sector " + report.sector));
  const list = element("dl");
  const rows = [["State", report.state], ["Port", portText(report)], ["Warps out", listText(report.warpsOut)],
                ["Warps in", listText(report.warpsIn)]];
  if (report.later) rows.push(...laterRows(report.later));
  for (const [key, value] of rows) list.append(element("dt", key), element("dd", value));
  section.append(list);
}

async function fetchJson(url) {
  const response = await fetch(url, {cache: "no-store"});
  const body = await response.json();
  if (!response.ok) throw new Error(body.error || response.statusText);
  return body;
}

async function askReport(sector) {
  try {
    showReport(await fetchJson("/api/sector/" + sector));
  } catch (error) {
    const section = document.getElementById("report");
    section.replaceChildren(element("p", error.message, "error"));
  }
}

function drawRoute(path) {
  const points = path.map((s) => state.at.get(s)).filter(Boolean);
  routeLayer.attr("d", points.length > 1 ? "M" + points.map((p) => p.x + "," + p.y).join("L") : null);
}

async function askRoute() {
  const from = document.getElementById("route-from").value.trim();
  const to = document.getElementById("route-to").value.trim();
  const avoid = document.getElementById("route-avoid").value.trim();
  const section = document.getElementById("route-answer");
  if (!from || !to) {
    section.replaceChildren(element("p", "Give the route's two sectors", "error"));
    return;
  }
  state.route = {from, to, avoid};
  const query = new URLSearchParams({from, to, avoid});
  try {
    const answer = await fetchJson("/api/route?" + query.toString());
    section.replaceChildren(element("h2", "Route"));
    if (answer.hops === null) {
      section.append(element("p", "no known path from " + answer.from + " to " + answer.to, "route-text"));
      drawRoute([]);
    } else {
      section.append(element("p", answer.text, "route-text"));
      drawRoute(answer.paths[0]);
    }
    if (answer.avoid) section.append(element("p", "avoiding " + answer.avoid, "hint"));
  } catch (error) {
    section.replaceChildren(element("p", error.message, "error"));
    drawRoute([]);
  }
}

function clearRoute() {
  state.route = null;
  for (const id of ["route-from", "route-to"]) document.getElementById(id).value = "";
  document.getElementById("route-answer").replaceChildren();
  drawRoute([]);
}

// A click shows the sector's report; the first click also starts a route there, and the
// second ends it, asking for the route between them.
function clicked() {
  const target = d3.event.target;
  if (!target.hasAttribute || !target.hasAttribute("data-sector")) return;
  const sector = Number(target.getAttribute("data-sector"));
  askReport(sector);
  const from = document.getElementById("route-from");
  const to = document.getElementById("route-to");
  if (from.value && !to.value && from.value !== String(sector)) {
    to.value = String(sector);
    askRoute();
  } else {
    clearRoute();
    from.value = String(sector);
  }
}

// Loads the map until the one drawn is the newest the server told of.
async function load() {
  if (state.loading) return state.loading;
  state.loading = (async () => {
    do {
      try {
        const map = await fetchJson("/api/map");
        state.version = map.version;
        draw(map);
        if (state.route) await askRoute();
      } catch (error) {
        setStatus("The map could not be read: " + error.message, true);
        break;
      }
    } while (state.wanted > state.version);
    state.loading = null;
  })();
  return state.loading;
}

function legend() {
  const section = document.getElementById("legend");
  section.append(element("h2", "Legend"));
  const list = element("ul");
  const entry = (text, fill, kind) => {
    const swatch = element("span", undefined, "swatch" + (kind ? " " + kind : ""));
    if (fill) swatch.style.background = fill;
    const item = element("li");
    item.append(swatch, element("span", text));
    list.append(item);
  };
  kClassFills.forEach((fill, c) => entry("port class " + c, fill));
  entry("no port", kNoPortFill);
  entry("seen only (warps not known)", kNoPortFill, "seen");
  entry("frontier (never seen)", null, "frontier");
  entry("current sector", null, "current");
  entry("route", null, "route");
  section.append(list);
}

function listen() {
  const events = new EventSource("/api/events");
  events.addEventListener("map", (event) => {
    state.wanted = Math.max(state.wanted, JSON.parse(event.data).version);
    if (state.wanted > state.version) load();
  });
  // A stream refused (too many pages open) is closed for good; a dropped one is retried.
  events.onerror = () => setStatus(events.readyState === EventSource.CLOSED
    ? "Not kept current: too many pages are open on this map; close one and reload"
    : "Not connected to the server; trying again", true);
  events.onopen = () => { if (state.map) setStatus(statusText()); };
}

sectorLayer.on("click", clicked);
frontierLayer.on("click", clicked);
document.getElementById("search").addEventListener("submit", (event) => {
  event.preventDefault();
  const sector = Number(document.getElementById("search-sector").value.trim());
  if (Number.isInteger(sector) && sector > 0) {
    if (centre(sector)) askReport(sector);
  } else {
    setStatus("Give a sector number", true);
  }
});
document.getElementById("route").addEventListener("submit", (event) => {
  event.preventDefault();
  askRoute();
});
document.getElementById("route-clear").addEventListener("click", clearRoute);
legend();
load().then(() => {
  // The first drawing is on the screen once the next frame is.
  requestAnimationFrame(() => setTimeout(() => {
    document.body.dataset.drawnMs = String(Math.round(performance.now()));
  }, 0));
});
listen();
