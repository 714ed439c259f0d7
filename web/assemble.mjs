// Puts the page together in the dist folder, beside the modules the build
// wrote there:
//   index.html            the page, its style and script inline; loads
//                         vorlund-simd.js or vorlund.js (and its .wasm)
//   vorlund-standalone.html  the same page with the module and its wasm inside,
//                         for opening from disk
//   sw.js, manifest.webmanifest, icon-192.png, icon-512.png  offline and install
// The scripts and the style go out without their comments and indentation
// (the sources in web/ keep them), which the page's 64 KB would not hold.
// The icons are the logo's "V" as tools/make_icon.cpp draws it
// (vorlund_make_icon DIR 192 512).
//
//   node web/assemble.mjs WEB_DIR DIST_DIR SINGLE_FILE_MODULE   puts it together, silently
//   node web/assemble.mjs --sizes DIST_DIR     prints what the page fetches, gzipped
//                                              (web/build.sh does, once, at its end)
import crypto from "node:crypto";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import zlib from "node:zlib";

const sizesOnly = process.argv[2] === "--sizes";
const [web, dist, single] = sizesOnly ? [null, process.argv[3], null] : process.argv.slice(2);
if (sizesOnly ? !dist : !single) {
  console.error("usage: assemble.mjs WEB_DIR DIST_DIR SINGLE_FILE_MODULE | --sizes DIST_DIR");
  process.exit(2);
}
if (sizesOnly) PrintSizes();
else Assemble();

// Debian's acorn, which Emscripten itself runs on (found through NODE_PATH,
// or where Debian puts it).
function Acorn() {
  const require = createRequire(import.meta.url);
  try {
    return require("acorn");
  } catch {
    return require("/usr/share/nodejs/acorn");
  }
}

// The script as its tokens, each as it was written, with less between them:
// no comments; a line end where there was one (it may end a statement); one
// space where the characters on both sides would otherwise read as one token
// (two of names and numbers, two of operators, a number and a dot), else
// nothing.
function Bare(source) {
  const acorn = Acorn();
  const word = /[\w$\u0080-\uffff]/;
  const operator = /[-+*/%=&|^<>!?~.:]/;
  const joins = (a, b) => (word.test(a) && word.test(b)) || (operator.test(a) && operator.test(b)) ||
    (/\d/.test(a) && b === ".") || (a === "." && /\d/.test(b));
  let out = "";
  let previous = null;
  for (const token of acorn.tokenizer(source, { ecmaVersion: "latest" })) {
    if (previous) {
      const gap = source.slice(previous.end, token.start);
      if (/[\n\r\u2028\u2029]/.test(gap)) out += "\n";
      else if (gap !== "" && joins(source[previous.end - 1], source[token.start])) out += " ";
    }
    out += source.slice(token.start, token.end);
    previous = token;
  }
  return out + "\n";
}

// The style without comments, line ends, and spaces around its punctuation
// (page.css has no strings, and no selector where a space before a colon
// would count).
function BareStyle(css) {
  return css.replace(/\/\*[\s\S]*?\*\//g, "").replace(/\s*([{};,])\s*/g, "$1").replace(/:\s+/g, ":")
    .replace(/;}/g, "}").trim();
}

function Assemble() {
const read = (name) => fs.readFileSync(path.join(web, name), "utf8");
// The markup without its indentation (its <pre> and <textarea> are empty).
const template = read("index.html").replace(/^[ \t]+/gm, "");
const script = (standalone) => Bare([
  "(() => {", '"use strict";', `const kStandalone = ${standalone};`,
  read("present.js"), read("capture.js"), read("page.js"), "})();",
].join("\n"));

function Page(standalone, links, module) {
  // A function as the replacement: "$" in the text stays as it is.
  return template
    .replace("/* page.css */", () => BareStyle(read("page.css")))
    .replace("<!-- app-links -->", () => links)
    .replace("<!-- module -->", () => module)
    .replace("/* page.js */", () => script(standalone));
}

function InlineScript(source) {
  // Nothing in a script element may close it early.
  return "<script>\n" + source.replace(/<\/(script)/gi, "<\\/$1") + "\n</script>";
}

fs.mkdirSync(dist, { recursive: true });
const write = (name, content) => fs.writeFileSync(path.join(dist, name), content);
write("index.html", Page(false,
  '<link rel="manifest" href="manifest.webmanifest">\n<link rel="icon" href="icon-192.png">\n' +
  '<link rel="apple-touch-icon" href="icon-192.png">', ""));
write("vorlund-standalone.html", Page(true, '<link rel="icon" href="data:,">',
  InlineScript(fs.readFileSync(single, "utf8"))));
write("manifest.webmanifest", read("manifest.webmanifest"));
for (const size of [192, 512]) fs.copyFileSync(path.join(web, "icons", `icon-${size}.png`), path.join(dist, `icon-${size}.png`));

// The worker's cache is named after everything it serves, so that a new
// build replaces it.
const served = ["index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png",
  "vorlund.js", "vorlund.wasm", "vorlund-simd.js", "vorlund-simd.wasm"];
const hash = crypto.createHash("sha256");
for (const name of served) {
  const file = path.join(dist, name);
  if (fs.existsSync(file)) hash.update(name).update(fs.readFileSync(file));
}
write("sw.js", Bare(read("sw.js")).replace("@VERSION@", hash.digest("hex").slice(0, 16)));

}

function PrintSizes() {
const gzipped = (name) => zlib.gzipSync(fs.readFileSync(path.join(dist, name)), { level: 9 }).length;
const common = ["index.html", "sw.js", "manifest.webmanifest", "icon-192.png", "icon-512.png"];
for (const variant of ["vorlund-simd", "vorlund"]) {
  const files = [...common, `${variant}.js`, `${variant}.wasm`];
  if (!files.every((name) => fs.existsSync(path.join(dist, name)))) continue;
  const sizes = files.map((name) => `${name} ${gzipped(name)}`);
  const total = files.reduce((sum, name) => sum + gzipped(name), 0);
  console.log(`page with ${variant}.wasm: ${total} bytes gzipped in all (${sizes.join(", ")})`);
}
console.log(`vorlund-standalone.html: ${fs.statSync(path.join(dist, "vorlund-standalone.html")).size} bytes on disk, ${gzipped("vorlund-standalone.html")} gzipped`);
}
