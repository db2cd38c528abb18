from PIL import Image
"""Stick blocks: three wooden looks and three steel looks, each 1.6 x 0.4 units
(410 x 102 px at 256 px per unit), lying horizontally, plus the coin."""

import math
import random

from .canvas import (SS, Canvas, Pen, dilate, erode, inter, linear_gradient, minus, radial_gradient, shift,
                     star_points)

W, H = 410, 102
PAD = 5          # the outline grows outwards into this margin
WOOD_INK = (74, 42, 18, 255)
STEEL_INK = (30, 34, 48, 255)


def body_mask(cv, radius, inset=PAD):
    m = cv.mask()
    Pen(m).rrect((inset, inset, W - inset, H - inset), radius)
    return m


def wavy_line(y0, amp, freq, phase, x0=0, x1=W, steps=90):
    pts = []
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        pts.append((x, y0 + amp * math.sin(freq * x / W * 2 * math.pi + phase)))
    return pts


def bevel(cv, body, light_px=6, dark_px=8, light_a=0.35, dark_a=0.25):
    """Light top edge and dark bottom edge inside a body: a soft rounded look."""
    top = minus(body, shift(body, 0, light_px))
    cv.paint(top, '#ffffff', light_a)
    bottom = minus(body, shift(body, 0, -dark_px))
    cv.paint(bottom, '#000000', dark_a)


# -- wood --------------------------------------------------------------------

def grain(cv, clip, rng, colour, count=7, width=2.2, bend=None):
    m = cv.mask()
    p = Pen(m)
    for i in range(count):
        y = PAD + 10 + (H - 2 * PAD - 20) * (i + rng.uniform(0.1, 0.9)) / count
        x0 = rng.uniform(-30, 120)
        x1 = x0 + rng.uniform(150, 320)
        pts = wavy_line(y, rng.uniform(1.5, 4), rng.uniform(1.0, 2.5), rng.uniform(0, 6.28), x0, x1)
        if bend:
            pts = [bend(x, y) for x, y in pts]
        p.line(pts, width * rng.uniform(0.7, 1.2))
    cv.paint(inter(m, clip), colour)


def knot(cv, cx, cy, rx, ry, dark, mid, clip):
    m = cv.mask()
    p = Pen(m)
    p.ellipse((cx - rx - 7, cy - ry - 5, cx + rx + 7, cy + ry + 5))
    cv.paint(inter(m, clip), mid, 0.6)
    for k, f in enumerate((1.0, 0.62, 0.3)):
        r = cv.mask()
        Pen(r).ellipse((cx - rx * f, cy - ry * f, cx + rx * f, cy + ry * f))
        inner = erode(r, 2.2) if f > 0.3 else r.point(lambda v: 0)
        cv.paint(inter(minus(r, inner), clip), dark)
    c = cv.mask()
    Pen(c).ellipse((cx - rx * 0.18, cy - ry * 0.18, cx + rx * 0.18, cy + ry * 0.18))
    cv.paint(c, dark)


def wood_plank():
    cv = Canvas(W, H)
    rng = random.Random(31)
    body = body_mask(cv, 16)
    cv.paint(dilate(body, 4.5), WOOD_INK)
    cv.paint(body, linear_gradient(cv.size, '#f2bf7e', '#d18a47'))
    grain(cv, erode(body, 3), rng, "#b06d34", count=7, width=2.8)
    grain(cv, erode(body, 3), rng, '#f7d3a0', count=4, width=1.6)
    # end grain hints: little vertical cracks near the ends
    m = cv.mask()
    p = Pen(m)
    for x in (22, 388):
        p.line([(x, 30), (x + 3, 48)], 2.2)
        p.line([(x - 4, 60), (x - 2, 72)], 2.2)
    cv.paint(inter(m, body), '#a8642f')
    bevel(cv, body, light_a=0.4)
    return cv


def wood_knotty():
    cv = Canvas(W, H)
    rng = random.Random(57)
    body = body_mask(cv, 14)
    cv.paint(dilate(body, 4.5), WOOD_INK)
    cv.paint(body, linear_gradient(cv.size, '#e6a866', '#bd7437'))
    knots = [(120, 50, 15, 10), (295, 58, 11, 8)]

    def bend(x, y):
        # grain flows around the knots
        for kx, ky, rx, ry in knots:
            dx = (x - kx) / (rx * 3.2)
            if abs(dx) < 1:
                push = (1 - dx * dx) ** 2 * (ry * 1.7)
                y = y + (push if y > ky else -push) * math.exp(-abs(y - ky) / 30)
        return (x, y)

    grain(cv, erode(body, 3), rng, '#9c5a28', count=8, bend=bend)
    grain(cv, erode(body, 3), rng, '#f3c48c', count=3, width=1.5, bend=bend)
    for kx, ky, rx, ry in knots:
        knot(cv, kx, ky, rx, ry, '#7a4219', '#a9632c', body)
    # a nail
    n = cv.mask()
    Pen(n).circle(30, 51, 5.5)
    cv.paint(dilate(n, 1.5), '#5a4030')
    cv.paint(n, '#b9b2aa')
    cv.paint(inter(n, shift(n, -1.5, -1.5)), '#e8e4df')
    n = cv.mask()
    Pen(n).circle(380, 51, 5.5)
    cv.paint(dilate(n, 1.5), '#5a4030')
    cv.paint(n, '#b9b2aa')
    bevel(cv, body, light_a=0.35)
    return cv


def wood_log():
    cv = Canvas(W, H)
    rng = random.Random(83)
    # bark body with a cut face at the right end
    body = body_mask(cv, 40)
    cv.paint(dilate(body, 4.5), WOOD_INK)
    cv.paint(body, linear_gradient(cv.size, '#a86b3c', '#6f4020'))
    # bark furrows
    m = cv.mask()
    p = Pen(m)
    for i in range(14):
        y = rng.uniform(16, 86)
        x0 = rng.uniform(10, 300)
        p.line(wavy_line(y, 1.5, 3.0, rng.uniform(0, 6), x0, x0 + rng.uniform(40, 110), 30), rng.uniform(2.5, 4))
    cv.paint(inter(m, erode(body, 3)), '#4f2c14', 0.8)
    m = cv.mask()
    p = Pen(m)
    for i in range(9):
        y = rng.uniform(14, 80)
        x0 = rng.uniform(10, 300)
        p.line(wavy_line(y, 1.2, 2.0, rng.uniform(0, 6), x0, x0 + rng.uniform(30, 80), 24), 2)
    cv.paint(inter(m, erode(body, 3)), '#c98f5b', 0.7)
    bevel(cv, body, light_px=7, light_a=0.3, dark_a=0.3)
    # cut end: rings
    cx, cy, rx, ry = 368, 51, 30, 44
    face = cv.mask()
    Pen(face).ellipse((cx - rx, cy - ry, cx + rx, cy + ry))
    cv.paint(dilate(face, 3.5), WOOD_INK)
    cv.paint(face, radial_gradient(cv.size, '#fde2b2', '#e9b777', centre=(cx * SS, cy * SS), radius=ry * SS))
    for f in (0.78, 0.55, 0.32):
        r = cv.mask()
        Pen(r).ellipse((cx - rx * f, cy - ry * f, cx + rx * f, cy + ry * f))
        cv.paint(minus(r, erode(r, 1.8)), '#c88a4c')
    d = cv.mask()
    Pen(d).circle(cx, cy, 3)
    cv.paint(d, '#b07235')
    # a twig stub with a leaf, kept inside the block
    t = cv.mask()
    Pen(t).line([(150, 28), (166, 14)], 7)
    cv.paint(dilate(t, 3), WOOD_INK)
    cv.paint(t, '#8a5530')
    leaf = cv.mask()
    lp = Pen(leaf)
    pts = []
    for i in range(21):
        a = math.pi * i / 20
        pts.append((166 + 30 * i / 20, 14 - 9 * math.sin(a) + 2 * i / 20))
    for i in range(21):
        a = math.pi * (20 - i) / 20
        pts.append((166 + 30 * (20 - i) / 20, 14 + 6 * math.sin(a) + 2 * (20 - i) / 20))
    lp.polygon(pts)
    cv.paint(dilate(leaf, 3), '#1f5a2a')
    cv.paint(leaf, linear_gradient(cv.size, '#8fe07a', '#3fae4a'))
    vein = cv.mask()
    Pen(vein).line([(168, 14.5), (192, 15.5)], 1.4)
    cv.paint(vein, '#2f8a3c')
    return cv


# -- steel -------------------------------------------------------------------

def rivet(cv, x, y, r=5.5, col='#c7d0dc'):
    m = cv.mask()
    Pen(m).circle(x, y, r)
    cv.paint(shift(dilate(m, 1), 0, 1.5), '#000000', 0.35)
    cv.paint(dilate(m, 1.2), STEEL_INK)
    cv.paint(m, radial_gradient(cv.size, '#ffffff', col, centre=((x - r * 0.35) * SS, (y - r * 0.35) * SS),
                                radius=r * 1.6 * SS))


def brushed(cv, clip, rng, alpha=0.15):
    m = cv.mask()
    p = Pen(m)
    for i in range(26):
        y = rng.uniform(PAD, H - PAD)
        x0 = rng.uniform(0, W - 80)
        p.line([(x0, y), (x0 + rng.uniform(40, 160), y)], rng.uniform(0.8, 1.6), round_caps=False)
    cv.paint(inter(m, clip), '#ffffff', alpha)


def hazard(cv, clip, x0, x1):
    m = cv.mask()
    p = Pen(m)
    p.rect((x0, 0, x1, H))
    cv.paint(inter(m, clip), '#ffc93c')
    s = cv.mask()
    sp = Pen(s)
    for k in range(-3, 8):
        x = x0 + k * 22
        sp.polygon([(x, H), (x + 11, H), (x + 11 + H * 0.6, 0), (x + H * 0.6, 0)])
    cv.paint(inter(inter(s, m), clip), '#2b2b2b')


def steel_plate():
    cv = Canvas(W, H)
    rng = random.Random(101)
    body = body_mask(cv, 10)
    cv.paint(dilate(body, 4.5), STEEL_INK)
    cv.paint(body, linear_gradient(cv.size, '#d5dde8', '#8592a6'))
    brushed(cv, body, rng)
    inner = erode(body, 3)
    # hazard-striped end caps
    hazard(cv, inner, PAD, 58)
    hazard(cv, inner, W - 58, W - PAD)
    seam = cv.mask()
    sp = Pen(seam)
    sp.rect((58, 0, 61.5, H))
    sp.rect((W - 61.5, 0, W - 58, H))
    cv.paint(inter(seam, body), STEEL_INK)
    # a seam line along the middle of the plate
    s2 = cv.mask()
    Pen(s2).rect((61, 49.5, W - 61, 52.5))
    cv.paint(inter(s2, body), '#6c788b')
    cv.paint(inter(shift(s2, 0, 2.5), body), '#ffffff', 0.35)
    for x in (86, 134, 182, 230, 278, 326):
        rivet(cv, x, 27)
        rivet(cv, x, 75)
    bevel(cv, body, light_a=0.45, dark_a=0.3)
    return cv


def steel_ibeam():
    cv = Canvas(W, H)
    rng = random.Random(202)
    body = body_mask(cv, 6)
    cv.paint(dilate(body, 4.5), STEEL_INK)
    # recessed web in the middle
    cv.paint(body, linear_gradient(cv.size, '#4d586b', '#6d7a8f'))
    flange_h = 22
    flanges = cv.mask()
    fp = Pen(flanges)
    fp.rrect((PAD, PAD, W - PAD, PAD + flange_h), 6)
    fp.rrect((PAD, H - PAD - flange_h, W - PAD, H - PAD), 6)
    cv.paint(dilate(flanges, 2.5), STEEL_INK)
    cv.paint(flanges, linear_gradient(cv.size, '#e3e9f1', '#98a5b8'))
    top_fl = cv.mask()
    Pen(top_fl).rect((0, 0, W, PAD + flange_h))
    cv.paint(inter(flanges, top_fl), '#ffffff', 0.15)
    brushed(cv, flanges, rng, 0.2)
    # shadow cast by the top flange onto the web
    sh = cv.mask()
    Pen(sh).rect((PAD, PAD + flange_h, W - PAD, PAD + flange_h + 7))
    cv.paint(inter(sh, body), '#000000', 0.3)
    # lightening holes through the web
    for x in (62, 140, 218, 296, 350):
        if x == 350:
            continue
        h = cv.mask()
        Pen(h).rrect((x, 40, x + 52, 62), 11)
        cv.paint(dilate(h, 2.5), STEEL_INK)
        cv.paint(h, '#1b1f2b')
        cv.paint(inter(h, shift(h, 0, 5)), '#2c3344')
    for x in (20, W - 20):
        h = cv.mask()
        Pen(h).circle(x, 51, 7)
        cv.paint(dilate(h, 2), STEEL_INK)
        cv.paint(h, '#1b1f2b')
    # bolts on the flanges
    for x in (30, 100, 178, 256, 334, 380):
        rivet(cv, x, PAD + flange_h / 2, r=4.5)
        rivet(cv, x, H - PAD - flange_h / 2, r=4.5)
    bevel(cv, body, light_px=4, light_a=0.4, dark_a=0.25)
    return cv


def steel_truss():
    cv = Canvas(W, H)
    body = body_mask(cv, 8)
    cv.paint(dilate(body, 4.5), STEEL_INK)
    cv.paint(body, '#232938')
    # dark triangular openings between the diagonal braces
    rail = 17
    frame = cv.mask()
    fp = Pen(frame)
    fp.rrect((PAD, PAD, W - PAD, PAD + rail), 7)
    fp.rrect((PAD, H - PAD - rail, W - PAD, H - PAD), 7)
    fp.rrect((PAD, PAD, PAD + 20, H - PAD), 7)
    fp.rrect((W - PAD - 20, PAD, W - PAD, H - PAD), 7)
    n = 6
    x0, x1 = PAD + 14, W - PAD - 14
    step = (x1 - x0) / n
    for i in range(n + 1):
        x = x0 + step * i
        if i < n:
            # zigzag braces
            fp.line([(x, PAD + rail - 3), (x + step / 2, H - PAD - rail + 3)], 11, round_caps=False)
            fp.line([(x + step / 2, H - PAD - rail + 3), (x + step, PAD + rail - 3)], 11, round_caps=False)
    frame = inter(frame, body)
    cv.paint(dilate(frame, 2.2), STEEL_INK)
    cv.paint(frame, linear_gradient(cv.size, '#c9d3e0', '#7f8ca0'))
    cv.paint(inter(frame, minus(frame, shift(frame, 0, 3))), '#ffffff', 0.45)
    cv.paint(inter(frame, minus(frame, shift(frame, 0, -3))), '#000000', 0.25)
    # bolts at the joints
    for i in range(n + 1):
        x = x0 + step * i
        rivet(cv, x, PAD + rail / 2, r=4.2)
        if i < n:
            rivet(cv, x + step / 2, H - PAD - rail / 2, r=4.2)
    bevel(cv, body, light_px=3, light_a=0.2, dark_a=0.2)
    return cv


# -- coin --------------------------------------------------------------------

def coin():
    size = 90  # 0.35 units
    cv = Canvas(size, size)
    c = size / 2
    outline = (122, 72, 0, 255)
    disc = cv.mask()
    Pen(disc).circle(c, c, c - 4)
    cv.paint(dilate(disc, 3.5), outline)
    cv.paint(disc, radial_gradient(cv.size, '#ffe37a', '#f0a500', centre=(c * 0.8 * SS, c * 0.75 * SS),
                                   radius=c * 1.1 * SS))
    rim = cv.mask()
    Pen(rim).circle(c, c, c - 12)
    cv.paint(dilate(rim, 2), '#c98200')
    cv.paint(rim, radial_gradient(cv.size, '#fff0a8', '#f7b922', centre=(c * 0.8 * SS, c * 0.75 * SS),
                                  radius=c * SS))
    star = cv.mask()
    Pen(star).polygon(star_points(c, c + 1, 20, 9, 5))
    cv.paint(shift(star, 0, 2), '#b87400')
    cv.paint(star, '#fff6c8')
    # shine
    sh = cv.mask()
    Pen(sh).line([(c - 22, c - 6), (c - 8, c - 22)], 5)
    cv.paint(inter(sh, disc), '#ffffff', 0.7)
    return cv


def generate(reg):
    # Sticks stand upright in the column (0.4 wide, 1.6 tall): drawn lying down, then turned.
    for i, fn in enumerate((wood_plank, wood_knotty, wood_log), start=1):
        reg.add('stick_wood_%d' % i, fn().final().transpose(Image.Transpose.ROTATE_90))
    for i, fn in enumerate((steel_plate, steel_ibeam, steel_truss), start=1):
        reg.add('stick_steel_%d' % i, fn().final().transpose(Image.Transpose.ROTATE_90))
    reg.add('coin', coin().final())
