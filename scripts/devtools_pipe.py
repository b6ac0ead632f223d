#!/usr/bin/env python3
"""Headless Chromium driven through the DevTools protocol over a pipe (--remote-debugging-pipe:
JSON messages ended by a NUL byte on file descriptors 3 and 4), for the browser checks
(scripts/web_checks.py): tabs opened and brought to the front as a viewer does, keys, clicks
and touches the page takes as the viewer's own (a full-screen request or sound needs them),
scripts evaluated in the page, screenshots, a phone's screen and a slow network."""

import base64
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

# Keys as the protocol's key events name them: (key, code, Windows key code).
KEYS = {
    " ": (" ", "Space", 32), "Space": (" ", "Space", 32), "Escape": ("Escape", "Escape", 27),
    "Tab": ("Tab", "Tab", 9), "F1": ("F1", "F1", 112), "F12": ("F12", "F12", 123), "f": ("f", "KeyF", 70),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37), "ArrowRight": ("ArrowRight", "ArrowRight", 39),
    "Home": ("Home", "Home", 36), "PageDown": ("PageDown", "PageDown", 34), "PageUp": ("PageUp", "PageUp", 33),
    "b": ("b", "KeyB", 66), "c": ("c", "KeyC", 67), "w": ("w", "KeyW", 87), "d": ("d", "KeyD", 68),
}


class ProtocolError(RuntimeError):
    pass


def processor_list(text):
    """taskset's list of processors ("4-7", "0,2,8-9") as a set."""
    chosen = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        chosen.update(range(int(first), int(last or first) + 1))
    return chosen


def process_tree(root):
    """The process root and all its descendants."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                pass
    tree, grown = {root}, True
    while grown:
        grown = False
        for pid, parent in parents.items():
            if parent in tree and pid not in tree:
                tree.add(pid)
                grown = True
    return tree


class Browser:
    """One headless Chromium with its own profile, ended with its process group by close(). Its
    graphics are those of a machine without a graphics card: WebGL drawn by SwiftShader on the
    processor, the page composited on the processor. Every thread of it stays on the processors
    it was started on (cpus, else this process's own): SwiftShader sets its drawing threads'
    affinity itself, to the first processors of the machine, as many as it was given, so they
    are put back whenever they stray."""

    def __init__(self, log, window=(800, 600), autoplay=True, cpus=None):
        self.profile = tempfile.mkdtemp(prefix="quorvinal-chromium-")
        command = [shutil.which("chromium") or "/usr/bin/chromium", "--headless=new", "--no-sandbox",
                   "--no-first-run", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                   "--disable-gpu-compositing",
                   "--remote-debugging-pipe", f"--window-size={window[0]},{window[1]}",
                   f"--user-data-dir={self.profile}", "about:blank"]
        if autoplay:
            command.insert(1, "--autoplay-policy=no-user-gesture-required")
        if cpus:
            command = ["taskset", "-c", cpus] + command
        to_browser, from_browser = os.pipe(), os.pipe()

        def descriptors():
            # The browser reads commands on 3 and writes answers on 4.
            read, write = os.dup(to_browser[0]), os.dup(from_browser[1])
            os.dup2(read, 3)
            os.dup2(write, 4)

        self.process = subprocess.Popen(command, stdout=log, stderr=log, preexec_fn=descriptors, close_fds=False,
                                        start_new_session=True)
        os.close(to_browser[0])
        os.close(from_browser[1])
        self._out = os.fdopen(to_browser[1], "wb", buffering=0)
        self._in = os.fdopen(from_browser[0], "rb", buffering=0)
        self._next = 0
        self._answers = {}
        self._events = []
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)
        threading.Thread(target=self._read, daemon=True).start()
        self._processors = processor_list(cpus) if cpus else os.sched_getaffinity(0)
        threading.Thread(target=self._keep_processors, daemon=True).start()

    def _keep_processors(self):
        while self.process.poll() is None:
            for pid in process_tree(self.process.pid):
                try:
                    threads = os.listdir(f"/proc/{pid}/task")
                except OSError:
                    continue
                for tid in threads:
                    try:
                        if os.sched_getaffinity(int(tid)) != self._processors:
                            os.sched_setaffinity(int(tid), self._processors)
                    except OSError:
                        pass  # the thread has ended
            time.sleep(0.2)

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = self._in.read(1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._changed:
                    self._answers[None] = True  # the browser has gone
                    self._changed.notify_all()
                return
            pending += chunk
            while b"\0" in pending:
                message, pending = pending.split(b"\0", 1)
                answer = json.loads(message)
                with self._changed:
                    if "id" in answer:
                        self._answers[answer["id"]] = answer
                    else:
                        self._events.append(answer)
                    self._changed.notify_all()

    def send(self, method, params=None, session=None, timeout=60):
        with self._lock:
            self._next += 1
            number = self._next
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self._out.write(json.dumps(message).encode() + b"\0")
        with self._changed:
            self._changed.wait_for(lambda: number in self._answers or None in self._answers, timeout)
            answer = self._answers.pop(number, None)
        if answer is None:
            raise ProtocolError(f"{method}: no answer from the browser")
        if "error" in answer:
            raise ProtocolError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def tab(self, url="about:blank"):
        """A new tab, brought to the front."""
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        tab = Tab(self, target, session)
        tab.call("Page.enable")
        tab.call("Runtime.enable")
        if url != "about:blank":
            tab.navigate(url)
        return tab

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("Browser.close", timeout=5)
                self.process.wait(5)
            except (ProtocolError, OSError, subprocess.TimeoutExpired):
                pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Tab:
    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session

    def call(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def navigate(self, url):
        self.call("Page.navigate", {"url": url})

    def front(self):
        """Brings this tab to the front, as a viewer choosing it does (the others are hidden)."""
        self.browser.send("Target.activateTarget", {"targetId": self.target})

    def eval(self, expression, timeout=60):
        """The value of a script in the page (promises awaited)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True, "userGesture": False}, timeout)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression[:60]}: {result['exceptionDetails'].get('text')} "
                                f"{result['exceptionDetails'].get('exception', {}).get('description', '')}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout):
        """Polls a script until it is true; its last value."""
        until = time.time() + timeout
        value = None
        while time.time() < until:
            try:
                value = self.eval(expression)
            except ProtocolError:
                value = None
            if value:
                return value
            time.sleep(0.1)
        return value

    def key(self, name):
        self.key_down(name)
        self.key_up(name)

    def key_down(self, name):
        key, code, number = KEYS[name]
        common = {"key": key, "code": code, "windowsVirtualKeyCode": number, "nativeVirtualKeyCode": number}
        text = {"text": key} if len(key) == 1 else {}
        self.call("Input.dispatchKeyEvent", {"type": "keyDown", **common, **text})

    def key_up(self, name):
        key, code, number = KEYS[name]
        common = {"key": key, "code": code, "windowsVirtualKeyCode": number, "nativeVirtualKeyCode": number}
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", **common})

    def centre(self, selector):
        box = self.eval(f"(() => {{ const e = document.querySelector({json.dumps(selector)}); if (!e) return null;"
                        " const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2,"
                        " r.width, r.height]; })()")
        if not box or box[2] == 0:
            raise ProtocolError(f"{selector} is not on the page")
        return box[0], box[1]

    def click(self, selector):
        x, y = self.centre(selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def touch(self, points):
        """One finger along the points [(x, y), ...] from touching down to lifting off."""
        self.call("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": points[0][0],
                                                                                      "y": points[0][1]}]})
        for x, y in points[1:]:
            time.sleep(0.02)
            self.call("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [{"x": x, "y": y}]})
        self.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def phone(self, width=390, height=844, scale=3):
        """A phone's screen: its size, pixel density and touch."""
        self.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                         "deviceScaleFactor": scale, "mobile": True})
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def slow_network(self, bytes_per_second):
        self.call("Network.enable")
        self.call("Network.emulateNetworkConditions", {"offline": False, "latency": 20,
                                                       "downloadThroughput": bytes_per_second,
                                                       "uploadThroughput": bytes_per_second})

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path
