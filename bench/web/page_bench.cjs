// The page's speed in Chromium, headless: page load to the first picture after a file is chosen, and
// a picture's render in the page (the WebAssembly core alone, and the whole way to the canvas), each
// in batches of 20 on one picture; the native baseline's figures come in as JSON.
//   node page_bench.cjs SITE_DIR KIND FILE NATIVE_JSON RENDER_LOOP_US [LOADS] [BATCHES]
// (RENDER_LOOP_US: the program's render loop alone in microseconds, 0 when not measured)
"use strict";

const fs = require("fs");
const path = require("path");
const { serve, launch, skipped } = require("../../tests/web/browser.cjs");

const [site, kindName, file, nativeJson, loopArg, loadsArg, batchesArg] = process.argv.slice(2);
const renderLoopUs = Number(loopArg || 0);
const loads = Number(loadsArg || 10);
const batches = Number(batchesArg || 50);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const best = (values) => Math.min(...values);
const ms = (value) => value.toFixed(3).padStart(8);

async function main() {
  const native = JSON.parse(nativeJson);
  const browser = await launch();
  if (!browser) return skipped;
  const server = await serve(path.resolve(site));
  try {
    // Load: a fresh page each time; navigation start to the core's start, then the file's change
    // event to the picture drawn and to the next frame painted.
    const ready = [];
    const drawn = [];
    const painted = [];
    for (let i = 0; i < loads; ++i) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForSelector("body[data-state=list]");
      await page.setInputFiles("#files", [path.resolve(file)]);
      await page.waitForFunction(() => window.planeviewPage.timings.painted !== undefined);
      const t = await page.evaluate(() => ({
        ready: performance.getEntriesByName("planeview-ready")[0].startTime,
        ...window.planeviewPage.timings,
      }));
      ready.push(t.ready);
      drawn.push(t.drawn - t.chosen);
      painted.push(t.painted - t.chosen);
      await context.close();
    }

    // Render: the core's call alone, and the page's whole show (render, read-back, colours, canvas).
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForSelector("body[data-state=list]");
    await page.setInputFiles("#files", [path.resolve(file)]);
    await page.waitForFunction(() => window.planeviewPage.timings.painted !== undefined);
    const bytes = fs.readFileSync(file).toString("base64");
    const timed = await page.evaluate(async ({ base64, kindName, batches }) => {
      const app = window.planeviewPage;
      const picture = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const kind = app.core.kinds[kindName];
      const screen = app.core.createScreen();
      const core = [];
      const whole = [];
      for (let b = 0; b < batches; ++b) {
        let start = performance.now();
        for (let i = 0; i < 20; ++i) app.core.render(screen, kind, picture);
        core.push((performance.now() - start) / 20);
        // The core's render, then the page's show of a drawn picture (its levels unpacked, coloured
        // and put on the canvas).
        start = performance.now();
        for (let i = 0; i < 20; ++i) {
          app.core.render(screen, kind, picture);
          await app.show(0);
        }
        whole.push((performance.now() - start) / 20);
      }
      app.core.destroyScreen(screen);
      return { core, whole };
    }, { base64: bytes, kindName, batches });

    const nativeMs = native.median_ms;
    console.log(`Chromium ${browser.version()}, ${path.basename(file)} (${kindName}); medians of ${loads} loads and of ${batches} batches of 20 renders`);
    console.log(`page load to the core started            ${ms(median(ready))} ms`);
    console.log(`file chosen to the picture drawn         ${ms(median(drawn))} ms`);
    console.log(`file chosen to the picture painted       ${ms(median(painted))} ms`);
    console.log(`page load to the first picture painted   ${ms(median(ready) + median(painted))} ms (the two above)`);
    console.log(`native render call (loop + read-back)    ${ms(nativeMs)} ms   best ${ms(native.best_ms)} ms`);
    // Ratios to the native call: of the medians, and of the bests.
    const ratios = (values) => `ratio ${(median(values) / nativeMs).toFixed(2)} (bests ${(best(values) / native.best_ms).toFixed(2)})`;
    console.log(`page: WebAssembly render call            ${ms(median(timed.core))} ms   best ${ms(best(timed.core))} ms   ${ratios(timed.core)}`);
    console.log(`page: render, then the page's show       ${ms(median(timed.whole))} ms   best ${ms(best(timed.whole))} ms   ${ratios(timed.whole)}`);
    if (renderLoopUs > 0) {
      const loopMs = renderLoopUs / 1000;
      console.log(`native render loop alone (viewer_bench)  ${ms(loopMs)} ms   of camera-tall.raw     ` +
        `whole show / loop ${(median(timed.whole) / loopMs).toFixed(2)}`);
    }
    return 0;
  } finally {
    server.close();
    await browser.close();
  }
}

main().then((status) => { process.exitCode = status; }, (error) => {
  console.error("page_bench:", error);
  process.exitCode = 1;
});
