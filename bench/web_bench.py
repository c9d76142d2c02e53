#!/usr/bin/env python3
"""The browser version's figures, against its goals: the size of the
.wasm (plain and gzipped), the first frame after navigation in headless
Chromium, the idle page's CPU, and a heavy drawing script beside the
desktop program running the same script in a real window (Xvfb).

Usage: bench/web_bench.py [WEB_DIR [NATIVE_VEMRA [RUNS]]]
(build-web, build/vemra and 5 by default; build both first:
tools/web.sh and tools/setup.sh).  Exits 1 when a figure misses its goal."""

import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TOP, "tests", "web"))
import browser_test  # noqa: E402
import cdp  # noqa: E402

SCRIPTS = os.path.join(TOP, "bench", "web")


def Process_tree_cpu(root):
    """CPU seconds (user + system) used so far by a process and all its
    descendants."""
    ticks = os.sysconf("SC_CLK_TCK")
    children = {}
    stats = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parent = int(fields[1])
        children.setdefault(parent, []).append(int(pid))
        stats[int(pid)] = (int(fields[11]) + int(fields[12])) / ticks
    total, todo = 0.0, [root]
    while todo:
        pid = todo.pop()
        total += stats.get(pid, 0.0)
        todo += children.get(pid, [])
    return total


class Bench:
    def __init__(self, web_dir, native, runs):
        self.web_dir = web_dir
        self.native = native
        self.runs = runs
        self.scratch = tempfile.mkdtemp(prefix="vemra-web-bench-")
        self.server = browser_test.Serve(web_dir, [SCRIPTS, browser_test.HERE])
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/index.html"
        self.rows = []
        self.failed = False

    def row(self, name, value, goal, ok):
        self.rows.append((name, value, goal, "ok" if ok else "OVER"))
        self.failed |= not ok
        print(f"{name:44} {value:>28}   goal {goal:>10}   {'ok' if ok else 'OVER'}")
        sys.stdout.flush()

    def fresh_page(self, browser):
        page = browser.new_page(1000, 800)
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": browser_test.FRAME_PROBE})
        return page

    def sizes(self):
        wasm = open(os.path.join(self.web_dir, "index.wasm"), "rb").read()
        packed = len(gzip.compress(wasm, 9))
        mb = 1000 * 1000
        self.row(".wasm", f"{len(wasm) / mb:.2f} MB", "3.5 MB", len(wasm) <= 3.5 * mb)
        self.row(".wasm gzipped (-9)", f"{packed / mb:.2f} MB", "1.2 MB", packed <= 1.2 * mb)
        js = os.path.getsize(os.path.join(self.web_dir, "index.js"))
        data = os.path.getsize(os.path.join(self.web_dir, "index.data"))
        print(f"    (.js {js / 1000:.0f} kB, .data {data / 1000:.0f} kB)")

    def first_frame(self):
        times = []
        for _ in range(self.runs):
            browser = cdp.Browser()
            try:
                page = self.fresh_page(browser)
                page.navigate(self.base)
                times.append(page.wait_for("window.vemraFirstFrame", 60))
            finally:
                browser.close()
        self.row("first frame after navigation, median", f"{statistics.median(times):.0f} ms "
                 f"({min(times):.0f}-{max(times):.0f})", "150 ms", statistics.median(times) <= 150)

    def idle_cpu(self, seconds=10):
        browser = cdp.Browser()
        try:
            # What Chromium itself takes with an empty page, for comparison.
            blank = browser.new_page(1000, 800)
            time.sleep(2)
            cpu_before, start = Process_tree_cpu(browser.process.pid), time.time()
            time.sleep(seconds)
            blank_share = (Process_tree_cpu(browser.process.pid) - cpu_before) / (time.time() - start) * 100
            browser.send("Target.closeTarget", {"targetId": blank.target})
            page = self.fresh_page(browser)
            page.send("Performance.enable")
            page.navigate(self.base)
            page.wait_for("window.vemraFrames > 0")
            page.key("Enter", "Enter", 13, text="\r")  # the opening message
            time.sleep(2)
            metrics = lambda: {m["name"]: m["value"] for m in page.send("Performance.getMetrics")["metrics"]}
            before, cpu_before, start = metrics(), Process_tree_cpu(browser.process.pid), time.time()
            time.sleep(seconds)
            after, cpu_after, end = metrics(), Process_tree_cpu(browser.process.pid), time.time()
        finally:
            browser.close()
        page_share = (after["TaskDuration"] - before["TaskDuration"]) / (end - start) * 100
        all_share = (cpu_after - cpu_before) / (end - start) * 100
        self.row("idle page, the page's main thread", f"{page_share:.2f} % of a core", "1 %", page_share <= 1)
        print(f"    (all of Chromium's processes: {all_share:.1f} % of a core; with an empty page "
              f"{blank_share:.1f} %)")

    def web_script(self, name):
        browser = cdp.Browser()
        try:
            page = self.fresh_page(browser)
            page.navigate(self.base + "?script=/scripts/" + name)
            return page.wait_for("Module.vemraEnded", 300) / 1000
        finally:
            browser.close()

    def native_script(self, name, display):
        home, program = browser_test.Native_home(self.native, self.scratch)
        env = dict(os.environ, DISPLAY=display)
        start = time.perf_counter()
        subprocess.run([program, "--window-script", os.path.join(SCRIPTS, name)], cwd=home, env=env,
                       check=True, timeout=300, stdout=subprocess.DEVNULL)
        return time.perf_counter() - start

    def heavy(self):
        # Each side's time for the script less its time for a script that
        # only starts and quits.
        web = [self.web_script("heavy.txt") - self.web_script("baseline.txt") for _ in range(self.runs)]
        xvfb = subprocess.Popen(["Xvfb", ":97", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(1)
            native = [self.native_script("heavy.txt", ":97") - self.native_script("baseline.txt", ":97")
                      for _ in range(self.runs)]
        finally:
            xvfb.terminate()
            xvfb.wait()
        ratio = statistics.median(web) / statistics.median(native)
        self.row("heavy drawing script, browser over desktop", f"{ratio:.2f} x ({statistics.median(web):.2f} s "
                 f"/ {statistics.median(native):.2f} s)", "1.8 x", ratio <= 1.8)
        # The same without any display: the drawing alone.
        headless = []
        for _ in range(self.runs):
            home, program = browser_test.Native_home(self.native, self.scratch)
            start = time.perf_counter()
            subprocess.run([program, "--script", os.path.join(SCRIPTS, "heavy.txt")], cwd=home, check=True,
                           timeout=300, stdout=subprocess.DEVNULL)
            headless.append(time.perf_counter() - start)
        print(f"    (the desktop program without a display, --script: {statistics.median(headless):.2f} s, "
              f"{statistics.median(web) / statistics.median(headless):.1f} x less than the browser)")

    def run(self):
        try:
            self.sizes()
            self.first_frame()
            self.idle_cpu()
            self.heavy()
        finally:
            self.server.shutdown()
            shutil.rmtree(self.scratch, ignore_errors=True)
        return 1 if self.failed else 0


def main():
    web_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build-web")
    native = sys.argv[2] if len(sys.argv) > 2 else os.path.join(TOP, "build", "vemra")
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    return Bench(web_dir, native, runs).run()


if __name__ == "__main__":
    sys.exit(main())
