// The page's service worker. Two jobs:
// - Isolation on any static host: the page's shared memory needs the cross-origin
//   isolation headers (COOP/COEP), which a school's web space or GitHub Pages cannot
//   send. Every answer this worker gives carries them, so the page, once it is under
//   this worker (one reload at the first visit, made by page.js), is isolated.
// - Offline: the files of one version of the page are kept in one cache, fetched and
//   checked against their SHA-256 before the version is taken into use; the page is
//   answered from it, so a reload without the network works. A new version is fetched
//   whole in the background while the old one goes on, and is the one served from the
//   next load on: a page never gets files of two versions (its files ask with ?v=,
//   and the previous version's cache stays until the one after).
'use strict';

const BUILD = null;  // the build writes here {version, files: {name: SHA-256 hex}}
const PREFIX = 'tola-page-';
const ORDER = 'tola-versions';  // the versions taken into use, oldest first
const KEPT_VERSIONS = 2;

const scope = new URL(self.registration.scope);
const cacheName = (version) => PREFIX + version;
const href = (name) => new URL(name, scope).href;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// An answer with the isolation headers added (and the type that lets WebAssembly
// compile while it downloads, which plain servers do not always give).
function isolated(response, name) {
  if (response.type === 'opaqueredirect' || response.status === 0) return response;  // a redirect goes on as it is
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  if (name.endsWith('.wasm')) headers.set('Content-Type', 'application/wasm');
  const noBody = [101, 204, 205, 304].includes(response.status);
  return new Response(noBody ? null : response.body, { status: response.status, statusText: response.statusText, headers });
}

// One file of this version, checked: first as the browser's cache has it (what the page
// has just loaded: nothing goes over the network again), else from the server. A
// server that got a newer version meanwhile gives other bytes, and then this version
// is not installed.
async function fetchChecked(name, digest) {
  let why = '';
  for (const cache of ['force-cache', 'no-cache']) {
    // asked as the page asks (NAME?v=VERSION), so that the page's own copy is found
    const response = await fetch(href(name) + '?v=' + BUILD.version, { cache, credentials: 'same-origin' });
    if (!response.ok) { why = 'HTTP ' + response.status; continue; }
    const bytes = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== digest) { why = 'not of version ' + BUILD.version; continue; }
    const type = response.headers.get('Content-Type');
    return new Response(bytes, { headers: type ? { 'Content-Type': type } : {} });
  }
  throw new Error(name + ': ' + why);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    if (BUILD) {
      const cache = await caches.open(cacheName(BUILD.version));
      await Promise.all(Object.entries(BUILD.files).map(async ([name, digest]) => {
        if (await cache.match(href(name))) return;  // checked by an install that stopped half-way
        await cache.put(href(name), await fetchChecked(name, digest));
      }));
    }
    await self.skipWaiting();  // whole: the next load of the page is served from it
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    if (BUILD) {
      const order = await caches.open(ORDER);
      const before = await order.match('order').then((r) => (r ? r.json() : []), () => []);
      const kept = [...before.filter((v) => v !== BUILD.version), BUILD.version].slice(-KEPT_VERSIONS);
      await order.put('order', new Response(JSON.stringify(kept), { headers: { 'Content-Type': 'application/json' } }));
      for (const key of await caches.keys())
        if (key.startsWith(PREFIX) && !kept.includes(key.slice(PREFIX.length))) await caches.delete(key);
    }
    await self.clients.claim();
  })());
});

async function answer(request, url) {
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  if (BUILD && Object.hasOwn(BUILD.files, name)) {
    // the page itself, its manifest and icons: this version; its other files: the
    // version that asks for them
    const version = (request.mode !== 'navigate' && url.searchParams.get('v')) || BUILD.version;
    const cached = await caches.match(href(name), { cacheName: cacheName(version) });
    if (cached) return isolated(cached, name);
  }
  return isolated(await fetch(request), name);  // a teacher's pack, a program shown, ...
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  event.respondWith(answer(request, url));
});
