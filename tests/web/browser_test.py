#!/usr/bin/env python3
"""The browser version in a headless Chromium, served from 127.0.0.1.

Usage: browser_test.py WEB_DIR NATIVE_VEMRA [SHOT_DIR]

WEB_DIR is the folder tools/web.sh built, NATIVE_VEMRA the desktop program
(the same input script must save the same bytes).  SHOT_DIR, when given,
receives screenshots of the page (two window sizes, the help, a loaded
picture).  Prints one line per check and "N passed, N failed" at the end;
the exit status is 1 when a check failed."""

import base64
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cdp  # noqa: E402

TITLE = "Vemra"  # the window title after the file name and " - "


class Site(http.server.SimpleHTTPRequestHandler):
    """The built folder, and input scripts under /scripts/ (from this
    folder, or the folder a benchmark names)."""

    script_folders = [HERE]

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0]
        if clean.startswith("/scripts/"):
            for folder in self.script_folders:
                candidate = os.path.join(folder, os.path.basename(clean))
                if os.path.exists(candidate):
                    return candidate
        return super().translate_path(path)

    def log_message(self, *args):
        pass


def Serve(folder, script_folders=None):
    if script_folders:
        Site.script_folders = script_folders
    handler = lambda *a, **k: Site(*a, directory=folder, **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def Png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def Indexed_png(width, height, palette, pixel):
    """An 8-bit indexed PNG; pixel(x, y) gives each index."""
    rows = b"".join(b"\0" + bytes(pixel(x, y) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + Png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
            + Png_chunk(b"PLTE", b"".join(bytes(c) for c in palette))
            + Png_chunk(b"IDAT", zlib.compress(rows)) + Png_chunk(b"IEND", b""))


def Native_home(native, scratch):
    """A program directory of its own for the desktop program (its data
    files and fresh settings) under scratch: (directory, program)."""
    home = tempfile.mkdtemp(dir=scratch)
    source = os.path.dirname(os.path.abspath(native))
    shutil.copy(native, home)
    shutil.copytree(os.path.join(source, "Skin"), os.path.join(home, "Skin"))
    shutil.copy(os.path.join(source, "Vmr2Keyboard.ini"), home)
    return home, os.path.join(home, os.path.basename(native))


# Counts the canvas's frames and when the first one came, from the page's
# very start.
FRAME_PROBE = """
(function () {
  var put = CanvasRenderingContext2D.prototype.putImageData;
  window.vemraFrames = 0;
  CanvasRenderingContext2D.prototype.putImageData = function () {
    if (!window.vemraFrames++) window.vemraFirstFrame = performance.now();
    return put.apply(this, arguments);
  };
})();
"""

# The canvas's pixels as a list of [r, g, b] at given points.
PIXELS = """
(function (points) {
  var c = Module.canvas, g = c.getContext('2d');
  return points.map(function (p) { var d = g.getImageData(p[0], p[1], 1, 1).data; return [d[0], d[1], d[2]]; });
})(%s)
"""


class Run:
    def __init__(self, web_dir, native, shots):
        self.web_dir = web_dir
        self.native = native
        self.shots = shots
        self.passed = 0
        self.failed = 0
        self.scratch = tempfile.mkdtemp(prefix="vemra-web-test-")
        self.downloads = os.path.join(self.scratch, "downloads")
        os.makedirs(self.downloads)
        self.server = Serve(web_dir)
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.browser = cdp.Browser()
        self.browser.send("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.downloads,
                                                          "eventsEnabled": True})
        self.page = self.browser.new_page(1000, 800)
        self.page.send("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_PROBE})

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"ok    {name}")
        else:
            self.failed += 1
            print(f"FAIL  {name}{': ' + detail if detail else ''}")
        sys.stdout.flush()

    def shot(self, name):
        if self.shots:
            self.page.screenshot(os.path.join(self.shots, name))

    def open(self, query=""):
        self.page.navigate(self.base + "index.html" + query)
        self.page.wait_for("window.vemraFrames > 0 && document.title.indexOf(' - %s') >= 0" % TITLE, 60)

    def ended(self, timeout=120):
        return self.page.wait_for("document.getElementById('ended').style.display === 'flex'", timeout)

    def pixels(self, points):
        return self.page.evaluate(PIXELS % points)

    def screen(self):
        """The canvas's pixels, RGB rows."""
        data = self.page.evaluate("""(function () {
            var c = Module.canvas, d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            var out = new Uint8Array(d.length / 4 * 3);
            for (var i = 0, j = 0; i < d.length; i += 4) { out[j++] = d[i]; out[j++] = d[i + 1]; out[j++] = d[i + 2]; }
            var text = '';
            for (var k = 0; k < out.length; k += 8192) text += String.fromCharCode.apply(null, out.subarray(k, k + 8192));
            return btoa(text); })()""")
        return base64.b64decode(data)

    def native_run(self, script):
        """Runs the desktop program on a script in a program directory of its
        own (fresh settings), returning that directory."""
        home, program = Native_home(self.native, self.scratch)
        subprocess.run([program, "--script", script], cwd=home, check=True, timeout=120,
                       stdout=subprocess.DEVNULL)
        return home

    # ------------------------------------------------------------ checks
    def start_screen(self):
        self.open()
        # The opening message comes with the first frames.
        try:
            self.page.wait_for("(%s)[0][0] > 0" % (PIXELS % "[[320, 240]]"), 10)
        except TimeoutError:
            pass
        canvas = self.page.evaluate("[Module.canvas.width, Module.canvas.height, Module.canvas.style.width]")
        self.check("the page shows the 640 x 480 screen at scale 1 in a 1000 x 800 window",
                   canvas == [640, 480, "640px"], str(canvas))
        # The whole screen as the desktop program shows it at its start.
        home = self.native_run(os.path.join(HERE, "start.txt"))
        with open(os.path.join(home, "start.ppm"), "rb") as f:
            ppm = f.read()
        expected = ppm[len(b"P6\n640 480\n255\n"):]
        got = b""
        deadline = time.time() + 10
        while got != expected and time.time() < deadline:
            got = self.screen()
            time.sleep(0.1)
        differ = sum(1 for i in range(0, min(len(got), len(expected)), 3) if got[i:i + 3] != expected[i:i + 3])
        self.check("the start screen (the menu bar and the opening message) is the desktop program's",
                   got == expected, f"{differ} pixels differ")
        self.shot("start-1000x800.png")

    def draw_and_save(self):
        native_home = self.native_run(os.path.join(HERE, "draw.txt"))
        expected = open(os.path.join(native_home, "Untitled.png"), "rb").read()
        self.open("?script=/scripts/draw.txt")
        done = self.browser.wait_event("Browser.downloadProgress", timeout=120,
                                       where=lambda p: p.get("state") == "completed")
        self.ended()
        path = os.path.join(self.downloads, "Untitled.png")
        got = open(path, "rb").read() if os.path.exists(path) else b""
        self.check("a script that draws and saves downloads the same bytes as the desktop program saves",
                   got == expected and len(got) > 0, f"{len(got)} bytes against {len(expected)} ({done})")
        self.check("after Quit the page offers to start again",
                   self.page.evaluate("document.getElementById('again').textContent") == "Start again")

    def text_font(self):
        # The preview of an anti-aliased TrueType text shows shades between
        # ink and paper, which the built-in 8 x 8 font never does.
        self.open("?script=/scripts/text.txt")
        region = [[x, y] for x in range(176, 240) for y in range(250, 262)]
        colours = 0
        deadline = time.time() + 20
        while colours <= 2 and time.time() < deadline:
            colours = len(set(tuple(c) for c in self.pixels(region)))
            time.sleep(0.2)
        self.shot("text-1000x800.png")
        served = self.page.evaluate("fetch('fonts/DejaVu-LICENSE.txt').then(function (r) { return r.ok; })")
        self.check("the text tool renders the bundled DejaVu Sans, whose licence the site serves",
                   colours > 2 and served, f"{colours} colours in the preview")
        self.ended()

    def settings_survive_reload(self):
        self.open("?script=/scripts/settings.txt")
        self.ended()
        self.page.wait_for("Module.vemraStoring() === 0")
        self.open()
        ini = self.page.evaluate("""(function () {
            try { return FS.readFile('/vemra/VMR2.INI', {encoding: 'utf8'}); } catch (e) { return ''; } })()""")
        self.check("a setting changed and saved survives a reload", "Backup=yes" in ini,
                   [line for line in ini.splitlines() if line.startswith("Backup")].__str__())

    def keys_reach_program(self):
        # Recorded after the program's own handlers: did the browser's
        # default action stay away?
        self.page.evaluate("""window.vemraKeys = [];
          window.addEventListener('keydown', function (e) { window.vemraKeys.push([e.key, e.defaultPrevented]); });""")
        before = self.pixels([[320, 240], [100, 100]])
        self.page.key("F1", "F1", 112)
        time.sleep(0.5)
        self.shot("help-1000x800.png")
        after = self.pixels([[320, 240], [100, 100]])
        self.check("F1 opens the program's help", before != after, f"{before} -> {after}")
        self.page.key("Escape", "Escape", 27)
        time.sleep(0.3)
        for key, code, number, modifiers in (("s", "KeyS", 83, 2), ("o", "KeyO", 79, 2), ("z", "KeyZ", 90, 2),
                                              ("Tab", "Tab", 9, 0), ("Backspace", "Backspace", 8, 0),
                                              ("f", "KeyF", 70, 1)):
            self.page.key(key, code, number, modifiers)
            time.sleep(0.2)
            self.page.key("Escape", "Escape", 27)
            time.sleep(0.2)
        keys = self.page.evaluate("window.vemraKeys")
        taken = {k: prevented for k, prevented in keys}
        wanted = ["F1", "s", "o", "z", "Tab", "Backspace", "f"]
        self.check("F1, Ctrl+S, Ctrl+O, Ctrl+Z, Tab, Backspace and Alt+F are kept from the browser",
                   all(taken.get(k) for k in wanted), str(keys))

    def picker_opens(self):
        self.page.key("Enter", "Enter", 13, text="\r")  # the opening message
        time.sleep(0.3)
        picture = os.path.join(self.scratch, "stripes.png")
        palette = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (168, 168, 168),
                   (108, 108, 108)] + [(9, 9, 9)] * 249
        with open(picture, "wb") as f:
            f.write(Indexed_png(64, 48, palette, lambda x, y: 1 + (x // 8) % 3))
        # A click on "Open…" opens the browser's file chooser, which is
        # answered with the picture.
        self.page.send("Page.setInterceptFileChooserDialog", {"enabled": True})
        box = self.page.evaluate("""(function () { var r = document.getElementById('open').getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2]; })()""")
        self.page.mouse("mouseMoved", box[0], box[1])
        self.page.mouse("mousePressed", box[0], box[1], "left", 1)
        self.page.mouse("mouseReleased", box[0], box[1], "left", 0)
        chooser = self.page.wait_event("Page.fileChooserOpened", 10)
        self.page.send("DOM.setFileInputFiles", {"files": [picture], "backendNodeId": chooser["backendNodeId"]})
        self.page.send("Page.setInterceptFileChooserDialog", {"enabled": False})
        try:
            self.page.wait_for("document.title === 'stripes.png - %s'" % TITLE, 30)
        except TimeoutError:
            pass
        time.sleep(0.3)
        title = self.page.evaluate("document.title")
        colours = self.pixels([[3, 3], [11, 3], [19, 3]])
        self.check("\"Open…\" offers the browser's file picker, and the file given there opens", title == "stripes.png - " + TITLE
                   and colours == [[255, 0, 0], [0, 255, 0], [0, 0, 255]], f"{title} {colours}")
        listed = self.page.evaluate("FS.readdir('/').filter(function (n) { return n[0] !== '.'; })")
        self.check("the pictures folder holds the opened file and the top lists only it",
                   listed == ["pictures"] and self.page.evaluate("FS.readdir('/pictures').indexOf('stripes.png') >= 0"),
                   str(listed))
        self.shot("loaded-1000x800.png")

        # Saved again over itself with the Backup setting on (from the
        # settings check): the picture downloads, its backup stays behind.
        self.page.send("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "Shift", "code": "ShiftLeft",
                                                  "windowsVirtualKeyCode": 16, "modifiers": 8})
        self.page.key("S", "KeyS", 83, 8, text="S")
        self.page.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Shift", "code": "ShiftLeft",
                                                  "windowsVirtualKeyCode": 16, "modifiers": 0})
        time.sleep(0.3)
        self.page.key("y", "KeyY", 89, text="y")  # "Erase old file ?"
        try:
            self.browser.wait_event("Browser.downloadProgress", timeout=30,
                                    where=lambda p: p.get("state") == "completed")
        except TimeoutError:
            pass
        time.sleep(0.5)
        downloads = sorted(os.listdir(self.downloads))
        kept = self.page.evaluate("FS.readdir('/pictures').filter(function (n) { return n[0] !== '.'; }).sort()")
        self.check("a save over a file downloads only the picture; its backup stays in the folder",
                   downloads == ["Untitled.png", "stripes.png"] and kept == ["stripes.bak", "stripes.png"]
                   and open(os.path.join(self.downloads, "stripes.png"), "rb").read()[:8] == b"\x89PNG\r\n\x1a\n",
                   f"downloads {downloads}, folder {kept}")

        # A file dropped on the page opens the same way.
        dropped = os.path.join(self.scratch, "dropped.png")
        with open(dropped, "wb") as f:
            f.write(Indexed_png(32, 32, palette, lambda x, y: 3))
        for kind in ("dragEnter", "dragOver", "drop"):
            self.page.send("Input.dispatchDragEvent", {"type": kind, "x": 500, "y": 400, "data": {
                "items": [], "files": [dropped], "dragOperationsMask": 1}})
        try:
            self.page.wait_for("document.title === 'dropped.png - %s'" % TITLE, 30)
        except TimeoutError:
            pass
        time.sleep(0.3)
        title = self.page.evaluate("document.title")
        self.check("a file dropped on the page opens", title == "dropped.png - " + TITLE
                   and self.pixels([[5, 5]]) == [[0, 0, 255]], title)

    def full_screen(self):
        # Headless Chromium has no full screen: the request is recorded and
        # refused, and the program goes back to its window.
        self.page.evaluate("""window.vemraAsked = 0;
          document.documentElement.requestFullscreen = function () {
            window.vemraAsked++; return Promise.reject(new Error('no full screen here')); };""")
        # Twice: after the refusal the program is back in its window, so
        # the second Alt+Enter asks again.
        for _ in range(2):
            self.page.send("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "Alt", "code": "AltLeft",
                                                      "windowsVirtualKeyCode": 18, "modifiers": 1})
            self.page.key("Enter", "Enter", 13, 1, text="\r")
            self.page.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Alt", "code": "AltLeft",
                                                      "windowsVirtualKeyCode": 18, "modifiers": 0})
            time.sleep(0.5)
        asked = self.page.evaluate("window.vemraAsked")
        width = self.page.evaluate("Module.canvas.width")
        self.check("Alt+Enter asks the browser for its full screen; after a refusal the program is in its window",
                   asked == 2 and width == 640, f"asked {asked} times, canvas {width}")

    def scale_and_pointer(self):
        # A fresh start (the freehand tool, an empty picture), then 1400 x
        # 1100: the space under the bar holds scale 2.
        self.open()
        self.page.key("Enter", "Enter", 13, text="\r")  # the opening message
        self.page.resize(1400, 1100)
        time.sleep(0.5)
        box = self.page.evaluate("""(function () { var r = Module.canvas.getBoundingClientRect();
            return [r.left, r.top, r.width, r.height, getComputedStyle(Module.canvas).imageRendering]; })()""")
        self.check("a larger window shows the screen at scale 2, crisp",
                   box[2:4] == [1280, 960] and box[4] == "pixelated", str(box))
        left, top = box[0], box[1]
        # A click on the last device pixel of screen pixel (200, 150) and on
        # the first one of (203, 150) plots those two pixels, and no other.
        for x, y, dx, dy in ((200, 150, 1, 1), (203, 150, 0, 0)):
            cx, cy = left + 2 * x + dx, top + 2 * y + dy
            self.page.mouse("mouseMoved", cx, cy)
            self.page.mouse("mousePressed", cx, cy, "left", 1)
            self.page.mouse("mouseReleased", cx, cy, "left", 0)
            time.sleep(0.2)
        self.page.mouse("mouseMoved", left + 600, top + 700)
        time.sleep(0.3)
        row = [c != [0, 0, 0] for c in self.pixels([[x, 150] for x in range(198, 206)])]
        column = [c != [0, 0, 0] for c in self.pixels([[200, y] for y in range(148, 153)])]
        self.check("the pointer maps exactly onto screen pixels",
                   row == [False, False, True, False, False, True, False, False]
                   and column == [False, False, True, False, False], f"{row} {column}")
        self.shot("scale2-1400x1100.png")
        self.page.key("F1", "F1", 112)
        time.sleep(0.5)
        self.shot("help-1400x1100.png")
        self.page.key("Escape", "Escape", 27)
        self.page.resize(1000, 800)
        time.sleep(0.5)
        width = self.page.evaluate("Module.canvas.style.width")
        self.check("the screen follows the window back to scale 1", width == "640px", width)

    def screen_size_change(self):
        self.open("?script=/scripts/safety.txt")
        try:
            self.page.wait_for("Module.canvas.width === 320 && Module.canvas.style.width === '960px'", 20)
        except TimeoutError:
            pass
        time.sleep(0.3)
        self.shot("320x200-1000x800.png")
        size = self.page.evaluate("[Module.canvas.width, Module.canvas.height, Module.canvas.style.width]")
        self.check("a 320 x 200 screen is shown at scale 3 in the same window", size == [320, 200, "960px"], str(size))
        self.ended()

    def run(self):
        try:
            for check in (self.start_screen, self.draw_and_save, self.text_font, self.settings_survive_reload,
                          self.picker_opens, self.full_screen, self.keys_reach_program, self.scale_and_pointer,
                          self.screen_size_change):
                try:
                    check()
                except Exception as error:  # a check that broke counts as failed
                    self.check(check.__name__, False, f"{type(error).__name__}: {error}")
        finally:
            self.browser.close()
            self.server.shutdown()
            shutil.rmtree(self.scratch, ignore_errors=True)
        print(f"{self.passed} passed, {self.failed} failed")
        return 1 if self.failed else 0


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    return Run(sys.argv[1], sys.argv[2], shots).run()


if __name__ == "__main__":
    sys.exit(main())
