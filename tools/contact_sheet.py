#!/usr/bin/env python3
"""Renders every sprite listed in assets/sprites/sprites.yaml onto one labelled
sheet, for looking at the art as a whole.

    python3 tools/contact_sheet.py [--out /tmp/contact_sheet.png] [--sprites assets/sprites]

Each cell shows the sprite on the sky colour with its name, its size in pixels
and in world units (256 px per unit), its pivot (red cross) and, for sliced
sprites, the slice borders (magenta). A second picture, <out>_scene.png, puts
the sprites together at the 720 x 1280 reference size as a rough mock-up of
the running game and of the main menu.
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

def label_font(size):
    from PIL import ImageFont
    for p in ('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
              os.path.join(ROOT, 'assets', 'fonts', 'Mplus1-Black.otf')):
        if os.path.exists(p):
            return ImageFont.truetype(p, size)
    return ImageFont.load_default()


def sheet(sprites, folder):
    from PIL import Image, ImageDraw
    cell_w, cell_h, img_h = 300, 300, 236
    cols = 7
    rows = (len(sprites) + cols - 1) // cols
    out = Image.new('RGBA', (cols * cell_w, rows * cell_h), (40, 44, 60, 255))
    d = ImageDraw.Draw(out)
    font = label_font(14)
    small = label_font(12)
    for i, s in enumerate(sprites):
        im = load_sprite(folder, s)
        x0 = (i % cols) * cell_w
        y0 = (i // cols) * cell_h
        d.rectangle((x0 + 4, y0 + 4, x0 + cell_w - 5, y0 + img_h), fill=(124, 195, 243, 255))
        # left half darker so white and light sprites show their edges too
        d.rectangle((x0 + 4, y0 + 4, x0 + cell_w // 2, y0 + img_h), fill=(92, 160, 214, 255))
        k = min((cell_w - 20) / im.width, (img_h - 16) / im.height)
        if im.width <= 100 and im.height <= 100:
            k = min(k, 2.0)
        else:
            k = min(k, 1.0)
        w, h = max(1, int(im.width * k)), max(1, int(im.height * k))
        shown = im.resize((w, h), Image.LANCZOS)
        ox = x0 + (cell_w - w) // 2
        oy = y0 + 4 + (img_h - 4 - h) // 2
        out.alpha_composite(shown, (ox, oy))
        l, b, r, t = s['border']
        if any(s['border']):
            c = (255, 0, 200, 255)
            d.line((ox + l * k, oy, ox + l * k, oy + h), fill=c)
            d.line((ox + w - r * k, oy, ox + w - r * k, oy + h), fill=c)
            d.line((ox, oy + t * k, ox + w, oy + t * k), fill=c)
            d.line((ox, oy + h - b * k, ox + w, oy + h - b * k), fill=c)
        px = ox + s['pivot'][0] * w
        py = oy + (1 - s['pivot'][1]) * h
        d.line((px - 6, py, px + 6, py), fill=(255, 40, 40, 255), width=2)
        d.line((px, py - 6, px, py + 6), fill=(255, 40, 40, 255), width=2)
        ppu = s['ppu']
        d.text((x0 + 8, y0 + img_h + 6), s['name'], font=font, fill=(255, 255, 255, 255))
        d.text((x0 + 8, y0 + img_h + 26), '%dx%d px  %.3g x %.3g u' % (im.width, im.height, im.width / ppu,
                                                                      im.height / ppu),
               font=small, fill=(200, 210, 230, 255))
        if any(s['border']):
            d.text((x0 + 8, y0 + img_h + 42), 'border %s' % (list(s['border']),), font=small,
                   fill=(255, 160, 230, 255))
    return out


def nine_slice(im, border, w, h):
    """Draw a sliced sprite at w x h pixels (border scaled with it)."""
    from PIL import Image
    l, b, r, t = border
    W, H = im.size
    out = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    xs = [(0, l, 0, l), (l, W - r, l, w - r), (W - r, W, w - r, w)]
    ys = [(0, t, 0, t), (t, H - b, t, h - b), (H - b, H, h - b, h)]
    for sx0, sx1, dx0, dx1 in xs:
        for sy0, sy1, dy0, dy1 in ys:
            if sx1 > sx0 and sy1 > sy0 and dx1 > dx0 and dy1 > dy0:
                part = im.crop((sx0, sy0, sx1, sy1)).resize((dx1 - dx0, dy1 - dy0), Image.LANCZOS)
                out.alpha_composite(part, (dx0, dy0))
    return out


def piece_offsets(path):
    """The comments of sprites.yaml say where each saw piece sits in its saw."""
    pat = re.compile(r'#\s*(saw_\w+_piece_\d+) sits at \[([-0-9.]+), ([-0-9.]+)\]')
    out = {}
    with open(path) as f:
        for line in f:
            m = pat.search(line)
            if m:
                out[m.group(1)] = (float(m.group(2)), float(m.group(3)))
    return out


def scene(sprites, folder):
    """A rough mock-up of a run, the main menu and a dialog at 720 x 1280 (128 px per unit)."""
    from PIL import Image, ImageDraw, ImageFont
    by = {s['name']: s for s in sprites}
    offsets = piece_offsets(os.path.join(folder, 'sprites.yaml'))

    def load(name, scale=0.5):
        im = load_sprite(folder, by[name])
        if scale != 1:
            im = im.resize((max(1, int(im.width * scale)), max(1, int(im.height * scale))), Image.LANCZOS)
        return im

    def put(canvas, name, cx, cy, scale=0.5, rot=0, tint=None):
        im = load(name, scale)
        if tint:
            # the game tints sprites by multiplying with a colour
            from PIL import ImageChops
            im = ImageChops.multiply(im, Image.new('RGBA', im.size, tint + (255,)))
        if rot:
            im = im.rotate(rot, resample=Image.BICUBIC, expand=True)
        canvas.alpha_composite(im, (int(cx - im.width / 2), int(cy - im.height / 2)))

    font_path = os.path.join(ROOT, 'assets', 'fonts', 'Mplus1-Black.otf')

    def text(canvas, s, cx, cy, size, fill=(255, 255, 255, 255), stroke=(38, 42, 66, 255)):
        f = ImageFont.truetype(font_path, size)
        ImageDraw.Draw(canvas).text((cx, cy), s, font=f, fill=fill, anchor='mm', stroke_width=max(2, size // 10),
                                    stroke_fill=stroke)

    def screen():
        c = load('sky', 1).resize((720, 1280), Image.BICUBIC)
        put(c, 'cloud_1', 170, 260)
        put(c, 'cloud_2', 560, 520)
        put(c, 'cloud_3', 260, 980)
        return c

    run = screen()
    names = ['stick_wood_1', 'stick_steel_2', 'stick_wood_2', 'stick_wood_3', 'stick_steel_1', 'stick_wood_1',
             'stick_steel_3', 'stick_wood_2']
    for i, n in enumerate(names):
        put(run, n, 360, 1180 - i * 150)
    put(run, 'hit_flash', 360, 730, 0.5)
    put(run, 'coin', 360, 800)
    put(run, 'chip_1', 300, 700, 0.5, 30)
    put(run, 'chip_2', 420, 690, 0.5, -20)
    put(run, 'chip_3', 330, 760, 0.5, 60)
    put(run, 'saw_normal', 520, 640, 0.5, 20)
    put(run, 'ribbon_tester', 720 - 90, 90, 0.5)
    text(run, '12', 360, 110, 96)
    put(run, 'button_round_orange', 70, 70, 0.45)
    put(run, 'icon_back', 70, 66, 0.45)
    text(run, ':D', 580, 540, 44, fill=(0, 0, 0, 255), stroke=(255, 255, 255, 255))
    put(run, 'hand_tap', 430, 1020, 0.5)
    # a saw that just died: its pieces flying apart from where it was, and the red X
    for k in range(1, 5):
        n = 'saw_jagged_piece_%d' % k
        if n in by:
            dx, dy = offsets.get(n, (0, 0))
            put(run, n, 130 + dx * 128 * 1.6, 860 - dy * 128 * 1.6, 0.5, k * 17)
    text(run, 'X', 130, 860, 110, fill=(235, 40, 40, 255), stroke=(255, 255, 255, 255))

    menu = screen()
    put(menu, 'title', 360, 230, 0.5)
    text(menu, 'BEST 42', 360, 400, 52)
    put(menu, 'saw_golden', 360, 640, 1.0)
    put(menu, 'lock', 420, 700, 0.5)
    put(menu, 'button_round_blue', 140, 640, 0.5)
    put(menu, 'icon_left', 140, 634, 0.5)
    put(menu, 'button_round_blue', 580, 640, 0.5)
    put(menu, 'icon_right', 580, 634, 0.5)
    wide = nine_slice(load('button_wide_green', 1), by['button_wide_green']['border'], 560, 176)
    wide = wide.resize((280, 88), Image.LANCZOS)
    menu.alpha_composite(wide, (360 - 140, 800 - 44))
    text(menu, '50 SCORE', 360, 796, 40)
    put(menu, 'button_round_green', 360, 1000, 0.75)
    put(menu, 'icon_play', 360, 994, 0.75)
    put(menu, 'button_round', 120, 1160, 0.45)
    put(menu, 'icon_settings', 120, 1156, 0.45, tint=(69, 166, 255))
    put(menu, 'button_round', 600, 1160, 0.45)
    put(menu, 'icon_info', 600, 1156, 0.45, tint=(69, 166, 255))

    dialog = screen()
    shade = Image.new('RGBA', (720, 1280), (20, 24, 40, 120))
    dialog.alpha_composite(shade)
    p = nine_slice(load('panel', 1), by['panel']['border'], 1120, 1000).resize((560, 500), Image.LANCZOS)
    dialog.alpha_composite(p, (80, 390))
    text(dialog, 'SETTINGS', 360, 460, 48)
    put(dialog, 'icon_sound_on', 200, 560, 0.5, tint=(38, 42, 66))
    put(dialog, 'toggle_off', 460, 560, 0.5)
    put(dialog, 'toggle_on', 460, 560, 0.5)
    text(dialog, 'TESTER', 230, 660, 34, fill=(38, 42, 66, 255), stroke=(255, 255, 255, 255))
    put(dialog, 'toggle_off', 460, 660, 0.5)
    for j, (btn, label) in enumerate((('button_wide_green', 'YES'), ('button_wide_red', 'NO'))):
        wb = nine_slice(load(btn, 1), by[btn]['border'], 400, 176).resize((200, 88), Image.LANCZOS)
        dialog.alpha_composite(wb, (130 + j * 260, 750))
        text(dialog, label, 230 + j * 260, 790, 40)
    put(dialog, 'button_round_red', 600, 410, 0.4)
    put(dialog, 'icon_close', 600, 406, 0.4)
    for k, n in enumerate(['confetti_1', 'confetti_2', 'confetti_3', 'confetti_4', 'confetti_5', 'sparkle']):
        put(dialog, n, 150 + k * 85, 1000, 0.75, k * 25)

    out = Image.new('RGBA', (720 * 3 + 40, 1280), (40, 44, 60, 255))
    out.alpha_composite(run, (0, 0))
    out.alpha_composite(menu, (740, 0))
    out.alpha_composite(dialog, (1480, 0))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--out', default='/tmp/contact_sheet.png')
    ap.add_argument('--sprites', default=os.path.join(ROOT, 'assets', 'sprites'))
    args = ap.parse_args()
    import importlib.util
    if importlib.util.find_spec('PIL') is None:
        if os.path.exists('/usr/bin/python3') and sys.executable != '/usr/bin/python3':
            os.execv('/usr/bin/python3', ['/usr/bin/python3'] + sys.argv)
        raise SystemExit('contact_sheet: Pillow is missing; install python3-pil')
    global load_sprite
    from art.registry import load_sprite, read_sheet
    sprites = read_sheet(os.path.join(args.sprites, 'sprites.yaml'))
    sheet(sprites, args.sprites).save(args.out)
    root, ext = os.path.splitext(args.out)
    scene(sprites, args.sprites).save(root + '_scene' + ext)
    print('contact_sheet: %d sprites -> %s and %s' % (len(sprites), args.out, root + '_scene' + ext))


if __name__ == '__main__':
    main()
