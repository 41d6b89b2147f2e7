// The page's saved PNGs (web/page/png.js) against what its deflate could be: for each of planeview's
// gray snapshots given (4-bit indices, unfiltered, as --save writes them), the bytes of the page's PNG
// of the same levels, 640 x 225 and 640 x 450, beside the page's PNG before the 4-bit form (8-bit gray,
// unfiltered, through CompressionStream), and its 4-bit rows behind each PNG filter or deflated by
// Node's zlib at other levels and strategies (CompressionStream is zlib's level 6); the sums of all.
//   node bench/web/png_deflate.cjs SNAPSHOT.png...
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { encodePng } = require(path.join(__dirname, "../../web/page/png.js"));

const width = 640;
const height = 225;

// The levels (0 to 7, a byte each) of a planeview snapshot: 4-bit indices, unfiltered, one IDAT or more.
function snapshotLevels(file) {
  const bytes = fs.readFileSync(file);
  const idat = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    if (type === "IHDR" && (bytes.readUInt32BE(at + 8) !== width || bytes[at + 16] !== 4 || bytes[at + 17] !== 3))
      throw new Error(`${file}: not a 640-wide snapshot of 4-bit indices`);
    if (type === "IDAT") idat.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const rows = zlib.inflateSync(Buffer.concat(idat));
  const levels = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const row = y * (width / 2 + 1);
    if (rows[row] !== 0) throw new Error(`${file}: a filtered row`);
    for (let x = 0; x < width; ++x) levels[y * width + x] = (rows[row + 1 + (x >> 1)] >> (x & 1 ? 0 : 4)) & 7;
  }
  return levels;
}

async function deflateStream(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Rows (Uint8Arrays of rowBytes) each behind its filter byte: type 0 to 4, or 5 for the one of them
// whose bytes, as signed differences, add up to the least.
function filtered(rows, rowBytes, type) {
  const out = new Uint8Array(rows.length * (rowBytes + 1));
  const trial = new Uint8Array(rowBytes);
  rows.forEach((row, y) => {
    const prior = y > 0 ? rows[y - 1] : null;
    let least = -1;
    for (const t of type === 5 ? [0, 1, 2, 3, 4] : [type]) {
      let sum = 0;
      for (let i = 0; i < rowBytes; ++i) {
        const a = i > 0 ? row[i - 1] : 0;
        const b = prior ? prior[i] : 0;
        const c = prior && i > 0 ? prior[i - 1] : 0;
        const p = [0, a, b, (a + b) >> 1, paeth(a, b, c)][t];
        trial[i] = (row[i] - p) & 0xff;
        sum += trial[i] < 128 ? trial[i] : 256 - trial[i];
      }
      if (least < 0 || sum < least) {
        least = sum;
        out[y * (rowBytes + 1)] = t;
        out.set(trial, y * (rowBytes + 1) + 1);
      }
    }
  });
  return out;
}

(async () => {
  const files = process.argv.slice(2);
  if (files.length === 0) throw new Error("usage: node bench/web/png_deflate.cjs SNAPSHOT.png...");
  const grays = new Uint8Array(24).map((_, i) => Math.round((Math.floor(i / 3) * 255) / 7));
  const sums = new Map();
  const add = (repeat, name, bytes) => {
    const key = `${width} x ${height * repeat}: ${name}`;
    sums.set(key, (sums.get(key) || 0) + bytes);
  };
  for (const file of files) {
    const levels = snapshotLevels(file);
    for (const repeat of [1, 2]) {
      const grayRows = [];
      const indexRows = [];
      for (let y = 0; y < height; ++y) {
        const gray = levels.subarray(y * width, (y + 1) * width).map((level) => grays[3 * level]);
        const indices = new Uint8Array(width / 2).map((_, x) => (levels[y * width + 2 * x] << 4) | levels[y * width + 2 * x + 1]);
        for (let r = 0; r < repeat; ++r) {
          grayRows.push(gray);
          indexRows.push(indices);
        }
      }
      const page = (await encodePng(width, height, levels, grays, repeat, repeat === 1)).length;
      // Everything but the IDAT's data: the same in the page's PNG and in each variant of its rows.
      const frame = page - (await deflateStream(filtered(indexRows, width / 2, 0))).length;
      add(repeat, "before: 8-bit gray, CompressionStream", (await deflateStream(filtered(grayRows, width, 0))).length + frame - 36);
      add(repeat, "the page: 4-bit, CompressionStream", page);
      for (const [type, name] of [[1, "Sub"], [2, "Up"], [3, "Average"], [4, "Paeth"], [5, "each row's least sum"]])
        add(repeat, `4-bit behind ${name}, CompressionStream`, (await deflateStream(filtered(indexRows, width / 2, type))).length + frame);
      const plain = filtered(indexRows, width / 2, 0);
      for (const [options, name] of [
        [{ level: 6 }, "zlib level 6"],
        [{ level: 9 }, "zlib level 9"],
        [{ level: 9, strategy: zlib.constants.Z_FILTERED }, "zlib level 9, filtered strategy"],
      ])
        add(repeat, `4-bit, ${name}`, zlib.deflateSync(plain, options).length + frame);
    }
  }
  for (const [key, bytes] of sums) {
    const before = sums.get(`${key.slice(0, key.indexOf(":"))}: before: 8-bit gray, CompressionStream`);
    console.log(`${key.padEnd(58)} ${String(bytes).padStart(8)}  ${(bytes / before).toFixed(3)}`);
  }
})().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
