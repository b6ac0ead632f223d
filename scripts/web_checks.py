#!/usr/bin/env python3
"""Checks the browser version in headless Chromium against the local server
(scripts/web_server.py), as scripts/web.sh --test runs them:
  - the page loads cross-origin isolated and traces on 2 workers;
  - frames at three timeline times (a scene, a title card, the credits), read back from the
    page's WebGL canvas, equal the desktop CPU display's frames at the same size (the native
    quorvinal-render): byte for byte in the scene, within one level where text is drawn (the
    FreeType rasteriser of the two builds may round differently);
  - the music's clock (the frames the AudioWorklet played) advances with the wall clock for 10 s
    with no underrun reported by the worklet;
  - Escape ends the demo and the page says so.
--benchmark instead prints the frame-time table per scene at 640x480, finest detail, with 1
and 2 workers. Exit status 0 when every check passed."""

import argparse
import base64
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_server  # noqa: E402

WIDTH, HEIGHT = 640, 480
# A scene without text (Candy), a title card (Music's) and the credits over Balance.
STILLS = {66000: "scene", 91000: "title card", 272000: "credits"}


def read_png_rgb(path):
    """The pixels of an 8-bit RGB PNG (what quorvinal-render writes), as bytes, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise ValueError(f"{path}: not 8-bit RGB")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    out = bytearray(height * stride)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = line
        previous = line
    return width, height, bytes(out)


def write_png_rgb(path, width, height, rgb):
    """8-bit RGB pixels (top row first) as a PNG file, to look at what the page showed."""
    raw = b"".join(b"\x00" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


class Browser:
    """Headless Chromium on one page of the local server; ended by its own process group."""

    def __init__(self, url, log):
        self.profile = tempfile.mkdtemp(prefix="quorvinal-chromium-")
        command = [shutil.which("chromium") or "/usr/bin/chromium", "--headless=new", "--no-sandbox",
                   "--no-first-run", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                   "--autoplay-policy=no-user-gesture-required", "--window-size=800,600",
                   f"--user-data-dir={self.profile}", url]
        self.process = subprocess.Popen(command, stdout=log, stderr=log, start_new_session=True)

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Checks:
    def __init__(self, site, native_build, work):
        self.site = site
        self.native_build = native_build
        self.work = work
        self.server = web_server.make_server(site)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_port}/index.html"
        self.passed = 0
        self.failed = 0
        self.log = open(os.path.join(work, "chromium.log"), "wb")

    def check(self, name, ok, detail=""):
        print(f"[{'PASS' if ok else 'FAIL'}] {name}{': ' + detail if detail else ''}", flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1

    def open_page(self, query):
        self.server.events.clear()
        return Browser(f"{self.base}?report=1&autostart=1&{query}", self.log)

    def printed(self):
        prints = sorted((e for e in self.server.events.all() if e.get("event") == "print"), key=lambda e: e["seq"])
        return "\n".join(e["text"] for e in prints)

    def stills(self):
        times = ",".join(str(t) for t in STILLS)
        native = os.path.join(self.work, "native_%t.png")
        render = os.path.join(self.native_build, "tools", "render", "quorvinal-render")
        subprocess.run([render, "--timeline", times, "--width", str(WIDTH), "--height", str(HEIGHT),
                        "--detail", "1", "--output", native], check=True, stdout=subprocess.DEVNULL)
        browser = self.open_page(f"run=stills&times={times}&size={WIDTH}x{HEIGHT}&detail=1&flares=1&workers=2")
        try:
            events = self.server.events
            started = events.wait(lambda e: e.get("event") in ("started", "isolation"), 120)
            self.check("page loads cross-origin isolated", bool(started and started.get("isolated")),
                       str(started.get("missing", "")) if started else "no answer from the page")
            ended = events.wait(lambda e: e.get("event") == "ended", 600)
            workers = "Tracing on 2 workers" in self.printed()
            self.check("the tracer runs on 2 workers", workers, self.printed()[-300:] if not workers else "")
            for t, what in STILLS.items():
                still = next((e for e in events.all() if e.get("event") == "still" and e["t"] == t), None)
                if still is None:
                    self.check(f"frame at {t} ms ({what}) read back", False, "the page sent no frame")
                    continue
                web = base64.b64decode(still["rgb"])
                write_png_rgb(os.path.join(self.work, f"web_{t}.png"), still["width"], still["height"], web)
                width, height, desktop = read_png_rgb(native.replace("%t", str(t)))
                same_size = (still["width"], still["height"]) == (width, height) and len(web) == len(desktop)
                differing = [abs(a - b) for a, b in zip(web, desktop) if a != b] if same_size else [256]
                worst = max(differing, default=0)
                limit = 0 if what == "scene" else 1
                self.check(f"frame at {t} ms ({what}) equals the desktop's{' within one level' if limit else ''}",
                           same_size and worst <= limit,
                           f"{len(differing)} of {len(desktop)} channel values differ, by up to {worst}")
            self.check("the stills run ended", ended is not None and ended.get("code") == 0)
        finally:
            browser.close()

    def demo(self):
        browser = self.open_page("size=320x240&detail=8&workers=1&start=14000&flares=1&escapeAfter=13000")
        try:
            events = self.server.events
            ended = events.wait(lambda e: e.get("event") == "ended", 180)
            clock = sorted((e for e in events.all() if e.get("event") == "clock" and e["played"] > 0),
                           key=lambda e: e["wall"])
            if len(clock) < 2:
                self.check("the music clock advances", False, "fewer than two samples of the clock")
            else:
                # From the first sample with sound to 10 s later.
                first = clock[0]
                last = next((e for e in clock if e["wall"] - first["wall"] >= 10000), clock[-1])
                wall = (last["wall"] - first["wall"]) / 1000
                music = (last["played"] - first["played"]) / first["rate"]
                self.check("the music clock advances with the wall clock for 10 s",
                           wall >= 10 and abs(music - wall) <= 0.2, f"{music:.3f} s of music in {wall:.3f} s")
                self.check("no underrun reported by the worklet", last["underruns"] == first["underruns"],
                           f"{last['underruns'] - first['underruns']} underruns")
            self.check("Escape ends the demo and the page says so",
                       ended is not None and ended.get("escaped") and "Escape" in ended.get("status", ""),
                       str(ended))
        finally:
            browser.close()

    def benchmark(self):
        for workers in (1, 2):
            browser = self.open_page(f"run=benchmark&size={WIDTH}x{HEIGHT}&detail=1&flares=1&workers={workers}")
            try:
                ended = self.server.events.wait(lambda e: e.get("event") == "ended", 1800)
                print(self.printed(), flush=True)
                self.check(f"benchmark with {workers} worker(s)", ended is not None and ended.get("code") == 0)
            finally:
                browser.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--site", default=os.path.join(here, "build-web", "site"))
    parser.add_argument("--root", default=here)
    parser.add_argument("--native-build", default=None, help="the desktop build (default: ROOT/build)")
    parser.add_argument("--benchmark", action="store_true")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="quorvinal-web-checks-")
    checks = Checks(args.site, args.native_build or os.path.join(args.root, "build"), work)
    started = time.time()
    try:
        if args.benchmark:
            checks.benchmark()
        else:
            checks.stills()
            checks.demo()
    finally:
        checks.server.shutdown()
    print(f"browser checks done in {time.time() - started:.0f} s (frames and Chromium's log in {work})")
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
