// The page around the program (quorvinal.js, built from web/): the setup form and Start, the
// cross-origin isolation check, the presenter that shows each frame the program hands over
// with one WebGL2 texture upload and one quad, and the audio context whose worklet plays the
// program's ring buffer. Query parameters preset the form (size, detail, flares, start,
// workers, stats, run, times, sound); autostart=1 presses Start; escapeAfter=<ms>
// presses Escape that long after Start; keys=<ms>:<key>,... presses keys (DOM key names) that
// long after the first frame of the demo; hide=<ms>:<ms> hides the page and shows it again
// then; grab=<ms> reads back the first frame shown at that timeline time; report=1 sends what
// happens to the server that served the page (POST /report), for the browser checks.
"use strict";

const query = new URLSearchParams(location.search);
const reporting = query.get("report") === "1";
const statusLine = document.getElementById("status");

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

const presenter = {
  canvas: document.getElementById("canvas"),
  gl: null,
  texture: null,
  textureWidth: 0,
  textureHeight: 0,
  waiting: null,
  framesShown: 0,
  timelineShown: false,
  frames: [], // [timeline ms, music frames heard then, page ms], not yet reported
  grab: query.has("grab") ? Number(query.get("grab")) : null,

  open() {
    const gl = this.canvas.getContext("webgl2", {
      alpha: false, antialias: false, depth: false, stencil: false, preserveDrawingBuffer: true,
    });
    if (!gl) {
      say("This browser cannot draw with WebGL2.", true);
      return 0;
    }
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
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    this.gl = gl;
    return 1;
  },

  // A frame from the program: RGB bytes at ptr; the program waits for the word at flag to
  // drop to 0 before it hands over the next one.
  show(ptr, width, height, flag, label, time, heard) {
    const first = this.waiting === null;
    this.waiting = { ptr, width, height, flag, label, time, heard };
    if (first) requestAnimationFrame(() => this.draw());
  },

  draw() {
    const frame = this.waiting;
    this.waiting = null;
    const gl = this.gl;
    if (!frame || !gl) return;
    if (this.canvas.width !== frame.width || this.canvas.height !== frame.height) {
      this.canvas.width = frame.width;
      this.canvas.height = frame.height;
      if (!document.body.classList.contains("fit")) {
        const ratio = window.devicePixelRatio || 1;
        this.canvas.style.width = frame.width / ratio + "px";
        this.canvas.style.height = frame.height / ratio + "px";
      }
    }
    const pixels = Module.HEAPU8.subarray(frame.ptr, frame.ptr + frame.width * frame.height * 3);
    if (this.textureWidth !== frame.width || this.textureHeight !== frame.height) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB8, frame.width, frame.height, 0, gl.RGB, gl.UNSIGNED_BYTE, pixels);
      this.textureWidth = frame.width;
      this.textureHeight = frame.height;
    } else {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, frame.width, frame.height, gl.RGB, gl.UNSIGNED_BYTE, pixels);
    }
    gl.viewport(0, 0, frame.width, frame.height);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    this.framesShown++;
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
    Atomics.store(Module.HEAP32, frame.flag >> 2, 0);
    Atomics.notify(Module.HEAP32, frame.flag >> 2);
  },

  // The canvas as shown, read back (top row first, RGB) and sent to the checks.
  reportCanvas(label) {
    const gl = this.gl;
    const w = this.canvas.width, h = this.canvas.height;
    const rgba = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
    const rgb = new Uint8Array(w * h * 3);
    for (let y = 0; y < h; y++) {
      const from = (h - 1 - y) * w * 4, to = y * w * 3;
      for (let x = 0; x < w; x++) {
        rgb[to + 3 * x] = rgba[from + 4 * x];
        rgb[to + 3 * x + 1] = rgba[from + 4 * x + 1];
        rgb[to + 3 * x + 2] = rgba[from + 4 * x + 2];
      }
    }
    let binary = "";
    for (let i = 0; i < rgb.length; i += 0x8000) binary += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    report({ event: "still", t: label, width: w, height: h, rgb: btoa(binary) });
  },

  close() {
    this.waiting = null;
  },
};

const audio = {
  context: null,
  node: null,
  control: null,

  // Inside Start's click: browsers start sound only after a gesture.
  async prepare() {
    this.context = new AudioContext({ sampleRate: 44100, latencyHint: "interactive" });
    await this.context.audioWorklet.addModule("audio-worklet.js");
    await this.context.resume();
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
    if (this.context) (paused ? this.context.suspend() : this.context.resume());
  },

  stop() {
    if (this.node) this.node.disconnect();
    this.node = null;
  },

  // Frames played, underruns, the hold and where the sound after the last discard began (the
  // ring's control words, web/portable/AudioRing).
  counters() {
    if (this.control === null) return null;
    const word = (i) => Atomics.load(Module.HEAP32, (this.control >> 2) + i);
    return { played: word(2) >>> 0, underruns: word(3), held: word(5), resumedAt: word(6) >>> 0,
             rate: this.context.sampleRate };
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

function choices() {
  const value = (id) => (query.has(id) ? query.get(id) : document.getElementById(id).value);
  const checked = (id) => (query.has(id) ? query.get(id) === "1" : document.getElementById(id).checked);
  const size = value("size");
  const args = [
    "size=" + size,
    "detail=" + value("detail"),
    "flares=" + (checked("flares") ? 1 : 0),
    "start=" + (query.has("start") ? query.get("start") : Math.round(1000 * Number(value("startTime")))),
    "workers=" + value("workers"),
    "stats=" + (checked("stats") ? 1 : 0),
  ];
  for (const name of ["run", "times", "sound"]) if (query.has(name)) args.push(name + "=" + query.get(name));
  return { args, fit: size === "fit" };
}

var Module = {
  noInitialRun: true,
  canvas: presenter.canvas,
  quorvinalPresenter: presenter,
  quorvinalAudio: audio,
  print(text) { console.log(text); report({ event: "print", text }); },
  printErr(text) { console.warn(text); report({ event: "print", text }); },
  // F12: the frame as a PNG download (web/capture/PngWriter.cpp); rows top first, `stride`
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
  quorvinalEnded(code, escaped, underruns) {
    document.body.classList.remove("playing");
    document.getElementById("setup").style.display = "none";
    const text = escaped ? "The demo was ended with Escape." : code === 0 ? "The demo is over." : "The demo could not start.";
    say(text + " Reload the page to see it again.", code !== 0);
    if (presenter.frames.length > 0) report({ event: "frames", frames: presenter.frames });
    presenter.frames = [];
    report({ event: "ended", code, escaped: !!escaped, underruns, status: statusLine.textContent,
             framesShown: presenter.framesShown });
  },
  onRuntimeInitialized() {
    const button = document.getElementById("start");
    button.disabled = false;
    button.textContent = "Start";
    if (query.get("autostart") === "1") start();
  },
};

// The checks' keys and hiding (keys=, hide=), timed from the first frame of the demo.
function scriptedEvents() {
  for (const step of (query.get("keys") || "").split(",").filter((x) => x)) {
    const [at, key] = step.split(":");
    setTimeout(() => {
      report({ event: "key", key, wall: performance.now(), ...(audio.counters() || {}) });
      window.dispatchEvent(new KeyboardEvent("keydown", { key: key === "Space" ? " " : key }));
    }, Number(at));
  }
  if (query.has("hide")) {
    const [hideAt, showAt] = query.get("hide").split(":").map(Number);
    // The page's visibility as the browser reports it when the tab goes to the background.
    const setHidden = (hidden) => {
      Object.defineProperty(document, "hidden", { value: hidden, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: hidden ? "hidden" : "visible", configurable: true });
      report({ event: hidden ? "hidden" : "shown", wall: performance.now(), ...(audio.counters() || {}) });
      document.dispatchEvent(new Event("visibilitychange"));
    };
    setTimeout(() => setHidden(true), hideAt);
    setTimeout(() => setHidden(false), showAt);
  }
}

async function start() {
  const { args, fit } = choices();
  document.body.classList.add("playing");
  document.body.classList.toggle("fit", fit);
  say("");
  if (!query.has("run") && query.get("sound") !== "0") {
    try {
      await audio.prepare();
    } catch (e) {
      say("The sound cannot start: " + e, true);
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

(async () => {
  const workers = document.getElementById("workers");
  workers.value = Math.max(1, Math.min(8, navigator.hardwareConcurrency || 2));
  const missing = await missingHeaders();
  if (missing.length > 0) {
    say("This page needs shared memory, so the server must send these headers with it: " + missing.join("; "), true);
    document.getElementById("start").textContent = "Cannot start";
    report({ event: "isolation", isolated: false, missing });
    Module.onRuntimeInitialized = () => {};
    return;
  }
  document.getElementById("setup").addEventListener("submit", (event) => {
    event.preventDefault();
    start();
  });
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
  // escapeAfter=<ms>: the checks' Escape key, pressed that long after Start.
  if (query.has("escapeAfter")) {
    Module.quorvinalEscapeAfter = Number(query.get("escapeAfter"));
  }
})();
