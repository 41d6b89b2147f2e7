// The page: files opened or dropped become a run, shown one after another as the program shows them
// (space: next, Return: end), then the sheet of every file opened. All drawing goes through the core.
(function () {
  "use strict";

  const carriageReturn = 13;
  const space = 32;
  // The page reads no more of a file than this; 225 rows of any real picture take far less.
  const readLimit = 64 * 1024 * 1024;
  const thumbWidth = 160;
  const thumbHeight = 112;

  const $ = (id) => document.getElementById(id);
  const body = document.body;
  const viewer = $("viewer");
  const canvas = $("picture");
  const context = canvas.getContext("2d");
  const sheet = $("sheet");
  const message = $("message");

  const page = {
    core: null,
    screen: 0,      // the machine the run draws on, kept from picture to picture
    entries: [],    // every file opened: { name, file, bytes, levels, rows, problem, button }
    run: null,      // { index, failed } while pictures are shown
    shown: null,    // levels and name of the picture on the canvas
    palette: "gray",
    readAs: "auto", // as the program's --input
    timings: {},    // of the last picture shown, for the benchmark: milliseconds of performance.now()
  };
  window.planeviewPage = page;

  // Actions (keys, files, clicks) run one after another, each after the one before has drawn.
  let queue = Promise.resolve();
  function enqueue(action) {
    queue = queue.then(action).catch((error) => {
      message.textContent = String(error && error.message ? error.message : error);
      console.error(error);
    });
    return queue;
  }

  function setState(state) {
    body.dataset.state = state;
    viewer.hidden = state !== "viewing";
    $("list").hidden = state === "viewing";
    $("save-single").disabled = $("save-double").disabled = state !== "viewing";
  }

  // The file's bytes, read once.
  async function load(entry) {
    if (!entry.bytes) entry.bytes = new Uint8Array(await entry.file.slice(0, readLimit).arrayBuffer());
    return entry;
  }

  // Renders an entry's bytes on screen, read as the "read as" choice says.
  function render(screen, entry) {
    const decision = page.core.inputKind(page.readAs, entry.name, entry.bytes);
    const result = page.core.render(screen, decision.kind, entry.bytes);
    return { ...result, looksLikeStream: decision.looksLikeStream };
  }

  function putPixels(rgba) {
    context.putImageData(new ImageData(rgba, page.core.width, page.core.height * page.core.rowRepeat), 0, 0);
  }

  // What the status line says of a picture: the program's "ERR found" for a short one, and its notes.
  function statusOf(result) {
    const notes = [];
    if (result.rows < page.core.height) notes.push(`ERR found (short file: ${result.rows} of ${page.core.height} rows)`);
    if (result.looksLikeStream) notes.push("starts like a stream file but is shown as a raw image; read as stream to see it as one");
    return notes.join(" · ");
  }

  function fitPicture() {
    const room = viewer.getBoundingClientRect();
    const top = canvas.getBoundingClientRect().top;
    const scale = planeviewScale.wholeScale(canvas.width, canvas.height, room.width || window.innerWidth,
      window.innerHeight - top - 40, window.devicePixelRatio);
    canvas.style.width = canvas.width * scale + "px";
    canvas.style.height = canvas.height * scale + "px";
  }

  // Draws the run's picture index on the run's machine. A file that cannot be read ends the run, as the
  // program ends at a file it cannot open.
  async function show(index) {
    const entry = page.entries[index];
    try {
      await load(entry);
    } catch (error) {
      message.textContent = `${entry.name}: cannot be read (${error.message})`;
      endRun(index);
      return;
    }
    const started = performance.now();
    const result = render(page.screen, entry);
    if (result.rows < 0) {
      // A graymap that cannot be read: nothing drawn, and the run ends, as the program ends.
      message.textContent = `${entry.name}: cannot be read as PGM: ${result.problem}`;
      endRun(index);
      return;
    }
    putPixels(page.core.screenPixels(page.screen, page.palette, "rgba8", page.core.rowRepeat));
    page.timings.drawn = performance.now();
    page.timings.renderMs = page.timings.drawn - started;
    page.shown = { levels: page.core.levels(page.screen), name: entry.name };
    page.run = { index, failed: result.rows < page.core.height };
    $("name").textContent = entry.name;
    $("status").textContent = statusOf(result);
    message.textContent = "";
    if (body.dataset.state !== "viewing") {
      setState("viewing");
      fitPicture();
    }
    viewer.focus({ preventScroll: true });
    body.dataset.shown = String(Number(body.dataset.shown || 0) + 1);
    // The frame's tasks run after its paint: the first task after the next frame sees it on screen.
    requestAnimationFrame(() => setTimeout(() => { page.timings.painted = performance.now(); }, 0));
  }

  // After Return, a short picture or the last name: the list of files again.
  function endRun(focusIndex) {
    page.run = null;
    setState("list");
    const entry = page.entries[focusIndex];
    (entry && entry.button ? entry.button : $("open")).focus();
  }

  page.show = (index) => enqueue(() => show(index));

  function keyPressed(code) {
    const run = page.run;
    if (!run) return;
    if (run.failed || code === carriageReturn || run.index + 1 >= page.entries.length) {
      endRun(run.index);
      return;
    }
    return show(run.index + 1);
  }

  // The sheet's small picture of an entry, drawn on a cleared machine of its own.
  async function drawThumb(entry) {
    await load(entry);
    const screen = page.core.createScreen();
    try {
      const result = render(screen, entry);
      entry.rows = result.rows;
      entry.problem = result.problem;
      entry.levels = result.rows < 0 ? null : page.core.levels(screen);
    } finally {
      page.core.destroyScreen(screen);
    }
    paintThumb(entry);
    entry.button.querySelector(".file-status").textContent =
      entry.rows < 0 ? "cannot be read as PGM: " + entry.problem : entry.rows < page.core.height ? "ERR found" : "";
  }

  function paintThumb(entry) {
    if (!entry.levels) return;
    const { width, height } = page.core;
    const full = document.createElement("canvas");
    full.width = width;
    full.height = height;
    full.getContext("2d").putImageData(new ImageData(page.core.levelsPixels(entry.levels, page.palette, "rgba8", 1), width, height), 0, 0);
    const thumb = entry.button.querySelector("canvas").getContext("2d");
    thumb.imageSmoothingQuality = "high";
    thumb.drawImage(full, 0, 0, thumbWidth, thumbHeight);
  }

  function addToSheet(entry, index) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.dataset.index = String(index);
    button.setAttribute("aria-label", "show " + entry.name);
    const thumb = document.createElement("canvas");
    thumb.width = thumbWidth;
    thumb.height = thumbHeight;
    const name = document.createElement("span");
    name.className = "file-name";
    name.textContent = entry.name;
    const status = document.createElement("span");
    status.className = "file-status";
    button.append(thumb, name, status);
    button.addEventListener("click", () => enqueue(() => show(index)));
    item.append(button);
    sheet.append(item);
    entry.button = button;
  }

  // New files: each joins the sheet, and the run starts with the first of them.
  function openFiles(files) {
    const list = Array.from(files || []);
    if (list.length === 0) return;
    page.timings = { chosen: performance.now() };
    const first = page.entries.length;
    for (const file of list) {
      const entry = { name: file.name, file, bytes: null, levels: null, rows: 0, problem: "", button: null };
      page.entries.push(entry);
      addToSheet(entry, page.entries.length - 1);
    }
    enqueue(() => show(first));
    // The small pictures after the first big one is on the screen, so that it is not kept waiting.
    enqueue(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    for (let i = first; i < page.entries.length; ++i) {
      const entry = page.entries[i];
      enqueue(() => drawThumb(entry).catch((error) => {
        entry.button.querySelector(".file-status").textContent = "cannot be read (" + error.message + ")";
      }));
    }
  }

  function isControl(target) {
    return target instanceof Element && target.closest("button, input, select, textarea, a[href], label") !== null;
  }

  document.addEventListener("keydown", (event) => {
    if (body.dataset.state !== "viewing" || event.altKey || event.ctrlKey || event.metaKey) return;
    const code = event.key === "Enter" ? carriageReturn : event.key === " " ? space : 0;
    if (!code || isControl(event.target)) return;
    event.preventDefault();
    enqueue(() => keyPressed(code));
  });

  // A click on a button or a choice while pictures are shown gives the keys back to the picture (not
  // on a list, which stays open for its choice).
  $("controls").addEventListener("pointerup", (event) => {
    if (body.dataset.state !== "viewing" || (event.target instanceof Element && event.target.closest("select"))) return;
    setTimeout(() => viewer.focus({ preventScroll: true }), 0);
  });

  $("open").addEventListener("click", () => $("files").click());
  $("files").addEventListener("change", (event) => {
    openFiles(event.target.files);
    event.target.value = "";
  });

  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    body.classList.add("dropping");
  });
  document.addEventListener("dragleave", (event) => {
    if (event.relatedTarget === null) body.classList.remove("dropping");
  });
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    body.classList.remove("dropping");
    openFiles(event.dataTransfer && event.dataTransfer.files);
  });

  for (const radio of document.querySelectorAll("input[name=palette]")) {
    radio.addEventListener("change", () => {
      page.palette = radio.value;
      if (page.shown) putPixels(page.core.levelsPixels(page.shown.levels, page.palette, "rgba8", page.core.rowRepeat));
      for (const entry of page.entries) paintThumb(entry);
    });
  }

  // A new "read as" choice: the small pictures again, and the picture shown, drawn anew.
  $("read-as").addEventListener("change", (event) => {
    page.readAs = event.target.value;
    enqueue(async () => {
      for (const entry of page.entries) await drawThumb(entry);
      if (page.run) await show(page.run.index);
    });
  });

  async function savePng(repeat) {
    if (!page.shown) return;
    const { width, height } = page.core;
    // As the program's snapshots: one gray byte a pixel in the gray palette, else red, green, blue.
    const format = page.palette === "gray" ? "gray8" : "rgb8";
    const bytes = new Uint8Array(page.core.levelsPixels(page.shown.levels, page.palette, format, repeat));
    const png = await planeviewPng.encodePng(width, height * repeat, format === "gray8" ? 1 : 3, bytes, repeat === 1);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([png], { type: "image/png" }));
    link.download = page.core.snapshotStem(page.shown.name) + (repeat === 1 ? "" : `-${width}x${height * repeat}`) + ".png";
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  $("save-single").addEventListener("click", () => enqueue(() => savePng(1)));
  $("save-double").addEventListener("click", () => enqueue(() => savePng(page.core.rowRepeat)));

  window.addEventListener("resize", () => { if (body.dataset.state === "viewing") fitPicture(); });

  planeviewCore.loadCore(createPlaneviewCore).then((core) => {
    page.core = core;
    page.screen = core.createScreen();
    canvas.width = core.width;
    canvas.height = core.height * core.rowRepeat;
    $("open").disabled = false;
    setState("list");
    performance.mark("planeview-ready");
  }, (error) => {
    message.textContent = "the picture core cannot start: " + error;
  });
})();
