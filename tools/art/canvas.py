"""Drawing helpers shared by the sprite generators.

Everything is drawn on a supersampled canvas (SS times the final size) and
downsampled with LANCZOS at the end, which gives clean anti-aliased edges.
Coordinates passed to the helpers are always in FINAL pixels, origin top-left,
so the drawing code reads like the picture it makes.
"""

import math
import os
import struct
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor

# A small shared palette keeps the look consistent.
INK = (38, 42, 66, 255)  # the dark blue-grey used for outlines and shadows
WHITE = (255, 255, 255, 255)


def rgba(c, a=None):
    """Colour as an RGBA tuple; accepts '#rrggbb', RGB or RGBA tuples."""
    if isinstance(c, str):
        c = c.lstrip('#')
        c = tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))
    if len(c) == 3:
        c = tuple(c) + (255,)
    if a is not None:
        c = c[:3] + (int(a),)
    return tuple(int(v) for v in c)


def mix(c1, c2, t):
    c1, c2 = rgba(c1), rgba(c2)
    return tuple(int(round(c1[i] + (c2[i] - c1[i]) * t)) for i in range(4))


def shade(c, f):
    """f < 0 darkens towards black, f > 0 lightens towards white."""
    c = rgba(c)
    if f < 0:
        return mix(c, (0, 0, 0, c[3]), -f)
    return mix(c, (255, 255, 255, c[3]), f)


def hsv(h, s, v, a=255):
    import colorsys
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return (int(round(r * 255)), int(round(g * 255)), int(round(b * 255)), a)


class Canvas:
    """An RGBA picture of w x h final pixels, held at SS times that size."""

    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.size = (self.w * SS, self.h * SS)
        self.im = Image.new('RGBA', self.size, (0, 0, 0, 0))

    # -- masks -------------------------------------------------------------
    def mask(self):
        return Image.new('L', self.size, 0)

    def draw(self, mask):
        return Pen(mask)

    # -- painting ----------------------------------------------------------
    def paint(self, mask, fill, opacity=1.0):
        """Composite `fill` (a colour or an RGBA image of canvas size) through `mask`."""
        paint_onto(self.im, mask, fill, opacity)

    def paste(self, other, dx=0, dy=0):
        """Alpha-composite another canvas (or supersampled image) at an offset in final px."""
        src = other.im if isinstance(other, Canvas) else other
        layer = Image.new('RGBA', self.size, (0, 0, 0, 0))
        layer.paste(src, (int(round(dx * SS)), int(round(dy * SS))))
        self.im.alpha_composite(layer)

    def alpha_mask(self):
        return self.im.getchannel('A')

    def final(self):
        out = self.im.resize((self.w, self.h), Image.LANCZOS)
        return bleed(out)


def paint_onto(base, mask, fill, opacity=1.0):
    if isinstance(fill, Image.Image):
        src = fill.copy()
        a = ImageChops.multiply(src.getchannel('A'), mask)
    else:
        c = rgba(fill)
        src = Image.new('RGBA', base.size, c[:3] + (255,))
        a = mask if c[3] == 255 else mask.point(lambda v, k=c[3]: v * k // 255)
    if opacity < 1.0:
        a = a.point(lambda v, k=opacity: int(v * k))
    src.putalpha(a)
    base.alpha_composite(src)


class Pen:
    """ImageDraw on a supersampled mask, taking final-pixel coordinates."""

    def __init__(self, mask, value=255):
        self.d = ImageDraw.Draw(mask)
        self.v = value

    @staticmethod
    def _p(pts):
        return [(x * SS, y * SS) for x, y in pts]

    def polygon(self, pts, value=None):
        self.d.polygon(self._p(pts), fill=self.v if value is None else value)

    def ellipse(self, box, value=None):
        x0, y0, x1, y1 = box
        self.d.ellipse((x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1), fill=self.v if value is None else value)

    def circle(self, cx, cy, r, value=None):
        self.ellipse((cx - r, cy - r, cx + r, cy + r), value)

    def ring(self, cx, cy, r, width, value=None):
        """A circle's outline of the given width, centred on radius r."""
        self.circle(cx, cy, r + width / 2, value)
        self.circle(cx, cy, r - width / 2, 0)

    def rect(self, box, value=None):
        x0, y0, x1, y1 = box
        self.d.rectangle((x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1), fill=self.v if value is None else value)

    def rrect(self, box, r, value=None):
        x0, y0, x1, y1 = box
        self.d.rounded_rectangle((x0 * SS, y0 * SS, x1 * SS - 1, y1 * SS - 1), radius=r * SS,
                                 fill=self.v if value is None else value)

    def line(self, pts, width, value=None, round_caps=True):
        """A thick polyline: one quad per segment and round joints, so that
        curves made of many short segments show no seams."""
        v = self.v if value is None else value
        p = self._p(pts)
        r = width * SS / 2.0
        for (x0, y0), (x1, y1) in zip(p, p[1:]):
            dx, dy = x1 - x0, y1 - y0
            ln = math.hypot(dx, dy)
            if ln == 0:
                continue
            nx, ny = -dy / ln * r, dx / ln * r
            self.d.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], fill=v)
        joints = p[1:-1] if not round_caps else p
        for x, y in joints:
            self.d.ellipse((x - r, y - r, x + r, y + r), fill=v)

    def pieslice(self, box, start, end, value=None):
        x0, y0, x1, y1 = box
        self.d.pieslice((x0 * SS, y0 * SS, x1 * SS, y1 * SS), start, end, fill=self.v if value is None else value)

    def text(self, xy, s, font, value=None, anchor='mm', stroke=0):
        x, y = xy
        self.d.text((x * SS, y * SS), s, font=font, fill=self.v if value is None else value, anchor=anchor,
                    stroke_width=int(round(stroke * SS)), stroke_fill=self.v if value is None else value)


# -- mask operations --------------------------------------------------------

def dilate(mask, px):
    """Grow a mask by about px final pixels, with rounded corners."""
    if px <= 0:
        return mask.copy()
    sigma = px * SS / 2.0
    b = mask.filter(ImageFilter.GaussianBlur(sigma))
    return b.point(lambda v: 255 if v > 6 else 0)


def erode(mask, px):
    return ImageChops.invert(dilate(ImageChops.invert(mask), px))


def blur(mask, px):
    return mask.filter(ImageFilter.GaussianBlur(px * SS))


def shift(mask, dx, dy):
    out = Image.new(mask.mode, mask.size, 0)
    out.paste(mask, (int(round(dx * SS)), int(round(dy * SS))))
    return out


def inter(a, b):
    return ImageChops.multiply(a, b)


def union(a, b):
    return ImageChops.lighter(a, b)


def minus(a, b):
    return ImageChops.subtract(a, b)


def scale_mask(mask, k):
    return mask.point(lambda v: int(v * k))


# -- fills ------------------------------------------------------------------

def linear_gradient(size, c_top, c_bottom, angle=0.0):
    """An RGBA image with a linear gradient from c_top to c_bottom; angle 0 runs
    top to bottom, positive angles turn the direction anticlockwise (degrees)."""
    w, h = size
    if angle:
        big = Image.linear_gradient('L').resize((512, 512), Image.BICUBIC)
        g = big.rotate(angle, resample=Image.BICUBIC).crop((128, 128, 384, 384))
    else:
        g = Image.linear_gradient('L')  # 256x256, black at the top, white at the bottom
    g = g.resize((w, h), Image.BICUBIC)
    a = Image.new('RGBA', (w, h), rgba(c_top))
    b = Image.new('RGBA', (w, h), rgba(c_bottom))
    return Image.composite(b, a, g)


def radial_gradient(size, c_inner, c_outer, centre=None, radius=None):
    w, h = size
    g = Image.radial_gradient('L')  # 256x256, 0 in the centre, 255 at radius 128
    cx, cy = centre if centre else (w / 2, h / 2)
    r = radius if radius else max(w, h) / 2
    # place the 256x256 gradient so that its radius 128 maps to r
    k = r / 128.0
    gs = g.resize((max(1, int(256 * k)), max(1, int(256 * k))), Image.BICUBIC)
    full = Image.new('L', (w, h), 255)
    full.paste(gs, (int(cx - gs.width / 2), int(cy - gs.height / 2)))
    a = Image.new('RGBA', (w, h), rgba(c_inner))
    b = Image.new('RGBA', (w, h), rgba(c_outer))
    return Image.composite(b, a, full)


# -- output -----------------------------------------------------------------

def bleed(im):
    """Give fully transparent pixels the colour of their nearest visible
    neighbours, so that bilinear filtering in the game pulls no dark fringes
    into soft edges. Alpha is left exactly as drawn."""
    alpha = im.getchannel('A')
    if alpha.getextrema()[0] == 255:
        return im
    rgb = im.convert('RGB')
    assigned = alpha.point(lambda v: 255 if v > 0 else 0)
    premul = im.convert('RGBa')
    for r in (1, 3, 8, 24):
        b = premul.filter(ImageFilter.GaussianBlur(r)).convert('RGBA')
        have = b.getchannel('A').point(lambda v: 255 if v > 0 else 0)
        take = ImageChops.subtract(have, assigned)
        rgb = Image.composite(b.convert('RGB'), rgb, take)
        assigned = ImageChops.lighter(assigned, take)
    out = rgb.copy()
    out.putalpha(alpha)
    return out


def save_png(im, path):
    """Save as 8-bit RGBA without any metadata, so that reruns give byte-identical files.

    The rows go unfiltered and zlib packs them at level 9 with its strategy for filtered data.
    For this flat, anti-aliased art that is smaller than adaptive row filters (Pillow's) and
    decodes in about 60% of the time: undoing the filters is much of a PNG decoder's work, and
    the game decodes its first frame's pictures while the player waits."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    im = im if im.mode == 'RGBA' else im.convert('RGBA')
    width, height = im.size
    raw = im.tobytes()
    stride = width * 4
    rows = b''.join(b'\0' + raw[y * stride:(y + 1) * stride] for y in range(height))
    packer = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_FILTERED)
    data = packer.compress(rows) + packer.flush()

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
           chunk(b'IDAT', data) + chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(png)


def load_font(path, size_px):
    """Font sized in final pixels, for drawing on a supersampled canvas."""
    return ImageFont.truetype(path, int(round(size_px * SS)))


# -- geometry ---------------------------------------------------------------

def polar(cx, cy, r, a):
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def star_points(cx, cy, r_out, r_in, n, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        pts.append(polar(cx, cy, r, rot + i * math.pi / n))
    return pts


def regular_polygon(cx, cy, r, n, rot=-math.pi / 2):
    return [polar(cx, cy, r, rot + i * 2 * math.pi / n) for i in range(n)]


def rounded_polygon(pts, radius, steps=12):
    """Replace each corner of a convex polygon with a circular arc of the given radius."""
    out = []
    n = len(pts)
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1, l2 = math.hypot(*v1), math.hypot(*v2)
        u1 = (v1[0] / l1, v1[1] / l1)
        u2 = (v2[0] / l2, v2[1] / l2)
        cosang = max(-1.0, min(1.0, u1[0] * u2[0] + u1[1] * u2[1]))
        ang = math.acos(cosang)
        d = radius / math.tan(ang / 2)
        d = min(d, l1 * 0.49, l2 * 0.49)
        r = d * math.tan(ang / 2)
        a = (p1[0] + u1[0] * d, p1[1] + u1[1] * d)
        b = (p1[0] + u2[0] * d, p1[1] + u2[1] * d)
        bis = (u1[0] + u2[0], u1[1] + u2[1])
        bl = math.hypot(*bis)
        h = r / math.sin(ang / 2)
        c = (p1[0] + bis[0] / bl * h, p1[1] + bis[1] / bl * h)
        a0 = math.atan2(a[1] - c[1], a[0] - c[0])
        a1 = math.atan2(b[1] - c[1], b[0] - c[0])
        da = a1 - a0
        while da > math.pi:
            da -= 2 * math.pi
        while da < -math.pi:
            da += 2 * math.pi
        for k in range(steps + 1):
            t = a0 + da * k / steps
            out.append((c[0] + r * math.cos(t), c[1] + r * math.sin(t)))
    return out
