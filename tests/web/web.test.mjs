// The web app in Debian's Chromium against qiv72ctl serve and a simulated
// Dual Mono unit: what a phone or a second browser sees and does.
// QIV72CTL and QIV72SIM name the programs; CHROMIUM the browser
// (default /usr/bin/chromium).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync, renameSync, readFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const CEILING = 20000;
const CONTROL = "control-token-0123456789";
const VIEW = "view-token-0123456789abc";
const dir = mkdtempSync(join(tmpdir(), "qiv72web."));
const path = (name) => join(dir, name);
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
  if (!existsSync(path("a.state"))) return undefined;
  const line = readFileSync(path("a.state"), "utf8").split("\n").find((l) => l.startsWith(name + "="));
  return line?.slice(name.length + 1);
}

// The unit's own front panel turns a knob.
function turnKnob(line) {
  writeFileSync(path("a.control.part"), line + "\n");
  renameSync(path("a.control.part"), path("a.control"));
}

async function startServe(listen) {
  serve = spawn(process.env.QIV72CTL, ["serve", "--port", path("a"), "--listen", listen, "--token-file",
    path("token"), "--view-token-file", path("view-token")], { env: { ...process.env, XDG_CONFIG_HOME: dir },
    stdio: ["ignore", "pipe", "inherit"] });
  const first = await new Promise((resolve, reject) => {
    createInterface({ input: serve.stdout }).once("line", resolve);
    serve.once("exit", (code) => reject(new Error(`serve ended with ${code}`)));
  });
  base = first.replace(/\?token=.*/, "");
  await until(async () => {
    const r = await fetch(base + "api/units", { headers: { Authorization: `Bearer ${CONTROL}` } }).catch(() => null);
    const units = r && r.ok ? await r.json() : null;
    return units && units[0].online && units[0].function === "Dual Mono";
  }, "the unit online in serve");
}

async function stopServe() {
  const ended = new Promise((r) => serve.once("exit", r));
  serve.kill("SIGINT");
  await ended;
}

before(async () => {
  writeFileSync(path("token"), CONTROL + "\n");
  writeFileSync(path("view-token"), VIEW + "\n");
  sim = spawn(process.env.QIV72SIM, ["--quiet", "--link", path("a"), "--state-file", path("a.state"), "--control",
    path("a.control"), "--function", "dual-mono", "--speed", "4"], { stdio: "inherit" });
  await until(() => existsSync(path("a")), "the simulator's port");
  await startServe("127.0.0.1:0");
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
  assert.equal(await page.locator("#store").textContent(), "Speichern");
  await page.getByLabel("Phase Invert Left", { exact: true }).waitFor({ timeout: CEILING });
  const enabled = await page.evaluate(() =>
    [...document.querySelectorAll("input, select, button")]
      .filter((e) => !e.disabled && e.offsetParent !== null && !e.closest("dialog"))
      .map((e) => e.id || e.textContent));
  assert.deepEqual(enabled, ["download"]);
  const status = await page.evaluate(async () =>
    (await fetch("/api/units/1/settings", { method: "PATCH", body: '{"Phase Invert Left": true}' })).status);
  assert.equal(status, 403);
  const [help] = await Promise.all([context.waitForEvent("page"), page.locator("#help").click()]);
  await help.getByRole("heading", { name: "Die Web-Fernbedienung", exact: true }).waitFor({ timeout: CEILING });
  await help.getByRole("link", { name: "Ausgang", exact: true }).first().click();
  assert.equal(new URL(help.url()).hash, "#t247");
  await context.close();
});
