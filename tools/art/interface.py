"""Interface art, drawn for a 1440 x 2560 canvas (twice the 720 x 1280 layout):
panels, buttons, icons, the toggle, the tester ribbon, the tap hint, the title
logo, the lock and a few small badges."""

import math
import os

from PIL import Image

from .canvas import (INK, SS, Canvas, Pen, blur, dilate, erode, inter, linear_gradient, load_font, minus, polar,
                     rgba, rounded_polygon, shade, shift, star_points, union)

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = os.path.normpath(os.path.join(HERE, '..', '..', 'assets', 'fonts', 'Mplus1-Black.otf'))

GREEN = '#5ccf5e'
ORANGE = '#ffae2b'
BLUE = '#45a6ff'
RED = '#ff5a5f'
WHITE = '#ffffff'


def drop_shadow(cv, m, dy=6, radius=7, alpha=0.28):
    cv.paint(blur(shift(m, 0, dy), radius), INK, alpha)


# -- panels and buttons -----------------------------------------------------

def raised(cv, face, lip_px, colour, lip_colour=None, gloss=True, shadow=True):
    """A flat, slightly raised shape: soft shadow, darker lip below, face on top."""
    lip = shift(face, 0, lip_px)
    if shadow:
        drop_shadow(cv, lip, dy=5, radius=6, alpha=0.25)
    cv.paint(lip, lip_colour or shade(colour, -0.28))
    top = shade(colour, 0.12) if colour != WHITE else colour
    cv.paint(face, linear_gradient(cv.size, top, colour))
    if gloss:
        band = minus(face, shift(face, 0, 4))
        cv.paint(band, '#ffffff', 0.55)


def panel():
    cv = Canvas(256, 256)
    face = cv.mask()
    Pen(face).rrect((14, 10, 242, 228), 48)
    raised(cv, face, 12, WHITE, lip_colour='#c9d9ea', gloss=False)
    inner = cv.mask()
    Pen(inner).rrect((24, 20, 232, 218), 40)
    ring = minus(inner, erode(inner, 3))
    cv.paint(ring, '#e4eef8')
    # left, bottom, right, top
    return cv, (68, 84, 68, 64)


def button_round(colour):
    cv = Canvas(256, 256)
    face = cv.mask()
    Pen(face).circle(128, 118, 106)
    lip_col = '#c5d0dd' if colour == WHITE else None
    raised(cv, face, 14, colour, lip_colour=lip_col, gloss=False)
    # soft highlight on the upper half
    hl = cv.mask()
    Pen(hl).ellipse((52, 24, 204, 110))
    cv.paint(inter(blur(hl, 4), face), '#ffffff', 0.22 if colour != WHITE else 0.0)
    return cv


def button_wide(colour):
    w, h = 384, 176
    cv = Canvas(w, h)
    face = cv.mask()
    Pen(face).rrect((12, 10, w - 12, 144), 58)
    lip_col = '#c5d0dd' if colour == WHITE else None
    raised(cv, face, 14, colour, lip_colour=lip_col, gloss=False)
    hl = cv.mask()
    Pen(hl).rrect((40, 20, w - 40, 70), 25)
    cv.paint(inter(blur(hl, 4), face), '#ffffff', 0.22 if colour != WHITE else 0.0)
    return cv, (80, 92, 80, 76)


def pill(colour, alpha=255):
    w, h = 192, 96
    cv = Canvas(w, h)
    m = cv.mask()
    Pen(m).rrect((6, 6, w - 6, 86), 40)
    if alpha == 255:
        drop_shadow(cv, m, dy=4, radius=4, alpha=0.2)
    cv.paint(m, rgba(colour, alpha))
    return cv, (48, 48, 48, 48)


# -- icons --------------------------------------------------------------------

ICON = 160


def white_icon(build, colour=WHITE):
    cv = Canvas(ICON, ICON)
    m = cv.mask()
    build(Pen(m), m, cv)
    cv.paint(blur(shift(m, 0, 5), 3), INK, 0.35)
    cv.paint(m, colour)
    return cv


def icon_play(p, m, cv):
    pts = rounded_polygon([(52, 30), (52, 130), (134, 80)], 14)
    p.polygon(pts)


def icon_retry(p, m, cv):
    # a circular arrow turning clockwise, open at the upper right
    c = ICON / 2
    r = 44
    a0, a1 = 15, 300
    pts = [polar(c, c + 4, r, math.radians(a)) for a in range(a0, a1 + 1, 3)]
    p.line(pts, 21)
    end = math.radians(a1)
    e = polar(c, c + 4, r, end)
    tang = (-math.sin(end), math.cos(end))
    norm = (math.cos(end), math.sin(end))
    head = [(e[0] + norm[0] * 27 - tang[0] * 4, e[1] + norm[1] * 27 - tang[1] * 4),
            (e[0] + tang[0] * 30, e[1] + tang[1] * 30),
            (e[0] - norm[0] * 27 - tang[0] * 4, e[1] - norm[1] * 27 - tang[1] * 4)]
    p.polygon(rounded_polygon(head, 5))


def icon_home(p, m, cv):
    p.polygon(rounded_polygon([(80, 22), (142, 78), (18, 78)], 9))
    p.rrect((38, 70, 122, 138), 10)
    p.rrect((104, 30, 122, 66), 4)  # chimney
    door = cv.mask()
    Pen(door).rrect((68, 96, 92, 139), 9)
    m.paste(0, mask=door)


def icon_settings(p, m, cv):
    c = ICON / 2
    n = 8
    pts = []
    for i in range(n * 4):
        a = 2 * math.pi * i / (n * 4) - math.pi / 2
        r = 64 if (i % 4) in (0, 1) else 48
        pts.append(polar(c, c, r, a - math.pi / (n * 4)))
    p.polygon(rounded_polygon(pts, 4, steps=4))
    p.circle(c, c, 50)
    hole = cv.mask()
    Pen(hole).circle(c, c, 20)
    m.paste(0, mask=hole)


def icon_info(p, m, cv):
    c = ICON / 2
    p.circle(c, 36, 15)
    p.rrect((c - 15, 62, c + 15, 134), 14)
    p.rrect((c - 30, 62, c + 10, 84), 10)
    p.rrect((c - 30, 118, c + 30, 136), 9)


def icon_close(p, m, cv):
    p.line([(40, 40), (120, 120)], 26)
    p.line([(120, 40), (40, 120)], 26)


def icon_arrow(direction):
    def build(p, m, cv):
        pts = [(24, 80), (84, 22), (84, 56), (136, 56), (136, 104), (84, 104), (84, 138)]
        pts = rounded_polygon(pts, 7, steps=6)
        if direction > 0:
            pts = [(ICON - x, y) for x, y in pts]
        p.polygon(pts)
    return build


def icon_back(p, m, cv):
    # a U-turn arrow: go back
    pts = []
    pts.append((56, 58))
    pts.append((100, 58))
    for a in range(-90, 91, 6):
        pts.append(polar(100, 92, 34, math.radians(a)))
    pts.append((60, 126))
    p.line(pts, 22)
    p.polygon(rounded_polygon([(18, 58), (66, 22), (66, 94)], 6))


def icon_check(p, m, cv):
    p.line([(30, 84), (64, 118), (132, 42)], 26)


def speaker(p):
    p.polygon(rounded_polygon([(20, 58), (48, 58), (84, 26), (84, 134), (48, 102), (20, 102)], 8))


def icon_sound_on(p, m, cv):
    speaker(p)
    for r in (28, 52):
        pts = [polar(88, 80, r, math.radians(a)) for a in range(-50, 51, 5)]
        p.line(pts, 13)


def icon_sound_off(p, m, cv):
    speaker(p)
    p.line([(102, 58), (142, 102)], 14)
    p.line([(142, 58), (102, 102)], 14)


def icon_pause(p, m, cv):
    p.rrect((42, 30, 72, 130), 10)
    p.rrect((88, 30, 118, 130), 10)


# -- coloured badges ------------------------------------------------------------

def outlined(cv, m, fill, outline=INK, px=6, shadow=True):
    o = dilate(m, px)
    if shadow:
        cv.paint(blur(shift(o, 0, 5), 3), INK, 0.3)
    cv.paint(o, outline)
    cv.paint(m, fill)


def icon_star():
    cv = Canvas(128, 128)
    m = cv.mask()
    Pen(m).polygon(rounded_polygon(star_points(64, 68, 54, 25, 5), 6, steps=6))
    outlined(cv, m, linear_gradient(cv.size, '#ffe45c', '#ffb020'), px=6)
    hl = cv.mask()
    Pen(hl).polygon([(40, 56), (58, 40), (64, 24), (70, 44)])
    cv.paint(inter(blur(hl, 2), m), '#ffffff', 0.6)
    return cv


def icon_crown():
    cv = Canvas(160, 128)
    m = cv.mask()
    pts = [(18, 40), (52, 70), (80, 22), (108, 70), (142, 40), (130, 108), (30, 108)]
    Pen(m).polygon(rounded_polygon(pts, 6, steps=6))
    outlined(cv, m, linear_gradient(cv.size, '#ffe45c', '#ffa81e'), px=6)
    band = cv.mask()
    Pen(band).rect((0, 88, 160, 108))
    cv.paint(inter(band, m), '#f08c00', 0.6)
    for x, y, col in ((18, 38, '#ff5a5f'), (80, 20, '#45a6ff'), (142, 38, '#5ccf5e')):
        g = cv.mask()
        Pen(g).circle(x, y, 10)
        outlined(cv, g, col, px=4, shadow=False)
    for x in (55, 80, 105):
        g = cv.mask()
        Pen(g).circle(x, 98, 5.5)
        cv.paint(g, '#fff3b0')
    return cv


def badge():
    """A small red dot with an exclamation mark: something new to look at."""
    cv = Canvas(96, 96)
    m = cv.mask()
    Pen(m).circle(48, 46, 36)
    outlined(cv, m, linear_gradient(cv.size, '#ff7a7e', '#e63e45'), outline=WHITE, px=6)
    mark = cv.mask()
    Pen(mark).line([(48, 24), (48, 52)], 12)
    Pen(mark).circle(48, 66, 7)
    cv.paint(mark, WHITE)
    return cv


def plate():
    """A soft round backdrop that sets a picture apart from what lies behind it."""
    cv = Canvas(256, 256)
    m = cv.mask()
    Pen(m).circle(128, 124, 112)
    drop_shadow(cv, m, dy=6, radius=6, alpha=0.25)
    cv.paint(m, '#c9d6e6')
    face = cv.mask()
    Pen(face).circle(128, 124, 100)
    cv.paint(face, linear_gradient(cv.size, '#ffffff', '#e4ecf5'))
    return cv


def lock():
    cv = Canvas(160, 192)
    shackle = cv.mask()
    pts = [polar(80, 80, 38, math.radians(a)) for a in range(180, 361, 5)]
    pts = [(42, 96)] + pts + [(118, 96)]
    Pen(shackle).line(pts, 20)
    outlined(cv, shackle, linear_gradient(cv.size, '#eef2f7', '#9aa7b8'), px=6)
    body = cv.mask()
    Pen(body).rrect((22, 86, 138, 178), 22)
    outlined(cv, body, linear_gradient(cv.size, '#ffd75e', '#f4a01a'), px=6)
    band = minus(body, shift(body, 0, -10))
    cv.paint(band, '#d98200', 0.55)
    top = minus(body, shift(body, 0, 6))
    cv.paint(top, '#ffffff', 0.45)
    hole = cv.mask()
    hp = Pen(hole)
    hp.circle(80, 122, 13)
    hp.polygon([(72, 126), (88, 126), (92, 154), (68, 154)])
    cv.paint(hole, INK)
    return cv


# -- toggle -------------------------------------------------------------------

def toggle(on):
    w, h = 208, 120
    cv = Canvas(w, h)
    track = cv.mask()
    Pen(track).rrect((8, 12, w - 8, h - 12), 48)
    colour = GREEN if on else '#c3cedb'
    drop_shadow(cv, track, dy=3, radius=3, alpha=0.2)
    cv.paint(track, colour)
    # inset shadow along the top of the track
    inset = minus(track, shift(track, 0, 7))
    cv.paint(blur(inset, 2), '#000000', 0.18)
    kx = w - 60 if on else 60
    knob = cv.mask()
    Pen(knob).circle(kx, h / 2, 40)
    drop_shadow(cv, knob, dy=4, radius=4, alpha=0.3)
    cv.paint(knob, linear_gradient(cv.size, '#ffffff', '#e6edf5'))
    if on:
        ck = cv.mask()
        Pen(ck).line([(46, 60), (60, 74), (84, 48)], 9)
        cv.paint(ck, '#ffffff', 0.95)
    return cv


# -- tester ribbon --------------------------------------------------------------

def ribbon_tester():
    s = 360
    cv = Canvas(s, s)
    a, b = 82, 184  # the band lies between the lines x - y = a and x - y = b
    band = cv.mask()
    Pen(band).polygon([(a, 0), (b, 0), (s, s - b), (s, s - a)])
    cv.paint(blur(shift(band, -3, 8), 6), INK, 0.3)
    cv.paint(band, linear_gradient(cv.size, '#ff6b6b', '#e03131', angle=-45))
    # darker edges and stitching
    edge = minus(band, erode(band, 6))
    cv.paint(edge, '#b3202a')
    st = cv.mask()
    sp = Pen(st)
    for off in (a + 14, b - 14):
        x0, y0 = off, 0
        L = (s - off) * math.sqrt(2)
        n = int(L / 18)
        for k in range(n):
            t0 = k * 18 / math.sqrt(2)
            t1 = t0 + 9 / math.sqrt(2)
            sp.line([(x0 + t0, y0 + t0), (x0 + t1, y0 + t1)], 2.2)
    cv.paint(inter(st, band), '#ffffff', 0.6)
    # the text, turned to run along the band
    font = load_font(FONT, 50)
    tw = 420
    txt = Image.new('L', (tw * SS, 90 * SS), 0)
    Pen(txt).text((tw / 2, 45), 'TESTER', font, anchor='mm')
    # a thin dark outline around the letters
    out = dilate(txt, 2.5)
    rot_t = txt.rotate(-45, resample=Image.BICUBIC, expand=True)
    rot_o = out.rotate(-45, resample=Image.BICUBIC, expand=True)
    cx, cy = (a + b) / 2 / 2 + s / 2 + 2, (s - (a + b) / 2) / 2 - 2
    # centre of the band: midpoint of its centre line inside the picture
    m_t = cv.mask()
    m_o = cv.mask()
    px = int(cx * SS - rot_t.width / 2)
    py = int(cy * SS - rot_t.height / 2)
    m_t.paste(rot_t, (px, py))
    m_o.paste(rot_o, (px, py))
    cv.paint(inter(m_o, band), '#8f1520', 0.8)
    cv.paint(inter(m_t, band), '#ffffff')
    return cv


# -- tap hint -------------------------------------------------------------------

def hand_tap():
    s = 256
    cv = Canvas(s, s)
    tip = (112, 52)
    ink = INK
    # ripples around the fingertip
    rip = cv.mask()
    rp = Pen(rip)
    for r, wd in ((34, 7), (54, 6)):
        pts = [polar(tip[0], tip[1], r, math.radians(a)) for a in range(200, 341, 4)]
        rp.line(pts, wd)
    cv.paint(dilate(rip, 3), ink)
    cv.paint(rip, '#ffffff')

    def part(draw, fill='#ffffff'):
        m = cv.mask()
        draw(Pen(m))
        cv.paint(dilate(m, 5), ink)
        cv.paint(m, fill)
        return m

    palm = part(lambda p: p.rrect((92, 134, 214, 232), 44))
    part(lambda p: p.line([(74, 156), (104, 198)], 34))  # thumb
    part(lambda p: p.rrect((186, 128, 218, 178), 16))   # little finger
    part(lambda p: p.rrect((160, 116, 194, 172), 17))   # ring finger
    part(lambda p: p.rrect((130, 108, 166, 168), 18))   # middle finger
    part(lambda p: p.rrect((tip[0] - 19, tip[1] - 18, tip[0] + 19, 168), 19))
    # soft shading along the bottom of the palm
    sh = minus(palm, shift(palm, 0, -12))
    cv.paint(inter(blur(sh, 3), palm), '#d3deeb', 0.9)
    nail = cv.mask()
    Pen(nail).rrect((tip[0] - 9, tip[1] - 10, tip[0] + 9, tip[1] + 8), 8)
    cv.paint(nail, '#e3ebf5')
    cuff = cv.mask()
    Pen(cuff).rrect((104, 220, 204, 250), 12)
    cv.paint(dilate(cuff, 5), ink)
    cv.paint(cuff, BLUE)
    return cv, (tip[0] / s, 1 - tip[1] / s)


# -- title ----------------------------------------------------------------------

def title(saw_canvas):
    """"ZINTOR" in the game's font, bold and outlined, with a little saw as the O."""
    w, h = 1280, 420
    cv = Canvas(w, h)
    size = 300
    font = load_font(FONT, size)
    letters = 'ZINTOR'
    tilt = [-5, 3, -3, 4, 0, -4]
    masks = []
    widths = []
    for ch in letters:
        if ch == 'O':
            widths.append(230)
            masks.append(None)
            continue
        l, t, r, b = font.getbbox(ch, anchor='ls')
        gw = (r - l) / SS
        widths.append(gw)
        m = Image.new('L', (int(gw * SS) + 200, int(size * 1.4 * SS)), 0)
        Pen(m).text((100 / SS - l / SS, size * 1.1), ch, font, anchor='ls')
        masks.append(m)
    gap = 8
    total = sum(widths) + gap * (len(letters) - 1)
    x = (w - total) / 2
    base = 318
    letter_mask = cv.mask()
    saw_at = None
    for ch, m, gw, tl in zip(letters, masks, widths, tilt):
        if m is None:
            saw_at = (x + gw / 2, base - 108)
        else:
            rm = m.rotate(tl, resample=Image.BICUBIC, center=(m.width / 2, m.height * 0.7))
            letter_mask.paste(rm, (int((x - 100 / SS) * SS), int((base - size * 1.1) * SS)), mask=rm)
        x += gw + gap
    # the saw as the O
    r_saw = 116
    saw_img = saw_canvas.im.rotate(-12, resample=Image.BICUBIC)
    saw_img = saw_img.resize((int(2 * r_saw * SS), int(2 * r_saw * SS)), Image.LANCZOS)
    saw_layer = Image.new('RGBA', cv.size, (0, 0, 0, 0))
    sx, sy = int((saw_at[0] - r_saw) * SS), int((saw_at[1] - r_saw) * SS)
    saw_layer.paste(saw_img, (sx, sy))
    saw_mask = saw_layer.getchannel('A').point(lambda v: 255 if v > 100 else 0)
    shape = union(letter_mask, saw_mask)
    outline = dilate(shape, 16)
    # shadow and extrusion
    cv.paint(blur(shift(outline, 0, 22), 10), INK, 0.35)
    for k in range(1, 15):
        cv.paint(shift(outline, 0, k), shade(INK, 0.05))
    cv.paint(outline, INK)
    # letters: warm gradient with a light upper half
    cv.paint(letter_mask, linear_gradient(cv.size, '#fff27a', '#ff9a1f'))
    inner_hl = minus(erode(letter_mask, 5), shift(erode(letter_mask, 5), 0, 8))
    cv.paint(inner_hl, '#ffffff', 0.7)
    bottom_sh = minus(letter_mask, shift(letter_mask, 0, -10))
    cv.paint(bottom_sh, '#e0610e', 0.6)
    cv.im.alpha_composite(saw_layer)
    return cv


def generate(reg, saw_normal_canvas):
    cv, border = panel()
    reg.add('panel', cv.final(), border=border)
    for suffix, col in (('', WHITE), ('_green', GREEN), ('_orange', ORANGE), ('_blue', BLUE), ('_red', RED)):
        reg.add('button_round' + suffix, button_round(col).final())
    for suffix, col in (('', WHITE), ('_green', GREEN), ('_orange', ORANGE), ('_red', RED)):
        cv, border = button_wide(col)
        reg.add('button_wide' + suffix, cv.final(), border=border)
    cv, border = pill(WHITE)
    reg.add('pill', cv.final(), border=border)
    cv, border = pill(INK, alpha=150)
    reg.add('pill_dark', cv.final(), border=border)
    icons = [
        ('icon_play', icon_play), ('icon_retry', icon_retry), ('icon_home', icon_home),
        ('icon_settings', icon_settings), ('icon_info', icon_info), ('icon_close', icon_close),
        ('icon_left', icon_arrow(-1)), ('icon_right', icon_arrow(1)), ('icon_back', icon_back),
        ('icon_check', icon_check), ('icon_sound_on', icon_sound_on), ('icon_sound_off', icon_sound_off),
        ('icon_pause', icon_pause),
    ]
    for name, build in icons:
        reg.add(name, white_icon(build).final())
    reg.add('icon_star', icon_star().final())
    reg.add('icon_crown', icon_crown().final())
    reg.add('lock', lock().final())
    reg.add('badge', badge().final())
    reg.add('plate', plate().final())
    reg.add('toggle_off', toggle(False).final())
    reg.add('toggle_on', toggle(True).final())
    reg.add('ribbon_tester', ribbon_tester().final(), pivot=(1.0, 1.0))
    cv, pivot = hand_tap()
    reg.add('hand_tap', cv.final(), pivot=pivot)
    reg.add('title', title(saw_normal_canvas).final())
    white = Image.new('RGBA', (4, 4), (255, 255, 255, 255))
    reg.add('white_pixel', white)
