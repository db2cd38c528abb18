#!/usr/bin/env python3
"""Stages the assets for the browser page, made small for a phone's network: a copy of assets/ in
which
- each font keeps only the characters the game can show (Latin, punctuation, symbols); the kept
  glyphs, their metrics and kerning are unchanged, so text is drawn as on the desktop;
- each sound is Ogg Vorbis instead of WAV (the game finds "cut_1" as cut_1.ogg all the same);
- each picture is a palette PNG (pngquant), where that keeps it within a hair of the original.

The pictures the main menu and a first run never show (the skins still to be unlocked, their
pieces, the unlock's confetti) and the sounds do not hold up the first frame: of such a picture
the copy keeps only its PNG header (the game reads a picture's size at load and its pixels when it
first draws it) and an empty "laTe" chunk that says the rest is on its way; of a sound, a stand-in
that says what it will decode to (the mark "zSndLaTe", channels, sample rate, frames, format: see
AudioClip.h), so that it plays silently, by its clock, until it is there. The whole files go into
MORE_DATA (the sounds first, then the pictures, their bytes one after another) with MORE_DATA.json
saying where each one lies; the page fetches them behind the main menu and writes them over the
stand-ins.
Usage: web_assets.py ASSETS_DIR OUT_DIR MORE_DATA"""
import fnmatch
import json
import os
import shutil
import struct
import subprocess
import sys
import wave
import zlib

# Pictures that come behind the main menu (paths relative to the assets folder).
LATER = ["sprites/saw_jagged*.png", "sprites/saw_golden*.png", "sprites/saw_rainbow*.png",
         "sprites/saw_tribal*.png", "sprites/saw_triangle*.png", "sprites/confetti_*.png"]
# Sounds that come behind the main menu.
LATER_SOUNDS = ["audio/*.ogg"]
# The stand-in of a sound on its way: the mark, then channels, sample rate, frames (little-endian)
# and the format it decodes to (1: float, as Ogg Vorbis does).
SOUND_MARK = b"zSndLaTe"
# A PNG's signature and its IHDR chunk: all the game reads of a picture at load.
PNG_HEADER = 8 + 25
# An empty chunk of the game's own: the rest of this picture comes later.
LATER_MARK = b"\0\0\0\0laTe" + zlib.crc32(b"laTe").to_bytes(4, "big")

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


def encode_sound(src, dst):
    # Quality 2 (about 96 kbit/s for stereo, less for mono) is beyond what a phone's speaker tells apart.
    subprocess.run(["oggenc", "--quiet", "--quality", "2", "--output", dst, src], check=True)


def shrink_picture(src, dst):
    # pngquant leaves the file alone (exit 99) when no palette comes close enough to the picture.
    r = subprocess.run(["pngquant", "--quality", "80-100", "--speed", "1", "--strip", "--force",
                        "--output", dst, "--", src])
    if r.returncode != 0 or not os.path.isfile(dst) or os.path.getsize(dst) >= os.path.getsize(src):
        shutil.copy2(src, dst)


def sound_stand_in(src):
    with wave.open(src, "rb") as w:
        return SOUND_MARK + struct.pack("<IIQB", w.getnchannels(), w.getframerate(), w.getnframes(), 1)


def main():
    src_root, out_root, more = sys.argv[1], sys.argv[2], sys.argv[3]
    stand_ins = {}  # the sounds' stand-ins, by their path in the copy
    if os.path.isdir(out_root):
        shutil.rmtree(out_root)
    for folder, _, files in os.walk(src_root):
        rel = os.path.relpath(folder, src_root)
        os.makedirs(os.path.join(out_root, rel), exist_ok=True)
        for name in files:
            src = os.path.join(folder, name)
            dst = os.path.join(out_root, rel, name)
            lower = name.lower()
            if lower.endswith((".otf", ".ttf")):
                subset_font(src, dst)
            elif lower.endswith(".wav"):
                encoded = os.path.splitext(dst)[0] + ".ogg"
                encode_sound(src, encoded)
                stand_ins[os.path.relpath(encoded, out_root).replace(os.sep, "/")] = sound_stand_in(src)
            elif lower.endswith(".png"):
                shrink_picture(src, dst)
            else:
                shutil.copy2(src, dst)
    # The sounds and pictures that come later: their stand-ins stay, their files go into the
    # second package, the sounds first (a run started at once plays them as soon as they are in).
    later = []
    for folder, _, files in sorted(os.walk(out_root)):
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(folder, name), out_root).replace(os.sep, "/")
            if rel in stand_ins and any(fnmatch.fnmatch(rel, p) for p in LATER_SOUNDS):
                later.append((0, rel))
            elif any(fnmatch.fnmatch(rel, p) for p in LATER):
                later.append((1, rel))
    index, offset = [], 0
    with open(more, "wb") as out:
        for kind, rel in sorted(later):
            full = os.path.join(out_root, rel)
            with open(full, "rb") as f:
                data = f.read()
            if kind == 0:
                stand_in = stand_ins[rel]
            elif len(data) > PNG_HEADER and data[12:16] == b"IHDR":
                stand_in = data[:PNG_HEADER] + LATER_MARK
            else:
                continue
            out.write(data)
            index.append({"path": "/assets/" + rel, "start": offset, "end": offset + len(data)})
            offset += len(data)
            with open(full, "wb") as f:
                f.write(stand_in)
    with open(more + ".json", "w", encoding="utf-8") as f:
        json.dump({"files": index, "bytes": offset}, f)


if __name__ == "__main__":
    main()
