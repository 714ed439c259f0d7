// Puts the page together in the dist folder, beside the modules the build
// wrote there:
//   index.html            the page, its style and script inline; loads
//                         vorlund-simd.js or vorlund.js (and its .wasm)
//   vorlund-standalone.html  the same page with the module and its wasm inside,
//                         for opening from disk
//   sw.js, manifest.webmanifest, icon-192.png, icon-512.png  offline and install
// The icons are the logo's "V" as tools/make_icon.cpp draws it
// (vorlund_make_icon DIR 192 512).
//
//   node web/assemble.mjs WEB_DIR DIST_DIR SINGLE_FILE_MODULE   puts it together, silently
//   node web/assemble.mjs --sizes DIST_DIR     prints what the page fetches, gzipped
//                                              (web/build.sh does, once, at its end)
import crypto from "node:crypto";
import fs from "node:fs";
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

function Assemble() {
const read = (name) => fs.readFileSync(path.join(web, name), "utf8");
const template = read("index.html");
const script = (standalone) => [
  "(() => {", '"use strict";', `const kStandalone = ${standalone};`,
  read("present.js"), read("capture.js"), read("page.js"), "})();",
].join("\n");

function Page(standalone, links, module) {
  // A function as the replacement: "$" in the text stays as it is.
  return template
    .replace("/* page.css */", () => read("page.css").trim())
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
write("sw.js", read("sw.js").replace("@VERSION@", hash.digest("hex").slice(0, 16)));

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
