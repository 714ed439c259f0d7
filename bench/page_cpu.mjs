// CPU of the page in headless Chromium without a GPU, over all the browser's
// processes (from /proc), at a 1280 x 720 viewport: each page given is served
// on 127.0.0.1, opened in a browser of its own, left to run for a warm-up,
// then measured over a span of seconds. See bench/page_cpu.sh.
//
//   node bench/page_cpu.mjs [--seconds S] [--chromium PATH] NAME=DIST_DIR[?QUERY]...
//
// VORLUND_CPU_BY_TYPE=1 also prints the share of each kind of process
// (renderer, gpu-process, ...); VW and VH change the viewport.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(new URL("../tests/web/package.json", import.meta.url));
const { chromium } = require("playwright-core");

let seconds = 20;
let chromiumPath = "/usr/bin/chromium";
const pages = [];
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === "--seconds") seconds = Number(argv[++i]);
  else if (argv[i] === "--chromium") chromiumPath = argv[++i];
  else if (argv[i].includes("=")) pages.push([argv[i].slice(0, argv[i].indexOf("=")), argv[i].slice(argv[i].indexOf("=") + 1)]);
  else {
    console.error("usage: page_cpu.mjs [--seconds S] [--chromium PATH] NAME=DIST_DIR...");
    process.exit(2);
  }
}
const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"]).toString());

function Serve(dir) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
    ".png": "image/png", ".webmanifest": "application/manifest+json" };
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, "http://127.0.0.1").pathname.replace(/\/$/, "/index.html");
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

// utime + stime of every process below `root` (not of root itself), in clock
// ticks: run with this process as root, that is the browser and its helpers.
const kinds = new Map();
const byKind = {};
function TreeTicks(root) {
  const children = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const parent = Number(fields[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    if (process.env.VORLUND_CPU_BY_TYPE) {
      let type = "browser";
      try {
        const m = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${entry}/cmdline`, "utf8"));
        if (m) type = m[1];
      } catch {}
      kinds.set(Number(entry), type);
    }
  }
  let total = -(ticks.get(root) || 0);
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    total += ticks.get(pid) || 0;
    if (pid !== root && kinds.has(pid)) byKind[kinds.get(pid)] = (byKind[kinds.get(pid)] || 0) + (ticks.get(pid) || 0);
    stack.push(...(children.get(pid) || []));
  }
  return total;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

for (const [name, where] of pages) {
  // DIR or DIR?QUERY: the page's address may take options.
  const [dir, query] = where.split("?");
  const server = await Serve(path.resolve(dir));
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  try {
    const pid = process.pid;
    const page = await browser.newPage({ viewport: { width: Number(process.env.VW || 1280), height: Number(process.env.VH || 720) }, deviceScaleFactor: 1 });
    await page.goto(`http://127.0.0.1:${server.address().port}/${query ? "?" + query : ""}`);
    await page.waitForFunction(() => window.vorlund && window.vorlund.frames > 10, null, { timeout: 20000 });
    await sleep(3000);
    const frames0 = await page.evaluate(() => window.vorlund.frames);
    const t0 = process.hrtime.bigint();
    for (const k of Object.keys(byKind)) delete byKind[k];
    const ticks0 = TreeTicks(pid);
    const kinds0 = { ...byKind };
    for (const k of Object.keys(byKind)) delete byKind[k];
    await sleep(seconds * 1000);
    const ticks1 = TreeTicks(pid);
    if (process.env.VORLUND_CPU_BY_TYPE) {
      const parts = Object.keys(byKind).map((k) => `${k} ${(((byKind[k] - (kinds0[k] || 0)) / ticksPerSecond) * 100 / seconds).toFixed(1)}%`);
      console.log(`  ${name} by process type: ${parts.join(", ")}`);
    }
    const t1 = process.hrtime.bigint();
    const frames1 = await page.evaluate(() => window.vorlund.frames);
    const elapsed = Number(t1 - t0) / 1e9;
    const cpu = ((ticks1 - ticks0) / ticksPerSecond / elapsed) * 100;
    const presenter = await page.evaluate(() => window.vorlund.presenter || "2d canvas");
    console.log(`${name}: ${cpu.toFixed(1)}% of a core over all Chromium processes ` +
      `(${((frames1 - frames0) / elapsed).toFixed(1)} frames/s, ${presenter}, ${seconds} s)`);
  } finally {
    await browser.close();
    await new Promise((resolve) => server.close(resolve));
  }
}
