// The page's copy for a second visit, offline too: every file of this build
// in one cache named after the build, so a visit never mixes the files of
// two builds. A new build's worker fills its own cache, then takes over and
// drops the old one; the visit that found it still runs the files it
// started with, and the next visit has the new ones.
'use strict';

const VERSION = '@ZARN_WEB_VERSION@';
const FILES = [@ZARN_WEB_FILES@];
const CACHE = 'zarnovelle-' + VERSION;

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('zarnovelle-') && n !== CACHE)
          .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(CACHE)
      .then((cache) => cache.match(e.request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(e.request)));
});
