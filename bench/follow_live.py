#!/usr/bin/python3
"""From a capture log to the open page: `quarnel follow` merges a log into a map while
quarnel-serve shows it in headless Chromium; RUNS displays of new sectors are appended at 10
a second, and for each the time from its last line's write to the page drawing its sector.
For a classic database or a .db map of the later game. The goal: at most 200 ms (median).

    follow_live.py QUARNEL QUARNEL_SERVE classic|later RUNS
"""
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import serve_e2e  # noqa: E402  the DevTools client of the end-to-end test


def classic_display(sector):
    """A classic display's lines before its warp line, and the warp line."""
    return ("Sector %-4d in uncharted space\r\nPort : Market, 2\r\nBeacon  : none seen\r\n"
            "Fighters: 10\r\nMines   : 0\r\nNavHaz  : 0%%\r\n" % sector,
            "Warps lead to : %d, %d\r\n" % (sector - 1, sector + 1))


def later_display(sector):
    return ("Command [TL=00:00:01]:[%d] (?=Help)? : D\r\nSector  : %d in uncharted space.\r\n"
            "Ports   : Market, Class 2 (BSB)\r\n" % (sector, sector),
            "Warps to Sector(s) :  %d - %d\r\n" % (sector - 1, sector + 1))


def make_map(quarnel, kind, work):
    if kind == "later":
        path = os.path.join(work, "live.db")
        subprocess.run([quarnel, "new", path, "--sectors", "1000"], check=True,
                       stdout=subprocess.DEVNULL)
        return path
    path = os.path.join(work, "LIVE.DAT")
    with open(path, "wb") as f:
        f.write(serve_e2e.record(4, "", 0) * 4000)
    return path


def main():
    quarnel, serve, kind, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    display = later_display if kind == "later" else classic_display
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as work:
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
        database = make_map(quarnel, kind, work)
        log = os.path.join(work, "game.log")
        with open(log, "w") as f:
            f.write("".join(display(1)))
        follow = subprocess.Popen([quarnel, "follow", log, "--db", database],
                                  stdout=subprocess.PIPE, text=True, env=env)
        follow.stdout.readline()  # sector 1 merged: the map has a sector to draw
        server = subprocess.Popen([serve, "--db", database, "--port", "0"], stdout=subprocess.PIPE,
                                  text=True, env=env)
        port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
        page = serve_e2e.Browser(work)
        delays = []
        try:
            page.call("Page.navigate", {"url": "http://localhost:%d/" % port}, session=True)
            page.wait_for("document.body.dataset.drawnMs", "the map drawn")
            start = time.monotonic()
            with open(log, "a") as f:
                for run in range(runs):
                    time.sleep(max(0.0, start + run * 0.1 - time.monotonic()))
                    sector = 10 + 3 * run
                    head, warps = display(sector)
                    f.write(head)
                    f.flush()
                    f.write(warps)
                    f.flush()
                    written = time.monotonic()
                    if not page.wait_for("document.querySelector('#sectors circle[data-sector=\"%d\"]')"
                                         % sector, "sector %d" % sector):
                        return 1
                    delays.append((time.monotonic() - written) * 1000)
        finally:
            page.close()
            for process in (follow, server):
                process.send_signal(signal.SIGTERM)
                process.wait()
    delays.sort()
    print("%s: %d displays, last line written to the open page: median %.0f ms, "
          "90th centile %.0f ms, worst %.0f ms" %
          (kind, runs, statistics.median(delays), delays[len(delays) * 9 // 10], delays[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
