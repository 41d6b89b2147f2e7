// The whole-step scale of the picture on the page. Plain script for the page, require() for Node.
(function (root) {
  "use strict";

  // The largest whole scale at which a width x height picture fits into the room (CSS pixels) with
  // every picture pixel a whole number of device pixels; at least 1.
  function wholeScale(width, height, roomWidth, roomHeight, devicePixelRatio) {
    const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const steps = Math.floor(Math.min((roomWidth * ratio) / width, (roomHeight * ratio) / height));
    return Math.max(1, steps) / ratio;
  }

  const api = { wholeScale };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.planeviewScale = api;
})(this);
