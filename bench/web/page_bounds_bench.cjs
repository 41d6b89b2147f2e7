// The page's bounds in Chromium, headless: the renderer's peak memory over 60 files of 100 MB each,
// against the same page with one such file, and the longest task over 1,000 files (opening them, a
// new "read as", a new palette), against opening one file, all in one run. BEFORE_SITE, when given,
// is another build of the page measured the same way in the same run.
//   node page_bounds_bench.cjs SITE_DIR SAMPLES_DIR [BEFORE_SITE]
// (BIG_FILES and MANY_FILES change the counts)
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { serve, launch, skipped } = require("../../tests/web/browser.cjs");

const [siteArg, samplesArg, beforeArg] = process.argv.slice(2);
const bigCount = Number(process.env.BIG_FILES || 60);
const manyCount = Number(process.env.MANY_FILES || 1000);
const bigSize = 100 * 1000 * 1000;

const work = fs.mkdtempSync(path.join(os.tmpdir(), "planeview-web-bounds-"));

// Files of 100 MB that hold a picture at their start (sparse: they take no room on the disk).
function bigFiles(count) {
  const start = fs.readFileSync(path.join(samplesArg, "camera-tall.raw"));
  const files = [];
  for (let i = 0; i < count; ++i) {
    const file = path.join(work, `big-${String(i).padStart(3, "0")}.raw`);
    if (!fs.existsSync(file)) {
      fs.writeFileSync(file, start);
      fs.truncateSync(file, bigSize);
    }
    files.push(file);
  }
  return files;
}

// Small stream files: the two samples in turn.
function manyFiles(count) {
  const pictures = ["camera.vis", "astronaut.vis"].map((name) => fs.readFileSync(path.join(samplesArg, name)));
  const files = [];
  for (let i = 0; i < count; ++i) {
    const file = path.join(work, `many-${String(i).padStart(4, "0")}.vis`);
    if (!fs.existsSync(file)) fs.writeFileSync(file, pictures[i % 2]);
    files.push(file);
  }
  return files;
}

// The peak resident memory (VmHWM) of the browser's renderer processes, in MB: the largest one.
async function rendererPeakMb(browser) {
  const session = await browser.newBrowserCDPSession();
  const { processInfo } = await session.send("SystemInfo.getProcessInfo");
  await session.detach();
  let peak = 0;
  for (const info of processInfo.filter((p) => p.type === "renderer")) {
    try {
      const status = fs.readFileSync(`/proc/${info.id}/status`, "utf8");
      const kb = Number((/VmHWM:\s+(\d+)/.exec(status) || [0, 0])[1]);
      peak = Math.max(peak, kb / 1024);
    } catch (error) {
      // the process ended meanwhile
    }
  }
  return peak;
}

// Every file opened drawn, on this page or on an earlier build of it (which has no progress line).
async function allDrawn(page) {
  await page.waitForFunction(() => {
    const app = window.planeviewPage;
    const progress = document.getElementById("progress");
    if (progress) return progress.textContent === "" && app.entries.length > 0 && app.entries.every((e) => e.done);
    return app.entries.length > 0 && app.entries.every((e) => e.levels || e.rows < 0);
  }, null, { timeout: 600000, polling: 100 });
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
}

// Watches the page's tasks: the long ones as Chromium reports them (over 50 ms), and the longest gap
// between two turns of a timer that asks for the next turn at once.
const watchTasks = () => {
  window.benchTasks = { longest: 0, gap: 0, last: performance.now(), since: 0, on: true };
  // Reported a little after they end: each counts from where it started.
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.startTime >= window.benchTasks.since) window.benchTasks.longest = Math.max(window.benchTasks.longest, entry.duration);
    }
  }).observe({ type: "longtask", buffered: true });
  const tick = () => {
    const now = performance.now();
    window.benchTasks.gap = Math.max(window.benchTasks.gap, now - window.benchTasks.last);
    window.benchTasks.last = now;
    if (window.benchTasks.on) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  // The count starts at the page's first event of each step: handing a thousand files to the page
  // (the file input filled, before its change event) is the browser's own work.
  document.addEventListener("change", () => {
    if (!window.benchTasks.fresh) return;
    window.benchTasks.fresh = false;
    window.benchTasks.longest = 0;
    window.benchTasks.gap = 0;
    window.benchTasks.last = window.benchTasks.since = performance.now();
  }, true);
};

async function longestTask(page, action) {
  await page.evaluate(() => {
    const now = performance.now();
    Object.assign(window.benchTasks, { longest: 0, gap: 0, last: now, since: now, fresh: true });
  });
  const started = Date.now();
  await action();
  const tasks = await page.evaluate(() => window.benchTasks);
  return { ms: Math.max(tasks.longest, tasks.gap), wall: Date.now() - started };
}

async function measure(browser, site, label) {
  const server = await serve(path.resolve(site));
  try {
    const results = {};
    // Memory: a fresh browser process tree for each count, so that each peak is its own.
    for (const count of [1, bigCount]) {
      const own = await launch();
      const page = await own.newPage();
      await page.goto(server.url);
      await page.waitForSelector("body[data-state=list]");
      await page.setInputFiles("#files", bigFiles(count));
      await allDrawn(page);
      results[`memory${count}`] = await rendererPeakMb(own);
      await own.close();
    }

    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(watchTasks);
    await page.goto(server.url);
    await page.waitForSelector("body[data-state=list]");
    results.one = await longestTask(page, async () => {
      await page.setInputFiles("#files", manyFiles(1));
      await allDrawn(page);
    });
    await page.keyboard.press("Enter");
    await page.reload();
    await page.waitForSelector("body[data-state=list]");
    const many = manyFiles(manyCount);
    results.open = await longestTask(page, async () => {
      await page.setInputFiles("#files", many);
      await allDrawn(page);
    });
    results.readAs = await longestTask(page, async () => {
      await page.selectOption("#read-as", "raw");
      await allDrawn(page);
    });
    results.palette = await longestTask(page, async () => {
      await page.check("input[value=z100]");
      await page.waitForFunction(() => !document.getElementById("progress") || document.getElementById("progress").textContent === "",
        null, { timeout: 600000, polling: 100 });
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
    });
    await context.close();

    const mb = (value) => `${value.toFixed(0).padStart(6)} MB`;
    const task = (value) => `${value.ms.toFixed(1).padStart(8)} ms (${(value.wall / 1000).toFixed(1)} s in all)`;
    console.log(`${label}:`);
    console.log(`  renderer's peak memory, 1 file of 100 MB          ${mb(results.memory1)}`);
    console.log(`  renderer's peak memory, ${bigCount} files of 100 MB         ${mb(results[`memory${bigCount}`])}` +
      `   ratio ${(results[`memory${bigCount}`] / results.memory1).toFixed(2)}, ` +
      `${((results[`memory${bigCount}`] - results.memory1) / (bigCount - 1)).toFixed(2)} MB a file more`);
    console.log(`  longest task, opening 1 file                       ${task(results.one)}`);
    for (const [name, what] of [["open", `opening ${manyCount} files`], ["readAs", `read as raw, ${manyCount} files`],
      ["palette", `Z-100 palette, ${manyCount} files`]]) {
      console.log(`  longest task, ${what.padEnd(36)} ${task(results[name])}   ratio ${(results[name].ms / results.one.ms).toFixed(2)}`);
    }
    return results;
  } finally {
    server.close();
  }
}

async function main() {
  if (!siteArg || !samplesArg) {
    console.error("usage: node page_bounds_bench.cjs SITE_DIR SAMPLES_DIR [BEFORE_SITE]");
    return 2;
  }
  const browser = await launch();
  if (!browser) return skipped;
  try {
    console.log(`Chromium ${browser.version()}`);
    await measure(browser, siteArg, "this page");
    if (beforeArg) await measure(browser, beforeArg, `before (${beforeArg})`);
    return 0;
  } finally {
    await browser.close();
  }
}

main().then((status) => { process.exitCode = status; }, (error) => {
  console.error("page_bounds_bench:", error);
  process.exitCode = 1;
}).finally(() => fs.rmSync(work, { recursive: true, force: true }));
