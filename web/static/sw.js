// The page's offline copy: every file of the game is kept on the first visit, later visits start
// from the copy at once and refresh it in the background for the visit after.
'use strict';
const CACHE = 'zintor-1';
const FILES = ['./', 'index.html', 'zintor.js', 'zintor.wasm', 'zintor.data', 'manifest.webmanifest',
  'icons/icon-180.png', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const kept = await cache.match(request, { ignoreSearch: true });
    const fresh = fetch(request).then((response) => {
      if (response.ok) cache.put(request.url.split('?')[0], response.clone());
      return response;
    });
    if (kept) {
      fresh.catch(() => {});
      event.waitUntil(fresh.then(() => {}, () => {}));
      return kept;
    }
    return fresh;
  }));
});
