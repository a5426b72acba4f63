// The QIV-72 remote in the browser: the unit's state from its live socket,
// every setting of the running function as a native control, and the
// header's commands, all through qiv72ctl serve's API and nothing else;
// on wider screens the unit's front panel (panel.js).

import { createPanelView } from "/panel.js";

const TEXT = {
  en: {
    unit: "Unit", tools: "Commands", changed: "changed", viewOnly: "view only",
    undo: "Undo", redo: "Redo", compare: "A/B", store: "Store", recall: "Recall", boot: "Boot",
    download: "Download", load: "Load", help: "Help",
    storeTitle: "Store the setup", recallTitle: "Recall a memory", bootTitle: "Boot a function",
    memory: "Memory", name: "Name", function: "Function", cancel: "Cancel",
    recallWarning: "The unit switches to this memory at once: the audio follows.",
    bootWarning: "The unit restarts in this function: the audio stops while it boots.",
    loadFailed: "The setup file was not loaded",
    online: "ONLINE", offline: "OFFLINE", reconnecting: "reconnecting", connecting: "connecting",
    noFunction: "no function", line: "line", loaded: "Setup loaded",
    memoryShort: "M", gain: "Gain", correlation: "Corr",
    panelView: "Panel", controlsView: "Controls", ok: "OK",
    sections: {},
  },
  de: {
    unit: "Gerät", tools: "Befehle", changed: "geändert", viewOnly: "nur ansehen",
    undo: "Rückgängig", redo: "Wiederholen", compare: "A/B", store: "Speichern", recall: "Aufrufen",
    boot: "Funktion wechseln",
    download: "Download", load: "Laden", help: "Hilfe",
    storeTitle: "Setup speichern", recallTitle: "Setup aufrufen", bootTitle: "Funktion wechseln",
    memory: "Speicher", name: "Name", function: "Funktion", cancel: "Abbrechen",
    recallWarning: "Das Gerät wechselt sofort zu diesem Speicher: der Ton folgt.",
    bootWarning: "Das Gerät startet in dieser Funktion neu: der Ton setzt beim Neustart aus.",
    loadFailed: "Die Setup-Datei wurde nicht geladen",
    online: "ONLINE", offline: "OFFLINE", reconnecting: "Verbindung wird wiederhergestellt", connecting: "verbinde",
    noFunction: "keine Funktion", line: "Zeile", loaded: "Setup geladen",
    memoryShort: "M", gain: "Verst.", correlation: "Korr.",
    panelView: "Bedienfeld", controlsView: "Regler", ok: "OK",
    sections: {
      Input: "Eingang", "Low Cut": "Low Cut", Delay: "Delay", Output: "Ausgang",
      Metering: "Aussteuerung", Meter: "Anzeige", "De-esser": "De-Esser",
    },
  },
};
// The first of the browser's languages that the page speaks.
const LANG = (navigator.languages || [navigator.language || ""]).map((l) => l.slice(0, 2).toLowerCase())
  .find((l) => l in TEXT) || "en";
const T = TEXT[LANG];
const SECTION_ORDER = ["Input", "Low Cut", "Delay", "Expander", "De-esser", "NLC", "ALC", "Output", "Analyser",
  "Meter", "Metering"];
const SETUP_EXTENSION = { "Dual Mono": ".c72", Stereo: ".s72", Analyser: ".a72" };

const $ = (id) => document.getElementById(id);
const api = (unit, rest) => `/api/units/${unit}/${rest}`;

const S = {
  role: "view",
  units: [],
  unit: 1,
  unitInfo: null,       // the snapshot's unit and edit state, kept current
  settings: {},         // NAME: value as the unit holds it
  describe: {},         // NAME: {kind, min, max, step, decimals, unit, labels, section}
  builtFor: null,       // the function the controls are built for
  socket: null,
  connected: false,
  everConnected: false,
  retryMs: 250,
  nextId: 1,
  controls: new Map(),  // NAME: {render(value)}
  meters: new Map(),    // NAME: {set(value)}
  latestMeters: null,
  meterFrame: 0,
  bands: null,
  // The panel view on screens from this width up, the controls below it.
  view: innerWidth >= 700 ? "panel" : "controls",
  panelAvailable: true,
};
let panel = null;

// ---- Words ----

function translatePage() {
  document.documentElement.lang = LANG;
  for (const e of document.querySelectorAll("[data-i18n]")) e.textContent = T[e.dataset.i18n];
  for (const e of document.querySelectorAll("[data-i18n-label]")) e.setAttribute("aria-label", T[e.dataset.i18nLabel]);
  // The help of the window program, built from the same text, in the page's language.
  $("help").href = `/help/${LANG}.html`;
}

function sectionTitle(name) {
  return T.sections[name] || name;
}

function showMessage(text, isError = true) {
  const m = $("message");
  m.textContent = text;
  m.classList.toggle("error", isError);
  m.hidden = !text;
}

// ---- HTTP ----

async function request(method, path, body, type = "application/json") {
  const init = { method, headers: {} };
  if (body !== undefined) {
    init.body = typeof body === "string" ? body : JSON.stringify(body);
    init.headers["Content-Type"] = type;
  }
  const res = await fetch(path, init);
  const text = await res.text();
  let json = null;
  try { json = JSON.parse(text); } catch { /* a setup file */ }
  return { ok: res.ok, status: res.status, json, text };
}

function errorText(r) {
  return (r.json && r.json.error) || `HTTP ${r.status}`;
}

// ---- The live socket ----

function connect() {
  if (S.socket) return;
  const proto = location.protocol === "https:" ? "wss:" : "ws:";
  const ws = new WebSocket(`${proto}//${location.host}${api(S.unit, "live")}`);
  S.socket = ws;
  renderLink();
  ws.onopen = () => { S.retryMs = 250; };
  ws.onmessage = (e) => {
    let m;
    try { m = JSON.parse(e.data); } catch { return; }
    if (m.type === "snapshot") onSnapshot(m);
    else if (m.type === "state") onState(m);
    else if (m.type === "meters") onMeters(m);
    else if (m.type === "error") { showMessage(`${m.status}: ${m.error}`); renderAllSettings(); }
  };
  ws.onclose = () => {
    if (S.socket !== ws) return;
    // Edits not yet answered are not sent again: the snapshot after the
    // reconnect shows whatever the unit took.
    S.socket = null;
    S.connected = false;
    renderLink();
    renderEnabled();
    setTimeout(connect, S.retryMs);
    S.retryMs = Math.min(S.retryMs * 2, 4000);
  };
}

// A tablet waking from sleep or a phone back on Wi-Fi tries at once.
function reconnectNow() {
  if (!S.socket) { S.retryMs = 250; connect(); }
}

function send(message) {
  if (!S.connected || S.role !== "control") return false;
  message.id = S.nextId++;
  S.socket.send(JSON.stringify(message));
  return true;
}

function dropSocket() {
  const ws = S.socket;
  if (!ws) return;
  S.socket = null;
  S.connected = false;
  ws.onclose = null;
  ws.close();
}

async function onSnapshot(m) {
  const { type, frame, settings, ...unit } = m;
  S.unitInfo = unit;
  S.settings = settings || {};
  if (S.builtFor !== unit.function) {
    const d = await request("GET", api(S.unit, "settings?describe=1"));
    if (!d.ok) { showMessage(errorText(d)); return; }
    S.describe = d.json;
    buildControls(unit.function);
  }
  renderView();
  S.connected = true;
  S.everConnected = true;
  renderHeader();
  renderAllSettings();
  renderEnabled();
  if (S.view === "panel") loadPanel();
}

// The panel's pixels anew; a server without the panel bitmaps leaves the
// controls view only.
function loadPanel() {
  if (!S.panelAvailable) return;
  panel.load().then((has) => {
    if (has) return;
    S.panelAvailable = false;
    renderView();
  });
}

function onState(m) {
  if (!S.unitInfo) return;
  for (const k of ["online", "currentMemory", "memories", "unsaved", "canUndo", "canRedo", "compare"])
    if (k in m) S.unitInfo[k] = m[k];
  if (m.settings) {
    Object.assign(S.settings, m.settings);
    for (const [name, value] of Object.entries(m.settings)) S.controls.get(name)?.render(value);
    panel.onSettings(Object.keys(m.settings));
  }
  renderHeader();
  renderEnabled();
}

function onMeters(m) {
  S.latestMeters = m.meters;
  S.bands = m.bands || null;
  panel.onMeters();
  // Behind the panel view the controls' meters wait for the next message
  // after the switch.
  if (S.meterFrame || $("controls").hidden) return;
  S.meterFrame = requestAnimationFrame(() => {
    S.meterFrame = 0;
    for (const [name, value] of Object.entries(S.latestMeters || {})) meterFor(name)?.set(value);
    if (S.bands) renderBands(S.bands);
  });
}

// ---- Header ----

function renderLink() {
  const link = $("link");
  const online = S.connected && S.unitInfo && S.unitInfo.online;
  const state = !S.connected ? (S.everConnected ? "reconnecting" : "connecting") : online ? "online" : "offline";
  link.textContent = T[state];
  link.className = `badge ${state}`;
  document.body.classList.toggle("disconnected", !S.connected);
}

function memoryName(n) {
  const m = S.unitInfo?.memories?.find((x) => x.number === n);
  return m ? m.name : "";
}

function renderHeader() {
  const u = S.unitInfo;
  renderLink();
  if (!u) return;
  $("unit-label").textContent = u.name;
  $("unit-label").hidden = S.units.length > 1;
  $("function").textContent = u.function === "none" || !u.function ? T.noFunction : u.function;
  $("memory").textContent = u.currentMemory > 0 ? `${T.memoryShort}${u.currentMemory} ${memoryName(u.currentMemory)}`.trim() : "";
  $("changed").hidden = !u.unsaved;
  $("compare").hidden = !u.compare;
  $("compare").textContent = u.compare ? u.compare : "";
  $("ab").setAttribute("aria-pressed", u.compare ? "true" : "false");
  document.title = `${u.name} · QIV-72`;
}

function renderEnabled() {
  const control = S.role === "control";
  const live = control && S.connected;
  const u = S.unitInfo;
  const hasFunction = !!(u && u.function && u.function !== "none");
  $("undo").disabled = !live || !u?.canUndo;
  $("redo").disabled = !live || !u?.canRedo;
  $("ab").disabled = !live || !hasFunction;
  $("store").disabled = !live || !u?.online || !hasFunction;
  $("recall").disabled = !live || !u?.online || !hasFunction;
  $("boot").disabled = !live || !u?.online;
  $("download").disabled = !S.connected || !hasFunction;
  $("load").disabled = !live || !hasFunction;
  $("load-label").classList.toggle("disabled", !live || !hasFunction);
  $("load-label").setAttribute("aria-disabled", String(!live || !hasFunction));
  $("view-only").hidden = control;
  for (const e of document.querySelectorAll("#controls input, #controls select")) e.disabled = !live;
}

async function command(name, body) {
  showMessage("");
  const r = await request("POST", api(S.unit, name), body);
  if (!r.ok) showMessage(errorText(r));
  return r;
}

function fillMemories(select) {
  select.replaceChildren();
  for (const m of S.unitInfo?.memories || []) {
    const o = document.createElement("option");
    o.value = m.number;
    o.textContent = `${m.number}  ${m.name}`;
    select.append(o);
  }
  if (S.unitInfo?.currentMemory > 0) select.value = String(S.unitInfo.currentMemory);
}

function ask(dialog, prepare) {
  const form = dialog.querySelector("form");
  prepare(form);
  return new Promise((resolve) => {
    dialog.addEventListener("close", () => resolve(dialog.returnValue === "ok" ? form : null), { once: true });
    dialog.returnValue = "";
    dialog.showModal();
  });
}

// Panel or controls; the controls when this server draws no panel.
function renderView() {
  const showPanel = S.view === "panel" && S.panelAvailable;
  $("panel").hidden = !showPanel;
  $("controls").hidden = showPanel;
  $("view").hidden = !S.panelAvailable;
  $("view").textContent = showPanel ? T.controlsView : T.panelView;
  document.body.classList.toggle("panel-view", showPanel);
}

function wireHeader() {
  $("view").onclick = () => {
    S.view = S.view === "panel" ? "controls" : "panel";
    renderView();
    if (S.view === "panel" && S.connected) loadPanel();
  };
  $("undo").onclick = () => command("undo");
  $("redo").onclick = () => command("redo");
  $("ab").onclick = () => command("compare");
  $("store").onclick = async () => {
    const form = await ask($("store-dialog"), (f) => {
      fillMemories(f.memory);
      f.name.value = memoryName(Number(f.memory.value)) || "";
    });
    if (form) command("store", { memory: Number(form.memory.value), name: form.name.value });
  };
  $("recall").onclick = async () => {
    const form = await ask($("recall-dialog"), (f) => fillMemories(f.memory));
    if (form) command("recall", { memory: Number(form.memory.value) });
  };
  $("boot").onclick = async () => {
    const form = await ask($("boot-dialog"), (f) => { f.function.value = S.unitInfo?.function || "Dual Mono"; });
    if (form) command("boot", { function: form.function.value });
  };
  $("download").onclick = async () => {
    const r = await request("GET", api(S.unit, "setup"));
    if (!r.ok) return showMessage(errorText(r));
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([r.text], { type: "text/plain" }));
    const base = (S.unitInfo?.name || "setup").replace(/[^\w.-]+/g, "_");
    a.download = base + (SETUP_EXTENSION[S.unitInfo?.function] || ".c72");
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  };
  $("load-label").addEventListener("keydown", (e) => {
    if ((e.key === "Enter" || e.key === " ") && !$("load").disabled) { e.preventDefault(); $("load").click(); }
  });
  $("load").onchange = async () => {
    const file = $("load").files[0];
    $("load").value = "";
    if (!file) return;
    showMessage("");
    const r = await request("PUT", api(S.unit, "setup"), await file.text(), "text/plain");
    if (r.ok) return showMessage(T.loaded, false);
    $("problems-error").textContent = errorText(r);
    const list = $("problems");
    list.replaceChildren();
    for (const p of (r.json && r.json.problems) || []) {
      const li = document.createElement("li");
      li.textContent = `${T.line} ${p.line}: ${p.problem}`;
      list.append(li);
    }
    $("problems-dialog").showModal();
  };
  $("unit-picker").onchange = () => {
    S.unit = Number($("unit-picker").value);
    location.hash = `unit=${S.unit}`;
    switchUnit();
  };
}

function switchUnit() {
  dropSocket();
  S.unitInfo = null;
  S.builtFor = null;
  S.everConnected = false;
  $("controls").replaceChildren();
  S.controls.clear();
  S.meters.clear();
  panel.reset();
  connect();
}

// ---- Controls ----

function formatNumber(value, d) {
  return Number(value).toFixed(d.decimals || 0);
}

function idFor(name) {
  return "s-" + name.replace(/[^A-Za-z0-9]+/g, "-");
}

function sectionElement(name) {
  let sec = document.querySelector(`section[data-section="${CSS.escape(name)}"]`);
  if (sec) return sec;
  sec = document.createElement("section");
  sec.className = "panel-section";
  sec.dataset.section = name;
  const head = document.createElement("div");
  head.className = "section-head";
  const h = document.createElement("h2");
  h.textContent = sectionTitle(name);
  head.append(h);
  const meters = document.createElement("div");
  meters.className = "meters";
  meters.hidden = true;
  const rows = document.createElement("div");
  rows.className = "rows";
  sec.append(head, meters, rows);
  // Sections in the panel's order, left to right.
  const rank = (n) => { const i = SECTION_ORDER.indexOf(n); return i < 0 ? SECTION_ORDER.length : i; };
  const after = [...$("controls").children].find((s) => rank(s.dataset.section) > rank(name));
  $("controls").insertBefore(sec, after || null);
  return sec;
}

function buildControls(fn) {
  S.builtFor = fn;
  S.controls.clear();
  S.meters.clear();
  $("controls").replaceChildren();
  for (const [name, d] of Object.entries(S.describe)) {
    const sec = sectionElement(d.section || "Output");
    // A section's own on/off switch sits in its title bar, as on the panel.
    const isSectionSwitch = d.kind === "switch" && / On\/Off$/.test(name);
    const row = document.createElement("div");
    row.className = `row ${d.kind}`;
    const make = d.kind === "switch" ? makeSwitch : d.kind === "selection" ? makeSelect : makeNumber;
    const c = make(name, d, row);
    S.controls.set(name, c);
    if (isSectionSwitch) { row.classList.add("section-switch"); sec.querySelector(".section-head").append(row); }
    else sec.querySelector(".rows").append(row);
  }
  if (fn === "Analyser") {
    const sec = sectionElement("Analyser");
    const bands = document.createElement("div");
    bands.className = "bands";
    bands.setAttribute("role", "img");
    bands.setAttribute("aria-label", "Analyser");
    sec.querySelector(".meters").before(bands);
  }
}

function label(name, forId) {
  const l = document.createElement("label");
  l.htmlFor = forId;
  l.textContent = name;
  l.className = "name";
  return l;
}

function makeSwitch(name, d, row) {
  const id = idFor(name);
  const input = document.createElement("input");
  input.type = "checkbox";
  input.id = id;
  input.setAttribute("role", "switch");
  input.className = "switch";
  input.addEventListener("change", () => {
    if (!send({ set: { [name]: input.checked } })) render(S.settings[name]);
  });
  row.append(label(name, id), input);
  const render = (v) => { input.checked = v === true; };
  return { render };
}

function makeSelect(name, d, row) {
  const id = idFor(name);
  const select = document.createElement("select");
  select.id = id;
  for (const l of d.labels || []) {
    const o = document.createElement("option");
    o.textContent = l;
    o.value = l;
    select.append(o);
  }
  select.addEventListener("change", () => {
    if (!send({ set: { [name]: select.value } })) render(S.settings[name]);
  });
  row.append(label(name, id), select);
  const render = (v) => { if (document.activeElement !== select) select.value = String(v).trim(); };
  return { render };
}

function makeNumber(name, d, row) {
  const id = idFor(name);
  const slider = document.createElement("input");
  slider.type = "range";
  slider.id = id;
  slider.min = d.min;
  slider.max = d.max;
  slider.step = d.step;
  const field = document.createElement("input");
  field.type = "number";
  field.inputMode = "decimal";
  field.min = d.min;
  field.max = d.max;
  field.step = d.step;
  field.setAttribute("aria-label", `${name} ${d.unit || ""}`.trim());
  field.className = "value";
  const unit = document.createElement("span");
  unit.className = "unit";
  unit.textContent = d.unit || "";
  const head = document.createElement("div");
  head.className = "row-head";
  const valueBox = document.createElement("span");
  valueBox.className = "value-box";
  valueBox.append(field, unit);
  head.append(label(name, id), valueBox);
  row.append(head, slider);

  // A drag goes to the unit as a drag (one message a frame at most), its
  // release as the final value.
  let dragging = false;
  let queued = false;
  const sendDrag = () => {
    queued = false;
    if (dragging) send({ set: { [name]: Number(slider.value) }, drag: true });
  };
  slider.addEventListener("pointerdown", () => { dragging = true; });
  slider.addEventListener("input", () => {
    field.value = formatNumber(slider.value, d);
    if (dragging && !queued) { queued = true; requestAnimationFrame(sendDrag); }
  });
  slider.addEventListener("change", () => {
    dragging = false;
    if (!send({ set: { [name]: Number(slider.value) } })) render(S.settings[name]);
  });
  field.addEventListener("change", () => {
    let v = Number(field.value);
    if (!Number.isFinite(v)) return render(S.settings[name]);
    v = Math.min(d.max, Math.max(d.min, v));
    if (!send({ set: { [name]: v } })) render(S.settings[name]);
  });
  field.addEventListener("blur", () => render(S.settings[name]));
  const render = (v) => {
    if (v === undefined) return;
    if (!dragging) slider.value = v;
    if (document.activeElement !== field && !dragging) field.value = formatNumber(v, d);
  };
  return { render };
}

function renderAllSettings() {
  for (const [name, c] of S.controls) c.render(S.settings[name]);
}

// ---- Meters ----

// How a meter shows, by its name: level bars, gain reduction hanging
// from the top of its range, the ALC's rising gain, the correlation needle,
// and read-outs as numbers.
function meterKind(name) {
  if (/^Level Meter (Left|Right)( Peak)?$/.test(name)) return { kind: "level", min: -80, max: 0 };
  if (/^(Quarter|Level) (Left|Right)( 2)?$/.test(name)) return { kind: "level", min: -80, max: 0 };
  if (/^(Expander|De-esser) Meter/.test(name)) return { kind: "reduction", min: -50, max: 0 };
  if (/^ALC Meter/.test(name)) return { kind: "rising", min: 0, max: 24 };
  if (name === "Correlation Meter") return { kind: "needle", min: -1, max: 1 };
  return { kind: "readout", unit: "dB" };
}

// Beside its section's title a meter needs only its channel.
function shortMeterName(name, kind) {
  const side = / Left/.test(name) ? " L" : / Right/.test(name) ? " R" : "";
  if (kind === "reduction") return "GR" + side;
  if (kind === "rising") return T.gain + side;
  if (kind === "needle") return T.correlation;
  if (kind === "level") return name.replace(/ (Left|Right)/, side).replace(/^Level Meter /, "");
  return name;
}

function meterSection(name) {
  if (S.builtFor === "Analyser") return "Meter";
  const m = /^(Expander|De-esser|ALC)\b/.exec(name);
  return m ? m[1] : "Metering";
}

function meterFor(name) {
  if (S.meters.has(name)) return S.meters.get(name);
  if (!S.builtFor) return null;
  const k = meterKind(name);
  const peakOf = /^(.*) Peak$/.exec(name);
  if (peakOf && k.kind === "level") {
    // The peak mark rides on its level bar.
    const bar = meterFor(peakOf[1]);
    const m = { set: (v) => bar?.peak(v) };
    S.meters.set(name, m);
    return m;
  }
  const box = sectionElement(meterSection(name)).querySelector(".meters");
  box.hidden = false;
  const el = document.createElement("div");
  el.className = `meter ${k.kind}`;
  const title = document.createElement("span");
  title.className = "meter-name";
  title.textContent = shortMeterName(name, k.kind);
  title.title = name;
  const value = document.createElement("span");
  value.className = "meter-value";
  let m;
  if (k.kind === "readout") {
    el.setAttribute("role", "status");
    el.setAttribute("aria-label", name);
    title.textContent = name;
    el.append(title, value);
    m = { set: (v) => { value.textContent = `${Number(v).toFixed(1)} ${k.unit}`; } };
  } else {
    el.setAttribute("role", "meter");
    el.setAttribute("aria-label", name);
    el.setAttribute("aria-valuemin", k.min);
    el.setAttribute("aria-valuemax", k.max);
    const track = document.createElement("span");
    track.className = "track";
    const fill = document.createElement("span");
    fill.className = "fill";
    const peak = document.createElement("span");
    peak.className = "peak";
    track.append(fill, peak);
    el.append(title, track, value);
    const frac = (v) => Math.min(1, Math.max(0, (v - k.min) / (k.max - k.min)));
    m = {
      set: (v) => {
        el.setAttribute("aria-valuenow", v);
        if (k.kind === "needle") fill.style.left = `${(frac(v) * 100).toFixed(1)}%`;
        // Clipped rather than scaled, so that the colours stay at their levels.
        else if (k.kind === "reduction") fill.style.clipPath = `inset(0 0 0 ${(frac(v) * 100).toFixed(1)}%)`;
        else fill.style.clipPath = `inset(0 ${(100 - frac(v) * 100).toFixed(1)}% 0 0)`;
        value.textContent = k.kind === "needle" ? Number(v).toFixed(2) : `${Math.round(v)}`;
      },
      peak: (v) => { peak.style.left = `${(frac(v) * 100).toFixed(1)}%`; },
    };
  }
  box.append(el);
  S.meters.set(name, m);
  return m;
}

function renderBands(levels) {
  const box = document.querySelector(".bands");
  if (!box) return;
  while (box.children.length < levels.length) box.append(document.createElement("span"));
  while (box.children.length > levels.length) box.lastChild.remove();
  levels.forEach((v, i) => {
    const f = Math.min(1, Math.max(0, (v + 80) / 80));
    box.children[i].style.clipPath = `inset(${(100 - f * 100).toFixed(1)}% 0 0 0)`;
  });
}

// ---- Start ----

async function start() {
  translatePage();
  panel = createPanelView({ S, send, api, root: $("panel"), dialog: $("value-dialog") });
  renderView();
  wireHeader();
  renderLink();
  renderEnabled();
  const [access, units] = await Promise.all([request("GET", "/api/access"), request("GET", "/api/units")]);
  if (!units.ok) { showMessage(errorText(units)); return; }
  S.role = access.ok && access.json.role === "control" ? "control" : "view";
  S.units = units.json;
  const wanted = Number((/unit=(\d+)/.exec(location.hash) || [])[1]);
  S.unit = S.units.some((u) => u.number === wanted) ? wanted : (S.units[0]?.number || 1);
  const picker = $("unit-picker");
  if (S.units.length > 1) {
    for (const u of S.units) {
      const o = document.createElement("option");
      o.value = u.number;
      o.textContent = u.name;
      picker.append(o);
    }
    picker.value = String(S.unit);
    picker.hidden = false;
  }
  document.body.classList.toggle("viewer", S.role !== "control");
  renderEnabled();
  connect();
  document.addEventListener("visibilitychange", () => { if (!document.hidden) reconnectNow(); });
  window.addEventListener("online", reconnectNow);
}

start();
