// Keeps the page for use without a network: the files it needs are cached at
// install, anything else of this origin when first fetched, and each is
// answered from the cache first. A new build (a new version below) replaces
// the cache.
const kVersion = "@VERSION@";
const kCache = "vorlund-" + kVersion;
const simd = WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1,
  123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]));
const kModule = simd ? "vorlund-simd" : "vorlund";
const kFiles = ["./", "manifest.webmanifest", "icon-192.png", kModule + ".js", kModule + ".wasm"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("vorlund-") && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(kCache).then(async (cache) => {
    // The page itself under any query (?embed, ?speed=...) is index.html.
    const url = new URL(request.url);
    const key = request.mode === "navigate" ? new URL("./", url).href : request;
    const cached = await cache.match(key, { ignoreSearch: request.mode === "navigate" });
    if (cached) return cached;
    const response = await fetch(request);
    if (response.ok && request.mode !== "navigate") cache.put(request, response.clone());
    return response;
  }));
});
