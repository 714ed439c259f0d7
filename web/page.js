// The page around the browser build: loads the module (with SIMD where the
// browser has it), draws what it presents, sends it the keyboard and the
// on-screen keys, and offers the player's controls, screenshots, clips and
// links. See frontend/page/web_host.cpp for the module's side.

const $ = (id) => document.getElementById(id);
const app = $("app"), stage = $("stage"), monitor = $("monitor"), text = $("text");
const status = $("status"), badge = $("badge"), startButton = $("start");
const buttons = {
  pause: $("pause"), step: $("step"), restart: $("restart"), screenshot: $("screenshot"),
  clip: $("clip"), fullscreen: $("fullscreen"), aspect: $("aspect"), filter: $("filter"), share: $("share"),
};
const speedSelect = $("speed");
const params = new URLSearchParams(location.search);
const reducedMotion = matchMedia("(prefers-reduced-motion: reduce)").matches;
const embedded = params.has("embed");
// WebAssembly SIMD: a function that uses a v128 value validates only where it is there.
const simd = typeof WebAssembly === "object" && WebAssembly.validate(new Uint8Array([0, 97, 115, 109,
  1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]));

let presenter = CreatePresenter($("screen"), params.get("draw"));
let failed = false;       // the module could not be loaded: its controls stay off
let run = null;          // the PC running now; a restart replaces it
let generation = 0;
let paused = false;
let speed = SpeedOf(params.get("speed"));
let clip = null;         // { gif, first, last, startedAt } while recording
let lastScreenshot = null;
let lastClip = null;
const held = new Set();

function SpeedOf(value) {
  // 1/8, 0.125, 1/4, 0.25, 1/2, 0.5, 1, 2, 4: eighths of real time.
  if (!value) return 8;
  const [a, b] = value.split("/");
  const x = Number(a) / (b === undefined ? 1 : Number(b));
  const eighths = [1, 2, 4, 8, 16, 32];
  return eighths.includes(x * 8) ? x * 8 : 8;
}

function StartFrame() {
  const match = /^#frame=(\d{1,9})$/.exec(location.hash);
  return match ? Number(match[1]) : 0;
}

function Say(message) { status.textContent = message; }

// --- Layout ------------------------------------------------------------------

// The monitor: the largest box of the chosen shape inside the stage, and the
// text screen's letters 80 to the line where that is legible, never smaller
// than 13 px. Its size and place are whole device pixels, so that no edge of
// the picture is blended with the page: centred by the browser, or sized in
// CSS pixels at a ratio such as 1.25, it would fall between them.
function Layout() {
  const d = devicePixelRatio, s = stage.getBoundingClientRect(), aspect = square ? 1.6 : 4 / 3;
  // The stage in device pixels (placed on 1/64 of one; its rectangle comes
  // with a float's rounding), and the whole pixels inside it.
  const [x0, y0, x1, y1] = [s.left, s.top, s.right, s.bottom].map((v) => Math.round(v * d * 64) / 64);
  const left = Math.ceil(x0), top = Math.ceil(y0), width = Math.floor(x1) - left, height = Math.floor(y1) - top;
  const w = Math.max(0, Math.floor(Math.min(width, height * aspect))), h = Math.min(height, Math.round(w / aspect));
  const px = (v) => `${v / d}px`;
  monitor.style.cssText = `left:${px(left + ((width - w) >> 1) - x0)};top:${px(top + ((height - h) >> 1) - y0)};` +
    `width:${px(w)};height:${px(h)};--letters:${Math.max(13, (w / d) * 0.019)}px`;
  // WebGL draws one pixel of its own per device pixel.
  if (h && presenter.Resize(w, h)) presenter.Draw();
}
new ResizeObserver(Layout).observe(stage);
// A new ratio (another screen, the browser's zoom) may leave the stage as
// many CSS pixels as it was.
(function WatchRatio() {
  matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener("change", () => { Layout(); WatchRatio(); }, { once: true });
})();

// --- Drawing -----------------------------------------------------------------

let pending = null;  // what the module presented since the last animation frame

function Draw() {
  const p = pending;
  pending = null;
  if (!p) return;
  presenter.Upload(p.pixels, p.palette, p.pixelsChanged, p.paletteChanged);
  presenter.Draw();
}

// The text page as the PC holds it: 80 x 25 cells of a code page 437
// character and an attribute (the 16 colours of the text mode; blinking is
// not shown). Trailing blanks and blank rows are left out, so that on a
// narrow screen the lines wrap at a legible size instead of shrinking.
const kCodePage = [..." ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" +
  Array.from({ length: 95 }, (_, i) => String.fromCharCode(32 + i)).join("") +
  "⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌" +
  "█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0"];
const kTextColours = ["#000", "#00a", "#0a0", "#0aa", "#a00", "#a0a", "#a50", "#aaa",
  "#555", "#55f", "#5f5", "#5ff", "#f55", "#f5f", "#ff5", "#fff"];

function TextPageLines(cells) {
  const lines = [];
  for (let row = 0; row < 25; ++row) {
    let end = 80;
    while (end > 0) {
      const cell = cells[row * 80 + end - 1], c = cell & 0xff;
      if (!((c === 0x20 || c === 0 || c === 0xff) && (cell & 0x7000) === 0)) break;
      --end;
    }
    lines.push(cells.subarray(row * 80, row * 80 + end));
  }
  while (lines.length > 0 && lines[lines.length - 1].length === 0) lines.pop();
  return lines;
}

function ShowTextPage(cells, errors) {
  const nodes = [];
  for (const line of TextPageLines(cells)) {
    for (let i = 0; i < line.length;) {
      const attribute = line[i] >> 8;
      let run = "";
      for (; i < line.length && line[i] >> 8 === attribute; ++i) run += kCodePage[line[i] & 0xff];
      if (attribute === 0x07) {
        nodes.push(run);
      } else {
        const span = document.createElement("span");
        span.style.color = kTextColours[attribute & 0x0f];
        span.style.background = kTextColours[(attribute >> 4) & 0x07];
        span.textContent = run;
        nodes.push(span);
      }
    }
    nodes.push("\n");
  }
  if (errors) nodes.push(errors);
  text.replaceChildren(...nodes);
}

function ShowText(on) {
  text.hidden = !on;
  presenter.canvas.hidden = on;
}

// --- The module --------------------------------------------------------------

function Boot() {
  const mine = ++generation;
  const startFrame = StartFrame();
  const pauseFirst = reducedMotion || params.has("paused");
  const state = {
    module: null, ready: false, output: "", errors: "", cells: null, exitCode: null, firstShown: 0, waiter: null,
    startFrame, pauseFirst,
  };
  run = state;
  const current = () => mine === generation;
  const Module = {
    present(pixels, palette, frame, pixelsChanged, paletteChanged) {
      if (!current()) return;
      if (!state.firstShown && frame > 0) {
        state.firstShown = frame;
        if (state.pauseFirst) SetPaused(true);
        else Say("Click the picture for the keyboard; Esc ends the demo.");
      }
      // Drawn when the module next waits: the last of an animation frame's refreshes.
      pending = pending
        ? { pixels, palette, pixelsChanged: pixelsChanged || pending.pixelsChanged,
          paletteChanged: paletteChanged || pending.paletteChanged }
        : { pixels, palette, pixelsChanged, paletteChanged };
    },
    frameWritten(pixels, palette, frame) {
      if (current() && clip) TakeClipFrame(pixels, palette, frame);
    },
    // The module waits for its clock: what it presented is drawn now, and it
    // runs again at the next animation frame.
    nextFrame() {
      if (current()) Draw();
      return new Promise((resolve) => requestAnimationFrame(resolve));
    },
    waitForPlayer() {
      if (current()) Draw();
      return new Promise((resolve) => { state.waiter = resolve; });
    },
    modeSet(mode) {
      if (!current()) return;
      ShowText(mode !== 0x13);
      // The text page itself comes with the next retrace.
      if (mode !== 0x13) text.textContent = "";
    },
    text(cells) {
      if (!current()) return;
      state.cells = cells;
      ShowTextPage(cells, state.errors);
    },
    write(handle, bytes) {
      if (!current()) return;
      let written = "";
      for (const byte of bytes) written += String.fromCharCode(byte);
      // The PC's standard output and error land on its text page too; a
      // note of the host's (handle 3) shows below the page.
      if (handle !== 3) {
        state.output += written;
      } else {
        state.errors += written.replace(/\r\n/g, "\n");
        if (state.cells) ShowTextPage(state.cells, state.errors);
        else text.textContent = state.errors;
      }
    },
    // A note of the player's, such as the one on keys dropped in a flood.
    note(message) {
      if (current()) Say(message);
    },
    powerOff(code) {
      if (!current()) return;
      state.exitCode = code;
      if (clip) StopClip();
      ShowText(true);
      Say(`The demo has ended: exit code ${code}.`);
      document.title = "Vorlund (ended)";
      buttons.restart.textContent = "Run again";
      if (embedded) ShowStart("Run again");
      UpdateControls();
    },
    onAbort(what) {
      // Before the module is there nothing can work; after, Restart can.
      if (current()) Failed(`The demo has stopped: ${what}`, !state.ready);
    },
    onRuntimeInitialized() {
      state.module = Module;
      state.ready = true;
      Module._vorlund_set_speed(speed);
      if (startFrame > 0) {
        Module._vorlund_set_start_frame(startFrame);
        Say(`Running to frame ${startFrame}…`);
      }
      if (params.has("digests")) Module._vorlund_keep_digests(1);
      UpdateControls();
    },
  };
  // The module's file is fetched here, so that a failure names it and its
  // HTTP status rather than the loader's own words. The single file carries
  // its module inside.
  if (!kStandalone) {
    Module.instantiateWasm = (imports, receive) => {
      const file = simd ? "vorlund-simd.wasm" : "vorlund.wasm";
      fetch(file)
        .then((response) => {
          if (!response.ok) throw new Error(`${file}: HTTP ${response.status}${response.statusText ? ` ${response.statusText}` : ""}`);
          return response.arrayBuffer();
        }, () => { throw new Error(`${file}: no answer from the server`); })
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then(({ instance, module }) => { if (current()) receive(instance, module); })
        .catch((error) => { if (current()) Failed(`The demo could not load ${error.message}.`); });
      return {};
    };
  }
  Say(startFrame > 0 ? `Running to frame ${startFrame}…` : "Starting…");
  VorlundModule(Module).catch((error) => {
    if (current()) Failed(`The demo could not start: ${error && error.message ? error.message : error}`);
  });
}

function Failed(message, fatal = true) {
  const local = location.protocol === "file:";
  failed = fatal;
  // From disk the browser's own words ("Failed to fetch") tell nothing.
  Say(local ? "Opened from disk: use vorlund-standalone.html." : message);
  ShowText(true);
  text.textContent = message + (local
    ? "\n\nOpened from disk: use vorlund-standalone.html, or serve this folder (see docs/page.md)."
    : "");
  UpdateControls();
}

function LoadModule() {
  if (typeof VorlundModule === "function") {
    Boot();
    return;
  }
  const script = document.createElement("script");
  script.src = simd ? "vorlund-simd.js" : "vorlund.js";
  script.onload = () => (typeof VorlundModule === "function" ? Boot() : Failed(`${script.src} has no module.`));
  // A script's error tells nothing of why: asked again, the server says.
  script.onerror = () => {
    const src = script.getAttribute("src");
    fetch(src, { method: "HEAD", cache: "no-store" })
      .then((response) => `HTTP ${response.status}${response.statusText ? ` ${response.statusText}` : ""}`, () => "no answer from the server")
      .then((why) => Failed(`The demo could not load ${src}: ${why}.`));
  };
  document.body.append(script);
}

function Restart() {
  if (run && run.module) {
    run.module._vorlund_stop();
    if (run.waiter) run.waiter();
  }
  if (clip) StopClip();
  held.clear();
  document.title = "Vorlund";
  buttons.restart.textContent = "Restart";
  text.textContent = "";
  paused = false;
  Boot();
  UpdateControls();
}

// --- The player --------------------------------------------------------------

function SetPaused(on) {
  paused = on;
  const m = run && run.module;
  if (m) {
    // Keys typed during the pause are kept by the module's player and reach
    // the PC in order once it runs again.
    m._vorlund_set_paused(on ? 1 : 0);
    if (!on && run.waiter) run.waiter();
  }
  if (run) run.pauseFirst = false;
  Say(on ? "Paused: Play or Alt+Pause goes on, Step shows one refresh." : "Running.");
  UpdateControls();
}

function Step() {
  const m = run && run.module;
  if (!paused || !m) return;
  m._vorlund_step();
  if (run.waiter) run.waiter();
}

function UpdateControls() {
  const ended = !run || run.exitCode !== null;
  // With no module, nothing but the page's own view settings can work.
  for (const button of [buttons.pause, buttons.step, buttons.restart, buttons.screenshot, buttons.clip, buttons.share]) {
    button.disabled = failed;
  }
  speedSelect.disabled = failed;
  if (failed) return;
  buttons.pause.textContent = paused ? "Play" : "Pause";
  buttons.pause.setAttribute("aria-pressed", String(paused));
  buttons.pause.disabled = ended;
  buttons.step.disabled = !paused || ended;
  badge.hidden = !paused || ended;
  buttons.clip.disabled = ended && !clip;
  buttons.clip.textContent = clip ? "Stop clip" : "Record clip";
  buttons.clip.setAttribute("aria-pressed", String(!!clip));
}

// --- Keys --------------------------------------------------------------------

function SendKey(code, down) {
  const m = run && run.module;
  if (!m || run.exitCode !== null) return false;
  const buffer = m._vorlund_key_buffer();
  const n = Math.min(code.length, 31);
  for (let i = 0; i < n; ++i) m.HEAPU8[buffer + i] = code.charCodeAt(i) & 0x7f;
  m.HEAPU8[buffer + n] = 0;
  if (!m._vorlund_key(buffer, down ? 1 : 0)) return false;
  if (down) held.add(code); else held.delete(code);
  return true;
}

// The browser keeps these for itself: reload, its full screen, its tools.
const browserKeys = new Set(["F5", "F11", "F12"]);
monitor.addEventListener("keydown", (event) => {
  if (event.code === "Pause" && event.altKey) {
    SetPaused(!paused);
    event.preventDefault();
    return;
  }
  if (SendKey(event.code || "", true) && !browserKeys.has(event.code) && !event.metaKey) {
    event.preventDefault();
  }
});
monitor.addEventListener("keyup", (event) => {
  if (SendKey(event.code || "", false) && !browserKeys.has(event.code)) event.preventDefault();
});
// Keys held when the focus leaves would otherwise stay down in the PC.
monitor.addEventListener("blur", () => {
  for (const code of [...held]) SendKey(code, false);
});
// A tap or click on the picture gives it the keyboard, and nothing else.
monitor.addEventListener("pointerdown", () => monitor.focus());

// The on-screen keys: pressed in order, released in reverse.
for (const button of $("keys").querySelectorAll("button")) {
  button.addEventListener("click", () => {
    const codes = button.dataset.keys.split(" ");
    for (const code of codes) SendKey(code, true);
    for (const code of codes.reverse()) SendKey(code, false);
  });
}
// A touch screen has no Esc or Ctrl: the on-screen keys stand in.
if (matchMedia("(pointer: coarse)").matches) $("keys").hidden = false;

// --- Screenshots and clips ---------------------------------------------------

async function Screenshot() {
  const m = run && run.module;
  if (!m) return;
  const at = m._vorlund_on_screen();
  const frame = new DataView(m.HEAPU8.buffer, at, 4).getUint32(0, true);
  if (frame === 0) {
    Say("Nothing to save yet: no frame is on screen.");
    return;
  }
  const pixels = m.HEAPU8.slice(at + 4, at + 4 + 64000);
  const palette = m.HEAPU8.slice(at + 64004, at + 64004 + 768);
  try {
    const blob = await IndexedPng(pixels, palette);
    const name = DownloadName("png");
    Download(blob, name);
    lastScreenshot = { frame, name };
    Say(`Screenshot of frame ${frame} saved as ${name}.`);
  } catch (error) {
    Say(`Could not save the screenshot: ${error.message}`);
  }
}

// A clip stops and is saved by itself at this length of the flight, so that
// its memory (about a megabyte a second) stays bounded.
const kClipSeconds = 60;

function TakeClipFrame(pixels, palette, frame) {
  if (clip.first === 0) clip.first = frame;
  if ((frame - clip.first) % 2 !== 0) return;
  clip.gif.Add(pixels, palette);
  clip.last = frame;
  const seconds = (clip.gif.frames * 2) / 70.086;
  if (seconds >= kClipSeconds) {
    StopClip(`the ${kClipSeconds} s limit`);
    return;
  }
  Say(`Recording: ${seconds.toFixed(1)} s of at most ${kClipSeconds} (${clip.gif.frames} frames)`);
}

function StartClip() {
  const m = run && run.module;
  if (!m || run.exitCode !== null) return;
  clip = { gif: new GifClip(), first: 0, last: 0 };
  m._vorlund_report_frames(1);
  Say("Recording: 0.0 s");
  UpdateControls();
}

// `limit`, when given: the clip stopped itself there.
function StopClip(limit) {
  const m = run && run.module;
  if (m) m._vorlund_report_frames(0);
  const done = clip;
  clip = null;
  UpdateControls();
  if (done.gif.frames === 0) {
    Say("No frame was recorded.");
    return;
  }
  const name = DownloadName("gif");
  Download(done.gif.Finish(), name);
  lastClip = { first: done.first, last: done.last, frames: done.gif.frames, name, limited: !!limit };
  const seconds = (done.gif.frames * 2) / 70.086;
  Say(`${limit ? `Clip stopped at ${limit}: recorded` : "Recorded"} ${seconds.toFixed(1)} s (frames ${done.first}-${done.last}) as ${name}.`);
}

// --- The controls ------------------------------------------------------------

buttons.pause.addEventListener("click", () => SetPaused(!paused));
buttons.step.addEventListener("click", Step);
buttons.restart.addEventListener("click", Restart);
buttons.screenshot.addEventListener("click", Screenshot);
buttons.clip.addEventListener("click", () => (clip ? StopClip(null) : StartClip()));
speedSelect.value = String(speed);
speedSelect.addEventListener("change", () => {
  speed = Number(speedSelect.value);
  if (run && run.module) run.module._vorlund_set_speed(speed);
});

if (!document.fullscreenEnabled) buttons.fullscreen.hidden = true;
buttons.fullscreen.addEventListener("click", () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else stage.requestFullscreen().then(() => monitor.focus(), () => {});
});
document.addEventListener("fullscreenchange", () => {
  buttons.fullscreen.textContent = document.fullscreenElement ? "Exit fullscreen" : "Fullscreen";
});

// 4:3 is the monitor; 16:10 shows the 320 x 200 pixels square. The button
// names what it does.
let square = params.get("aspect") === "16:10";
function ApplyAspect() {
  Layout();
  buttons.aspect.textContent = square ? "Show 4:3" : "Show 16:10";
}
buttons.aspect.addEventListener("click", () => { square = !square; ApplyAspect(); });
ApplyAspect();

function ApplyFilter() {
  buttons.filter.textContent = presenter.filter === "crt" ? "Sharp pixels" : "CRT look";
  buttons.filter.hidden = !(presenter instanceof GlPresenter);
  presenter.Draw();
}
if (params.get("filter") === "crt") presenter.filter = "crt";
buttons.filter.addEventListener("click", () => {
  presenter.filter = presenter.filter === "crt" ? "sharp" : "crt";
  ApplyFilter();
  if (presenter.filter === "crt" && !presenter.CrtLines()) Say("The CRT look needs a larger picture; it is sharp at this size.");
});
ApplyFilter();

buttons.share.addEventListener("click", () => {
  const sharing = $("sharing");
  sharing.hidden = !sharing.hidden;
  buttons.share.setAttribute("aria-expanded", String(!sharing.hidden));
  if (sharing.hidden) return;
  const base = location.href.replace(/[?#].*$/, "");
  const frame = run && run.module ? Math.max(1, run.module._vorlund_frames()) : 1;
  $("link").value = `${base}#frame=${frame}`;
  $("embed").value = `<iframe src="${base}?embed" width="640" height="480" title="Vorlund" allow="fullscreen" style="border:0"></iframe>`;
});

window.addEventListener("hashchange", () => { if (StartFrame() > 0) Restart(); });

function ShowStart(label) {
  startButton.textContent = label;
  startButton.hidden = false;
}
startButton.addEventListener("click", () => {
  startButton.hidden = true;
  if (run) Restart(); else LoadModule();
  monitor.focus();
});

UpdateControls();
if (embedded) {
  app.classList.add("embed");
  ShowStart("Start");
  Say("");
} else {
  LoadModule();
  monitor.focus();
}

// Offline: the service worker keeps the page once it has been seen.
if (!kStandalone && "serviceWorker" in navigator && /^https?:$/.test(location.protocol)) {
  navigator.serviceWorker.register("sw.js").catch((error) => console.info("No offline copy:", error.message));
}

// A read-only view for tests and the curious.
function Hex(value) { return (value >>> 0).toString(16).padStart(8, "0"); }
function Fnv1a(bytes) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193);
  return Hex(hash);
}
const hook = Object.freeze({
  // The frames the emulated PC has presented so far. Paused, it has usually
  // presented one more than the one on screen (onScreen.frame): the page
  // draws the last refresh of an animation frame, and the PC has moved on.
  get emulatedFrames() { return run && run.ready ? run.module._vorlund_frames() : 0; },
  // FNV-1a (32 bits, hex) of the first 64,000 bytes of graphics memory as it
  // stands now: that of frame emulatedFrames, not of onScreen.frame.
  get emulatedDigest() { return run && run.ready ? Hex(run.module._vorlund_digest()) : null; },
  // The older names of the two above, kept for scripts that use them.
  get frames() { return hook.emulatedFrames; },
  get digest() { return hook.emulatedDigest; },
  // The same as frame k left it; kept only with ?digests in the address.
  digestOfFrame(frame) {
    const digest = run && run.ready ? run.module._vorlund_digest_of_frame(frame) : -1;
    return digest < 0 ? null : Hex(digest);
  },
  // The frame on screen and the digest of its graphics memory, computed when asked.
  get onScreen() {
    if (!run || !run.ready) return null;
    const at = run.module._vorlund_on_screen();
    const bytes = run.module.HEAPU8;
    return { frame: new DataView(bytes.buffer, at, 4).getUint32(0, true), digest: Fnv1a(bytes.subarray(at + 4, at + 64004)) };
  },
  get firstShownFrame() { return run ? run.firstShown : 0; },
  get output() { return run ? run.output : ""; },
  get exitCode() { return run ? run.exitCode : null; },
  get ended() { return !!run && run.exitCode !== null; },
  get paused() { return paused; },
  get lastScreenshot() { return lastScreenshot; },
  get lastClip() { return lastClip; },
  get presenter() { return presenter instanceof GlPresenter ? "webgl" : "2d"; },
  get simd() { return simd; },
});
Object.defineProperty(window, "vorlund", { value: hook, enumerable: true });
