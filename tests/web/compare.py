#!/usr/bin/env python3
"""Compares two screenshots of the same size: prints the mean difference per channel (0-255) and
the share of pixels that differ by more than 48 in some channel.  Usage: compare.py A.png B.png"""
import sys

from PIL import Image, ImageChops


def main():
    a = Image.open(sys.argv[1]).convert("RGB")
    b = Image.open(sys.argv[2]).convert("RGB")
    if a.size != b.size:
        print(f"sizes differ: {a.size} and {b.size}")
        sys.exit(2)
    diff = ImageChops.difference(a, b)
    pixels = a.size[0] * a.size[1]
    total = sum(sum(px) for px in diff.getdata())
    far = sum(1 for px in diff.getdata() if max(px) > 48)
    print(f"{total / (pixels * 3):.3f} {far / pixels:.5f}")


if __name__ == "__main__":
    main()
