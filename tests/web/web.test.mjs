// The web app in Debian's Chromium against qiv72ctl serve and a simulated
// Dual Mono unit: what a phone or a second browser sees and does.
// QIV72CTL, QIV72SIM and QIV72RENDER name the programs, QIV72ART the
// panel bitmaps qiv72art drew; CHROMIUM the browser (default
// /usr/bin/chromium).
//
// With QIV72_BASE the same tests run against the window program's web
// remote instead, which the end-to-end test web_app_window started under
// Wine with its simulated unit: QIV72_BASE is its address, QIV72_TOKEN and
// QIV72_VIEW_TOKEN its tokens, QIV72_STATE and QIV72_CONTROL the unit's
// state and control files, QIV72_SIM_PID the simulator, and QIV72_SWITCH
// a command that turns the program's web remote off or on (its argument).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync, renameSync, readFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const HOSTED = process.env.QIV72_BASE;
// Wine on a busy machine may hold the window program back for seconds.
const CEILING = HOSTED ? 60000 : 20000;
const CONTROL = process.env.QIV72_TOKEN || "control-token-0123456789";
const VIEW = process.env.QIV72_VIEW_TOKEN || "view-token-0123456789abc";
const dir = mkdtempSync(join(tmpdir(), "qiv72web."));
const path = (name) => join(dir, name);
const STATE = process.env.QIV72_STATE || path("a.state");
const KNOB = process.env.QIV72_CONTROL || path("a.control");
let sim, serve, base, browser;

// Waits until `check` holds, looking again on every turn of the event
// loop's timers, up to the ceiling.
async function until(check, what) {
  const end = Date.now() + CEILING;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`not within ${CEILING} ms: ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

function unitState(name) {
  if (!existsSync(STATE)) return undefined;
  const line = readFileSync(STATE, "utf8").split("\n").find((l) => l.startsWith(name + "="));
  return line?.slice(name.length + 1);
}

// The unit's own front panel turns a knob.
function turnKnob(line) {
  writeFileSync(KNOB + ".part", line + "\n");
  renameSync(KNOB + ".part", KNOB);
}

// The unit online and in Dual Mono, as the server sees it.
async function servingOnline() {
  await until(async () => {
    const r = await fetch(base + "api/units", { headers: { Authorization: `Bearer ${CONTROL}` } }).catch(() => null);
    const units = r && r.ok ? await r.json() : null;
    return units && units[0].online && units[0].function === "Dual Mono";
  }, "the unit online in the server");
}

async function startServe(listen) {
  if (HOSTED) {
    execFileSync("sh", ["-c", `${process.env.QIV72_SWITCH} on`], { stdio: "inherit" });
    return servingOnline();
  }
  serve = spawn(process.env.QIV72CTL, ["serve", "--port", path("a"), "--listen", listen, "--token-file",
    path("token"), "--view-token-file", path("view-token")], { env: { ...process.env, XDG_CONFIG_HOME: dir },
    stdio: ["ignore", "pipe", "inherit"] });
  const first = await new Promise((resolve, reject) => {
    createInterface({ input: serve.stdout }).once("line", resolve);
    serve.once("exit", (code) => reject(new Error(`serve ended with ${code}`)));
  });
  base = first.replace(/\?token=.*/, "");
  await servingOnline();
}

async function stopServe() {
  if (HOSTED) {
    execFileSync("sh", ["-c", `${process.env.QIV72_SWITCH} off`], { stdio: "inherit" });
    return;
  }
  const ended = new Promise((r) => serve.once("exit", r));
  serve.kill("SIGINT");
  await ended;
}

const simPid = () => (HOSTED ? Number(process.env.QIV72_SIM_PID) : sim.pid);

before(async () => {
  if (HOSTED) {
    base = HOSTED;
    await servingOnline();
  } else {
    writeFileSync(path("token"), CONTROL + "\n");
    writeFileSync(path("view-token"), VIEW + "\n");
    sim = spawn(process.env.QIV72SIM, ["--quiet", "--link", path("a"), "--state-file", path("a.state"), "--control",
      path("a.control"), "--function", "dual-mono", "--speed", "4"], { stdio: "inherit" });
    await until(() => existsSync(path("a")), "the simulator's port");
    await startServe("127.0.0.1:0");
  }
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox"] });
});

after(async () => {
  await browser?.close();
  if (serve && serve.exitCode === null) await stopServe();
  sim?.kill("SIGTERM");
  rmSync(dir, { recursive: true, force: true });
});

async function openPage(token, viewport = { width: 390, height: 844 }, locale = "en-US") {
  const context = await browser.newContext({ viewport, hasTouch: viewport.width < 700, locale });
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(base + (token ? `?token=${token}` : ""));
  return { page, errors, context };
}

const online = (page) => page.locator("#link").filter({ hasText: "ONLINE" }).waitFor({ timeout: CEILING });
const field = (page, name) => page.getByLabel(`${name} ms`, { exact: true });

test("the login page without the token, the app with it, without console errors", async () => {
  const stranger = await openPage("");
  await stranger.page.getByLabel("Access token").waitFor({ timeout: CEILING });
  await stranger.context.close();

  const { page, errors, context } = await openPage(CONTROL);
  await online(page);
  assert.equal(new URL(page.url()).search, "", "the token left the address bar");
  await page.locator("#function").filter({ hasText: "Dual Mono" }).waitFor({ timeout: CEILING });
  await page.getByRole("meter", { name: "Level Meter Left", exact: true }).waitFor({ timeout: CEILING });
  assert.deepEqual(errors, []);
  await context.close();
});

test("on a phone: Phase Invert Left by its label reaches the unit, no sideways scrolling, finger-sized targets",
  async () => {
    const { page, context } = await openPage(CONTROL);
    await online(page);
    const phase = page.getByLabel("Phase Invert Left", { exact: true });
    await phase.waitFor({ timeout: CEILING });
    assert.equal(await page.locator("#panel").isHidden(), true, "the controls view first on a phone");
    const before = unitState("Phase Invert Left");
    await phase.tap();
    const wanted = before === "1" ? "0" : "1";
    await until(() => unitState("Phase Invert Left") === wanted, "the unit's Phase Invert Left flipped");
    assert.equal(await phase.isChecked(), wanted === "1");

    const layout = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      small: [...document.querySelectorAll("main input, main select, header button, header .button")]
        .filter((e) => e.offsetParent !== null)
        .map((e) => [e.id || e.textContent, e.getBoundingClientRect()])
        .filter(([, r]) => r.height < 44 || r.width < 44)
        .map(([n]) => n),
    }));
    assert.equal(layout.scroll, 0);
    assert.deepEqual(layout.small, []);
    await context.close();
  });

test("a change at the unit appears in two pages at once", async () => {
  const a = await openPage(CONTROL);
  const b = await openPage(CONTROL, { width: 1024, height: 768 });
  await Promise.all([online(a.page), online(b.page)]);
  await b.page.locator("#view").click();
  turnKnob("Delay Time Left=42");
  await Promise.all([a.page, b.page].map((p) =>
    until(async () => (await field(p, "Delay Time Left").inputValue()) === "42.0", "Delay Time Left 42.0")));
  await Promise.all([a.context.close(), b.context.close()]);
});

test("a page whose server goes away shows reconnecting, comes back by itself with the unit's state", async () => {
  const { page, context } = await openPage(CONTROL);
  await online(page);
  const port = new URL(base).port;
  await stopServe();
  await page.locator("#link").filter({ hasText: "reconnecting" }).waitFor({ timeout: CEILING });
  turnKnob("Delay Time Left=17.5");
  await until(() => unitState("Delay Time Left") === "17.5", "the unit's own change");
  await startServe(`127.0.0.1:${port}`);
  await online(page);
  await until(async () => (await field(page, "Delay Time Left").inputValue()) === "17.5", "the state after it");
  await context.close();
});

test("the view token: nothing to operate, a forged edit is refused, the help is German", async () => {
  const { page, context } = await openPage(VIEW, { width: 1024, height: 768 }, "de-DE");
  await online(page);
  // The help's own words for the commands.
  assert.deepEqual(await Promise.all(["#undo", "#redo", "#store", "#recall", "#boot"].map((id) =>
    page.locator(id).textContent())), ["Rückgängig", "Wiederholen", "Speichern", "Aufrufen", "Funktion wechseln"]);
  await page.locator("#view").click();
  assert.equal(await page.locator("#view").textContent(), "Bedienfeld");
  const phone = await openPage(VIEW, undefined, "de-DE");
  await online(phone.page);
  const cut = await phone.page.evaluate(() => [...document.querySelectorAll(".tools > *")]
    .filter((e) => e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight).map((e) => e.textContent));
  assert.deepEqual(cut, [], "commands cut on a phone");
  await phone.context.close();
  await page.getByLabel("Phase Invert Left", { exact: true }).waitFor({ timeout: CEILING });
  const enabled = await page.evaluate(() =>
    [...document.querySelectorAll("input, select, button")]
      .filter((e) => !e.disabled && e.offsetParent !== null && !e.closest("dialog"))
      .map((e) => e.id || e.textContent));
  assert.deepEqual(enabled, ["view", "download"]);
  const status = await page.evaluate(async () =>
    (await fetch("/api/units/1/settings", { method: "PATCH", body: '{"Phase Invert Left": true}' })).status);
  assert.equal(status, 403);
  const [help] = await Promise.all([context.waitForEvent("page"), page.locator("#help").click()]);
  await help.getByRole("heading", { name: "Die Web-Fernbedienung", exact: true }).waitFor({ timeout: CEILING });
  await help.getByRole("link", { name: "Ausgang", exact: true }).first().click();
  assert.equal(new URL(help.url()).hash, "#t247");
  await context.close();
});

// ---- The panel view ----

const TABLET = { width: 1024, height: 768 };
const LIVE = new Set(["meter", "readout", "indicator"]);
const auth = { headers: { Authorization: `Bearer ${CONTROL}` } };
const getJson = async (rest) => (await fetch(base + rest, auth)).json();

async function shownPanel(page) {
  const canvas = page.locator("canvas.panel-canvas").first();
  await until(() => canvas.getAttribute("data-painted").catch(() => null), "the panel painted");
  return canvas;
}

// The shown canvas's pixels as RGB triples, row by row.
async function canvasPixels(page) {
  return page.evaluate(() => {
    const c = document.querySelector("canvas.panel-canvas");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    const rgb = [];
    for (let i = 0; i < d.length; i += 4) rgb.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { width: c.width, height: c.height, rgb };
  });
}

// qiv72render's 24-bit bitmap as RGB triples, row by row.
function readBmp(file) {
  const b = readFileSync(file);
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22);
  const stride = (width * 3 + 3) & ~3;
  const rgb = [];
  for (let y = 0; y < height; y++) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; x++) rgb.push((b[row + 3 * x + 2] << 16) | (b[row + 3 * x + 1] << 8) | b[row + 3 * x]);
  }
  return { width, height, rgb };
}

// The page's panel against qiv72render's for the values the unit holds:
// equal pixel for pixel everywhere except where the meters and read-outs
// sit, which move between the two looks. Returns the share compared.
async function assertPanelAsRendered(page) {
  const layout = (await getJson("api/units/1/panel")).panels[0];
  const shown = await canvasPixels(page);
  assert.equal(shown.width, layout.width, "shown at 100 %");
  const out = path("render.bmp");
  const values = layout.records.filter((r) => !LIVE.has(r.kind) && r.value !== null).map((r) => `${r.id}=${r.value}`);
  execFileSync(process.env.QIV72RENDER, [process.env.QIV72ART, layout.type, out, ...values]);
  const drawn = readBmp(out);
  assert.equal(drawn.height, shown.height);
  const live = layout.records.filter((r) => LIVE.has(r.kind));
  let compared = 0;
  const wrong = [];
  for (let y = 0; y < drawn.height; y++) {
    for (let x = 0; x < drawn.width; x++) {
      if (live.some((r) => x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height)) continue;
      compared++;
      const i = y * drawn.width + x;
      if (drawn.rgb[i] !== shown.rgb[i] && wrong.length < 5) wrong.push([x, y, shown.rgb[i].toString(16), drawn.rgb[i].toString(16)]);
    }
  }
  assert.deepEqual(wrong, [], "pixels (x, y, page, qiv72render) that differ");
  return compared / (drawn.width * drawn.height);
}

function recordOf(layout, name) {
  const r = layout.records.find((x) => x.name === name);
  assert.ok(r, name);
  return r;
}

// The middle of a record on the screen.
async function placeOf(canvas, layout, name) {
  const r = recordOf(layout, name);
  const box = await canvas.boundingBox();
  const scale = box.width / layout.width;
  return { x: box.x + (r.x + r.width / 2) * scale, y: box.y + (r.y + r.height / 2) * scale, scale };
}

test("panel view on a tablet: the unit's panel as qiv72render draws it, following a change, meters within 1 s",
  async () => {
    const { page, errors, context } = await openPage(CONTROL, TABLET);
    await online(page);
    assert.equal(await page.locator("#controls").isHidden(), true, "the panel view first on a wide screen");
    await shownPanel(page);
    const share = await assertPanelAsRendered(page);
    assert.ok(share > 0.8, `compared ${share}`);

    // A change through the API shows on the panel.
    const before = await canvasPixels(page);
    const r = await fetch(base + "api/units/1/settings", { ...auth, method: "PATCH",
      body: JSON.stringify({ "Delay Time Left": 30 }) });
    assert.equal(r.status, 200);
    const layout = (await getJson("api/units/1/panel")).panels[0];
    const delay = recordOf(layout, "Delay Time Left");
    await until(async () => {
      const now = await canvasPixels(page);
      return now.rgb.some((v, i) => v !== before.rgb[i] && Math.abs((i % now.width) - delay.x - delay.width / 2) <= delay.width / 2 &&
        Math.abs(Math.floor(i / now.width) - delay.y - delay.height / 2) <= delay.height / 2);
    }, "Delay Time Left redrawn");
    await new Promise((res) => setTimeout(res, 400));  // the settling fetch after a change
    await assertPanelAsRendered(page);

    // The meters' pixels change within a second, seen in the page itself.
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const c = document.querySelector("canvas.panel-canvas");
      const look = () => c.getContext("2d").getImageData(0, 0, c.width, c.height).data.join();
      const first = look(), t0 = performance.now();
      const step = () => {
        if (look() !== first) return resolve(performance.now() - t0);
        if (performance.now() - t0 > 5000) return resolve(Infinity);
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    }));
    assert.ok(ms < 1000, `meters moved after ${ms} ms`);
    assert.deepEqual(errors, []);
    await context.close();
  });

test("panel view: a tap flips Phase Invert Left, a drag moves Expander Threshold Left in steps, the dialog sets Delay Time Left",
  async () => {
    const { page, context } = await openPage(CONTROL, TABLET);
    await online(page);
    const canvas = await shownPanel(page);
    const layout = (await getJson("api/units/1/panel")).panels[0];
    const described = await getJson("api/units/1/settings?describe=1");

    const phase = await placeOf(canvas, layout, "Phase Invert Left");
    const flipped = unitState("Phase Invert Left") === "1" ? "0" : "1";
    await page.mouse.click(phase.x, phase.y);
    await until(() => unitState("Phase Invert Left") === flipped, "the unit's Phase Invert Left flipped");

    // 20 panel pixels up: ten steps of the setting (down when near the top).
    const name = "Expander Threshold Left";
    const d = described[name];
    const start = Number(unitState(name));
    const up = start + 10 * d.step <= d.max;
    const wanted = Number((start + (up ? 10 : -10) * d.step).toFixed(3));
    const at = await placeOf(canvas, layout, name);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
    await page.mouse.move(at.x, at.y + (up ? -20.5 : 20.5) * at.scale, { steps: 8 });
    await page.mouse.up();
    await until(() => Number(unitState(name)) === wanted, `${name} at ${wanted} (from ${start})`);

    const delay = await placeOf(canvas, layout, "Delay Time Left");
    await page.mouse.dblclick(delay.x, delay.y);
    const dialog = page.locator("#value-dialog");
    await dialog.waitFor({ timeout: CEILING });
    assert.match(await dialog.textContent(), /Delay Time Left[\s\S]*ms/);
    await dialog.locator("input[name=value]").fill("12.5");
    await page.keyboard.press("Enter");
    await until(() => unitState("Delay Time Left") === "12.5", "the unit's Delay Time Left at 12.5");

    // To the controls and back: the panel is drawn again at its size.
    await page.locator("#view").click();
    await page.getByLabel("Delay Time Left ms", { exact: true }).waitFor({ timeout: CEILING });
    // The change just made settles behind the controls: the hidden panel stays as it was.
    await new Promise((res) => setTimeout(res, 400));
    assert.equal(await canvas.evaluate((c) => c.style.width), `${layout.width}px`);
    const painted = Number(await canvas.getAttribute("data-painted"));
    await page.locator("#view").click();
    await until(async () => Number(await canvas.getAttribute("data-painted")) > painted, "the panel drawn again");
    assert.equal((await canvas.boundingBox()).width, layout.width);
    await context.close();
  });

test("panel view: the unit's port vanishes (OFFLINE) and returns (ONLINE), the panel live again", async () => {
  const { page, context } = await openPage(CONTROL, { width: 844, height: 390 });
  await online(page);
  await shownPanel(page);
  execFileSync("kill", ["-s", "RTMIN", String(simPid())]);  // the port goes away
  await page.locator("#link").filter({ hasText: "OFFLINE" }).waitFor({ timeout: CEILING });
  execFileSync("kill", ["-s", "RTMIN+1", String(simPid())]);  // and comes back
  await online(page);
  const canvas = page.locator("canvas.panel-canvas").first();
  const painted = Number(await canvas.getAttribute("data-painted"));
  await until(async () => Number(await canvas.getAttribute("data-painted")) > painted, "the panel painted again");
  await context.close();
});
