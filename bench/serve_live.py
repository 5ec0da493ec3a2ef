#!/usr/bin/python3
"""The live map's delay: from a sector written into the database file (in place, as the
analysis writes it) to the open page drawing the map that holds it, for a full
4000-sector classic map, median and worst of RUNS writes. The goal: at most 200 ms.

    serve_live.py QUARNEL_SERVE DATABASE RUNS
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import serve_e2e  # noqa: E402  the DevTools client of the end-to-end test


def main():
    binary, database, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as work:
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
        server = subprocess.Popen([binary, "--db", database, "--port", "0"], stdout=subprocess.PIPE,
                                  text=True, env=env)
        port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
        page = serve_e2e.Browser(work)
        delays = []
        try:
            page.call("Page.navigate", {"url": "http://localhost:%d/" % port}, session=True)
            page.wait_for("document.body.dataset.drawnMs", "the map drawn")
            for run in range(runs):
                version = int(page.evaluate("document.body.dataset.version"))
                # Sector 17's port renamed, its other bytes kept.
                name = ("Live %d" % run).encode().ljust(15)
                with open(database, "r+b") as f:
                    f.seek(16 * 32 + 2)
                    start = time.monotonic()
                    f.write(name)
                if not page.wait_for("+document.body.dataset.version > %d" % version, "the change"):
                    return 1
                delays.append((time.monotonic() - start) * 1000)
        finally:
            page.close()
            server.terminate()
            server.wait()
    print("%d writes to the open page: median %.0f ms, worst %.0f ms" %
          (runs, statistics.median(delays), max(delays)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
