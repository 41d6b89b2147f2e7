// The render core (planeview_core.js, WebAssembly) behind a small JavaScript face: bytes in, levels
// out. Loaded by the page as a plain script and by Node with require().
(function (root) {
  "use strict";

  const kinds = { raw: 0, stream: 1, pgm: 2 };
  const readChoices = { auto: 0, raw: 1, stream: 2, pgm: 3 };
  const formats = { gray8: { code: 0, bytes: 1 }, rgb8: { code: 1, bytes: 3 }, rgba8: { code: 2, bytes: 4 } };

  // Wraps an instantiated core module.
  function wrap(module) {
    const width = module._pv_frame_width();
    const height = module._pv_frame_height();
    const rowRepeat = module._pv_row_repeat();
    const cellWidth = module._pv_cell_width();
    const cellHeight = module._pv_cell_height();

    // Copies bytes into the core's memory for the length of one call.
    function withBytes(bytes, call) {
      const at = module._malloc(Math.max(1, bytes.length));
      if (!at) throw new Error("out of memory for " + bytes.length + " bytes");
      try {
        module.HEAPU8.set(bytes, at);
        return call(at, bytes.length);
      } finally {
        module._free(at);
      }
    }

    function allocate(size) {
      const at = module._malloc(size);
      if (!at) throw new Error("out of memory for " + size + " bytes");
      return at;
    }
    // Room for the largest pixels (4 bytes, rows as a host shows them), and for a frame of levels.
    const mostRepeat = rowRepeat;
    let pixelsAt = 0;
    let levelsAt = 0;
    let cellAt = 0;
    function copyLevels(levels) {
      if (!levelsAt) levelsAt = allocate(width * height);
      module.HEAPU8.set(levels, levelsAt);
      return levelsAt;
    }
    function pixels(levelsPointer, palette, format, repeat) {
      const layout = formats[format];
      if (!layout) throw new Error("no pixel format " + format);
      if (repeat < 1 || repeat > mostRepeat) throw new Error("rows are repeated 1 to " + mostRepeat + " times");
      if (!pixelsAt) pixelsAt = allocate(width * height * mostRepeat * 4);
      module._pv_pixels(levelsPointer, palette === "z100" ? 1 : 0, layout.code, repeat, pixelsAt);
      return new Uint8ClampedArray(module.HEAPU8.buffer, pixelsAt, width * height * repeat * layout.bytes);
    }

    return {
      width,
      height,
      rowRepeat,
      cellWidth,
      cellHeight,
      kinds,
      // A machine at power-up; free it with destroyScreen.
      createScreen() {
        const screen = module._pv_screen_create();
        if (!screen) throw new Error("out of memory for a screen");
        return screen;
      },
      destroyScreen(screen) {
        module._pv_screen_destroy(screen);
      },
      // Draws bytes (a Uint8Array) read as kind on screen. Returns { rows, problem }: rows drawn
      // (height for a whole picture) or -1 with problem saying why the bytes are no picture.
      render(screen, kind, bytes) {
        const rows = withBytes(bytes, (at, size) => module._pv_render(screen, kind, at, size));
        return { rows, problem: rows < 0 ? module.UTF8ToString(module._pv_problem()) : "" };
      },
      // How many of bytes the 225 rows of a picture read as kind take (rendering those alone draws the
      // same), or -1 when the bytes end first: the file may hold more.
      bytesNeeded(kind, bytes) {
        return withBytes(bytes, (at, size) => module._pv_bytes_needed(kind, at, size));
      },
      // A framing of a width x height photo into a raw image, fed RGBA rows (as getImageData gives
      // them); null when the photo's size cannot be framed. Free it with destroy().
      framePhoto(photoWidth, photoHeight) {
        const photo = module._pv_photo_create(photoWidth, photoHeight);
        if (!photo) return null;
        return {
          addRows(rgba, rows) {
            withBytes(rgba, (at) => module._pv_photo_add_rows(photo, at, rows));
          },
          // A copy of the raw image framed so far.
          samples() {
            const at = module._pv_photo_samples(photo);
            return module.HEAPU8.slice(at, at + module._pv_raw_image_size());
          },
          destroy() {
            module._pv_photo_destroy(photo);
          },
        };
      },
      // The stream file rawtovis writes for the raw image samples (a Uint8Array).
      encodeStream(samples) {
        const room = module._pv_stream_size(samples.length);
        const out = allocate(room);
        try {
          const written = withBytes(samples, (at, size) => module._pv_encode_stream(at, size, out));
          return module.HEAPU8.slice(out, out + written);
        } finally {
          module._free(out);
        }
      },
      // A copy of the frame's levels after the last render on screen.
      levels(screen) {
        const at = module._pv_levels(screen);
        return module.HEAPU8.slice(at, at + width * height);
      },
      // Pixels of the frame last rendered on screen, or of levels (a copy from levels()), in the
      // colours of palette, as format ("gray8", "rgb8" or "rgba8"), each row repeat times. A view into
      // the core's memory, valid until the next call into the core: use or copy it at once.
      screenPixels(screen, palette, format, repeat) {
        return pixels(module._pv_levels(screen), palette, format, repeat);
      },
      levelsPixels(levels, palette, format, repeat) {
        return pixels(copyLevels(levels), palette, format, repeat);
      },
      // The small picture of levels on the sheet of files (cellWidth x cellHeight, RGBA), as the
      // program's --sheet draws it: a copy.
      cellPixels(levels, palette) {
        const at = copyLevels(levels);
        if (!cellAt) cellAt = allocate(cellWidth * cellHeight * 4);
        module._pv_cell(at, palette === "z100" ? 1 : 0, cellAt);
        return new Uint8ClampedArray(module.HEAPU8.slice(cellAt, cellAt + cellWidth * cellHeight * 4).buffer);
      },
      // 24 bytes: red, green, blue of levels 0 to 7. palette: "gray" or "z100".
      palette(name) {
        const at = module._pv_palette(name === "z100" ? 1 : 0);
        return module.HEAPU8.slice(at, at + 24);
      },
      // The name a snapshot of the file takes (without ".png"), by the program's rule.
      snapshotStem(name) {
        const nameBytes = new TextEncoder().encode(name + "\0");
        return withBytes(nameBytes, (nameAt) => module.UTF8ToString(module._pv_snapshot_stem(nameAt)));
      },
      // The kind a file is read as: choice "auto" (the program's rule on its name and first bytes),
      // or "raw", "stream", "pgm". Also whether auto reads as raw what starts like a stream.
      // photoFormat: "PNG", "JPEG", "GIF", "TIFF", "BMP" or "WebP" for a photo (by its signature under
      // auto), else "".
      inputKind(choice, name, bytes) {
        const chosen = readChoices[choice] || 0;
        const nameBytes = new TextEncoder().encode(name + "\0");
        const head = bytes.subarray(0, 64);
        return withBytes(nameBytes, (nameAt) => withBytes(head, (at, size) => ({
          kind: module._pv_input_kind(chosen, nameAt, at, size),
          looksLikeStream: module._pv_looks_like_stream(chosen, nameAt, at, size) === 1,
          photoFormat: module.UTF8ToString(module._pv_photo_format(chosen, nameAt, at, size)),
        })));
      },
    };
  }

  // Instantiates the core; options go to the module factory (Node passes nothing more).
  async function loadCore(factory, options) {
    return wrap(await factory(options || {}));
  }

  const api = { loadCore, kinds };
  if (typeof module === "object" && module.exports) module.exports = api;
  else root.planeviewCore = api;
})(this);
