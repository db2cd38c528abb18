"""Collects the generated sprites and writes them with their sprite-sheet description.

Each sprite's outline is measured as it is saved: the box of its visible pixels, widened by MARGIN
pixels (the renderer's linear filter reads the neighbours of an edge pixel, and those stay
transparent), with its corners cut at 45 degrees as far as the visible pixels allow when that
leaves out enough to pay for the extra triangles (large sprites only). It is written as `outline`
in sprites.yaml. The picture keeps its whole size, so placement, pivot and size are as they were;
a renderer draws only what the outline holds, in its place, and leaves the transparent margins
undrawn. Sliced sprites are drawn whole (their borders are measured from the picture's edges).

The sprites a run draws share two pictures (ATLASES), so that the renderer sends a frame's draws of
them together: each sprite sits in its own cell, its edge pixels repeated once around it (what the
filter reads at a picture's own edge) and a transparent pixel beyond, so no sprite's filter reaches
a neighbour."""

import os
import re

from PIL import Image

from .canvas import save_png

PIXELS_PER_UNIT = 256
MARGIN = 2
ALIGN = 4  # the atlases' sizes are multiples of it
ATLAS_WIDTH = 1024
ATLAS_PAD = 2  # per side of a cell: the repeated edge, then a transparent pixel

# The pictures a run draws, by sheet: the clouds' (drawn together, behind everything but the sky,
# which is opaque and drawn alone), the rest of the play's, and the sticks', which flash white when
# cut (a flash whitens a copy of its whole picture). The first frame waits for its pictures to be
# decoded, side by side: no sheet is much larger than the title. The saws and
# their pieces keep pictures of their own: SDL's software renderer works out a turning sprite's
# texture coordinates in fixed point times the triangle's area, which overflows for coordinates
# far into a large picture drawn into a very large frame (an 8192-pixel screenshot).
ATLASES = {
    'clouds_sheet.png': ['cloud_1', 'cloud_2', 'cloud_3'],
    'play_sheet.png': [
        'coin', 'chip_1', 'chip_2', 'chip_3',
        'confetti_1', 'confetti_2', 'confetti_3', 'confetti_4', 'confetti_5',
        'cut_slash', 'hit_flash', 'sparkle', 'puff',
        'pill_dark', 'button_round_orange', 'button_round_blue', 'icon_back', 'icon_pause', 'icon_left',
        'icon_right', 'hand_tap',
    ],
    'sticks_sheet.png': ['stick_wood_1', 'stick_wood_2', 'stick_wood_3', 'stick_steel_1', 'stick_steel_2',
                         'stick_steel_3'],
}


OCTAGON_MIN_SIDE = 64   # smaller sprites keep a box: their corners are too few pixels to pay
OCTAGON_MIN_SAVING = 0.08  # of the box's area


def outline(im, sliced):
    """The convex outline (points in pixels from the top-left, in order) that holds every visible
    pixel of `im` with MARGIN pixels around it; None when that is the whole picture."""
    w, h = im.size
    alpha = im.getchannel('A')
    if sliced or alpha.getbbox() is None:
        return None
    px = alpha.load()
    # The extremes of the visible pixels' corners along x, y, x + y and x - y.
    lo = [w, h, w + h, w]  # min x, min y, min x+y, min x-y
    hi = [0, 0, 0, -h]     # max x, max y, max x+y, max x-y
    for y in range(h):
        for x in range(w):
            if px[x, y]:
                lo = [min(lo[0], x), min(lo[1], y), min(lo[2], x + y), min(lo[3], x - y - 1)]
                hi = [max(hi[0], x + 1), max(hi[1], y + 1), max(hi[2], x + y + 2), max(hi[3], x + 1 - y)]
    m = MARGIN
    x0, y0 = max(0, lo[0] - m), max(0, lo[1] - m)
    x1, y1 = min(w, hi[0] + m), min(h, hi[1] + m)
    box = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    # 45-degree cuts, widened by the margin along their own normal (m * sqrt 2 in x + y).
    d = 2 * m
    s0, s1 = lo[2] - d, hi[2] + d  # x + y
    t0, t1 = lo[3] - d, hi[3] + d  # x - y
    # Walk the box clockwise (y down), cutting each corner by its diagonal where it reaches in.
    pts = [
        (max(x0, s0 - y0), y0), (min(x1, t1 + y0), y0),        # top edge, between the top-left and top-right cuts
        (x1, max(y0, x1 - t1)), (x1, min(y1, s1 - x1)),        # right edge
        (min(x1, s1 - y1), y1), (max(x0, t0 + y1), y1),        # bottom edge
        (x0, min(y1, x0 - t0)), (x0, max(y0, s0 - x0)),        # left edge
    ]
    octagon = []
    for p in pts:
        if not octagon or octagon[-1] != p:
            octagon.append(p)
    if len(octagon) > 1 and octagon[0] == octagon[-1]:
        octagon.pop()

    def area(poly):
        return abs(sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(poly, poly[1:] + poly[:1]))) / 2

    use_octagon = (w >= OCTAGON_MIN_SIDE and h >= OCTAGON_MIN_SIDE and
                   area(octagon) <= (1 - OCTAGON_MIN_SAVING) * area(box))
    if use_octagon:
        return octagon
    if (x0, y0, x1, y1) == (0, 0, w, h):
        return None
    return box


CORE_INSET = 2       # the linear filter's reach, and a pixel more: inside it every sample is opaque
CORE_MIN_SHARE = 0.1  # of the sprite's area, for a core to be worth its bookkeeping


def core(im, sliced):
    """The largest box of fully opaque pixels of `im`, CORE_INSET pixels in from its edges, as
    (x, y, w, h); None when there is none worth having. Whatever is drawn before the sprite under
    it is hidden once the sprite is drawn at full alpha."""
    w, h = im.size
    if sliced or w < OCTAGON_MIN_SIDE or h < OCTAGON_MIN_SIDE:
        return None
    alpha = im.getchannel('A').tobytes()
    heights = [0] * w
    best = (0, None)
    for y in range(h):
        row = alpha[y * w:(y + 1) * w]
        for x in range(w):
            heights[x] = heights[x] + 1 if row[x] == 255 else 0
        # The largest rectangle under the histogram of opaque runs ending on this row.
        stack = []
        for x in range(w + 1):
            cur = heights[x] if x < w else 0
            start = x
            while stack and stack[-1][1] >= cur:
                sx, sh = stack.pop()
                if sh * (x - sx) > best[0]:
                    best = (sh * (x - sx), (sx, y - sh + 1, x - sx, sh))
                start = sx
            stack.append((start, cur))
    if best[1] is None:
        return None
    x, y, bw, bh = best[1]
    x, y, bw, bh = x + CORE_INSET, y + CORE_INSET, bw - 2 * CORE_INSET, bh - 2 * CORE_INSET
    if bw < 8 or bh < 8 or bw * bh < CORE_MIN_SHARE * w * h:
        return None
    return (x, y, bw, bh)


def pack(sizes, width):
    """Shelves, tallest first: the top-left corner of each (w, h) cell, and the height used."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    at = [None] * len(sizes)
    x = y = shelf = 0
    for i in order:
        w, h = sizes[i]
        if w > width:
            raise ValueError('a cell of %dx%d does not fit an atlas %d wide' % (w, h, width))
        if x + w > width:
            x, y, shelf = 0, y + shelf, 0
        at[i] = (x, y)
        x += w
        shelf = max(shelf, h)
    return at, y + shelf


class Registry:
    def __init__(self, out_dir):
        self.out_dir = out_dir
        self.entries = []  # dicts: name, file, pivot, border, comment, size, im, outline, rect
        self.names = set()
        self.sheet_of = {n: f for f, names in ATLASES.items() for n in names}

    def add(self, name, im, pivot=(0.5, 0.5), border=(0, 0, 0, 0), comment=None):
        """Keep `im` for the sheet. pivot in 0..1 of the image with the origin at the bottom-left;
        border = (left, bottom, right, top) in pixels."""
        if name in self.names:
            raise ValueError('sprite %s is generated twice' % name)
        if im.mode != 'RGBA':
            raise ValueError('sprite %s is not RGBA' % name)
        l, b, r, t = border
        if l + r > im.width or b + t > im.height:
            raise ValueError('sprite %s: slice borders %s do not fit %dx%d' % (name, border, im.width, im.height))
        self.names.add(name)
        self.entries.append(dict(name=name, pivot=tuple(pivot), border=tuple(int(v) for v in border), comment=comment,
                                 size=im.size, outline=outline(im, any(border)), core=core(im, any(border)), im=im,
                                 file=name + '.png', rect=None))

    def write_pictures(self):
        """Each sprite's own picture, and the atlases."""
        by_name = {e['name']: e for e in self.entries}
        for e in self.entries:
            if e['name'] not in self.sheet_of:
                save_png(e['im'], os.path.join(self.out_dir, e['file']))
        for sheet, names in ATLASES.items():
            missing = [n for n in names if n not in by_name]
            if missing:
                raise ValueError('%s lists sprites that are not generated: %s' % (sheet, ', '.join(missing)))
            parts = [by_name[n]['im'] for n in names]
            sizes = [(p.width + 2 * ATLAS_PAD, p.height + 2 * ATLAS_PAD) for p in parts]
            # One row when they fit in one, else the width up to ATLAS_WIDTH that leaves the least
            # area (the narrowest of equals).
            row = (sum(w for w, _ in sizes) + ALIGN - 1) // ALIGN * ALIGN
            widest = (max(w for w, _ in sizes) + ALIGN - 1) // ALIGN * ALIGN
            best = None
            for width in ([row] if row <= ATLAS_WIDTH else range(widest, ATLAS_WIDTH + 1, ALIGN)):
                cells, height = pack(sizes, width)
                height = (height + ALIGN - 1) // ALIGN * ALIGN
                if best is None or width * height < best[0] * best[1]:
                    best = (width, height, cells)
            width, height, cells = best
            atlas = Image.new('RGBA', (width, height), (0, 0, 0, 0))
            for n, part, (cx, cy) in zip(names, parts, cells):
                x, y = cx + ATLAS_PAD, cy + ATLAS_PAD
                w, h = part.size
                # The edge pixels once more around the part: what a picture's own edge gives the filter.
                atlas.paste(extruded(part), (x - 1, y - 1))
                by_name[n]['file'] = sheet
                by_name[n]['rect'] = (x, y, w, h)
            save_png(atlas, os.path.join(self.out_dir, sheet))

    def write_yaml(self):
        self.write_pictures()
        lines = [
            '# Sprites of the game, generated by tools/generate_all.py; do not edit by hand.',
            '# name: {file: <png in assets/sprites>, pixelsPerUnit: <float>, pivot: [x, y], border: [left, bottom, right, top],',
            '#        rect: [x, y, width, height], outline: [x, y, x, y, ...]}',
            '# pivot is in 0..1 of the image with the origin at the bottom-left; border is in pixels, for sliced drawing.',
            '# rect is where the sprite is in the file (all of it when left out); outline is a convex polygon, in pixels',
            '# from the sprite\'s top-left, that holds all of its visible pixels (all of it when left out): only what it',
            '# holds needs drawing. core is a box of fully opaque pixels: what is drawn under it before it is hidden.',
            'sprites:',
        ]
        for e in self.entries:
            if e['comment']:
                for c in e['comment'].splitlines():
                    lines.append('  # ' + c)
            extra = ''
            if e['rect'] is not None:
                extra += ', rect: [%d, %d, %d, %d]' % e['rect']
            if e['outline']:
                extra += ', outline: [%s]' % ', '.join('%d, %d' % p for p in e['outline'])
            if e['core']:
                extra += ', core: [%d, %d, %d, %d]' % e['core']
            lines.append('  %s: {file: %s, pixelsPerUnit: %d, pivot: [%s, %s], border: [%d, %d, %d, %d]%s}' % (
                e['name'], e['file'], PIXELS_PER_UNIT, fmt(e['pivot'][0]), fmt(e['pivot'][1]), *e['border'], extra))
        path = os.path.join(self.out_dir, 'sprites.yaml')
        with open(path, 'w', newline='\n') as f:
            f.write('\n'.join(lines) + '\n')
        return path


def extruded(part):
    """`part` with its edge rows and columns repeated once around it."""
    w, h = part.size
    out = Image.new('RGBA', (w + 2, h + 2), (0, 0, 0, 0))
    out.paste(part, (1, 1))
    out.paste(part.crop((0, 0, w, 1)), (1, 0))
    out.paste(part.crop((0, h - 1, w, h)), (1, h + 1))
    out.paste(out.crop((1, 0, 2, h + 2)), (0, 0))
    out.paste(out.crop((w, 0, w + 1, h + 2)), (w + 1, 0))
    return out


SHEET_LINE = re.compile(r'^  ([a-z0-9_]+): \{file: ([^,]+), pixelsPerUnit: ([0-9.]+), pivot: \[([-0-9.]+), ([-0-9.]+)\], '
                        r'border: \[(\d+), (\d+), (\d+), (\d+)\](?:, rect: \[([0-9, ]+)\])?(?:, outline: \[([0-9, ]+)\])?(?:, core: \[([0-9, ]+)\])?\}$')


def read_sheet(path):
    """The entries of a sprites.yaml these generators wrote, in order: dicts of name, file, ppu,
    pivot, border, rect (None: the whole file) and outline (a list of points, or None)."""
    sprites = []
    with open(path) as f:
        for n, line in enumerate(f, 1):
            s = line.rstrip('\n')
            if not s.strip() or s.strip().startswith('#') or s == 'sprites:':
                continue
            m = SHEET_LINE.match(s)
            if not m:
                raise SystemExit('%s:%d: not a sprite line: %s' % (path, n, s.strip()))
            name, file, ppu, px, py, l, b, r, t, rect, outline, _core = m.groups()
            nums = [int(v) for v in outline.split(',')] if outline else None
            sprites.append(dict(name=name, file=file.strip(), ppu=float(ppu), pivot=(float(px), float(py)),
                                border=(int(l), int(b), int(r), int(t)),
                                rect=tuple(int(v) for v in rect.split(',')) if rect else None,
                                outline=list(zip(nums[0::2], nums[1::2])) if nums else None))
    return sprites


def load_sprite(folder, entry):
    """The picture of an entry of read_sheet (its cell, when it shares a file): for tools that
    show the art."""
    im = Image.open(os.path.join(folder, entry['file'])).convert('RGBA')
    if entry.get('rect'):
        x, y, w, h = entry['rect']
        im = im.crop((x, y, x + w, y + h))
    return im


def fmt(v):
    s = ('%.4f' % v).rstrip('0')
    if s.endswith('.'):
        s += '0'
    return s
