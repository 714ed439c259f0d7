// The browser build, end to end: serves web/dist on 127.0.0.1, runs it in
// Debian's Chromium and compares it with the native program, frame by frame.
//
//   node tests/web/browser_test.mjs --native build/vorlund [--dist web/dist]
//       [--chromium /usr/bin/chromium]
//
// Checks: frames arrive at 70 per second; the clock starts again after a stall
// instead of racing; graphics memory of every frame equals the native capture;
// the canvas shows that picture with the DAC's colours; after Esc the page
// shows the credit line and exit code 0; nothing is logged as an error.
// Then the page as a product: on a phone with touch nothing overflows and the
// on-screen Esc, typed during a pause, ends the run after it; at pixel ratios
// from 1 to 3 the picture's edges fall on whole device pixels; the single file
// runs from file:// (starting paused on frame 1 with reduced motion); a reload
// without network runs after one visit; #frame=1000 shows frame 1000 first;
// its screenshot and a clip equal the native screenshot and recording; a
// clip stops and is saved by itself at its 60 s limit; after a deploy that
// changes only index.html one reload shows the new page (and offline still
// works); a flood of keys, running, paused or fast-forwarding, never holds
// Esc back; the
// WebGL shaders (sharp, CRT) and the 2D canvas draw what the window's scaler
// draws; a WebM recording plays in a <video> and shows the frame on screen at
// the time it is read back; the Nu HTML checker finds no error.
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");
const args = ParseArgs(process.argv.slice(2), {
  native: path.join(repo, "build/vorlund"),
  dist: path.join(repo, "web/dist"),
  chromium: "/usr/bin/chromium",
});
const kFrames = 300;  // compared with the native capture, every one
const kCredit = "Coded by Pilvo / Vorlund 1997\r\n";

function ParseArgs(argv, defaults) {
  const result = { ...defaults };
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, "");
    if (!(name in defaults) || i + 1 >= argv.length) {
      console.error(`usage: browser_test.mjs [--native PATH] [--dist DIR] [--chromium PATH]`);
      process.exit(2);
    }
    result[name] = path.resolve(argv[i + 1]);
  }
  return result;
}

// FNV-1a, 32 bits, as frontend/base/digest.cpp computes it.
function Fnv1a(bytes) {
  let hash = 0x811c9dc5;
  for (const byte of bytes) hash = Math.imul(hash ^ byte, 0x01000193) >>> 0;
  return hash.toString(16).padStart(8, "0");
}

// A non-interlaced 8-bit PNG: indexed (with its palette), RGB or RGBA.
function DecodePng(file) {
  const data = fs.readFileSync(file);
  let offset = 8;
  let width = 0, height = 0, colourType = 0, palette = null;
  const idat = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString("latin1", offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
      if (body[8] !== 8 || body[12] !== 0) throw new Error(`${file}: not a plain 8-bit PNG`);
    } else if (type === "PLTE") {
      palette = body;
    } else if (type === "IDAT") {
      idat.push(body);
    }
    offset += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colourType];
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = new Uint8Array(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  return { width, height, channels, palette, pixels };
}

// A static server of our own for the three files, on an ephemeral port.
function Serve(dir) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
    ".png": "image/png", ".webmanifest": "application/manifest+json" };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, "http://127.0.0.1").pathname.replace(/^\/$/, "/index.html");
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

let failures = 0;
function Check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures += 1;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function WaitFor(page, condition, arg, what, timeoutMs = 20000) {
  try {
    await page.waitForFunction(condition, arg, { timeout: timeoutMs, polling: 20 });
    return true;
  } catch {
    Check(false, `timed out waiting for ${what}`);
    return false;
  }
}

// The native program's frames 1..kFrames: digests of graphics memory, and
// the pictures as the monitor shows them.
function NativeFrames() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vorlund-web-"));
  try {
    execFileSync(args.native, ["--headless", "--frames", String(kFrames), "--capture", dir]);
    const frames = [null];
    for (let k = 1; k <= kFrames; ++k) {
      const png = DecodePng(path.join(dir, `frame-${String(k).padStart(6, "0")}.png`));
      frames.push({ digest: Fnv1a(png.pixels), pixels: png.pixels, palette: png.palette });
    }
    return frames;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The monitor shows frame k's graphics memory through the DAC as it stands at
// the next retrace, which the program has already set for frame k + 1.
function MatchesScreen(shot, frames, k) {
  const memory = frames[k].pixels;
  const palette = frames[Math.min(k + 1, kFrames)].palette;
  let compared = 0, wrong = 0;
  for (let y = 1; y < 199; y += 3) {
    for (let x = 1; x < 319; x += 3) {
      // Only pixels inside a patch of one colour: smoothing cannot touch them.
      const index = memory[y * 320 + x];
      let uniform = true;
      for (let dy = -1; dy <= 1 && uniform; ++dy) {
        for (let dx = -1; dx <= 1; ++dx) uniform &&= memory[(y + dy) * 320 + x + dx] === index;
      }
      if (!uniform) continue;
      const sx = Math.floor(((x + 0.5) * shot.width) / 320);
      const sy = Math.floor(((y + 0.5) * shot.height) / 200);
      const at = (sy * shot.width + sx) * shot.channels;
      compared += 1;
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(shot.pixels[at + c] - palette[index * 3 + c]) > 2) {
          wrong += 1;
          break;
        }
      }
    }
  }
  return compared > 1000 && wrong === 0;
}

function LogoBandGreys(shot) {
  // Rows 0-43 of the picture are the logo: every colour a grey.
  let greys = 0, others = 0;
  for (let sy = 0; sy < Math.floor((43 * shot.height) / 200); sy += 2) {
    for (let sx = 0; sx < shot.width; sx += 2) {
      const at = (sy * shot.width + sx) * shot.channels;
      const [r, g, b] = shot.pixels.subarray(at, at + 3);
      if (Math.abs(r - g) <= 1 && Math.abs(g - b) <= 1) greys += 1;
      else others += 1;
    }
  }
  return greys > 0 && others === 0;
}

async function Main() {
  const frames = NativeFrames();
  const server = await Serve(args.dist);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: args.chromium,
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const problems = [];
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
    page.on("console", (message) => {
      if (message.type() === "error" || message.type() === "warning") problems.push(message.text());
    });
    page.on("pageerror", (error) => problems.push(String(error)));
    // ?digests: the page keeps a digest of every frame for the comparison.
    await page.goto(url + "?digests");
    if (!(await WaitFor(page, () => window.vorlund.frames >= 5, null, "the first frames"))) return;

    // About 70 frames per second, measured over two seconds on the page's clock.
    const Sample = () => page.evaluate(() => ({ frames: window.vorlund.frames, ms: performance.now() }));
    const start = await Sample();
    await sleep(2000);
    const end = await Sample();
    const rate = ((end.frames - start.frames) * 1000) / (end.ms - start.ms);
    Check(rate > 63 && rate < 77, `frame rate ${rate.toFixed(1)}/s is about 70.086/s`);

    // The canvas shows the same picture as the native program.
    const before = await page.evaluate(() => window.vorlund.frames);
    const shotFile = path.join(os.tmpdir(), `vorlund-web-shot-${process.pid}.png`);
    await page.locator("#screen").screenshot({ path: shotFile });
    const after = await page.evaluate(() => window.vorlund.frames);
    const shot = DecodePng(shotFile);
    fs.rmSync(shotFile, { force: true });
    let shown = null;
    for (let k = Math.max(1, before - 1); k <= Math.min(after, kFrames - 1) && shown === null; ++k) {
      if (MatchesScreen(shot, frames, k)) shown = k;
    }
    Check(after < kFrames, `screenshot taken within the compared frames (frames ${before}-${after})`);
    Check(shown !== null, `screenshot (${shot.width} x ${shot.height}) shows a native frame ` +
      `between ${before - 1} and ${after}: ${shown ?? "none"}`);
    Check(Math.abs(shot.width / shot.height - 4 / 3) < 0.01, "the picture is 4:3");
    Check(LogoBandGreys(shot), "the logo band is all greys");

    // Graphics memory of every frame equals the native capture's.
    if (await WaitFor(page, (n) => window.vorlund.frames >= n, kFrames, `frame ${kFrames}`)) {
      const digests = await page.evaluate((n) => {
        const list = [];
        for (let k = 1; k <= n; ++k) list.push(window.vorlund.digestOfFrame(k));
        return list;
      }, kFrames);
      const wrong = [];
      for (let k = 1; k <= kFrames; ++k) if (digests[k - 1] !== frames[k].digest) wrong.push(k);
      Check(wrong.length === 0, `graphics memory of frames 1-${kFrames} equals the native capture` +
        (wrong.length ? `; differs at ${wrong.slice(0, 10).join(", ")}` : ""));
    }

    // A stalled page (a hidden tab, a busy machine) resumes at 70 Hz; it does
    // not race through the refreshes it missed.
    const stall = await page.evaluate(async () => {
      const first = window.vorlund.frames;
      const until = performance.now() + 700;
      while (performance.now() < until) {}
      await new Promise((resolve) => setTimeout(resolve, 300));
      return window.vorlund.frames - first;
    });
    Check(stall < 40, `after a 700 ms stall, ${stall} frames in the next 300 ms (racing would give 70)`);

    // Esc ends the demo: the text screen shows the credit line, and exit code 0.
    await page.locator("#monitor").click();
    // An instant tap: the page holds a release that comes within the same frame
    // back until the program has read port 60h once, as the window does.
    await page.keyboard.press("Escape");
    if (await WaitFor(page, () => window.vorlund.ended, null, "the end of the run", 5000)) {
      const end = await page.evaluate(() => ({
        output: window.vorlund.output,
        exitCode: window.vorlund.exitCode,
        frames: window.vorlund.frames,
        text: document.getElementById("text").textContent,
        textShown: !document.getElementById("text").hidden,
        status: document.getElementById("status").textContent,
      }));
      Check(end.output === kCredit, `standard output is the credit line: ${JSON.stringify(end.output)}`);
      Check(end.exitCode === 0, `exit code ${end.exitCode}`);
      Check(end.textShown && end.text.includes(kCredit.trim()), "the text screen shows the credit line");
      Check(end.status.includes("exit code 0"), `the page says so: "${end.status}"`);
      await sleep(200);
      Check((await page.evaluate(() => window.vorlund.frames)) === end.frames, "no frames after the end");
    }
    Check(problems.length === 0, `no console errors${problems.length ? ": " + problems.join(" | ") : ""}`);
    await page.close();

    await PhoneChecks(browser, url);
    await GridChecks(url);
    await PlayerChecks(browser, url);
    await SingleFileChecks(browser);
    await LoadFailureChecks(browser, url);
    await OfflineChecks(browser, url);
    await DeployChecks(browser);
    await MomentChecks(browser, url);
    await ClipLimitChecks(browser, url);
    await FloodChecks(browser, url);
    await FastForwardControlChecks(browser, url);
    await ScalerChecks(browser);
    await WebmChecks(browser);
    ValidatorChecks();
  } finally {
    await browser.close();
    await new Promise((resolve) => server.close(resolve));
  }
}

// The player's controls: each Step shows one refresh more while paused, and
// 1/2x runs at half the refresh rate once resumed.
async function PlayerChecks(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  if (await WaitFor(page, () => window.vorlund.frames >= 5, null, "the player's first frames")) {
    await page.locator("#pause").click();
    await sleep(200);
    const paused = await page.evaluate(() => window.vorlund.onScreen.frame);
    for (let i = 0; i < 3; ++i) {
      await page.locator("#step").click();
      await sleep(150);
    }
    const stepped = await page.evaluate(() => window.vorlund.onScreen.frame);
    Check(stepped === paused + 3, `three steps from frame ${paused} show frame ${stepped}`);
    await page.selectOption("#speed", "4");
    await page.locator("#pause").click();
    await sleep(300);
    const from = await page.evaluate(() => window.vorlund.onScreen.frame);
    await sleep(1000);
    const rate = (await page.evaluate(() => window.vorlund.onScreen.frame)) - from;
    Check(rate >= 31 && rate <= 39, `at 1/2x, ${rate} frames in a second (35.043 expected)`);
  }
  await context.close();
}

// The picture on the device's pixel grid: at each size, pixel ratio, shape
// and presenter, the canvas's edges fall on whole device pixels, and it is
// the largest box of its shape inside the stage, centred in it; with WebGL
// the canvas holds one pixel per device pixel. The ratio is the browser's own
// (as a screen's scale sets it, the page laid out in device pixels), not
// emulated: the emulation lays the page out in 1/64 CSS pixels, where at
// 1.25 only every fifth device pixel is a possible edge.
async function GridChecks(url) {
  const sizes = [[1280, 720], [1366, 768], [1001, 657], [390, 844], [844, 390], [1917, 1079]];
  for (const ratio of [1, 1.25, 1.5, 2, 3]) {
    const browser = await chromium.launch({ executablePath: args.chromium,
      args: ["--headless", "--disable-gpu", `--force-device-scale-factor=${ratio}`, "--window-size=1280,720"] });
    const page = await (await browser.newContext({ viewport: null })).newPage();
    const cdp = await page.context().newCDPSession(page);
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    for (const draw of ["webgl", "2d"]) {
      await page.goto(`${url}?paused&draw=${draw}`);
      const off = [];
      for (const [width, height] of sizes) {
        // A scale of 0 keeps the browser's own.
        await cdp.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 0, mobile: false });
        for (const shape of ["4:3", "16:10"]) {
          const box = await page.evaluate(async (shape) => {
            const button = document.getElementById("aspect");
            if (button.textContent.endsWith(shape)) button.click();
            // Laid out by the next frame.
            for (let i = 0; i < 2; ++i) await new Promise((resolve) => requestAnimationFrame(resolve));
            const d = devicePixelRatio, canvas = document.getElementById("screen");
            const c = canvas.getBoundingClientRect(), s = document.getElementById("stage").getBoundingClientRect();
            return { d, edges: [c.left, c.top, c.right, c.bottom].map((v) => v * d),
              stage: [s.left, s.top, s.right, s.bottom].map((v) => v * d), buffer: [canvas.width, canvas.height] };
          }, shape);
          const [l, t, r, b] = box.edges, [sl, st, sr, sb] = box.stage;
          const w = r - l, h = b - t, aspect = shape === "4:3" ? 4 / 3 : 16 / 10;
          // The rectangle comes as floats of CSS pixels: off by a few of their steps.
          const near = (v, target) => Math.abs(v - target) <= 1e-6 + 2 ** -21 * Math.abs(target);
          const checks = {
            whole: box.edges.every((v) => near(v, Math.round(v))),
            inside: l >= sl - 1e-3 && t >= st - 1e-3 && r <= sr + 1e-3 && b <= sb + 1e-3,
            largest: Math.round(w) === Math.floor(sr - sl + 1e-3) || Math.round(h) === Math.floor(sb - st + 1e-3) ||
              Math.round(w) === Math.floor((sb - st + 1e-3) * aspect),
            shaped: Math.abs(h - w / aspect) <= 0.5 + 1e-3,
            centred: Math.abs(l + r - sl - sr) <= 2 && Math.abs(t + b - st - sb) <= 2,
            ratio: box.d === ratio,
            buffer: draw === "2d" || (box.buffer[0] === Math.round(w) && box.buffer[1] === Math.round(h)),
          };
          const failed = Object.keys(checks).filter((k) => !checks[k]);
          if (failed.length) {
            off.push(`${width}x${height} ${shape} (${failed.join(", ")}): ` +
              `${box.edges.map((v) => +v.toFixed(4)).join(", ")} in ${box.stage.map((v) => +v.toFixed(4)).join(", ")}` +
              (draw === "webgl" ? `, canvas ${box.buffer.join(" x ")}` : ""));
          }
        }
      }
      off.push(...errors.splice(0));
      Check(off.length === 0, `grid: at a ratio of ${ratio}, drawn by ${draw}, the picture sits on whole device ` +
        `pixels, the largest of its shape, centred, at ${sizes.length} sizes in both shapes` +
        (off.length ? `; off: ${off.join(" | ")}` : ""));
    }
    await browser.close();
  }
}

// A phone: nothing wider than the screen, every control on it and large
// enough for a finger; Esc tapped during a pause ends the run once it resumes.
async function PhoneChecks(browser, url) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(url);
  if (await WaitFor(page, () => window.vorlund.frames >= 5, null, "the phone's first frames")) {
    const layout = await page.evaluate(() => {
      const controls = [...document.querySelectorAll("#controls button, #controls select")]
        .filter((e) => e.offsetParent !== null).map((e) => {
          const r = e.getBoundingClientRect();
          return { name: e.textContent.trim().split("\n")[0], left: r.left, right: r.right, top: r.top,
            bottom: r.bottom, width: r.width, height: r.height };
        });
      const monitor = document.getElementById("monitor").getBoundingClientRect();
      return { scrollWidth: document.documentElement.scrollWidth, width: innerWidth, height: innerHeight,
        controls, monitorWidth: monitor.width };
    });
    Check(layout.scrollWidth <= layout.width, `phone: no horizontal overflow (${layout.scrollWidth} px in ${layout.width})`);
    const outside = layout.controls.filter((c) => c.left < 0 || c.right > layout.width || c.top < 0 || c.bottom > layout.height);
    const small = layout.controls.filter((c) => c.width < 44 || c.height < 44);
    Check(layout.controls.some((c) => c.name === "Esc") && outside.length === 0,
      `phone: all ${layout.controls.length} controls, the on-screen keys too, inside the viewport` +
      (outside.length ? `; outside: ${outside.map((c) => c.name).join(", ")}` : ""));
    Check(small.length === 0, `phone: every control at least 44 x 44 px${small.length ? `; smaller: ${small.map((c) => c.name).join(", ")}` : ""}`);
    Check(Math.abs(layout.monitorWidth - layout.width) < 1, `phone: the picture is the screen's width (${layout.monitorWidth} px)`);
    await page.locator("#monitor").tap();
    await page.locator("#pause").tap();
    await page.locator("#keys button", { hasText: "Esc" }).tap();
    await sleep(300);
    Check(!(await page.evaluate(() => window.vorlund.ended)), "phone: Esc during a pause waits for the pause to end");
    await page.locator("#pause").tap();
    if (await WaitFor(page, () => window.vorlund.ended, null, "the end after the on-screen Esc", 5000)) {
      const end = await page.evaluate(() => ({ output: window.vorlund.output, exitCode: window.vorlund.exitCode,
        size: parseFloat(getComputedStyle(document.getElementById("text")).fontSize) }));
      Check(end.output === kCredit && end.exitCode === 0, `phone: the on-screen Esc ends the run with the credit line and exit code ${end.exitCode}`);
      Check(end.size >= 12, `phone: the text screen is legible (${end.size} px)`);
    }
  }
  await context.close();
}

// The single file from disk; with reduced motion it starts paused on frame 1.
async function SingleFileChecks(browser) {
  const context = await browser.newContext({ reducedMotion: "reduce" });
  const page = await context.newPage();
  await page.goto("file://" + path.join(args.dist, "vorlund-standalone.html"));
  if (await WaitFor(page, () => window.vorlund.firstShownFrame > 0, null, "the single file's first frame")) {
    await sleep(300);
    const state = await page.evaluate(() => ({ paused: window.vorlund.paused, shown: window.vorlund.onScreen.frame,
      play: document.getElementById("pause").textContent }));
    Check(state.paused && state.shown === 1 && state.play === "Play",
      `file://: with reduced motion, paused on frame ${state.shown} with "${state.play}"`);
    await page.locator("#pause").click();
    await WaitFor(page, () => window.vorlund.frames >= 30, null, "the single file running");
    Check(true, "file://: the single-file page runs");
  }
  await context.close();
}

// A module the server does not have: the page names the file and the HTTP
// status, and the controls that need the module are off; from disk, it points
// to the single file.
async function LoadFailureChecks(browser, url) {
  const context = await browser.newContext({ serviceWorkers: "block" });
  const page = await context.newPage();
  await page.route("**/*.wasm", (route) => route.fulfill({ status: 404, body: "" }));
  await page.goto(url);
  const shown = await WaitFor(page, () => /HTTP 404/.test(document.getElementById("text").textContent), null,
    "the load failure");
  if (shown) {
    const state = await page.evaluate(() => ({
      text: document.getElementById("text").textContent,
      off: ["pause", "step", "restart", "screenshot", "clip", "speed"].filter((id) => document.getElementById(id).disabled),
    }));
    Check(/could not load vorlund(-simd)?\.wasm: HTTP 404/.test(state.text) && state.off.length === 6,
      `missing module: "${state.text.split("\n")[0]}", ${state.off.length} of 6 controls off`);
  }
  await page.goto("file://" + path.join(args.dist, "index.html"));
  const local = await WaitFor(page, () => /Opened from disk: use vorlund-standalone\.html/.test(document.body.textContent),
    null, "the page from disk");
  Check(local, "file://: index.html points to vorlund-standalone.html");
  await context.close();
}

// One visit online, then a reload with the network off.
async function OfflineChecks(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await WaitFor(page, () => window.vorlund.frames >= 5, null, "the online visit");
  await context.setOffline(true);
  await page.reload();
  const ran = await WaitFor(page, () => window.vorlund && window.vorlund.frames >= 30, null, "the offline reload");
  Check(ran, "offline: a reload without network runs");
  await context.close();
}

// A deploy that changes index.html alone: one reload shows the new page, and
// the page still runs offline after it.
async function DeployChecks(browser) {
  const dist = fs.mkdtempSync(path.join(os.tmpdir(), "vorlund-web-deploy-"));
  fs.cpSync(args.dist, dist, { recursive: true });
  const server = await Serve(dist);
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await WaitFor(page, () => navigator.serviceWorker.controller !== null && window.vorlund.frames >= 5,
      null, "the first visit, under the worker");
    const index = path.join(dist, "index.html");
    fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("<head>", '<head>\n<meta name="deployed" content="2">'));
    await page.reload();
    const fresh = await page.evaluate(() => document.querySelector('meta[name="deployed"]') !== null);
    Check(fresh, "deploy: one reload after index.html changed shows the new page");
    await WaitFor(page, () => window.vorlund && window.vorlund.frames >= 5, null, "the new page's frames");
    await context.setOffline(true);
    await page.reload();
    const ran = await WaitFor(page, () => window.vorlund && window.vorlund.frames >= 30, null, "the offline reload after the deploy");
    const offlineFresh = await page.evaluate(() => document.querySelector('meta[name="deployed"]') !== null);
    Check(ran && offlineFresh, "deploy: offline, the reload runs the new page");
  } finally {
    await context.close();
    server.close();
    fs.rmSync(dist, { recursive: true, force: true });
  }
}

// A clip left running stops at its limit (60 s of the flight, here at 4x)
// and is saved, a GIF that decodes, with a note.
async function ClipLimitChecks(browser, url) {
  const context = await browser.newContext({ acceptDownloads: true });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vorlund-web-clip-"));
  try {
    const page = await context.newPage();
    await page.goto(url + "?speed=4");
    if (!(await WaitFor(page, () => window.vorlund.frames >= 5, null, "the flight at 4x"))) return;
    const saved = page.waitForEvent("download", { timeout: 60000 });
    await page.locator("#clip").click();
    const clip = await saved;
    const file = path.join(dir, "limit.gif");
    await clip.saveAs(file);
    const state = await page.evaluate(() => ({ clip: window.vorlund.lastClip, status: document.getElementById("status").textContent }));
    const frames = DecodeGif(file);
    const seconds = (frames.length * 2) / 70.086;
    Check(state.clip && state.clip.limited && Math.abs(seconds - 60) < 0.1 && frames.length === state.clip.frames,
      `clip: stopped by itself at ${seconds.toFixed(2)} s (${frames.length} frames) and saved`);
    Check(/stopped at the 60 s limit/.test(state.status), `clip: the page says so: "${state.status}"`);
    Check(spawnSync("gifsicle", ["--info", file]).status === 0, "clip: gifsicle reads the clip at its limit");
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    await context.close();
  }
}

// 20,000 taps of a key, then Esc, running, paused (then resumed) and during
// the fast-forward to #frame=: the page notes the keys dropped, and the
// flight ends within half a second.
async function FloodChecks(browser, url) {
  for (const [state, address] of [["running", ""], ["paused", "?paused"], ["fast-forward", "#frame=100000000"]]) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url + address);
    const ready = state === "fast-forward"
      ? () => window.vorlund && window.vorlund.frames >= 1000
      : () => window.vorlund && window.vorlund.firstShownFrame > 0;
    if (!(await WaitFor(page, ready, null, `the page ${state}`))) {
      await context.close();
      continue;
    }
    await page.locator("#monitor").focus();
    const [took, noted] = await page.evaluate(async (paused) => {
      const monitor = document.getElementById("monitor");
      const key = (code, type) => monitor.dispatchEvent(new KeyboardEvent(type, { code, bubbles: true, cancelable: true }));
      for (let i = 0; i < 20000; ++i) {
        key("KeyA", "keydown");
        key("KeyA", "keyup");
      }
      const noted = document.getElementById("status").textContent;
      key("Escape", "keydown");
      key("Escape", "keyup");
      if (paused) document.getElementById("pause").click();
      const start = performance.now();
      while (!window.vorlund.ended && performance.now() - start < 5000) {
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
      return [window.vorlund.ended ? performance.now() - start : -1, noted];
    }, state === "paused");
    Check(noted.startsWith("Keys dropped"), `flood, ${state}: the page says "${noted}"`);
    Check(took >= 0 && took < 500, `flood, ${state}: Esc ended the flight ${took.toFixed(0)} ms after it`);
    await context.close();
  }
}

// During the fast-forward to #frame=, Pause holds it, Play goes on and
// Restart starts the run again, as during the flight.
async function FastForwardControlChecks(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url + "#frame=100000000");
  if (await WaitFor(page, () => window.vorlund && window.vorlund.frames >= 1000, null, "the fast-forward")) {
    const frames = () => page.evaluate(() => window.vorlund.frames);
    await page.click("#pause");
    await sleep(200);
    const held = await frames();
    await sleep(500);
    const after = await frames();
    Check(after === held, `fast-forward: Pause holds it (frame ${held}, then ${after})`);
    await page.click("#pause");
    await sleep(300);
    const resumed = await frames();
    Check(resumed > after, `fast-forward: Play goes on (frame ${after}, then ${resumed})`);
    await page.click("#restart");
    const restarted = await WaitFor(page, (before) => window.vorlund.frames < before, resumed,
      "the restart during the fast-forward", 5000);
    if (restarted) Check(true, "fast-forward: Restart starts the run again");
  }
  await context.close();
}

// #frame=1000 paused: frame 1000 first, its screenshot equals the native one;
// then a clip of a span equals the native recording of that span.
async function MomentChecks(browser, url) {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(url + "?paused#frame=1000");
  if (!(await WaitFor(page, () => window.vorlund.firstShownFrame > 0, null, "frame 1000", 30000))) return;
  await sleep(200);
  const shown = await page.evaluate(() => ({ first: window.vorlund.firstShownFrame, onScreen: window.vorlund.onScreen }));
  Check(shown.first === 1000 && shown.onScreen.frame === 1000, `#frame=1000 shows frame ${shown.first} first`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vorlund-web-moment-"));
  try {
    const [download] = await Promise.all([page.waitForEvent("download"), page.locator("#screenshot").click()]);
    const pagePng = path.join(dir, "page.png");
    await download.saveAs(pagePng);
    execFileSync(args.native, ["--headless", "--frames", "1000", "--screenshot-at", "1000",
      "--screenshot-format", "raw", "--screenshot-dir", dir]);
    const native = DecodePng(path.join(dir, "vorlund-0001.png"));
    const mine = DecodePng(pagePng);
    Check(download.suggestedFilename() === "vorlund-0001.png", `screenshot named ${download.suggestedFilename()}`);
    Check(Buffer.compare(Buffer.from(mine.pixels), Buffer.from(native.pixels)) === 0 &&
      Buffer.compare(mine.palette, native.palette) === 0 && mine.width === 320 && mine.height === 200,
      "the screenshot's pixels and palette equal the native screenshot of frame 1000");
    Check(PngChunks(pagePng) === PngChunks(path.join(dir, "vorlund-0001.png")) && Fnv1a(native.pixels) === shown.onScreen.digest,
      `the screenshot has the native chunks (${PngChunks(pagePng)})`);

    // A clip while it runs: the native recording of the same frames.
    await page.locator("#pause").click();
    await page.locator("#clip").click();
    await WaitFor(page, () => window.vorlund.frames >= 1100, null, "frame 1100");
    const [clip] = await Promise.all([page.waitForEvent("download"), page.locator("#clip").click()]);
    const pageGif = path.join(dir, "page.gif");
    await clip.saveAs(pageGif);
    const span = await page.evaluate(() => window.vorlund.lastClip);
    const nativeGif = path.join(dir, "native.gif");
    execFileSync(args.native, ["--headless", "--frames", String(span.last), "--capture-range",
      `${span.first}:${span.last}`, "--record", nativeGif]);
    const a = DecodeGif(pageGif), b = DecodeGif(nativeGif);
    const same = a.length === b.length && a.every((f, i) => f.delay === b[i].delay &&
      Buffer.compare(f.shown, b[i].shown) === 0);
    Check(clip.suggestedFilename() === "vorlund-0001.gif" && same && a.length === span.frames && a.length > 10,
      `the clip (${clip.suggestedFilename()}, frames ${span.first}-${span.last}) shows the native recording's ${b.length} pictures with its delays`);
    const info = spawnSync("gifsicle", ["--info", pageGif]);
    Check(info.status === 0, "gifsicle reads the clip");
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    await context.close();
  }
}

// The page's pictures against the window's scaler (build/vorlund_scaler_preview
// beside the native program): the WebGL shaders, sharp and CRT with 400 and
// 200 lines, and the 2D canvas at its own size, on the same frame.
async function ScalerChecks(browser) {
  const preview = path.join(path.dirname(args.native), "vorlund_scaler_preview");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vorlund-web-scaler-"));
  const page = await browser.newPage();
  try {
    execFileSync(preview, ["source", path.join(dir, "source.bin"), "100"]);
    const source = fs.readFileSync(path.join(dir, "source.bin")).toString("base64");
    await page.setContent("<canvas></canvas>");
    await page.addScriptTag({ content: fs.readFileSync(path.join(repo, "web/present.js"), "utf8") +
      "\nwindow.CreatePresenter = CreatePresenter;" });
    for (const [w, h, filter, kind] of [[1000, 750, "sharp", "webgl"], [333, 250, "sharp", "webgl"],
      [1280, 960, "crt", "webgl"], [640, 480, "crt", "webgl"], [320, 200, "nearest", "2d"]]) {
      const out = path.join(dir, "native.ppm");
      execFileSync(preview, ["frame", out, String(w), String(h), filter, "100"]);
      const ppm = fs.readFileSync(out);
      const native = ppm.subarray(ppm.length - w * h * 3).toString("base64");
      const result = await page.evaluate(({ w, h, filter, kind, source, native }) => {
        const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
        const picture = bytes(source), expected = bytes(native);
        const canvas = document.createElement("canvas");
        document.body.append(canvas);
        const presenter = window.CreatePresenter(canvas, kind);
        presenter.Resize(w, h);
        presenter.filter = filter;
        presenter.Upload(picture.subarray(0, 64000), picture.subarray(64000), 1, 1);
        presenter.Draw();
        let rgba, flipped = false;
        if (presenter.gl) {
          const gl = presenter.gl;
          rgba = new Uint8Array(w * h * 4);
          gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
          flipped = true;
        } else {
          rgba = presenter.context.getImageData(0, 0, w, h).data;
        }
        let worst = 0, off = 0;
        for (let y = 0; y < h; ++y) {
          const from = (flipped ? h - 1 - y : y) * w * 4;
          for (let x = 0; x < w; ++x) {
            for (let c = 0; c < 3; ++c) {
              const d = Math.abs(rgba[from + x * 4 + c] - expected[(y * w + x) * 3 + c]);
              if (d > 0) off += 1;
              worst = Math.max(worst, d);
            }
          }
        }
        canvas.remove();
        return { worst, off, kind: presenter.gl ? "webgl" : "2d" };
      }, { w, h, filter, kind, source, native });
      Check(result.kind === kind && result.worst <= 1,
        `${kind} ${filter} at ${w} x ${h} equals the window's scaler (largest difference ${result.worst}, ` +
        `${result.off} channels differ)`);
    }
  } finally {
    await page.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function PngChunks(file) {
  const data = fs.readFileSync(file);
  const chunks = [];
  for (let offset = 8; offset < data.length; offset += 12 + data.readUInt32BE(offset)) {
    const type = data.toString("latin1", offset + 4, offset + 8);
    chunks.push(type === "pHYs" ? `pHYs ${data.subarray(offset + 8, offset + 17).toString("hex")}` : type);
  }
  return [...new Set(chunks)].join(" ");
}

// Every image of a GIF: its delay and the whole picture it leaves shown (RGB),
// each image drawn at its place over the one before, its transparent index
// letting the picture beneath show through.
function DecodeGif(file) {
  const data = fs.readFileSync(file);
  const screenWidth = data.readUInt16LE(6), screenHeight = data.readUInt16LE(8);
  let at = 13 + (data[10] & 0x80 ? 3 << ((data[10] & 7) + 1) : 0);
  const frames = [];
  let delay = 0, transparent = -1, disposal = 0;
  let canvas = Buffer.alloc(screenWidth * screenHeight * 3);
  while (at < data.length && data[at] !== 0x3b) {
    if (data[at] === 0x21) {
      if (data[at + 1] === 0xf9) {
        delay = data.readUInt16LE(at + 4);
        transparent = data[at + 3] & 1 ? data[at + 6] : -1;
        disposal = (data[at + 3] >> 2) & 7;
      }
      at += 2;
      while (data[at] !== 0) at += data[at] + 1;
      at += 1;
      continue;
    }
    const left = data.readUInt16LE(at + 1), top = data.readUInt16LE(at + 3);
    const width = data.readUInt16LE(at + 5), height = data.readUInt16LE(at + 7), flags = data[at + 9];
    at += 10;
    const size = flags & 0x80 ? 3 << ((flags & 7) + 1) : 0;
    const palette = data.subarray(at, at + size);
    at += size;
    const minimum = data[at++];
    const parts = [];
    while (data[at] !== 0) {
      parts.push(data.subarray(at + 1, at + 1 + data[at]));
      at += data[at] + 1;
    }
    at += 1;
    const pixels = Lzw(Buffer.concat(parts), minimum, width * height);
    const before = Buffer.from(canvas);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const index = pixels[y * width + x];
        if (index === transparent) continue;
        palette.copy(canvas, ((top + y) * screenWidth + left + x) * 3, index * 3, index * 3 + 3);
      }
    }
    frames.push({ delay, shown: Buffer.from(canvas) });
    if (disposal === 3) canvas = before;
    if (disposal === 2) {
      for (let y = 0; y < height; ++y) canvas.fill(0, ((top + y) * screenWidth + left) * 3, ((top + y) * screenWidth + left + width) * 3);
    }
  }
  return frames;
}

function Lzw(codes, minimum, count) {
  const out = Buffer.alloc(count);
  const clear = 1 << minimum;
  let size = minimum + 1, next = clear + 2, bits = 0, held = 0, at = 0, previous = -1;
  const prefix = new Int32Array(4096), suffix = new Uint8Array(4096), length = new Int32Array(4096);
  for (let i = 0; i < clear; ++i) { suffix[i] = i; length[i] = 1; }
  const first = (code) => { while (length[code] > 1) code = prefix[code]; return suffix[code]; };
  const put = (code) => {
    for (let k = length[code] - 1, c = code; k >= 0; --k, c = prefix[c]) if (at + k < count) out[at + k] = suffix[c];
    at += length[code];
  };
  for (let i = 0; i < codes.length && at < count; ++i) {
    held |= codes[i] << bits;
    bits += 8;
    while (bits >= size && at < count) {
      const code = held & ((1 << size) - 1);
      held >>>= size;
      bits -= size;
      if (code === clear) { size = minimum + 1; next = clear + 2; previous = -1; continue; }
      if (code === clear + 1) return out;
      if (previous >= 0 && next < 4096) {
        prefix[next] = previous;
        suffix[next] = first(code < next ? code : previous);
        length[next] = length[previous] + 1;
        next += 1;
        if (next === 1 << size && size < 12) size += 1;
      }
      put(code);
      previous = code;
    }
  }
  return out;
}

// A WebM recording in a <video>: it plays, and the frame read back at a time
// is the native capture of the frame on screen then (640 x 480 nearest:
// columns twice, row y from source row (2y + 1) * 200 / 960), within the
// error of 4:2:0 colour, and far from any other frame.
async function WebmChecks(browser) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vorlund-web-webm-"));
  const page = await browser.newPage();
  try {
    const file = path.join(dir, "clip.webm");
    execFileSync(args.native, ["--headless", "--frames", "70", "--capture", dir, "--record", file,
      "--record-size", "640x480", "--filter", "nearest", "--record-fps", "60"]);
    await page.setContent("<video muted playsinline></video><canvas width=640 height=480></canvas>");
    const bytes = fs.readFileSync(file).toString("base64");
    const k = 31;  // output frame k shows the source frame on screen at k / 60 s
    const source = Math.floor(k * 25175000 / (359200 * 60)) + 1;
    const result = await page.evaluate(async ({ bytes, seconds }) => {
      const video = document.querySelector("video");
      const data = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
      video.src = URL.createObjectURL(new Blob([data], { type: "video/webm" }));
      const within = (promise, ms) =>
        Promise.race([promise, new Promise((resolve) => setTimeout(() => resolve(false), ms))]);
      const played = await within(video.play().then(() => true, () => false), 10000);
      video.pause();
      await within(new Promise((resolve) => { video.onseeked = () => resolve(true); video.currentTime = seconds; }), 10000);
      await within(new Promise((resolve) => video.requestVideoFrameCallback(() => resolve(true))), 1000);
      const context = document.querySelector("canvas").getContext("2d");
      context.drawImage(video, 0, 0, 640, 480);
      const rgba = context.getImageData(0, 0, 640, 480).data;
      let text = "";
      for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
      return { played, width: video.videoWidth, height: video.videoHeight, duration: video.duration,
        rgba: btoa(text) };
    }, { bytes, seconds: (k + 0.5) / 60 });
    Check(result.played && result.width === 640 && result.height === 480,
      `Chromium plays the WebM (${result.width} x ${result.height}, ${result.duration} s)`);
    const shown = Buffer.from(result.rgba, "base64");
    const error = (frame) => {
      const png = DecodePng(path.join(dir, `frame-${String(frame).padStart(6, "0")}.png`));
      let total = 0;
      for (let y = 0; y < 480; ++y) {
        const row = Math.floor((2 * y + 1) * 200 / 960);
        for (let x = 0; x < 640; ++x) {
          const index = png.pixels[row * 320 + (x >> 1)];
          for (let c = 0; c < 3; ++c) total += Math.abs(shown[(y * 640 + x) * 3 + c] - png.palette[index * 3 + c]);
        }
      }
      return total / (640 * 480 * 3);
    };
    const right = error(source), wrong = Math.min(error(source - 2), error(source + 2));
    Check(right < 3 && wrong > 2 * right,
      `the frame read back at ${k}/60 s is source frame ${source} (mean error ${right.toFixed(2)}, ${wrong.toFixed(2)} to its neighbours but one)`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    await page.close();
  }
}

// The Nu HTML checker: no error in either page.
function ValidatorChecks() {
  const jar = path.join(here, "node_modules/vnu-jar/build/dist/vnu.jar");
  const pages = ["index.html", "vorlund-standalone.html"].map((name) => path.join(args.dist, name));
  const run = spawnSync("java", ["-jar", jar, "--errors-only", ...pages], { encoding: "utf8" });
  Check(run.status === 0, `the Nu HTML checker finds no error${run.status === 0 ? "" : ": " + (run.stderr || run.stdout).trim()}`);
}

await Main();
if (failures > 0) {
  console.log(`${failures} check(s) failed`);
  process.exit(1);
}
console.log("all checks passed");
