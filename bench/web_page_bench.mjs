// The web app's panel view in Debian's Chromium against qiv72ctl serve and
// qiv72sim at wire pace, measured in the page:
//   meter latency from a frame's last byte leaving the simulator
//                 (--frame-log) to the panel's pixels for it painted in the
//                 page (the page's clock put on the simulator's by the
//                 closest of 20 round trips), median and 99th percentile,
//                 against the frame time;
//   tap           from a tap on a switch (its pointerdown in the page) to
//                 its command at the unit (the simulator's clocked host log);
//   CPU           the page's own main-thread time per second of the
//                 Dual Mono panel and of the largest Analyser display.
// Usage: node web_page_bench.mjs QIV72CTL QIV72SIM [SECONDS]
// (playwright-core from tests/web/node_modules; CHROMIUM as in the tests).
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync, readFileSync, existsSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(join(here, "../tests/web/package.json"))("playwright-core");
const [ctl, simPath, secondsText] = process.argv.slice(2);
const SECONDS = Number(secondsText || 10);
const TOKEN = "bench-token-0123456789ab";
const dir = mkdtempSync(join(tmpdir(), "qiv72webbench."));
const path = (n) => join(dir, n);

async function until(check, what, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`not within ${ms} ms: ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
const pct = (xs, p) => { const s = [...xs].sort((a, b) => a - b); return s[Math.min(s.length - 1, Math.floor(p * s.length))]; };

writeFileSync(path("token"), TOKEN + "\n");
const sim = spawn(simPath, ["--quiet", "--link", path("a"), "--function", "dual-mono", "--host-log", path("host.log"),
  "--host-log-clock", "--frame-log", path("frames.log")], { stdio: "inherit" });
// CLOCK_MONOTONIC in ms, the simulator's clock.
const mono = () => Number(process.hrtime.bigint()) / 1e6;
await until(() => existsSync(path("a")), "the simulator's port");
const serve = spawn(ctl, ["serve", "--port", path("a"), "--listen", "127.0.0.1:0", "--token-file", path("token")],
  { env: { ...process.env, XDG_CONFIG_HOME: dir }, stdio: ["ignore", "pipe", "inherit"] });
const first = await new Promise((r) => createInterface({ input: serve.stdout }).once("line", r));
const base = first.replace(/\?token=.*/, "");
const auth = { headers: { Authorization: `Bearer ${TOKEN}` } };
await until(async () => {
  const r = await fetch(base + "api/units", auth).catch(() => null);
  return r && r.ok && (await r.json())[0].online;
}, "the unit online");

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: ["--no-sandbox"] });
const results = {};
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  // Arrival of every meters message and every paint of the panel, in the
  // page's own clock.
  await page.addInitScript(() => {
    window.benchArrivals = [];
    window.benchPaints = [];
    window.benchDowns = [];
    addEventListener("pointerdown", () => window.benchDowns.push(performance.now()), true);
    const Native = window.WebSocket;
    window.WebSocket = class extends Native {
      constructor(...a) {
        super(...a);
        this.addEventListener("message", (e) => {
          if (String(e.data).startsWith('{"type":"meters"')) window.benchArrivals.push(performance.now());
        });
      }
    };
    new MutationObserver((list) => {
      for (const m of list) if (m.attributeName === "data-painted") window.benchPaints.push(Number(m.target.dataset.painted));
    }).observe(document, { attributes: true, subtree: true, attributeFilter: ["data-painted"] });
  });
  await page.goto(`${base}?token=${TOKEN}`);
  await page.locator("#link").filter({ hasText: "ONLINE" }).waitFor({ timeout: 30000 });
  await until(() => page.locator("canvas.panel-canvas").first().getAttribute("data-painted"), "the panel painted");

  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const cpu = async () => {
    const m = (await cdp.send("Performance.getMetrics")).metrics;
    return m.find((x) => x.name === "TaskDuration").value;
  };

  // Meter updates and CPU in Dual Mono.
  await page.evaluate(() => { window.benchArrivals.length = 0; window.benchPaints.length = 0; });
  let c0 = await cpu();
  await new Promise((r) => setTimeout(r, SECONDS * 1000));
  let c1 = await cpu();
  const { arrivals, paints } = await page.evaluate(() => ({ arrivals: window.benchArrivals, paints: window.benchPaints }));
  // The page's clock on the simulator's: the offset seen in the shortest
  // of 20 round trips.
  let best = { trip: Infinity, offset: 0 };
  for (let i = 0; i < 20; i++) {
    const t0 = mono();
    const pageNow = await page.evaluate(() => performance.now());
    const t1 = mono();
    if (t1 - t0 < best.trip) best = { trip: t1 - t0, offset: (t0 + t1) / 2 - pageNow };
  }
  const frames = readFileSync(path("frames.log"), "utf8").split("\n").filter(Boolean).map((l) => Number(l) * 1000);
  const frameMs = pct(frames.slice(1).map((t, i) => t - frames[i]), 0.5);
  // A message shows the frame before it; its latency is to the first paint
  // after it.
  const lat = [], arrival = [];
  let k = 0, f = 0;
  for (const a of arrivals) {
    while (k < paints.length && paints[k] < a) k++;
    if (k >= paints.length) break;
    const at = a + best.offset;
    while (f + 1 < frames.length && frames[f + 1] <= at) f++;
    if (frames[f] > at) continue;
    lat.push(paints[k] + best.offset - frames[f]);
    arrival.push(at - frames[f]);
  }
  results.frameMs = Number(frameMs.toFixed(1));
  results.clockTripMs = Number(best.trip.toFixed(2));
  results.meterMessages = arrivals.length;
  results.panelPaints = paints.length;
  results.meterLatencyMedianMs = Number(pct(lat, 0.5).toFixed(1));
  results.meterLatencyP99Ms = Number(pct(lat, 0.99).toFixed(1));
  // Of which the live socket's part: the frame to the message in the page.
  results.meterMessageMedianMs = Number(pct(arrival, 0.5).toFixed(1));
  results.cpuDualMonoPercent = Number((((c1 - c0) / SECONDS) * 100).toFixed(1));

  // A tap on Phase Invert Left to its command at the unit.
  const layout = (await (await fetch(base + "api/units/1/panel", auth)).json()).panels[0];
  const r = layout.records.find((x) => x.name === "Phase Invert Left");
  const box = await page.locator("canvas.panel-canvas").first().boundingBox();
  const scale = box.width / layout.width;
  // Host log lines: eight bytes in hex and the CLOCK_MONOTONIC time of the
  // last byte, the clock of Node's hrtime. Answers without a command, if
  // the host sends any, all carry the same command byte; the tap's is the
  // first other one.
  const hostLines = () => readFileSync(path("host.log"), "utf8").split("\n")
    .map((l) => l.trim().split(/\s+/)).filter((f) => f.length === 9 && !f[0].startsWith("#"))
    .map((f) => ({ command: f[3], time: Number(f[8]) }));
  const counts = {};
  for (const h of hostLines()) counts[h.command] = (counts[h.command] || 0) + 1;
  const idle = Object.entries(counts).sort((a, b) => b[1] - a[1])[0]?.[0];
  const taps = [];
  for (let i = 0; i < 10; i++) {
    const t0 = mono() / 1000;
    await page.mouse.click(box.x + (r.x + r.width / 2) * scale, box.y + (r.y + r.height / 2) * scale);
    const hit = await until(() => hostLines().find((h) => h.time > t0 && h.command !== idle), "the tap's command");
    const down = await page.evaluate(() => window.benchDowns.at(-1));
    taps.push(hit.time * 1000 - (down + best.offset));
    // Apart by more than a double-tap.
    await new Promise((res) => setTimeout(res, 600));
  }
  results.tapToHostFrameMedianMs = Number(pct(taps, 0.5).toFixed(1));

  // The Analyser display with the most bands.
  await fetch(base + "api/units/1/boot", { ...auth, method: "POST", body: JSON.stringify({ function: "Analyser" }) });
  await until(async () => (await page.locator("canvas.panel-canvas").count()) === 2, "the analyser panels");
  // 30 bands; size and level meters are the window program's own settings.
  const largest = await fetch(base + "api/units/1/settings", { ...auth, method: "PATCH",
    body: JSON.stringify({ "Analyser Type Select": "30-Band Q=3" }) });
  if (!largest.ok) throw new Error(`the largest display: ${await largest.text()}`);
  await new Promise((res) => setTimeout(res, 2000));
  c0 = await cpu();
  await new Promise((res) => setTimeout(res, SECONDS * 1000));
  c1 = await cpu();
  results.cpuAnalyserPercent = Number((((c1 - c0) / SECONDS) * 100).toFixed(1));
  await context.close();
} finally {
  await browser.close();
  serve.kill("SIGINT");
  sim.kill("SIGTERM");
  rmSync(dir, { recursive: true, force: true });
}
console.log(JSON.stringify(results, null, 2));
