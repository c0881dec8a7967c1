#!/usr/bin/python3
"""Runs a Windows test under Wine with a real, native Chromium at hand.

    browser_broker.py COMMAND [ARG ...]

Wine's CreateProcess can start a Unix program, but the handle it returns can
be neither waited for nor terminated, so the program under test starts a
Windows stub instead (the fake browser in its relay mode) and the stub asks
this broker, over a loopback socket, to run chromium for it. The stub lives
exactly as long as that chromium: the broker tells it chromium's exit code,
and when the stub is ended its connection drops and the broker ends
chromium's whole process group.

For its child COMMAND (normally `wine <test exe> ...`) the broker exports
  ZM_TEST_BROWSER_BROKER  the port the stubs connect to (127.0.0.1)
  ZM_TEST_PAGES           http://127.0.0.1:<port>/, serving the test pages
and exits with the child's exit code.

The stub sends one line of JSON:
  {"profile": "<unix path>", "switches": [...], "url": "<url>" or null,
   "scale": "<factor>" or null}
A URL without a scheme names a test page; the broker adds "relay=<n>" to
its query, and the page reports what happened to it by fetching
/status/<word>?relay=<n>: "loaded" once it is drawn (the browser's DevTools
endpoint appears long before the page is there, and a test must not capture
a half-loaded page), "asked" when a capture has begun questioning it. The
broker answers "started <pid>\n" and, when chromium has ended,
"exit <code>\n".

Beside the profile folder (never inside: the program under test must delete
the profile, and the tests check that it does) the broker keeps
<profile>.chromium, lines of "pid <n>", the page's words ("loaded",
"asked"), "exit <code>" or "dropped", and a last line "gone" once no
process of chromium's group is left.
The profile itself is never deleted here. The one thing removed from it is
chromium's own lock, the symbolic links Singleton* (and the socket folder
one of them points to), once chromium is gone: chromium removes them itself
when it ends normally, and a Chrome on Windows has no such links. Under Wine
no Win32 call can remove them at all (SingletonLock never points at anything,
and a dangling link is invisible to Win32), so leaving them would make every
profile undeletable here for a reason that does not exist on Windows.
"""

import ctypes
import functools
import http.server
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
import urllib.parse

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
CHROMIUM = os.environ.get("ZM_TEST_CHROMIUM", "chromium")
FIXED_SWITCHES = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--hide-scrollbars",
    "--window-size=1000,800",
    "--disable-background-networking",
    "--disable-component-update",
]
WINDOW_UNDER_PAGES = "--window-size=640,480"
PR_SET_PDEATHSIG = 1

_groups_lock = threading.Lock()
_groups = set()  # process groups of running chromiums
_relays_lock = threading.Lock()
_relays = {}  # relay number -> its StatusFile


def log(text):
    sys.stderr.write("broker: %s\n" % text)
    sys.stderr.flush()


def _die_with_broker():
    # Runs in the child between fork and exec: if the broker dies, so does
    # chromium, instead of lingering after the test run.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def group_alive(pgid):
    """Whether any process that is not a zombie is left in the group."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as f:
                stat = f.read().decode("latin-1")
        except OSError:
            continue
        # The command name may hold blanks and parentheses: fields follow
        # the last ")".
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 2 and fields[0] != "Z" and int(fields[2]) == pgid:
            return True
    return False


def end_group(pgid):
    """Kills the group and waits (bounded) until none of it is left."""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            os.killpg(pgid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if not group_alive(pgid):
            return True
        time.sleep(0.02)
    log("process group %d still alive" % pgid)
    return False


class StatusFile:
    """<profile>.chromium, beside the profile folder; rewritten whole."""

    def __init__(self, profile):
        self.path = profile.rstrip("/") + ".chromium"
        self.lines = []
        self.lock = threading.Lock()

    def add(self, line):
        with self.lock:
            self.lines.append(line)
            temporary = self.path + ".new"
            try:
                with open(temporary, "w") as f:
                    f.write("".join(l + "\n" for l in self.lines))
                os.replace(temporary, self.path)
            except OSError as error:
                log("cannot write %s: %s" % (self.path, error))


def remove_lock_links(profile):
    """Chromium's Singleton* links in the profile (see the module's text)."""
    try:
        names = os.listdir(profile)
    except OSError:
        return
    for name in names:
        path = os.path.join(profile, name)
        if not name.startswith("Singleton") or not os.path.islink(path):
            continue
        target = os.readlink(path)
        folder = os.path.dirname(target)
        if os.path.isabs(target) and os.path.basename(folder).startswith("org.chromium.Chromium."):
            shutil.rmtree(folder, ignore_errors=True)
        try:
            os.unlink(path)
        except OSError as error:
            log("cannot remove %s: %s" % (path, error))


def resolve_url(url, pages_base, relay):
    if url is None:
        return None
    if url.startswith(pages_base):
        url = url[len(pages_base):]
    elif "://" in url or url.startswith(("about:", "data:")):
        return url
    return pages_base + url + ("&" if "?" in url else "?") + "relay=%d" % relay


def serve_relay(connection, pages_base, relay):
    with connection:
        reader = connection.makefile("rb")
        line = reader.readline(1 << 20)
        try:
            request = json.loads(line)
            profile = request["profile"]
            switches = [s for s in request.get("switches", []) if isinstance(s, str)]
        except (ValueError, KeyError, TypeError) as error:
            log("bad request %r: %s" % (line[:200], error))
            return
        command = [CHROMIUM] + FIXED_SWITCHES
        if request.get("scale"):
            # A scaled window's width in CSS pixels is not a whole number
            # (1000 pixels at 1.25 are 1002.4 of them), and a page exactly
            # as wide as the window would take that width. A window well
            # below the pages' widths leaves their size to the pages.
            command = [WINDOW_UNDER_PAGES if c.startswith("--window-size=") else c for c in command]
            command.append("--force-device-scale-factor=%s" % request["scale"])
        command += ["--user-data-dir=%s" % profile] + switches
        url = resolve_url(request.get("url"), pages_base, relay)
        if url:
            command.append(url)
        log("chromium for %s: %s" % (profile, " ".join(command[1:])))
        status = StatusFile(profile)
        with _relays_lock:
            _relays[relay] = status
        try:
            log_file = open(profile.rstrip("/") + ".chromium.log", "wb")
        except OSError:
            log_file = subprocess.DEVNULL
        try:
            browser = subprocess.Popen(
                command, stdin=subprocess.DEVNULL, stdout=log_file, stderr=log_file,
                start_new_session=True, preexec_fn=_die_with_broker)
        except OSError as error:
            log("cannot start %s: %s" % (CHROMIUM, error))
            try:
                connection.sendall(b"exit 1\n")
            except OSError:
                pass
            return
        finally:
            if log_file is not subprocess.DEVNULL:
                log_file.close()
        pgid = browser.pid  # a new session: its leader's id is the group's
        with _groups_lock:
            _groups.add(pgid)
        status.add("pid %d" % browser.pid)
        try:
            connection.sendall(b"started %d\n" % browser.pid)
        except OSError:
            pass
        # Either chromium ends (tell the stub its code) or the stub's
        # connection drops (the stub was ended: end chromium).
        dropped = False
        while browser.poll() is None:
            try:
                readable, _, _ = select.select([connection], [], [], 0.05)
                if readable and not connection.recv(4096):
                    dropped = True
            except OSError:
                dropped = True
            if dropped:
                break
        if dropped:
            os.killpg(pgid, signal.SIGKILL)
            browser.wait()
            status.add("dropped")
        else:
            code = browser.returncode
            status.add("exit %d" % code)
        end_group(pgid)
        with _groups_lock:
            _groups.discard(pgid)
        remove_lock_links(profile)
        status.add("gone")
        if not dropped:
            # A signal's end reads as 128 + the signal, as shells report it.
            code = code if code >= 0 else 128 - code
            try:
                connection.sendall(b"exit %d\n" % code)
            except OSError:
                pass


def accept_relays(listener, pages_base):
    relay = 0
    while True:
        try:
            connection, _ = listener.accept()
        except OSError:
            return
        relay += 1
        threading.Thread(target=serve_relay, args=(connection, pages_base, relay), daemon=True).start()


class QuietPages(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        path, _, query = self.path.partition("?")
        word = path[len("/status/"):]
        if not path.startswith("/status/") or not word.isalnum():
            return super().do_GET()
        relay = urllib.parse.parse_qs(query).get("relay", ["0"])[0]
        with _relays_lock:
            status = _relays.get(int(relay) if relay.isdigit() else 0)
        if status:
            status.add(word)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    pages = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietPages, directory=PAGES))
    threading.Thread(target=pages.serve_forever, daemon=True).start()
    pages_base = "http://127.0.0.1:%d/" % pages.server_address[1]

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    threading.Thread(target=accept_relays, args=(listener, pages_base), daemon=True).start()

    environment = dict(os.environ)
    environment["ZM_TEST_BROWSER_BROKER"] = str(listener.getsockname()[1])
    environment["ZM_TEST_PAGES"] = pages_base
    try:
        child = subprocess.Popen(argv[1:], env=environment)
    except OSError as error:
        log("cannot run %s: %s" % (argv[1], error))
        return 127
    try:
        code = child.wait()
    except KeyboardInterrupt:
        child.kill()
        code = child.wait()
    listener.close()
    with _groups_lock:
        left = list(_groups)
    for pgid in left:
        end_group(pgid)
    pages.shutdown()
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
