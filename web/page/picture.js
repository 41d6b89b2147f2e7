// Pixels for a PNG file, and the whole-step scale of the picture on the page. Plain script for the
// page, require() for Node.
(function (root) {
  "use strict";

  // The bytes of a PNG's rows from RGBA pixels: one byte a pixel (red, which equals green and blue)
  // when gray, else red, green and blue. Returns { channels, bytes }.
  function pngPixels(rgba, gray) {
    const channels = gray ? 1 : 3;
    const pixels = rgba.length / 4;
    const out = new Uint8Array(pixels * channels);
    for (let i = 0; i < pixels; ++i) {
      for (let c = 0; c < channels; ++c) out[i * channels + c] = rgba[i * 4 + c];
    }
    return { channels, bytes: out };
  }

  // Whether every colour of a palette (24 bytes) is a gray.
  function isGray(palette) {
    for (let level = 0; level < 8; ++level) {
      const [r, g, b] = palette.subarray(3 * level, 3 * level + 3);
      if (r !== g || g !== b) return false;
    }
    return true;
  }

  // The largest whole scale at which a width x height picture fits into the room (CSS pixels) with
  // every picture pixel a whole number of device pixels; at least 1.
  function wholeScale(width, height, roomWidth, roomHeight, devicePixelRatio) {
    const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const steps = Math.floor(Math.min((roomWidth * ratio) / width, (roomHeight * ratio) / height));
    return Math.max(1, steps) / ratio;
  }

  const api = { pngPixels, isGray, wholeScale };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.planeviewPicture = api;
})(this);
