// The web remote's pictures in docs/: the app in Debian's headless Chromium
// against qiv72ctl serve and a simulated Dual Mono unit, on a phone
// (390 x 844) and a tablet (1024 x 768), once the unit is ONLINE and its
// meters have moved for a moment; the panel view on the tablet and on a
// phone held sideways (844 x 390).
//   node web_shots.mjs OUT_DIR
// QIV72CTL and QIV72SIM name the programs, CHROMIUM the browser (default
// /usr/bin/chromium). playwright-core comes from tests/web (make deps).
import { createRequire } from "node:module";
import { spawn } from "node:child_process";
import { mkdtempSync, writeFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

const require = createRequire(new URL("../../tests/web/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const CEILING = 30000;
const TOKEN = "screenshot-token-0123456789";
const out = process.argv[2];
if (!out) {
  console.error("usage: node web_shots.mjs OUT_DIR");
  process.exit(2);
}
const dir = mkdtempSync(join(tmpdir(), "qiv72shots."));
const path = (name) => join(dir, name);
let sim, serve, browser;

async function until(check, what) {
  const end = Date.now() + CEILING;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error(`not within ${CEILING} ms: ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function main() {
  writeFileSync(path("token"), TOKEN + "\n");
  sim = spawn(process.env.QIV72SIM, ["--quiet", "--link", path("unit"), "--state-file", path("unit.state"),
    "--function", "dual-mono"], { stdio: "inherit" });
  await until(() => existsSync(path("unit")), "the simulator's port");
  serve = spawn(process.env.QIV72CTL, ["serve", "--unit", `Studio A=${path("unit")}`, "--listen", "127.0.0.1:0",
    "--token-file", path("token")], { env: { ...process.env, XDG_CONFIG_HOME: dir },
    stdio: ["ignore", "pipe", "inherit"] });
  const first = await new Promise((resolve, reject) => {
    createInterface({ input: serve.stdout }).once("line", resolve);
    serve.once("exit", (code) => reject(new Error(`serve ended with ${code}`)));
  });
  const base = first.replace(/\?token=.*/, "");
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox"] });
  const phone = { width: 390, height: 844 }, tablet = { width: 1024, height: 768 };
  for (const [name, viewport, view] of [["web_phone", phone, "controls"], ["web_tablet", tablet, "controls"],
    ["web_panel_tablet", tablet, "panel"], ["web_panel_phone", { width: 844, height: 390 }, "panel"]]) {
    const context = await browser.newContext({ viewport, hasTouch: viewport.width < 700, locale: "en-US" });
    const page = await context.newPage();
    await page.goto(`${base}?token=${TOKEN}`);
    await page.locator("#link").filter({ hasText: "ONLINE" }).waitFor({ timeout: CEILING });
    // Wide screens open in the panel view.
    if (view === "controls" && await page.locator("#panel").isVisible()) await page.locator("#view").click();
    if (view === "controls")
      await page.getByRole("meter", { name: "Level Meter Left", exact: true }).waitFor({ timeout: CEILING });
    else await page.locator("canvas.panel-canvas[data-painted]").first().waitFor({ timeout: CEILING });
    await page.waitForTimeout(1500); // the meters show programme, not their start
    await page.screenshot({ path: join(out, `${name}.png`) });
    console.log(join(out, `${name}.png`));
    await context.close();
  }
}

try {
  await main();
} finally {
  await browser?.close();
  if (serve && serve.exitCode === null) {
    const ended = new Promise((r) => serve.once("exit", r));
    serve.kill("SIGINT");
    await ended;
  }
  sim?.kill("SIGTERM");
  rmSync(dir, { recursive: true, force: true });
}
