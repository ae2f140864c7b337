#!/usr/bin/env python3
"""Generates the default table theme into a folder (the build's bin/ folder):

  default0..default3   four table themes (felt colours), with their images in both size
                       classes: "L" files for frames below 1240 x 971, "C" files above
  tile0..tile3         four tile sets (back colours), bodies of every tile view, both classes
  Share                tile faces of every view, dice, check boxes, badges
  ACartoon             claim and win cartoon strips
  default.thm          the table layout; default0.thm..default3.thm the themes' own settings
  PEXA.ini             the theme choice ([theme] theme0..theme3), added when the file has none

  gen_theme.py OUT_DIR                      the theme
  gen_theme.py --contact-sheet OUT.png DIR  all tiles of a generated theme, every view and class

Sections in tools/gen_theme/thm.d/*.ini are appended to every theme's own .thm file, so other
parts of the program can keep their settings there.
"""
import math
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tileart  # noqa: E402
from tileart import glyph, font, SS  # noqa: E402

MAGENTA = (255, 0, 255)

# Tile views: body size (cx, cy) by class, the edge table, face sheets.
BODY = {
    "L": {0: (20, 40), 1: (26, 38), 2: (20, 42), 3: (44, 64), 4: (38, 34), 5: (28, 38), 7: (38, 56),
          8: (38, 34), 9: (28, 38), 11: (38, 56), 12: (34, 26), 13: (24, 34), 16: (38, 34), 17: (28, 38),
          20: (34, 26), 21: (24, 34)},
    "C": {0: (24, 46), 1: (30, 44), 2: (24, 48), 3: (52, 76), 4: (44, 38), 5: (32, 44), 7: (44, 66),
          8: (44, 38), 9: (32, 44), 11: (44, 66), 12: (40, 30), 13: (28, 40), 16: (44, 38), 17: (32, 44),
          20: (40, 30), 21: (28, 40)},
}
EDGE = {
    "L": [24, 6, 26, 23, 10, 9, 10, 20, 10, 9, 10, 20, 6, 9, 6, 9, 10, 12, 10, 9, 6, 9],
    "C": [28, 6, 28, 25, 10, 11, 10, 25, 10, 11, 10, 25, 12, 13, 12, 13, 10, 11, 10, 11, 12, 13],
}
# Face sheets: view -> (cell w, cell h, rotation counter-clockwise) by class. A lying tile
# (melds 4-7, discards 16-19 share the sheets of 4-7) reads upright from its owner's side, as
# at a real table: its top points away from the owner. The left player's faces are turned a
# quarter clockwise (top to the right), the top player's a half turn, the right player's a
# quarter counter-clockwise (top to the left), the local player's stand upright.
FACES = {
    "L": {3: (40, 42, 0), 4: (34, 20, 270), 5: (24, 22, 180), 6: (34, 20, 90), 7: (34, 32, 0),
          19: (24, 25, 0), 20: (30, 16, 90), 21: (20, 21, 0)},
    "C": {3: (48, 48, 0), 4: (40, 24, 270), 5: (28, 29, 180), 6: (40, 24, 90), 7: (40, 37, 0),
          19: (28, 29, 0), 20: (36, 14, 90), 21: (24, 23, 0)},
}
# The first tile's point inside a claim choice's panel (ptShowGroupFirstTile0 and 1 of the
# layout file).
SHOWGROUP_FIRST = 8
LOADED_BODIES = [0, 1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 16, 17, 20, 21]

TILE_BACKS = [((28, 132, 84), (14, 88, 52)), ((38, 96, 176), (20, 56, 120)),
              ((200, 96, 40), (150, 60, 20)), ((120, 60, 150), (80, 36, 104))]
FELTS = [((36, 110, 64), (24, 80, 46)), ((34, 84, 128), (22, 58, 94)),
         ((120, 36, 44), (86, 22, 30)), ((40, 104, 104), (24, 74, 76))]
WOOD = ((120, 72, 36), (78, 44, 20))
# The panels behind the windows' own texts (message boxes, the score table, the settings): the
# skins draw those texts in light colours, so the panels are dark lacquer with a gold rim.
DARK_PANEL = ((60, 40, 24), (36, 22, 12), (214, 168, 80))
THEME_NAMES = ["翠绿", "湛蓝", "绛红", "青碧"]
# Every seat's portrait (the layout file's avatar rectangles and the empty-seat picture): narrow
# enough to stand between the frame's edge and a side player's hand at 1024 x 743.
PORTRAIT_W, PORTRAIT_H = 48, 64


# ---- helpers ------------------------------------------------------------------------------

def ensure(path):
    os.makedirs(path, exist_ok=True)


def save_bmp(img, path):
    img.convert("RGB").save(path, "BMP")


def save_png(img, path):
    img.save(path, "PNG")


def clear_band_below(strip, band):
    """The strip with a clear band of that height under every frame (the frames keep their
    width; the window shape leaves the band out)."""
    out = Image.new("RGBA", (strip.width, strip.height + band), (0, 0, 0, 0))
    out.paste(strip, (0, 0))
    return out


def on_magenta(img):
    """RGBA picture over magenta with a hard edge (window shapes and colour-keyed copies)."""
    out = Image.new("RGB", img.size, MAGENTA)
    a = img.split()[3].point(lambda v: 255 if v >= 128 else 0)
    out.paste(img.convert("RGB"), (0, 0), a)
    return out


def ss_canvas(w, h):
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def reduce(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c[:3])


def vgrad(d, box, top, bottom):
    x0, y0, x1, y1 = [int(v) for v in box]
    hgt = max(1, y1 - y0)
    for y in range(y0, y1 + 1):
        t = (y - y0) / hgt
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        d.line((x0, y, x1, y), fill=c)


def rounded_panel(w, h, top, bottom, border, radius=10, title=None, title_color=(255, 240, 200)):
    img, d = ss_canvas(w, h)
    W, H = w * SS, h * SS
    mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, W - 1, H - 1), radius=radius * SS, fill=255)
    layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    vgrad(ImageDraw.Draw(layer), (0, 0, W, H), top, bottom)
    img.paste(layer, (0, 0), mask)
    d.rounded_rectangle((SS, SS, W - 1 - SS, H - 1 - SS), radius=radius * SS, outline=border + (255,), width=2 * SS)
    d.rounded_rectangle((4 * SS, 4 * SS, W - 1 - 4 * SS, H - 1 - 4 * SS), radius=(radius - 2) * SS,
                        outline=shade(border, 1.35) + (160,), width=SS)
    if title:
        glyph(d, title, (12 * SS, 6 * SS, W - 12 * SS, 30 * SS), title_color + (255,))
    return reduce(img, w, h)


def rule_pane(w, h, big):
    """The rule pane shown before a hand: a title and one label per line; the table view writes
    the game's values beside the labels (from x 161, lines 22 apart from y 78; 192 and 104 in
    the large layout) and puts the ready button on the pane's lower part."""
    img = rounded_panel(w, h, (252, 244, 220), (232, 214, 176), (150, 100, 40), 14, "本桌规则", (120, 40, 20))
    vx, top = (192, 104) if big else (161, 78)
    f = font(15 if big else 13)
    bands = Image.new("RGBA", img.size, (0, 0, 0, 0))
    bd = ImageDraw.Draw(bands)
    for k in range(1, 5):
        y = top + k * 22 - 10
        bd.rounded_rectangle((20, y - 3, w - 21, y + 19), radius=4, fill=(150, 100, 40, 34 if k % 2 else 16))
    img.alpha_composite(bands)
    d = ImageDraw.Draw(img)
    for k, label in enumerate(("底注封顶：", "报听：", "起和番数：", "和牌方式："), 1):
        y = top + k * 22 - 10
        tw = d.textlength(label, font=f)
        d.text((vx - 8 - tw, y), label, font=f, fill=(120, 60, 20))
    d.text((24, top + 5 * 22 - 4), "点击“开始”准备新的一局", font=f, fill=(150, 100, 60))
    return img


def button_slot(w, h):
    """An empty place of a button on the felt: a faint sunken rounded slot."""
    img, d = ss_canvas(w, h)
    W, H = w * SS, h * SS
    d.rounded_rectangle((SS, SS, W - SS, H - SS), radius=H * 0.3, fill=(0, 0, 0, 46),
                        outline=(0, 0, 0, 70), width=SS)
    d.arc((SS, H * 0.4, W - SS, H - SS), 20, 160, fill=(255, 255, 255, 30), width=SS)
    return reduce(img, w, h)


def offer_button_frames(w, h, label, base):
    """The five frames of the table's offer buttons (start, pass, win, ready) in the order the
    frame maps its states to: normal and its glow (the two alternate), hover, pressed,
    disabled."""
    four = button_frames(w, h, label, 4, base=base)  # normal, light, pressed, grey
    strip = Image.new("RGBA", (w * 5, h), (0, 0, 0, 0))
    for dst, src in enumerate((0, 1, 1, 2, 3)):
        strip.alpha_composite(four.crop((src * w, 0, src * w + w, h)), (dst * w, 0))
    return strip


def result_panel(w, h, big):
    """The result window: a dark lacquer panel, so that the window's white, gold and skin-colour
    texts read well; the heads of the players' table over its four columns (the window draws
    the cells from x 20: name 116, outcome 102, number 116, score 118 wide; in the large class
    136, 116, 116 and 122), a band behind each player row and rules around the table."""
    img = rounded_panel(w, h, (62, 40, 26), (30, 18, 12), (214, 168, 80), 16, "本局结果", (255, 222, 130))
    bands = Image.new("RGBA", img.size, (0, 0, 0, 0))
    bd = ImageDraw.Draw(bands)
    for i in range(4):  # the players' rows (y 230, 24 apart; 19 high)
        y = 228 + i * 24
        bd.rounded_rectangle((16, y, w - 17, y + 21), radius=4, fill=(255, 236, 190, 30) if i % 2 == 0 else (0, 0, 0, 50))
    img.alpha_composite(bands)
    d = ImageDraw.Draw(img)
    d.line((24, 324, w - 25, 324), fill=(214, 168, 80, 200), width=1)
    d.line((24, 224, w - 25, 224), fill=(214, 168, 80, 200), width=1)
    widths = (136, 116, 116, 122) if big else (116, 102, 116, 118)
    f = font(14)
    x = 20
    for cw, head in zip(widths, ("玩家", "胜负", "番数", "得分")):
        box = d.textbbox((0, 0), head, font=f)
        d.text((x + (cw - (box[2] - box[0])) // 2 - box[0], 204 - box[1]), head, font=f, fill=(255, 222, 130, 255))
        x += cw
    return img


def result_banner(w, h):
    """The band under the result window's title: a gold-rimmed strip with a row of blossoms."""
    img = rounded_panel(w, h, (90, 30, 24), (56, 16, 12), (214, 168, 80), 8)
    img.alpha_composite(blossom(120, 56, seed=5), (8, 2))
    img.alpha_composite(blossom(120, 56, seed=9, flip=True), (w - 128, 2))
    d = ImageDraw.Draw(img)
    f = font(20)
    text = "恭喜发财"
    box = d.textbbox((0, 0), text, font=f)
    d.text(((w - (box[2] - box[0])) // 2 - box[0], (h - (box[3] - box[1])) // 2 - box[1]), text, font=f,
           fill=(255, 222, 130, 255))
    return img


def button_frames(w, h, label, frames=4, base=(196, 58, 40), text=(255, 244, 214), shape="round", icon=None):
    """A strip of frames: normal, hover, pressed, disabled (then repeats with a second look)."""
    strip = Image.new("RGBA", (w * frames, h), (0, 0, 0, 0))
    looks = [(1.0, 0), (1.25, 0), (0.78, 1), ("grey", 0)]
    for f in range(frames):
        k, off = looks[f % 4]
        alt = (f // 4) % 2 == 1
        img, d = ss_canvas(w, h)
        W, H = w * SS, h * SS
        col = base if not alt else (60, 120, 190)
        if k == "grey":
            top, bot = (170, 170, 170), (120, 120, 120)
            tcol = (225, 225, 225)
        else:
            top, bot = shade(col, k * 1.18), shade(col, k * 0.78)
            tcol = text
        o = off * SS
        if shape == "round":
            mask = Image.new("L", (W, H), 0)
            ImageDraw.Draw(mask).rounded_rectangle((o, o, W - 1, H - 1), radius=H * 0.32, fill=255)
        else:
            mask = Image.new("L", (W, H), 0)
            ImageDraw.Draw(mask).ellipse((o, o, W - 1, H - 1), fill=255)
        layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        vgrad(ImageDraw.Draw(layer), (0, 0, W, H), top, bot)
        img.paste(layer, (0, 0), mask)
        if shape == "round":
            d.rounded_rectangle((o, o, W - 1, H - 1), radius=H * 0.32, outline=shade(col, 0.5) + (255,), width=SS)
            d.line((H * 0.3 + o, 2 * SS + o, W - H * 0.3, 2 * SS + o), fill=(255, 255, 255, 110), width=SS)
        else:
            d.ellipse((o, o, W - 1, H - 1), outline=shade(col, 0.5) + (255,), width=SS)
        if icon:
            icon(d, W, H, o, tcol + (255,), alt)
        elif label:
            glyph(d, label, (W * 0.12 + o, H * 0.16 + o, W * 0.88 + o, H * 0.84 + o), tcol + (255,),
                  weight=max(1, SS // 2))
        strip.alpha_composite(reduce(img, w, h), (f * w, 0))
    return strip


# ---- icons for the caption buttons ---------------------------------------------------------

def icon_min(d, W, H, o, c, alt):
    d.rectangle((W * 0.28 + o, H * 0.62 + o, W * 0.72 + o, H * 0.72 + o), fill=c)


def icon_max(d, W, H, o, c, alt):
    if not alt:
        d.rectangle((W * 0.28 + o, H * 0.28 + o, W * 0.72 + o, H * 0.72 + o), outline=c, width=SS * 2)
    else:
        d.rectangle((W * 0.36 + o, H * 0.24 + o, W * 0.76 + o, H * 0.6 + o), outline=c, width=SS * 2)
        d.rectangle((W * 0.24 + o, H * 0.4 + o, W * 0.62 + o, H * 0.76 + o), outline=c, width=SS * 2)


def icon_close(d, W, H, o, c, alt):
    d.line((W * 0.3 + o, H * 0.3 + o, W * 0.7 + o, H * 0.7 + o), fill=c, width=SS * 3)
    d.line((W * 0.7 + o, H * 0.3 + o, W * 0.3 + o, H * 0.7 + o), fill=c, width=SS * 3)


def icon_text(ch):
    def f(d, W, H, o, c, alt):
        glyph(d, ch, (W * 0.16 + o, H * 0.14 + o, W * 0.84 + o, H * 0.86 + o), c)
    return f


def icon_watch(d, W, H, o, c, alt):
    cx, cy = W / 2 + o, H / 2 + o
    d.ellipse((cx - W * 0.32, cy - H * 0.2, cx + W * 0.32, cy + H * 0.2), outline=c, width=SS * 2)
    d.ellipse((cx - W * 0.1, cy - H * 0.1, cx + W * 0.1, cy + H * 0.1), fill=c)
    if alt:
        d.line((W * 0.2 + o, H * 0.8 + o, W * 0.8 + o, H * 0.2 + o), fill=(255, 80, 80, 255), width=SS * 2)


def icon_camera(d, W, H, o, c, alt):
    d.rounded_rectangle((W * 0.2 + o, H * 0.34 + o, W * 0.8 + o, H * 0.74 + o), radius=SS * 2, outline=c, width=SS * 2)
    d.ellipse((W * 0.4 + o, H * 0.42 + o, W * 0.6 + o, H * 0.66 + o), outline=c, width=SS * 2)
    d.rectangle((W * 0.38 + o, H * 0.26 + o, W * 0.56 + o, H * 0.34 + o), fill=c)


def icon_note(d, W, H, o, c, alt):
    d.ellipse((W * 0.26 + o, H * 0.56 + o, W * 0.46 + o, H * 0.74 + o), fill=c)
    d.line((W * 0.45 + o, H * 0.64 + o, W * 0.45 + o, H * 0.24 + o), fill=c, width=SS * 2)
    d.line((W * 0.45 + o, H * 0.24 + o, W * 0.7 + o, H * 0.34 + o), fill=c, width=SS * 2)


# ---- the table background -------------------------------------------------------------------

def felt_tile(size, felt, seed):
    rnd = random.Random(seed)
    img = Image.new("RGB", (size, size), felt[0])
    px = img.load()
    for y in range(size):
        for x in range(size):
            n = rnd.randint(-9, 9)
            px[x, y] = tuple(max(0, min(255, c + n)) for c in felt[0])
    return img.filter(ImageFilter.GaussianBlur(0.6))


def wood_strip(w, h, vertical, seed):
    rnd = random.Random(seed)
    img = Image.new("RGB", (w, h), WOOD[0])
    d = ImageDraw.Draw(img)
    n = w if vertical else h
    for i in range(n):
        t = i / max(1, n - 1)
        base = 0.75 + 0.35 * math.sin(t * math.pi)
        c = shade(WOOD[0], base)
        if vertical:
            d.line((i, 0, i, h), fill=c)
        else:
            d.line((0, i, w, i), fill=c)
    for _ in range(max(2, (h if vertical else w) // 6)):
        if vertical:
            y = rnd.randint(0, h - 1)
            d.line((0, y, w, y + rnd.randint(-1, 1)), fill=shade(WOOD[1], 1.1))
        else:
            x = rnd.randint(0, w - 1)
            d.line((x, 0, x + rnd.randint(-1, 1), h), fill=shade(WOOD[1], 1.1))
    return img


def caption_strip(w, h, felt):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    vgrad(d, (0, 0, w, h - 4), (110, 30, 26), (70, 16, 14))
    vgrad(d, (0, h - 4, w, h), shade(WOOD[0], 1.1), WOOD[1])
    d.line((0, h - 5, w, h - 5), fill=(214, 168, 80))
    return img


def make_panes(out, felt, idx, cls):
    T, Lw, Rw, Bh = 30, 10, 10, 12
    top = caption_strip(64, T, felt)
    c0 = caption_strip(110, T, felt)
    d = ImageDraw.Draw(c0)
    # A small emblem: a tile with a red centre.
    d.rounded_rectangle((8, 4, 26, T - 8), radius=3, fill=(246, 240, 222), outline=(60, 50, 30))
    d.text((10, 2), "中", font=font(16), fill=(196, 22, 28))
    c3 = caption_strip(110, T, felt)
    panes = {
        0: c0, 3: c3, 5: top,
        1: wood_strip(Lw, Bh, False, 11 + idx), 2: wood_strip(Rw, Bh, False, 12 + idx),
        4: wood_strip(Lw, 64, True, 13 + idx), 7: wood_strip(Rw, 64, True, 14 + idx),
        6: wood_strip(64, Bh, False, 15 + idx),
        8: felt_tile(128, felt, 100 + idx),
    }
    for k, img in panes.items():
        save_bmp(img, os.path.join(out, "LGamePane%d.bmp" % k))


def vignette(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    px = img.load()
    for y in range(h):
        for x in range(w):
            dx, dy = (x - w / 2) / (w / 2), (y - h / 2) / (h / 2)
            r = math.sqrt(dx * dx + dy * dy)
            if r < 0.55:
                px[x, y] = (255, 255, 230, int(28 * (1 - r / 0.55)))
            else:
                px[x, y] = (0, 0, 0, int(min(120, (r - 0.55) * 150)))
    return img


def blossom(w, h, color=(236, 120, 150), branch=(90, 56, 40), alpha=170, seed=1, flip=False):
    rnd = random.Random(seed)
    img, d = ss_canvas(w, h)
    W, H = w * SS, h * SS
    pts = [(W * 0.02, H * 0.98)]
    x, y = pts[0]
    for i in range(6):
        x += W * 0.16
        y -= H * (0.08 + rnd.random() * 0.12)
        pts.append((x, y))
    # Every twig and blossom lies inside the picture: one reaching past its edge would show
    # cut flat where the table draws the picture.
    r = min(W, H) * 0.06
    edge = r * 1.4 + SS * 2
    pts = pts[:1] + [(min(max(x, edge), W - edge), min(max(y, edge), H - edge)) for (x, y) in pts[1:]]
    d.line(pts, fill=branch + (alpha,), width=SS * 3, joint="curve")
    for (px, py) in pts[1:]:
        for _ in range(2):
            cx, cy = px + rnd.uniform(-W * 0.05, W * 0.05), py + rnd.uniform(-H * 0.08, H * 0.02)
            cx, cy = min(max(cx, edge), W - edge), min(max(cy, edge), H - edge)
            for k in range(5):
                a = math.radians(72 * k)
                qx, qy = cx + math.cos(a) * r * 0.8, cy + math.sin(a) * r * 0.8
                d.ellipse((qx - r * 0.6, qy - r * 0.6, qx + r * 0.6, qy + r * 0.6), fill=color + (alpha,))
            d.ellipse((cx - r * 0.3, cy - r * 0.3, cx + r * 0.3, cy + r * 0.3), fill=(250, 220, 90, alpha))
    img = reduce(img, w, h)
    return img.transpose(Image.FLIP_LEFT_RIGHT) if flip else img


# ---- theme folder ----------------------------------------------------------------------------

def text_png(w, h, text, color, bg=None):
    img, d = ss_canvas(w, h)
    if bg:
        d.rounded_rectangle((0, 0, w * SS - 1, h * SS - 1), radius=h * SS * 0.3, fill=bg)
    glyph(d, text, (w * SS * 0.06, h * SS * 0.1, w * SS * 0.94, h * SS * 0.9), color, weight=SS // 2)
    return reduce(img, w, h)


def cartoon_strip(frames, fw, fh, text, color):
    strip = Image.new("RGBA", (frames * fw, fh), (0, 0, 0, 0))
    for f in range(frames):
        t = (f + 1) / frames
        img, d = ss_canvas(fw, fh)
        W, H = fw * SS, fh * SS
        r = min(W, H) * (0.2 + 0.3 * min(1, t * 1.6))
        # Fades out over the last quarter to nothing: a win's cartoon stays on its last frame
        # until the next hand, over the winner's hand.
        a = int(255 * (1 - max(0, t - 0.75) * 4))
        cx, cy = W / 2, H / 2
        for k in range(12):
            ang = math.radians(30 * k + f * 7)
            d.line((cx, cy, cx + math.cos(ang) * r * 1.15, cy + math.sin(ang) * r * 1.15), fill=(255, 220, 90, a // 2), width=SS * 2)
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=color + (int(a * 0.9),), outline=(255, 236, 160, a), width=SS * 2)
        glyph(d, text, (cx - r * 0.75, cy - r * 0.75, cx + r * 0.75, cy + r * 0.75), (255, 250, 230, a), weight=SS)
        strip.alpha_composite(reduce(img, fw, fh), (f * fw, 0))
    return strip


def award_gifs(out, name, color, frames=8):
    """The award animation plays over a seat's portrait, at its corner and of its size: a
    glowing rim with sparks running round it, clear inside so that the portrait shows."""
    w, h = PORTRAIT_W, PORTRAIT_H
    pics, alphas = [], []
    for f in range(frames):
        t = (f + 1) / frames
        img, d = ss_canvas(w, h)
        W, H = w * SS, h * SS
        glow = shade(color, 0.6 + 0.8 * t) if t < 1 else (255, 220, 120)
        d.rounded_rectangle((SS, SS, W - SS - 1, H - SS - 1), radius=SS * 8,
                            outline=glow + (255,), width=SS * 3)
        # Sparks along the rim, a step further each frame.
        perimeter = 2 * (W + H)
        for k in range(6):
            at = (k / 6 + f / (frames * 6)) * perimeter
            # Clear of the rounded corners, which stay the table's.
            along = lambda v, n: min(max(v, 8 * SS), n - 8 * SS)
            if at < W:
                x, y = along(at, W), 2.5 * SS
            elif at < W + H:
                x, y = W - 2.5 * SS, along(at - W, H)
            elif at < 2 * W + H:
                x, y = along(W - (at - W - H), W), H - 2.5 * SS
            else:
                x, y = 2.5 * SS, along(H - (at - 2 * W - H), H)
            r = SS * (2 + (k + f) % 2)
            d.polygon([(x, y - 2 * r), (x + r / 2, y - r / 2), (x + 2 * r, y), (x + r / 2, y + r / 2),
                       (x, y + 2 * r), (x - r / 2, y + r / 2), (x - 2 * r, y), (x - r / 2, y - r / 2)],
                      fill=(255, 246, 190, 255))
        small = reduce(img, w, h)
        pic = Image.new("RGB", (w, h), (0, 0, 0))
        pic.paste(small.convert("RGB"), (0, 0), small.split()[3])
        pics.append(pic.convert("P", palette=Image.ADAPTIVE, colors=255))
        al = small.split()[3]
        alphas.append(Image.merge("RGB", (al, al, al)).convert("P", palette=Image.ADAPTIVE, colors=64))
    pics[0].save(os.path.join(out, "L%s.gif" % name), save_all=True, append_images=pics[1:], duration=100, loop=0, disposal=1)
    alphas[0].save(os.path.join(out, "L%s_a.gif" % name), save_all=True, append_images=alphas[1:], duration=100, loop=0, disposal=1)


def strip_bmp(strip, path, magenta=True):
    save_bmp(on_magenta(strip) if magenta else strip, path)



def scrollbar_picture(s):
    """The scroll-bar skin: square cells of the bar's thickness s, 8 columns (vertical bar:
    up arrow, down arrow, thumb, track; horizontal bar: left arrow, right arrow, thumb, track)
    by 3 rows (normal, under the mouse, pressed)."""
    img = Image.new("RGB", (8 * s, 3 * s), (200, 180, 140))
    d = ImageDraw.Draw(img)
    shades = ((180, 130, 60), (210, 160, 80), (140, 95, 35))
    for row in range(3):
        y = row * s
        for col in range(8):
            x = col * s
            kind = col % 4
            if kind == 3:  # track
                d.rectangle((x, y, x + s - 1, y + s - 1), fill=(96, 70, 40))
                d.line((x + s // 2, y, x + s // 2, y + s - 1) if col == 3 else (x, y + s // 2, x + s - 1, y + s // 2), fill=(70, 50, 28))
                continue
            d.rectangle((x, y, x + s - 1, y + s - 1), fill=shades[row], outline=(90, 60, 20))
            m, c = s // 4, s // 2
            if kind == 2:  # thumb: grip lines across its middle
                for k in (-3, 0, 3):
                    if col == 2:
                        d.line((x + m, y + c + k, x + s - 1 - m, y + c + k), fill=(90, 60, 20))
                    else:
                        d.line((x + c + k, y + m, x + c + k, y + s - 1 - m), fill=(90, 60, 20))
                continue
            first = kind == 0
            if col < 4:  # vertical bar: up / down
                tri = [(x + m, y + s - 1 - m - 1), (x + s - 1 - m, y + s - 1 - m - 1), (x + c, y + m + 1)] if first else \
                      [(x + m, y + m + 1), (x + s - 1 - m, y + m + 1), (x + c, y + s - 1 - m - 1)]
            else:  # horizontal bar: left / right
                tri = [(x + s - 1 - m - 1, y + m), (x + s - 1 - m - 1, y + s - 1 - m), (x + m + 1, y + c)] if first else \
                      [(x + m + 1, y + m), (x + m + 1, y + s - 1 - m), (x + s - 1 - m - 1, y + c)]
            d.polygon(tri, fill=(255, 236, 190))
    return img

def make_theme(out, idx):
    felt = FELTS[idx]
    ensure(out)
    make_panes(out, felt, idx, "L")
    for cls in ("L", "C"):
        big = cls == "C"
        k = 1.15 if big else 1.0

        def P(name, img):
            save_png(img, os.path.join(out, cls + name))

        def Bm(name, img, magenta=True):
            strip_bmp(img, os.path.join(out, cls + name), magenta)

        # Size-class images.
        mw, mh = (440, 340) if big else (380, 290)
        P("minihelp.png", rule_pane(mw, mh, big))
        # How the hand ended: the banker's first-turn win, a first-turn self-drawn win, any
        # other win, and a hand without a winner.
        for i, (txt, col) in enumerate((("天和", (200, 40, 30)), ("地和", (200, 120, 20)), ("和牌", (200, 40, 30)), ("流局", (60, 90, 160)))):
            P("ResultText%d.png" % i, text_png(int(96 * k), int(40 * k), txt, (255, 240, 200, 255), col + (255,)))
        bw, bh = (76, 36) if big else (64, 30)
        # The table keeps the places of the pass, win and ready buttons: empty, sunken slots
        # in the felt, without a label, so that nothing looks pressable until the button
        # itself comes up over its slot with an offer.
        for i in range(3):
            P("CtrlButton%d.png" % i, button_slot(bw, bh))
        back = Image.new("RGBA", (bw + 20, bh + 20), (0, 0, 0, 0))
        ImageDraw.Draw(back).rounded_rectangle((6, 6, bw + 13, bh + 13), radius=10, outline=(0, 0, 0, 60), width=2)
        P("CtrlButBack.png", back)
        for i in range(4):
            # One picture per seat wind, all of one size: the layout sizes each seat's wind
            # panel by its seat's picture and the seat draws the picture of its wind there, so
            # any wind fits any seat. A small square badge, the wind's character on red.
            side = 34 if big else 30
            tr = rounded_panel(side, side, (30, 30, 30), (10, 10, 10), (140, 120, 70), 6)
            tr.alpha_composite(text_png(side - 6, side - 6, "東南西北"[i], (255, 236, 190, 255), (150, 40, 30, 255)), (3, 3))
            P("Trend%d.png" % i, tr)
        # The claim choice's panel holds its kind icon and its meld's three tiles: the first
        # tile lies (first-tile point + 50 - 22 S, first-tile point + 7 - 3 S at most) into
        # the panel, S = 1 in the small class, the tiles side by side at the size of the
        # choice's tiles (view 19, whose body is view 17's). Choices stand side by side and
        # over the hand row: a tile outside its panel would lie under the next choice or on
        # the hand.
        tw, th = BODY[cls][17]
        small = 0 if big else 1
        P("showgroup.png", button_frames(SHOWGROUP_FIRST + 50 - 22 * small + 3 * tw + 8,
                                         SHOWGROUP_FIRST + 7 - 3 * small + th + 6, None, 1,
                                         base=(230, 210, 150)))
        P("calltip.png", rounded_panel(int(260 * k), int(90 * k), (58, 40, 28), (30, 20, 14), (214, 168, 80), 10))
        sh = Image.new("RGBA", (int(56 * k), int(30 * k)), (0, 0, 0, 0))
        ImageDraw.Draw(sh).rounded_rectangle((0, 0, sh.size[0] - 1, sh.size[1] - 1), radius=10, fill=(0, 0, 0, 80))
        P("discardtileshadow.png", sh)
        Bm("discardtileshadow.bmp", sh, magenta=True)
        # The clock: five cells (four views and the sandglass).
        cw = int(136 * k)
        tb = Image.new("RGBA", (cw * 5, cw), (0, 0, 0, 0))
        for c in range(5):
            img, dd = ss_canvas(cw, cw)
            W = cw * SS
            # A compass-like dial: golden rim, dark face, the four winds' ticks, and a
            # bright wedge pointing at the seat whose turn it is (cell 4: the sandglass).
            dd.ellipse((10 * SS, 10 * SS, W - 10 * SS, W - 10 * SS), fill=(214, 168, 80, 255))
            # The face is opaque: the sandglass frames are composed over it and copied plainly.
            dd.ellipse((14 * SS, 14 * SS, W - 14 * SS, W - 14 * SS), fill=(36, 28, 20, 255))
            dd.ellipse((30 * SS, 30 * SS, W - 30 * SS, W - 30 * SS), outline=(120, 96, 56, 255), width=SS * 2)
            for tick in range(4):  # (not k: the size factor is used after this loop)
                a = math.radians(90 * tick)
                x0, y0 = W / 2 + math.cos(a) * W * 0.3, W / 2 + math.sin(a) * W * 0.3
                x1, y1 = W / 2 + math.cos(a) * W * 0.38, W / 2 + math.sin(a) * W * 0.38
                dd.line((x0, y0, x1, y1), fill=(214, 168, 80, 255), width=SS * 3)
            if c < 4:
                ang = [180, 270, 0, 90][c]
                a = math.radians(ang)
                tip = (W / 2 + math.cos(a) * W * 0.45, W / 2 + math.sin(a) * W * 0.45)
                side = math.radians(ang + 90)
                base = (W / 2 + math.cos(a) * W * 0.3, W / 2 + math.sin(a) * W * 0.3)
                half = W * 0.07
                dd.polygon([tip, (base[0] + math.cos(side) * half, base[1] + math.sin(side) * half),
                            (base[0] - math.cos(side) * half, base[1] - math.sin(side) * half)],
                           fill=(240, 80, 50, 255))
            tb.alpha_composite(reduce(img, cw, cw), (c * cw, 0))
        P("timerBack.png", tb)
        # The claim choice's kind icon: five square cells (chow, pong, kong, wind set, other),
        # drawn at the choice's left edge, inside its background.
        ic = int(20 * k)
        icons = Image.new("RGBA", (ic * 5, ic), (0, 0, 0, 0))
        for i, (txt, col) in enumerate((("吃", (60, 130, 70)), ("碰", (60, 110, 170)), ("杠", (190, 60, 40)),
                                        ("风", (130, 80, 160)), ("杠", (190, 60, 40)))):
            icons.alpha_composite(text_png(ic, ic, txt, (255, 248, 225, 255), col + (255,)), (i * ic, 0))
        P("showgroup1.png", icons)
        dw, dh = int(24 * k), int(34 * k)
        tn = Image.new("RGBA", (dw * 10, dh), (0, 0, 0, 0))
        for i in range(10):
            tn.alpha_composite(text_png(dw, dh, str(i), (255, 230, 120, 255)), (i * dw, 0))
        P("timernumber.png", tn)
        for n, txt in ((1, "过"), (2, "和"), (3, "听")):
            frames = 10 if n == 3 else 5
            base = (200, 60, 40) if n != 1 else (60, 110, 170)
            strip = offer_button_frames(bw, bh, txt, base)
            if frames == 10:  # the ready declaration's second look, while its mode is on
                two = Image.new("RGBA", (bw * 10, bh), (0, 0, 0, 0))
                two.alpha_composite(strip, (0, 0))
                two.alpha_composite(offer_button_frames(bw, bh, txt, (210, 150, 30)), (bw * 5, 0))
                strip = two
            P("mainbutton%d.png" % n, strip)
        for n in range(4, 16):
            Bm("mainbutton%d.bmp" % n, main_button_bitmap(n, big))
        # The sandglass frames are copied plainly onto the clock's cell 4, centred one pixel
        # right and down: each frame carries that part of the cell's face behind it.
        sg = int(60 * k)
        at = (cw - sg) // 2 + 1
        Bm("timer3.bmp", sandglass(sg, tb.crop((4 * cw + at, at, 4 * cw + at + sg, at + sg))), magenta=False)
        for i in range(2):
            Bm("showgroup%d.bmp" % i, button_frames(int(110 * k), int(44 * k), None, 4, base=(230, 210, 150) if i == 0 else (200, 160, 80)))
        rw, rh = (620, 520) if big else (560, 470)
        res = result_panel(rw, rh, big)
        Bm("ResultWnd.bmp", res)

    # Images of one size only ("L").
    def P(name, img):
        save_png(img, os.path.join(out, "L" + name))

    def Bm(name, img, magenta=True):
        strip_bmp(img, os.path.join(out, "L" + name), magenta)

    Bm("notactivatetitle.bmp", inactive_title())
    help_bmp = rounded_panel(380, 290, (252, 244, 220), (232, 214, 176), (150, 100, 40), 14, "游戏规则", (120, 40, 20))
    Bm("minihelp.BMP", help_bmp)
    cd = Image.new("RGBA", (80, 40), (0, 0, 0, 0))
    for f in range(2):
        cd.alpha_composite(text_png(40, 40, "坐", (255, 255, 255, 255), ((200, 60, 40) if f else (60, 120, 190)) + (255,)), (f * 40, 0))
    P("CartoonDown.png", cd)
    div = Image.new("RGBA", (32, 8), (0, 0, 0, 0))
    dd = ImageDraw.Draw(div)
    vgrad(dd, (0, 0, 32, 8), shade(WOOD[0], 1.2), WOOD[1])
    dd.line((0, 0, 32, 0), fill=(214, 168, 80, 255))
    P("BackDivide.png", div)
    for i, txt in enumerate(("国标麻将", "四川麻将", "广东麻将", "台湾麻将")):
        P("MajongLogo%d.png" % i, text_png(120, 36, txt, (255, 236, 170, 255), (120, 30, 20, 200)))
    P("autoflag.png", text_png(40, 24, "托管", (255, 255, 255, 255), (200, 60, 40, 255)))
    P("AvatarBack.png", seat_panel(PORTRAIT_W, PORTRAIT_H))
    P("sencond.png", vignette(160, 120))
    P("meihua.png", blossom(180, 120, seed=3 + idx))
    P("TailEnd.png", text_png(40, 20, "尾", (255, 240, 200, 255), (120, 30, 20, 220)))
    P("meihuaUp.png", blossom(140, 90, seed=7 + idx, flip=True))
    P("leaf.png", blossom(120, 80, color=(90, 170, 90), seed=11 + idx))
    sq = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    sd = ImageDraw.Draw(sq)
    sd.polygon([(47, 0), (47, 47), (0, 47)], fill=(214, 168, 80, 120))
    P("Square.png", sq)
    P("SelectMutil.png", text_png(60, 24, "多选", (255, 255, 255, 255), (60, 120, 190, 255)))
    save_png(offer_button_frames(100, 40, "开始", (200, 60, 40)), os.path.join(out, "Lmainbutton0.png"))
    strip_bmp(button_frames(100, 40, "开始", 4, base=(200, 60, 40)), os.path.join(out, "mainbutton0.bmp"))
    rwb = Image.new("RGBA", (12 * 30, 29), (0, 0, 0, 0))
    for c, txt in enumerate("東南西北圈局一二三四五六"):
        rwb.alpha_composite(text_png(30, 29, txt, (255, 240, 200, 255), (150, 40, 30, 255)), (c * 30, 0))
    save_bmp(picture_and_mask(rwb), os.path.join(out, "LRoundWind.bmp"))
    panel = rounded_panel(190, 48, (70, 24, 20), (40, 12, 10), (214, 168, 80), 10)
    ImageDraw.Draw(panel).text((8, 14), "风", font=font(18), fill=(255, 230, 160))
    save_bmp(picture_and_mask(panel), os.path.join(out, "LRoundWindBack.bmp"))
    for i, txt in enumerate(("托", "离", "断", "听")):
        icon = text_png(18, 18, txt, (255, 255, 255, 255), [(200, 120, 20), (120, 120, 120), (160, 40, 40), (40, 140, 80)][i] + (255,))
        save_bmp(picture_and_mask(icon, white_shows=True), os.path.join(out, "LPlayerState%d.bmp" % i))
    # The skin chooser (112 x 137): two tabs along its top (the chooser writes their labels;
    # the open tab is the disabled one, so its frame is the bright one), then four felt
    # swatches in two rows at (12, 40), (64, 40), (12, 83), (64, 83) or four tile-back bands
    # at (12, 40), (12, 62), (12, 84), (12, 106). Each picture is a strip of four frames:
    # normal, under the mouse, pressed, and the style in use (a disabled button).
    Bm("SkinCtrl.bmp", tab_frames(40, 20), magenta=False)
    Bm("SkinstyleBack.bmp", rounded_panel(112, 137, (70, 50, 30), (40, 28, 16), (214, 168, 80), 10))
    for n in range(4):
        save_bmp(style_frames(42, 38, lambda d, w, h, n=n: felt_swatch(d, w, h, n)), os.path.join(out, "LStyleBack%d.bmp" % n))
        save_bmp(style_frames(88, 20, lambda d, w, h, n=n: tile_band(d, w, h, n)), os.path.join(out, "LStyleTile%d.bmp" % n))
    fl = blossom(16, 16, seed=21)
    fl = text_png(16, 16, "花", (255, 255, 255, 255), (220, 70, 110, 255))
    save_bmp(picture_and_mask(fl), os.path.join(out, "LFlower.bmp"))
    for name, txt in (("ExitTrusttip.bmp", "取消托管"), ("leaveTip.bmp", "玩家离开"), ("normaltip.bmp", "请出牌")):
        Bm(name, rounded_panel(120, 40, (255, 250, 230), (236, 222, 186), (160, 120, 60), 10, txt, (120, 40, 20)))
    Bm("calltip.bmp", rounded_panel(260, 90, (58, 40, 28), (30, 20, 14), (214, 168, 80), 10))
    Bm("ResultWndBtnStart.bmp", button_frames(90, 32, "开始", 4))
    # The result window's countdown digits, drawn keyed: magenta around crisp (unblended) glyphs.
    tnb = Image.new("RGB", (130, 23), MAGENTA)
    td = ImageDraw.Draw(tnb)
    td.fontmode = "1"
    for i in range(10):
        td.text((i * 13 + 2, 1), str(i), font=font(18), fill=(255, 220, 120))
    save_bmp(tnb, os.path.join(out, "Ltimernumber.bmp"))
    # The result window's banner (466 x 59, under the title).
    Bm("ResultDefault.bmp", result_banner(466, 59))
    # The score window: the table from (20, 60), a label cell of 115 and four columns of 91 with
    # the scroll bar at 475-492 from the table's left edge, so 540 wide.
    Bm("ScoreWnd.bmp", rounded_panel(540, 300, *DARK_PANEL, 16, "积分"))
    # In the hand row while no hand is picked: what a click on a row shows.
    Bm("ScoreDefault.bmp", rounded_panel(300, 40, (76, 52, 32), (56, 36, 20), (150, 110, 50), 10, "点选一局，看这局的和牌", (236, 210, 160)))
    # One picture for every skinned scroll bar, whose thickness is 17 (the score window's bar;
    # the phrase chooser's bar in the layout file below is as thick).
    save_bmp(scrollbar_picture(17), os.path.join(out, "LScrollbar.bmp"))
    # The score window's OK button stands centred 2 pixels above the window's bottom edge:
    # its frames carry a clear band below the button, so that the button sits inside the
    # panel's rim instead of over it.
    Bm("OKBtn.bmp", clear_band_below(button_frames(80, 30, "确定", 4), 10))
    # The phrase chooser: the window picture is laid over the list last, so its list area
    # (rcInnerWnd of [lThemeSoundWnd]) is magenta and the lines show through it. A line is 52
    # high: its text stands in the band 20 below its top to 20 above its bottom; the picture
    # under the pointer marks the line at rcSelect, left of the text.
    panel = rounded_panel(220, 306, (60, 40, 24), (36, 22, 12), (214, 168, 80), 12, "音效主题")
    ImageDraw.Draw(panel).rectangle((8, 36, 199, 243), fill=(0, 0, 0, 0))
    Bm("ThemeSoundWnd.bmp", panel)
    for i in range(2):
        line = Image.new("RGBA", (200, 52), (58, 40, 26, 255) if i == 0 else (74, 52, 32, 255))
        ImageDraw.Draw(line).line((0, 51, 199, 51), fill=(150, 112, 56, 255))
        Bm("ThemeSoundLine%02d.bmp" % (i + 1), line, magenta=False)
    sel = Image.new("RGBA", (20, 20), (120, 40, 28, 255))
    sd = ImageDraw.Draw(sel)
    sd.rectangle((0, 0, 19, 19), outline=(214, 168, 80, 255))
    sd.polygon(((6, 4), (15, 10), (6, 16)), fill=(255, 216, 120, 255))
    Bm("ThemeSoundSelect.bmp", sel, magenta=False)
    for i in range(2):
        Bm("ThemeSoundTip%02d.bmp" % (i + 1), rounded_panel(160, 40, *DARK_PANEL, 8))
    # The switch is an eight-frame strip (four looks off, four on); the page buttons two-frame
    # strips (normal, selected), each labelled with the page it shows: the five phrase groups
    # of the sound theme (tools/gen_sound: greetings, hurry, praise, bad luck, farewell), all
    # phrases, and the seventh (the history page) small, at the top left.
    Bm("ChatSwitch.bmp", button_frames(24, 20, "聊", 8))
    for i, label in enumerate(PHRASE_PAGES):
        Bm("ThemeSoundBtn%d.bmp" % (i + 1), button_frames(60, 24, label, 2))
    Bm("ThemeSoundBtn7.bmp", button_frames(44, 20, "历史", 2))
    for i in range(4):
        Bm("HelpWnd%d.bmp" % i, rounded_panel(620, 460, *DARK_PANEL, 16, "帮助"))
    Bm("HelpWndBtnClose.bmp", button_frames(24, 24, None, 4, icon=icon_close))
    Bm("multiplescore.bmp", rounded_panel(340, 170, (60, 40, 24), (36, 22, 12), (214, 168, 80), 12, "选择倍数"))
    for i in range(6):
        Bm("Multiple%d.bmp" % i, button_frames(56, 56, "%d倍" % (i + 1) if i < 5 else "不", 4, shape="circle"))
    Bm("ExchangeWnd.bmp", rounded_panel(300, 180, (255, 248, 228), (236, 220, 186), (150, 90, 40), 14, "交换", (140, 40, 20)))
    for i, txt in enumerate(("同意", "拒绝", "关闭")):
        Bm("ExchangeBtn%d.bmp" % i, button_frames(70, 28, txt, 4))
    # The sound settings dialog: its close button (the exchange window's third button) sits at
    # (303, 6), its OK and close buttons at (52, 172) and (201, 172).
    Bm("Config.bmp", rounded_panel(384, 240, *DARK_PANEL, 14, "设置"))
    for i, txt in enumerate(("确定", "取消", "应用", "默认")):
        Bm("ConfigBtn%d.bmp" % i, button_frames(70, 28, txt, 4))
    # The about box writes four white lines at x 106-295, y 51-124; OK at (295, 73), close at (353, 6).
    about = rounded_panel(384, 136, (60, 40, 24), (36, 22, 12), (214, 168, 80), 14, "关于")
    # Left of the lines: the game's emblem, a tile standing on the panel.
    emblem, ed = ss_canvas(60, 80)
    ed.rounded_rectangle((2 * SS, 2 * SS, 58 * SS, 78 * SS), radius=8 * SS, fill=(250, 246, 232, 255),
                         outline=(214, 168, 80, 255), width=2 * SS)
    glyph(ed, "發", (10 * SS, 12 * SS, 50 * SS, 68 * SS), (30, 130, 60, 255), weight=SS)
    about.alpha_composite(reduce(emblem, 60, 80), (28, 38))
    Bm("About.bmp", about)
    Bm("AboutBtn0.bmp", button_frames(70, 28, "确定", 4))
    Bm("AboutBtn1.bmp", button_frames(24, 24, None, 4, icon=icon_close))
    # The ready declaration's option pop-up: two check boxes in light text on a dark panel.
    Bm("OptionPopup.bmp", rounded_panel(200, 76, (60, 40, 24), (36, 22, 12), (214, 168, 80), 12))
    Bm("ExitDlg.bmp", rounded_panel(300, 160, (255, 248, 228), (236, 220, 186), (150, 90, 40), 14, "离开", (140, 40, 20)))
    for i, txt in enumerate(("确定", "取消")):
        Bm("ExitBtn%d.bmp" % i, button_frames(70, 28, txt, 4))
    # The message dialog's panels hold the text areas of its look: a long text's lines run
    # from x 194 to 454.
    for i in range(4):
        w, h = [(460, 170), (460, 170), (40, 40), (40, 40)][i]
        if i < 2:
            img = rounded_panel(w, h, *DARK_PANEL, 14, "提示")
        else:
            img = text_png(w, h, "?" if i == 2 else "!", (255, 255, 255, 255), ((60, 120, 190) if i == 2 else (200, 120, 20)) + (255,))
        Bm("MessageDlg%d.bmp" % i, img)
    for i, txt in enumerate(("确定", "取消", "确定", "托管", "关闭")):
        Bm("MessageBtn%d.bmp" % i, button_frames(70, 28, txt, 4))
    Bm("AvatarWnd.bmp", rounded_panel(90, 110, (60, 40, 24), (36, 22, 12), (214, 168, 80), 10))
    # The avatar menu puts its three buttons 26 pixels apart along its top edge (their
    # tooltips say what they do): one character each, so that they do not overlap.
    for i, txt in enumerate(("踢", "坐", "观")):
        Bm("AvatarBtn%d.bmp" % i, button_frames(25, 24, txt, 4))

    award_gifs(out, "award0", (200, 40, 30))
    award_gifs(out, "award1", (200, 120, 20))
    award_gifs(out, "award2", (60, 110, 170))


def style_frames(w, h, content):
    """A chooser's picture button: four frames (normal, under the mouse, pressed, in use) of
    content(draw, w, h) inside a rim that tells them apart; the frame in use has a gold rim
    and a tick."""
    strip = Image.new("RGB", (w * 4, h), (40, 28, 16))
    rims = [((120, 96, 56), 1), ((236, 210, 140), 1), ((90, 70, 40), 2), ((255, 206, 60), 2)]
    for f, (rim, width) in enumerate(rims):
        cell = Image.new("RGB", (w, h), (40, 28, 16))
        d = ImageDraw.Draw(cell)
        content(d, w, h)
        if f == 2:  # pressed: the content darker
            cell = Image.eval(cell, lambda v: int(v * 0.8))
            d = ImageDraw.Draw(cell)
        d.rectangle((0, 0, w - 1, h - 1), outline=rim, width=width)
        if f == 3:
            t = max(6, h // 3)
            d.polygon([(w - t - 2, 2), (w - 3, 2), (w - 3, t + 1)], fill=(255, 206, 60))
        strip.paste(cell, (f * w, 0))
    return strip


def felt_swatch(d, w, h, n):
    d.rectangle((2, 2, w - 3, h - 3), fill=FELTS[n][0])
    d.rectangle((2, h // 2, w - 3, h - 3), fill=FELTS[n][1])
    d.rectangle((5, 5, w - 6, h - 6), outline=WOOD[0])


def tile_band(d, w, h, n):
    """A row of tile backs in the set's colour."""
    d.rectangle((2, 2, w - 3, h - 3), fill=(250, 246, 232))
    step = 14
    for x in range(4, w - 12, step):
        d.rectangle((x, 4, x + 10, h - 5), fill=TILE_BACKS[n][0], outline=TILE_BACKS[n][1])


def tab_frames(w, h):
    """The chooser's tab: normal, under the mouse, pressed, and open (a disabled button):
    light cells under the black labels, the open tab brightest with a gold underline."""
    strip = Image.new("RGB", (w * 4, h), (40, 28, 16))
    looks = [((214, 188, 142), None), ((236, 214, 172), None), ((192, 164, 118), None), ((252, 238, 204), (255, 206, 60))]
    for f, (fill, line) in enumerate(looks):
        cell = Image.new("RGB", (w, h), fill)
        d = ImageDraw.Draw(cell)
        d.rectangle((0, 0, w - 1, h - 1), outline=(150, 110, 60))
        if line:
            d.rectangle((1, h - 3, w - 2, h - 2), fill=line)
        strip.paste(cell, (f * w, 0))
    return strip


def picture_and_mask(img, white_shows=False):
    """A strip drawn as [picture | mask]. The mask is black where the picture shows (for the
    AND/OR pair of blits), or white where it shows for pictures the table blends through their
    own mask half (white_shows)."""
    w, h = img.size
    out = Image.new("RGB", (w * 2, h), (0, 0, 0))
    a = img.split()[3]
    pic = Image.new("RGB", (w, h), (0, 0, 0))
    pic.paste(img.convert("RGB"), (0, 0), a)
    out.paste(pic, (0, 0))
    m = a if white_shows else a.point(lambda v: 255 - v)
    out.paste(Image.merge("RGB", (m, m, m)), (w, 0))
    return out


def seat_panel(w, h):
    """The seat picture: a framed panel with a player's silhouette."""
    img = rounded_panel(w, h, (70, 52, 36), (36, 26, 18), (214, 168, 80), 10)
    big, d = ss_canvas(w, h)
    W, H = w * SS, h * SS
    col = (150, 120, 90, 255)
    d.ellipse((W * 0.34, H * 0.2, W * 0.66, H * 0.44), fill=col)
    d.pieslice((W * 0.18, H * 0.46, W * 0.82, H * 1.1), 180, 360, fill=col)
    img.alpha_composite(reduce(big, w, h))
    return img


def inactive_title():
    """The title line of a table that is not the active window: laid over the caption strip's
    title part (from x 110, above its gold line), the caption's own gradient greyed and the
    game's name in a muted light colour, so that the caption still reads as one."""
    img = Image.new("RGBA", (520, 30), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    vgrad(d, (110, 0, 519, 24), (92, 70, 66), (58, 44, 42))
    d.text((116, 5), "霁岭麻将", font=font(13), fill=(206, 194, 186, 255))
    return img


def sandglass(size, face):
    """13 frames of the turning sandglass, each drawn over `face` (the clock face behind the
    frame, opaque: the strip is copied as it is)."""
    assert face.size == (size, size) and face.split()[3].getextrema()[0] == 255
    strip = Image.new("RGBA", (size * 13, size), (0, 0, 0, 0))
    for f in range(13):
        strip.paste(face, (f * size, 0))
        img, d = ss_canvas(size, size)
        S = size * SS
        t = f / 12
        d.polygon([(S * 0.25, S * 0.1), (S * 0.75, S * 0.1), (S * 0.52, S * 0.5), (S * 0.75, S * 0.9), (S * 0.25, S * 0.9), (S * 0.48, S * 0.5)],
                  outline=(214, 168, 80, 255), width=SS * 2)
        top = S * (0.15 + 0.3 * t)
        d.polygon([(S * (0.3 + 0.2 * t * 0.6), top), (S * (0.7 - 0.2 * t * 0.6), top), (S * 0.5, S * 0.48)], fill=(240, 200, 90, 255))
        bot = S * (0.86 - 0.3 * t)
        d.polygon([(S * 0.5, bot), (S * 0.72, S * 0.86), (S * 0.28, S * 0.86)], fill=(240, 200, 90, 255))
        strip.alpha_composite(reduce(img, size, size), (f * size, 0))
    return strip


def main_button_bitmap(n, big):
    if n in (4, 5, 6, 7, 8):
        icons = {4: icon_text("换"), 5: icon_watch, 6: icon_note, 7: icon_camera, 8: icon_text("?")}
        frames = 8 if n == 5 else 4
        return button_frames(24, 22, None, frames, base=(110, 40, 30), icon=icons[n])
    if n == 9:
        return button_frames(20, 20, None, 4, base=(110, 40, 30), icon=icon_min)
    if n == 10:
        return button_frames(20, 20, None, 8, base=(110, 40, 30), icon=icon_max)
    if n == 11:
        return button_frames(20, 20, None, 4, base=(180, 40, 30), icon=icon_close)
    labels = {12: "官网", 13: "音乐", 14: "托管", 15: "积分"}
    frames = 8 if n == 14 else 4
    return button_frames(86, 34, labels[n], frames, base=(150, 90, 30))


# ---- tile sets and shared images ---------------------------------------------------------

def make_tiles(out, idx):
    ensure(out)
    backs = TILE_BACKS[idx]
    for cls in ("L", "C"):
        for v in LOADED_BODIES:
            cx, cy = BODY[cls][v]
            pic = tileart.body_image(v, cx, cy, EDGE[cls][v], backs, mark=v >= 20)
            tileart.body_bitmap(pic).save(os.path.join(out, "%stilebody%d.bmp" % (cls, v)), "BMP")
        for name, which in (("gaintilemarkl.bmp", "l"), ("gaintilemarkm.bmp", "m")):
            save_bmp(on_magenta(gain_marks(*GAIN_CELLS[cls][which])), os.path.join(out, cls + name))
    # The small tile of the result and score windows: picture and mask halves for AND/PAINT.
    pic = tileart.body_image(19, 26, 36, 6, backs)
    a = pic.split()[3].point(lambda v: 255 if v >= 128 else 0)
    out_img = Image.new("RGB", (52, 36), (0, 0, 0))
    p = Image.new("RGB", (26, 36), (0, 0, 0))
    p.paste(pic.convert("RGB"), (0, 0), a)
    out_img.paste(p, (0, 0))
    m = a.point(lambda v: 255 - v)
    out_img.paste(Image.merge("RGB", (m, m, m)), (26, 0))
    save_bmp(out_img, os.path.join(out, "LResultTileBody.bmp"))


def gain_marks(cw, ch):
    """The claim marks: four cells cw x ch, drawn centred on a claimed tile's face (the tile
    less its front edge). Cell k marks the face's edge on screen side k (0 left, 1 top,
    2 right, 3 bottom), where the player who gave the tile sits: a bright bar along that edge,
    over the face's margin. The rest of the cell is clear, so the face stays readable. The
    cell is the size of the face (the smaller one where two views share the strip), so the
    bar lies on the face's rim."""
    strip = Image.new("RGBA", (cw * 4, ch), (0, 0, 0, 0))
    t = 3  # the bar's thickness in pixels
    for i in range(4):
        img, d = ss_canvas(cw, ch)
        W, H = cw * SS, ch * SS
        T = t * SS
        if i == 0:
            box = (0, H * 0.12, T, H * 0.88)
        elif i == 1:
            box = (W * 0.12, 0, W * 0.88, T)
        elif i == 2:
            box = (W - T, H * 0.12, W, H * 0.88)
        else:
            box = (W * 0.12, H - T, W * 0.88, H)
        d.rounded_rectangle(box, radius=SS, fill=(236, 96, 16, 255), outline=(255, 246, 220, 255), width=max(1, SS // 2))
        strip.alpha_composite(reduce(img, cw, ch), (i * cw, 0))
    return strip


# Claim mark cells (width, height) by class: "m" for the other players' melds (views 4-6:
# faces of 38 x 24 and 28 x 29 in the small class, 44 x 28 and 32 x 33 in the large one: the
# cell fits in both), "l" for the local player's (view 7: 38 x 36, 44 x 41).
GAIN_CELLS = {"L": {"m": (28, 24), "l": (38, 36)}, "C": {"m": (32, 28), "l": (44, 41)}}


def make_share(out):
    ensure(out)
    for cls in ("L", "C"):
        for v, (cw, ch, rot) in FACES[cls].items():
            save_png(tileart.face_sheet(cw, ch, rot), os.path.join(out, "%stileface%d.png" % (cls, v)))
        cx, cy = BODY[cls][3]
        dis = tileart.body_image(3, cx, cy, EDGE[cls][3])
        grey = Image.new("RGBA", dis.size, (120, 120, 120, 0))
        a = dis.split()[3].point(lambda v: v * 170 // 255)
        grey.putalpha(a)
        save_png(grey, os.path.join(out, cls + "tilebodyDisAble.png"))
        save_png(gain_marks(*GAIN_CELLS[cls]["m"]), os.path.join(out, cls + "gaintilemarkm.png"))
        save_png(gain_marks(*GAIN_CELLS[cls]["l"]), os.path.join(out, cls + "gaintilemarkl.png"))
    save_png(tileart.face_sheet(22, 28, 0), os.path.join(out, "LResultTileFace.png"))
    # Badge icons (multiplier, wind set, banker streak) and their digits.
    icons = Image.new("RGBA", (60, 20), (0, 0, 0, 0))
    for i, txt in enumerate("倍风庄"):
        icons.alpha_composite(text_png(20, 20, txt, (255, 255, 255, 255), [(200, 60, 40), (60, 120, 190), (200, 140, 20)][i] + (255,)), (i * 20, 0))
    save_png(icons, os.path.join(out, "LPlayerAnalysis.png"))
    digits = Image.new("RGBA", (100, 20), (0, 0, 0, 0))
    for i in range(10):
        digits.alpha_composite(text_png(10, 20, str(i), (255, 236, 170, 255)), (i * 10, 0))
    save_png(digits, os.path.join(out, "LNumberAnalysis.png"))
    save_bmp(dice_strip(), os.path.join(out, "Dice.bmp"))
    for name, ticked in (("CheckIn.bmp", True), ("CheckOut.bmp", False)):
        # Copied as it stands onto the tip: the whole square is the box, no key colour.
        img = Image.new("RGB", (16, 16), (120, 90, 40))
        d = ImageDraw.Draw(img)
        d.rectangle((0, 0, 15, 15), fill=(255, 252, 240), outline=(120, 90, 40))
        if ticked:
            d.line((4, 8, 7, 11, 12, 4), fill=(200, 40, 30), width=2)
        save_bmp(img, os.path.join(out, name))


def dice_strip():
    size = 33
    strip = Image.new("RGB", (size * 21, size), MAGENTA)
    pips = {1: [(0.5, 0.5)], 2: [(0.28, 0.28), (0.72, 0.72)], 3: [(0.25, 0.25), (0.5, 0.5), (0.75, 0.75)],
            4: [(0.28, 0.28), (0.72, 0.28), (0.28, 0.72), (0.72, 0.72)],
            5: [(0.26, 0.26), (0.74, 0.26), (0.5, 0.5), (0.26, 0.74), (0.74, 0.74)],
            6: [(0.28, 0.22), (0.72, 0.22), (0.28, 0.5), (0.72, 0.5), (0.28, 0.78), (0.72, 0.78)]}
    for f in range(21):
        value = f % 6 + 1
        img, d = ss_canvas(size, size)
        S = size * SS
        d.rounded_rectangle((2 * SS, 2 * SS, S - 2 * SS, S - 2 * SS), radius=6 * SS, fill=(252, 250, 244, 255), outline=(90, 80, 70, 255), width=SS)
        for (px, py) in pips[value]:
            r = S * (0.11 if value != 1 else 0.15)
            col = (200, 30, 30, 255) if value in (1, 4) else (30, 30, 30, 255)
            d.ellipse((S * px - r, S * py - r, S * px + r, S * py + r), fill=col)
        small = reduce(img, size, size)
        if f >= 6:
            small = small.rotate((f - 5) * 23, resample=Image.BICUBIC)
        strip.paste(on_magenta(small), (f * size, 0))
    return strip


def placed(strip, frames, size, fw, fh, at):
    """A strip of size x size frames set into frames of fw x fh, each drawing at the point
    `at` of its frame and clear round it."""
    if (fw, fh) == (size, size):
        return strip
    out = Image.new("RGBA", (frames * fw, fh), (0, 0, 0, 0))
    for f in range(frames):
        cell = strip.crop((f * size, 0, (f + 1) * size, size))
        out.paste(cell, (f * fw + at[0], at[1]))
    return out


# Frame size and drawing place of each cartoon. The table places a seat's cartoons from these
# frames (the chow and pong points from the frames of cartoons 2 and 8, the kong point from
# cartoon 3's, the win point from cartoon 0's), some of its points above or beside the window
# by a fixed distance: each drawing sits where its frame puts it on the table, clear of the
# portraits and the turn clock at every seat. Cartoon 1 plays at the chow point, 2 at the pong
# point, 3 at the kong point, and the end cartoons at the win point.
CARTOON_FRAMES = {0: (320, 140, (76, 55)), 1: (200, 320, (55, 200)), 2: (200, 320, (60, 130)),
                  3: (80, 280, (0, 196)), 8: (200, 320, (60, 130))}
END_CARTOON_FRAME = (320, 140, (76, 55))


def make_cartoons(out):
    ensure(out)
    frames = [22, 28, 28, 22, 28, 20, 20, 20, 36, 36]
    # Cartoons 1-3 play at a chow, a pong and a kong (the claim's kind is the cartoon's number);
    # 0 and 4 at a self-drawn win, 9 at a win on a kong's tile, 8 at the seat whose discard
    # another won on.
    texts = ["自摸", "吃", "碰", "杠", "和", "花", "自摸", "抢", "点炮", "抢杠"]
    # The win cartoons (the end cartoons) share the numbers 0, 1, 2, 4, 8 and 9 and play the
    # same number of frames as the cartoon of that number; 1 and 2 say the win, not the claim.
    end_texts = {0: "自摸", 1: "自摸", 2: "和", 4: "自摸", 8: "点炮", 9: "抢杠"}
    cols = [(40, 140, 80), (60, 110, 190), (150, 60, 170), (200, 40, 30), (220, 140, 20),
            (220, 80, 120), (200, 90, 20), (120, 60, 150), (90, 90, 90), (180, 50, 40)]
    for n in range(10):
        fw = 64 if n in (5, 6, 7) else 80
        strip = cartoon_strip(frames[n], fw, fw, texts[n], cols[n])
        cw, ch, at = CARTOON_FRAMES.get(n, (fw, fw, (0, 0)))
        save_png(placed(strip, frames[n], fw, cw, ch, at), os.path.join(out, "Lcartoon%d.png" % n))
        if n not in (3, 5, 6, 7):
            end = cartoon_strip(frames[n], fw, fw, end_texts[n], shade(cols[n], 0.7))
            cw, ch, at = END_CARTOON_FRAME
            save_png(placed(end, frames[n], fw, cw, ch, at),
                     os.path.join(out, "Lendcartoon%d.png" % n))


# The phrase chooser's page buttons 1-6 (commands 140-145): the groups 1-5, then all phrases.
PHRASE_PAGES = ("问候", "催促", "夸奖", "懊恼", "告别", "全部")

# ---- layout and settings files ---------------------------------------------------------------

DEFAULT_THM = """; Table layout: rectangles are left, top, right, bottom; points are x, y (frame pixels).
; Avatar rectangles give the portrait sizes: the layout calculation centres them by seat. All
; four are the size of AvatarBack.png, the empty seat's picture drawn at the same place.
[lGamePane]
rcGamePane0=0,0,110,30
rcGamePane1=0,731,10,743
rcGamePane2=1014,731,1024,743
rcGamePane3=914,0,1024,30
rcGamePane4=0,30,10,731
rcGamePane5=110,0,914,30
rcGamePane6=10,731,1014,743
rcGamePane7=1014,30,1024,731

[lMainWnd]
rcCaption=0,0,1024,30
rcMagicBar=10,631,814,641
rcAvatar0=10,298,58,362
ptShow0=66,322
ptTail0=106,330
rcAvatar1=488,44,536,108
ptShow1=504,100
ptTail1=512,140
rcAvatar2=966,298,1014,362
ptShow2=910,322
ptTail2=870,330
rcAvatar3=488,553,536,617
; The local player's balloon (its bottom-left at ptShow3) ends above the row of the wind badge.
ptShow3=504,497
ptTail3=512,457
rcFlower0=101,152,137,262
rcFlower1=718,82,848,112
rcFlower2=884,453,920,563
rcFlower3=200,523,330,553
rcDiscardTileShadow0=94,315,150,345
rcState0=84,321,102,339
rcDiscardTileShadow1=484,82,540,112
rcState1=440,99,458,117
rcDiscardTileShadow2=876,315,932,345
rcState2=934,321,952,339
rcDiscardTileShadow3=484,512,540,542
rcState3=440,505,458,523
ptShowGroup0=560,500
ptShowGroup1=675,500
ptShowGroup2=790,500
ptShowGroup3=560,454
ptShowGroup4=675,454
ptShowGroup5=790,454
ptShowGroup6=560,408
ptShowGroup7=675,408
ptShowGroup8=790,408
ptShowGroup9=560,362
ptShowGroup10=675,362
ptShowGroup11=790,362
ptShowGroup12=560,316
ptShowGroup13=675,316
ptShowGroup14=790,316
ptShowGroupFirstTile0=8,8
ptShowGroupFirstTile1=8,8
rcShowGroupIcon=4,4,24,24

[lTimer]
rcOrb=444,272,580,408
rcNumber=499,327,524,355
rcSandglass=482,310,542,370
rcArrow0=444,330,460,350
rcArrow1=502,272,522,288
rcArrow2=564,330,580,350
rcArrow3=502,392,522,408

[lCalltip]
rcFirstTip=12,10,120,40
ptFansInfo=12,44
ptLeftTileInfo=140,44

[lResultWnd]
ptResultWnd=232,120
rcAdvert=20,360,540,450
ptHandTile=24,162
ptWinTile=470,108
rcWinMode=24,104,540,144

[lThemeSoundWnd]
; The phrase chooser (220 x 306, 130 pixels further left on a small table) opens over the right
; of the table above the control buttons, clear of the player's hand at every size. A seat's
; effect (ThemeSoundTip, 160 x 40) stands inside the table beside its portrait: right of the
; left seat's hand and melds, under the top portrait, left of the right seat's hand, and above
; the local portrait clear of the melds; every point follows its portrait's place.
ptWnd=920,180
ptTip0=194,310
ptTip1=488,112
ptTip2=682,310
ptTip3=492,441
rcInnerWnd=8,36,200,244
rcTipWnd=0,0,160,40
rcSelect=6,16,26,36
rcScrollBar=203,36,220,244
ptBtn0=10,248
ptBtn1=80,248
ptBtn2=150,248
ptBtn3=10,276
ptBtn4=80,276
ptBtn5=150,276
ptBtn6=10,8

[lScoreWnd]
rcWnd=242,220,782,520
ptList=20,60
ptTile=20,220
nRowHeigt=20
cnFirstColWidth=115
nColWidth=91
cnMaxRow=6
cnMaxCol=5
rcScrollBar=495,60,512,173
rcOkBtn=230,258,310,298
ptDefault=120,214

[lHelpWnd]
ptWnd=202,140
rcHelp=14,40,606,420
ptBtnClose=588,8
ptBtnView=360,430

[lCallSetupWnd]
ptWnd=362,260

[lExchange]
rcWnd=362,280,662,460
ptBtn0=40,130
ptBtn1=115,130
ptBtn2=190,130

[lAvatar]
rcWnd=0,0,90,110
ptBtn0=10,8
ptBtn1=10,42
ptBtn2=10,76
"""


def theme_thm(idx, extra):
    lines = ["; Settings of the table theme %s." % THEME_NAMES[idx],
             "[Theme]", "Name=%s" % THEME_NAMES[idx], "",
             "[CartoonConfig]"]
    timings = [("Up", 30, 2), ("Move", 31, 5), ("Discard", 31, 10), ("Sort", 62, 10), ("DrawTile", 31, 10),
               ("HunTile", 62, 10), ("ShowTile", 62, 10), ("Dice", 31, 60), ("Shuffle", 200, 4), ("PushTile", 50, 8),
               ("Call", 50, 20), ("Win", 50, 20), ("Award", 100, 20), ("LightBall", 50, 20)]
    for name, interval, loop in timings:
        lines.append("%sIntervalTime=%d" % (name, interval))
        lines.append("%sLoopCount=%d" % (name, loop))
    lines += ["", "[Font]", "FontName=宋体", "FontHeight=12", "FontHeight2=14", ""]
    text = "\n".join(lines) + extra
    return text


def write_text(path, text):
    with open(path, "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("gbk"))


def extra_sections():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "thm.d")
    parts = []
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            if name.endswith(".ini"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    parts.append("\n" + f.read().strip() + "\n")
    return "".join(parts)


def generate(out):
    ensure(out)
    print("gen_theme: tile sets", flush=True)
    for i in range(4):
        make_tiles(os.path.join(out, "tile%d" % i), i)
    print("gen_theme: shared images", flush=True)
    make_share(os.path.join(out, "Share"))
    make_cartoons(os.path.join(out, "ACartoon"))
    extra = extra_sections()
    for i in range(4):
        print("gen_theme: theme default%d" % i, flush=True)
        make_theme(os.path.join(out, "default%d" % i), i)
        write_text(os.path.join(out, "default%d.thm" % i), theme_thm(i, extra))
    write_text(os.path.join(out, "default.thm"), DEFAULT_THM)
    write_theme_choice(os.path.join(out, "PEXA.ini"))


def write_theme_choice(path):
    """Adds the [theme] section to the program's ini file; a file that has one is left as the
    user set it, and other sections stay."""
    section = "[theme]\n" + "".join("theme%d=default%d\n" % (i, i) for i in range(4))
    if not os.path.exists(path):
        write_text(path, section)
        return
    with open(path, "rb") as f:
        data = f.read()
    if b"[theme]" in data.lower():
        return
    with open(path, "ab") as f:
        if data and not data.endswith(b"\n"):
            f.write(b"\r\n")
        f.write(("\n" + section).replace("\n", "\r\n").encode("gbk"))


# ---- contact sheet -----------------------------------------------------------------------

def compose_tile(body_path, face_sheet, cell, view, face, yo, face_down=False):
    body = Image.open(body_path).convert("RGB")
    cx, cy = body.size[0] // 2, body.size[1]
    pic = body.crop((0, 0, cx, cy))
    mask = body.crop((cx, 0, 2 * cx, cy)).split()[2].point(lambda v: 255 - v)
    tile = Image.new("RGBA", (cx, cy), (0, 0, 0, 0))
    tile.paste(pic, (0, 0), mask)
    if face_sheet is not None and face is not None:
        cw, ch = cell
        row, col = face
        src = face_sheet.crop((col * (cw + 1), row * (ch + 1), col * (cw + 1) + cw, row * (ch + 1) + ch))
        dy = 1 if view in (16, 18) else 2
        tile.alpha_composite(src, (2, dy + yo)) if 2 + cw <= cx and dy + yo + ch <= cy else tile.paste(src, (2, dy + yo), src)
    return tile


def contact_sheet(out_png, folder):
    faces = [(r, c) for r in range(3) for c in range(9)] + [(3, c) for c in range(7)] + [(4, c) for c in range(9)]
    sheet_views = {3: 3, 4: 4, 5: 5, 6: 6, 7: 7, 16: 4, 17: 5, 18: 6, 19: 19}
    body_of = {6: 4, 10: 8, 14: 12, 15: 13, 18: 16, 19: 17}
    rows = []
    for cls in ("L", "C"):
        for view in range(20):
            body_view = body_of.get(view, view)
            body_path = os.path.join(folder, "tile0", "%stilebody%d.bmp" % (cls, body_view))
            if view == 19:
                body_path = os.path.join(folder, "tile0", "%stilebody%d.bmp" % (cls, 17))
            sv = sheet_views.get(view)
            if sv is not None:
                fs = Image.open(os.path.join(folder, "Share", "%stileface%d.png" % (cls, sv))).convert("RGBA")
                cell = ((fs.size[0] - 8) // 9, (fs.size[1] - 4) // 5)
                tiles = [compose_tile(body_path, fs, cell, view, f, (16 if cls == "L" else 22) if view == 3 else 0) for f in faces]
            else:
                tiles = [compose_tile(body_path, None, None, view, None, 0) for _ in range(4)]
            rows.append(("%s view %d" % (cls, view), tiles))
    # Tile-set backs.
    for t in range(4):
        tiles = [compose_tile(os.path.join(folder, "tile%d" % t, "Ltilebody%d.bmp" % v), None, None, v, None, 0) for v in (0, 1, 2, 8, 9, 12, 13, 20, 21)]
        rows.append(("tile%d backs" % t, tiles))
    label_w, gap = 110, 4
    width = label_w + max(sum(t.size[0] + gap for t in tiles) for _, tiles in rows) + 10
    height = sum(max(t.size[1] for t in tiles) + 10 for _, tiles in rows) + 10
    img = Image.new("RGB", (width, height), (30, 92, 56))
    d = ImageDraw.Draw(img)
    y = 8
    for label, tiles in rows:
        h = max(t.size[1] for t in tiles)
        d.text((6, y + h // 2 - 7), label, font=font(13), fill=(255, 240, 200))
        x = label_w
        for t in tiles:
            img.paste(t, (x, y), t)
            x += t.size[0] + gap
        y += h + 10
    img.save(out_png)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--contact-sheet":
        contact_sheet(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 2:
        generate(sys.argv[1])
    else:
        print(__doc__)
        sys.exit(2)
