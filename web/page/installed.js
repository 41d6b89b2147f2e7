// The page as an installed app: the service worker that keeps it for offline use (served pages only;
// opened from the disk the page works without it), the install button where the browser offers to
// install, and files handed in from outside: from the file manager (launchQueue, the manifest's
// file_handlers) and from a share (the worker keeps them, the page opens at ?shared).
(function () {
  "use strict";

  // The service worker's cache of shared files (service-worker.js names it too).
  const sharedCache = "planeview-shared";
  const status = document.getElementById("app-status");
  const install = document.getElementById("install");
  const message = document.getElementById("message");

  function report(error) {
    message.textContent = String(error && error.message ? error.message : error);
    console.error(error);
  }

  // The manifest for a served page alone: from the disk its fetch is refused (a file has no origin).
  const served = location.protocol !== "file:";
  if (served) {
    const link = document.createElement("link");
    link.rel = "manifest";
    link.href = "manifest.webmanifest";
    document.head.append(link);
  }

  // A worker that takes over from another (a new build's) says so; the page shown is the old build's.
  const keeps = served && "serviceWorker" in navigator;
  let replaced = false;
  if (keeps) {
    const hadController = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener("controllerchange", () => {
      if (!hadController) return;
      replaced = true;
      status.textContent = "a new build is ready offline: reload to use it";
    });
  }

  async function keepOffline() {
    const workers = navigator.serviceWorker;
    try {
      await workers.register("service-worker.js", { updateViaCache: "none" });
      await workers.ready;
      if (!replaced) status.textContent = "ready to work offline";
    } catch (error) {
      status.textContent = "not kept for offline use: " + (error && error.message ? error.message : error);
    }
  }

  if (keeps) {
    if (document.readyState === "complete") keepOffline();
    else window.addEventListener("load", keepOffline, { once: true });
  }

  // The browser's offer to install, kept for the button.
  let offer = null;
  window.addEventListener("beforeinstallprompt", (event) => {
    event.preventDefault();
    offer = event;
    install.hidden = false;
  });
  install.addEventListener("click", async () => {
    if (!offer) return;
    const shown = offer;
    offer = null;
    install.hidden = true;
    await shown.prompt();
  });
  window.addEventListener("appinstalled", () => {
    offer = null;
    install.hidden = true;
    status.textContent = "installed";
  });

  // Files opened with the installed page from the file manager.
  if ("launchQueue" in window) {
    window.launchQueue.setConsumer((launch) => {
      if (!launch.files || launch.files.length === 0) return;
      Promise.all(launch.files.map((handle) => handle.getFile())).then(window.planeviewPage.openFiles).catch(report);
    });
  }

  // Files shared to the installed page, in the order shared; the cache is emptied as they are taken.
  async function openShared() {
    history.replaceState(null, "", location.pathname);
    const cache = await caches.open(sharedCache);
    const files = [];
    for (const request of await cache.keys()) {
      const response = await cache.match(request);
      const name = decodeURIComponent(response.headers.get("X-File-Name") || "shared");
      files.push(new File([await response.blob()], name, { type: response.headers.get("Content-Type") || "" }));
      await cache.delete(request);
    }
    await window.planeviewPage.openFiles(files);
  }
  if (new URLSearchParams(location.search).has("shared") && "caches" in window) openShared().catch(report);
})();
