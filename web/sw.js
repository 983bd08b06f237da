// The page's service worker: it keeps the page's own files so that, after
// the first visit, the game loads and plays with no network.
//
// Every request for the page's files goes to the network first, so a new
// build is seen as soon as it is served, and each answer is kept; without a
// network the kept copy answers (a query string, as in ?trace, does not make
// a different file).
'use strict';

const kCache = 'plix3d-page';
// The files one visit needs (the page's script with every module it
// imports), fetched as soon as the worker is installed: through the
// browser's cache, which has them from the visit itself (a server that
// names its files' versions answers 304). What the page fetches only when
// it is used (the menu panel, share links) is kept when it is first used.
// The page itself is kept once, as './': a navigation without a network
// to any of the page's addresses gets it.
const kFiles = ['./', 'page.js', 'end_page.js', 'gamepads.js', 'keys.js', 'layout.js',
                'library.js', 'pause.js', 'program_run.js', 'replays.js', 'settings.js',
                'sound.js', 'touch.js', 'viewer.js', 'wake_lock.js', 'page.css', 'audio_worklet.js',
                'plix3d.js', 'plix3d.wasm',
                'manifest.webmanifest', 'plix3d.svg'];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(kCache)
                        .then((cache) => cache.addAll(kFiles))
                        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== 'GET' || url.origin !== self.location.origin) return;
    url.search = '';
    const key = url.href;
    event.respondWith(fetch(request).then((response) => {
        if (response.ok && response.type === 'basic') {
            const copy = response.clone();
            caches.open(kCache).then((cache) => cache.put(key, copy)).catch(() => {});
        }
        return response;
    }, (error) => caches.open(kCache).then((cache) => cache.match(key)).then((kept) => {
        if (kept) return kept;
        if (request.mode === 'navigate') {
            return caches.open(kCache).then((cache) => cache.match(new URL('./', self.location).href));
        }
        throw error;
    }).then((kept) => kept || Promise.reject(new Error('not kept: ' + key)))));
});
