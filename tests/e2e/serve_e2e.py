#!/usr/bin/env python3
"""The live map as a player sees it: quarnel-serve over a small classic database, its page
open in headless Chromium, driven through the DevTools protocol by the small client below
(real mouse clicks and key presses, the DOM read back). The page loads with no console
error, shows one node per known sector and the frontier, a click shows a sector's report
(its markup-laden name as text), a second click draws the route, the fields give a route
with its avoids, the search centres a sector, the wheel zooms and a drag pans, and a
sector written to the database while
the page is open appears on it where its frontier node stood. The server ends cleanly on
SIGTERM and leaves its layout in the cache folder. Then a .db map of the later game, which
`quarnel follow` merges a growing log into: the page marks the player's sector from the
last prompt, and the mark moves when the log shows the player moving.

    serve_e2e.py QUARNEL_SERVE QUARNEL    exit 77 when Chromium or python3-websocket is missing
"""
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

try:
    import websocket  # Debian: python3-websocket
except ImportError:
    print("SKIP: no python3-websocket")
    sys.exit(77)

WAIT_S = 30  # a bound for a failure, never a measure: every wait ends as soon as it can

failures = []


def fail(message):
    print("FAIL: " + message)
    failures.append(message)


def record(port_class, name, all_info, warps=()):
    """A sector record's 32 bytes: class, name (length 15, padded), AllInfo, seven warps."""
    padded = name.encode("cp437").ljust(15)
    slots = list(warps) + [0] * (7 - len(warps))
    return bytes([port_class, 15]) + padded + bytes([all_info]) + struct.pack("<7h", *slots)


def put_record(path, sector, data):
    with open(path, "r+b") as f:
        f.seek((sector - 1) * 32)
        f.write(data)


NAME = "<img src=x>&"  # markup, which must show as these very characters
SECTORS = {
    1: record(0, "Sol", 1, [2, 3, 4]),
    2: record(1, NAME, 1, [1, 3, 5]),
    3: record(2, "Beta", 1, [1, 2, 6]),
    4: record(3, "Gamma", 1, [1, 7]),
    5: record(4, "None", 1, [2, 6]),
    6: record(1, "Delta", 1, [3, 5, 100]),
    7: record(2, "Seen Port", 0),
}
FRONTIER = [100]


def find_browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        if shutil.which(name):
            return name
    return None


class Browser:
    """Headless Chromium with one page, reached through the DevTools protocol."""

    def __init__(self, work):
        flags = ["--headless", "--disable-gpu", "--hide-scrollbars", "--window-size=1200,800",
                 "--remote-debugging-port=0", "--user-data-dir=" + os.path.join(work, "profile"),
                 "--no-first-run", "--no-default-browser-check"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.log = open(os.path.join(work, "browser.log"), "w+")
        self.process = subprocess.Popen([find_browser()] + flags + ["about:blank"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        url = None
        for line in self.process.stderr:
            self.log.write(line)
            found = re.search(r"DevTools listening on (ws://\S+)", line)
            if found:
                url = found.group(1)
                break
        if url is None:
            raise RuntimeError("Chromium gave no DevTools address")
        self.socket = websocket.create_connection(url, timeout=WAIT_S, suppress_origin=True)
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Runtime", "Log", "Page"):
            self.call(domain + ".enable", session=True)

    def call(self, method, params=None, session=False):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = self.session
        self.socket.send(json.dumps(message))
        while True:
            answer = json.loads(self.socket.recv())
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(method + ": " + json.dumps(answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, promises awaited."""
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, session=True)
        if "exceptionDetails" in result:
            raise RuntimeError("the page threw: " + json.dumps(result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, condition, what):
        """Waits in the page, frame by frame, until the expression is true."""
        ok = self.evaluate("""new Promise((done) => {
            const end = performance.now() + %d;
            const look = () => {
              let ok = false;
              try { ok = Boolean(%s); } catch (e) {}
              if (ok || performance.now() > end) done(ok); else setTimeout(look, 10);
            };
            look();
          })""" % (WAIT_S * 1000, condition))
        if not ok:
            fail("the page never showed " + what)
        return ok

    def centre_of(self, selector):
        return self.evaluate("""(() => { const e = document.querySelector(%s);
            if (!e) return null; const r = e.getBoundingClientRect();
            return [r.x + r.width / 2, r.y + r.height / 2]; })()""" % json.dumps(selector))

    def click(self, selector):
        at = self.centre_of(selector)
        if at is None:
            fail("nothing to click at " + selector)
            return
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": at[0], "y": at[1], "button": "left",
                                                   "clickCount": 1}, session=True)

    def type_into(self, selector, text):
        self.evaluate("document.querySelector(%s).focus()" % json.dumps(selector))
        self.call("Input.insertText", {"text": text}, session=True)
        for kind in ("rawKeyDown", "char", "keyUp"):
            params = {"type": kind, "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13}
            if kind == "char":
                params["text"] = "\r"
            self.call("Input.dispatchKeyEvent", params, session=True)

    def console_errors(self):
        self.call("Runtime.evaluate", {"expression": "0"}, session=True)  # takes pending events
        errors = []
        for event in self.events:
            method, params = event.get("method"), event.get("params", {})
            if method == "Runtime.exceptionThrown":
                errors.append(json.dumps(params["exceptionDetails"]))
            elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
                errors.append(json.dumps(params.get("args")))
            elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
                errors.append(params["entry"].get("text", ""))
        return errors

    def close(self):
        try:
            self.socket.close()
        finally:
            self.process.terminate()
            self.process.wait(timeout=WAIT_S)
            self.log.close()


def start_server(binary, database, env):
    server = subprocess.Popen([binary, "--db", database, "--port", "0"], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, env=env)
    line = server.stdout.readline()
    found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
    if not found:
        raise RuntimeError("quarnel-serve said: " + line + server.stderr.read())
    return server, int(found.group(1))


def check_page(page, port, database):
    page.call("Page.navigate", {"url": "http://localhost:%d/" % port}, session=True)
    page.wait_for("document.body.dataset.version === '1' && document.body.dataset.drawnMs", "the first map")

    drawn = page.evaluate("[...document.querySelectorAll('#sectors circle.sector')].map(c => +c.dataset.sector)")
    if sorted(drawn) != sorted(SECTORS):
        fail("the page draws the sectors %s, not %s" % (drawn, sorted(SECTORS)))
    frontier = page.evaluate("[...document.querySelectorAll('#frontier circle')].map(c => +c.dataset.sector)")
    if frontier != FRONTIER:
        fail("the frontier drawn is %s, not %s" % (frontier, FRONTIER))

    # A click shows the report; its name is text, never an element.
    page.click('circle[data-sector="2"]')
    page.wait_for("document.querySelector('#report h2')?.textContent === 'Sector 2'", "sector 2's report")
    report = page.evaluate("document.getElementById('report').textContent")
    if "Port" + NAME + ", class 1" not in report:
        fail("the report of sector 2 reads %r" % report)
    for part in ("Warps out1 - 3 - 5", "Warps in1 - 3 - 5"):
        if part not in report:
            fail("the report of sector 2 lacks %r: %r" % (part, report))
    if page.evaluate("document.querySelectorAll('img').length") != 0:
        fail("a sector's name became markup")

    # The second click gives the route from the first.
    page.click('circle[data-sector="6"]')
    page.wait_for("document.querySelector('#route-answer .route-text')?.textContent === '2 > 3 > 6 (2 hops)'",
                  "the route of two clicks")
    steps = page.evaluate("(document.getElementById('route-line').getAttribute('d') || '').split('L').length")
    if steps != 3:
        fail("the route is drawn through %s sectors, not 3" % steps)

    # The fields, with an avoid.
    page.evaluate("""(() => { document.getElementById('route-from').value = '2';
        document.getElementById('route-to').value = '6';
        document.getElementById('route-avoid').value = '3'; })()""")
    page.click('#route button[type="submit"]')
    page.wait_for("document.querySelector('#route-answer .route-text')?.textContent === '2 > 5 > 6 (2 hops)'",
                  "the route avoiding 3")
    if "avoiding 3" not in page.evaluate("document.getElementById('route-answer').textContent"):
        fail("the route does not say what it avoids")

    # The search centres the sector.
    page.type_into("#search-sector", "4")
    centred = """(() => { const c = document.querySelector('circle[data-sector="4"]').getBoundingClientRect();
        const m = document.getElementById('map').getBoundingClientRect();
        return Math.hypot(c.x + c.width / 2 - (m.x + m.width / 2), c.y + c.height / 2 - (m.y + m.height / 2)) < 2; })()"""
    page.wait_for(centred, "sector 4 in the middle of the map")
    page.wait_for("document.querySelector('#report h2')?.textContent === 'Sector 4'", "sector 4's report")

    # The wheel zooms and a drag pans, through d3's own handlers.
    scale = "d3.zoomTransform(document.getElementById('map')).k"
    before_zoom = page.evaluate(scale)
    middle = page.centre_of("#map")
    page.call("Input.dispatchMouseEvent", {"type": "mouseWheel", "x": middle[0], "y": middle[1],
                                           "deltaX": 0, "deltaY": -500}, session=True)
    page.wait_for("%s > %f" % (scale, before_zoom * 1.5), "the map zoomed in by the wheel")
    before_pan = page.evaluate("d3.zoomTransform(document.getElementById('map')).x")
    for kind, dx in (("mousePressed", 0), ("mouseMoved", 60), ("mouseMoved", 120), ("mouseReleased", 120)):
        page.call("Input.dispatchMouseEvent", {"type": kind, "x": middle[0] + dx, "y": middle[1] + 40,
                                               "button": "left", "buttons": 1, "clickCount": 1}, session=True)
    page.wait_for("Math.abs(d3.zoomTransform(document.getElementById('map')).x - %f - 120) < 1" % before_pan,
                  "the map panned by a drag")

    # A sector learned while the page is open: 100 becomes complete where its frontier node
    # stood, with a frontier of its own beside it.
    before = page.centre_of('#frontier circle[data-sector="100"]')
    was = page.evaluate("document.querySelector('#frontier circle[data-sector=\"100\"]').getAttribute('cx')")
    written = time.monotonic()
    put_record(database, 100, record(1, "Epsilon", 1, [6, 101]))
    if page.wait_for("document.querySelector('#sectors circle[data-sector=\"100\"]') && "
                     "document.querySelector('#frontier circle[data-sector=\"101\"]')", "sector 100 learned"):
        print("the new sector on the page %.0f ms after its write" % ((time.monotonic() - written) * 1000))
        now = page.evaluate("document.querySelector('#sectors circle[data-sector=\"100\"]').getAttribute('cx')")
        if now != was:
            fail("sector 100 moved from x %s to %s" % (was, now))
        if before is None:
            fail("sector 100 was not on the frontier before")

    errors = page.console_errors()
    if errors:
        fail("the console shows errors: %s" % errors)


def later_lines(*lines):
    return "".join(line + "\r\n" for line in lines)


def later_display(sector, warps, prompt_at):
    return later_lines("Command [TL=00:00:0%d]:[%d] (?=Help)? : D" % (sector, prompt_at), "",
                       "Sector  : %d in uncharted space." % sector,
                       "Warps to Sector(s) :  " + " - ".join(str(w) for w in warps))


CURRENT_ON = """(() => { const mark = document.querySelector('#marks circle.current');
    const node = document.querySelector('#sectors circle[data-sector="%d"]');
    return !!mark && !!node && mark.getAttribute('cx') === node.getAttribute('cx') &&
           mark.getAttribute('cy') === node.getAttribute('cy'); })()"""


def check_later_follow(page, serve, quarnel, work, env):
    """The player's sector of a followed .db map, marked on the page and moved live."""
    database = os.path.join(work, "later.db")
    log = os.path.join(work, "game.log")
    made = subprocess.run([quarnel, "new", database, "--sectors", "50"], capture_output=True,
                          text=True, env=env, cwd=work)
    if made.returncode != 0:
        fail("quarnel new said: " + made.stderr)
        return
    with open(log, "w") as f:
        f.write(later_display(1, [2, 3], 1) + later_display(2, [1, 3], 2))
    follow = subprocess.Popen([quarnel, "follow", log, "--db", database], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, env=env, cwd=work)
    server = None
    try:
        for want in ("1 complete  no port", "2 complete  no port"):
            line = follow.stdout.readline().rstrip("\n")
            if line != want:
                fail("follow wrote %r, not %r" % (line, want))
        server, port = start_server(serve, database, env)
        page.call("Page.navigate", {"url": "http://localhost:%d/" % port}, session=True)
        page.wait_for("document.body.dataset.version === '1' && document.body.dataset.drawnMs",
                      "the later map")
        page.wait_for(CURRENT_ON % 2, "the player's sector 2 marked")
        written = time.monotonic()
        with open(log, "a") as f:
            f.write(later_display(3, [1, 2], 3))
        if page.wait_for(CURRENT_ON % 3, "the mark moved to sector 3"):
            print("the player's move on the page %.0f ms after its write" %
                  ((time.monotonic() - written) * 1000))
        errors = page.console_errors()
        if errors:
            fail("the console shows errors on the later map: %s" % errors)
    finally:
        for process, name in ((follow, "follow"), (server, "quarnel-serve")):
            if process is None:
                continue
            process.send_signal(signal.SIGTERM)
            try:
                status = process.wait(timeout=WAIT_S)
            except subprocess.TimeoutExpired:
                process.kill()
                status = "still running"
            if status != (143 if process is follow else 0):
                fail("%s ended with %s: %s" % (name, status, process.stderr.read()))


def main():
    if find_browser() is None:
        print("SKIP: no chromium")
        return 77
    binary = os.path.realpath(sys.argv[1])
    quarnel = os.path.realpath(sys.argv[2])
    work = tempfile.mkdtemp()
    try:
        database = os.path.join(work, "SMALL.DAT")
        blank = record(4, "", 0)
        with open(database, "wb") as f:
            f.write(blank * 4000)
        for sector, data in SECTORS.items():
            put_record(database, sector, data)
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
        server, port = start_server(binary, database, env)
        page = Browser(work)
        try:
            check_page(page, port, database)
        finally:
            # The page lets go of its event stream before its server ends.
            page.call("Page.navigate", {"url": "about:blank"}, session=True)
            server.send_signal(signal.SIGTERM)
            try:
                status = server.wait(timeout=WAIT_S)
            except subprocess.TimeoutExpired:
                server.kill()
                status = "still running"
            if status != 0:
                fail("quarnel-serve ended with %s: %s" % (status, server.stderr.read()))
        try:
            check_later_follow(page, binary, quarnel, work, env)
        finally:
            page.close()
        caches = os.listdir(os.path.join(work, "cache", "quarnel"))
        if len(caches) != 2 or not all(cache.startswith("layout-") for cache in caches):
            fail("the cache folder holds %s" % caches)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
