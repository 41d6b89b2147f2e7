// The page in Debian's Chromium, headless, driven by Playwright, against the program itself: each
// picture on the canvas must be `planeview --display=none --save` of the same files with its rows
// doubled, pixel for pixel.
//   node page_test.cjs CASE SITE_DIR PLANEVIEW SAMPLES_DIR
// CASE: pictures | z100 | save | keyboard | drop | read_as | from_disk | fit. Status 77 (skipped) when Chromium cannot start.
"use strict";

const assert = require("assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawnSync, execFileSync } = require("child_process");
const { serve, launch, skipped } = require("./browser.cjs");

const [testCase, site, planeview, samples] = process.argv.slice(2).map((arg, i) => (i ? path.resolve(arg) : arg));
const width = 640;
const height = 225;
const rowBytes = 256;

const work = fs.mkdtempSync(path.join(os.tmpdir(), "planeview-web-page-"));

// The test's pictures, of each kind: the two stream samples; the tall raw sample, as it is, as a PGM,
// and with every sample moved by half the scale (differs everywhere); a stream file cut after 100 rows
// and a half; a PGM that is not of our width.
function makePictures() {
  const tall = fs.readFileSync(path.join(samples, "camera-tall.raw"));
  const stream = fs.readFileSync(path.join(samples, "camera.vis"));
  const files = {
    "camera.vis": stream,
    "astronaut.vis": fs.readFileSync(path.join(samples, "astronaut.vis")),
    "camera.raw": tall,
    "tall.pgm": Buffer.concat([Buffer.from("P5\n# camera-tall\n256 360\n255\n"), tall]),
    "shifted.raw": Buffer.from(tall.map((b) => b ^ 0x80)),
    "short.vis": stream.subarray(0, 2 + 100 * (rowBytes + 1) + rowBytes / 2),
    "narrow.pgm": Buffer.concat([Buffer.from("P5 128 450 255\n"), tall]),
    "stream.raw": stream,
  };
  const paths = {};
  for (const [name, bytes] of Object.entries(files)) {
    paths[name] = path.join(work, name);
    fs.writeFileSync(paths[name], bytes);
  }
  return paths;
}

// RGB bytes (width x height x 3) of each picture as `planeview --display=none --save` writes it.
// With tall, the 640 x 450 snapshots of --tall; input: the --input choice.
function programFrames(files, palette, tall, input) {
  const out = fs.mkdtempSync(path.join(work, "saved-" + palette + "-"));
  const options = ["--display=none", "--palette=" + palette, "--save=" + out, ...(tall ? ["--tall"] : []),
    "--input=" + (input || "auto")];
  const run = spawnSync(planeview, [...options, ...files],
    { input: "", encoding: "utf8" });
  const frames = {};
  const saved = {};
  for (const file of files) {
    const name = path.join(out, path.basename(file).replace(/\.[^.]*$/, "") + ".png");
    if (!fs.existsSync(name)) continue;
    frames[path.basename(file)] = decodePng(name);
    saved[path.basename(file)] = name;
  }
  return { frames, files: saved, status: run.status, stdout: run.stdout };
}

// A PNG's pixels as RGB bytes, decoded by ImageMagick.
function decodePng(file) {
  return execFileSync("convert", [file, "-depth", "8", "rgb:-"], { maxBuffer: 1 << 26 });
}

// The data of a PNG's first chunk of a type, or null.
function pngChunk(png, type) {
  for (let at = 8; at + 8 <= png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString("latin1", at + 4, at + 8) === type) return png.subarray(at + 8, at + 8 + length);
    at += 12 + length;
  }
  return null;
}

async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById("picture");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, "base64");
}

// The canvas must be the frame (RGB, width x height) with each row twice.
async function expectCanvasShows(page, frame, what) {
  const pixels = await canvasPixels(page);
  assert.equal(pixels.length, width * height * 2 * 4, `${what}: canvas size`);
  let differing = 0;
  let first = null;
  for (let y = 0; y < height * 2; ++y) {
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * 4;
      const from = ((y >> 1) * width + x) * 3;
      if (pixels[at] !== frame[from] || pixels[at + 1] !== frame[from + 1] || pixels[at + 2] !== frame[from + 2] ||
          pixels[at + 3] !== 255) {
        if (!first) first = { x, y, got: [...pixels.subarray(at, at + 4)], want: [...frame.subarray(from, from + 3)] };
        ++differing;
      }
    }
  }
  assert.equal(differing, 0, `${what}: ${differing} canvas pixels differ from planeview --save, first ${JSON.stringify(first)}`);
}

async function shownCount(page) {
  return Number(await page.evaluate(() => document.body.dataset.shown || 0));
}

async function waitShown(page, count) {
  await page.waitForFunction((n) => Number(document.body.dataset.shown || 0) >= n, count);
}

async function pressAndWait(page, key) {
  const before = await shownCount(page);
  await page.keyboard.press(key);
  // Keys run in order after what is drawing; one round trip through the queue settles it.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  await page.waitForFunction((n) => Number(document.body.dataset.shown || 0) > n || document.body.dataset.state === "list", before);
}

async function openPage(browser, url, viewport) {
  const page = await browser.newPage({ viewport: viewport || { width: 1280, height: 800 }, acceptDownloads: true });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (entry) => { if (entry.type() === "error") errors.push(entry.text()); });
  await page.goto(url);
  await page.waitForSelector("body[data-state=list]");
  return { page, errors };
}

const text = (page, selector) => page.evaluate((s) => document.querySelector(s).textContent, selector);
const state = (page) => page.evaluate(() => document.body.dataset.state);
const sheetCount = (page) => page.evaluate(() => document.querySelectorAll("#sheet button").length);

const cases = {
  // Files of every kind: each shown as the program shows it, space between them; the short one drawn
  // as far as it goes, over what the picture before left, with "ERR found"; then the list with all of
  // them. Return ends a run after one picture.
  async pictures(browser, url) {
    const files = makePictures();
    const order = ["camera.vis", "astronaut.vis", "tall.pgm", "shifted.raw", "short.vis"];
    const expected = programFrames(order.map((n) => files[n]), "gray");
    assert.equal(expected.status, 1, "planeview ends the run of a short file with status 1");
    assert.match(expected.stdout, /ERR found/);
    const { page, errors } = await openPage(browser, url);
    await page.setInputFiles("#files", order.map((n) => files[n]));
    await waitShown(page, 1);
    for (const [i, name] of order.entries()) {
      assert.equal(await text(page, "#name"), name);
      const status = await text(page, "#status");
      if (name === "short.vis") assert.match(status, /^ERR found \(short file: 100 of 225 rows\)/);
      else assert.equal(status, "", name);
      await expectCanvasShows(page, expected.frames[name], name);
      await pressAndWait(page, "Space");
      assert.equal(await state(page), i + 1 < order.length ? "viewing" : "list", `after space on ${name}`);
    }
    assert.equal(await sheetCount(page), order.length);
    await page.waitForFunction(() => document.querySelectorAll("#sheet .file-status")[4].textContent === "ERR found");

    // The sheet opens a picture; Return ends at once, with names left.
    await page.click("#sheet button[data-index='1']");
    await waitShown(page, order.length + 1);
    assert.equal(await text(page, "#name"), "astronaut.vis");
    await expectCanvasShows(page, expected.frames["astronaut.vis"], "astronaut.vis from the sheet");
    await pressAndWait(page, "Enter");
    assert.equal(await state(page), "list", "Return ends the run");
    assert.equal(await shownCount(page), order.length + 1, "Return shows no further picture");

    // Opening more files adds to the sheet; a PGM that cannot be read ends the run with its problem.
    await page.setInputFiles("#files", [files["camera.raw"], files["narrow.pgm"], files["shifted.raw"]]);
    await waitShown(page, order.length + 2);
    await expectCanvasShows(page, programFrames([files["camera.raw"]], "gray").frames["camera.raw"], "camera.raw");
    await pressAndWait(page, "Space");
    assert.equal(await state(page), "list", "a PGM that cannot be read ends the run");
    assert.equal(await text(page, "#message"), "narrow.pgm: cannot be read as PGM: width 128, not 256");
    assert.equal(await sheetCount(page), order.length + 3);
    assert.deepEqual(errors, []);
  },

  // The Z-100 palette, chosen while a picture is shown, against planeview --palette=z100.
  async z100(browser, url) {
    const files = makePictures();
    const expected = programFrames([files["camera.raw"]], "z100");
    const { page, errors } = await openPage(browser, url);
    await page.setInputFiles("#files", [files["camera.raw"]]);
    await waitShown(page, 1);
    await page.check("input[value=z100]");
    await expectCanvasShows(page, expected.frames["camera.raw"], "camera.raw in Z-100 colours");
    assert.deepEqual(errors, []);
  },

  // Both saved PNGs, decoded, equal the frame and planeview's own snapshots (--tall for 640 x 450);
  // the 640 x 225 one says its pixels are twice as tall as wide, as planeview's does, the other not.
  async save(browser, url) {
    const files = makePictures();
    const { page, errors } = await openPage(browser, url);
    await page.setInputFiles("#files", [files["short.vis"]]);
    await waitShown(page, 1);
    for (const palette of ["gray", "z100"]) {
      const screen = programFrames([files["short.vis"]], palette);
      const tall = programFrames([files["short.vis"]], palette, true);
      const expected = { 1: screen.frames["short.vis"], 2: tall.frames["short.vis"],
        files: { 1: screen.files["short.vis"], 2: tall.files["short.vis"] } };
      await page.check(`input[value=${palette}]`);
      for (const [button, rows, suffix] of [["#save-single", 1, ""], ["#save-double", 2, "-640x450"]]) {
        const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
        assert.equal(download.suggestedFilename(), "short" + suffix + ".png");
        const saved = path.join(work, `${palette}-${rows}.png`);
        await download.saveAs(saved);
        const size = execFileSync("identify", ["-format", "%wx%h %[channels]", saved], { encoding: "utf8" });
        assert.match(size, new RegExp(`^640x${height * rows} ${palette === "gray" ? "gray" : "srgb"}`), `${saved}: ${size}`);
        const decoded = decodePng(saved);
        // The canvas's pixels, every row or every second one, as RGB.
        const canvas = await canvasPixels(page);
        const shown = Buffer.alloc(width * height * rows * 3);
        for (let y = 0; y < height * rows; ++y) {
          for (let x = 0; x < width; ++x) {
            const from = ((rows === 1 ? 2 * y : y) * width + x) * 4;
            canvas.copy(shown, (y * width + x) * 3, from, from + 3);
          }
        }
        assert.ok(decoded.equals(shown), `${saved} decodes to the frame on the canvas`);
        assert.ok(decoded.equals(expected[rows]), `${saved} decodes to planeview's snapshot`);
        const aspect = pngChunk(fs.readFileSync(saved), "pHYs");
        assert.deepEqual(aspect, pngChunk(fs.readFileSync(expected.files[rows]), "pHYs"), `${saved}: pixel aspect`);
        if (rows === 1) assert.deepEqual([...aspect], [0, 0, 0, 2, 0, 0, 0, 1, 0]);
      }
    }
    assert.deepEqual(errors, []);
  },

  // No mouse: the open button by Tab and Return (the file chooser), space and Return, a small picture
  // of the sheet by Tab, the palette by the arrow keys.
  async keyboard(browser, url) {
    const files = makePictures();
    const gray = programFrames([files["camera.raw"], files["shifted.raw"]], "gray").frames;
    const z100 = programFrames([files["shifted.raw"]], "z100").frames;
    const { page, errors } = await openPage(browser, url);
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "open", "the first Tab reaches the open button");
    // The chooser is caught once the browser has been told to (a round trip later), not by chance.
    const chooser = new Promise((resolve) => page.once("filechooser", resolve));
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    await page.keyboard.press("Enter");
    await (await chooser).setFiles([files["camera.raw"], files["shifted.raw"]]);
    await waitShown(page, 1);
    await expectCanvasShows(page, gray["camera.raw"], "camera.raw");
    await pressAndWait(page, "Space");
    await expectCanvasShows(page, gray["shifted.raw"], "shifted.raw");
    await pressAndWait(page, "Enter");
    assert.equal(await state(page), "list");
    // The list takes the focus on the picture last shown; Shift+Tab reaches the one before it.
    assert.equal(await page.evaluate(() => document.activeElement.dataset.index), "1");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await page.evaluate(() => document.activeElement.dataset.index), "0");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await waitShown(page, 3);
    assert.equal(await text(page, "#name"), "shifted.raw");
    // From the picture, Tab goes to the palette's choices; an arrow key moves to Z-100; the keys
    // then still reach the picture once the focus is back on it.
    await page.focus("input[value=gray]");
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.evaluate(() => document.querySelector("input[value=z100]").checked), true);
    await expectCanvasShows(page, z100["shifted.raw"], "shifted.raw in Z-100 colours");
    await page.focus("#viewer");
    await pressAndWait(page, "Space");
    assert.equal(await state(page), "list", "space after the last name ends the run");
    assert.deepEqual(errors, []);
  },

  // Several files dropped at once.
  async drop(browser, url) {
    const files = makePictures();
    const expected = programFrames([files["shifted.raw"], files["camera.raw"]], "gray").frames;
    const { page, errors } = await openPage(browser, url);
    const dropped = ["shifted.raw", "camera.raw"].map((name) => ({ name, base64: fs.readFileSync(files[name]).toString("base64") }));
    await page.evaluate((list) => {
      const transfer = new DataTransfer();
      for (const { name, base64 } of list) {
        transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
      }
      document.querySelector("main").dispatchEvent(new DragEvent("dragover", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      document.querySelector("main").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, dropped);
    await waitShown(page, 1);
    assert.equal(await text(page, "#name"), "shifted.raw");
    await expectCanvasShows(page, expected["shifted.raw"], "dropped shifted.raw");
    await pressAndWait(page, "Space");
    await expectCanvasShows(page, expected["camera.raw"], "dropped camera.raw");
    assert.equal(await sheetCount(page), 2);
    assert.deepEqual(errors, []);
  },

  // A stream file named .raw: raw under auto, with the program's note, and a stream once read as one.
  async read_as(browser, url) {
    const files = makePictures();
    const asRaw = programFrames([files["stream.raw"]], "gray").frames["stream.raw"];
    const asStream = programFrames([files["stream.raw"]], "gray", false, "stream").frames["stream.raw"];
    assert.ok(!asRaw.equals(asStream));
    const { page, errors } = await openPage(browser, url);
    await page.setInputFiles("#files", [files["stream.raw"]]);
    await waitShown(page, 1);
    await expectCanvasShows(page, asRaw, "stream.raw read as raw");
    assert.match(await text(page, "#status"), /starts like a stream file but is shown as a raw image/);
    await page.selectOption("#read-as", "stream");
    await waitShown(page, 2);
    await expectCanvasShows(page, asStream, "stream.raw read as a stream");
    assert.equal(await text(page, "#status"), "");
    assert.deepEqual(errors, []);
  },

  // The page's folder opened from the disk, without a server: the core is inside its script.
  async from_disk(browser) {
    const files = makePictures();
    const expected = programFrames([files["camera.vis"]], "gray").frames;
    const { page, errors } = await openPage(browser, "file://" + path.join(site, "index.html"));
    await page.setInputFiles("#files", [files["camera.vis"]]);
    await waitShown(page, 1);
    await expectCanvasShows(page, expected["camera.vis"], "camera.vis from file://");
    assert.deepEqual(errors, []);
  },

  // The picture is scaled by whole steps to fit the window, and drawn crisp.
  async fit(browser, url) {
    const files = makePictures();
    for (const [viewport, ratio, cssWidth] of [
      [{ width: 800, height: 600 }, 1, 640],
      [{ width: 1400, height: 1100 }, 1, 1280],
      [{ width: 2000, height: 1600 }, 1, 1920],
      [{ width: 1400, height: 1100 }, 2, 1280],
    ]) {
      const page = await browser.newPage({ viewport, deviceScaleFactor: ratio });
      await page.goto(url);
      await page.waitForSelector("body[data-state=list]");
      await page.setInputFiles("#files", [files["camera.raw"]]);
      await waitShown(page, 1);
      const shown = await page.evaluate(() => {
        const canvas = document.getElementById("picture");
        const box = canvas.getBoundingClientRect();
        return { width: box.width, height: box.height, rendering: getComputedStyle(canvas).imageRendering };
      });
      const what = `${viewport.width}x${viewport.height} at ${ratio}`;
      assert.equal(shown.width, cssWidth, what);
      assert.equal(shown.height, (cssWidth * 450) / 640, what);
      assert.equal((shown.width * ratio) % 640, 0, `${what}: whole device pixels`);
      assert.equal(shown.rendering, "pixelated", what);
      await page.close();
    }
  },
};

async function main() {
  if (!cases[testCase] || !site || !planeview || !samples) {
    console.error(`usage: node page_test.cjs ${Object.keys(cases).join("|")} SITE_DIR PLANEVIEW SAMPLES_DIR`);
    return 2;
  }
  const browser = await launch();
  if (!browser) return skipped;
  const server = await serve(site);
  try {
    await cases[testCase](browser, server.url);
    console.log(`${testCase}: passed`);
    return 0;
  } finally {
    server.close();
    await browser.close();
  }
}

main().then((status) => { process.exitCode = status; }, (error) => {
  console.error("FAIL:", error.message);
  process.exitCode = 1;
}).finally(() => fs.rmSync(work, { recursive: true, force: true }));
