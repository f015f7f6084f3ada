// Keeps the page's files, so that the game starts again without a network.
// The build fills in the files and a version made of their contents: a page
// published with any file changed comes with a new worker, which fetches the
// new files, and drops the old ones once it takes over.
const version = '@PAGE_VERSION@';
const files = [@PAGE_FILES@];
const kept = 'pyoko-' + version;

self.addEventListener('install', (event) => {
  // Asked again of the server (no-cache), which answers "unchanged" for a
  // file the page has just fetched: keeping the files costs no second download.
  event.waitUntil(caches.open(kept).then((cache) =>
    cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('pyoko-') && name !== kept)
      .map((name) => caches.delete(name)))));
});

// A new worker waits while an older one serves a page that may still be
// fetching its files; the page says when it has them all.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  // The page itself, opened by its folder's address or with a query.
  const key = url.origin + url.pathname === self.registration.scope ? 'index.html' : request;
  event.respondWith(caches.open(kept)
    .then((cache) => cache.match(key, { ignoreSearch: true }))
    .then((found) => found || fetch(request)));
});
