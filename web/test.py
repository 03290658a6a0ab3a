#!/usr/bin/env python3
"""Runs the browser build in headless Chromium and checks what it did.

The page is served on 127.0.0.1 (a free port) and opened in Debian's Chromium, driven through
its own DevTools protocol over a pipe (--remote-debugging-pipe). Each case is a scripted run
given by the address (?script=...&seconds=...&city=...): the page hands the run's report to
window.smithereens, which the test reads, and a screenshot of the canvas is kept.

    web/test.py                  every case below; prints "N passed, M failed"
    web/test.py --measure        the demolition scripts of cities 0 and 9 (45 s each), one
                                 JSON line of frame times each
"""
import argparse
import base64
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import serve  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
CHROMIUM = "/usr/bin/chromium"
SIZE = (1280, 720)
# Guards against a page that never finishes (a hang, a lost context): not a speed goal.
HANG_SECONDS = 1200

CASES = [
    # name, address query, what the report must show, where the screenshot goes
    {
        "name": "a bomb on a storey of the side-on city",
        "query": {"script": "web/scripts/bomb-a-storey.json", "seconds": "4", "city": "0"},
        "frames": 240,
        "at_least": {"weaponsFired/Bomb": 1, "explosions": 1, "blocksShattered": 1},
        "screenshot": ROOT / "docs/web-city-0.png",
    },
    {
        "name": "a bomb on the grid city",
        "query": {"script": "web/scripts/bomb-the-grid.json", "seconds": "4", "city": "9"},
        "frames": 240,
        "at_least": {"weaponsFired/Bomb": 1, "explosions": 1, "blocksShattered": 1},
        "screenshot": None,
    },
    {
        # The game as a player gets it (the window's own loop, sound, stored choices), then
        # the page loaded again without the choice: it must come back from the browser's
        # storage.
        "name": "the game played, its city kept across a reload",
        "query": {"city": "3"},
        "until_frames": 30,
        "reload": {},
        "stored": {"City": 3},
        "screenshot": None,
    },
]

STORE_FILE = "/home/web_user/.config/smithereens/prefs.json"

MEASURES = [
    {"city": "0", "script": "bench/demolition-scripts/layout-0.json"},
    {"city": "9", "script": "bench/demolition-scripts/layout-3.json"},
]


class Browser:
    """Headless Chromium with a DevTools session on one page, over a pipe."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="smithereens-chromium-")
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()

        def hand_pipes():
            # Chromium reads commands from fd 3 and answers on fd 4.
            os.dup2(to_child_r, 100)
            os.dup2(from_child_w, 101)
            os.dup2(100, 3)
            os.dup2(101, 4)

        flags = [
            "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
            f"--window-size={SIZE[0]},{SIZE[1]}",
            "--mute-audio",
        ]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.process = subprocess.Popen([CHROMIUM, *flags, "about:blank"], pass_fds=(3, 4),
                                        preexec_fn=hand_pipes, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_child_r)
        os.close(from_child_w)
        self.next_id = 0
        self.answers = {}
        self.console = []
        self.lock = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target, "flatten": True})["sessionId"]
        self.call("Runtime.enable", session=True)

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self.from_child, 1 << 16)
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                message, buffer = buffer.split(b"\0", 1)
                self._received(json.loads(message))
        with self.lock:
            self.answers[None] = "closed"
            self.lock.notify_all()

    def _received(self, message):
        with self.lock:
            if "id" in message:
                self.answers[message["id"]] = message
            elif message.get("method") == "Runtime.consoleAPICalled":
                args = message["params"].get("args", [])
                self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                             for a in args))
            self.lock.notify_all()

    def call(self, method, params=None, session=False):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        os.write(self.to_child, json.dumps(message).encode() + b"\0")
        with self.lock:
            while ident not in self.answers:
                if None in self.answers:
                    raise RuntimeError("chromium closed the DevTools pipe")
                self.lock.wait(5)
            answer = self.answers.pop(ident)
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                           session=True)
        return result.get("result", {}).get("value")

    def close(self):
        try:
            self.call("Browser.close")
            self.process.wait(10)
        except (RuntimeError, subprocess.TimeoutExpired, OSError):
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def run_page(browser, base, query, until_frames=None):
    """Opens the page with `query` and waits for its run to end (or to have drawn
    `until_frames` frames): the page's state."""
    address = base + "/?" + "&".join(f"{k}={v}" for k, v in query.items())
    started = time.monotonic()
    # The page's own size, whatever the headless window's frame takes from it.
    browser.call("Emulation.setDeviceMetricsOverride", {
        "width": SIZE[0], "height": SIZE[1], "deviceScaleFactor": 1, "mobile": False},
        session=True)
    browser.call("Page.navigate", {"url": address}, session=True)
    while time.monotonic() - started < HANG_SECONDS:
        state = browser.evaluate("JSON.stringify(window.smithereens || null)")
        state = json.loads(state) if state else None
        if state and (state["report"] is not None or state["error"] is not None or
                      (until_frames and state["frames"] >= until_frames)):
            state["address"] = address
            return state
        time.sleep(0.5)
    return {"address": address, "report": None,
            "error": f"no report after {HANG_SECONDS} s", "frames": 0}


def value_at(report, path):
    for key in path.split("/"):
        report = report.get(key, 0) if isinstance(report, dict) else 0
    return report


def png_colours(data, most=2):
    """How many different pixels (up to `most`) an 8-bit RGB or RGBA PNG holds."""
    width, height, depth, kind = struct.unpack(">IIBB", data[16:26])
    if depth != 8 or kind not in (2, 6):
        raise ValueError("not an 8-bit RGB(A) PNG")
    channels = 3 if kind == 2 else 4
    idat, at = b"", 8
    while at < len(data):
        length, name = struct.unpack(">I4s", data[at:at + 8])
        if name == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    seen = set()
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind_of_filter, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind_of_filter == 1:
                row[i] = (row[i] + left) & 255
            elif kind_of_filter == 2:
                row[i] = (row[i] + up) & 255
            elif kind_of_filter == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind_of_filter == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc
                                    else corner)) & 255
        for x in range(0, stride, channels * 64):
            seen.add(bytes(row[x:x + 3]))
        if len(seen) >= most:
            return len(seen)
        previous = row
    return len(seen)


def screenshot(browser):
    shot = browser.call("Page.captureScreenshot", {
        "format": "png",
        "clip": {"x": 0, "y": 0, "width": SIZE[0], "height": SIZE[1], "scale": 1}},
        session=True)
    return base64.b64decode(shot["data"])


def check(case, state, picture):
    """What is wrong with a case's run; empty when nothing is."""
    report = state["report"]
    if state["error"] is not None:
        return [f"the page reported: {state['error']}"]
    if "until_frames" in case:
        if state["frames"] < case["until_frames"]:
            return [f"{state['frames']} frames drawn, expected {case['until_frames']}"]
        return [] if png_colours(picture) >= 2 else ["the canvas is one flat colour"]
    if report is None:
        return ["no report"]
    problems = []
    if report.get("frames") != case["frames"]:
        problems.append(f"frames {report.get('frames')}, expected {case['frames']}")
    if report.get("drawn") is not True:
        problems.append("the run drew nothing")
    if report.get("city") != int(case["query"]["city"]):
        problems.append(f"city {report.get('city')}, expected {case['query']['city']}")
    for path, least in case["at_least"].items():
        if value_at(report, path) < least:
            problems.append(f"{path} {value_at(report, path)}, expected at least {least}")
    if png_colours(picture) < 2:
        problems.append("the canvas is one flat colour")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--measure", action="store_true")
    parser.add_argument("--dir", type=pathlib.Path, default=serve.DEFAULT_DIR)
    args = parser.parse_args()

    server = serve.make_server(args.dir)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"
    browser = Browser()
    failed = passed = 0
    try:
        if args.measure:
            for m in MEASURES:
                state = run_page(browser, base, {**m, "seconds": "45"})
                report = state["report"] or {}
                print(json.dumps({"city": report.get("city"), "error": state["error"],
                                  "frames": report.get("frames"),
                                  "frameCpuMs": report.get("frameCpuMs"),
                                  "blocksShattered": report.get("blocksShattered"),
                                  "firstFrameMs": state.get("firstFrameMs")}), flush=True)
            return 0
        for case in CASES:
            state = run_page(browser, base, case["query"], case.get("until_frames"))
            picture = screenshot(browser) if state["error"] is None else b""
            problems = check(case, state, picture)
            if not problems and "reload" in case:
                again = run_page(browser, base, case["reload"], case.get("until_frames"))
                stored = browser.evaluate(
                    f"(() => {{ try {{ return FS.readFile('{STORE_FILE}', {{encoding: 'utf8'}}); }}"
                    " catch (e) { return null; } })()")
                kept = json.loads(stored) if stored else {}
                if again["error"] is not None:
                    problems.append(f"after the reload the page reported: {again['error']}")
                for key, value in case["stored"].items():
                    if kept.get(key) != value:
                        problems.append(f"after the reload the store holds {key}="
                                        f"{kept.get(key)}, expected {value}")
            report = state["report"] or {}
            print(f"{case['name']}: {state['address']}\n"
                  f"    {report.get('frames')} frames, {report.get('blocksShattered')} storeys "
                  f"broken, frame CPU ms {report.get('frameCpuMs')}, first frame at "
                  f"{state.get('firstFrameMs')} ms")
            if problems:
                failed += 1
                print("    FAILED: " + "; ".join(problems))
                for line in browser.console[-20:]:
                    print("    console: " + line)
            else:
                passed += 1
                if case["screenshot"]:
                    case["screenshot"].write_bytes(picture)
                    print(f"    screenshot: {case['screenshot'].relative_to(ROOT)}")
            browser.console.clear()
    finally:
        browser.close()
        server.shutdown()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
