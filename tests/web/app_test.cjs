// The page as an installed app, in Debian's Chromium driven by Playwright: installable with no errors,
// kept for offline use by its service worker (a reload with the server stopped still draws a stream
// file as the program does), replaced by a new build, and drawing files handed in by the file manager
// and by a share.
//   node app_test.cjs CASE SITE_DIR PLANEVIEW SAMPLES_DIR FRAME_PHOTO RAWTOVIS SERVE_PAGE CMAKE WEB_SOURCE
// CASE: installable | offline | update | launch | share. Status 77 (skipped) when Chromium or Python
// cannot run.
"use strict";

const assert = require("assert/strict");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const vm = require("vm");
const { spawn, spawnSync, execFileSync } = require("child_process");
const { serve, launch, launchWithProfile, skip, skipped } = require("./browser.cjs");
const { programs, expectCanvasShows, shownCount, waitShown } = require("./frames.cjs");

const [testCase, site, planeview, samples, framePhoto, rawtovis, servePage, cmake, webSource] =
  process.argv.slice(2).map((arg, i) => (i ? path.resolve(arg) : arg));

const work = fs.mkdtempSync(path.join(os.tmpdir(), "planeview-web-app-"));
const { programFrames, framedByProgram } = programs(planeview, framePhoto, work);
const camera = path.join(samples, "camera.vis");

// The build and the files its service worker keeps, from the worker's first lines.
function pageBuild(dir) {
  const worker = fs.readFileSync(path.join(dir, "service-worker.js"), "utf8");
  const line = worker.match(/^const pageBuild = (\{.*\});$/m);
  assert.ok(line, "service-worker.js names its build");
  const build = vm.runInNewContext("(" + line[1] + ")");
  return { version: build.version, files: Array.from(build.files) };
}

async function openPage(context, url) {
  const page = await context.newPage({ acceptDownloads: true });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (entry) => { if (entry.type() === "error") errors.push(entry.text()); });
  await page.goto(url);
  await page.waitForSelector("body[data-state=list]");
  return { page, errors };
}

// Resolves once the service worker has kept the page and says so.
const readyOffline = (page) => page.waitForFunction(() =>
  document.getElementById("app-status").textContent === "ready to work offline" && navigator.serviceWorker.controller);

const cacheNames = (page) => page.evaluate(() => caches.keys());

// A free port on 127.0.0.1, chosen by the system and let go again.
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// web.sh's server (serve-page.py) on site; resolves to { url, stop } once it has printed its address.
async function servePython() {
  const port = await freePort();
  const server = spawn("python3", [servePage, site, String(port)], { stdio: ["ignore", "pipe", "pipe"] });
  let said = "";
  await new Promise((resolve, reject) => {
    const bound = setTimeout(() => reject(new Error("serve-page.py printed no address in 10 s: " + said)), 10000);
    const listen = (chunk) => {
      said += chunk;
      if (!said.includes(`http://127.0.0.1:${port}/`)) return;
      clearTimeout(bound);
      resolve();
    };
    server.stdout.on("data", listen);
    server.stderr.on("data", listen);
    server.on("exit", (status) => reject(new Error(`serve-page.py ended with status ${status}: ${said}`)));
  });
  const stop = () => new Promise((resolve) => {
    server.removeAllListeners("exit");
    server.on("exit", resolve);
    server.kill("SIGINT");
  });
  return { url: `http://127.0.0.1:${port}/`, stop };
}

const cases = {
  // Chromium finds nothing that keeps the page from being installed, reads the manifest without an
  // error, and offers the install, which the page's button then stands for. The icons are of their
  // sizes and the worker keeps every file of the build.
  async installable() {
    const profile = path.join(work, "profile");
    const context = await launchWithProfile(profile);
    if (!context) return skipped;
    const server = await serve(site);
    try {
      const { page, errors } = await openPage(context, server.url);
      await readyOffline(page);
      const devtools = await context.newCDPSession(page);
      const { installabilityErrors } = await devtools.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors, [], "Chromium's installability errors");
      const manifest = await devtools.send("Page.getAppManifest");
      assert.deepEqual(manifest.errors, [], "errors in the manifest");
      const parsed = JSON.parse(manifest.data);
      assert.equal(parsed.display, "standalone");
      assert.deepEqual(parsed.file_handlers[0].accept["image/x-vistrel"], [".vis"]);
      assert.equal(parsed.share_target.params.files[0].name, "files");
      for (const icon of parsed.icons) {
        const size = execFileSync("identify", ["-format", "%wx%h", path.join(site, icon.src)], { encoding: "utf8" });
        assert.equal(size, icon.sizes, `${icon.src}: its size`);
      }
      await page.waitForSelector("#install:not([hidden])");
      const build = pageBuild(site);
      assert.deepEqual(await cacheNames(page), ["planeview-" + build.version]);
      const kept = await page.evaluate((name) => caches.open(name).then((cache) => cache.keys())
        .then((requests) => requests.map((request) => new URL(request.url).pathname)), "planeview-" + build.version);
      assert.deepEqual(kept.sort(), build.files.map((file) => new URL(file, server.url).pathname).sort());
      assert.deepEqual(errors, []);
    } finally {
      server.close();
      await context.close();
    }
  },

  // Served by web.sh's own server, kept, the server stopped: a reload loads the page from the worker's
  // cache, and a stream file is drawn as the program draws it.
  async offline(browser) {
    const python = spawnSync("python3", ["--version"]);
    if (python.error) return skip("python3 is not installed (web.sh serves the page with it)");
    const expected = programFrames([camera], "gray").frames["camera.vis"];
    const server = await servePython();
    let stopped = false;
    try {
      const { page, errors } = await openPage(browser, server.url);
      await readyOffline(page);
      await server.stop();
      stopped = true;
      await page.reload();
      await page.waitForSelector("body[data-state=list]");
      await page.setInputFiles("#files", [camera]);
      await waitShown(page, 1);
      await expectCanvasShows(page, expected, "camera.vis offline");
      assert.equal(await page.evaluate(() => document.getElementById("app-status").textContent), "ready to work offline");
      assert.deepEqual(errors, []);
    } finally {
      if (!stopped) await server.stop();
    }
  },

  // A changed file makes a new build: its worker replaces the kept copy and the old cache goes.
  async update(browser) {
    const copy = path.join(work, "site");
    fs.cpSync(site, copy, { recursive: true });
    const server = await serve(copy);
    try {
      const { page, errors } = await openPage(browser, server.url);
      await readyOffline(page);
      const before = pageBuild(copy);
      assert.deepEqual(await cacheNames(page), ["planeview-" + before.version]);

      fs.appendFileSync(path.join(copy, "style.css"), "/* a new build */\n");
      execFileSync(cmake, [`-DSITE=${copy}`, `-DFILES=${before.files.filter((f) => f !== "./").join(",")}`,
        `-DWORKER=${path.join(webSource, "worker", "service-worker.js")}`, "-P", path.join(webSource, "page_build.cmake")]);
      const after = pageBuild(copy);
      assert.notEqual(after.version, before.version, "a changed file changes the version");
      assert.deepEqual(after.files, before.files);

      await page.reload();
      await page.waitForFunction(async (name) => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === name;
      }, "planeview-" + after.version, { polling: 100 });
      await page.waitForFunction(() => document.getElementById("app-status").textContent.startsWith("a new build is ready offline"));
      await page.reload();
      await page.waitForSelector("body[data-state=list]");
      const style = await page.evaluate(() => fetch("style.css").then((response) => response.text()));
      assert.ok(style.endsWith("/* a new build */\n"), "the new build's files are served");
      assert.deepEqual(errors, []);
    } finally {
      server.close();
    }
  },

  // Files opened with the installed page from the file manager come through window.launchQueue. An
  // installed app cannot be launched from a headless test, so a stand-in launchQueue (set before the
  // page's scripts run) takes the page's consumer, and the test calls it as Chromium does, with real
  // FileSystemFileHandles (of the origin's private file system).
  async launch(browser, url) {
    const tall = fs.readFileSync(path.join(samples, "camera-tall.raw"));
    const pgm = path.join(work, "tall.pgm");
    fs.writeFileSync(pgm, Buffer.concat([Buffer.from("P5\n256 360\n255\n"), tall]));
    const expected = programFrames([camera, pgm], "gray").frames;
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.addInitScript(() => {
      Object.defineProperty(window, "launchQueue", {
        configurable: true,
        value: { setConsumer(consumer) { window.launchConsumer = consumer; } },
      });
    });
    await page.goto(url);
    await page.waitForFunction(() => typeof window.launchConsumer === "function");
    const files = [camera, pgm].map((file) => ({ name: path.basename(file), base64: fs.readFileSync(file).toString("base64") }));
    await page.evaluate(async (list) => {
      const folder = await navigator.storage.getDirectory();
      const handles = [];
      for (const { name, base64 } of list) {
        const handle = await folder.getFileHandle(name, { create: true });
        const writer = await handle.createWritable();
        await writer.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
        await writer.close();
        handles.push(handle);
      }
      window.launchConsumer({ files: handles });
    }, files);
    await waitShown(page, 1);
    assert.equal(await page.textContent("#name"), "camera.vis");
    await expectCanvasShows(page, expected["camera.vis"], "camera.vis from the file manager");
    const before = await shownCount(page);
    await page.keyboard.press("Space");
    await waitShown(page, before + 1);
    assert.equal(await page.textContent("#name"), "tall.pgm");
    await expectCanvasShows(page, expected["tall.pgm"], "tall.pgm from the file manager");
    assert.deepEqual(errors, []);
  },

  // A share, as the browser makes it for the manifest's share_target: a navigation that POSTs the
  // files as multipart form data to share. The worker takes them and the page draws them; the photo
  // saves as the stream file rawtovis writes for its framing.
  async share(browser, url) {
    const photo = path.join(work, "shared.png");
    execFileSync("convert", ["-seed", "7", "-size", "700x500", "plasma:red-blue", "-depth", "8", photo]);
    const raw = framedByProgram(photo);
    const expected = programFrames([raw, camera], "gray").frames;
    const framed = expected[path.basename(raw)];
    const { page, errors } = await openPage(browser, url);
    await readyOffline(page);
    await page.evaluate(() => {
      const form = document.createElement("form");
      form.method = "post";
      form.enctype = "multipart/form-data";
      form.action = "share";
      form.innerHTML = '<input type="file" name="files" multiple>';
      form.id = "share-form";
      document.body.append(form);
    });
    await page.setInputFiles("#share-form input", [photo, camera]);
    await Promise.all([page.waitForURL((address) => address.search === "?shared"),
      page.evaluate(() => document.getElementById("share-form").submit())]);
    await waitShown(page, 1);
    assert.equal(await page.textContent("#name"), "shared.png");
    await expectCanvasShows(page, framed, "the shared photo");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-stream")]);
    assert.equal(download.suggestedFilename(), "shared.vis");
    const saved = path.join(work, "saved-shared.vis");
    await download.saveAs(saved);
    const stream = path.join(work, "rawtovis-shared.vis");
    execFileSync(rawtovis, [raw, stream]);
    assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(stream)), "the saved stream file is rawtovis's");
    await page.keyboard.press("Space");
    await waitShown(page, 2);
    assert.equal(await page.textContent("#name"), "camera.vis");
    await expectCanvasShows(page, expected["camera.vis"], "the shared stream file");
    assert.equal(await page.evaluate(() => location.search), "", "the address loses ?shared");
    const left = await page.evaluate(() => caches.open("planeview-shared").then((cache) => cache.keys()).then((keys) => keys.length));
    assert.equal(left, 0, "the shared files are taken from the cache");
    assert.deepEqual(errors, []);
  },
};

async function main() {
  if (!cases[testCase] || !webSource) {
    console.error(`usage: node app_test.cjs ${Object.keys(cases).join("|")} SITE_DIR PLANEVIEW SAMPLES_DIR FRAME_PHOTO RAWTOVIS SERVE_PAGE CMAKE WEB_SOURCE`);
    return 2;
  }
  const status = await runCase();
  if (status) return status;
  console.log(`${testCase}: passed`);
  return 0;
}

// The case's status: 0 (or nothing) when it passed, skipped when it cannot run here.
async function runCase() {
  // The installable case starts a browser with a profile of its own.
  if (testCase === "installable") return cases.installable();
  const browser = await launch();
  if (!browser) return skipped;
  const server = await serve(site);
  try {
    return await cases[testCase](browser, server.url);
  } finally {
    server.close();
    await browser.close();
  }
}

main().then((status) => { process.exitCode = status; }, (error) => {
  console.error("FAIL:", error.message);
  process.exitCode = 1;
}).finally(() => fs.rmSync(work, { recursive: true, force: true }));
