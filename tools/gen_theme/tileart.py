"""Tile art: faces drawn at any cell size, bodies for every table view.

Faces are drawn at four times the cell size and reduced, so strokes stay smooth in the
smallest cells. Every face function takes an ImageDraw on an RGBA canvas of (w, h) and draws
the upright face (its top towards the player who owns the tile).
"""
from PIL import Image, ImageDraw, ImageFont, ImageFilter

FONT_PATH = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SS = 4  # supersampling factor

NAVY = (22, 36, 96, 255)
RED = (196, 22, 28, 255)
GREEN = (18, 128, 58, 255)
DARKGREEN = (10, 84, 36, 255)
BLUE = (28, 72, 168, 255)
BLACK = (20, 20, 24, 255)
GOLD = (214, 160, 30, 255)

_font_cache = {}


def font(size):
    size = max(4, int(size))
    f = _font_cache.get(size)
    if f is None:
        f = ImageFont.truetype(FONT_PATH, size, index=0)
        _font_cache[size] = f
    return f


def glyph(draw, text, box, color, weight=0):
    """Draws text scaled to fill box (x0, y0, x1, y1), centred; weight adds a stroke."""
    x0, y0, x1, y1 = box
    bw, bh = x1 - x0, y1 - y0
    size = int(min(bh, bw * 1.05 / max(1, len(text))) * 1.05)
    f = font(size)
    for _ in range(8):
        l, t, r, b = draw.textbbox((0, 0), text, font=f, stroke_width=weight)
        if r - l <= bw and b - t <= bh:
            break
        size = int(size * 0.92)
        f = font(size)
    l, t, r, b = draw.textbbox((0, 0), text, font=f, stroke_width=weight)
    x = x0 + (bw - (r - l)) / 2 - l
    y = y0 + (bh - (b - t)) / 2 - t
    draw.text((x, y), text, font=f, fill=color, stroke_width=weight, stroke_fill=color)


NUMERALS = "一二三四五六七八九"
WINDS = "東南西北"
FLOWERS = "梅蘭菊竹"
SEASONS = "春夏秋冬"


def _characters(d, w, h, rank):
    pad = w * 0.06
    glyph(d, NUMERALS[rank], (pad, h * 0.04, w - pad, h * 0.42), NAVY, weight=max(1, int(w / 40)))
    glyph(d, "萬", (pad, h * 0.44, w - pad, h * 0.97), RED, weight=max(1, int(w / 45)))


def _stick(d, cx, cy, sw, sh, color=GREEN, angle=0):
    """One bamboo stick centred at (cx, cy), width sw and height sh."""
    x0, y0, x1, y1 = cx - sw / 2, cy - sh / 2, cx + sw / 2, cy + sh / 2
    if angle:
        # A slanted stick: a polygon of the rotated rectangle.
        import math
        a = math.radians(angle)
        ca, sa = math.cos(a), math.sin(a)
        pts = []
        for px, py in ((-sw / 2, -sh / 2), (sw / 2, -sh / 2), (sw / 2, sh / 2), (-sw / 2, sh / 2)):
            pts.append((cx + px * ca - py * sa, cy + px * sa + py * ca))
        d.polygon(pts, fill=color)
        return
    r = sw * 0.45
    d.rounded_rectangle((x0, y0, x1, y1), radius=r, fill=color)
    light = tuple(min(255, c + 70) for c in color[:3]) + (255,)
    d.line((cx, y0 + r, cx, y1 - r), fill=light, width=max(1, int(sw / 5)))
    dark = tuple(max(0, c - 60) for c in color[:3]) + (255,)
    for f in (0.5,):
        yy = y0 + sh * f
        d.rectangle((x0 - sw * 0.08, yy - sw * 0.18, x1 + sw * 0.08, yy + sw * 0.18), fill=dark)


def _bird(d, w, h):
    # A peacock-like bird: tail fan, body, head with crest.
    cx, cy = w * 0.5, h * 0.55
    for i, col in enumerate((GREEN, BLUE, GREEN)):
        ox = (i - 1) * w * 0.2
        d.ellipse((cx + ox - w * 0.14, h * 0.55, cx + ox + w * 0.14, h * 0.95), fill=col)
        d.ellipse((cx + ox - w * 0.05, h * 0.74, cx + ox + w * 0.05, h * 0.84), fill=RED)
    d.ellipse((cx - w * 0.26, cy - h * 0.2, cx + w * 0.22, cy + h * 0.12), fill=DARKGREEN)
    d.ellipse((cx - w * 0.18, cy - h * 0.16, cx + w * 0.08, cy + h * 0.04), fill=GREEN)
    d.ellipse((cx + w * 0.02, h * 0.12, cx + w * 0.3, h * 0.34), fill=DARKGREEN)
    d.polygon([(cx + w * 0.28, h * 0.2), (cx + w * 0.44, h * 0.25), (cx + w * 0.28, h * 0.29)], fill=RED)
    d.ellipse((cx + w * 0.15, h * 0.17, cx + w * 0.22, h * 0.23), fill=(255, 255, 255, 255))
    d.polygon([(cx + w * 0.08, h * 0.13), (cx + w * 0.12, h * 0.03), (cx + w * 0.18, h * 0.13)], fill=RED)


def _bamboo(d, w, h, rank):
    n = rank + 1
    if n == 1:
        _bird(d, w, h)
        return
    sw = w * 0.15
    cols3 = (w * 0.22, w * 0.5, w * 0.78)
    cols2 = (w * 0.3, w * 0.7)
    if n == 2:
        _stick(d, w * 0.5, h * 0.28, sw, h * 0.4)
        _stick(d, w * 0.5, h * 0.72, sw, h * 0.4)
    elif n == 3:
        _stick(d, w * 0.5, h * 0.28, sw, h * 0.4)
        for x in cols2:
            _stick(d, x, h * 0.72, sw, h * 0.4)
    elif n == 4:
        for x in cols2:
            _stick(d, x, h * 0.28, sw, h * 0.4)
            _stick(d, x, h * 0.72, sw, h * 0.4)
    elif n == 5:
        for x in (w * 0.22, w * 0.78):
            _stick(d, x, h * 0.28, sw, h * 0.4)
            _stick(d, x, h * 0.72, sw, h * 0.4)
        _stick(d, w * 0.5, h * 0.5, sw, h * 0.4, RED)
    elif n == 6:
        for x in cols3:
            _stick(d, x, h * 0.28, sw, h * 0.4)
            _stick(d, x, h * 0.72, sw, h * 0.4)
    elif n == 7:
        _stick(d, w * 0.5, h * 0.16, sw, h * 0.27, RED)
        for x in cols3:
            _stick(d, x, h * 0.5, sw, h * 0.27)
            _stick(d, x, h * 0.83, sw, h * 0.27)
    elif n == 8:
        _stick(d, w * 0.17, h * 0.28, sw, h * 0.4)
        _stick(d, w * 0.83, h * 0.28, sw, h * 0.4)
        _stick(d, w * 0.38, h * 0.28, sw, h * 0.42, GREEN, angle=-25)
        _stick(d, w * 0.62, h * 0.28, sw, h * 0.42, GREEN, angle=25)
        _stick(d, w * 0.17, h * 0.72, sw, h * 0.4)
        _stick(d, w * 0.83, h * 0.72, sw, h * 0.4)
        _stick(d, w * 0.38, h * 0.72, sw, h * 0.42, GREEN, angle=25)
        _stick(d, w * 0.62, h * 0.72, sw, h * 0.42, GREEN, angle=-25)
    else:
        for row, y in enumerate((h * 0.17, h * 0.5, h * 0.83)):
            for col, x in enumerate(cols3):
                _stick(d, x, y, sw, h * 0.27, RED if col == 1 else GREEN)


def _dot(d, cx, cy, r, color):
    d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=color)
    d.ellipse((cx - r * 0.68, cy - r * 0.68, cx + r * 0.68, cy + r * 0.68), fill=(250, 246, 232, 255))
    d.ellipse((cx - r * 0.48, cy - r * 0.48, cx + r * 0.48, cy + r * 0.48), fill=color)
    d.ellipse((cx - r * 0.16, cy - r * 0.16, cx + r * 0.16, cy + r * 0.16), fill=(250, 246, 232, 255))


def _dots(d, w, h, rank):
    n = rank + 1
    m = min(w, h)
    if n == 1:
        r = m * 0.42
        cx, cy = w / 2, h / 2
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=GREEN)
        d.ellipse((cx - r * 0.85, cy - r * 0.85, cx + r * 0.85, cy + r * 0.85), fill=(250, 246, 232, 255))
        d.ellipse((cx - r * 0.72, cy - r * 0.72, cx + r * 0.72, cy + r * 0.72), fill=BLUE)
        d.ellipse((cx - r * 0.5, cy - r * 0.5, cx + r * 0.5, cy + r * 0.5), fill=(250, 246, 232, 255))
        d.ellipse((cx - r * 0.36, cy - r * 0.36, cx + r * 0.36, cy + r * 0.36), fill=RED)
        d.ellipse((cx - r * 0.12, cy - r * 0.12, cx + r * 0.12, cy + r * 0.12), fill=(250, 246, 232, 255))
        return
    xs2 = (w * 0.29, w * 0.71)
    xs3 = (w * 0.2, w * 0.5, w * 0.8)
    if n == 2:
        r = m * 0.22
        _dot(d, w / 2, h * 0.27, r, GREEN)
        _dot(d, w / 2, h * 0.73, r, BLUE)
    elif n == 3:
        r = m * 0.17
        _dot(d, w * 0.24, h * 0.2, r, BLUE)
        _dot(d, w * 0.5, h * 0.5, r, RED)
        _dot(d, w * 0.76, h * 0.8, r, GREEN)
    elif n == 4:
        r = m * 0.2
        for i, (x, y) in enumerate(((xs2[0], h * 0.27), (xs2[1], h * 0.27), (xs2[0], h * 0.73), (xs2[1], h * 0.73))):
            _dot(d, x, y, r, BLUE if i in (0, 3) else GREEN)
    elif n == 5:
        r = m * 0.17
        for i, (x, y) in enumerate(((w * 0.24, h * 0.2), (w * 0.76, h * 0.2), (w * 0.24, h * 0.8), (w * 0.76, h * 0.8))):
            _dot(d, x, y, r, BLUE if i in (0, 3) else GREEN)
        _dot(d, w / 2, h / 2, r, RED)
    elif n == 6:
        r = m * 0.16
        for x in xs2:
            _dot(d, x, h * 0.17, r, GREEN)
            _dot(d, x, h * 0.55, r, RED)
            _dot(d, x, h * 0.84, r, RED)
    elif n == 7:
        r = m * 0.14
        for i, x in enumerate(xs3):
            _dot(d, x, h * (0.1 + 0.12 * i), r, GREEN)
        for x in xs2:
            _dot(d, x, h * 0.62, r, RED)
            _dot(d, x, h * 0.87, r, RED)
    elif n == 8:
        r = m * 0.13
        for x in xs2:
            for i in range(4):
                _dot(d, x, h * (0.13 + 0.246 * i), r, BLUE)
    else:
        r = m * 0.13
        for row, col in zip((0.17, 0.5, 0.83), (BLUE, RED, GREEN)):
            for x in xs3:
                _dot(d, x, h * row, r, col)


def _wind(d, w, h, rank):
    pad = w * 0.04
    glyph(d, WINDS[rank], (pad, h * 0.1, w - pad, h * 0.9), NAVY, weight=max(1, int(w / 35)))


def _dragon(d, w, h, rank):
    pad = w * 0.04
    if rank == 0:
        glyph(d, "中", (pad, h * 0.1, w - pad, h * 0.9), RED, weight=max(1, int(w / 30)))
    elif rank == 1:
        glyph(d, "發", (pad, h * 0.1, w - pad, h * 0.9), GREEN, weight=max(1, int(w / 40)))
    else:
        t = max(2, min(w, h) * 0.08)
        d.rectangle((w * 0.12, h * 0.1, w * 0.88, h * 0.9), outline=BLUE, width=int(t))
        d.rectangle((w * 0.12 + t * 2, h * 0.1 + t * 2, w * 0.88 - t * 2, h * 0.9 - t * 2), outline=BLUE, width=max(1, int(t * 0.6)))


def _bonus(d, w, h, rank, season):
    text = (SEASONS if season else FLOWERS)[rank]
    colors = [(GREEN, RED, GOLD, BLUE), (RED, (140, 40, 150, 255), GOLD, GREEN)]
    col = colors[0 if season else 1][rank]
    # Number in the top-left corner, the character below, a blossom at the bottom right.
    glyph(d, str(rank + 1), (w * 0.04, h * 0.02, w * 0.42, h * 0.3), RED if season else BLUE, weight=max(1, int(w / 40)))
    glyph(d, text, (w * 0.08, h * 0.3, w * 0.92, h * 0.8), col, weight=max(1, int(w / 40)))
    cx, cy, r = w * 0.74, h * 0.18, min(w, h) * 0.09
    for k in range(5):
        import math
        a = math.radians(72 * k - 90)
        px, py = cx + math.cos(a) * r, cy + math.sin(a) * r
        d.ellipse((px - r * 0.7, py - r * 0.7, px + r * 0.7, py + r * 0.7), fill=(232, 92, 120, 255) if not season else (240, 170, 40, 255))
    d.ellipse((cx - r * 0.5, cy - r * 0.5, cx + r * 0.5, cy + r * 0.5), fill=GOLD)
    d.line((w * 0.1, h * 0.9, w * 0.9, h * 0.9), fill=col, width=max(1, int(h / 30)))


def _back(d, w, h):
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=min(w, h) * 0.12, fill=(24, 120, 72, 255))
    d.rounded_rectangle((w * 0.12, h * 0.1, w * 0.88, h * 0.9), radius=min(w, h) * 0.08, outline=(120, 200, 150, 255), width=max(1, int(min(w, h) / 14)))
    cx, cy, r = w / 2, h / 2, min(w, h) * 0.18
    d.polygon([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)], fill=(120, 200, 150, 255))


def draw_face(w, h, row, col):
    """Returns an RGBA image (w, h) of the face at (row, col) of the sheet, upright; None for an
    empty cell."""
    if w <= 0 or h <= 0:
        return None
    W, H = w * SS, h * SS
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if row == 0:
        _characters(d, W, H, col)
    elif row == 1:
        _bamboo(d, W, H, col)
    elif row == 2:
        _dots(d, W, H, col)
    elif row == 3:
        if col <= 3:
            _wind(d, W, H, col)
        elif col <= 6:
            _dragon(d, W, H, col - 4)
        else:
            return None
    else:
        if col <= 3:
            _bonus(d, W, H, col, False)
        elif col <= 7:
            _bonus(d, W, H, col - 4, True)
        else:
            _back(d, W, H)
    return img.resize((w, h), Image.LANCZOS)


def face_sheet(cw, ch, rotate=0):
    """A 9 x 5 sheet of cells cw x ch with one-pixel gaps; faces turned by rotate degrees
    (counter-clockwise), drawn upright at the turned size."""
    sheet = Image.new("RGBA", (9 * cw + 8, 5 * ch + 4), (0, 0, 0, 0))
    for row in range(5):
        for col in range(9):
            if rotate in (90, 270):
                face = draw_face(ch, cw, row, col)
            else:
                face = draw_face(cw, ch, row, col)
            if face is None:
                continue
            if rotate:
                face = face.rotate(rotate, expand=True)
            sheet.alpha_composite(face, (col * (cw + 1), row * (ch + 1)))
    return sheet


# ---- bodies -----------------------------------------------------------------------------

IVORY = (246, 240, 222)
IVORY_SHADE = (214, 204, 178)
BACK = (28, 132, 84)
BACK_DARK = (14, 88, 52)
OUTLINE = (70, 60, 40)


def _vgrad(d, box, top, bottom):
    x0, y0, x1, y1 = [int(v) for v in box]
    hgt = max(1, y1 - y0)
    for y in range(y0, y1):
        t = (y - y0) / hgt
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        d.line((x0, y, x1, y), fill=c)


def body_image(view, cx, cy, edge, back_colors=(BACK, BACK_DARK), mark=False):
    """RGBA picture of the tile body of a view (cx x cy)."""
    W, H = cx * SS, cy * SS
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r = SS * 3
    ol = max(1, SS)
    back, backd = back_colors
    E = edge * SS
    kind = view // 4 if view < 20 else (3 if view == 20 else 3)
    side = view % 4 if view < 20 else (0 if view == 20 else 1)

    def slab(box, top_color, bottom_color):
        mask = Image.new("L", (W, H), 0)
        ImageDraw.Draw(mask).rounded_rectangle(box, radius=r, fill=255)
        layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        _vgrad(ImageDraw.Draw(layer), box, top_color, bottom_color)
        img.paste(layer, (0, 0), mask)

    if view < 4 and side != 3:
        # An opponent's standing tile.
        if side == 1:
            # Top player: the green back faces us, the ivory base shows below it.
            slab((0, 0, W - 1, H - 1), IVORY, IVORY_SHADE)
            slab((0, 0, W - 1, H - 1 - E - SS), back, backd)
        else:
            # Side players: the back and the ivory part seen edge-on, side by side.
            slab((0, 0, W - 1, H - 1), IVORY, IVORY_SHADE)
            split = int(W * 0.55)
            if side == 0:
                slab((0, 0, split, H - 1), back, backd)
            else:
                slab((W - 1 - split, 0, W - 1, H - 1), back, backd)
            d.line((0, E, W, E), fill=OUTLINE + (120,), width=max(1, SS // 2))
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=r, outline=OUTLINE + (255,), width=ol)
    elif view == 3:
        # The local player's standing tile: the top of the back, then the ivory face.
        top = 16 * SS if cy < 70 else 22 * SS
        slab((0, 0, W - 1, H - 1), (252, 249, 238), IVORY_SHADE)
        slab((0, 0, W - 1, int(top * 0.55)), back, backd)
        d.line((SS, int(top * 0.55), W - SS, int(top * 0.55)), fill=(255, 255, 255, 200), width=SS)
        d.line((0, H - 6 * SS, W, H - 6 * SS), fill=IVORY_SHADE + (255,), width=SS)
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=r, outline=OUTLINE + (255,), width=ol)
    else:
        # A lying tile: the top surface and, below it, the front edge (ivory over green).
        face_down = kind in (2, 3) or view >= 20
        top_box = (0, 0, W - 1, H - 1 - E)
        edge_box = (0, int(H * 0.3), W - 1, H - 1)
        slab(edge_box, IVORY_SHADE, (180, 170, 140))
        e_split = H - 1 - int(E * 0.45)
        slab((0, e_split - int(E * 0.2), W - 1, H - 1), back, backd)
        if face_down:
            slab(top_box, back, backd)
            d.rounded_rectangle((SS * 3, SS * 3, W - 1 - SS * 3, H - 1 - E - SS * 3), radius=r, outline=(90, 180, 130, 255), width=max(1, SS // 2))
        else:
            slab(top_box, (253, 250, 240), IVORY)
        d.rounded_rectangle((0, 0, W - 1, H - 1), radius=r, outline=OUTLINE + (255,), width=ol)
        d.line((SS, H - 1 - E, W - SS, H - 1 - E), fill=OUTLINE + (160,), width=max(1, SS // 2))
        if mark:
            rr = min(W, H - E) * 0.18
            cx0, cy0 = W / 2, (H - E) / 2
            d.ellipse((cx0 - rr, cy0 - rr, cx0 + rr, cy0 + rr), fill=(230, 60, 40, 255), outline=(255, 230, 160, 255), width=SS)
    return img.resize((cx, cy), Image.LANCZOS)


def body_bitmap(picture):
    """[picture | mask]: the mask is black where the tile is opaque and white where the table
    shows, grey at the soft edges (its blue channel is the weight of the background)."""
    cx, cy = picture.size
    out = Image.new("RGB", (cx * 2, cy), (0, 0, 0))
    alpha = picture.split()[3]
    rgb = Image.new("RGB", (cx, cy), (0, 0, 0))
    rgb.paste(picture.convert("RGB"), (0, 0), alpha.point(lambda a: 255 if a else 0))
    out.paste(rgb, (0, 0))
    mask = alpha.point(lambda a: 255 - a)
    out.paste(Image.merge("RGB", (mask, mask, mask)), (cx, 0))
    return out
