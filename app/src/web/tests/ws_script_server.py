#!/usr/bin/python3
"""A loopback stand-in for a browser's DevTools endpoint, for the Windows tests
of the WebSocket and the DevTools loop (standard library only).

    ws_script_server.py PORT_FILE

Listens on 127.0.0.1 (a free port, written to PORT_FILE once listening) and
tells connections apart by their first line:

  CONTROL              the test itself; when this connection ends (the test
                       finished or crashed) the server ends too.
  HOLD <token>         a process standing in for the browser (answered
                       "held" once registered); when it ends,
                       the WebSocket opened with that token is dropped, as
                       the real browser's would be.
  GET /refuse ...      answered "200 OK" instead of the upgrade.
  GET /silent ...      never answered.
  GET /ws/<script>[/<token>]
                       upgraded to a WebSocket that plays <script> (below).

Scripts: "browser" answers the capture's commands like a browser with one
page tab and a small PNG; "bad-json", "targets-number", "result-number",
"data-number", "data-url-safe" answer one command wrongly; "hidden-first"
reports the tab hidden to the first evaluation, "hidden-always" to every one
(as a minimised window's tabs are); "big-first"
answers the first screenshot with a message of BIG_BYTES; "close-on-targets"
closes the connection when asked for the tabs; "deaf" reads and never answers
anything, not even the close frame.
"""
import base64
import hashlib
import json
import os
import socket
import struct
import sys
import threading

# The same 3 x 2 red PNG as in devtools_win_test.cpp.
PNG_BASE64 = "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAEElEQVR42mP4z8AAQQxwFgBB0gX7b/EWxwAAAABJRU5ErkJggg=="
BIG_BYTES = 300_000
GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"
LIFETIME_LIMIT_S = 300

holds = {}  # token -> threading.Event set when the holding process is gone
holds_lock = threading.Lock()


def hold_event(token):
    with holds_lock:
        return holds.setdefault(token, threading.Event())


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def read_frame(conn):
    """(opcode, fin, payload) of one frame from the client (masked)."""
    b0, b1 = read_exact(conn, 2)
    length = b1 & 0x7F
    if length == 126:
        length = struct.unpack(">H", read_exact(conn, 2))[0]
    elif length == 127:
        length = struct.unpack(">Q", read_exact(conn, 8))[0]
    mask = read_exact(conn, 4) if b1 & 0x80 else b"\0\0\0\0"
    payload = bytearray(read_exact(conn, length))
    for i in range(length):
        payload[i] ^= mask[i % 4]
    return b0 & 0x0F, bool(b0 & 0x80), bytes(payload)


def read_message(conn):
    """The next text message; None for a close frame. Answers pings."""
    parts = []
    while True:
        opcode, fin, payload = read_frame(conn)
        if opcode == 8:
            return None
        if opcode == 9:
            send_frame(conn, 10, payload)
            continue
        if opcode == 10:
            continue
        parts.append(payload)
        if fin:
            return b"".join(parts).decode("utf-8")


def send_frame(conn, opcode, payload):
    header = bytes([0x80 | opcode])
    if len(payload) < 126:
        header += bytes([len(payload)])
    elif len(payload) < 65536:
        header += bytes([126]) + struct.pack(">H", len(payload))
    else:
        header += bytes([127]) + struct.pack(">Q", len(payload))
    conn.sendall(header + payload)


def send_text(conn, text):
    send_frame(conn, 1, text.encode("utf-8"))


def answer(command, result):
    return json.dumps({"id": command["id"], "result": result})


def browser_answer(command):
    method = command.get("method")
    if method == "Target.getTargets":
        return answer(command, {"targetInfos": [
            {"type": "browser_ui", "targetId": "UI"},
            {"type": "page", "targetId": "T1", "url": "about:blank"}]})
    if method == "Target.attachToTarget":
        return answer(command, {"sessionId": "S1"})
    if method == "Runtime.evaluate":
        return answer(command, {"result": {"type": "object", "value": {"v": "visible", "f": True, "d": 1}}})
    if method == "Page.getLayoutMetrics":
        return answer(command, {"cssContentSize": {"x": 0, "y": 0, "width": 3, "height": 2}})
    if method == "Page.captureScreenshot":
        return answer(command, {"data": PNG_BASE64})
    return answer(command, {})


def scripted_answer(script, command, state):
    method = command.get("method")
    if script == "bad-json" and method == "Target.getTargets":
        return '{"id": %d, "result": {' % command["id"]
    if script == "targets-number" and method == "Target.getTargets":
        return answer(command, {"targetInfos": 5})
    if script == "result-number" and method == "Target.getTargets":
        return json.dumps({"id": command["id"], "result": 5})
    if script == "data-number" and method == "Page.captureScreenshot":
        return answer(command, {"data": 5})
    if script == "data-url-safe" and method == "Page.captureScreenshot":
        return answer(command, {"data": "ab-_"})
    if script in ("hidden-first", "hidden-always") and method == "Runtime.evaluate":
        state["evaluations"] = state.get("evaluations", 0) + 1
        if script == "hidden-always" or state["evaluations"] == 1:
            return answer(command, {"result": {"type": "object", "value": {"v": "hidden", "f": False, "d": 1}}})
    if script == "big-first" and method == "Page.captureScreenshot":
        state["screenshots"] = state.get("screenshots", 0) + 1
        if state["screenshots"] == 1:
            big = base64.b64encode(os.urandom(BIG_BYTES * 3 // 4)).decode("ascii")
            return answer(command, {"data": big})
    return browser_answer(command)


def serve_websocket(conn, script, token):
    if script == "deaf":
        if token:
            # Gone with the process that holds the token, like a browser's
            # connection; otherwise open until the server ends.
            hold_event(token).wait()
            conn.close()
            return
        while True:
            read_frame(conn)
    state = {}
    while True:
        text = read_message(conn)
        if text is None:
            send_frame(conn, 8, struct.pack(">H", 1000))
            return
        command = json.loads(text)
        if script == "close-on-targets" and command.get("method") == "Target.getTargets":
            send_frame(conn, 8, struct.pack(">H", 1001))
            return
        send_text(conn, scripted_answer(script, command, state))


def handle(conn):
    try:
        first = b""
        while not first.endswith(b"\n"):
            byte = conn.recv(1)
            if not byte:
                return
            first += byte
        line = first.decode("ascii", "replace").strip()
        if line == "CONTROL":
            while conn.recv(4096):
                pass
            os._exit(0)
        if line.startswith("HOLD "):
            event = hold_event(line[5:])
            conn.sendall(b"held\n")
            while conn.recv(4096):
                pass
            event.set()
            return
        head = first
        while not head.endswith(b"\r\n\r\n"):
            byte = conn.recv(1)
            if not byte:
                return
            head += byte
        path = line.split(" ")[1] if len(line.split(" ")) > 1 else "/"
        headers = {}
        for header_line in head.decode("latin-1").split("\r\n")[1:]:
            if ":" in header_line:
                name, value = header_line.split(":", 1)
                headers[name.strip().lower()] = value.strip()
        if path == "/silent":
            # Accepts the request and never answers it.
            while conn.recv(4096):
                pass
            return
        if path == "/refuse" or not path.startswith("/ws/"):
            body = b"not a websocket"
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n"
                         b"Connection: close\r\n\r\n%s" % (len(body), body))
            return
        parts = path[len("/ws/"):].split("/")
        script, token = parts[0], (parts[1] if len(parts) > 1 else "")
        accept = base64.b64encode(
            hashlib.sha1((headers.get("sec-websocket-key", "") + GUID).encode()).digest()).decode()
        conn.sendall(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: %s\r\n\r\n" % accept).encode())
        serve_websocket(conn, script, token)
    except (ConnectionError, OSError, ValueError):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def main():
    port_file = sys.argv[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    with open(port_file + ".part", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.replace(port_file + ".part", port_file)
    # A test that never connects its control line must not leave us behind.
    threading.Timer(LIFETIME_LIMIT_S, lambda: os._exit(1)).start()
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
