#!/usr/bin/python3
"""The whole live road: a capture log growing by one sector display at a time, `quarnel
follow` merging it into DATABASE, `quarnel serve` on the same database and its page open in
headless Chromium. For each display, the time from its last line written to the log to the
page showing the sector (the first frame after the page drew it), and on the way the time
to the follow's report of it (its record written and the lock let go). Median, 90th centile
and worst over DISPLAYS displays appended at RATE a second. The goal: a median of at most
200 ms.

    follow_live.py QUARNEL DATABASE [DISPLAYS [RATE]]    (100 at 10 a second)

`quarnel serve` runs the quarnel-serve it finds beside QUARNEL (the build links one there).

The displayed sectors are ones the page shows on the frontier (warped to, never seen), so
DATABASE needs at least DISPLAYS of them; each display completes one, with warps back to
the sectors that lead to it. The database is changed as a game would change it: use a
copy. The displays are the classic game's for a .DAT and the later game's for a .db, so the
script measures either kind the follow takes.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import serve_e2e  # noqa: E402  the DevTools client of the end-to-end test

WAIT_S = 30  # a bound for a failure; every wait ends as soon as it can


def classic_display(sector, port_class, warps):
    lines = ["Sector %-4d in uncharted space" % sector, "Port : Live %d, Class %d" % (sector, port_class),
             "Beacon  : none seen", "Fighters: 10", "Mines   : 0", "NavHaz  : 0%",
             "Warps lead to : " + ", ".join(str(w) for w in warps)]
    return [line + "\r\n" for line in lines]


def later_display(sector, port_class, warps):
    patterns = ["", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"]
    lines = ["Sector  : %d in uncharted space." % sector,
             "Ports   : Live %d, Class %d (%s)" % (sector, port_class, patterns[port_class]),
             "Warps to Sector(s) :  " + " - ".join(str(w) for w in warps), "",
             "Command [TL=00:00:00]:[%d] (?=Help)? : " % sector]
    return [line + "\r\n" for line in lines]


def targets_of(page, count):
    """DISPLAYS frontier sectors of the map the page drew, each with the known sectors
    that warp to it (at most six)."""
    chosen = page.evaluate("""fetch('/api/map').then((r) => r.json()).then((map) => {
        const into = new Map();
        for (const s of map.sectors)
          for (const w of s.warps) { if (!into.has(w)) into.set(w, []); into.get(w).push(s.sector); }
        return map.frontier.map((f) => [f.sector, (into.get(f.sector) || []).slice(0, 6)])
                           .filter((t) => t[1].length > 0).slice(0, %d);
      })""" % count)
    return [(sector, warps) for sector, warps in chosen]


# For each sector drawn on the page, the wall-clock time of the first frame that shows it.
RECORDER = """(() => {
  window.shownAt = {};
  const layer = document.getElementById('sectors');
  new MutationObserver((changes) => {
    const fresh = [];
    for (const change of changes)
      for (const node of change.addedNodes)
        if (node.dataset && node.dataset.sector && !(node.dataset.sector in window.shownAt))
          fresh.push(node.dataset.sector);
    if (fresh.length === 0) return;
    for (const s of fresh) window.shownAt[s] = null;
    requestAnimationFrame(() => setTimeout(() => {
      const now = Date.now();
      for (const s of fresh) window.shownAt[s] = now;
    }, 0));
  }).observe(layer, {childList: true});
  return true;
})()"""


def read_reports(stream, reported):
    """The follow's lines, each stamped as it comes: sector -> wall-clock time."""
    for line in stream:
        found = re.match(r"(\d+) complete", line)
        if found and int(found.group(1)) not in reported:
            reported[int(found.group(1))] = time.time()


def summary(name, values):
    values = sorted(values)
    centile = values[min(len(values) - 1, int(len(values) * 0.9))]
    return "%s: median %.0f ms, 90th centile %.0f ms, worst %.0f ms, best %.0f ms" % (
        name, statistics.median(values), centile, values[-1], values[0])


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 64
    quarnel, database = os.path.abspath(sys.argv[1]), os.path.realpath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    rate = float(sys.argv[4]) if len(sys.argv) > 4 else 10.0
    display = later_display if database.lower().endswith(".db") else classic_display
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as work:
        log = os.path.join(work, "game.log")
        open(log, "wb").close()
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
        follow = subprocess.Popen([quarnel, "follow", log, "--db", database], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, env=env)
        server = subprocess.Popen([quarnel, "--db", database, "serve", "--port", "0"],
                                  stdout=subprocess.PIPE, text=True, env=env)
        page = None
        try:
            found = re.search(r":(\d+)/", server.stdout.readline())
            if not found:
                print("quarnel serve gave no address")
                return 1
            page = serve_e2e.Browser(work)
            page.call("Page.navigate", {"url": "http://localhost:%s/" % found.group(1)}, session=True)
            if not page.wait_for("document.body.dataset.drawnMs", "the map drawn"):
                return 1
            targets = targets_of(page, count)
            if len(targets) < count:
                print("the map has %d frontier sectors with a known way in; %d are needed" %
                      (len(targets), count))
                return 1
            page.evaluate(RECORDER)
            reported = {}
            threading.Thread(target=read_reports, args=(follow.stdout, reported), daemon=True).start()

            written = {}
            fd = os.open(log, os.O_WRONLY | os.O_APPEND)
            start = time.monotonic() + 0.5
            for i, (sector, warps) in enumerate(targets):
                lines = display(sector, 1 + sector % 3, warps)
                delay = start + i / rate - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                if follow.poll() is not None:
                    print("quarnel follow ended: " + follow.stderr.read().strip())
                    return 1
                os.write(fd, "".join(lines[:-1]).encode())
                # Stamped before the write: after it, the thread that reads the follow's
                # reports may take the interpreter first and stamp its report earlier.
                written[sector] = time.time()
                os.write(fd, lines[-1].encode())
            os.close(fd)

            sectors = [sector for sector, _ in targets]
            everything = "[%s].every((s) => window.shownAt[s])" % ",".join('"%d"' % s for s in sectors)
            if not page.wait_for(everything, "every sector displayed"):
                missing = page.evaluate("[%s].filter((s) => !window.shownAt[s])" %
                                        ",".join('"%d"' % s for s in sectors))
                print("never shown on the page: %s" % missing)
                return 1
            shown = page.evaluate("window.shownAt")
            errors = page.console_errors()
        finally:
            if page:
                page.close()
            for process in (server, follow):
                process.terminate()
                process.wait()
    to_page = [float(shown[str(s)]) - written[s] * 1000 for s in sectors]
    to_database = [(reported[s] - written[s]) * 1000 for s in sectors if s in reported]
    print("%d displays at %g a second into %s" % (count, rate, os.path.basename(database)))
    if len(to_database) == len(sectors):
        print(summary("log to the follow's report", to_database))
    else:
        print("the follow reported %d of the %d sectors" % (len(to_database), len(sectors)))
    print(summary("log to the page", to_page))
    if errors:
        print("the page's console: %s" % errors)
    return 0 if statistics.median(to_page) <= 200 and not errors else 1


if __name__ == "__main__":
    sys.exit(main())
