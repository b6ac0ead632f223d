// The page around the program (quorvinal.js, built from platform/web/): the poster with its play button,
// the settings (remembered in the browser), the loading bar, the cross-origin isolation check,
// the presenter that shows each frame the program hands over with one WebGL2 texture upload
// and one quad, or one copy into a 2D canvas where WebGL is drawn on the processor (and comes back
// when the browser loses the WebGL context), the audio context
// whose worklet plays the program's ring buffer, full screen, the touch controls, the end with
// "Play again", and the service worker that keeps the page for a visit without the network.
//
// Query parameters preset the settings (size, detail, flares, start, workers, stats, run,
// times, sound); present=webgl|canvas chooses how frames are shown; autostart=1 presses Play; escapeAfter=<ms> presses Escape that long after
// Play; keys=<ms>:<key>,... presses keys (DOM key names) that long after the first frame of the
// demo; grab=<ms> reads back the first frame shown at that timeline time; report=1 sends what
// happens to the server that served the page (POST /report), for the browser checks.
"use strict";

const query = new URLSearchParams(location.search);
const reporting = query.get("report") === "1";
const element = (id) => document.getElementById(id);
const statusLine = element("status");

let reportsSent = 0;
function report(event) {
  if (!reporting) return;
  event.seq = reportsSent++; // the requests may arrive out of order
  fetch("report", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(event) })
    .catch(() => {});
}

function say(text, isError) {
  statusLine.textContent = text;
  statusLine.className = isError ? "error" : "";
}

// One of the page's screens at a time: the poster, the settings, the player, the end.
function showScreen(id) {
  for (const screen of ["front", "settings", "player", "end"]) element(screen).hidden = screen !== id;
}

// How a frame reaches the canvas: with WebGL2 (one texture upload and one quad) where a graphics
// card draws it, or through a 2D canvas (one copy into its pixels) where WebGL would be drawn on
// the processor (SwiftShader, llvmpipe: the browser's name for what draws WebGL, or no WebGL2 without
// a major performance caveat), which there costs several times what the copy does, as the
// desktop's --present auto takes its window surface under a software OpenGL. present=webgl or
// present=canvas in the query chooses one.
const presenter = {
  canvas: element("canvas"),
  mode: null, // "webgl" or "canvas", chosen at the first open (a canvas keeps its first kind of context)
  gl: null,
  texture: null,
  textureWidth: 0,
  textureHeight: 0,
  context2d: null,
  image: null, // the 2D canvas's frame, copied from the program's
  waiting: null,
  framesShown: 0,
  lastTime: -1, // the timeline time of the last frame shown
  contextLosses: 0,
  listening: false, // for the WebGL context's loss and restoration
  timelineShown: false,
  fit: false,
  frames: [], // [timeline ms, music frames heard then, page ms], not yet reported
  grab: query.has("grab") ? Number(query.get("grab")) : null,

  webglAttributes(caveat) {
    return { alpha: false, antialias: false, depth: false, stencil: false, preserveDrawingBuffer: false,
             failIfMajorPerformanceCaveat: caveat };
  },

  // What draws WebGL here, as the browser names it (null when it would be drawn on the processor
  // and says so, or there is no WebGL2), asked of a canvas of its own that is let go at once.
  webglRenderer() {
    const gl = document.createElement("canvas").getContext("webgl2", this.webglAttributes(true));
    if (!gl) return null;
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    const loser = gl.getExtension("WEBGL_lose_context");
    if (loser) loser.loseContext();
    return name;
  },

  // The context, the shader and the texture (or the 2D context); again after the browser restored
  // a lost WebGL context.
  open() {
    if (!this.mode) {
      const wanted = query.get("present") || "auto";
      const renderer = this.webglRenderer();
      if (wanted === "auto") this.mode = renderer === null || /SwiftShader|llvmpipe|softpipe|software/i.test(renderer)
                                         ? "canvas" : "webgl";
      else this.mode = wanted === "canvas" ? "canvas" : "webgl";
      report({ event: "presenter", mode: this.mode, renderer });
    }
    if (this.mode === "canvas") {
      this.context2d = this.canvas.getContext("2d", { alpha: false, willReadFrequently: true });
      if (!this.context2d) say("This browser cannot draw the picture on a canvas.", true);
      return this.context2d ? 1 : 0;
    }
    if (!this.listening) {
      this.listening = true;
      this.canvas.addEventListener("webglcontextlost", (event) => {
        event.preventDefault(); // asks the browser to restore it
        this.contextLosses++;
        this.texture = null;
        report({ event: "contextlost", wall: performance.now() });
        this.release(); // the program does not wait for a picture that cannot be shown
      });
      this.canvas.addEventListener("webglcontextrestored", () => {
        const ok = this.build();
        report({ event: "contextrestored", ok: !!ok, wall: performance.now() });
        if (!ok) say("The picture could not be shown again after the browser reset its graphics.", true);
      });
    }
    if (!this.gl) this.gl = this.canvas.getContext("webgl2", this.webglAttributes(false));
    if (!this.gl) {
      say("This browser cannot draw with WebGL2.", true);
      return 0;
    }
    return this.build();
  },

  build() {
    const gl = this.gl;
    const compile = (type, text) => {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      return shader;
    };
    const program = gl.createProgram();
    // One quad over the whole canvas from the vertex index; the image's top row at the top.
    gl.attachShader(program, compile(gl.VERTEX_SHADER, `#version 300 es
      out vec2 uv;
      void main() {
        vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
        uv = vec2(corner.x, 1.0 - corner.y);
        gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
      }`));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, `#version 300 es
      precision mediump float;
      uniform sampler2D picture;
      in vec2 uv;
      out vec4 colour;
      void main() { colour = vec4(texture(picture, uv).rgb, 1.0); }`));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      if (gl.isContextLost()) return 1; // built again when it is restored
      say("The picture's shader cannot be built: " + gl.getProgramInfoLog(program), true);
      return 0;
    }
    gl.useProgram(program);
    this.texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, this.texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    this.textureWidth = 0;
    this.textureHeight = 0;
    return 1;
  },

  // A frame from the program: RGBA bytes at ptr; the program waits for the word at flag to
  // drop to 0 before it hands over the next one. A hidden page or a lost context takes it at
  // once without showing it, so that the program goes on to see why.
  show(ptr, width, height, flag, label, time, heard) {
    const first = this.waiting === null;
    this.waiting = { ptr, width, height, flag, label, time, heard };
    if (document.hidden || !(this.mode === "canvas" ? this.context2d : this.texture)) this.release();
    else if (first) requestAnimationFrame(() => this.draw());
  },

  release() {
    const frame = this.waiting;
    this.waiting = null;
    if (frame) this.done(frame);
  },

  done(frame) {
    Atomics.store(Module.HEAP32, frame.flag >> 2, 0);
    Atomics.notify(Module.HEAP32, frame.flag >> 2);
  },

  // The canvas's size on the page: the window's when it fits it, but for a window taller than
  // wide (a phone held upright), which shows the classic 4:3 picture across its width between
  // black bars, as a video is shown there (the program traces at the canvas's size, so a picture
  // as tall as the phone would reach far further up and down than the demo's shots were made
  // for); otherwise the picture's size in CSS pixels, scaled down to the window when larger, and
  // up to it in full screen.
  layout() {
    const style = this.canvas.style;
    if (this.fit) {
      style.width = "100vw";
      style.height = window.innerHeight > window.innerWidth ? "75vw" : "100vh";
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    const width = this.canvas.width / ratio, height = this.canvas.height / ratio;
    let scale = Math.min(window.innerWidth / width, window.innerHeight / height);
    if (!document.fullscreenElement) scale = Math.min(1, scale);
    style.width = Math.floor(width * scale) + "px";
    style.height = Math.floor(height * scale) + "px";
  },

  draw() {
    const frame = this.waiting;
    this.waiting = null;
    if (!frame) return;
    if (this.mode === "canvas" ? !this.context2d : !this.gl || !this.texture || this.gl.isContextLost()) {
      this.done(frame);
      return;
    }
    if (this.canvas.width !== frame.width || this.canvas.height !== frame.height) {
      this.canvas.width = frame.width;
      this.canvas.height = frame.height;
      this.layout();
    }
    const pixels = Module.HEAPU8.subarray(frame.ptr, frame.ptr + frame.width * frame.height * 4);
    if (this.mode === "canvas") {
      if (!this.image || this.image.width !== frame.width || this.image.height !== frame.height) {
        this.image = this.context2d.createImageData(frame.width, frame.height);
      }
      this.image.data.set(pixels);
      this.context2d.putImageData(this.image, 0, 0);
    } else {
      const gl = this.gl;
      if (this.textureWidth !== frame.width || this.textureHeight !== frame.height) {
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, frame.width, frame.height, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        this.textureWidth = frame.width;
        this.textureHeight = frame.height;
      } else {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, frame.width, frame.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
      }
      gl.viewport(0, 0, frame.width, frame.height);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    }
    this.framesShown++;
    this.lastTime = frame.time;
    if (frame.time >= 0 && !this.timelineShown) {
      this.timelineShown = true; // the first frame of the timeline (the ones before are black)
      scriptedEvents();
    }
    if (frame.time >= 0 && reporting) this.frames.push([frame.time, frame.heard, performance.now()]);
    if (frame.label >= 0) this.reportCanvas(frame.label);
    if (frame.time >= 0 && frame.time === this.grab) {
      this.grab = null;
      this.reportCanvas(frame.time);
    }
    this.done(frame);
  },

  // The canvas as shown, as RGBA rows top first: on WebGL the last frame's texture drawn again and
  // read back in the same task (the drawing buffer is not kept once the page has composited it,
  // which spares the browser a copy of every frame).
  readBack() {
    const w = this.canvas.width, h = this.canvas.height;
    if (this.mode === "canvas") {
      return this.context2d ? new Uint8Array(this.context2d.getImageData(0, 0, w, h).data.buffer)
                            : new Uint8Array(w * h * 4);
    }
    const gl = this.gl;
    const rows = new Uint8Array(w * h * 4);
    if (!gl || !this.texture) return rows;
    gl.viewport(0, 0, w, h);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rows);
    const rgba = new Uint8Array(w * h * 4);
    for (let y = 0; y < h; y++) rgba.set(rows.subarray((h - 1 - y) * w * 4, (h - y) * w * 4), y * w * 4);
    return rgba;
  },

  // The canvas as shown, read back (top row first, RGB) and sent to the checks.
  reportCanvas(label) {
    const w = this.canvas.width, h = this.canvas.height;
    const rgba = this.readBack();
    const rgb = new Uint8Array(w * h * 3);
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      rgb[i] = rgba[j];
      rgb[i + 1] = rgba[j + 1];
      rgb[i + 2] = rgba[j + 2];
    }
    let binary = "";
    for (let i = 0; i < rgb.length; i += 0x8000) binary += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    report({ event: "still", t: label, width: w, height: h, rgb: btoa(binary), mode: this.mode });
  },

  close() {
    this.release();
  },
};

const audio = {
  context: null,
  node: null,
  control: null,

  // Inside Play's click: browsers start sound only after a gesture. True when the sound runs; a
  // browser that wants a gesture first (Play pressed for the viewer, autostart=1) never starts
  // it, so it is given a moment and then let go.
  async prepare() {
    this.context = new AudioContext({ sampleRate: 44100, latencyHint: "interactive" });
    await this.context.audioWorklet.addModule("audio-worklet.js");
    const waited = new Promise((resolve) => setTimeout(resolve, 1500));
    await Promise.race([this.context.resume(), waited]);
    if (this.context.state === "running") return true;
    await this.close();
    return false;
  },

  start(ring, frames, control, rate) {
    if (!this.context || this.context.sampleRate !== rate) return 0;
    this.node = new AudioWorkletNode(this.context, "quorvinal-ring", { outputChannelCount: [2] });
    this.node.port.postMessage({ memory: Module.HEAPU8.buffer, ring, frames, control });
    this.node.connect(this.context.destination);
    this.control = control;
    return 1;
  },

  pause(paused) {
    if (this.context && this.context.state !== "closed") (paused ? this.context.suspend() : this.context.resume());
  },

  stop() {
    if (this.node) this.node.disconnect();
    this.node = null;
  },

  // The end of a run: the context and its worklet are let go, so nothing plays or ticks on.
  async close() {
    this.stop();
    const context = this.context;
    this.context = null;
    this.control = null;
    if (context && context.state !== "closed") await context.close().catch(() => {});
    return context ? context.state : "none";
  },

  // Frames played, underruns, the hold and where the sound after the last discard began (the
  // ring's control words, platform/web/portable/AudioRing).
  counters() {
    if (this.control === null || !this.context) return null;
    const word = (i) => Atomics.load(Module.HEAP32, (this.control >> 2) + i);
    return { played: word(2) >>> 0, underruns: word(3), held: word(5), resumedAt: word(6) >>> 0,
             rate: this.context.sampleRate, state: this.context.state };
  },
};

// A hidden page pauses the music at once, here on the page's own thread; the program holds the
// timeline when it sees the page hidden (platform/web/WebCanvas), and frames it hands over meanwhile are
// taken without being shown (the browser gives a hidden page no animation frames).
document.addEventListener("visibilitychange", () => {
  report({ event: document.hidden ? "hidden" : "shown", wall: performance.now(), ...(audio.counters() || {}) });
  if (!running) return;
  if (document.hidden) presenter.release();
  audio.pause(document.hidden);
});

// Full screen, entered in the key's or the button's own event, which a browser requires.
function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (running) {
    element("player").requestFullscreen({ navigationUI: "hide" }).catch((e) => say("No full screen: " + e.message, true));
  }
}
window.addEventListener("keydown", (event) => {
  if ((event.key === "f" || event.key === "F") && !event.repeat && running) toggleFullscreen();
});
document.addEventListener("fullscreenchange", () => presenter.layout());
window.addEventListener("resize", () => { if (running) presenter.layout(); });
element("fullscreenButton").addEventListener("click", toggleFullscreen);

// Touch: a tap pauses or plays on (Space), a swipe sideways goes back or on 5 s (Left, Right);
// not while the free camera flies, which takes the touches itself (platform/web/WebCanvas).
(() => {
  const player = element("player");
  let touch = null;
  const press = (key) => window.dispatchEvent(new KeyboardEvent("keydown", { key }));
  player.addEventListener("touchstart", (event) => {
    if (event.target !== presenter.canvas || event.touches.length !== 1 || Module.quorvinalFlying) return;
    const t = event.touches[0];
    touch = { x: t.clientX, y: t.clientY, at: performance.now() };
  }, { passive: true });
  player.addEventListener("touchend", (event) => {
    if (!touch || event.changedTouches.length !== 1 || Module.quorvinalFlying) {
      touch = null;
      return;
    }
    const t = event.changedTouches[0];
    const dx = t.clientX - touch.x, dy = t.clientY - touch.y;
    const quick = performance.now() - touch.at < 600;
    touch = null;
    if (Math.abs(dx) < 12 && Math.abs(dy) < 12 && quick) press(" ");
    else if (Math.abs(dx) > 50 && Math.abs(dx) > 2 * Math.abs(dy)) press(dx > 0 ? "ArrowRight" : "ArrowLeft");
    else return;
    event.preventDefault();
  });
})();

// The settings: the form's fields, remembered in the browser; query parameters go first.
const settings = {
  key: "quorvinal.settings",
  fields: { size: "value", detail: "value", flares: "checked", startTime: "value", workers: "value", stats: "checked" },

  load() {
    let saved = {};
    try {
      saved = JSON.parse(localStorage.getItem(this.key) || "{}");
    } catch (e) {}
    for (const [id, property] of Object.entries(this.fields)) {
      if (saved[id] !== undefined) element(id)[property] = saved[id];
    }
  },

  save() {
    const values = {};
    for (const [id, property] of Object.entries(this.fields)) values[id] = element(id)[property];
    try {
      localStorage.setItem(this.key, JSON.stringify(values));
    } catch (e) {}
  },
};

function choices() {
  const value = (id) => (query.has(id) ? query.get(id) : element(id).value.trim());
  const checked = (id) => (query.has(id) ? query.get(id) === "1" : element(id).checked);
  const size = value("size");
  const startTime = element("startTime").value.trim();
  const start = query.has("start") ? query.get("start")
                : /^\d+(\.\d+)?$/.test(startTime) ? String(Math.round(1000 * Number(startTime))) : startTime;
  const args = [
    "size=" + size,
    "detail=" + value("detail"),
    "flares=" + (checked("flares") ? 1 : 0),
    "start=" + start,
    "workers=" + value("workers"),
    "stats=" + (checked("stats") ? 1 : 0),
  ];
  for (const name of ["run", "times", "sound"]) if (query.has(name)) args.push(name + "=" + query.get(name));
  return { args, fit: size === "fit" };
}

let running = false;
let ready = false;

var Module = {
  noInitialRun: true,
  canvas: presenter.canvas,
  quorvinalPresenter: presenter,
  quorvinalAudio: audio,
  print(text) { console.log(text); report({ event: "print", text }); },
  printErr(text) { console.warn(text); report({ event: "print", text }); },
  // F12: the frame as a PNG download (platform/web/capture/PngWriter.cpp); rows top first, `stride`
  // bytes apart, 3 or 4 channels. Copies the pixels before it returns.
  quorvinalDownload(name, ptr, width, height, channels, stride) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    if (!context) return 0;
    const image = context.createImageData(width, height);
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const from = ptr + y * stride + x * channels, to = 4 * (y * width + x);
        image.data[to] = Module.HEAPU8[from];
        image.data[to + 1] = Module.HEAPU8[from + 1];
        image.data[to + 2] = Module.HEAPU8[from + 2];
        image.data[to + 3] = 255;
      }
    }
    context.putImageData(image, 0, 0);
    canvas.toBlob((blob) => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      report({ event: "download", name, size: blob.size });
    }, "image/png");
    return 1;
  },
  quorvinalMessage(caption, text) { say(caption + ": " + text, true); report({ event: "message", caption, text }); },
  // The program's end: how it ended, the worklet's underruns and, when it could not start, why.
  async quorvinalEnded(code, escaped, underruns, reason) {
    running = false;
    Module.quorvinalFlying = false;
    if (document.fullscreenElement) await document.exitFullscreen().catch(() => {});
    const audioState = await audio.close();
    presenter.close();
    const end = element("end");
    end.classList.toggle("error", code !== 0);
    const text = reason ? reason
                 : escaped ? "The demo was ended with Escape."
                 : code === 0 ? "The demo is over."
                 : statusLine.textContent || "The demo could not start.";
    element("endText").textContent = text;
    element("again").textContent = reason ? "Try again" : "Play again";
    showScreen("end");
    say("");
    element(reason ? "endSettings" : "again").focus();
    if (presenter.frames.length > 0) report({ event: "frames", frames: presenter.frames });
    presenter.frames = [];
    report({ event: "ended", code, escaped: !!escaped, underruns, status: text, reason, audioState,
             framesShown: presenter.framesShown, contextLosses: presenter.contextLosses,
             fullscreen: !!document.fullscreenElement, again: !element("again").hidden,
             backToSettings: !element("endSettings").hidden && !element("end").hidden });
  },
  onRuntimeInitialized() {
    ready = true;
    loader.done();
    for (const button of [element("play"), element("start")]) button.disabled = false;
    element("start").textContent = "Play";
    report({ event: "ready" });
    if (query.get("autostart") === "1") start();
  },
};

// The checks' keys (keys=), timed from the first frame of the demo.
function scriptedEvents() {
  for (const step of (query.get("keys") || "").split(",").filter((x) => x)) {
    const [at, key] = step.split(":");
    setTimeout(() => {
      report({ event: "key", key, wall: performance.now(), ...(audio.counters() || {}) });
      window.dispatchEvent(new KeyboardEvent("keydown", { key: key === "Space" ? " " : key }));
    }, Number(at));
  }
}

async function start() {
  if (running || !ready) return;
  const { args, fit } = choices();
  settings.save();
  running = true;
  presenter.fit = fit;
  presenter.timelineShown = false;
  element("note").textContent = "";
  showScreen("player");
  presenter.layout(); // a canvas that fits the window has the window's size before the program asks for it
  say("");
  if (!query.has("run") && query.get("sound") !== "0") {
    let started = false;
    try {
      started = await audio.prepare();
    } catch (e) {
      say("The sound cannot start: " + e, true);
      started = true; // the demo plays on without it, as on a machine with no sound card
    }
    if (!started) {
      // The browser wants a click before it plays sound: back to the poster, which asks for one.
      running = false;
      showScreen("front");
      element("note").textContent = "This browser plays sound only after a click: press Play.";
      element("play").focus();
      report({ event: "gesture", wall: performance.now() });
      return;
    }
  }
  report({ event: "started", args, isolated: window.crossOriginIsolated, cores: navigator.hardwareConcurrency });
  presenter.canvas.focus();
  Module.callMain(args);
  if (Module.quorvinalEscapeAfter !== undefined) {
    setTimeout(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", code: "Escape", keyCode: 27 })),
               Module.quorvinalEscapeAfter);
  }
}

// The program's files, fetched with their bytes counted for the loading bar, then handed to
// quorvinal.js (the wasm binary and the packed fonts) so that it fetches nothing again.
const loader = {
  files: { "quorvinal.wasm": null, "quorvinal.data": null },
  loaded: {},
  total: {},

  progress() {
    const mb = (bytes) => (bytes / 1048576).toFixed(1);
    const loaded = Object.values(this.loaded).reduce((a, b) => a + b, 0);
    const total = Object.values(this.total).reduce((a, b) => a + b, 0);
    const box = element("loading");
    box.querySelector(".fill").style.width = total ? (100 * loaded / total).toFixed(1) + "%" : "0";
    box.querySelector(".text").textContent = total ? `Loading ${mb(loaded)} of ${mb(total)} MB` : "Loading\u2026";
  },

  async fetchCounted(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    this.total[name] = Number(response.headers.get("Content-Length")) || 0;
    this.loaded[name] = 0;
    const reader = response.body.getReader();
    const parts = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      this.loaded[name] += value.length;
      if (this.loaded[name] > this.total[name]) this.total[name] = this.loaded[name];
      this.progress();
    }
    const bytes = new Uint8Array(this.loaded[name]);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes.buffer;
  },

  async load() {
    this.progress();
    const names = Object.keys(this.files);
    const buffers = await Promise.all(names.map((name) => this.fetchCounted(name)));
    names.forEach((name, i) => (this.files[name] = buffers[i]));
    Module.wasmBinary = this.files["quorvinal.wasm"];
    Module.getPreloadedPackage = (name) => {
      const buffer = this.files["quorvinal.data"];
      this.files["quorvinal.data"] = null;
      return name.endsWith("quorvinal.data") ? buffer : null;
    };
    const script = document.createElement("script");
    script.src = "quorvinal.js";
    script.onerror = () => this.failed(new Error("quorvinal.js could not be loaded"));
    document.body.appendChild(script);
  },

  done() {
    element("loading").hidden = true;
  },

  failed(error) {
    element("loading").querySelector(".text").textContent = "The demo could not be loaded: " + error.message;
    element("loading").classList.add("error");
    report({ event: "loadfailed", text: error.message });
  },
};

const missingHeaders = async () => {
  // Shared memory (the tracing threads) needs a cross-origin isolated page; name what is missing.
  if (window.crossOriginIsolated) return [];
  const wanted = { "cross-origin-opener-policy": "same-origin", "cross-origin-embedder-policy": "require-corp" };
  const missing = [];
  try {
    const response = await fetch(location.href, { method: "HEAD", cache: "no-store" });
    for (const [name, value] of Object.entries(wanted)) {
      if ((response.headers.get(name) || "").toLowerCase() !== value) missing.push(`${name}: ${value}`);
    }
  } catch (e) {}
  if (missing.length === 0) missing.push("(the page is not cross-origin isolated: serve it over http://localhost or https)");
  return missing;
};

(async () => {
  settings.load();
  const workers = element("workers");
  if (!localStorage.getItem(settings.key)) workers.value = Math.max(1, Math.min(8, navigator.hardwareConcurrency || 2));
  const openSettings = (event) => {
    event.preventDefault();
    showScreen("settings");
    element("size").focus();
  };
  element("settingsLink").addEventListener("click", openSettings);
  element("endSettings").addEventListener("click", openSettings);
  element("settingsBack").addEventListener("click", (event) => {
    event.preventDefault();
    showScreen("front");
  });
  element("setup").addEventListener("change", () => settings.save());
  element("setup").addEventListener("submit", (event) => {
    event.preventDefault();
    start();
  });
  element("play").addEventListener("click", start);
  element("again").addEventListener("click", start);
  if ("serviceWorker" in navigator && window.isSecureContext) {
    navigator.serviceWorker.register("service-worker.js").catch((e) => console.warn("No offline copy: " + e));
  }
  const missing = await missingHeaders();
  if (missing.length > 0) {
    const text = "This page needs shared memory, so the server must send these headers with it: " + missing.join("; ");
    element("loading").hidden = true;
    element("note").textContent = text;
    say(text, true);
    element("start").textContent = "Cannot start";
    report({ event: "isolation", isolated: false, missing });
    return;
  }
  // Samples of the music's clock against the page's, for the checks.
  if (reporting) {
    setInterval(() => {
      const c = audio.counters();
      if (c) report({ event: "clock", wall: performance.now(), ...c });
      if (presenter.frames.length > 0) {
        report({ event: "frames", frames: presenter.frames });
        presenter.frames = [];
      }
    }, 500);
  }
  // escapeAfter=<ms>: the checks' Escape key, pressed that long after Play.
  if (query.has("escapeAfter")) {
    Module.quorvinalEscapeAfter = Number(query.get("escapeAfter"));
  }
  loader.load().catch((e) => loader.failed(e));
})();
