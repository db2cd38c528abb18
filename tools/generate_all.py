#!/usr/bin/env python3
"""Regenerates every committed sprite and sound of the game.

    python3 tools/generate_all.py            # writes assets/sprites and assets/audio
    python3 tools/generate_all.py --out DIR  # writes DIR/sprites and DIR/audio instead
    python3 tools/generate_all.py --check    # regenerates into a temporary folder and
                                             # fails if anything differs from assets/

Needs Pillow (Debian: python3-pil) for the pictures; the sounds use the standard
library only. Every random choice is seeded and the PNG and WAV files carry no
time stamps, so a rerun gives byte-identical files.
"""

import argparse
import filecmp
import os
import sys
import tempfile

sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def ensure_pillow():
    """Pillow may live only in the system interpreter (python3-pil); switch to it if needed."""
    import importlib.util
    if importlib.util.find_spec('PIL') is not None:
        return
    system = '/usr/bin/python3'
    if os.path.exists(system) and os.path.realpath(sys.executable) != os.path.realpath(system) \
            and not os.environ.get('ZINTOR_TOOLS_REEXEC'):
        os.environ['ZINTOR_TOOLS_REEXEC'] = '1'
        os.execv(system, [system] + sys.argv)
    sys.exit('generate_all: Pillow is missing; install the Debian package python3-pil')


def generate(out_root):
    sys.path.insert(0, HERE)
    from art import sprites
    from sound import sounds
    sprite_dir = os.path.join(out_root, 'sprites')
    audio_dir = os.path.join(out_root, 'audio')
    names = sprites.generate_all(sprite_dir)
    clips = sounds.generate_all(audio_dir)
    return sprite_dir, audio_dir, names, clips


def compare(generated, committed):
    diffs = []
    for name in sorted(os.listdir(generated)):
        a = os.path.join(generated, name)
        b = os.path.join(committed, name)
        if not os.path.exists(b):
            diffs.append('missing in %s: %s' % (committed, name))
        elif not filecmp.cmp(a, b, shallow=False):
            diffs.append('differs: %s' % b)
    return diffs


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--out', help='folder to write sprites/ and audio/ into (default: assets/)')
    ap.add_argument('--check', action='store_true', help='regenerate into a temporary folder and compare with assets/')
    args = ap.parse_args()
    ensure_pillow()
    if args.check:
        with tempfile.TemporaryDirectory() as tmp:
            sprite_dir, audio_dir, names, clips = generate(tmp)
            diffs = compare(sprite_dir, os.path.join(ROOT, 'assets', 'sprites'))
            diffs += compare(audio_dir, os.path.join(ROOT, 'assets', 'audio'))
        if diffs:
            print('\n'.join(diffs))
            sys.exit('generate_all: the committed assets are not what the generators make')
        print('generate_all: %d sprites and %d sounds match the committed files' % (len(names), len(clips)))
        return
    out = args.out or os.path.join(ROOT, 'assets')
    sprite_dir, audio_dir, names, clips = generate(out)
    print('generate_all: wrote %d sprites to %s and %d sounds to %s' % (len(names), sprite_dir, len(clips), audio_dir))


if __name__ == '__main__':
    main()
