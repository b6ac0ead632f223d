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
  - every frame's timeline time is the music heard when it was drawn, within one render
    quantum: the picture neither leads nor lags the sound, and stands still until it is heard;
  - the viewer's keys: Space holds the clock, the picture and the music; Right, Home and Page
    Down land the clock where asked, and the frame at 0 s equals the desktop's;
  - a hidden page draws nothing and plays nothing, and goes on from where it was;
  - Escape ends the demo and the page says so.
--benchmark instead prints the frame-time table per scene at 640x480, finest detail, with 1
and 2 workers, twice each, alternating. Exit status 0 when every check passed."""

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
QUANTUM = 128  # frames the worklet plays at a time
# A scene without text (Candy), a title card (Music's) and the credits over Balance, where the
# lines that name the sound system (the browser's own) have scrolled away.
STILLS = {66000: "scene", 91000: "title card", 290000: "credits"}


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

    def events(self, kind):
        return sorted((e for e in self.server.events.all() if e.get("event") == kind), key=lambda e: e["seq"])

    def frames(self):
        """The frames the page showed: (timeline ms, music frames heard then, page ms)."""
        return [tuple(f) for e in self.events("frames") for f in e["frames"]]

    def run_demo(self, query, timeout=240):
        """A demo run at 320x240 on the coarsest detail until it ends; the events it reported."""
        browser = self.open_page(f"size=320x240&detail=8&workers=1&flares=1&{query}")
        try:
            ended = self.server.events.wait(lambda e: e.get("event") == "ended", timeout)
            time.sleep(1)  # the last reports may arrive after the end
            return ended
        finally:
            browser.close()

    def agreement(self, name, frames, anchor, resumed_at, rate):
        """Every frame's time against the music heard: anchor + (heard - resumed_at) / rate."""
        if not frames:
            self.check(name, False, "no frames")
            return
        offsets = [t - (anchor + ((heard - resumed_at) & 0xFFFFFFFF) * 1000.0 / rate) for t, heard, _ in frames]
        limit = QUANTUM * 1000.0 / rate + 1.0
        worst = max(offsets, key=abs)
        self.check(name, abs(worst) <= limit,
                   f"picture ahead of the sound by {max(offsets):.2f} ms at most, behind by {-min(offsets):.2f} ms "
                   f"at most, over {len(frames)} frames (limit {limit:.1f} ms)")

    def desktop_frames(self, times, width, height, detail):
        """The desktop's frames (the native quorvinal-render) at timeline times: the file of each."""
        native = os.path.join(self.work, f"native_{width}x{height}_%t.png")
        render = os.path.join(self.native_build, "tools", "render", "quorvinal-render")
        subprocess.run([render, "--timeline", ",".join(str(t) for t in times), "--width", str(width), "--height",
                        str(height), "--detail", str(detail), "--output", native], check=True,
                       stdout=subprocess.DEVNULL)
        return {t: native.replace("%t", str(t)) for t in times}

    def compare_with_desktop(self, name, still, desktop_png, limit):
        """A frame the page read back against the desktop's, within `limit` levels per channel."""
        web = base64.b64decode(still["rgb"])
        write_png_rgb(os.path.join(self.work, f"web_{still['width']}x{still['height']}_{still['t']}.png"),
                      still["width"], still["height"], web)
        width, height, desktop = read_png_rgb(desktop_png)
        same_size = (still["width"], still["height"]) == (width, height) and len(web) == len(desktop)
        differing = [abs(a - b) for a, b in zip(web, desktop) if a != b] if same_size else [256]
        worst = max(differing, default=0)
        self.check(name, same_size and worst <= limit,
                   f"{len(differing)} of {len(desktop)} channel values differ, by up to {worst}")

    def stills(self):
        times = ",".join(str(t) for t in STILLS)
        native = self.desktop_frames(STILLS, WIDTH, HEIGHT, 1)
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
                limit = 0 if what == "scene" else 1
                self.compare_with_desktop(
                    f"frame at {t} ms ({what}) equals the desktop's{' within one level' if limit else ''}", still,
                    native[t], limit)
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
            time.sleep(1)
            frames = self.frames()
            last = clock[-1] if clock else None
            if last is not None:
                self.agreement("each frame's time is the music heard, within one render quantum", frames, 14000,
                               last["resumedAt"], last["rate"])
                before = [t for t, heard, _ in frames if heard == last["resumedAt"]]
                self.check("the timeline stands still until the music is heard", all(t == 14000 for t in before),
                           f"{len(before)} frames before the first sound, at {sorted(set(before))[:5]} ms")
        finally:
            browser.close()

    def keys(self):
        # From the first frame: Space at 1.5 s, Right at 3 s, Home at 4.5 s, Page Down at 6 s,
        # Space again at 7.5 s, Escape at 10.5 s.
        steps = [(1500, "Space"), (3000, "ArrowRight"), (4500, "Home"), (6000, "PageDown"), (7500, "Space"),
                 (10500, "Escape")]
        keys = ",".join(f"{at}:{key}" for at, key in steps)
        ended = self.run_demo(f"start=30000&grab=0&keys={keys}")
        pressed = [e["wall"] for e in self.events("key")]
        frames = self.frames()
        clock = [e for e in self.events("clock") if e["played"] > 0]
        if ended is None or len(pressed) < len(steps) or not frames or not clock:
            self.check("the viewer's keys reach the demo", False, f"ended {ended}, {len(pressed)} keys pressed")
            return
        pause, right, home, down, play = pressed[:5]
        settle = 300  # ms for the frame a key asks for to be shown

        def shown(start, end):
            return [t for t, _, wall in frames if start < wall < end]

        # While paused, a key draws one frame and the picture holds it; the frame under way when
        # Space was pressed may still be shown after it.
        paused = shown(pause, right)
        held = paused[-1] if paused else None
        late = shown(pause + settle, right)
        self.check("Space holds the picture", held is not None and not late,
                   f"held at {held} ms; {len(late)} frames drawn while paused")
        played = {e["played"] for e in clock if pause + settle < e["wall"] < play}
        self.check("Space holds the music: nothing is played while paused", len(played) == 1,
                   f"frame counts while paused: {sorted(played)}")
        after_right = shown(right, home)
        self.check("Right lands 5 s on from where the clock was held",
                   held is not None and after_right == [held + 5000], f"held at {held} ms, then {after_right} ms")
        after_home = shown(home, down)
        self.check("Home lands on 0 s, still paused", after_home == [0], f"{after_home} ms")
        after_down = shown(down, play)
        self.check("Page Down lands on the next section's start, still paused",
                   len(after_down) == 1 and after_down[0] > 0, f"{after_down} ms")
        grabbed = next((e for e in self.events("still") if e["t"] == 0), None)
        if grabbed is None:
            self.check("the frame at 0 s after Home equals the desktop's", False, "the page sent no frame")
        else:
            self.compare_with_desktop("the frame at 0 s after Home equals the desktop's within one level", grabbed,
                                      self.desktop_frames([0], 320, 240, 8)[0], 1)
        if len(after_down) == 1:
            moving = [f for f in frames if f[2] > play + settle]
            self.agreement("played on, each frame's time is the music heard", moving, after_down[0],
                           clock[-1]["resumedAt"], clock[-1]["rate"])
        self.check("no underrun around the keys", ended.get("underruns") == 0, f"{ended.get('underruns')} underruns")

    def hidden(self):
        ended = self.run_demo("start=30000&hide=3000:5000&keys=8000:Escape")
        shown_at = {e["event"]: e for e in self.events("hidden") + self.events("shown")}
        frames = self.frames()
        if ended is None or len(shown_at) < 2 or not frames:
            self.check("the page is hidden and shown again", False, f"ended {ended}, events {sorted(shown_at)}")
            return
        hidden, shown = shown_at["hidden"]["wall"], shown_at["shown"]["wall"]
        during = [f for f in frames if hidden + 200 < f[2] < shown]
        self.check("a hidden page draws no frame", not during, f"{len(during)} frames while hidden")
        clock = [e["played"] for e in self.events("clock") if hidden + 200 < e["wall"] < shown]
        self.check("a hidden page plays no music", len(clock) >= 2 and len(set(clock)) == 1,
                   f"frames played while hidden: {clock}")
        before = max((f[0] for f in frames if f[2] < hidden), default=None)
        after = min((f[0] for f in frames if f[2] > shown), default=None)
        self.check("shown again, the demo goes on from where it was",
                   before is not None and after is not None and 0 <= after - before <= 300,
                   f"last frame before at {before} ms, first after at {after} ms, "
                   f"{(shown - hidden) / 1000:.1f} s hidden")
        self.check("no underrun around the hidden time", ended.get("underruns") == 0,
                   f"{ended.get('underruns')} underruns")

    def benchmark(self):
        # Alternating rounds, so that a change in the machine's load shows as a difference
        # between the two rounds of the same count rather than between the counts.
        for workers in (1, 2, 1, 2):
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
            checks.keys()
            checks.hidden()
    finally:
        checks.server.shutdown()
    print(f"browser checks done in {time.time() - started:.0f} s (frames and Chromium's log in {work})")
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
