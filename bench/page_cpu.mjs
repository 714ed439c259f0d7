// CPU of the page in headless Chromium without a GPU, from /proc, at a
// 1280 x 720 viewport: each page given is served on 127.0.0.1, opened in a
// browser of its own, left to run for a warm-up, then measured over a span of
// seconds: all the browser's processes, and its renderers alone. See
// bench/page_cpu.sh and bench/report.
//
//   node bench/page_cpu.mjs [--seconds S] [--together] [--chromium PATH] NAME=DIST_DIR[?QUERY]...
//
// The pages are measured one after the other; with --together all at once,
// over the same span, each browser on all the CPUs this process may use, so
// that whatever else slows the machine down slows each of them alike.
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
let together = false;
let chromiumPath = "/usr/bin/chromium";
const pages = [];
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === "--seconds") seconds = Number(argv[++i]);
  else if (argv[i] === "--together") together = true;
  else if (argv[i] === "--chromium") chromiumPath = argv[++i];
  else if (argv[i].includes("=")) pages.push([argv[i].slice(0, argv[i].indexOf("=")), argv[i].slice(argv[i].indexOf("=") + 1)]);
  else {
    console.error("usage: page_cpu.mjs [--seconds S] [--together] [--chromium PATH] NAME=DIST_DIR...");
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

// Every process: its parent, utime + stime in clock ticks, and its kind
// (Chromium's --type, or "browser").
function Processes() {
  const all = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat, type = "browser";
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const m = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${entry}/cmdline`, "utf8"));
      if (m) type = m[1];
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    all.set(Number(entry), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), type });
  }
  return all;
}

// The ticks of `root` and every process below it, by kind.
function TreeTicks(all, root) {
  const children = new Map();
  for (const [pid, p] of all) {
    if (!children.has(p.parent)) children.set(p.parent, []);
    children.get(p.parent).push(pid);
  }
  const byKind = {};
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    const p = all.get(pid);
    if (p) byKind[p.type] = (byKind[p.type] || 0) + p.ticks;
    stack.push(...(children.get(pid) || []));
  }
  return byKind;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const Sum = (byKind) => Object.values(byKind).reduce((a, b) => a + b, 0);

// Serves the page, starts a browser of its own (found as the child of this
// process that was not there before) and opens the page in it.
async function Open(name, where) {
  // DIR or DIR?QUERY: the page's address may take options.
  const [dir, query] = where.split("?");
  const server = await Serve(path.resolve(dir));
  const ChildrenNow = () => new Set([...Processes()].filter(([, p]) => p.parent === process.pid).map(([pid]) => pid));
  const before = ChildrenNow();
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
  const opened = { name, server, browser, pid: [...ChildrenNow()].find((pid) => !before.has(pid)) };
  if (opened.pid === undefined) {
    await Close(opened);
    throw new Error(`${name}: the browser's process is not a child of this one`);
  }
  const page = await browser.newPage({ viewport: { width: Number(process.env.VW || 1280), height: Number(process.env.VH || 720) }, deviceScaleFactor: 1 });
  opened.page = page;
  await page.goto(`http://127.0.0.1:${server.address().port}/${query ? "?" + query : ""}`);
  await page.waitForFunction(() => window.vorlund && window.vorlund.frames > 10, null, { timeout: 20000 });
  return opened;
}

async function Close(opened) {
  await opened.browser.close();
  await new Promise((resolve) => opened.server.close(resolve));
}

// Measures the pages open over the same span of `seconds`, after a warm-up.
async function Measure(list) {
  await sleep(3000);
  const frames0 = await Promise.all(list.map((o) => o.page.evaluate(() => window.vorlund.frames)));
  const t0 = process.hrtime.bigint();
  const all0 = Processes();
  await sleep(seconds * 1000);
  const all1 = Processes();
  const t1 = process.hrtime.bigint();
  const frames1 = await Promise.all(list.map((o) => o.page.evaluate(() => window.vorlund.frames)));
  const elapsed = Number(t1 - t0) / 1e9;
  const share = (ticks) => ((ticks / ticksPerSecond / elapsed) * 100);
  for (const [i, o] of list.entries()) {
    const a = TreeTicks(all0, o.pid), b = TreeTicks(all1, o.pid);
    const kinds = {};
    for (const k of Object.keys(b)) kinds[k] = (b[k] || 0) - (a[k] || 0);
    if (process.env.VORLUND_CPU_BY_TYPE) {
      console.log(`  ${o.name} by process type: ${Object.keys(kinds).map((k) => `${k} ${share(kinds[k]).toFixed(1)}%`).join(", ")}`);
    }
    const presenter = await o.page.evaluate(() => window.vorlund.presenter || "2d canvas");
    console.log(`${o.name}: ${share(Sum(kinds)).toFixed(1)}% of a core over all Chromium processes, ` +
      `${share(kinds.renderer || 0).toFixed(1)}% in its renderers ` +
      `(${((frames1[i] - frames0[i]) / elapsed).toFixed(1)} frames/s, ${presenter}, ${seconds} s` +
      `${list.length > 1 ? `, at once with ${list.length - 1} more` : ""})`);
  }
}

if (together) {
  const list = [];
  try {
    for (const [name, where] of pages) list.push(await Open(name, where));
    await Measure(list);
  } finally {
    for (const o of list) await Close(o);
  }
} else {
  for (const [name, where] of pages) {
    const opened = await Open(name, where);
    try {
      await Measure([opened]);
    } finally {
      await Close(opened);
    }
  }
}
