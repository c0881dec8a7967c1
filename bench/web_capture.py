#!/usr/bin/python3
"""Whole-page capture, timed from the capture request to the PNG on disk.

    bench/web_capture.py [--runs N] [--pages long.html,noise.html] [--skip-zelmora]

Side by side, for each test page (app/src/web/tests/pages), median of N runs
after one warm-up:
  zelmora   bench/win/web_capture_probe_win.cpp under Wine beside the test
            broker: the program's own session thread, the screenshot answer,
            WIC decode, WIC PNG encode, the file written. Also its peak
            memory: VmHWM at the end minus VmRSS when connected and idle, of
            the Wine process.
  python    the same DevTools sequence (Target.getTargets, attachToTarget
            with flatten, Runtime.evaluate, Page.getLayoutMetrics,
            Page.captureScreenshot with captureBeyondViewport, detach) over
            python3-websocket against a native chromium started the same
            way, writing the PNG it gets.
  chromium  chromium's own --headless --screenshot at the page's full size
            (a new process per run, so its start is included).
Run by hand after building the windows preset's zm_web_capture_probe and
zm_fake_browser; never part of the tests. Needs Debian's python3 with
python3-websocket, chromium, wine and Xvfb (scripts/setup.sh).
"""

import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import websocket

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGES = os.path.join(ROOT, "app", "src", "web", "tests", "pages")
BROKER = os.path.join(ROOT, "app", "src", "web", "tests", "browser_broker.py")
WITH_WINE = os.path.join(ROOT, "scripts", "with-wine.sh")
BIN = os.path.join(ROOT, "build", "windows", "bin")
PROBE = "zm_web_capture_probe.exe"
CHROMIUM = os.environ.get("ZM_TEST_CHROMIUM", "chromium")
# The broker's switches, so every contender renders the same way.
SWITCHES = ["--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--window-size=1000,800",
            "--disable-background-networking", "--disable-component-update"]
# Each page's full size, for chromium's own screenshot window.
FULL_SIZE = {"long.html": "1000,15000", "noise.html": "2000,4000"}


class QuietPages(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve_pages():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietPages, directory=PAGES))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


def summary(values):
    return statistics.median(values) if values else float("nan")


# --- the Python peer ---------------------------------------------------------

class Cdp:
    def __init__(self, url):
        # Without the option the library checks UTF-8 in pure Python, which
        # takes seconds for a 30 MB answer: a peer that slow would flatter us.
        self.ws = websocket.create_connection(url, timeout=120, enable_multithread=False,
                                              skip_utf8_validation=True)
        self.next_id = 1

    def call(self, method, params=None, session=None):
        message = {"id": self.next_id, "method": method}
        self.next_id += 1
        if params is not None:
            message["params"] = params
        if session is not None:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        while True:
            answer = json.loads(self.ws.recv())
            if answer.get("id") == message["id"]:
                if "error" in answer:
                    raise RuntimeError("%s: %s" % (method, answer["error"]))
                return answer["result"]

    def close(self):
        self.ws.close()


def python_capture(cdp, out_path):
    start = time.perf_counter()
    pages = [t for t in cdp.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
    session = cdp.call("Target.attachToTarget", {"targetId": pages[0]["targetId"], "flatten": True})["sessionId"]
    cdp.call("Runtime.evaluate", {"expression": "({v:document.visibilityState,f:document.hasFocus(),"
                                                "d:window.devicePixelRatio})", "returnByValue": True}, session)
    cdp.call("Page.getLayoutMetrics", None, session)
    data = cdp.call("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True}, session)["data"]
    arrived = time.perf_counter()
    png = base64.b64decode(data, validate=True)
    with open(out_path, "wb") as f:
        f.write(png)
    saved = time.perf_counter()
    cdp.call("Target.detachFromTarget", {"sessionId": session})
    return (arrived - start) * 1000, (saved - start) * 1000, len(png)


def run_python(page_url, runs, work):
    profile = tempfile.mkdtemp(prefix="zm_bench_profile_", dir=work)
    browser = subprocess.Popen([CHROMIUM, *SWITCHES, "--remote-debugging-port=0", "--user-data-dir=" + profile,
                                page_url], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.time() + 30
        lines = []
        while time.time() < deadline:
            if os.path.exists(port_file):
                with open(port_file) as f:
                    lines = f.read().splitlines()
                if len(lines) >= 2:
                    break
            time.sleep(0.05)
        if len(lines) < 2:
            raise RuntimeError("chromium wrote no DevToolsActivePort")
        cdp = Cdp("ws://127.0.0.1:%s%s" % (lines[0], lines[1]))
        time.sleep(1.0)  # let the page load, as the probe does while idle
        out_path = os.path.join(work, "python.png")
        arrived, saved = [], []
        for i in range(runs + 1):
            a, s, size = python_capture(cdp, out_path)
            print("  python   %s %2d: arrived %8.1f ms  saved %8.1f ms  (PNG %d bytes)"
                  % ("warm-up" if i == 0 else "run    ", i, a, s, size), flush=True)
            if i:
                arrived.append(a)
                saved.append(s)
        cdp.close()
        return {"arrived": summary(arrived), "saved": summary(saved)}
    finally:
        os.killpg(browser.pid, 9)
        browser.wait()
        shutil.rmtree(profile, ignore_errors=True)


# --- chromium's own screenshot -------------------------------------------------

def run_chromium(page, page_url, runs, work):
    profile = tempfile.mkdtemp(prefix="zm_bench_shot_", dir=work)
    out_path = os.path.join(work, "chromium.png")
    switches = [s for s in SWITCHES if not s.startswith("--window-size")]
    times = []
    try:
        for i in range(runs + 1):
            start = time.perf_counter()
            subprocess.run([CHROMIUM, *switches, "--window-size=" + FULL_SIZE.get(page, "1000,15000"),
                            "--user-data-dir=" + profile, "--screenshot=" + out_path, page_url],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=120)
            took = (time.perf_counter() - start) * 1000
            print("  chromium %s %2d: %8.1f ms  (PNG %d bytes)"
                  % ("warm-up" if i == 0 else "run    ", i, took, os.path.getsize(out_path)), flush=True)
            if i:
                times.append(took)
        return {"saved": summary(times)}
    finally:
        shutil.rmtree(profile, ignore_errors=True)


# --- Zelmora under Wine -------------------------------------------------------

def wine_process(name):
    """The Unix pid of the Wine process running `name`, or None."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ")
        except OSError:
            continue
        if name.encode() in command and b"wine " not in command and b"with-wine" not in command \
                and b"python" not in command:
            return int(entry)
    return None


def status_kib(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def run_zelmora(page, runs):
    probe = os.path.join(BIN, PROBE)
    if not os.path.exists(probe):
        raise RuntimeError("build it first: cmake --build --preset windows --target zm_web_capture_probe")
    command = [WITH_WINE, "/usr/bin/python3", BROKER, "wine", probe, page, str(runs)]
    child = subprocess.Popen(command, cwd=BIN, stdout=subprocess.PIPE, text=True)
    result = {}
    idle_kib = None
    pid = None
    for line in child.stdout:
        line = line.rstrip()
        print("  zelmora  " + line, flush=True)
        if line == "idle":
            pid = wine_process(PROBE)
            idle_kib = status_kib(pid, "VmRSS") if pid else None
        elif line == "done" and pid:
            peak_kib = status_kib(pid, "VmHWM")
            if idle_kib is not None and peak_kib is not None:
                result["idle_MB"] = idle_kib / 1024
                result["peak_MB"] = peak_kib / 1024
                result["extra_MB"] = (peak_kib - idle_kib) / 1024
        elif line.startswith("median_"):
            for pair in line.split():
                key, value = pair.split("=")
                result[key.replace("median_", "").replace("_ms", "")] = float(value)
    if child.wait() != 0:
        raise RuntimeError("the probe failed (exit %d)" % child.returncode)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--pages", default="long.html,noise.html")
    parser.add_argument("--skip-zelmora", action="store_true", help="only the native contenders")
    args = parser.parse_args()

    server, base = serve_pages()
    work = tempfile.mkdtemp(prefix="zm_bench_web_")
    rows = []
    try:
        for page in args.pages.split(","):
            print("%s:" % page, flush=True)
            zelmora = {} if args.skip_zelmora else run_zelmora(page, args.runs)
            python = run_python(base + page, args.runs, work)
            chromium = run_chromium(page, base + page, args.runs, work)
            rows.append((page, zelmora, python, chromium))
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    print("\nmedians of %d runs after a warm-up (ms; capture request -> PNG saved)" % args.runs)
    for page, zelmora, python, chromium in rows:
        print("%s" % page)
        if zelmora:
            print("  zelmora   answer %8.1f  decoded %8.1f  saved %8.1f" % (
                zelmora.get("arrived", float("nan")), zelmora.get("decoded", float("nan")),
                zelmora.get("saved", float("nan"))))
        print("  python    answer %8.1f                     saved %8.1f" % (python["arrived"], python["saved"]))
        print("  chromium --screenshot (with its start)      saved %8.1f" % chromium["saved"])
        if zelmora.get("saved"):
            print("  zelmora / python: %.2fx (goal <= 1.5x)" % (zelmora["saved"] / python["saved"]))
        if "extra_MB" in zelmora:
            print("  zelmora memory: peak %.0f MB, idle %.0f MB, peak - idle %.0f MB"
                  % (zelmora["peak_MB"], zelmora["idle_MB"], zelmora["extra_MB"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
