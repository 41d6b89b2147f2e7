// A PNG file of a frame's levels: 4-bit indices into a palette of the eight colours, no filter, zlib
// through the browser's CompressionStream, or stored blocks where it has none; the program's snapshots
// are written so. Plain script for the page, require() for Node.
(function (root) {
  "use strict";

  const crcTable = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }

  function crc32(parts) {
    let c = 0xffffffff;
    for (const part of parts) for (let i = 0; i < part.length; ++i) c = crcTable[(c ^ part[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function u32(value) {
    return new Uint8Array([value >>> 24, (value >>> 16) & 0xff, (value >>> 8) & 0xff, value & 0xff]);
  }

  function chunk(type, data) {
    const name = new TextEncoder().encode(type);
    return [u32(data.length), name, data, u32(crc32([name, data]))];
  }

  // zlib data of bytes in stored (uncompressed) blocks.
  function storedZlib(bytes) {
    const blocks = Math.max(1, Math.ceil(bytes.length / 65535));
    const out = new Uint8Array(2 + bytes.length + 5 * blocks + 4);
    out.set([0x78, 0x01]);
    let at = 2;
    for (let b = 0; b < blocks; ++b) {
      const from = b * 65535;
      const length = Math.min(65535, bytes.length - from);
      out.set([b === blocks - 1 ? 1 : 0, length & 0xff, length >>> 8, ~length & 0xff, (~length >>> 8) & 0xff], at);
      out.set(bytes.subarray(from, from + length), at + 5);
      at += 5 + length;
    }
    let a = 1;
    let s = 0;
    for (let i = 0; i < bytes.length; ++i) {
      a = (a + bytes[i]) % 65521;
      s = (s + a) % 65521;
    }
    out.set(u32(((s << 16) | a) >>> 0), at);
    return out;
  }

  async function zlib(bytes) {
    if (typeof CompressionStream !== "function") return storedZlib(bytes);
    const compressed = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
    return new Uint8Array(await new Response(compressed).arrayBuffer());
  }

  // The PNG file (a Uint8Array) of width x height levels (0 to 7, row by row), each row repeat times, as
  // 4-bit indices (two a byte, the first in the high half) into a PLTE of colours (24 bytes: red,
  // green, blue of each level). tallPixels: a pHYs chunk says each pixel is twice as tall as wide (the
  // screen's 640 x 225).
  async function encodePng(width, height, levels, colours, repeat, tallPixels) {
    const rowBytes = (width + 1) >> 1;
    const row = new Uint8Array(rowBytes);
    const filtered = new Uint8Array((rowBytes + 1) * height * repeat);
    for (let y = 0; y < height; ++y) {
      const line = levels.subarray(y * width, (y + 1) * width);
      for (let x = 0; x < rowBytes; ++x) {
        row[x] = ((line[2 * x] & 7) << 4) | (2 * x + 1 < width ? line[2 * x + 1] & 7 : 0);
      }
      for (let r = 0; r < repeat; ++r) {
        const at = (y * repeat + r) * (rowBytes + 1);
        filtered[at] = 0; // filter type None
        filtered.set(row, at + 1);
      }
    }
    const header = new Uint8Array(13);
    header.set(u32(width), 0);
    header.set(u32(height * repeat), 4);
    header.set([4, 3, 0, 0, 0], 8); // depth 4, palette, no interlace
    const aspect = new Uint8Array(9);
    aspect.set(u32(2), 0); // pixels a unit across
    aspect.set(u32(1), 4); // pixels a unit down
    aspect[8] = 0;         // the unit is unknown: an aspect ratio only
    const parts = [
      new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      ...chunk("IHDR", header),
      ...(tallPixels ? chunk("pHYs", aspect) : []),
      ...chunk("PLTE", colours),
      ...chunk("IDAT", await zlib(filtered)),
      ...chunk("IEND", new Uint8Array(0)),
    ];
    const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  const api = { encodePng, storedZlib };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.planeviewPng = api;
})(this);
