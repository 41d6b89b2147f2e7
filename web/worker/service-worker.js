// The page's service worker: every file of the build kept in a cache named for the build, so that the
// page loads and works with no network; a new build (a new pageBuild.version, written above this by
// web/page_build.cmake) fills a new cache and drops the old one. It also takes files shared to the
// installed page (the manifest's share_target) and hands them to the page through the shared cache.
"use strict";

const cachePrefix = "planeview-";
const pageCache = cachePrefix + pageBuild.version;
// The page reads the shared files from here (installed.js names it too) and empties it.
const sharedCache = cachePrefix + "shared";
const shareUrl = new URL("share", self.registration.scope);

self.addEventListener("install", (event) => {
  // Past the HTTP cache: the files of this build, not ones kept from an earlier one.
  const requests = pageBuild.files.map((file) => new Request(new URL(file, self.registration.scope), { cache: "reload" }));
  event.waitUntil(caches.open(pageCache).then((cache) => cache.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(cachePrefix) && name !== pageCache && name !== sharedCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.method === "POST" && url.pathname === shareUrl.pathname) {
    event.respondWith(receiveShare(request));
    return;
  }
  if (request.method !== "GET") return;
  event.respondWith(fromCache(request));
});

// The build's copy of a file, or the network's for anything else. A navigation with a query (the
// start URL after a share) is the page itself.
async function fromCache(request) {
  const cache = await caches.open(pageCache);
  const kept = await cache.match(request, { ignoreSearch: request.mode === "navigate" });
  return kept || fetch(request);
}

// A share: its files kept in the shared cache in the order given, each under its name and type, and
// the page opened to draw them.
async function receiveShare(request) {
  const form = await request.formData();
  const files = form.getAll("files").filter((value) => value instanceof File);
  const cache = await caches.open(sharedCache);
  const stamp = Date.now();
  for (const [index, file] of files.entries()) {
    const headers = { "Content-Type": file.type || "application/octet-stream", "X-File-Name": encodeURIComponent(file.name) };
    await cache.put(new URL(`shared/${stamp}-${index}`, self.registration.scope), new Response(file, { headers }));
  }
  return Response.redirect(new URL("./?shared", self.registration.scope).href, 303);
}
