// The WebAssembly core against the same C interface built natively (core_frames): random raw images,
// stream files and PGMs, and the samples, rendered in one order on one machine by both, must give the
// same kinds, rows, levels and sheet cells (both palettes) byte for byte. The bytes a picture needs, as the core counts them, must
// draw it as the whole file does. Photos framed by the core must give the samples of the native
// framing (frame_photo), and their stream files rawtovis's.
//   node core_test.cjs SITE_DIR CORE_FRAMES SAMPLES_DIR FRAME_PHOTO RAWTOVIS
// PLANEVIEW_SEED repeats a run's pictures (its seed is printed first, whatever the outcome; without it
// the clock chooses; CI sets one); PLANEVIEW_PICTURES sets their count.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");

const [site, nativeFrames, samples, framePhoto, rawtovis] = process.argv.slice(2).map((arg) => path.resolve(arg));
if (!site || !nativeFrames || !samples || !framePhoto || !rawtovis) {
  console.error("usage: node core_test.cjs SITE_DIR CORE_FRAMES SAMPLES_DIR FRAME_PHOTO RAWTOVIS");
  process.exit(2);
}
const seedText = process.env.PLANEVIEW_SEED;
const seed = seedText ? Number(seedText) : Date.now() % 1000000;
if (!Number.isSafeInteger(seed) || seed < 0) {
  console.error(`PLANEVIEW_SEED: "${seedText}" is not a whole number of 0 or more`);
  process.exit(2);
}
const count = Number(process.env.PLANEVIEW_PICTURES || 90);
console.log(`seed ${seed} (${seedText ? "from PLANEVIEW_SEED" : "from the clock"}): ` +
  `PLANEVIEW_SEED=${seed} repeats this run`);
const rowBytes = 256;
const pictureBytes = rowBytes * 225;

// mulberry32: small, seeded, good enough to spread the cases.
function generator(start) {
  let a = start >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = generator(seed);
const below = (n) => Math.floor(random() * n);

// Samples of one of several shapes: noise, ramps with noise, hard extremes, or one value.
function samplesOf(length) {
  const out = new Uint8Array(length);
  const shape = below(4);
  const flat = below(256);
  for (let i = 0; i < length; ++i) {
    if (shape === 0) out[i] = below(256);
    else if (shape === 1) out[i] = Math.min(255, Math.max(0, ((i % rowBytes) + (i >> 8)) % 256 + below(41) - 20));
    else if (shape === 2) out[i] = below(2) ? 255 : 0;
    else out[i] = flat;
  }
  return out;
}

// A length that is mostly whole, sometimes short by whole or partial rows, sometimes longer.
function lengthOf() {
  const pick = below(4);
  if (pick === 0) return below(pictureBytes);
  if (pick === 1) return pictureBytes + below(3 * rowBytes);
  return pictureBytes;
}

function rawPicture() {
  return samplesOf(lengthOf());
}

// Stream bytes: mostly samples, with runs, row markers and other control codes between them.
function streamPicture() {
  const out = [0x40];
  const target = lengthOf();
  let samplesMade = 0;
  while (samplesMade < target) {
    const pick = random();
    if (pick < 0.8) {
      out.push(below(64));
      ++samplesMade;
    } else if (pick < 0.9) {
      const code = 0x80 + below(128);
      out.push(code);
      samplesMade += (code & 0x10 ? 16 : 1) * (code & 0x0f);
    } else if (pick < 0.95) {
      out.push(0x41);
    } else {
      out.push(0x42 + below(0x3e));
    }
  }
  out.push(0x42);
  return Uint8Array.from(out);
}

function pgmPicture() {
  const headers = [
    "P5\n256 225\n255\n",
    "P5 256 360 255\n",
    "P5\n# a comment\n256\t225 255\n",
    "P5\n256 100\n255\n",
    "P5\n255 225\n255\n",   // not our width
    "P5\n256 225\n65535\n", // not our maxval
    "P5\n256",              // ends inside the header
    "P5\nabc 225\n255\n",   // not a number
  ];
  const header = Buffer.from(headers[below(headers.length)], "latin1");
  return Uint8Array.from([...header, ...samplesOf(lengthOf())]);
}

const makers = [
  { kind: "raw", make: rawPicture, names: ["pic.raw", "pic", "pic.vis", "pic.pgm"] },
  { kind: "stream", make: streamPicture, names: ["pic.vis", "PIC.VIS", "pic.raw"] },
  { kind: "pgm", make: pgmPicture, names: ["pic.pgm", "PIC.PGM", "pic.raw"] },
];

// Random photos in RGBA, fed to the core's framing in strips of uneven heights, against frame_photo
// on the same pixels; the stream file of the samples against rawtovis's. Returns the failures.
function photos(core, work) {
  let failures = 0;
  for (const [photoWidth, photoHeight] of [[1000, 801], [333, 500], [7, 5], [1600, 1066], [640, 450]]) {
    const rgba = new Uint8Array(photoWidth * photoHeight * 4);
    for (let i = 0; i < rgba.length; ++i) rgba[i] = (i & 3) === 3 ? (below(4) ? 255 : below(256)) : below(256);
    const framing = core.framePhoto(photoWidth, photoHeight);
    for (let row = 0; row < photoHeight;) {
      const rows = Math.min(photoHeight - row, 1 + below(97));
      framing.addRows(rgba.subarray(row * photoWidth * 4, (row + rows) * photoWidth * 4), rows);
      row += rows;
    }
    const ours = framing.samples();
    framing.destroy();
    const where = `photo ${photoWidth}x${photoHeight}`;
    fs.writeFileSync(path.join(work, "photo.rgba"), rgba);
    execFileSync(framePhoto, [String(photoWidth), String(photoHeight), "rgba", path.join(work, "photo.rgba"),
      path.join(work, "photo.raw")]);
    const native = fs.readFileSync(path.join(work, "photo.raw"));
    if (!native.equals(Buffer.from(ours))) {
      console.error(`FAIL ${where}: the core's samples differ from frame_photo's`);
      ++failures;
    }
    execFileSync(rawtovis, [path.join(work, "photo.raw"), path.join(work, "photo.vis")]);
    if (!fs.readFileSync(path.join(work, "photo.vis")).equals(Buffer.from(core.encodeStream(ours)))) {
      console.error(`FAIL ${where}: the core's stream file differs from rawtovis's`);
      ++failures;
    }
  }
  if (core.framePhoto(0, 10) !== null || core.framePhoto(65536, 1) !== null) {
    console.error("FAIL: a photo of no size, or too wide, is framed");
    ++failures;
  }
  return failures;
}

async function main() {
  const { loadCore } = require(path.join(site, "core.js"));
  const core = await loadCore(require(path.join(site, "planeview_core.js")));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "planeview-web-core-"));
  try {
    const cases = [];
    for (const name of fs.readdirSync(samples).sort()) {
      if (/\.(vis|raw|pgm)$/.test(name)) cases.push({ read_as: "auto", file: path.join(samples, name), name });
    }
    for (let i = 0; i < count; ++i) {
      const maker = makers[i % makers.length];
      const name = String(i).padStart(3, "0") + "-" + maker.names[below(maker.names.length)];
      const file = path.join(work, name);
      fs.writeFileSync(file, maker.make());
      // Half by the auto rule, half by the kind they were made as.
      cases.push({ read_as: below(2) ? "auto" : maker.kind, file, name });
    }

    const expected = execFileSync(nativeFrames, cases.map((c) => c.read_as + ":" + c.file),
      { maxBuffer: 1 << 30 });
    const screen = core.createScreen();
    // Drawn in the same order from the bytes the pictures need alone.
    const fromNeeded = core.createScreen();
    const needs = { counted: 0, more: 0 };
    let at = 0;
    let failures = 0;
    const outcomes = { whole: 0, short: 0, refused: 0 };
    for (const c of cases) {
      const bytes = new Uint8Array(fs.readFileSync(c.file));
      const kind = c.read_as === "auto" ? core.inputKind("auto", c.name, bytes).kind : core.kinds[c.read_as];
      const result = core.render(screen, kind, bytes);
      const needed = core.bytesNeeded(kind, bytes);
      if (needed >= 0) {
        ++needs.counted;
        const alone = core.render(fromNeeded, kind, bytes.subarray(0, needed));
        const same = alone.rows === result.rows && alone.problem === result.problem &&
          (result.rows < 0 || Buffer.from(core.levels(fromNeeded)).equals(Buffer.from(core.levels(screen))));
        if (!same || needed > bytes.length || (kind === core.kinds.raw && needed > pictureBytes)) {
          console.error(`FAIL ${c.name} (${c.read_as}): the ${needed} bytes needed draw rows ${alone.rows}, the whole file ${result.rows}`);
          ++failures;
        }
      } else {
        // The bytes end before 225 rows: the picture is short (or a graymap's header cut).
        ++needs.more;
        core.render(fromNeeded, kind, bytes);
        if (result.rows === core.height) {
          console.error(`FAIL ${c.name} (${c.read_as}): more bytes needed, but the whole file has 225 rows`);
          ++failures;
        }
      }
      const expectedKind = expected[at];
      const expectedRows = expected.readInt32LE(at + 1);
      at += 5;
      ++outcomes[expectedRows < 0 ? "refused" : expectedRows < core.height ? "short" : "whole"];
      const where = `${c.name} (${c.read_as})`;
      if (kind !== expectedKind || result.rows !== expectedRows) {
        console.error(`FAIL ${where}: kind ${kind} rows ${result.rows}, native kind ${expectedKind} rows ${expectedRows}`);
        ++failures;
      }
      if (expectedRows >= 0) {
        const want = expected.subarray(at, at + core.width * core.height);
        at += core.width * core.height;
        const got = core.levels(screen);
        const first = got.findIndex((level, i) => level !== want[i]);
        if (result.rows >= 0 && first >= 0) {
          const x = first % core.width;
          const y = Math.floor(first / core.width);
          console.error(`FAIL ${where}: level ${got[first]} at (${x}, ${y}), native ${want[first]}`);
          ++failures;
        }
        for (const palette of ["gray", "z100"]) {
          const cellBytes = core.cellWidth * core.cellHeight * 4;
          const wantCell = expected.subarray(at, at + cellBytes);
          at += cellBytes;
          const gotCell = core.cellPixels(got, palette);
          const apart = gotCell.findIndex((value, i) => value !== wantCell[i]);
          if (result.rows >= 0 && apart >= 0) {
            console.error(`FAIL ${where}: ${palette} cell byte ${apart} is ${gotCell[apart]}, native ${wantCell[apart]}`);
            ++failures;
          }
        }
      } else {
        const length = expected.readUInt16LE(at);
        const problem = expected.subarray(at + 2, at + 2 + length).toString("utf8");
        at += 2 + length;
        if (result.problem !== problem) {
          console.error(`FAIL ${where}: problem "${result.problem}", native "${problem}"`);
          ++failures;
        }
      }
    }
    core.destroyScreen(screen);
    core.destroyScreen(fromNeeded);
    failures += photos(core, work);
    const byAuto = cases.filter((c) => c.read_as === "auto").length;
    console.log(`seed ${seed}: ${cases.length} pictures (${byAuto} by the auto rule; ${outcomes.whole} whole, ` +
      `${outcomes.short} short, ${outcomes.refused} refused; ${needs.counted} drawn from the bytes needed alone, ` +
      `${needs.more} needing more than the file), ${failures} differing`);
    if (at !== expected.length) throw new Error("native output has " + (expected.length - at) + " bytes more");
    process.exitCode = failures ? 1 : 0;
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error("FAIL:", error);
  process.exitCode = 1;
});
