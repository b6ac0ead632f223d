// Keeps the page's few files, so that a second visit starts without the network. Each file is
// fetched from the network when it can be (so a rebuilt page is seen at once) and kept; when
// the network fails, the kept copy is served. Every response it serves carries the two
// cross-origin isolation headers the page needs for its shared memory, so that a kept copy
// keeps them too.
"use strict";

const CACHE = "quorvinal";
const FILES = ["./", "index.html", "quorvinal-page.js", "quorvinal.js", "quorvinal.wasm", "quorvinal.worker.js",
               "quorvinal.data", "audio-worklet.js", "poster.png", "favicon.svg"];
const ISOLATION = { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" };

function isolated(response) {
  if (!response || response.type === "opaque" || response.status === 0) return response;
  const headers = new Headers(response.headers);
  for (const [name, value] of Object.entries(ISOLATION)) headers.set(name, value);
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  // The page's query (settings, the checks' options) does not make another file.
  const key = url.origin + url.pathname;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(key, response.clone());
      return isolated(response);
    } catch (error) {
      const kept = await cache.match(key);
      if (kept) return isolated(kept);
      throw error;
    }
  })());
});
