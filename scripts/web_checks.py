#!/usr/bin/env python3
"""Checks the browser version in headless Chromium (driven through the DevTools protocol,
scripts/devtools_pipe.py) against the local server (scripts/web_server.py), as
scripts/web.sh --test runs them:
  - the page loads cross-origin isolated and traces on 2 workers;
  - frames at nine timeline times (the intro's title, every scene, a title card, the credits),
    read back from the page's WebGL canvas, equal the desktop's window-surface frames at the same
    size (the native quorvinal-render --present surface) byte for byte when the desktop's
    single-precision sine and cosine are rounded correctly as the browser's are, and the
    desktop's own within the few levels that rounding moves;
  - the music's clock advances with the wall clock with no underrun; every frame's timeline
    time is the music heard when it was drawn; Escape ends the demo, the page says so and the
    audio context is closed;
  - the viewer's keys: Space holds the clock, the picture and the music; Right, Home and Page
    Down land the clock where asked; Tab, F1 and F12 draw their text over the picture;
  - a tab sent to the background by another one brought to the front draws nothing and plays
    nothing, and goes on from where it was;
  - F enters full screen at once and leaves it again; F then Escape ends the demo out of full
    screen; a fixed size larger than the window is scaled down to it;
  - every setting the program refuses (bad query values, an empty field in the form, a size the
    page's memory cannot hold) is said on the page with the way back to the settings;
  - a lost WebGL context comes back and the picture goes on;
  - autostart=1 in a browser that wants a click before sound asks for one, and a click plays;
  - the end of the timeline closes the audio context and offers Play again, which plays again;
  - the page a viewer meets: the poster, the play button, the sharing metadata, no scroll bar,
    no missing file, the settings remembered; the loading bar counts the bytes fetched; on a
    phone a tap pauses, a swipe seeks and the full-screen button is there; a second visit
    starts without the network (the service worker's copy, still cross-origin isolated).
Screenshots of the poster page, the loading bar, the end page and the phone go to --shots
(default: the work folder). --benchmark instead prints the frame-time table per scene at
640x480, finest detail, with 1 and 2 workers, twice each, alternating. Exit status 0 when every
check passed."""

import argparse
import base64
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools_pipe  # noqa: E402
import web_server  # noqa: E402

WIDTH, HEIGHT = 640, 480
# The page's frames are the desktop's but where a single-precision sine or cosine is involved: the
# desktop's C library (glibc) computes sinf and cosf with a fast polynomial that is one unit in
# the last place off the correctly rounded result for about one input in a hundred, the
# browser's (musl) rounds them correctly but for a few inputs in a hundred thousand. An object's
# turn then differs by a ten-millionth, which moves a traced colour at a sample point or two by
# a few levels (Pills at 185 s: 15 values, up to 6). So the page's frames are compared byte for
# byte with the desktop's rendered with the sine and cosine rounded correctly
# (scripts/correctly-rounded-sine.c, preloaded), and with the desktop's own within at most this
# many channel values, by at most this many levels.
STILL_LEVELS, STILL_VALUES = 8, 100
QUANTUM = 128  # frames the worklet plays at a time
# The intro's title, every scene, a title card (Music's) and the credits over Balance, where the
# lines that name the sound system (the browser's own) have scrolled away.
STILLS = {8000: "intro title", 35000: "SheepWorld", 66000: "Candy", 91000: "title card", 110000: "Music",
          145000: "Tick-tock", 185000: "Pills", 220000: "Balance", 290000: "credits"}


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


class Checks:
    def __init__(self, site, native_build, work, shots, video_site=None):
        self.site = site
        self.video_site = video_site
        self.native_build = native_build
        self.work = work
        self.shots = shots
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

    def browser(self, **options):
        return devtools_pipe.Browser(self.log, **options)

    def open_page(self, query, **options):
        """A browser with one tab on the page, Play pressed (autostart=1); the tab is .page."""
        self.server.events.clear()
        browser = self.browser(**options)
        try:
            browser.page = browser.tab(f"{self.base}?report=1&autostart=1&{query}")
        except devtools_pipe.ProtocolError:
            browser.close()
            raise
        return browser

    def wait_event(self, kind, timeout, after=-1):
        return self.server.events.wait(lambda e: e.get("event") == kind and e.get("seq", 0) > after, timeout)

    def shot(self, page, name):
        path = page.screenshot(os.path.join(self.shots, name))
        print(f"       screenshot: {path}", flush=True)
        return path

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

    def desktop_frames(self, times, width, height, detail, rounded_sine=False):
        """The desktop's frames (the native quorvinal-render, drawn as the window surface shows them)
        at timeline times, with the sine and cosine rounded correctly when asked: the file of each."""
        kind = "rounded" if rounded_sine else "native"
        native = os.path.join(self.work, f"{kind}_{width}x{height}_%t.png")
        render = os.path.join(self.native_build, "tools", "render", "quorvinal-render")
        environment = dict(os.environ)
        if rounded_sine:
            environment["LD_PRELOAD"] = self.rounded_sine()
        subprocess.run([render, "--timeline", ",".join(str(t) for t in times), "--width", str(width), "--height",
                        str(height), "--detail", str(detail), "--present", "surface", "--output", native], check=True,
                       stdout=subprocess.DEVNULL, env=environment)
        return {t: native.replace("%t", str(t)) for t in times}

    def rounded_sine(self):
        """scripts/correctly-rounded-sine.c built as a library to preload."""
        library = os.path.join(self.work, "correctly-rounded-sine.so")
        if not os.path.exists(library):
            source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "correctly-rounded-sine.c")
            subprocess.run(["cc", "-O2", "-shared", "-fPIC", source, "-o", library, "-lm"], check=True)
        return library

    def compare_with_desktop(self, name, still, desktop_png, limit, most=None):
        """A frame the page read back against the desktop's, within `limit` levels per channel in
        at most `most` channel values (any number when None)."""
        web = base64.b64decode(still["rgb"])
        write_png_rgb(os.path.join(self.work, f"web_{still['width']}x{still['height']}_{still['t']}.png"),
                      still["width"], still["height"], web)
        width, height, desktop = read_png_rgb(desktop_png)
        same_size = (still["width"], still["height"]) == (width, height) and len(web) == len(desktop)
        differing = [abs(a - b) for a, b in zip(web, desktop) if a != b] if same_size else [256]
        worst = max(differing, default=0)
        self.check(name, same_size and worst <= limit and (most is None or len(differing) <= most),
                   f"{len(differing)} of {len(desktop)} channel values differ, by up to {worst}")

    def stills(self):
        times = ",".join(str(t) for t in STILLS)
        native = self.desktop_frames(STILLS, WIDTH, HEIGHT, 1)
        rounded = self.desktop_frames(STILLS, WIDTH, HEIGHT, 1, rounded_sine=True)
        # As shown here, where WebGL is drawn on the processor (auto: a 2D canvas), and as shown where a
        # graphics card draws it (WebGL, at three of the times).
        webgl_times = [8000, 185000, 290000]
        for present, chosen, checked in (("auto", "canvas", list(STILLS)), ("webgl", "webgl", webgl_times)):
            browser = self.open_page(f"run=stills&times={','.join(str(t) for t in checked)}&size={WIDTH}x{HEIGHT}"
                                     f"&detail=1&flares=1&workers=2&present={present}")
            try:
                events = self.server.events
                started = events.wait(lambda e: e.get("event") in ("started", "isolation"), 120)
                if present == "auto":
                    self.check("page loads cross-origin isolated", bool(started and started.get("isolated")),
                               str(started.get("missing", "")) if started else "no answer from the page")
                ended = events.wait(lambda e: e.get("event") == "ended", 600)
                if present == "auto":
                    workers = "Tracing on 2 workers" in self.printed()
                    self.check("the tracer runs on 2 workers", workers, self.printed()[-300:] if not workers else "")
                mode = next((e["mode"] for e in self.events("presenter")), None)
                self.check(f"present={present} shows the frames through {'a 2D canvas' if chosen == 'canvas' else chosen}"
                           + (" where WebGL is drawn on the processor" if present == "auto" else ""), mode == chosen,
                           str(mode))
                for t in checked:
                    what = f"{STILLS[t]}, {chosen}"
                    still = next((e for e in events.all() if e.get("event") == "still" and e["t"] == t), None)
                    if still is None:
                        self.check(f"frame at {t} ms ({what}) read back", False, "the page sent no frame")
                        continue
                    self.compare_with_desktop(f"frame at {t} ms ({what}) equals the desktop's with the sine rounded "
                                              "correctly", still, rounded[t], 0, 0)
                    self.compare_with_desktop(f"frame at {t} ms ({what}) equals the desktop's own within the sine's "
                                              "rounding", still, native[t], STILL_LEVELS, STILL_VALUES)
                self.check(f"the stills run ({chosen}) ended", ended is not None and ended.get("code") == 0)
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
            self.check("the audio context is closed after Escape", ended is not None and
                       ended.get("audioState") == "closed", str(ended and ended.get("audioState")))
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
            self.compare_with_desktop("the frame at 0 s after Home equals the desktop's with the sine rounded "
                                      "correctly", grabbed, self.desktop_frames([0], 320, 240, 8, rounded_sine=True)[0],
                                      0, 0)
        if len(after_down) == 1:
            moving = [f for f in frames if f[2] > play + settle]
            self.agreement("played on, each frame's time is the music heard", moving, after_down[0],
                           clock[-1]["resumedAt"], clock[-1]["rate"])
        self.check("no underrun around the keys", ended.get("underruns") == 0, f"{ended.get('underruns')} underruns")

    def canvas_rgb(self, page):
        """The page's canvas as it shows now (top row first, RGB) and its size."""
        w, h, data = page.eval("""(() => {
            const w = presenter.canvas.width, h = presenter.canvas.height;
            const rgba = presenter.readBack();
            const rgb = new Uint8Array(w * h * 3);
            for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
              rgb[i] = rgba[j]; rgb[i + 1] = rgba[j + 1]; rgb[i + 2] = rgba[j + 2];
            }
            let s = "";
            for (let i = 0; i < rgb.length; i += 0x8000) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
            return [w, h, btoa(s)];
        })()""")
        return w, h, base64.b64decode(data)

    def wait_playing(self, page, timeout=60):
        return page.wait_for("presenter.timelineShown && presenter.framesShown > 3", timeout)

    def overlays(self):
        """Tab, F1 and F12 draw their text (the regular face) over the paused picture."""
        browser = self.open_page("size=640x480&detail=8&workers=2&start=30000")
        page = browser.page
        try:
            if not self.wait_playing(page):
                self.check("the overlays' run plays", False, "no frame of the timeline")
                return
            page.key("Space")
            time.sleep(1.0)
            w, h, paused = self.canvas_rgb(page)

            def changed_after(key, off=True):
                page.key(key)
                time.sleep(1.0)
                _, _, now = self.canvas_rgb(page)
                if off:
                    page.key(key)
                    time.sleep(0.6)
                return sum(1 for i in range(0, len(now), 3) if now[i:i + 3] != paused[i:i + 3]), now

            status, _ = changed_after("Tab")
            keys, _ = changed_after("F1")
            _, _, back = self.canvas_rgb(page)
            notice, shot = changed_after("F12", off=False)
            write_png_rgb(os.path.join(self.work, "overlay_f12.png"), w, h, shot)
            for name, pixels in (("Tab draws the status line", status), ("F1 draws the key list", keys),
                                 ("F12 draws its notice", notice)):
                self.check(name, pixels > 300, f"{pixels} of {w * h} pixels changed")
            self.check("Tab and F1 pressed again take their text away", back == paused,
                       "the picture is the paused one again" if back == paused else "it is not")
            download = self.wait_event("download", 10)
            self.check("F12 offers the frame as a PNG download", download is not None and download.get("size", 0) > 1000,
                       str(download))
            fonts = [line for line in self.printed().splitlines() if "font" in line.lower()]
            self.check("no font is missing", not fonts, "; ".join(fonts))
            page.key("Escape")
            self.wait_event("ended", 30)
        finally:
            browser.close()

    def anatomy_and_flight(self):
        """B draws the blocks, then the points, then nothing; C and a held W fly the camera off the
        path while the picture is paused, and C again lands it back on the path's pose."""
        browser = self.open_page("size=640x480&detail=2&workers=2&start=66000")
        page = browser.page
        try:
            if not self.wait_playing(page):
                self.check("the anatomy's run plays", False, "no frame of the timeline")
                return
            page.key("Space")
            time.sleep(1.0)
            w, h, paused = self.canvas_rgb(page)

            def now():
                time.sleep(1.0)
                return self.canvas_rgb(page)[2]

            def differing(a, b):
                return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])

            page.key("b")
            blocks = now()
            page.key("b")
            samples = now()
            page.key("b")
            off = now()
            write_png_rgb(os.path.join(self.work, "anatomy_blocks.png"), w, h, blocks)
            write_png_rgb(os.path.join(self.work, "anatomy_samples.png"), w, h, samples)
            self.check("B draws the blocks over the frame", differing(blocks, paused) > w * h // 4,
                       f"{differing(blocks, paused)} of {w * h} pixels changed")
            self.check("B again draws the traced points instead", differing(samples, blocks) > w * h // 4,
                       f"{differing(samples, blocks)} of {w * h} pixels differ from the blocks")
            self.check("a third B shows the frame as it was", off == paused, "the paused picture again" if off == paused
                       else f"{differing(off, paused)} pixels differ")

            page.key("c")
            page.key_down("w")
            time.sleep(1.5)
            page.key_up("w")
            flown = now()
            write_png_rgb(os.path.join(self.work, "free_camera.png"), w, h, flown)
            self.check("C and W fly the camera off the path", differing(flown, paused) > w * h // 10,
                       f"{differing(flown, paused)} of {w * h} pixels changed")
            page.key("c")
            time.sleep(2.0)
            landed = now()
            self.check("C again lands the camera on the path's pose", landed == paused,
                       "the paused picture again" if landed == paused else f"{differing(landed, paused)} pixels differ")
            page.key("Escape")
            self.wait_event("ended", 30)
        finally:
            browser.close()

    def hidden_tab(self):
        """Another tab brought to the front hides this one, as a viewer switching tabs does."""
        browser = self.open_page("size=320x240&detail=8&workers=1&flares=1&start=30000")
        page = browser.page
        try:
            if not self.wait_playing(page):
                self.check("the hidden-tab run plays", False, "no frame of the timeline")
                return
            time.sleep(2)
            other = browser.tab()
            other.front()
            hidden_state = page.wait_for("document.visibilityState === 'hidden' && document.visibilityState", 5)
            time.sleep(5)
            page.front()
            page.wait_for("document.visibilityState === 'visible'", 5)
            time.sleep(3)
            page.key("Escape")
            ended = self.wait_event("ended", 30)
            time.sleep(1)
        finally:
            browser.close()
        self.check("a tab behind another one is hidden", hidden_state == "hidden", str(hidden_state))
        # The first time hidden and the first time shown after it (closing the browser hides it again).
        shown_at = {}
        for e in sorted(self.events("hidden") + self.events("shown"), key=lambda e: e["seq"]):
            if e["event"] == "hidden" or "hidden" in shown_at:
                shown_at.setdefault(e["event"], e)
        frames = self.frames()
        if ended is None or len(shown_at) < 2 or not frames:
            self.check("the tab is hidden and shown again", False, f"ended {ended}, events {sorted(shown_at)}")
            return
        hidden, shown = shown_at["hidden"]["wall"], shown_at["shown"]["wall"]
        during = [f for f in frames if hidden + 200 < f[2] < shown]
        self.check("a hidden tab draws no frame", not during, f"{len(during)} frames while hidden")
        clock = [(e["played"], e.get("state")) for e in self.events("clock") if hidden + 300 < e["wall"] < shown]
        self.check("a hidden tab plays no music: the clock stands and the audio context is suspended",
                   len(clock) >= 2 and len({p for p, _ in clock}) == 1 and all(s == "suspended" for _, s in clock),
                   f"frames played and the context's state while hidden: {clock}")
        before = max((f[0] for f in frames if f[2] < hidden), default=None)
        after = min((f[0] for f in frames if f[2] > shown), default=None)
        self.check("shown again, the demo goes on from where it was",
                   before is not None and after is not None and 0 <= after - before <= 300,
                   f"last frame before at {before} ms, first after at {after} ms, "
                   f"{(shown - hidden) / 1000:.1f} s hidden")
        self.check("no underrun around the hidden time", ended.get("underruns") == 0,
                   f"{ended.get('underruns')} underruns")

    def fullscreen(self):
        """F at once, F again back; a fixed size larger than the window scaled down; F, Escape."""
        browser = self.open_page("size=1280x720&detail=8&workers=2&start=30000")
        page = browser.page
        try:
            if not self.wait_playing(page):
                self.check("the full-screen run plays", False, "no frame of the timeline")
                return
            box = page.eval("(() => { const r = presenter.canvas.getBoundingClientRect();"
                            " return [r.width, r.height, innerWidth, innerHeight]; })()")
            fits = box[0] <= box[2] + 0.5 and box[1] <= box[3] + 0.5 and abs(box[0] / box[1] - 1280 / 720) < 0.01
            self.check("a fixed 1280x720 larger than the window is scaled down to it, its shape kept", fits,
                       f"shown at {box[0]:.0f}x{box[1]:.0f} in a {box[2]}x{box[3]} window")
            scroll = page.eval("[document.documentElement.scrollWidth, document.documentElement.scrollHeight]")
            self.check("no scroll bar while it plays", scroll[0] <= box[2] and scroll[1] <= box[3], str(scroll))
            page.key("f")
            time.sleep(0.3)
            entered = page.eval("!!document.fullscreenElement")
            self.check("F enters full screen at once", entered, "full screen" if entered else "not full screen")
            page.key("f")
            time.sleep(0.3)
            left = page.eval("!document.fullscreenElement")
            self.check("F again leaves full screen", left)
            page.key("f")
            time.sleep(0.3)
            again = page.eval("!!document.fullscreenElement")
            # Escape in full screen is the browser's: it leaves full screen, and the demo plays on.
            page.key("Escape")
            time.sleep(0.5)
            out = page.eval("[!!document.fullscreenElement, !element('player').hidden, running]")
            self.check("F then Escape leaves full screen and the demo plays on", again and out == [False, True, True],
                       f"full screen before Escape {again}; after it full screen {out[0]}, playing {out[2]}")
            page.key("Escape")
            ended = self.wait_event("ended", 30)
            time.sleep(0.5)
            after = page.eval("[!!document.fullscreenElement, !element('end').hidden, element('endText').textContent]")
            self.check("Escape again ends the demo, and the page says so",
                       ended is not None and ended.get("escaped") and not after[0] and after[1],
                       f"full screen {after[0]}, end shown {after[1]}: {after[2]!r}")
        finally:
            browser.close()

    def bad_settings(self):
        """Every value the program refuses is said on the page, with the way back to the settings."""
        cases = ["workers=0", "workers=9", "workers=abc", "detail=3", "size=abc", "start=-5", "run=nope",
                 "size=7680x4320"]
        browser = self.browser()
        try:
            page = browser.tab()
            for case in cases + ["the form's Tracing workers field empty"]:
                self.server.events.clear()
                form = not case[0].isalpha() or "=" not in case
                if form:
                    page.navigate(f"{self.base}?report=1")
                    page.wait_for("ready", 60)
                    page.click("#settingsLink")
                    page.eval("element('workers').value = ''; true")
                    page.click("#start")
                else:
                    settings = {"size": "320x240", "detail": "8", "workers": "1"}
                    name, value = case.split("=", 1)
                    settings[name] = value
                    query = "&".join(f"{k}={v}" for k, v in settings.items())
                    page.navigate(f"{self.base}?report=1&autostart=1&{query}")
                ended = self.wait_event("ended", 60)
                time.sleep(0.3)
                shown = page.eval("[!element('end').hidden, element('endText').textContent,"
                                  " !element('endSettings').hidden]") if ended else [False, "", False]
                went_back = False
                if ended and shown[2]:
                    page.click("#endSettings")
                    went_back = page.wait_for("!element('settings').hidden", 5)
                said = shown[1] or ""
                good = (ended is not None and ended.get("code") == 2 and bool(ended.get("reason")) and shown[0] and
                        said == ended.get("reason") and went_back)
                if case == "size=7680x4320":
                    good = good and re.search(r"largest .* fits is \d+x\d+", said) is not None
                self.check(f"{case}: said on the page with the way back to the settings", good,
                           repr(said) if ended else "the page said nothing within 60 s")
        finally:
            browser.close()

    def context_loss(self):
        """A lost WebGL context (WEBGL_lose_context) is restored and the picture goes on (the page
        shown through WebGL, as where a graphics card draws it)."""
        browser = self.open_page("size=320x240&detail=8&workers=1&start=30000&present=webgl")
        page = browser.page
        try:
            if not self.wait_playing(page):
                self.check("the context-loss run plays", False, "no frame of the timeline")
                return
            page.eval("window.loser = presenter.gl.getExtension('WEBGL_lose_context'); loser.loseContext(); true")
            lost = page.wait_for("presenter.gl.isContextLost()", 5)
            time.sleep(1)
            page.eval("loser.restoreContext(); true")
            restored = self.wait_event("contextrestored", 10)
            shown_before = page.eval("presenter.framesShown")
            time.sleep(2)
            shown_after = page.eval("presenter.framesShown")
            _, _, rgb = self.canvas_rgb(page)
            lit = sum(1 for v in rgb if v > 16)
            page.key("Escape")
            ended = self.wait_event("ended", 30)
        finally:
            browser.close()
        self.check("the context is lost", bool(lost))
        self.check("the context is restored and the picture goes on",
                   restored is not None and restored.get("ok") and shown_after - shown_before > 20 and lit > 1000,
                   f"restored {restored is not None}, {shown_after - shown_before} frames shown in the 2 s after, "
                   f"{lit} lit channel values")
        self.check("the run after the loss ends normally", ended is not None and ended.get("code") == 0 and
                   not self.events("message"), f"{ended}; messages {self.events('message')}")

    def autostart_gesture(self):
        """autostart=1 where sound needs a click: the page asks for one, and the click plays."""
        browser = self.open_page("size=320x240&detail=8&workers=1&start=30000", autoplay=False)
        page = browser.page
        try:
            asked = self.wait_event("gesture", 20)
            note = page.eval("[!element('front').hidden, element('note').textContent]") if asked else None
            self.check("autostart=1 without a click asks for one instead of waiting", asked is not None and note[0],
                       repr(note[1]) if note else "nothing within 20 s")
            if asked is None:
                return
            page.click("#play")
            playing = self.wait_playing(page, 30)
            time.sleep(1.5)
            clock = page.eval("audio.counters()")
            self.check("the click plays it, with sound", bool(playing) and clock and clock["state"] == "running" and
                       clock["played"] > 0, str(clock))
            page.key("Escape")
            self.wait_event("ended", 30)
        finally:
            browser.close()

    def the_end(self):
        """The timeline's own end: audio closed, Play again, which plays again."""
        browser = self.open_page("size=320x240&detail=8&workers=1&start=305000")
        page = browser.page
        try:
            ended = self.wait_event("ended", 60)
            time.sleep(0.5)
            self.check("the demo ends by itself at the end of the timeline", ended is not None and
                       ended.get("code") == 0 and not ended.get("escaped"), str(ended))
            if ended is None:
                return
            self.check("the audio context is closed at the end", ended.get("audioState") == "closed",
                       str(ended.get("audioState")))
            self.check("the end page offers Play again", ended.get("again") and "over" in ended.get("status", ""),
                       ended.get("status", ""))
            self.shot(page, "end-page.png")
            shown = page.eval("presenter.framesShown")
            page.click("#again")
            again = self.wait_event("ended", 60, ended["seq"])
            self.check("Play again plays the demo again to its end", again is not None and again.get("code") == 0 and
                       page.eval("presenter.framesShown") > shown + 30,
                       f"{page.eval('presenter.framesShown') - shown} more frames; {again}")
        finally:
            browser.close()

    def front_page(self):
        """The poster with one play button; metadata; no scroll bar; nothing missing; settings kept."""
        self.server.errors.clear()
        browser = self.browser()
        try:
            page = browser.tab(f"{self.base}?report=1")
            ready = page.wait_for("ready", 60)
            poster = page.eval("new Promise((done) => { const i = new Image(); i.onload = () =>"
                               " done([i.naturalWidth, i.naturalHeight]); i.onerror = () => done(null);"
                               " i.src = 'poster.png'; })")
            background = page.eval("getComputedStyle(element('front')).backgroundImage")
            self.check("the poster is the page's picture before it plays",
                       poster == [1280, 720] and "poster.png" in background, f"{poster}, {background}")
            play = page.eval("(() => { const r = element('play').getBoundingClientRect();"
                             " return [r.width, !element('play').disabled]; })()")
            self.check("one big play button, ready once the demo is loaded", bool(ready) and play[0] >= 80 and play[1],
                       str(play))
            meta = page.eval("[...document.querySelectorAll('meta[property^=\"og:\"], meta[name=description],"
                             " link[rel=icon]')].map((e) => e.getAttribute('property') || e.getAttribute('name') ||"
                             " e.getAttribute('rel'))")
            wanted = {"og:title", "og:description", "og:image", "description", "icon"}
            self.check("sharing metadata (title, description, poster) and a favicon", wanted <= set(meta), str(meta))
            self.shot(page, "poster-page.png")

            def scroll():
                return page.eval("[document.documentElement.scrollWidth <= innerWidth &&"
                                 " document.documentElement.scrollHeight <= innerHeight,"
                                 " document.documentElement.scrollHeight, innerHeight]")

            front = scroll()
            page.click("#settingsLink")
            shown = page.wait_for("!element('settings').hidden", 5)
            form = scroll()
            self.check("no scroll bar on the poster page nor the settings", front[0] and form[0] and bool(shown),
                       f"poster {front}, settings {form}")
            self.shot(page, "settings-page.png")
            page.eval("element('detail').value = '4'; element('flares').checked = false;"
                      " element('setup').dispatchEvent(new Event('change')); true")
            page.navigate(f"{self.base}?report=1")
            page.wait_for("ready", 60)
            kept = page.eval("[element('detail').value, element('flares').checked]")
            self.check("the settings are remembered for the next visit", kept == ["4", False], str(kept))
            page.eval("localStorage.clear(); true")
            time.sleep(0.5)
        finally:
            browser.close()
        self.check("no file the page asks for is missing (favicon.ico included)", not self.server.errors,
                   str(self.server.errors))

    def loading_bar(self):
        """On a slow network the bar counts the bytes fetched."""
        browser = self.browser()
        try:
            page = browser.tab()
            page.slow_network(300_000)
            page.navigate(f"{self.base}?report=1")
            text = page.wait_for("(() => { const t = document.querySelector('#loading .text').textContent;"
                                 " return /Loading [1-9][0-9.]* of/.test(t) && t; })()", 30)
            self.shot(page, "loading-bar.png")
            expected = sum(os.path.getsize(os.path.join(self.site, f)) for f in ("quorvinal.wasm", "quorvinal.data"))
            match = re.search(r"Loading ([0-9.]+) of ([0-9.]+) MB", text or "")
            good = match is not None and 0 < float(match.group(1)) < float(match.group(2)) and \
                abs(float(match.group(2)) - expected / 1048576) < 0.15
            self.check("the loading bar counts the bytes fetched", good,
                       f"{text!r} (the files are {expected / 1048576:.1f} MB)")
            page.call("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                           "uploadThroughput": -1})
            ready = page.wait_for("ready && element('loading').hidden", 60)
            self.check("the bar goes once the demo is loaded", bool(ready))
        finally:
            browser.close()

    def phone(self):
        """A phone: the poster fits, a tap pauses and plays on, a swipe seeks, a full-screen button."""
        self.server.events.clear()
        browser = self.browser()
        try:
            page = browser.tab()
            page.phone()
            page.navigate(f"{self.base}?report=1")
            page.wait_for("ready", 60)
            self.shot(page, "phone-poster.png")
            page.navigate(f"{self.base}?report=1&autostart=1&size=fit&detail=8&workers=2&start=30000")
            if not self.wait_playing(page):
                self.check("the phone's run plays", False, "no frame of the timeline")
                return
            time.sleep(1)
            layout = """(() => { const c = presenter.canvas, r = c.getBoundingClientRect();
                return [c.width, c.height, Math.round(innerWidth * devicePixelRatio),
                        Math.round(innerHeight * devicePixelRatio), r.width, r.height, r.top, innerHeight]; })()"""
            w, h, screen_w, screen_h, box_w, box_h, top, window_h = page.eval(layout)
            # Not stretched: the picture's pixels have the shape of the box they are shown in.
            self.check("held upright, the phone shows the classic 4:3 picture across its width, between bars",
                       w == screen_w and abs(h - round(w * 3 / 4)) <= 1 and abs(w / h - box_w / box_h) < 0.01 and
                       abs(top - (window_h - box_h) / 2) <= 1,
                       f"{w}x{h} traced, shown at {box_w:.0f}x{box_h:.0f} from {top:.0f} px down a {screen_w}x{screen_h}"
                       " screen")
            button = page.eval("getComputedStyle(element('fullscreenButton')).display !== 'none'")
            self.check("on a phone the full-screen button is there", button)
            self.shot(page, "phone-playing.png")
            x, y = page.centre("#canvas")
            page.touch([(x, y)])
            time.sleep(0.5)
            paused = page.eval("audio.counters().held")
            page.touch([(x, y)])
            time.sleep(0.5)
            playing = page.eval("audio.counters().held")
            self.check("a tap pauses and a second one plays on", paused == 1 and playing == 0,
                       f"held {paused}, then {playing}")
            before = page.eval("presenter.lastTime")
            page.touch([(x - 100 + 25 * i, y) for i in range(9)])
            time.sleep(0.8)
            after = page.eval("presenter.lastTime")
            self.check("a swipe to the right goes on 5 s", 4500 <= after - before <= 6500,
                       f"from {before} ms to {after} ms")
            page.phone(width=844, height=390)  # turned on its side
            time.sleep(1.5)
            w, h, screen_w, screen_h, box_w, box_h, top, window_h = page.eval(layout)
            self.check("turned on its side, the picture fills the phone's screen at its pixel size",
                       (w, h) == (screen_w, screen_h) and abs(w / h - box_w / box_h) < 0.01,
                       f"{w}x{h} traced, shown at {box_w:.0f}x{box_h:.0f} on a {screen_w}x{screen_h} screen")
            self.shot(page, "phone-turned.png")
            page.key("Escape")
            self.wait_event("ended", 30)
        finally:
            browser.close()

    def video_link(self):
        """The poster page links to the video capture when the site ships one, and the browser plays
        it; a site with none has no link."""
        browser = self.browser()
        try:
            page = browser.tab(f"{self.base}?report=1")
            page.wait_for("ready", 60)
            shipped = [f for f in os.listdir(self.site) if f.startswith("quorvinal.") and
                       f.rsplit(".", 1)[1] in ("mp4", "mkv", "webm")]
            link = page.eval("element('video') && element('video').getAttribute('href')")
            self.check("a site without a video has no video link", shipped or link is None, f"link to {link}")
        finally:
            browser.close()
        if not self.video_site:
            self.check("a site with a video links to it", False, "no --video-site to check (scripts/web.sh --test "
                       "configures one)")
            return
        # The page built above with the video site's index.html and video beside it.
        folder = tempfile.mkdtemp(prefix="site-with-video-", dir=self.work)
        for name in os.listdir(self.site):
            if name != "index.html":
                os.symlink(os.path.abspath(os.path.join(self.site, name)), os.path.join(folder, name))
        for name in os.listdir(self.video_site):
            if name == "index.html" or name.startswith("quorvinal."):
                target = os.path.join(folder, name)
                if os.path.lexists(target):
                    os.unlink(target)
                os.symlink(os.path.abspath(os.path.join(self.video_site, name)), target)
        server = web_server.make_server(folder)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        browser = self.browser()
        try:
            page = browser.tab(f"http://127.0.0.1:{server.server_port}/index.html")
            page.wait_for("ready", 60)
            link = page.eval("(() => { const a = element('video'); if (!a) return null;"
                             " const r = a.getBoundingClientRect();"
                             " return [a.getAttribute('href'), a.textContent, r.width > 0 && r.height > 0]; })()")
            self.check("a site with a video links to it from the poster page", bool(link) and link[2],
                       str(link))
            if not link:
                return
            played = page.eval("""new Promise((done) => {
                const v = document.createElement('video');
                v.muted = true;
                v.onloadeddata = () => v.play().then(() => setTimeout(() => done(['playing', v.duration,
                    v.videoWidth, v.videoHeight, v.currentTime]), 300), (e) => done(['refused', String(e)]));
                v.onerror = () => done(['error', v.error && v.error.message]);
                v.src = %s;
            })""" % json.dumps(link[0]), timeout=30)
            self.check("the browser plays the linked video (a second of the demo, 320x240)",
                       bool(played) and played[0] == "playing" and abs(played[1] - 1.0) < 0.2 and
                       played[2:4] == [320, 240] and played[4] > 0, str(played))
        finally:
            browser.close()
            server.shutdown()
            server.server_close()

    def offline(self):
        """A second visit with the server gone starts from the service worker's copy."""
        server = web_server.make_server(self.site)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f"http://127.0.0.1:{server.server_port}/index.html?size=320x240&detail=8&workers=1&start=30000"
        browser = self.browser()
        try:
            page = browser.tab(url)
            page.wait_for("ready", 60)
            kept = page.wait_for("navigator.serviceWorker.ready.then(() => caches.open('quorvinal'))"
                                 ".then((c) => c.keys()).then((k) => k.length >= 10 && k.length)", 30)
            self.check("the service worker keeps the page's files", bool(kept), f"{kept} files kept")
            server.shutdown()
            server.server_close()
            page.navigate(url)
            ready = page.wait_for("ready", 60)
            isolated = page.eval("crossOriginIsolated") if ready else None
            self.check("with the server gone the page loads again, cross-origin isolated", bool(ready) and isolated,
                       f"ready {ready}, isolated {isolated}")
            if ready:
                page.click("#play")
                playing = self.wait_playing(page, 30)
                self.check("and plays", bool(playing))
        finally:
            browser.close()

    def playback(self, size, workers, cpus, detail=2):
        """The whole demo played as a viewer sees it, in a window of the picture's size, with the
        browser on `cpus`; the program's frame-time table per section at the end (--stats)."""
        width, height = (int(v) for v in size.split("x"))
        browser = self.open_page(f"size={size}&detail={detail}&workers={workers}&flares=1&stats=1",
                                 window=(width, height), cpus=cpus)
        try:
            ended = self.server.events.wait(lambda e: e.get("event") == "ended", 420)
            time.sleep(1)
            print(self.printed(), flush=True)
            self.check(f"playback at {size}, {workers} workers on processors {cpus}",
                       ended is not None and ended.get("code") == 0, str(ended))
        finally:
            browser.close()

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
    parser.add_argument("--video-site", default=None,
                        help="the page configured with a video (scripts/web.sh --test makes one), for video_link")
    parser.add_argument("--playback", default=None, metavar="WxH,WORKERS,CPUS",
                        help="plays the whole demo at that size with that many workers, the browser pinned to the "
                             "processors CPUS (taskset's list, e.g. 4-7), and prints the frame times per section")
    parser.add_argument("--shots", default=None, help="where the screenshots go (default: the work folder)")
    parser.add_argument("--only", default=None, help="the checks to run, by name, separated by commas")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="quorvinal-web-checks-")
    shots = args.shots or work
    os.makedirs(shots, exist_ok=True)
    checks = Checks(args.site, args.native_build or os.path.join(args.root, "build"), work, shots, args.video_site)
    started = time.time()
    try:
        if args.benchmark:
            checks.benchmark()
        elif args.playback:
            size, workers, cpus = args.playback.split(",", 2)
            checks.playback(size, int(workers), cpus)
        else:
            everything = ["stills", "demo", "keys", "overlays", "anatomy_and_flight", "hidden_tab", "fullscreen", "bad_settings",
                          "context_loss", "autostart_gesture", "the_end", "front_page", "loading_bar", "phone",
                          "video_link", "offline"]
            for name in args.only.split(",") if args.only else everything:
                try:
                    getattr(checks, name)()
                except (devtools_pipe.ProtocolError, OSError, KeyError, TypeError, ValueError) as error:
                    # A page that does not answer as expected fails its check; the others go on.
                    checks.check(f"{name} ran to its end", False, f"{type(error).__name__}: {error}")
    finally:
        checks.server.shutdown()
    print(f"browser checks done in {time.time() - started:.0f} s (frames and Chromium's log in {work})")
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
