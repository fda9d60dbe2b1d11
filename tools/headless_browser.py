#!/usr/bin/env python3
"""Headless Chromium (Debian's `chromium`) driven through the DevTools
protocol over a pipe (--remote-debugging-pipe: commands on descriptor 3,
answers and events on 4, each message ended by a NUL), with the network
switched off. Used by the view's browser test, its screenshots and its
load-time benchmark.

    with Browser(width=1200, height=800) as b:
        b.open("/path/page.html")           # waits until the page has drawn
        b.evaluate("document.title")
        png = b.screenshot()                # the PNG's bytes
        b.problems                          # console errors, exceptions, requests
"""
import base64
import json
import os
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

# Software WebGL: the headless browser has no GPU (--disable-gpu), and the
# SwiftShader fallback is only taken when asked for.
FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--disable-default-apps", "--disable-extensions",
         "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--hide-scrollbars", "--mute-audio"]


def chromium_path():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, width=1200, height=800, timeout=60):
        self.width, self.height, self.timeout = width, height, timeout
        self.problems = []  # console errors, exceptions and network requests, as text
        self._next = 0
        self._events = []

    def __enter__(self):
        path = chromium_path()
        if path is None:
            raise BrowserError("chromium is not installed")
        self._profile = tempfile.mkdtemp(prefix="kovalen-chromium-")
        self._log = open(os.path.join(self._profile, "stderr.log"), "wb")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        flags = FLAGS + [f"--user-data-dir={self._profile}", f"--window-size={self.width},{self.height}",
                         "--remote-debugging-pipe"]
        # The sandbox cannot start as root; for anyone else it stays.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")

        def descriptors():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        # Python opens its descriptors close-on-exec, so only 3 and 4 (made by
        # dup2, which clears that flag) reach the browser.
        self._process = subprocess.Popen([path] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=self._log, close_fds=False,
                                         preexec_fn=descriptors)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        try:
            targets = self.call("Target.getTargets")["targetInfos"]
            page = next(t for t in targets if t["type"] == "page")
            self._session = self.call("Target.attachToTarget", {"targetId": page["targetId"], "flatten": True})["sessionId"]
            for domain in ("Runtime", "Log", "Network", "Page"):
                self.call(domain + ".enable", session=True)
            self.call("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": 0,
                                                           "uploadThroughput": 0}, session=True)
            self.call("Emulation.setDeviceMetricsOverride", {"width": self.width, "height": self.height,
                                                             "deviceScaleFactor": 1, "mobile": False}, session=True)
        except Exception:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        try:
            self._send({"id": self._take_id(), "method": "Browser.close"})
        except OSError:
            pass
        try:
            self._process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        self._log.close()
        shutil.rmtree(self._profile, ignore_errors=True)

    # --- The protocol ----------------------------------------------------
    def _take_id(self):
        self._next += 1
        return self._next

    def _send(self, message):
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")

    def _receive(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise BrowserError("the browser did not answer in time")
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                with open(os.path.join(self._profile, "stderr.log"), "rb") as log:
                    tail = log.read()[-2000:].decode(errors="replace")
                raise BrowserError("the browser ended: " + tail)
            self._buffer += chunk
        text, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(text)

    def _note(self, event):
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.exceptionThrown":
            d = params["exceptionDetails"]
            self.problems.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
        elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
            self.problems.append("console error: " + " ".join(str(a.get("value", a.get("description", "")))
                                                             for a in params["args"]))
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.problems.append("log error: " + params["entry"]["text"])
        elif method == "Network.requestWillBeSent":
            url = params["request"]["url"]
            if not url.startswith(("file:", "data:", "blob:", "about:")):
                self.problems.append("network request: " + url)
        self._events.append(event)

    def call(self, method, params=None, session=False):
        message = {"id": self._take_id(), "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self._session
        self._send(message)
        deadline = time.monotonic() + self.timeout
        while True:
            answer = self._receive(deadline)
            if answer.get("id") == message["id"]:
                if "error" in answer:
                    raise BrowserError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self._note(answer)

    def wait_for_event(self, method, timeout=None):
        deadline = time.monotonic() + (timeout or self.timeout)
        for i, e in enumerate(self._events):
            if e.get("method") == method:
                return self._events.pop(i)
        while True:
            event = self._receive(deadline)
            self._note(event)
            if event.get("method") == method:
                return event

    # --- What a test does ---------------------------------------------------
    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, session=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def open(self, path, drawn_timeout=None):
        """Opens the page and waits until it has drawn (the body's
        data-rendered attribute set); returns the seconds from the start of
        navigation to then."""
        start = time.monotonic()
        self.call("Page.navigate", {"url": "file://" + os.path.abspath(path)}, session=True)
        self.wait_for_event("Page.loadEventFired", drawn_timeout)
        deadline = start + (drawn_timeout or self.timeout)
        while not self.evaluate("document.body && document.body.getAttribute('data-rendered')"):
            if time.monotonic() > deadline:
                raise BrowserError("the page did not draw")
            time.sleep(0.01)
        return time.monotonic() - start

    def screenshot(self):
        # An animation frame first, so that the last drawing is on the screen.
        self.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
        return base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"}, session=True)["data"])


def png_pixels(png):
    """The (width, height, rows) of an 8-bit RGB or RGBA PNG, each row a list
    of (r, g, b) tuples: enough of PNG for the browser's screenshots."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, data, width = 8, b"", 0
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("only 8-bit RGB or RGBA, not interlaced")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - channels] if x >= channels else 0
            up = previous[x]
            corner = previous[x - channels] if x >= channels else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(row[i:i + 3]) for i in range(0, stride, channels)])
        previous = row
    return width, height, rows
