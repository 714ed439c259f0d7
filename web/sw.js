// Keeps the page for use without a network: the files it needs are cached at
// install, anything else of this origin when first fetched. Each is asked of
// the network first (revalidated, past the browser's own cache), so that one
// reload after a deploy shows the new page, and answered from the cache only
// when the network fails. The cache is named after a hash of every file the
// worker serves, made when the page is built: a new build replaces it.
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
    const navigate = request.mode === "navigate";
    const key = navigate ? new URL("./", url).href : request;
    try {
      const response = await fetch(navigate ? url.href : request, { cache: "no-cache" });
      if (response.ok) await cache.put(key, response.clone());
      return response;
    } catch (error) {
      const cached = await cache.match(key, { ignoreSearch: navigate });
      if (cached) return cached;
      throw error;
    }
  }));
});
