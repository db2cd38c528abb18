#!/usr/bin/env python3
"""The share of black pixels in the rows of a screenshot's top and bottom edges and of its left and
right columns (each edge BAND pixels deep): four numbers, top bottom left right.
Usage: edges.py SHOT.png [BAND]"""
import sys

from PIL import Image


def black_share(img, box):
    region = img.crop(box)
    pixels = list(region.getdata())
    return sum(1 for r, g, b in pixels if r < 16 and g < 16 and b < 16) / max(1, len(pixels))


def main():
    img = Image.open(sys.argv[1]).convert("RGB")
    band = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    w, h = img.size
    shares = [black_share(img, (0, 0, w, band)), black_share(img, (0, h - band, w, h)),
              black_share(img, (0, 0, band, h)), black_share(img, (w - band, 0, w, h))]
    print(" ".join(f"{s:.4f}" for s in shares))


if __name__ == "__main__":
    main()
