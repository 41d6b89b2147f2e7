// What the page's tests and benchmark share: the built page served on localhost by a small static
// server, and Debian's Chromium started headless through Playwright (no browser download).
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");

const chromiumPath = "/usr/bin/chromium";
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json", ".png": "image/png" };

// Serves the files of dir on 127.0.0.1 at a free port; resolves to { url, close }. close() also ends
// the connections kept open, so that the page is off the network at once.
function serve(dir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const file = path.join(dir, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(dir + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
      response.end(bytes);
    });
  });
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => {
        server.close();
        server.closeAllConnections();
      } });
    });
  });
}

// The status of a run that cannot go on here: 77 (skipped), or 1 with PLANEVIEW_NO_SKIP=1, where every
// tool must be there.
const skipped = process.env.PLANEVIEW_NO_SKIP === "1" ? 1 : 77;

// Prints why the run cannot go on here, as a skip or, with PLANEVIEW_NO_SKIP=1, a failure; returns
// skipped, the status to end with.
function skip(reason) {
  console.log(skipped === 1 ? `FAIL: cannot run (PLANEVIEW_NO_SKIP=1): ${reason}` : `SKIP: ${reason}`);
  return skipped;
}

// Chromium started by start(chromium, options), or null with the reason printed (skip) when it cannot
// start here.
async function startChromium(start) {
  let playwright;
  try {
    playwright = require("playwright-core");
  } catch (error) {
    throw new Error("playwright-core is not installed (the build runs npm ci into build/web-test): " + error.message);
  }
  if (!fs.existsSync(chromiumPath)) {
    skip(`${chromiumPath} is not installed (Debian package chromium)`);
    return null;
  }
  const args = ["--headless=new"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  try {
    return await start(playwright.chromium, { executablePath: chromiumPath, args, timeout: 30000 });
  } catch (error) {
    skip("Chromium cannot start here: " + String(error.message).split("\n")[0]);
    return null;
  }
}

// Playwright's Chromium (a browser of incognito contexts), or null (skip).
const launch = () => startChromium((chromium, options) => chromium.launch(options));

// Chromium with its profile in dir: one context, not incognito, where a page can be installed; or null (skip).
const launchWithProfile = (dir, contextOptions) =>
  startChromium((chromium, options) => chromium.launchPersistentContext(dir, { ...options, ...contextOptions }));

module.exports = { serve, launch, launchWithProfile, skip, skipped };
