// The render core (planeview_core.js, WebAssembly) behind a small JavaScript face: bytes in, levels
// out. Loaded by the page as a plain script and by Node with require().
(function (root) {
  "use strict";

  const kinds = { raw: 0, stream: 1, pgm: 2 };

  // Wraps an instantiated core module.
  function wrap(module) {
    const width = module._pv_frame_width();
    const height = module._pv_frame_height();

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

    return {
      width,
      height,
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
      // A copy of the frame's levels after the last render on screen.
      levels(screen) {
        const at = module._pv_levels(screen);
        return module.HEAPU8.slice(at, at + width * height);
      },
      // 24 bytes: red, green, blue of levels 0 to 7. palette: "gray" or "z100".
      palette(name) {
        const at = module._pv_palette(name === "z100" ? 1 : 0);
        return module.HEAPU8.slice(at, at + 24);
      },
      // The input kind by the program's auto rule: its name and first bytes.
      inputKind(name, bytes) {
        const nameBytes = new TextEncoder().encode(name + "\0");
        return withBytes(nameBytes, (nameAt) =>
          withBytes(bytes, (at, size) => module._pv_input_kind(nameAt, at, size)));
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
