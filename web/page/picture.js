// Levels to pixels: a frame of 640 x 225 levels coloured through a palette of 24 bytes, each row
// repeated (2 for the screen's tall pixels). Plain script for the page, require() for Node.
(function (root) {
  "use strict";

  // RGBA bytes of width x (height x repeat) pixels, for an ImageData.
  function rgbaPixels(levels, width, height, palette, repeat) {
    const rowBytes = width * 4;
    const out = new Uint8ClampedArray(rowBytes * height * repeat);
    const words = new Uint32Array(out.buffer);
    const colour = new Uint32Array(8);
    const bytes = new Uint8Array(colour.buffer);
    for (let level = 0; level < 8; ++level) {
      bytes.set([palette[3 * level], palette[3 * level + 1], palette[3 * level + 2], 255], 4 * level);
    }
    for (let y = 0; y < height; ++y) {
      const first = y * repeat * width;
      const from = y * width;
      for (let x = 0; x < width; ++x) words[first + x] = colour[levels[from + x] & 7];
      for (let r = 1; r < repeat; ++r) out.copyWithin((y * repeat + r) * rowBytes, first * 4, first * 4 + rowBytes);
    }
    return out;
  }

  // The bytes of a PNG's rows: one gray byte a pixel when every colour of the palette is a gray, else
  // red, green and blue. Returns { channels, bytes }.
  function pngPixels(levels, width, height, palette, repeat) {
    let gray = true;
    for (let level = 0; level < 8; ++level) {
      const [r, g, b] = palette.subarray(3 * level, 3 * level + 3);
      if (r !== g || g !== b) gray = false;
    }
    const channels = gray ? 1 : 3;
    const rowBytes = width * channels;
    const out = new Uint8Array(rowBytes * height * repeat);
    for (let y = 0; y < height; ++y) {
      const first = y * repeat * rowBytes;
      for (let x = 0; x < width; ++x) {
        const level = levels[y * width + x] & 7;
        for (let c = 0; c < channels; ++c) out[first + x * channels + c] = palette[3 * level + c];
      }
      for (let r = 1; r < repeat; ++r) out.copyWithin(first + r * rowBytes, first, first + rowBytes);
    }
    return { channels, bytes: out };
  }

  // The largest whole scale at which a width x height picture fits into the room (CSS pixels) with
  // every picture pixel a whole number of device pixels; at least 1.
  function wholeScale(width, height, roomWidth, roomHeight, devicePixelRatio) {
    const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const steps = Math.floor(Math.min((roomWidth * ratio) / width, (roomHeight * ratio) / height));
    return Math.max(1, steps) / ratio;
  }

  const api = { rgbaPixels, pngPixels, wholeScale };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.planeviewPicture = api;
})(this);
