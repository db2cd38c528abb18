"""Particles and hit effects: wood chips, confetti, the cut flash and friends."""

import math
import random

from .canvas import Canvas, Pen, blur, dilate, inter, linear_gradient, minus, polar, shade, shift, star_points

WOOD_INK = (74, 42, 18, 255)


def chip(seed, w, h, light, dark):
    cv = Canvas(w, h)
    rng = random.Random(seed)
    cx, cy = w / 2, h / 2
    # an irregular splinter: a long, pointed polygon
    n = 7
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n + rng.uniform(-0.25, 0.25)
        rx = (w / 2 - 4) * rng.uniform(0.65, 1.0)
        ry = (h / 2 - 4) * rng.uniform(0.6, 1.0)
        pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    m = cv.mask()
    Pen(m).polygon(pts)
    cv.paint(dilate(m, 2.2), WOOD_INK)
    cv.paint(m, linear_gradient(cv.size, light, dark))
    g = cv.mask()
    Pen(g).line([(cx - w * 0.28, cy - h * 0.05), (cx + w * 0.25, cy + h * 0.08)], 1.6)
    cv.paint(inter(g, m), dark)
    hl = minus(m, shift(m, 0, 2.5))
    cv.paint(hl, '#ffffff', 0.4)
    return cv


def confetti(kind, colour):
    s = 40
    cv = Canvas(s, s)
    c = s / 2
    m = cv.mask()
    p = Pen(m)
    if kind == 'rect':
        pts = [polar(c, c, r, a) for r, a in ((15, 0.5), (15, 2.64), (15, 3.64), (15, 5.78))]
        p.polygon(pts)
    elif kind == 'circle':
        p.circle(c, c, 11)
    elif kind == 'triangle':
        p.polygon([polar(c, c + 2, 15, -math.pi / 2 + k * 2 * math.pi / 3 + 0.3) for k in range(3)])
    elif kind == 'squiggle':
        pts = [(6 + 28 * i / 30, c + 7 * math.sin(i / 30 * 2 * math.pi * 1.5)) for i in range(31)]
        p.line(pts, 6)
    elif kind == 'star':
        p.polygon(star_points(c, c + 1, 16, 7, 5))
    cv.paint(dilate(m, 1.6), shade(colour, -0.45))
    cv.paint(m, colour)
    cv.paint(minus(m, shift(m, 0, 2.5)), '#ffffff', 0.5)
    return cv


def hit_flash():
    """A bright starburst with a soft glow: drawn additively or on top of the cut."""
    s = 256
    cv = Canvas(s, s)
    c = s / 2
    glow = cv.mask()
    Pen(glow).circle(c, c, 62)
    cv.paint(blur(glow, 22), '#fff4b0', 0.85)
    rays = cv.mask()
    rp = Pen(rays)
    rng = random.Random(77)
    n = 10
    for i in range(n):
        a = 2 * math.pi * i / n + rng.uniform(-0.12, 0.12)
        length = rng.uniform(96, 124) if i % 2 == 0 else rng.uniform(62, 80)
        wid = 0.16 if i % 2 == 0 else 0.2
        rp.polygon([polar(c, c, 20, a - wid), polar(c, c, length, a), polar(c, c, 20, a + wid)])
    cv.paint(blur(rays, 2), '#ffd23f')
    cv.paint(rays, '#ffe98a')
    core = cv.mask()
    Pen(core).polygon(star_points(c, c, 58, 26, 8, rot=0.2))
    cv.paint(blur(core, 1.5), '#ffffff')
    cv.paint(blur(glow, 8), '#ffffff', 0.5)
    return cv


def cut_slash():
    """A white crescent swoosh for the moment the blade goes through a stick."""
    w, h = 256, 128
    cv = Canvas(w, h)
    m = cv.mask()
    p = Pen(m)
    outer = []
    inner = []
    for i in range(41):
        t = i / 40.0
        a = math.pi * (1.1 + 0.8 * t)
        thick = math.sin(math.pi * t) ** 0.8
        outer.append((w / 2 + 118 * math.cos(a), h * 1.12 + 118 * math.sin(a)))
        inner.append((w / 2 + (118 - 26 * thick) * math.cos(a), h * 1.12 + (118 - 26 * thick) * math.sin(a) + 6 * thick))
    p.polygon(outer + list(reversed(inner)))
    cv.paint(blur(m, 4), '#bfe8ff', 0.8)
    cv.paint(m, '#ffffff')
    return cv


def sparkle():
    s = 64
    cv = Canvas(s, s)
    c = s / 2
    m = cv.mask()
    Pen(m).polygon(star_points(c, c, 30, 6, 4, rot=-math.pi / 2))
    cv.paint(blur(m, 3), '#fff3a0', 0.9)
    cv.paint(m, '#ffffff')
    return cv


def puff():
    """A soft round puff of dust or smoke, white so the game can tint it."""
    s = 128
    cv = Canvas(s, s)
    c = s / 2
    m = cv.mask()
    p = Pen(m)
    for dx, dy, r in ((0, 6, 34), (-24, 14, 24), (24, 14, 26), (-12, -16, 26), (16, -14, 24)):
        p.circle(c + dx, c + dy, r)
    cv.paint(blur(m, 3), '#ffffff')
    shade_m = minus(m, shift(m, 0, -8))
    cv.paint(blur(shade_m, 3), '#d8e3ee', 0.8)
    return cv


def generate(reg):
    chips = [
        (11, 60, 32, '#f2c487', '#c98642'),
        (12, 46, 38, '#e8b070', '#b8712f'),
        (13, 40, 26, '#f6d29e', '#d29050'),
    ]
    for i, (seed, w, h, light, dark) in enumerate(chips, start=1):
        reg.add('chip_%d' % i, chip(seed, w, h, light, dark).final())
    pieces = [
        ('rect', '#ff5d8f'),
        ('circle', '#ffd23f'),
        ('triangle', '#3ec1d3'),
        ('squiggle', '#6bd66b'),
        ('star', '#ff9f1c'),
    ]
    for i, (kind, col) in enumerate(pieces, start=1):
        reg.add('confetti_%d' % i, confetti(kind, col).final())
    reg.add('hit_flash', hit_flash().final())
    reg.add('cut_slash', cut_slash().final(), pivot=(0.5, 0.0))
    reg.add('sparkle', sparkle().final())
    reg.add('puff', puff().final())
