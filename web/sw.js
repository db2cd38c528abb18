// The page's offline copy: every file of the game is kept on the first visit and later visits start
// from the copy. The copy is named after the build (the name is filled in when the page is built),
// so a new build is a new service worker that fetches all its files before it takes over: a page
// never mixes the files of two builds.
'use strict';
const CACHE = 'zintor-@BUILD@';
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
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
