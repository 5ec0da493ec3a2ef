#!/usr/bin/python3
"""The live map page's first full drawing in headless Chromium: from the start of the
page's load to the first frame after the whole map is drawn (the page's own drawnMs), a
fresh browser profile each run.

    serve_page.py URL RUNS
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import serve_e2e  # noqa: E402  the DevTools client of the end-to-end test


def main():
    url, runs = sys.argv[1], int(sys.argv[2])
    times = []
    for run in range(runs):
        with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as work:
            page = serve_e2e.Browser(work)
            try:
                page.call("Page.navigate", {"url": url}, session=True)
                if not page.wait_for("document.body.dataset.drawnMs", "the map drawn"):
                    return 1
                drawn = int(page.evaluate("document.body.dataset.drawnMs"))
                nodes = page.evaluate("document.querySelectorAll('#sectors circle').length")
                errors = page.console_errors()
            finally:
                page.close()
        times.append(drawn)
        print("run %d: %d sectors drawn in %d ms%s" % (run + 1, nodes, drawn,
                                                      "; console: %s" % errors if errors else ""))
    print("median first drawing: %d ms" % statistics.median(times))
    return 0


if __name__ == "__main__":
    sys.exit(main())
