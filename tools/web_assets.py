#!/usr/bin/env python3
"""Stages the assets for the browser page: a copy of assets/ in which each font keeps only the
characters the game can show (Latin, punctuation, symbols), so the page downloads a fraction of
it. The kept glyphs, their metrics and kerning are unchanged, so text is drawn as on the desktop.
Usage: web_assets.py ASSETS_DIR OUT_DIR"""
import os
import shutil
import sys

from fontTools import subset

KEPT = [(0x20, 0x7E), (0xA0, 0xFF), (0x2000, 0x206F), (0x20A0, 0x20CF), (0x2100, 0x21FF), (0x2190, 0x21FF),
        (0x2200, 0x22FF), (0x25A0, 0x25FF), (0x2600, 0x26FF), (0xFFFD, 0xFFFD)]


def subset_font(src, dst):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = True
    options.legacy_kern = True
    options.hinting = True
    font = subset.load_font(src, options)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=[c for lo, hi in KEPT for c in range(lo, hi + 1)])
    sub.subset(font)
    subset.save_font(font, dst, options)


def main():
    src_root, out_root = sys.argv[1], sys.argv[2]
    if os.path.isdir(out_root):
        shutil.rmtree(out_root)
    for folder, _, files in os.walk(src_root):
        rel = os.path.relpath(folder, src_root)
        os.makedirs(os.path.join(out_root, rel), exist_ok=True)
        for name in files:
            src = os.path.join(folder, name)
            dst = os.path.join(out_root, rel, name)
            if name.lower().endswith((".otf", ".ttf")):
                subset_font(src, dst)
            else:
                shutil.copy2(src, dst)


if __name__ == "__main__":
    main()
