// The picture's scale on the page. Plain script for the page, require() for Node.
(function (root) {
  "use strict";

  // The scale (CSS pixels a picture pixel) of a width x height picture in the room (CSS pixels): the
  // largest whole number of device pixels a picture pixel that fits; where that is less than one CSS
  // pixel and leaves more than a tenth of the room unused (a phone, a small window), the picture fills
  // the room instead, drawn nearest-neighbour, its width a whole number of device pixels.
  function pictureScale(width, height, roomWidth, roomHeight, devicePixelRatio) {
    const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const fit = Math.max(0, Math.min(roomWidth / width, roomHeight / height));
    // A hair of slack, so that a room of exactly n steps is n steps despite rounding.
    const whole = Math.floor(fit * ratio + 1e-9) / ratio;
    if (whole >= 1 || (whole > 0 && whole >= 0.9 * fit)) return whole;
    const across = Math.max(1, Math.floor(fit * width * ratio + 1e-9));
    return across / (width * ratio);
  }

  const api = { pictureScale };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.planeviewScale = api;
})(this);
