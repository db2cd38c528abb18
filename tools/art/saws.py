"""The six saw skins and the pieces each one breaks into when the saw dies.

A saw is a 256 x 256 picture (1.0 world unit at 256 px per unit) whose teeth
reach almost to the edge of the picture, so the drawn blade matches the saw's
main circle of radius 0.5.
"""

import math
import random

from PIL import Image, ImageChops

from .canvas import (INK, SS, Canvas, Pen, dilate, erode, hsv, inter, linear_gradient, minus, polar,
                     radial_gradient, regular_polygon, rgba, rounded_polygon, shade, shift, star_points)

SIZE = 256
C = SIZE / 2.0
TAU = 2 * math.pi


# -- blade outlines -----------------------------------------------------------

def profile_blade(r_of_theta, samples=2048):
    """Closed outline from a polar radius function, centred on the picture."""
    pts = []
    for k in range(samples):
        t = TAU * k / samples
        r = r_of_theta(t)
        pts.append(polar(C, C, r, t))
    return pts


def sawtooth(u, rise=0.72, drop=0.08, gullet=0.16):
    """Tooth profile over one period u in [0, 1): a long ramp up to the tip,
    a steep drop and a rounded gullet slightly below the root circle."""
    if u < rise:
        return (u / rise) ** 1.35
    if u < rise + drop:
        return 1.0 - (u - rise) / drop
    v = (u - rise - drop) / (1.0 - rise - drop)
    return -gullet * math.sin(math.pi * v)


def triangle_wave(u):
    return 1.0 - abs(2.0 * u - 1.0)


def toothed_circle(r_root, height, n, profile, phase=0.0):
    def r(t):
        u = (t / TAU * n + phase) % 1.0
        return r_root + height * profile(u)
    return profile_blade(r)


def bezier(p0, p1, p2, steps=16):
    out = []
    for i in range(steps + 1):
        t = i / steps
        a = (1 - t) ** 2
        b = 2 * (1 - t) * t
        c = t * t
        out.append((a * p0[0] + b * p1[0] + c * p2[0], a * p0[1] + b * p1[1] + c * p2[1]))
    return out


def hooked_tooth(a0, a1, r_base, r_tip, lean, bulge=0.35):
    """A curved tooth standing on the arc a0..a1 at r_base, its tip at r_tip
    leaning forward by `lean` (fraction of the base) past a1."""
    span = a1 - a0
    base0 = polar(C, C, r_base, a0)
    base1 = polar(C, C, r_base, a1)
    a_tip = a1 + lean * span
    tip = polar(C, C, r_tip, a_tip)
    # the long face bulges outwards, the short face is hollow: a hook
    ctrl_long = polar(C, C, r_base + (r_tip - r_base) * (0.55 + bulge), a0 + span * 0.55)
    ctrl_short = polar(C, C, r_base + (r_tip - r_base) * 0.35, a1 + lean * span * 0.1)
    pts = bezier(base0, ctrl_long, tip) + bezier(tip, ctrl_short, base1)[1:]
    # close through the inside so the tooth overlaps the disc
    pts.append(polar(C, C, r_base - 10, a1))
    pts.append(polar(C, C, r_base - 10, a0))
    return pts


# -- common finishing ---------------------------------------------------------

def gloss(cv, body, strength=0.35, r=None):
    """A soft crescent highlight on the upper left of a round body."""
    r = r or SIZE * 0.42
    m = cv.mask()
    p = Pen(m)
    p.circle(C, C, r)
    p.circle(C + r * 0.22, C + r * 0.22, r * 1.02, 0)
    cv.paint(inter(m, erode(body, 8)), (255, 255, 255, 255), strength)


def engraved_ring(cv, r, width, dark, light, clip):
    m = cv.mask()
    Pen(m).ring(C, C, r, width)
    cv.paint(inter(shift(m, 0, 1.2), clip), light)
    cv.paint(inter(m, clip), dark)


def full_mask(cv):
    m = cv.mask()
    m.paste(255, (0, 0) + m.size)
    return m


def polygon_mask(cv, pts):
    m = cv.mask()
    Pen(m).polygon(pts)
    return m


def circle_mask(cv, r, cx=C, cy=C):
    m = cv.mask()
    Pen(m).circle(cx, cy, r)
    return m


def outline_and_fill(cv, shape, outline_px, outline_col, fill):
    cv.paint(dilate(shape, outline_px), outline_col)
    cv.paint(shape, fill)


def hex_bolt(cv, cx, cy, r, col, outline=INK):
    pts = regular_polygon(cx, cy, r, 6, rot=0)
    m = polygon_mask(cv, pts)
    cv.paint(dilate(m, 2.5), outline)
    cv.paint(m, col)
    hl = polygon_mask(cv, [(cx - r * 0.5, cy - r * 0.2), (cx, cy - r * 0.75), (cx + r * 0.4, cy - r * 0.55),
                           (cx - r * 0.1, cy + r * 0.05)])
    cv.paint(inter(hl, m), (255, 255, 255, 255), 0.45)


# -- the skins ----------------------------------------------------------------

def saw_normal():
    cv = Canvas(SIZE, SIZE)
    outline = INK
    blade = polygon_mask(cv, toothed_circle(99, 22, 20, sawtooth))
    body = linear_gradient(cv.size, '#f3f6fa', '#93a2b6', angle=35)
    outline_and_fill(cv, blade, 5, outline, body)
    # ground edge: a slightly brighter band where the teeth are sharpened
    edge = minus(blade, circle_mask(cv, 92))
    cv.paint(edge, '#ffffff', 0.25)
    # expansion slots running in from the gullets
    slots = cv.mask()
    sp = Pen(slots)
    for k in range(4):
        a = TAU * (k / 4.0 + 0.125) + TAU / 20 * 0.8
        p0 = polar(C, C, 96, a)
        p1 = polar(C, C, 74, a - 0.08)
        sp.line([p0, p1], 4)
        sp.circle(p1[0], p1[1], 4.5)
    cv.paint(inter(slots, erode(blade, 2)), shade(outline, 0.15))
    engraved_ring(cv, 64, 3, (90, 104, 124, 255), (255, 255, 255, 200), blade)
    # brushed rings
    br = cv.mask()
    bp = Pen(br)
    for r in range(70, 92, 5):
        bp.ring(C, C, r, 1.0)
    cv.paint(inter(br, blade), '#ffffff', 0.18)
    # hub
    hub = circle_mask(cv, 30)
    outline_and_fill(cv, hub, 3.5, outline, radial_gradient(cv.size, '#8d9bb0', '#5d6b80'))
    inner = circle_mask(cv, 19)
    cv.paint(inner, '#c3ccd8')
    engraved_ring(cv, 19, 2.5, (70, 82, 100, 255), (255, 255, 255, 160), hub)
    hex_bolt(cv, C, C, 10, '#5a6679', outline)
    gloss(cv, blade, 0.32)
    return cv


def saw_jagged():
    cv = Canvas(SIZE, SIZE)
    outline = (24, 24, 30, 255)
    rng = random.Random(1207)
    n = 9
    blade = circle_mask(cv, 90)
    bp = Pen(blade)
    for i in range(n):
        a0 = TAU * i / n + rng.uniform(-0.04, 0.04)
        a1 = a0 + TAU / n * rng.uniform(0.62, 0.78)
        tip = rng.uniform(108, 122)
        bp.polygon(hooked_tooth(a0, a1, 86, tip, lean=rng.uniform(0.18, 0.32)))
        # a small secondary barb on the long face of some teeth
        if rng.random() < 0.6:
            b0 = a0 + (a1 - a0) * 0.05
            b1 = a0 + (a1 - a0) * 0.3
            bp.polygon(hooked_tooth(b0, b1, 88, rng.uniform(98, 103), lean=0.35))
    body = linear_gradient(cv.size, '#6b7384', '#2b303b', angle=30)
    outline_and_fill(cv, blade, 5, outline, body)
    # bright sharpened rim on every tooth
    rim = minus(blade, erode(blade, 5))
    cv.paint(rim, '#d7dee8')
    cv.paint(minus(rim, erode(blade, 2)), '#ffffff', 0.6)
    # scratches
    sc = cv.mask()
    sp = Pen(sc)
    for _ in range(7):
        a = rng.uniform(0, TAU)
        r = rng.uniform(40, 80)
        p0 = polar(C, C, r, a)
        p1 = polar(C, C, r + rng.uniform(8, 16), a + rng.uniform(0.15, 0.3))
        sp.line([p0, p1], 1.4)
    cv.paint(inter(sc, blade), '#ffffff', 0.35)
    # red danger disc
    red = circle_mask(cv, 56)
    outline_and_fill(cv, red, 3.5, outline, radial_gradient(cv.size, '#ff5a5f', '#c1121f', radius=60 * SS))
    # red spikes around the disc
    spikes = cv.mask()
    kp = Pen(spikes)
    for k in range(6):
        a = TAU * k / 6 + 0.25
        kp.polygon([polar(C, C, 50, a - 0.22), polar(C, C, 70, a + 0.08), polar(C, C, 50, a + 0.16)])
    spikes = minus(spikes, red)
    outline_and_fill(cv, spikes, 3, outline, '#e63946')
    cv.paint(red, radial_gradient(cv.size, '#ff5a5f', '#c1121f', radius=60 * SS))
    # three kidney-shaped holes cut through the red disc
    holes = cv.mask()
    hp = Pen(holes)
    for k in range(3):
        a0 = TAU * k / 3 + 0.4
        pts = [polar(C, C, 38, a0 + t * 0.9 / 12) for t in range(13)]
        hp.line(pts, 12)
    cv.paint(inter(dilate(holes, 3.5), full_mask(cv)), outline)
    # hub
    hub = circle_mask(cv, 19)
    outline_and_fill(cv, hub, 3, outline, '#1d1f26')
    hex_bolt(cv, C, C, 9, '#b8c2cf', outline)
    gloss(cv, blade, 0.18)
    # punch the holes through
    a = cv.im.getchannel('A')
    cv.im.putalpha(minus(a, holes))
    return cv


def saw_golden():
    cv = Canvas(SIZE, SIZE)
    outline = (110, 62, 0, 255)
    blade = polygon_mask(cv, toothed_circle(107, 15, 36, triangle_wave))
    body = radial_gradient(cv.size, '#fff1b8', '#e39a12', centre=(C * SS * 0.85, C * SS * 0.8), radius=125 * SS)
    outline_and_fill(cv, blade, 5, outline, body)
    # teeth band slightly deeper gold
    cv.paint(minus(blade, circle_mask(cv, 104)), '#d48806', 0.45)
    # sun rays
    rays = cv.mask()
    rp = Pen(rays)
    for k in range(16):
        a = TAU * k / 16
        rp.polygon([polar(C, C, 40, a - 0.06), polar(C, C, 95, a - 0.14), polar(C, C, 95, a + 0.14),
                    polar(C, C, 40, a + 0.06)])
    cv.paint(inter(rays, blade), '#fff6cf', 0.45)
    dark = (196, 122, 8, 255)
    engraved_ring(cv, 98, 3, dark, (255, 250, 220, 220), blade)
    engraved_ring(cv, 62, 3, dark, (255, 250, 220, 220), blade)
    # dotted ring of tiny studs
    studs = cv.mask()
    stp = Pen(studs)
    for k in range(24):
        x, y = polar(C, C, 80, TAU * k / 24 + TAU / 48)
        stp.circle(x, y, 3.2)
    cv.paint(dilate(studs, 1.5), dark)
    cv.paint(studs, '#fff3c4')
    # setting and ruby
    setting = circle_mask(cv, 34)
    outline_and_fill(cv, setting, 3.5, outline, radial_gradient(cv.size, '#ffe58f', '#c98500', radius=40 * SS))
    gem_pts = regular_polygon(C, C, 23, 8, rot=math.pi / 8)
    gem = polygon_mask(cv, gem_pts)
    outline_and_fill(cv, gem, 3, (110, 10, 40, 255), '#e0245e')
    table = polygon_mask(cv, regular_polygon(C, C, 12, 8, rot=math.pi / 8))
    facet_hi = polygon_mask(cv, [gem_pts[4], gem_pts[5], gem_pts[6], (C, C)])
    facet_lo = polygon_mask(cv, [gem_pts[0], gem_pts[1], gem_pts[2], (C, C)])
    cv.paint(minus(facet_hi, table), '#ff7aa2')
    cv.paint(minus(facet_lo, table), '#a3123f')
    cv.paint(table, '#f43f74')
    sparkle = polygon_mask(cv, star_points(C - 7, C - 7, 7, 1.8, 4, rot=0))
    cv.paint(sparkle, '#ffffff')
    gloss(cv, blade, 0.4)
    # a glint on the rim
    glint = polygon_mask(cv, star_points(C - 66, C - 70, 15, 3, 4, rot=0))
    cv.paint(glint, '#ffffff', 0.95)
    return cv


def saw_rainbow():
    cv = Canvas(SIZE, SIZE)
    outline = (59, 42, 90, 255)
    n = 12
    blade = polygon_mask(cv, toothed_circle(95, 27, n, lambda u: sawtooth(u, rise=0.68, drop=0.12, gullet=0.12)))
    cv.paint(dilate(blade, 5), outline)
    # one colour per tooth and its sector
    for i in range(n):
        a0 = 360.0 * i / n
        sector = cv.mask()
        Pen(sector).pieslice((C - 140, C - 140, C + 140, C + 140), a0, a0 + 360.0 / n)
        col = hsv(i / n, 0.62, 1.0)
        cv.paint(inter(sector, blade), col)
        # deeper tone on the teeth
        cv.paint(inter(inter(sector, blade), minus(full_mask(cv), circle_mask(cv, 96))), shade(col, -0.12))
    # white dividers
    div = cv.mask()
    dp = Pen(div)
    for i in range(n):
        a = TAU * i / n
        dp.line([polar(C, C, 52, a), polar(C, C, 93, a)], 2.5)
    cv.paint(inter(div, blade), '#ffffff', 0.85)
    # white centre with coloured dots
    centre = circle_mask(cv, 52)
    outline_and_fill(cv, centre, 3.5, outline, '#ffffff')
    for i in range(n):
        d = cv.mask()
        x, y = polar(C, C, 39, TAU * (i + 0.5) / n)
        Pen(d).circle(x, y, 5)
        cv.paint(d, hsv((i + 0.5) / n, 0.75, 0.95))
    hub = circle_mask(cv, 17)
    outline_and_fill(cv, hub, 3, outline, radial_gradient(cv.size, '#b16cff', '#6a1fb5', radius=20 * SS))
    cv.paint(circle_mask(cv, 5, C - 5, C - 5), '#ffffff', 0.85)
    gloss(cv, blade, 0.35)
    return cv


def saw_tribal():
    cv = Canvas(SIZE, SIZE)
    ink = (42, 24, 16, 255)
    ivory = '#f7eed6'
    n = 14
    fangs = cv.mask()
    fp = Pen(fangs)
    for i in range(n):
        a0 = TAU * i / n
        a1 = a0 + TAU / n * 0.62
        fp.polygon(hooked_tooth(a0, a1, 97, 122, lean=0.28, bulge=0.25))
    outline_and_fill(cv, fangs, 5, ink, ivory)
    # a shadow line at the root of each fang
    cv.paint(inter(fangs, minus(circle_mask(cv, 112), circle_mask(cv, 100))), '#d9c9a3', 0.6)
    body = circle_mask(cv, 100)
    outline_and_fill(cv, body, 5, ink, radial_gradient(cv.size, '#e98a55', '#b2502a', centre=(C * SS * 0.85, C * SS * 0.8),
                                                       radius=115 * SS))
    # zigzag band near the rim
    zz = cv.mask()
    zp = Pen(zz)
    pts = []
    m = 28
    for k in range(m + 1):
        r = 91 if k % 2 == 0 else 78
        pts.append(polar(C, C, r, TAU * k / m))
    zp.line(pts, 5)
    cv.paint(inter(zz, erode(body, 2)), ink)
    # ivory dots inside the zigzag's valleys
    dots = cv.mask()
    dp = Pen(dots)
    for k in range(m // 2):
        x, y = polar(C, C, 90, TAU * (2 * k + 1) / m)
        dp.circle(x, y, 3.3)
    cv.paint(inter(dots, body), ivory)
    # inner ring and rays
    ring = cv.mask()
    Pen(ring).ring(C, C, 64, 4)
    cv.paint(ring, ink)
    rays = cv.mask()
    rp = Pen(rays)
    for k in range(10):
        a = TAU * k / 10
        rp.polygon([polar(C, C, 36, a - 0.2), polar(C, C, 57, a), polar(C, C, 36, a + 0.2)])
    cv.paint(rays, ink)
    small = cv.mask()
    sp = Pen(small)
    for k in range(10):
        x, y = polar(C, C, 52, TAU * (k + 0.5) / 10)
        sp.circle(x, y, 3)
    cv.paint(small, ivory)
    # central sun with an ivory spiral
    sun = circle_mask(cv, 33)
    cv.paint(sun, ink)
    spiral = cv.mask()
    pts = []
    for k in range(80):
        t = k / 79.0
        pts.append(polar(C, C, 3 + 23 * t, t * TAU * 2.25))
    Pen(spiral).line(pts, 4.5)
    cv.paint(spiral, ivory)
    gloss(cv, body, 0.22)
    return cv


def saw_triangle():
    cv = Canvas(SIZE, SIZE)
    outline = INK
    rv, rc, m, h = 112.0, 9.0, 5, 17.0
    verts = regular_polygon(C, C, rv, 3)  # vertex at the top
    d = rc / math.tan(math.radians(30))
    pts = []
    for i in range(3):
        v0, v1 = verts[i], verts[(i + 1) % 3]
        ex, ey = v1[0] - v0[0], v1[1] - v0[1]
        el = math.hypot(ex, ey)
        ux, uy = ex / el, ey / el
        nx, ny = uy, -ux  # outward for vertices listed clockwise on screen
        a0 = (v0[0] + ux * d, v0[1] + uy * d)
        run = el - 2 * d
        for k in range(m):
            s0 = run * k / m
            s1 = run * (k + 1) / m
            sa = (a0[0] + ux * s0, a0[1] + uy * s0)
            st = s0 + (s1 - s0) * 0.58
            tip = (a0[0] + ux * st + nx * h, a0[1] + uy * st + ny * h)
            pts.append(sa)
            pts.append(tip)
        end = (a0[0] + ux * run, a0[1] + uy * run)
        pts.append(end)
        # a stout spike at the corner
        bx, by = v1[0] - C, v1[1] - C
        bl = math.hypot(bx, by)
        pts.append((v1[0] + bx / bl * h * 0.45, v1[1] + by / bl * h * 0.45))
    # the saw spins about the triangle's centre, so its corners sweep the main circle
    dy = 0.0
    rmax = max(math.hypot(x - C, y - C) for x, y in pts)
    k = 121.5 / rmax
    pts = [(C + (x - C) * k, C + (y - C) * k) for x, y in pts]
    plate_pts = [(C + (x - C) * 0.6, C + (y - C) * 0.6) for x, y in rounded_polygon(
        [(vx, vy + dy) for vx, vy in regular_polygon(C, C, rv, 3)], 22)]
    blade = polygon_mask(cv, pts)
    body = linear_gradient(cv.size, '#6ff0dc', '#119484', angle=25)
    outline_and_fill(cv, blade, 5, outline, body)
    # bright ground edge along the teeth
    cv.paint(minus(blade, erode(blade, 5)), '#c9fff5', 0.8)
    # inner triangle plate
    plate = polygon_mask(cv, plate_pts)
    cv.paint(dilate(plate, 3), '#0c6f63')
    cv.paint(plate, linear_gradient(cv.size, '#a9fff0', '#29b9a6', angle=25))
    # bolts near the corners
    for k in range(3):
        a = -math.pi / 2 + TAU * k / 3
        x, y = polar(C, C + dy * 0.6, 50, a)
        b = circle_mask(cv, 7.5, x, y)
        outline_and_fill(cv, b, 2.5, outline, '#0d7a6c')
        cv.paint(circle_mask(cv, 2.5, x - 2, y - 2), '#ffffff', 0.6)
    # pink hub with a white triangle emblem
    hub = circle_mask(cv, 25)
    outline_and_fill(cv, hub, 3.5, outline, radial_gradient(cv.size, '#ff8fb8', '#e0306d', radius=28 * SS))
    emblem = polygon_mask(cv, regular_polygon(C, C + 2.5, 13, 3))
    cv.paint(emblem, '#ffffff')
    return cv


SKINS = [
    ('normal', saw_normal, INK),
    ('jagged', saw_jagged, (24, 24, 30, 255)),
    ('golden', saw_golden, (110, 62, 0, 255)),
    ('rainbow', saw_rainbow, (59, 42, 90, 255)),
    ('tribal', saw_tribal, (42, 24, 16, 255)),
    ('triangle', saw_triangle, INK),
]


# -- pieces -------------------------------------------------------------------

def break_into_pieces(cv, n, seed, crack_col):
    """Cut a drawn saw along jagged cracks from near its centre.
    Returns a list of (image, (dx, dy)) with dx, dy the piece centre's offset
    from the saw's centre in world units (y up)."""
    rng = random.Random(seed)
    S = SS
    big = cv.im.copy()
    cx = C + rng.uniform(-10, 10)
    cy = C + rng.uniform(-10, 10)
    base = rng.uniform(0, TAU)
    angles = sorted((base + TAU * k / n + rng.uniform(-0.15, 0.15)) for k in range(n))
    cracks = []
    for a in angles:
        pts = [(cx, cy)]
        steps = 7
        for s in range(1, steps + 1):
            r = 150.0 * s / steps
            jitter = rng.uniform(-0.22, 0.22) if s < steps else 0.0
            pts.append(polar(cx, cy, r, a + jitter * (24.0 / max(r, 24.0))))
        cracks.append((a, pts))
    # paint the cracks dark so each piece gets a broken edge
    cm = Image.new('L', big.size, 0)
    Pen(cm).line(cracks[0][1], 3.5)
    for _, pts in cracks[1:]:
        Pen(cm).line(pts, 3.5)
    alpha = big.getchannel('A')
    col = Image.new('RGBA', big.size, rgba(crack_col))
    col.putalpha(ImageChops.multiply(cm, alpha))
    big.alpha_composite(col)
    pieces = []
    for i in range(n):
        a0, c0 = cracks[i]
        a1, c1 = cracks[(i + 1) % n]
        if a1 <= a0:
            a1 += TAU
        arc = [polar(cx, cy, 200, a0 + (a1 - a0) * k / 24) for k in range(25)]
        poly = c0 + arc + list(reversed(c1))
        pm = Image.new('L', big.size, 0)
        Pen(pm).polygon(poly)
        pa = ImageChops.multiply(pm, alpha)
        piece = big.copy()
        piece.putalpha(pa)
        bbox = pa.point(lambda v: 255 if v > 8 else 0).getbbox()
        # align the crop to whole final pixels, with a 2 px margin
        x0 = max(0, (bbox[0] // S - 2)) * S
        y0 = max(0, (bbox[1] // S - 2)) * S
        x1 = min(SIZE, -(-bbox[2] // S) + 2) * S
        y1 = min(SIZE, -(-bbox[3] // S) + 2) * S
        crop = piece.crop((x0, y0, x1, y1))
        w, h = (x1 - x0) // S, (y1 - y0) // S
        small = crop.resize((w, h), Image.LANCZOS)
        pcx = (x0 + x1) / 2.0 / S
        pcy = (y0 + y1) / 2.0 / S
        offset = ((pcx - C) / SIZE, -(pcy - C) / SIZE)
        pieces.append((small, offset))
    return pieces


def generate(reg):
    from .canvas import bleed
    for i, (name, fn, outline) in enumerate(SKINS):
        cv = fn()
        reg.add('saw_' + name, cv.final())
        n = 3 if name == 'triangle' else 4
        for k, (im, (dx, dy)) in enumerate(break_into_pieces(cv, n, seed=9100 + i, crack_col=outline), start=1):
            reg.add('saw_%s_piece_%d' % (name, k), bleed(im),
                    comment='saw_%s_piece_%d sits at [%.3f, %.3f] units from the saw centre' % (name, k, dx, dy))
