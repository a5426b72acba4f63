// The unit's front panel in the page. The server draws the panels as the
// program's windows draw them and gives the pixels of any part of them
// (GET panel for where every control sits, panel.rgba for pixels); the page
// keeps each panel 1:1 in a canvas of panel pixels, shows it scaled in
// nearest-neighbour steps, and turns drags, taps and double-taps on the
// controls into the live socket's edits, in the program's own steps.

// Panel pixels of travel per step: numbers one step (ten with Shift or a
// second finger) per 2 pixels, selections one label per 12 pixels.
const NUMERIC_STEP_PIXELS = 2;
const CHOICE_STEP_PIXELS = 12;
const SHIFT_FACTOR = 10;
const DOUBLE_TAP_MS = 400;
// After the last change of a setting the panels are fetched whole once
// more: a setting may show or hide other controls or lay the analyser out
// anew.
const SETTLE_MS = 250;

const EDITABLE = new Set(["numeric", "toggle", "choice", "cyclic"]);
const LIVE = new Set(["meter", "readout", "indicator"]);

export function createPanelView({ S, send, api, root, dialog }) {
  let panels = [];        // {type, width, height, records, image, canvas, context}
  let loadedFor = null;   // function the layout is for
  let want = [];          // per panel: "all" or a Set of record indexes to fetch
  let busy = false;
  let settleTimer = 0;
  let layoutAgain = false;
  let drag = null;
  let lastTap = { name: null, at: 0 };
  const pointers = new Set();

  const scaleFor = (width, height) => {
    const room = Math.max(200, root.clientWidth);
    const fit = Math.min(room / width, Math.max(1, (innerHeight - 140) / height));
    // Whole and half steps from 100 % up, as the program's Panel Size; below
    // it as much as fits, still pixel by pixel.
    return fit >= 1 ? Math.floor(fit * 2) / 2 : fit;
  };

  function layOut() {
    // A hidden panel has no width to fit: it is laid out when shown.
    if (!shown()) return;
    const total = panels.reduce((h, p) => h + p.height, 0);
    const widest = Math.max(...panels.map((p) => p.width));
    const scale = scaleFor(widest, total);
    const dpr = devicePixelRatio || 1;
    for (const p of panels) {
      const w = Math.round(p.width * scale * dpr), h = Math.round(p.height * scale * dpr);
      if (p.canvas.width !== w || p.canvas.height !== h) {
        p.canvas.width = w;
        p.canvas.height = h;
      }
      p.canvas.style.width = `${w / dpr}px`;
      p.canvas.style.height = `${h / dpr}px`;
      show(p);
    }
  }

  // The panel's own pixels onto the shown canvas, each device pixel taking
  // its nearest panel pixel: crisp at any size.
  function show(p) {
    const c = p.canvas.getContext("2d");
    c.imageSmoothingEnabled = false;
    c.drawImage(p.image, 0, 0, p.canvas.width, p.canvas.height);
  }

  async function load() {
    const fn = S.unitInfo?.function;
    // A server gone meanwhile: the snapshot after the reconnect loads again.
    const r = await fetch(api(S.unit, "panel")).catch(() => null);
    if (!r) return true;
    // Only a server without the panel bitmaps says there is no panel; a
    // unit not heard yet has one later.
    if (r.status === 404) return false;
    if (!r.ok) return true;
    const layout = await r.json().catch(() => null);
    if (!layout) return true;
    const same = loadedFor === fn && panels.length === layout.panels.length &&
      panels.every((p, i) => p.width === layout.panels[i].width && p.height === layout.panels[i].height);
    if (!same) {
      root.replaceChildren();
      panels = layout.panels.map((l) => {
        const image = document.createElement("canvas");
        image.width = l.width;
        image.height = l.height;
        const canvas = document.createElement("canvas");
        canvas.className = "panel-canvas";
        canvas.dataset.panel = l.type;
        canvas.setAttribute("role", "img");
        canvas.setAttribute("aria-label", `${fn} panel`);
        root.append(canvas);
        const p = { ...l, image, canvas };
        wireInput(p);
        return p;
      });
      loadedFor = fn;
    } else {
      panels.forEach((p, i) => { p.records = layout.panels[i].records; });
    }
    layOut();
    want = panels.map(() => "all");
    pump();
    return true;
  }

  // One request for pixels at a time; whatever was asked for meanwhile goes
  // in the next.
  async function pump() {
    if (busy) return;
    busy = true;
    try {
      while (want.some((w) => w === "all" || w.size > 0)) {
        // Hidden meanwhile: the panel loads anew when shown.
        if (!shown()) return;
        if (layoutAgain) { layoutAgain = false; busy = false; return load(); }
        const i = want.findIndex((w) => w === "all" || w.size > 0);
        const p = panels[i];
        const rects = want[i] === "all" ? [{ x: 0, y: 0, width: p.width, height: p.height }]
          : [...want[i]].map((k) => clip(p, p.records[k])).filter(Boolean);
        want[i] = new Set();
        if (!rects.length) continue;
        const q = rects.map((r) => `${r.x},${r.y},${r.width},${r.height}`).join(";");
        const res = await fetch(api(S.unit, `panel.rgba?panel=${i}&rects=${q}`)).catch(() => null);
        // The server gone: the next message or snapshot asks again.
        if (!res) return;
        if (!res.ok) continue;
        const body = await res.arrayBuffer().catch(() => null);
        if (!body) return;
        const bytes = new Uint8ClampedArray(body);
        if (panels[i] !== p) continue;
        const c = p.image.getContext("2d");
        let at = 0;
        for (const r of rects) {
          const n = r.width * r.height * 4;
          if (at + n > bytes.length) break;
          c.putImageData(new ImageData(bytes.slice(at, at + n), r.width, r.height), r.x, r.y);
          at += n;
        }
        show(p);
        p.canvas.dataset.painted = String(performance.now());
      }
    } finally {
      busy = false;
    }
  }

  function clip(p, r) {
    const x = Math.max(0, r.x), y = Math.max(0, r.y);
    const w = Math.min(p.width, r.x + r.width + 1) - x, h = Math.min(p.height, r.y + r.height + 1) - y;
    return w > 0 && h > 0 ? { x, y, width: w, height: h } : null;
  }

  function ask(panelIndex, indexes) {
    if (want[panelIndex] === "all") return;
    for (const k of indexes) want[panelIndex].add(k);
  }

  // ---- Live values ----

  // A hidden panel asks for nothing; it loads anew when shown.
  const shown = () => panels.length > 0 && !root.hidden;

  function onSettings(names) {
    if (!shown()) return;
    const set = new Set(names);
    panels.forEach((p, i) => {
      ask(i, p.records.map((r, k) => (set.has(r.name) ? k : -1)).filter((k) => k >= 0));
    });
    pump();
    clearTimeout(settleTimer);
    settleTimer = setTimeout(() => {
      if (!shown()) return;
      layoutAgain = true;
      want = panels.map(() => "all");
      pump();
    }, SETTLE_MS);
  }

  function onMeters() {
    if (!shown()) return;
    panels.forEach((p, i) => ask(i, p.records.map((r, k) => (LIVE.has(r.kind) && !r.hidden ? k : -1))
      .filter((k) => k >= 0)));
    pump();
  }

  // ---- Input ----

  const describe = (name) => S.describe[name];
  const canEdit = () => S.role === "control" && S.connected;

  function panelPoint(p, e) {
    const b = p.canvas.getBoundingClientRect();
    return { x: Math.floor(((e.clientX - b.left) / b.width) * p.width),
      y: Math.floor(((e.clientY - b.top) / b.height) * p.height) };
  }

  // As the program hits: inside the rectangle, right and bottom edges included.
  function hit(p, pt) {
    return p.records.find((r) => !r.hidden && EDITABLE.has(r.kind) && describe(r.name) &&
      pt.x >= r.x && pt.x <= r.x + r.width && pt.y >= r.y && pt.y <= r.y + r.height);
  }

  function numericValue(name) {
    const d = describe(name), v = S.settings[name];
    if (typeof v === "number") return v;
    if (typeof v === "boolean") return v ? 1 : 0;
    const i = (d.labels || []).findIndex((l) => l.trim() === String(v).trim());
    return i < 0 ? d.min : i;
  }

  function wireValue(name, v) {
    const d = describe(name);
    return d.kind === "selection" && d.labels ? d.labels[v] : v;
  }

  function wireInput(p) {
    const c = p.canvas;
    c.style.touchAction = "none";
    c.addEventListener("pointerdown", (e) => {
      if (e.pointerType === "mouse" && e.button !== 0) return;
      pointers.add(e.pointerId);
      if (!canEdit()) return;
      if (drag) { if (drag.p === p) reanchor(panelPoint(p, e).y, true); return; }
      const pt = panelPoint(p, e);
      const r = hit(p, pt);
      if (!r) return;
      e.preventDefault();
      const now = performance.now();
      const second = lastTap.name === r.name && now - lastTap.at < DOUBLE_TAP_MS;
      lastTap = { name: r.name, at: now };
      if (second && r.kind !== "toggle") { openDialog(r); return; }
      if (r.kind === "toggle") {
        send({ set: { [r.name]: !S.settings[r.name] } });
        return;
      }
      c.setPointerCapture(e.pointerId);
      drag = { p, r, anchor: numericValue(r.name), anchorY: pt.y, shift: e.shiftKey, last: numericValue(r.name),
        sent: null, queued: false, moved: false };
    });
    c.addEventListener("pointermove", (e) => {
      if (!drag || drag.p !== p) return;
      const pt = panelPoint(p, e);
      const shift = e.shiftKey || pointers.size > 1;
      if (shift !== drag.shift) reanchor(pt.y, shift);
      const d = describe(drag.r.name);
      const choice = drag.r.kind !== "numeric";
      const steps = Math.trunc((drag.anchorY - pt.y) / (choice ? CHOICE_STEP_PIXELS : NUMERIC_STEP_PIXELS));
      let v;
      if (choice) {
        v = drag.anchor + steps;
        const turn = d.max - d.min + 1;
        if (drag.r.kind === "cyclic" && turn > 0) v = ((((v - d.min) % turn) + turn) % turn) + d.min;
      } else {
        v = drag.anchor + steps * d.step * (drag.shift ? SHIFT_FACTOR : 1);
        v = Number(v.toFixed(6));
      }
      v = Math.min(d.max, Math.max(d.min, v));
      if (v === drag.last) return;
      drag.last = v;
      drag.moved = true;
      if (!drag.queued) {
        drag.queued = true;
        requestAnimationFrame(() => {
          if (!drag) return;
          drag.queued = false;
          send({ set: { [drag.r.name]: wireValue(drag.r.name, drag.last) }, drag: true });
        });
      }
    });
    const end = (e) => {
      pointers.delete(e.pointerId);
      if (!drag || drag.p !== p || pointers.size > 0) return;
      if (drag.moved) send({ set: { [drag.r.name]: wireValue(drag.r.name, drag.last) } });
      drag = null;
    };
    c.addEventListener("pointerup", end);
    c.addEventListener("pointercancel", end);
    c.addEventListener("dblclick", (e) => {
      if (!canEdit()) return;
      const r = hit(p, panelPoint(p, e));
      if (r && r.kind !== "toggle" && lastTap.name !== "dialog") openDialog(r);
    });
  }

  // A change of the fine/coarse factor starts the count again where the
  // value stands.
  function reanchor(y, shift) {
    if (!drag) return;
    drag.anchor = drag.last;
    drag.anchorY = y;
    drag.shift = shift;
  }

  // ---- The value dialog ----

  function openDialog(r) {
    if (dialog.open) return;
    drag = null;
    lastTap = { name: "dialog", at: performance.now() };
    const d = describe(r.name);
    const form = dialog.querySelector("form");
    form.querySelector(".value-name").textContent = r.name;
    const number = form.querySelector("input[name=value]");
    const select = form.querySelector("select[name=label]");
    const range = form.querySelector(".value-range");
    const isChoice = d.kind === "selection" && d.labels;
    number.hidden = isChoice || d.kind === "switch";
    select.hidden = !isChoice;
    if (isChoice) {
      select.replaceChildren(...d.labels.map((l) => Object.assign(document.createElement("option"),
        { value: l, textContent: l })));
      select.value = d.labels[numericValue(r.name)] ?? "";
      range.textContent = "";
    } else {
      number.min = d.min;
      number.max = d.max;
      number.step = "any";
      number.value = Number(S.settings[r.name]).toFixed(d.decimals || 0);
      range.textContent = `${d.min} … ${d.max} ${d.unit || ""}`.trim();
    }
    form.querySelector(".value-unit").textContent = isChoice ? "" : d.unit || "";
    dialog.returnValue = "";
    dialog.addEventListener("close", () => {
      lastTap = { name: null, at: 0 };
      if (dialog.returnValue !== "ok") return;
      if (isChoice) send({ set: { [r.name]: select.value } });
      else {
        const v = Number(String(number.value).replace(",", "."));
        if (Number.isFinite(v)) send({ set: { [r.name]: Math.min(d.max, Math.max(d.min, v)) } });
      }
    }, { once: true });
    dialog.showModal();
    (isChoice ? select : number).focus();
  }

  // Enter commits (the form's first button is Cancel), Escape cancels.
  dialog.addEventListener("keydown", (e) => {
    if (e.key === "Enter" && e.target.tagName !== "BUTTON") { e.preventDefault(); dialog.close("ok"); }
  });
  // A tap outside the dialog cancels it.
  dialog.addEventListener("click", (e) => { if (e.target === dialog) dialog.close("cancel"); });

  addEventListener("resize", () => { if (shown()) layOut(); });
  matchMedia(`(resolution: ${devicePixelRatio || 1}dppx)`).addEventListener?.("change", () => layOut());

  return {
    load,
    onSettings,
    onMeters,
    reset() { panels = []; loadedFor = null; want = []; root.replaceChildren(); },
    get loaded() { return panels.length > 0; },
  };
}
