#!/usr/bin/python3
"""The shipped gallery include of the PHP document root, run by php-cli on folders the test
makes: which outputs it finds, what it escapes, the caption file, the archive's size, the
picture count and files planted as links. Exit 0 when every case held, 1 otherwise, 77 when
php or ImageMagick is missing."""

import argparse
import base64
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# Every case: the folder's files (a size makes a JPEG of that size, bytes are written as they
# are, "->" plants a link), the page's variables, and what the page must show: the heading, the
# download text (None: no paragraph) and per cell (href, data-srcset, img src, alt, caption).
CASES = [
    {
        "name": "default names, captions in Windows-1252, archive in KB, count limits",
        "files": {**{f"quad{n}.jpg": (100, 100) for n in range(4)},
                  **{f"pic{n}.jpg": (640, 480) for n in range(4)},
                  **{f"big{n}.jpg": (960, 720) for n in range(4)},
                  "fotos.zip": b"z" * (850 * 1024),
                  "titel.txt": "<b>\"Ä\"</b> & 'x'\r\n\r\nDritte\r\n".encode("cp1252")},
        "variables": {"ueberschrift": "<i>Grüße</i> &#127881;".encode("cp1252"),
                      "zip_datei": b"fotos.zip", "titel_datei": b"titel.txt", "anzahl_fotos": 3},
        "heading": "<i>Grüße</i> 🎉",
        "download": "Alle Bilder als ZIP-Archiv (850 KB)",
        "cells": [("./big0.jpg", "./pic0.jpg 640w, ./big0.jpg 960w", "./quad0.jpg",
                   "<b>\"Ä\"</b> & 'x'", "<b>\"Ä\"</b> & 'x'"),
                  ("./big1.jpg", "./pic1.jpg 640w, ./big1.jpg 960w", "./quad1.jpg", "Bild 1", None),
                  ("./big2.jpg", "./pic2.jpg 640w, ./big2.jpg 960w", "./quad2.jpg", "Dritte",
                   "Dritte")],
    },
    {
        "name": "other names ranked by width, archive in MB, UTF-8 heading",
        "files": {**{f"a{n}.jpg": (80, 80) for n in range(3)},
                  **{f"m{n}.jpg": (400, 300) for n in range(3)},
                  **{f"g{n}.jpg": (800, 600) for n in range(3)},
                  "x.zip": b"z" * (3 * 1024 * 1024 + 512 * 1024)},
        "variables": {"ueberschrift": "Sommer 🌊 \"am\" See".encode("utf-8"), "zip_datei": b"x.zip",
                      "titel_datei": b"", "anzahl_fotos": 0},
        "heading": "Sommer 🌊 \"am\" See",
        "download": "Alle Bilder als ZIP-Archiv (3,5 MB)",
        "cells": [(f"./g{n}.jpg", f"./m{n}.jpg 400w, ./g{n}.jpg 800w", f"./a{n}.jpg", f"Bild {n}",
                   None) for n in range(3)],
    },
    {
        "name": "small outputs and big only, no archive file, links planted",
        "files": {"tn0.jpg": (120, 90), "tn1.jpg": (120, 90), "tn2.jpg": "->tn0.jpg",
                  "big0.jpg": (900, 675), "big1.jpg": "->/etc/hostname",
                  "titel.txt": "->/etc/hostname"},
        "variables": {"ueberschrift": b"", "zip_datei": b"fehlt.zip", "titel_datei": b"titel.txt",
                      "anzahl_fotos": 9},
        "heading": "Bilder",
        "download": None,
        "cells": [("./big0.jpg", "./big0.jpg 900w", "./tn0.jpg", "Bild 0", None),
                  ("./tn1.jpg", "", "./tn1.jpg", "Bild 1", None)],
    },
    {
        "name": "a folder named from the document root, with a blank and an umlaut",
        "folder": "Fotos Größe",
        "files": {"quad0.jpg": (100, 100), "big0.jpg": (700, 500)},
        "variables": {"ueberschrift": b"x", "directory": "/Fotos Größe".encode("utf-8"),
                      "zip_datei": b"", "titel_datei": b"", "anzahl_fotos": 1},
        "heading": "x",
        "download": None,
        "cells": [("/Fotos%20Gr%C3%B6%C3%9Fe/big0.jpg", "/Fotos%20Gr%C3%B6%C3%9Fe/big0.jpg 700w",
                   "/Fotos%20Gr%C3%B6%C3%9Fe/quad0.jpg", "Bild 0", None)],
    },
]


class Page(html.parser.HTMLParser):
    """What a visitor's browser would take from the printed document."""

    def __init__(self):
        super().__init__()
        self.cells = []
        self.texts = {"title": "", "h1": "", "download": None}
        self.open = []
        self.link = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.open.append(tag)
        if tag == "p" and attrs.get("class") == "pw-download":
            self.texts["download"] = ""
        if tag == "a" and attrs.get("class") == "pw-link":
            self.link = attrs
        if tag == "img" and self.link is not None:
            self.cells.append((self.link["href"], self.link["data-srcset"], attrs["src"],
                               attrs["alt"], self.link.get("data-caption")))
            self.link = None

    def handle_endtag(self, tag):
        if self.open and self.open[-1] == tag:
            self.open.pop()

    def handle_data(self, data):
        for tag in ("title", "h1"):
            if tag in self.open:
                self.texts[tag] += data
        if "p" in self.open and self.texts["download"] is not None:
            self.texts["download"] += data


def make_folder(folder, files):
    os.makedirs(folder)
    for name, content in files.items():
        path = os.path.join(folder, name)
        if isinstance(content, tuple):
            subprocess.run(["convert", "-size", f"{content[0]}x{content[1]}", "xc:olive", path],
                           check=True)
        elif isinstance(content, str):
            os.symlink(content[2:], path)
        else:
            with open(path, "wb") as file:
                file.write(content)


def page_text(variables, include, document_root):
    """A page that sets the variables as the written page does, from exact bytes."""
    lines = ["<?php", f"$_SERVER['DOCUMENT_ROOT'] = '{document_root}';"]
    for name, value in variables.items():
        if isinstance(value, int):
            lines.append(f"${name} = {value};")
        else:
            lines.append(f"${name} = base64_decode('{base64.b64encode(value).decode()}');")
    if "directory" not in variables:
        lines.append('$directory = "./";')
    lines.append(f"include_once '{include}';")
    return "\n".join(lines) + "\n"


def run_case(case, work, include):
    folder = os.path.join(work, case.get("folder", "".join(c for c in case["name"] if c.isalnum())))
    make_folder(folder, case["files"])
    page = os.path.join(folder, "m_index.php")
    with open(page, "w", encoding="utf-8") as file:
        file.write(page_text(case["variables"], include, work))
    result = subprocess.run(["php", "-d", "display_errors=stderr", "-d", "error_reporting=-1",
                             page], cwd=folder, capture_output=True, timeout=60)
    problems = []
    if result.returncode != 0 or result.stderr:
        problems.append(f"php exited {result.returncode}: {result.stderr.decode(errors='replace')}")
    parsed = Page()
    parsed.feed(result.stdout.decode("utf-8"))
    expected = {"title": case["heading"], "h1": case["heading"], "download": case["download"]}
    for key, value in expected.items():
        if parsed.texts[key] != value:
            problems.append(f"{key} is {parsed.texts[key]!r}, not {value!r}")
    if parsed.cells != case["cells"]:
        problems.append(f"cells {parsed.cells}, not {case['cells']}")
    if b"<script" in result.stdout.replace(b'<script src="/lib/gallery/pixwand-galerie.js"', b""):
        problems.append("a script element besides the gallery's")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True, help="res/site, the shipped document root")
    args = parser.parse_args()
    for tool in ("php", "convert"):
        if not shutil.which(tool):
            print(f"SKIP: {tool} fehlt")
            return SKIP
    include = os.path.abspath(os.path.join(args.site, "lib", "gallery", "gallery_inc.php"))
    work = tempfile.mkdtemp(prefix="pixwand-site-")
    failed = 0
    try:
        for case in CASES:
            problems = run_case(case, work, include)
            print(("FAIL " if problems else "PASS ") + case["name"])
            for problem in problems:
                print("    " + problem)
            failed += bool(problems)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
