// The page in Debian's Chromium, headless, driven by Playwright, against the program itself: each
// picture on the canvas must be `planeview --display=none --save` of the same files with its rows
// doubled, pixel for pixel, and each small picture of the sheet the mean of that snapshot's blocks and
// the cell of `planeview --sheet`.
//   node page_test.cjs CASE SITE_DIR PLANEVIEW SAMPLES_DIR FRAME_PHOTO RAWTOVIS
// CASE: pictures | z100 | save | keyboard | touch | sheet | photo | reading | audit | drop | read_as |
// from_disk | fit. Status 77 (skipped) when Chromium cannot start.
"use strict";

const assert = require("assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");
const { serve, launch, skipped } = require("./browser.cjs");
const { programs, decodePng, canvasPixels, expectCanvasShows, shownCount, waitShown } = require("./frames.cjs");

const [testCase, site, planeview, samples, framePhoto, rawtovis] =
  process.argv.slice(2).map((arg, i) => (i ? path.resolve(arg) : arg));
const width = 640;
const height = 225;
const rowBytes = 256;

const work = fs.mkdtempSync(path.join(os.tmpdir(), "planeview-web-page-"));
const { programFrames, framedByProgram } = programs(planeview, framePhoto, work);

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

// The data of a PNG's first chunk of a type, or null.
function pngChunk(png, type) {
  for (let at = 8; at + 8 <= png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString("latin1", at + 4, at + 8) === type) return png.subarray(at + 8, at + 8 + length);
    at += 12 + length;
  }
  return null;
}

// A PNG file's pixels as RGB bytes, decoded by the browser.
async function browserDecodes(page, file) {
  const base64 = await page.evaluate(async (png) => {
    const image = new Image();
    image.src = "data:image/png;base64," + png;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(text);
  }, fs.readFileSync(file).toString("base64"));
  return Buffer.from(base64, "base64");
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
const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.dataset.index || document.activeElement.tagName);

// The sheet's small picture of a frame (RGB, width x height): each pixel the mean of a 4 x 2 block, the
// last row of blocks one row high, rounded; RGBA as the canvas holds it.
function thumbOf(frame) {
  const out = Buffer.alloc(160 * 113 * 4);
  for (let ty = 0; ty < 113; ++ty) {
    const rows = Math.min(2, height - 2 * ty);
    for (let tx = 0; tx < 160; ++tx) {
      for (let c = 0; c < 3; ++c) {
        let sum = 0;
        for (let y = 2 * ty; y < 2 * ty + rows; ++y) for (let x = 4 * tx; x < 4 * tx + 4; ++x) sum += frame[(y * width + x) * 3 + c];
        out[(ty * 160 + tx) * 4 + c] = Math.floor((2 * sum + 4 * rows) / (8 * rows));
      }
      out[(ty * 160 + tx) * 4 + 3] = 255;
    }
  }
  return out;
}

// The cell of slot on the first page of `planeview --sheet --output` (RGB, as decodePng gives the
// page), as RGBA: the page's tiles are 168 x 142 pixels from (4, 4), each cell 4 pixels into its tile.
function sheetCell(sheetRgb, slot) {
  const pageWidth = 1016;
  const left = 8 + 168 * (slot % 6);
  const top = 8 + 142 * Math.floor(slot / 6);
  const out = Buffer.alloc(160 * 113 * 4);
  for (let y = 0; y < 113; ++y) {
    for (let x = 0; x < 160; ++x) {
      const from = ((top + y) * pageWidth + left + x) * 3;
      sheetRgb.copy(out, (y * 160 + x) * 4, from, from + 3);
      out[(y * 160 + x) * 4 + 3] = 255;
    }
  }
  return out;
}

async function thumbPixels(page, index) {
  const base64 = await page.evaluate((i) => {
    const canvas = document.querySelector(`#sheet button[data-index='${i}'] canvas`);
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return btoa(String.fromCharCode(...data));
  }, index);
  return Buffer.from(base64, "base64");
}

// Resolves once every file opened is drawn and the small pictures painted.
const settled = (page) => page.waitForFunction(() => document.getElementById("progress").textContent === "" &&
  document.querySelectorAll("#sheet button").length > 0);

// The picture's box on the page and whether the page scrolls sideways.
const layout = (page) => page.evaluate(() => {
  const box = document.getElementById("picture").getBoundingClientRect();
  return { left: box.left, width: box.width, height: box.height, viewport: window.innerWidth,
    scrollWidth: document.documentElement.scrollWidth, ratio: window.devicePixelRatio,
    rendering: getComputedStyle(document.getElementById("picture")).imageRendering };
});

// Test photos made by ImageMagick: a PNG, a lossless WebP and a JPEG (turned by its orientation tag) of
// other shapes, in colour, 8 bits a channel (a 16-bit PNG reaches the page's canvas rounded to 8 bits).
function makePhotos() {
  const photos = { "plasma.png": ["-size", "1001x700", "plasma:red-blue"],
    "wide.webp": ["-size", "900x300", "plasma:green-yellow", "-define", "webp:lossless=true"],
    "tall.jpg": ["-size", "600x1000", "plasma:orange-purple", "-quality", "92"] };
  const paths = {};
  for (const [name, args] of Object.entries(photos)) {
    paths[name] = path.join(work, name);
    execFileSync("convert", ["-seed", "22", ...args, "-depth", "8", paths[name]]);
  }
  fs.writeFileSync(paths["tall.jpg"], withOrientation(fs.readFileSync(paths["tall.jpg"]), 6));
  return paths;
}

// A JPEG with an Exif segment whose one tag, Orientation, says value (6: turn it a quarter clockwise).
function withOrientation(jpeg, value) {
  const tiff = Buffer.from([0x4d, 0x4d, 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, value, 0, 0, 0, 0, 0, 0]);
  const body = Buffer.concat([Buffer.from("Exif\0\0", "latin1"), tiff]);
  const segment = Buffer.concat([Buffer.from([0xff, 0xe1, (body.length + 2) >> 8, (body.length + 2) & 0xff]), body]);
  return Buffer.concat([jpeg.subarray(0, 2), segment, jpeg.subarray(2)]);
}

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

  // Both saved PNGs, decoded, equal the frame and planeview's own snapshots (--tall for 640 x 450), in
  // their layout and colours; the 640 x 225 one says its pixels are twice as tall as wide, as
  // planeview's does, the other not. The browser decodes planeview's snapshots as ImageMagick does.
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
        const size = execFileSync("identify", ["-format", "%wx%h %[type]", saved], { encoding: "utf8" });
        assert.match(size, new RegExp(`^640x${height * rows} ${palette === "gray" ? "Grayscale" : "Palette"}`), `${saved}: ${size}`);
        // The layout (4-bit indices) and the eight colours of planeview's own snapshot.
        for (const type of ["IHDR", "PLTE"]) {
          assert.deepEqual(pngChunk(fs.readFileSync(saved), type), pngChunk(fs.readFileSync(expected.files[rows]), type),
            `${saved}: ${type}`);
        }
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
        assert.ok((await browserDecodes(page, expected.files[rows])).equals(expected[rows]),
          `${expected.files[rows]}: the browser decodes planeview's snapshot as ImageMagick does`);
        const aspect = pngChunk(fs.readFileSync(saved), "pHYs");
        assert.deepEqual(aspect, pngChunk(fs.readFileSync(expected.files[rows]), "pHYs"), `${saved}: pixel aspect`);
        if (rows === 1) assert.deepEqual([...aspect], [0, 0, 0, 2, 0, 0, 0, 1, 0]);
      }
    }
    assert.deepEqual(errors, []);
  },

  // No mouse: the open button by Tab and Return (the file chooser); the picture in the tab order with
  // its focus ring; after each control the keys go back to the picture, and space and Return act on
  // it only when it has the focus; Escape gives it back from anywhere; the sheet by Tab.
  async keyboard(browser, url) {
    const files = makePictures();
    const order = ["camera.raw", "shifted.raw", "camera.vis", "astronaut.vis", "tall.pgm"];
    const gray = programFrames(order.map((n) => files[n]), "gray").frames;
    const z100 = programFrames(order.map((n) => files[n]), "z100").frames;
    const { page, errors } = await openPage(browser, url);
    let downloads = 0;
    page.on("download", () => { ++downloads; });
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "open", "the first Tab reaches the open button");
    // The chooser is caught once the browser has been told to (a round trip later), not by chance.
    const chooser = new Promise((resolve) => page.once("filechooser", resolve));
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    await page.keyboard.press("Enter");
    await (await chooser).setFiles(order.map((n) => files[n]));
    await waitShown(page, 1);
    await expectCanvasShows(page, gray["camera.raw"], "camera.raw");
    assert.equal(await focused(page), "screen", "the picture has the focus");
    const ring = await page.evaluate(() => {
      const style = getComputedStyle(document.getElementById("screen"));
      return { style: style.outlineStyle, width: parseFloat(style.outlineWidth), tab: document.getElementById("screen").tabIndex };
    });
    assert.ok(ring.style !== "none" && ring.width >= 2 && ring.tab === 0, `a focus ring in the tab order: ${JSON.stringify(ring)}`);

    // Save PNG by Tab and Return: one download, then the keys are the picture's again.
    await page.focus("#save-single");
    await page.keyboard.press("Tab");
    assert.equal(await focused(page), "save-double", "Tab goes on along the header");
    const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Enter")]);
    assert.equal(download.suggestedFilename(), "camera-640x450.png");
    await page.waitForFunction(() => document.activeElement.id === "screen");
    await pressAndWait(page, "Space");
    assert.equal(await text(page, "#name"), "shifted.raw", "space after saving shows the next file");
    await expectCanvasShows(page, gray["shifted.raw"], "shifted.raw");
    assert.equal(downloads, 1, "space and Return after a save save nothing more");

    // Tab from the header reaches the picture.
    await page.focus("#save-double");
    for (let i = 0; i < 6 && (await focused(page)) !== "screen"; ++i) await page.keyboard.press("Tab");
    assert.equal(await focused(page), "screen", "Tab reaches the picture");

    // A palette by the arrow keys: the focus comes back; space on a control steps nothing.
    await page.focus("input[value=gray]");
    const before = await shownCount(page);
    await page.keyboard.press("Space");
    assert.equal(await shownCount(page), before, "space on a control does not step");
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.evaluate(() => document.querySelector("input[value=z100]").checked), true);
    await page.waitForFunction(() => document.activeElement.id === "screen");
    await expectCanvasShows(page, z100["shifted.raw"], "shifted.raw in Z-100 colours");
    await page.focus("input[value=z100]");
    await page.keyboard.press("ArrowLeft");
    await page.waitForFunction(() => document.activeElement.id === "screen");

    // "read as" by the keys: every file drawn again, the focus back on the picture.
    await page.focus("#read-as");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.getElementById("read-as").value), "raw");
    await waitShown(page, before + 1);
    await page.waitForFunction(() => document.activeElement.id === "screen");
    await page.focus("#read-as");
    await page.keyboard.press("ArrowUp");
    await waitShown(page, before + 2);
    await page.waitForFunction(() => document.activeElement.id === "screen");
    await expectCanvasShows(page, gray["shifted.raw"], "shifted.raw after read as auto again");

    // Escape from a control, then Return on the Next button and on the picture.
    await page.focus("#open");
    await page.keyboard.press("Escape");
    assert.equal(await focused(page), "screen", "Escape gives the focus to the picture");
    await page.focus("#next");
    await pressAndWait(page, "Enter");
    assert.equal(await text(page, "#name"), "camera.vis", "Next by the keys");
    assert.equal(await focused(page), "screen");
    await pressAndWait(page, "Enter");
    assert.equal(await state(page), "list", "Return on the picture ends the run");

    // The sheet takes the focus on the picture last shown; Shift+Tab reaches the one before it.
    assert.equal(await focused(page), "2");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(page), "1");
    await page.keyboard.press("Enter");
    await waitShown(page, before + 4);
    assert.equal(await text(page, "#name"), "shifted.raw");
    await page.focus("#end");
    await page.keyboard.press("Enter");
    await page.waitForSelector("body[data-state=list]");
    assert.equal(await focused(page), "1", "End gives the sheet the focus");
    await page.focus("#open");
    await page.keyboard.press("Escape");
    assert.equal(await focused(page), "1", "on the sheet, Escape goes to the file last shown");
    assert.equal(downloads, 1);
    assert.deepEqual(errors, []);
  },

  // A phone, 390 x 844 with touch, at device pixel ratios 1 and 3: the picture covers at least 90 % of
  // the width, crisp, with no sideways scrolling; a tap on it is the space bar; Next and End; a tap on
  // a small picture of the sheet.
  async touch(browser, url) {
    const files = makePictures();
    const order = ["camera.vis", "astronaut.vis", "shifted.raw", "tall.pgm"];
    const gray = programFrames(order.map((n) => files[n]), "gray").frames;
    for (const ratio of [1, 3]) {
      const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: ratio,
        hasTouch: true, isMobile: true });
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (error) => errors.push(error.message));
      await page.goto(url);
      await page.waitForSelector("body[data-state=list]");
      await page.setInputFiles("#files", order.map((n) => files[n]));
      await waitShown(page, 1);
      const shown = await layout(page);
      const what = `390 x 844 at ${ratio}`;
      console.log(`${what}: the picture ${shown.width} CSS pixels wide (${(100 * shown.width / shown.viewport).toFixed(1)} % of the width)`);
      assert.ok(shown.width >= 0.9 * 390, `${what}: the picture is ${shown.width} pixels wide`);
      assert.ok(shown.left >= 0 && shown.left + shown.width <= shown.viewport, `${what}: the picture stays inside`);
      assert.equal(shown.scrollWidth, shown.viewport, `${what}: the page scrolls sideways`);
      assert.equal(shown.rendering, "pixelated", what);
      assert.equal(Math.abs(shown.width * ratio - Math.round(shown.width * ratio)) < 1e-6, true, `${what}: whole device pixels`);
      assert.ok(Math.abs(shown.height - (shown.width * 450) / 640) < 1, `${what}: the shape kept`);
      const buttons = await page.evaluate(() => ["next", "end"].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return { visible: box.width > 0 && box.height > 0 && box.bottom <= window.innerHeight, height: box.height };
      }));
      assert.ok(buttons.every((b) => b.visible && b.height >= 40), `${what}: Next and End on the screen: ${JSON.stringify(buttons)}`);
      await expectCanvasShows(page, gray["camera.vis"], `${what}: camera.vis`);
      const before = await shownCount(page);
      await page.tap("#screen");
      await waitShown(page, before + 1);
      assert.equal(await text(page, "#name"), "astronaut.vis", `${what}: a tap shows the next file`);
      await expectCanvasShows(page, gray["astronaut.vis"], `${what}: astronaut.vis`);
      await page.tap("#next");
      await waitShown(page, before + 2);
      assert.equal(await text(page, "#name"), "shifted.raw", `${what}: Next`);
      await page.tap("#end");
      await page.waitForSelector("body[data-state=list]");
      assert.equal((await layout(page)).scrollWidth, 390, `${what}: the sheet scrolls sideways`);
      await page.tap("#sheet button[data-index='3']");
      await waitShown(page, before + 3);
      assert.equal(await text(page, "#name"), "tall.pgm", `${what}: a tap on the sheet`);
      await expectCanvasShows(page, gray["tall.pgm"], `${what}: tall.pgm from the sheet`);
      await page.tap("#screen");
      await page.waitForSelector("body[data-state=list]");
      assert.deepEqual(errors, []);
      await context.close();
    }
  },

  // The sheet after a run: every small picture is what the screen showed for its file, as planeview
  // --save of the same files saves it (the short file over the picture before it), in both palettes;
  // a picture opened from the sheet shows so, and the save buttons save it; the hints follow.
  async sheet(browser, url) {
    const files = makePictures();
    const order = ["astronaut.vis", "camera.vis", "tall.pgm", "short.vis"];
    const expected = { gray: programFrames(order.map((n) => files[n]), "gray"),
      z100: programFrames(order.map((n) => files[n]), "z100") };
    const { page, errors } = await openPage(browser, url);
    assert.match(await text(page, "#hint"), /^Open or drop/);
    assert.equal(await page.evaluate(() => document.getElementById("save-single").disabled), true);
    await page.setInputFiles("#files", order.map((n) => files[n]));
    await waitShown(page, 1);
    assert.match(await text(page, "#keys"), /next file \(camera\.vis\)/);
    await pressAndWait(page, "Enter");
    await settled(page);
    for (const palette of ["gray", "z100"]) {
      if (palette === "z100") {
        await page.check("input[value=z100]");
        await settled(page);
      }
      // The program's own sheet of the same files: each on a cleared screen, so the short file's cell,
      // drawn over the picture before it on the page, is left out of this comparison.
      const sheetFile = path.join(work, `sheet-${palette}.png`);
      const sheetRun = spawnSync(planeview, ["--sheet", "--palette=" + palette, "--output=" + sheetFile,
        ...order.map((n) => files[n])], { encoding: "utf8" });
      assert.equal(sheetRun.status, 1, `planeview --sheet: status 1 for the short file: ${sheetRun.stderr}`);
      const programSheet = decodePng(sheetFile);
      for (const [i, name] of order.entries()) {
        const want = thumbOf(expected[palette].frames[name]);
        const got = await thumbPixels(page, i);
        const apart = got.findIndex((value, at) => value !== want[at]);
        assert.equal(apart, -1, `${palette} small picture of ${name}: byte ${apart} is ${got[apart]}, not ${want[apart]}`);
        if (name === "short.vis") continue;
        const cell = sheetCell(programSheet, i);
        const off = got.findIndex((value, at) => value !== cell[at]);
        assert.equal(off, -1, `${palette} small picture of ${name} against planeview --sheet: byte ${off} is ${got[off]}, not ${cell[off]}`);
      }
    }
    assert.equal(await page.evaluate(() => document.querySelectorAll("#sheet .file-status")[3].textContent), "ERR found");
    assert.match(await text(page, "#hint"), /save buttons save astronaut\.vis/);
    assert.equal(await page.evaluate(() => document.getElementById("save-single").disabled), false);

    // The short file from the sheet: as the run showed it, the keys' hint saying the run ends, and its
    // PNG as planeview saved it.
    await page.click("#sheet button[data-index='3']");
    await waitShown(page, 2);
    await expectCanvasShows(page, expected.z100.frames["short.vis"], "short.vis from the sheet");
    assert.match(await text(page, "#keys"), /the run ends here/);
    assert.doesNotMatch(await text(page, "#keys"), /next file/);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-single")]);
    const saved = path.join(work, "sheet-short.png");
    await download.saveAs(saved);
    assert.ok(decodePng(saved).equals(expected.z100.frames["short.vis"]), "the saved PNG of the picture opened from the sheet");
    await pressAndWait(page, "Space");
    assert.equal(await state(page), "list", "space after a short file ends the run");
    // The last file from the sheet: the hint says so; space ends.
    await page.click("#sheet button[data-index='2']");
    await waitShown(page, 3);
    assert.match(await text(page, "#keys"), /next file \(short\.vis\)/);
    await pressAndWait(page, "Space");
    assert.equal(await text(page, "#name"), "short.vis");
    assert.deepEqual(errors, []);
  },

  // Photos: a PNG, a WebP and a JPEG, decoded by the browser and framed as frame_photo frames the same
  // pixels; drawn as planeview draws those samples; "save as stream file" is rawtovis's stream of
  // them, and of the photo itself. A photo the browser cannot decode ends the run with the reason.
  async photo(browser, url) {
    const photos = makePhotos();
    const gif = path.join(work, "anim.gif");
    fs.writeFileSync(gif, Buffer.concat([Buffer.from("GIF89a"), Buffer.alloc(100, 1)]));
    const bad = path.join(work, "broken.png");
    fs.writeFileSync(bad, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(100, 7)]));
    const order = ["plasma.png", "wide.webp", "tall.jpg"];
    const raws = order.map((name) => framedByProgram(photos[name]));
    const frames = programFrames(raws, "gray").frames;
    const { page, errors } = await openPage(browser, url);
    await page.setInputFiles("#files", [...order.map((n) => photos[n]), bad]);
    await waitShown(page, 1);
    for (const [i, name] of order.entries()) {
      assert.equal(await text(page, "#name"), name);
      assert.match(await text(page, "#note"), /a photo/);
      assert.equal(await text(page, "#status"), "");
      const samples = Buffer.from(await page.evaluate(() => btoa(String.fromCharCode(...window.planeviewPage.shown.samples))), "base64");
      const program = fs.readFileSync(raws[i]);
      let apart = 0;
      let most = 0;
      for (let at = 0; at < program.length; ++at) {
        const d = Math.abs(samples[at] - program[at]);
        if (d) ++apart;
        most = Math.max(most, d);
      }
      console.log(`${name}: ${apart} of ${program.length} samples differ from the program's framing (at most by ${most})`);
      // PNG and lossless WebP decode to the same pixels everywhere; two JPEG decoders may differ by a
      // level here and there (here both are libjpeg-turbo, and equal).
      if (name !== "tall.jpg") {
        assert.equal(apart, 0, `${name}: the samples equal the program's framing`);
        await expectCanvasShows(page, frames[path.basename(raws[i])], `${name} on the canvas`);
      } else {
        assert.ok(most <= 1 && apart < program.length / 100, `${name}: ${apart} samples apart, by up to ${most}`);
      }
      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-stream")]);
      assert.equal(download.suggestedFilename(), name.replace(/\.[^.]*$/, "") + ".vis");
      const saved = path.join(work, "saved-" + download.suggestedFilename());
      await download.saveAs(saved);
      // rawtovis of the framed raw image, and rawtovis of the photo itself, which frames it as the page does.
      const fromRaw = path.join(work, "rawtovis-" + download.suggestedFilename());
      execFileSync(rawtovis, [raws[i], fromRaw]);
      const fromPhoto = path.join(work, "rawtovis-photo-" + download.suggestedFilename());
      execFileSync(rawtovis, [photos[name], fromPhoto]);
      assert.ok(fs.readFileSync(fromPhoto).equals(fs.readFileSync(fromRaw)), `${name}: rawtovis frames the photo as frame_photo frames its pixels`);
      // Where the browser decodes the photo to the same pixels (always for PNG and lossless WebP), the
      // page saves the very stream file rawtovis writes.
      if (apart === 0) {
        assert.ok(fs.readFileSync(saved).equals(fs.readFileSync(fromPhoto)), `${name}: the saved stream file is rawtovis's of the photo`);
      }
      await pressAndWait(page, "Space");
    }
    assert.equal(await state(page), "list", "the photo that cannot be decoded ends the run");
    assert.equal(await text(page, "#message"), "broken.png: cannot be read as a photo: the browser cannot decode it");
    // A format the program refuses is refused here too, with the program's reason.
    await page.setInputFiles("#files", [gif]);
    await page.waitForFunction(() => document.getElementById("message").textContent.startsWith("anim.gif"));
    assert.equal(await text(page, "#message"), "anim.gif: a GIF file, which is not read: make it a PNG");
    // Not a photo: saving a stream file is for photos.
    await page.setInputFiles("#files", [path.join(samples, "camera.vis")]);
    await waitShown(page, 4);
    assert.equal(await page.evaluate(() => document.getElementById("save-stream").disabled), true);
    assert.deepEqual(errors, []);
  },

  // Files of 100 MB are read only as far as their 225 rows go: a raw image and a stream file at their
  // first 64 KiB, a stream that starts with 200 KB of control codes a little further; each drawn as
  // planeview draws it.
  async reading(browser, url) {
    const camera = fs.readFileSync(path.join(samples, "camera.vis"));
    const tall = fs.readFileSync(path.join(samples, "camera-tall.raw"));
    const big = { "bigraw.raw": tall, "big.vis": camera,
      "late.vis": Buffer.concat([Buffer.from("@"), Buffer.alloc(200000, 0x43), camera.subarray(1)]) };
    const paths = [];
    for (const [name, start] of Object.entries(big)) {
      const file = path.join(work, name);
      fs.writeFileSync(file, start);
      fs.truncateSync(file, 100 * 1000 * 1000);
      paths.push(file);
    }
    const expected = programFrames(paths, "gray").frames;
    const page = await browser.newPage();
    await page.addInitScript(() => {
      window.readsTo = [];
      const slice = Blob.prototype.slice;
      Blob.prototype.slice = function (start, end) {
        if (this instanceof File) window.readsTo.push({ name: this.name, end: Math.min(end === undefined ? this.size : end, this.size) });
        return slice.apply(this, arguments);
      };
    });
    await page.goto(url);
    await page.waitForSelector("body[data-state=list]");
    await page.setInputFiles("#files", paths);
    await waitShown(page, 1);
    await settled(page);
    for (const name of Object.keys(big)) {
      await expectCanvasShows(page, expected[name], name);
      const furthest = await page.evaluate((n) => Math.max(...window.readsTo.filter((r) => r.name === n).map((r) => r.end)), name);
      console.log(`${name}: read to byte ${furthest} of 100,000,000`);
      assert.ok(furthest <= (name === "late.vis" ? 1 << 20 : 65536), `${name}: read to byte ${furthest}`);
      if (name !== "late.vis") await pressAndWait(page, "Space");
    }
  },

  // axe-core's audit of the page empty, showing a picture, with the sheet, and on a phone: no violations.
  async audit(browser, url) {
    const files = makePictures();
    const axe = require.resolve("axe-core/axe.min.js");
    const audit = async (page, what) => {
      await page.addScriptTag({ path: axe });
      const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ["violations"] }));
      const found = result.violations.map((v) => `${v.id} (${v.impact}): ${v.help}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
      assert.deepEqual(found, [], `${what}: axe-core finds violations`);
      console.log(`${what}: no violations (${result.passes.length} rules passed)`);
    };
    for (const [what, options] of [["desktop", { viewport: { width: 1280, height: 800 } }],
      ["phone", { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true }]]) {
      const context = await browser.newContext(options);
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForSelector("body[data-state=list]");
      await audit(page, `${what}, empty`);
      await page.setInputFiles("#files", [files["camera.vis"], files["short.vis"], files["narrow.pgm"]]);
      await waitShown(page, 1);
      await audit(page, `${what}, a picture`);
      await pressAndWait(page, "Space");
      await audit(page, `${what}, a short picture`);
      await pressAndWait(page, "Enter");
      await settled(page);
      await audit(page, `${what}, the sheet`);
      await context.close();
    }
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

  // The picture is scaled by whole steps to fit the window, and drawn crisp; a window narrower than
  // the picture gets it shrunk to fill the width (nearest-neighbour), with no sideways scrolling.
  async fit(browser, url) {
    const files = makePictures();
    for (const [viewport, ratio, cssWidth] of [
      [{ width: 800, height: 600 }, 1, 640],
      [{ width: 1400, height: 1100 }, 1, 1280],
      [{ width: 2000, height: 1600 }, 1, 1920],
      [{ width: 1400, height: 1100 }, 2, 1280],
      [{ width: 600, height: 900 }, 1, 0],
      [{ width: 600, height: 900 }, 2, 0],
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
      if (cssWidth === 0) {
        const scroll = await layout(page);
        assert.ok(shown.width >= 0.9 * viewport.width && shown.width < 640, `${what}: ${shown.width} pixels wide`);
        assert.equal(scroll.scrollWidth, viewport.width, `${what}: the page scrolls sideways`);
        assert.ok(Math.abs(shown.height - (shown.width * 450) / 640) < 1, what);
        assert.equal(shown.rendering, "pixelated", what);
        await page.close();
        continue;
      }
      assert.equal(shown.width, cssWidth, what);
      assert.equal(shown.height, (cssWidth * 450) / 640, what);
      assert.equal((shown.width * ratio) % 640, 0, `${what}: whole device pixels`);
      assert.equal(shown.rendering, "pixelated", what);
      await page.close();
    }
  },
};

async function main() {
  if (!cases[testCase] || !site || !planeview || !samples || !framePhoto || !rawtovis) {
    console.error(`usage: node page_test.cjs ${Object.keys(cases).join("|")} SITE_DIR PLANEVIEW SAMPLES_DIR FRAME_PHOTO RAWTOVIS`);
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
