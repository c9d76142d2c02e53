#!/usr/bin/env python3
# The program's start in a real window under Xvfb: the time from starting
# the process to the first frame on the screen, the windows it maps on the
# way, and the memory and threads of the waiting program.  Each run gets a
# fresh Xvfb and a fresh program directory (default settings: the opening
# message, full screen).
#
#   bench/window_start.py [--runs N] [--windowed] [--build DIR]
#
# Needs Xvfb and libX11 (read through ctypes); nothing else.
import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    # Only map_state is read; the rest is room for the real structure.
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("rest", ctypes.c_char * 64)]


def load_x11():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    # A window can go between listing it and asking about it: not fatal.
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    x.XSetErrorHandler(handler)
    x.error_handler = handler
    return x


def screen_drawn(x, display, root, width, height):
    # A few rows across the screen, cheap enough to poll without slowing the
    # server: the first frame fills the whole screen at once.  XGetImage's
    # memory is released by hand (XDestroyImage is a macro).
    for y in (height // 2, height * 3 // 4, height * 7 // 8):
        image = x.XGetImage(display, root, 0, y, width, 1, 0xFFFFFFFF, 2)
        if not image:
            continue
        size = image.contents.bytes_per_line * image.contents.height
        drawn = ctypes.string_at(image.contents.data, size).strip(b"\0") != b""
        x.XFree(image.contents.data)
        x.XFree(image)
        if drawn:
            return True
    return False


def viewable_windows(x, display, root):
    parent, root_return = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent), ctypes.byref(children),
                        ctypes.byref(count)):
        return set()
    found = set()
    for i in range(count.value):
        attributes = XWindowAttributes()
        if x.XGetWindowAttributes(display, children[i], ctypes.byref(attributes)) and attributes.map_state == 2:
            found.add(children[i])
    if children:
        x.XFree(children)
    return found


def status_field(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key):
                return int(line.split()[1])
    return -1


def one_run(x, build, windowed):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        more = os.read(read_end, 16)
        if not more:
            break
        number += more
    number = number.decode().strip()
    os.close(read_end)
    program_dir = tempfile.mkdtemp(prefix="vemra-start-")
    program = None
    try:
        shutil.copy2(os.path.join(build, "vemra"), program_dir)
        shutil.copytree(os.path.join(build, "Skin"), os.path.join(program_dir, "Skin"))
        shutil.copy2(os.path.join(build, "Vmr2Keyboard.ini"), program_dir)
        if windowed:
            with open(os.path.join(program_dir, "VMR2.INI"), "w") as f:
                f.write("[MISCELLANEOUS]\nFullScreen = no\n")
        display = x.XOpenDisplay((":" + number).encode())
        if not display:
            raise RuntimeError("Xvfb did not start")
        root = x.XDefaultRootWindow(display)
        env = dict(os.environ, DISPLAY=":" + number)
        windows = set()
        start = time.perf_counter()
        program = subprocess.Popen([os.path.join(program_dir, "vemra")], env=env, cwd=program_dir,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        first = None
        while time.perf_counter() - start < 10:
            windows |= viewable_windows(x, display, root)
            if screen_drawn(x, display, root, 1024, 768):
                first = time.perf_counter() - start
                break
        if first is None:
            raise RuntimeError("no frame within 10 s")
        # Windows mapped just after the first frame count too.
        settle = time.perf_counter()
        while time.perf_counter() - settle < 1.5:
            windows |= viewable_windows(x, display, root)
            time.sleep(0.02)
        resident = status_field(program.pid, "VmRSS:")
        threads = status_field(program.pid, "Threads:")
        x.XCloseDisplay(display)
        return first * 1000, len(windows), resident / 1024, threads
    finally:
        if program:
            program.send_signal(signal.SIGTERM)
            program.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(program_dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description="Start time and memory of the program in a window under Xvfb")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--windowed", action="store_true", help="FullScreen off")
    parser.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    args = parser.parse_args()
    if not shutil.which("Xvfb"):
        print("Xvfb is not installed (apt-get install xvfb)", file=sys.stderr)
        return 1
    x = load_x11()
    runs = [one_run(x, args.build, args.windowed) for _ in range(args.runs)]
    for i, (ms, windows, mib, threads) in enumerate(runs):
        print("run %d: first frame %6.1f ms, %d window(s) mapped, %5.1f MiB resident, %d threads"
              % (i + 1, ms, windows, mib, threads))
    print("median of %d runs: first frame %.1f ms (goal < 60), windows mapped %d (goal 1), "
          "%.1f MiB resident (goal < 40), %d threads"
          % (len(runs), statistics.median(r[0] for r in runs), max(r[1] for r in runs),
             statistics.median(r[2] for r in runs), statistics.median(r[3] for r in runs)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
