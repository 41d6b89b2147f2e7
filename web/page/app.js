// The page: files opened or dropped are drawn one after another on one emulated screen, in the order
// opened, as the program draws the files it is given; each keeps the frame the screen showed for it.
// A run shows them in turn (space or a tap: next, Return: end), then the sheet of every file opened.
// All drawing goes through the core.
(function () {
  "use strict";

  const carriageReturn = 13;
  const space = 32;
  // A file is read as far as its 225 rows go; this is where the page stops looking for them (a stream
  // file of real pictures needs about 58 KB).
  const readLimit = 64 * 1024 * 1024;
  // The first read: a raw image's 225 rows, or a graymap's with the longest header, fit in it.
  const firstRead = 64 * 1024;
  // A photo is handed to the framing in strips of about this many bytes of pixels.
  const photoStripBytes = 4 * 1024 * 1024;
  // Work between two yields to the browser, in milliseconds.
  const sliceMs = 12;

  const $ = (id) => document.getElementById(id);
  const body = document.body;
  const screenBox = $("screen");
  const canvas = $("picture");
  const context = canvas.getContext("2d");
  const sheet = $("sheet");
  const message = $("message");
  const progress = $("progress");

  const page = {
    core: null,
    entries: [],    // every file opened: { name, file, photo, samples, rows, problem, levels, done, button }
    run: null,      // { index, failed } while pictures are shown
    shown: null,    // { index, name, levels, samples } of the picture last shown
    palette: "gray",
    readAs: "auto", // as the program's --input
    timings: {},    // of the last picture shown, for the benchmark: milliseconds of performance.now()
  };
  window.planeviewPage = page;

  // The screen the files are drawn on in turn, and how far it has come.
  const sequence = { screen: 0, next: 0, generation: 0, running: false, waiters: [] };

  // Actions (keys, taps, clicks) run one after another, each after the one before has drawn.
  let queue = Promise.resolve();
  function enqueue(action) {
    queue = queue.then(action).catch((error) => {
      message.textContent = String(error && error.message ? error.message : error);
      console.error(error);
    });
    return queue;
  }

  // Lets the browser paint, handle input and run every task already waiting before more work: a
  // message to itself joins the back of the task queue (scheduler.yield would jump the queue, and a
  // timer waits 4 ms once nested).
  const yieldChannel = new MessageChannel();
  const yieldWaiters = [];
  yieldChannel.port1.onmessage = () => yieldWaiters.shift()();
  function yieldToBrowser() {
    return new Promise((resolve) => {
      yieldWaiters.push(resolve);
      yieldChannel.port2.postMessage(0);
    });
  }

  // Levels 0 to 7, two to a byte: a frame kept for a file takes 72,000 bytes.
  function packLevels(levels) {
    const packed = new Uint8Array(levels.length >> 1);
    for (let i = 0; i < packed.length; ++i) packed[i] = levels[2 * i] | (levels[2 * i + 1] << 4);
    return packed;
  }
  function unpackLevels(packed) {
    const levels = new Uint8Array(packed.length * 2);
    for (let i = 0; i < packed.length; ++i) {
      levels[2 * i] = packed[i] & 15;
      levels[2 * i + 1] = packed[i] >> 4;
    }
    return levels;
  }

  // --- Reading a file as far as its picture goes ---

  // The photos the browser decodes for the page; the program reads PNG alone.
  const decodedPhotos = new Set(["PNG", "JPEG", "WebP"]);

  async function readBytes(file, length) {
    return new Uint8Array(await file.slice(0, length).arrayBuffer());
  }

  // The bytes of the file's picture read as kind: its first bytes, as far as its 225 rows go.
  async function pictureBytes(file, kind, first) {
    let bytes = first;
    for (;;) {
      const needed = page.core.bytesNeeded(kind, bytes);
      if (needed >= 0) return bytes.subarray(0, needed);
      if (bytes.length >= file.size || bytes.length >= readLimit) return bytes;
      bytes = await readBytes(file, Math.min(file.size, readLimit, bytes.length * 4));
    }
  }

  // A photo decoded by the browser (no colour conversion, turned as its orientation says) and framed
  // into a raw image by the core, a strip at a time.
  async function framePhoto(file) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(file, { colorSpaceConversion: "none", imageOrientation: "from-image" });
    } catch (error) {
      throw new Error("cannot be read as a photo: the browser cannot decode it");
    }
    try {
      const { width, height } = bitmap;
      const framing = page.core.framePhoto(width, height);
      if (!framing) throw new Error(`cannot be read as a photo: ${width} x ${height} pixels, a side longer than 65535`);
      try {
        const strip = Math.max(1, Math.min(height, Math.floor(photoStripBytes / (4 * width))));
        const stripCanvas = document.createElement("canvas");
        stripCanvas.width = width;
        stripCanvas.height = strip;
        const strips = stripCanvas.getContext("2d", { willReadFrequently: true });
        strips.imageSmoothingEnabled = false;
        let started = performance.now();
        for (let y = 0; y < height; y += strip) {
          const rows = Math.min(strip, height - y);
          strips.clearRect(0, 0, width, strip);
          strips.drawImage(bitmap, 0, y, width, rows, 0, 0, width, rows);
          framing.addRows(strips.getImageData(0, 0, width, rows).data, rows);
          if (performance.now() - started > sliceMs) {
            await yieldToBrowser();
            started = performance.now();
          }
        }
        return framing.samples();
      } finally {
        framing.destroy();
      }
    } finally {
      bitmap.close();
    }
  }

  // What to draw for an entry under the "read as" choice: { kind, bytes, looksLikeStream } or
  // { problem }. Nothing of the file is kept but a photo's framed samples.
  async function readEntry(entry) {
    try {
      const first = await readBytes(entry.file, Math.min(entry.file.size, firstRead));
      const decision = page.core.inputKind(page.readAs, entry.name, first);
      entry.photo = decodedPhotos.has(decision.photoFormat);
      if (entry.photo) {
        if (!entry.samples) entry.samples = await framePhoto(entry.file);
        return { kind: page.core.kinds.raw, bytes: entry.samples, looksLikeStream: false };
      }
      if (decision.photoFormat) return { problem: `a ${decision.photoFormat} file, which is not read: make it a PNG` };
      return { kind: decision.kind, bytes: await pictureBytes(entry.file, decision.kind, first),
        looksLikeStream: decision.looksLikeStream };
    } catch (error) {
      const reason = String(error && error.message ? error.message : error);
      return { problem: reason.startsWith("cannot be read") ? reason : `cannot be read (${reason})` };
    }
  }

  // --- The files drawn in turn ---

  // Draws the next entry on the sequence's screen and keeps what the screen showed.
  function drawEntry(entry, input) {
    entry.looksLikeStream = Boolean(input.looksLikeStream);
    if (input.problem) {
      entry.rows = -1;
      entry.problem = input.problem;
      entry.levels = null;
    } else {
      const result = page.core.render(sequence.screen, input.kind, input.bytes);
      entry.rows = result.rows;
      entry.problem = result.rows < 0 ? "cannot be read as PGM: " + result.problem : "";
      entry.levels = result.rows < 0 ? null : packLevels(page.core.levels(sequence.screen));
    }
    entry.done = true;
    if (entry.button) paintEntry(entry);
  }

  // The entry's small picture and its note on the sheet.
  function paintEntry(entry) {
    paintThumb(entry);
    entry.button.querySelector(".file-status").textContent =
      entry.rows < 0 ? entry.problem : entry.rows < page.core.height ? "ERR found" : "";
  }

  function showProgress() {
    const total = page.entries.length;
    progress.textContent = sequence.next < total ? `drawing the files: ${sequence.next} of ${total}` : "";
  }

  // Draws every entry not yet drawn, in order; a new "read as" choice starts again from the first.
  async function runSequence() {
    if (sequence.running) return;
    sequence.running = true;
    try {
      while (sequence.next < page.entries.length) {
        const generation = sequence.generation;
        const index = sequence.next;
        const entry = page.entries[index];
        const input = await readEntry(entry);
        if (generation !== sequence.generation) continue;
        drawEntry(entry, input);
        sequence.next = index + 1;
        sequence.waiters = sequence.waiters.filter((waiter) => {
          if (waiter.index >= sequence.next) return true;
          waiter.resolve();
          return false;
        });
        showProgress();
      }
    } finally {
      sequence.running = false;
    }
  }

  // Resolves once entry index is drawn under the present choice.
  function drawn(index) {
    if (index < sequence.next) return Promise.resolve();
    return new Promise((resolve) => sequence.waiters.push({ index, resolve }));
  }

  function drawAllAnew() {
    ++sequence.generation;
    sequence.next = 0;
    page.core.destroyScreen(sequence.screen);
    sequence.screen = page.core.createScreen();
    for (const entry of page.entries) entry.done = false;
    showProgress();
    runSequence();
  }

  // --- The picture ---

  function putPixels(rgba) {
    context.putImageData(new ImageData(rgba, page.core.width, page.core.height * page.core.rowRepeat), 0, 0);
  }

  // What the status line says of a picture: the program's "ERR found" for a short one, and its notes.
  function statusOf(entry) {
    const notes = [];
    if (entry.rows < page.core.height) notes.push(`ERR found (short file: ${entry.rows} of ${page.core.height} rows)`);
    if (entry.looksLikeStream) notes.push("starts like a stream file but is shown as a raw image; read as stream to see it as one");
    return notes.join(" · ");
  }

  function fitPicture() {
    const room = $("viewer").getBoundingClientRect();
    const top = canvas.getBoundingClientRect().top + window.scrollY;
    const scale = planeviewScale.pictureScale(canvas.width, canvas.height, room.width || document.documentElement.clientWidth,
      window.innerHeight - top - 8, window.devicePixelRatio);
    canvas.style.width = canvas.width * scale + "px";
    canvas.style.height = canvas.height * scale + "px";
  }

  function focusPicture() {
    screenBox.focus({ preventScroll: true });
  }

  // The keys' hint under the picture, for the run as it stands and where the focus is.
  function showKeys() {
    const run = page.run;
    if (!run) return;
    const last = run.index + 1 >= page.entries.length;
    let keys;
    if (run.failed) keys = "space, Return, a tap on the picture or End: the run ends here (ERR found); back to the sheet";
    else if (last) keys = "space, Return, a tap on the picture or End: back to the sheet (this is the last file)";
    else keys = `space, a tap on the picture or Next: the next file (${page.entries[run.index + 1].name}) · Return or End: back to the sheet`;
    if (document.activeElement !== screenBox) keys = "The keys act on the picture when it has the focus: Escape gives it back. " + keys;
    $("keys").textContent = keys;
    $("next").disabled = run.failed || last;
  }

  function showHint() {
    const hint = page.entries.length === 0
      ? "Open or drop stream files (.vis), raw images, PGM files or photos (PNG, JPEG, WebP): several at once. The first is shown at once."
      : "Every file opened, as the screen showed it. Return, space or a click on one shows it and goes on from there; " +
        "open or drop more files to add them." +
        (page.shown ? ` The save buttons save ${page.shown.name}, the picture last shown.` : "");
    $("hint").textContent = hint;
  }

  function setState(state) {
    body.dataset.state = state;
    $("viewer").hidden = state !== "viewing";
    $("list").hidden = state === "viewing";
    $("save-single").disabled = $("save-double").disabled = !page.shown;
    $("save-stream").disabled = !(page.shown && page.shown.samples);
    showHint();
  }

  // Shows the run's picture index: the frame the screen showed for it. A file that cannot be read
  // ends the run, as the program ends at a file it cannot open.
  async function show(index) {
    await drawn(index);
    const entry = page.entries[index];
    if (entry.rows < 0) {
      message.textContent = `${entry.name}: ${entry.problem}`;
      endRun(index);
      return;
    }
    const started = performance.now();
    const levels = unpackLevels(entry.levels);
    putPixels(page.core.levelsPixels(levels, page.palette, "rgba8", page.core.rowRepeat));
    page.timings.drawn = performance.now();
    page.timings.renderMs = page.timings.drawn - started;
    page.shown = { index, name: entry.name, levels, samples: entry.photo ? entry.samples : null };
    page.run = { index, failed: entry.rows < page.core.height };
    $("name").textContent = entry.name;
    $("status").textContent = statusOf(entry);
    $("note").textContent = entry.photo ? "a photo, framed as the screen frames a picture" : "";
    screenBox.setAttribute("aria-label", "picture: " + entry.name);
    message.textContent = "";
    const wasViewing = body.dataset.state === "viewing";
    setState("viewing");
    if (!wasViewing) fitPicture();
    focusPicture();
    showKeys();
    body.dataset.shown = String(Number(body.dataset.shown || 0) + 1);
    // The frame's tasks run after its paint: the first task after the next frame sees it on screen.
    requestAnimationFrame(() => setTimeout(() => { page.timings.painted = performance.now(); }, 0));
  }

  // After Return, a short picture or the last name: the sheet, its focus on the file last shown.
  function endRun(focusIndex) {
    page.run = null;
    setState("list");
    const entry = page.entries[focusIndex];
    (entry && entry.button ? entry.button : $("open")).focus();
  }

  page.show = (index) => enqueue(() => show(index));

  function step(code) {
    const run = page.run;
    if (!run) return;
    if (run.failed || code === carriageReturn || run.index + 1 >= page.entries.length) {
      endRun(run.index);
      return;
    }
    return show(run.index + 1);
  }

  // --- The sheet ---

  // The small picture: the core's cell of the frame, as the program's --sheet draws it.
  function paintThumb(entry) {
    const thumb = entry.button.querySelector("canvas").getContext("2d");
    const { cellWidth, cellHeight } = page.core;
    if (!entry.levels) {
      thumb.clearRect(0, 0, cellWidth, cellHeight);
      return;
    }
    thumb.putImageData(new ImageData(page.core.cellPixels(unpackLevels(entry.levels), page.palette), cellWidth, cellHeight), 0, 0);
  }

  // The small pictures in another palette, a slice at a time; a newer choice takes over.
  let repaint = 0;
  async function repaintThumbs() {
    const mine = ++repaint;
    let started = performance.now();
    for (let i = 0; i < page.entries.length; ++i) {
      if (mine !== repaint) return;
      const entry = page.entries[i];
      if (entry.done && entry.button) paintThumb(entry);
      if (performance.now() - started > sliceMs) {
        progress.textContent = `painting the small pictures: ${i + 1} of ${page.entries.length}`;
        await yieldToBrowser();
        started = performance.now();
      }
    }
    if (mine === repaint) showProgress();
  }

  // The sheet's buttons for the entries that have none yet, in order, a slice at a time.
  let sheetBuilding = false;
  async function buildSheet() {
    if (sheetBuilding) return;
    sheetBuilding = true;
    try {
      let started = performance.now();
      for (let i = sheet.children.length; i < page.entries.length; i = sheet.children.length) {
        addToSheet(page.entries[i], i);
        if (page.entries[i].done) paintEntry(page.entries[i]);
        if (performance.now() - started > sliceMs) {
          await yieldToBrowser();
          started = performance.now();
        }
      }
    } finally {
      sheetBuilding = false;
    }
  }

  function addToSheet(entry, index) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.dataset.index = String(index);
    const thumb = document.createElement("canvas");
    thumb.width = page.core.cellWidth;
    thumb.height = page.core.cellHeight;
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

  // New files: each joins the sheet and the screen's order, and the run starts with the first of them.
  function openFiles(files) {
    const list = Array.from(files || []);
    if (list.length === 0) return;
    page.timings = { chosen: performance.now() };
    const first = page.entries.length;
    for (const file of list) {
      page.entries.push({ name: file.name, file, photo: false, samples: null, rows: 0, problem: "", levels: null,
        looksLikeStream: false, done: false, button: null });
    }
    showProgress();
    buildSheet();
    runSequence();
    enqueue(() => show(first));
  }

  // Files handed to the page from outside (the file manager, a share), drawn once the core is ready.
  let coreReady;
  const ready = new Promise((resolve) => { coreReady = resolve; });
  page.openFiles = (files) => ready.then(() => openFiles(files));

  // --- Keys, taps and controls ---

  // Space and Return act on the picture when it has the focus.
  screenBox.addEventListener("keydown", (event) => {
    if (event.target !== screenBox || event.altKey || event.ctrlKey || event.metaKey) return;
    const code = event.key === "Enter" ? carriageReturn : event.key === " " ? space : 0;
    if (!code) return;
    event.preventDefault();
    enqueue(() => step(code));
  });
  // A tap (or a click) on the picture is the space bar.
  screenBox.addEventListener("click", () => {
    focusPicture();
    enqueue(() => step(space));
  });
  $("next").addEventListener("click", () => enqueue(() => step(space)));
  $("end").addEventListener("click", () => enqueue(() => step(carriageReturn)));

  // Escape gives the focus back to the picture (or, on the sheet, to the file last shown) from anywhere.
  document.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    if (body.dataset.state === "viewing") {
      focusPicture();
      return;
    }
    const entry = page.entries[page.shown ? page.shown.index : 0];
    (entry && entry.button ? entry.button : $("open")).focus();
  });
  screenBox.addEventListener("focus", showKeys);
  screenBox.addEventListener("blur", showKeys);

  // Once a control of the header has done its work, the keys go back to the picture.
  function backToPicture() {
    enqueue(() => {
      if (body.dataset.state === "viewing") focusPicture();
    });
  }

  $("open").addEventListener("click", () => $("files").click());
  $("files").addEventListener("change", (event) => {
    openFiles(event.target.files);
    event.target.value = "";
  });
  $("files").addEventListener("cancel", backToPicture);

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
      repaintThumbs();
      backToPicture();
    });
  }

  // A new "read as" choice: every file drawn anew in order, and the picture shown again once it is.
  $("read-as").addEventListener("change", (event) => {
    page.readAs = event.target.value;
    drawAllAnew();
    if (page.run) page.show(page.run.index);
    backToPicture();
  });

  function download(bytes, type, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  async function savePng(repeat) {
    if (!page.shown) return;
    const { width, height } = page.core;
    // As the program's snapshots: the levels as indices into the palette's eight colours.
    const png = await planeviewPng.encodePng(width, height, page.shown.levels, page.core.palette(page.palette), repeat,
      repeat === 1);
    download(png, "image/png", page.core.snapshotStem(page.shown.name) + (repeat === 1 ? "" : `-${width}x${height * repeat}`) + ".png");
  }
  function saveStream() {
    if (!page.shown || !page.shown.samples) return;
    download(page.core.encodeStream(page.shown.samples), "application/octet-stream",
      page.core.snapshotStem(page.shown.name) + ".vis");
  }
  $("save-single").addEventListener("click", () => enqueue(() => savePng(1)));
  $("save-double").addEventListener("click", () => enqueue(() => savePng(page.core.rowRepeat)));
  $("save-stream").addEventListener("click", () => enqueue(saveStream));
  for (const id of ["save-single", "save-double", "save-stream"]) $(id).addEventListener("click", backToPicture);

  window.addEventListener("resize", () => { if (body.dataset.state === "viewing") fitPicture(); });

  planeviewCore.loadCore(createPlaneviewCore).then((core) => {
    page.core = core;
    sequence.screen = core.createScreen();
    canvas.width = core.width;
    canvas.height = core.height * core.rowRepeat;
    // The sizes the buttons save, as the core gives them.
    $("save-single").textContent = `save PNG ${core.width}\u00d7${core.height}`;
    $("save-double").textContent = `save PNG ${core.width}\u00d7${core.height * core.rowRepeat}`;
    $("open").disabled = false;
    setState("list");
    coreReady();
    performance.mark("planeview-ready");
  }, (error) => {
    message.textContent = "the picture core cannot start: " + error;
  });
})();
