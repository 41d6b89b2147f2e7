// What the page's tests compare with: the program's own frames and framings of the same files, and the
// canvas of the page read back.
"use strict";

const assert = require("assert/strict");
const fs = require("fs");
const path = require("path");
const { spawnSync, execFileSync } = require("child_process");

const width = 640;
const height = 225;

// A PNG's pixels as RGB bytes, decoded by ImageMagick.
function decodePng(file) {
  return execFileSync("convert", [file, "-depth", "8", "rgb:-"], { maxBuffer: 1 << 26 });
}

// The programs' results, their files written under work.
function programs(planeview, framePhoto, work) {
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

  // The raw image frame_photo makes of a photo's pixels as ImageMagick decodes them.
  function framedByProgram(photo) {
    const [photoWidth, photoHeight] = execFileSync("convert", [photo, "-auto-orient", "-format", "%w %h", "info:"],
      { encoding: "utf8" }).split(" ");
    const pixels = photo + ".rgba";
    const raw = photo + ".raw";
    execFileSync("convert", [photo, "-auto-orient", "-depth", "8", "rgba:" + pixels]);
    execFileSync(framePhoto, [photoWidth, photoHeight, "rgba", pixels, raw]);
    return raw;
  }

  return { programFrames, framedByProgram };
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

module.exports = { programs, decodePng, canvasPixels, expectCanvasShows, shownCount, waitShown };
