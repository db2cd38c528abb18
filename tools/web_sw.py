#!/usr/bin/env python3
"""Writes the page's service worker into the build folder, its cache named after the build (a hash
of the files it keeps).  Usage: web_sw.py TEMPLATE BUILD_DIR"""
import hashlib
import os
import sys


def main():
    template, build = sys.argv[1], sys.argv[2]
    digest = hashlib.sha256()
    for name in ("index.html", "zintor.js", "zintor.wasm", "zintor.data", "zintor-more.data", "zintor-more.data.json",
                 "manifest.webmanifest"):
        with open(os.path.join(build, name), "rb") as f:
            digest.update(f.read())
    with open(template, encoding="utf-8") as f:
        text = f.read().replace("@BUILD@", digest.hexdigest()[:12])
    with open(os.path.join(build, "sw.js"), "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
