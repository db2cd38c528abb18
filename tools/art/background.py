"""The sky gradient and the soft clouds that drift behind the play field."""

import random

from PIL import Image

from .canvas import Canvas, Pen, blur, dilate, erode, inter, minus, rgba, shift

SKY_TOP = '#3d9be9'
SKY_BOTTOM = '#bdeaff'


def sky():
    """A tall vertical gradient; the game stretches it over the screen."""
    w, h = 64, 512
    top, bottom = rgba(SKY_TOP), rgba(SKY_BOTTOM)
    im = Image.new('RGBA', (w, h))
    px = im.load()
    for y in range(h):
        t = y / (h - 1)
        c = tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(3)) + (255,)
        for x in range(w):
            px[x, y] = c
    return im


def cloud(seed, w, h, lumps):
    cv = Canvas(w, h)
    rng = random.Random(seed)
    margin = 14
    base_y = h - 22
    m = cv.mask()
    p = Pen(m)
    # lumps: large in the middle, smaller towards the ends, all inside the picture
    radii = []
    for i in range(lumps):
        t = (i + 0.5) / lumps
        mid = 1.0 - abs(t - 0.5) * 1.7
        radii.append((h * 0.2 + h * 0.2 * mid) * rng.uniform(0.9, 1.08))
    x0 = margin + radii[0]
    x1 = w - margin - radii[-1]
    for i, r in enumerate(radii):
        x = x0 + (x1 - x0) * i / (lumps - 1) + rng.uniform(-6, 6)
        y = base_y - r * rng.uniform(0.75, 1.0)
        y = max(y, margin + r)
        p.circle(x, y, r)
    p.rrect((margin + radii[0] * 0.3, base_y - h * 0.3, w - margin - radii[-1] * 0.3, base_y), h * 0.15)
    # fill the crevices between lumps, then flatten the bottom
    m = erode(dilate(m, 8), 8)
    flat = cv.mask()
    Pen(flat).rect((0, 0, w, base_y))
    m = inter(m, flat)
    m = dilate(erode(m, 5), 5)
    shape = blur(m, 1.0)
    cv.paint(blur(shift(m, 0, 7), 6), '#4a86c2', 0.16)
    cv.paint(shape, '#ffffff')
    belly = minus(m, shift(m, 0, -24))
    cv.paint(inter(blur(belly, 7), shape), '#d3eafb', 0.95)
    return cv


def generate(reg):
    reg.add('sky', sky())
    specs = [
        (5, 640, 300, 5),   # 2.5 units wide
        (6, 544, 250, 4),   # 2.1 units
        (7, 736, 320, 6),   # 2.9 units
    ]
    for i, (seed, w, h, lumps) in enumerate(specs, start=1):
        reg.add('cloud_%d' % i, cloud(seed, w, h, lumps).final())
