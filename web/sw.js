// The page's offline copy: every file of the game is kept, and later visits start from the copy.
// The copy is named after the build (the name is filled in when the page is built), so a new build
// is a new service worker with a copy of its own: a page never mixes the files of two builds.
//
// The first copy is made from what the page itself has just downloaded (the browser's HTTP cache),
// not by downloading everything a second time; a new version asks the server again for each file
// (a file that did not change costs a "not modified"). A new version then waits until the page
// asks for it (between runs, or at the next start) and deletes the copies of older builds.
'use strict';
const CACHE = 'zintor-@BUILD@';
const FILES = ['./', 'index.html', 'zintor.js', 'zintor.wasm', 'zintor.data', 'zintor-more.data',
  'zintor-more.data.json', 'manifest.webmanifest',
  'icons/icon-180.png', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  const first = !self.registration.active;
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map((file) =>
    fetch(new Request(file, { cache: first ? 'force-cache' : 'no-cache' })).then((response) => {
      if (!response.ok) throw new Error(`${file}: ${response.status}`);
      return cache.put(file, response);
    })))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('zintor-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
