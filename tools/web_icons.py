#!/usr/bin/env python3
"""Makes the home-screen icons of the browser page from the game's own art: the normal saw on a
square of the sky.  Usage: web_icons.py ASSETS_DIR OUT_DIR"""
import os
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from art.registry import load_sprite, read_sheet  # noqa: E402


def icon(assets, size, saw_share):
    sky = Image.open(os.path.join(assets, "sprites", "sky.png")).convert("RGBA").resize((size, size), Image.LANCZOS)
    folder = os.path.join(assets, "sprites")
    saw = load_sprite(folder, next(e for e in read_sheet(os.path.join(folder, "sprites.yaml")) if e["name"] == "saw_normal"))
    side = int(size * saw_share)
    saw = saw.resize((side, side), Image.LANCZOS)
    sky.alpha_composite(saw, ((size - side) // 2, (size - side) // 2))
    return sky


def main():
    assets, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for size in (180, 192, 512):
        icon(assets, size, 0.78).save(os.path.join(out, f"icon-{size}.png"), optimize=True)
    # Maskable: the launcher may crop to a circle, so the saw keeps to the middle 60 %.
    icon(assets, 512, 0.56).save(os.path.join(out, "icon-maskable-512.png"), optimize=True)


if __name__ == "__main__":
    main()
