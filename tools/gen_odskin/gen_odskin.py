#!/usr/bin/env python3
"""Generates the owner-draw control skins: pexa_skn0.ini to pexa_skn3.ini, one for each felt the
theme offers (four looks in two styles), the pictures they name and the resource script of
ODCtrlRes.dll that holds the pictures.

    gen_odskin.py OUTPUT_DIR

Pictures are 24-bit BMP files stored as resources of type "HMImage"; skin n uses ids
100 (n + 1) to 100 (n + 1) + 99. The ini files are GBK text, as the program reads them."""
import os
import sys

from PIL import Image, ImageDraw

MAGENTA = (255, 0, 255)


def shade(c, d):
    return tuple(max(0, min(255, v + d)) for v in c)


def draw_arrow(d, box, direction, color):
    x0, y0, x1, y1 = box
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    s = max(2, (x1 - x0) // 4)
    if direction == "up":
        pts = [(cx - s, cy + s // 2), (cx + s, cy + s // 2), (cx, cy - s // 2 - 1)]
    elif direction == "down":
        pts = [(cx - s, cy - s // 2), (cx + s, cy - s // 2), (cx, cy + s // 2 + 1)]
    elif direction == "left":
        pts = [(cx + s // 2, cy - s), (cx + s // 2, cy + s), (cx - s // 2 - 1, cy)]
    else:
        pts = [(cx - s // 2, cy - s), (cx - s // 2, cy + s), (cx + s // 2 + 1, cy)]
    d.polygon(pts, fill=color)


def scroll_skin(s, face, track, thumb, arrow):
    """9s x 3s: vertical arrow up, arrow down, thumb, track; horizontal arrow left, right,
    thumb, track; size box (rows 0 and 1). Rows: normal, hot, pressed."""
    img = Image.new("RGB", (9 * s, 3 * s), face)
    d = ImageDraw.Draw(img)
    for row, delta in enumerate((0, 30, -40)):
        y = row * s
        f = shade(face, delta)
        th = shade(thumb, delta)
        tr = shade(track, delta // 2)
        for i, direction in ((0, "up"), (1, "down")):
            d.rectangle([i * s, y, i * s + s - 1, y + s - 1], fill=f, outline=shade(f, -60))
            draw_arrow(d, (i * s, y, i * s + s, y + s), direction, arrow)
        d.rectangle([2 * s, y, 3 * s - 1, y + s - 1], fill=th, outline=shade(th, -70))
        d.rectangle([3 * s, y, 4 * s - 1, y + s - 1], fill=tr)
        for i, direction in ((0, "left"), (1, "right")):
            x = 4 * s + i * s
            d.rectangle([x, y, x + s - 1, y + s - 1], fill=f, outline=shade(f, -60))
            draw_arrow(d, (x, y, x + s, y + s), direction, arrow)
        x = 6 * s
        d.rectangle([x, y, x + s - 1, y + s - 1], fill=th, outline=shade(th, -70))
        d.rectangle([7 * s, y, 8 * s - 1, y + s - 1], fill=tr)
    x = 8 * s
    for row in (0, 1):
        y = row * s
        d.rectangle([x, y, x + s - 1, y + s - 1], fill=shade(face, -20 * row))
        for k in range(3):
            o = 3 + 3 * k
            d.line([x + s - 2, y + o, x + o, y + s - 2], fill=shade(face, -90))
    return img


def gradient_strip(w, h, c1, c2, horizontal=True):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    n = w if horizontal else h
    for i in range(n):
        t = i / max(1, n - 1)
        c = tuple(int(a + (b - a) * t) for a, b in zip(c1, c2))
        if horizontal:
            d.line([i, 0, i, h - 1], fill=c)
        else:
            d.line([0, i, w - 1, i], fill=c)
    return img


def indicator(w, h, color):
    img = Image.new("RGB", (w, h), MAGENTA)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=min(w, h) // 3, fill=color,
                        outline=shade(color, -80))
    return img


def grow_strip(cap, h, color):
    """Three pictures side by side: start cap, middle, end cap (keyed by magenta)."""
    img = Image.new("RGB", (3 * cap, h), MAGENTA)
    d = ImageDraw.Draw(img)
    d.pieslice([0, 0, 2 * cap - 1, h - 1], 90, 270, fill=color)
    d.rectangle([cap, 0, 2 * cap - 1, h - 1], fill=color)
    d.line([cap, 1, 2 * cap - 1, 1], fill=shade(color, 70))
    d.pieslice([cap, 0, 3 * cap - 1, h - 1], 270, 90, fill=color)
    return img


def block_strip(w, h, off, on):
    """Two states side by side: unlit, lit."""
    img = Image.new("RGB", (2 * w, h), MAGENTA)
    d = ImageDraw.Draw(img)
    for i, c in enumerate((off, on)):
        d.rectangle([i * w, 0, i * w + w - 1, h - 1], fill=c, outline=shade(c, -70))
    return img


def tile(size, c1, c2):
    img = Image.new("RGB", (size, size), c1)
    d = ImageDraw.Draw(img)
    for y in range(0, size, 4):
        for x in range((y // 4) % 2 * 4, size, 8):
            d.rectangle([x, y, x + 3, y + 3], fill=c2)
    return img


def pwd_image(size, color):
    img = Image.new("RGB", (size, size), MAGENTA)
    d = ImageDraw.Draw(img)
    d.ellipse([1, 1, size - 2, size - 2], fill=color)
    return img


def caption_button(kind, size, face, glyph):
    """Four states side by side: normal, hover, pressed, inactive."""
    img = Image.new("RGB", (4 * size, size), MAGENTA)
    d = ImageDraw.Draw(img)
    for i, delta in enumerate((0, 40, -40, -80)):
        x = i * size
        c = shade(face, delta)
        d.rounded_rectangle([x, 0, x + size - 1, size - 1], radius=3, fill=c,
                            outline=shade(c, -70))
        g = glyph if i != 3 else shade(glyph, -60)
        m = size // 4
        if kind == "close":
            d.line([x + m, m, x + size - 1 - m, size - 1 - m], fill=g, width=2)
            d.line([x + m, size - 1 - m, x + size - 1 - m, m], fill=g, width=2)
        elif kind == "max":
            d.rectangle([x + m, m, x + size - 1 - m, size - 1 - m], outline=g, width=2)
        elif kind == "min":
            d.line([x + m, size - 1 - m, x + size - 1 - m, size - 1 - m], fill=g, width=2)
        else:  # restore
            d.rectangle([x + m + 2, m, x + size - 1 - m, size - 3 - m], outline=g)
            d.rectangle([x + m, m + 2, x + size - 3 - m, size - 1 - m], outline=g)
    return img


def sys_icon(size, color):
    img = Image.new("RGB", (size, size), MAGENTA)
    d = ImageDraw.Draw(img)
    d.ellipse([1, 1, size - 2, size - 2], fill=color, outline=shade(color, -80))
    d.rectangle([size // 2 - 2, 4, size // 2 + 1, size - 5], fill=(255, 255, 255))
    return img


def spinner(size, frames, color):
    img = Image.new("RGB", (size * frames, size), MAGENTA)
    d = ImageDraw.Draw(img)
    for f in range(frames):
        x = f * size
        for k in range(frames):
            import math
            a = 2 * math.pi * k / frames
            cx = x + size / 2 + math.cos(a) * size * 0.34
            cy = size / 2 + math.sin(a) * size * 0.34
            r = size * 0.09
            lit = (k - f) % frames
            c = shade(color, -20 * lit)
            d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=c)
    return img


def msg_icon(size, color, mark):
    img = Image.new("RGB", (size, size), MAGENTA)
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, size - 1, size - 1], fill=color, outline=shade(color, -80))
    w = (255, 255, 255)
    if mark == "!":
        d.rectangle([size // 2 - 2, 6, size // 2 + 1, size - 13], fill=w)
        d.rectangle([size // 2 - 2, size - 10, size // 2 + 1, size - 7], fill=w)
    elif mark == "i":
        d.rectangle([size // 2 - 2, 6, size // 2 + 1, 9], fill=w)
        d.rectangle([size // 2 - 2, 12, size // 2 + 1, size - 7], fill=w)
    elif mark == "?":
        d.arc([size // 2 - 7, 6, size // 2 + 7, 18], 180, 90, fill=w, width=3)
        d.rectangle([size // 2 - 1, 17, size // 2 + 2, size - 13], fill=w)
        d.rectangle([size // 2 - 1, size - 10, size // 2 + 2, size - 7], fill=w)
    else:
        d.line([9, 9, size - 10, size - 10], fill=w, width=4)
        d.line([9, size - 10, size - 10, 9], fill=w, width=4)
    return img


def title_piece(w, h, c1, c2, rounded):
    img = gradient_strip(w, h, c1, c2, horizontal=False)
    if rounded:
        d = ImageDraw.Draw(img)
        for y in range(4):
            for x in range(4 - y):
                d.point((x if rounded == "left" else w - 1 - x, y), fill=MAGENTA)
    return img


def list_pictures(k, b):
    """The list header's background: a vertical gradient from light to the skin's face."""
    return {b + 50: gradient_strip(8, 24, shade(k["face"], 30), shade(k["face"], -18), False)}


def list_sections(k, b):
    """The list control's and its header's sections."""
    face = k["face"]
    return [
        "[ODHeaderCtrl]",
        "ColorText=" + hexrgb(k["arrow"]),
        "ColorDividerLight=#255#255#255",
        "ColorDividerDark=" + hexrgb(shade(face, -60)),
        "HeaderImageID=%d" % (b + 50),
        "",
        "[ODListCtrl]",
        "ColorBackground=#255#255#255",
        "ColorBkSelected=" + hexrgb(k["edit_sel"]),
        "ColorBkSelectedNoFocus=" + hexrgb(shade(k["edit_sel"], 70)),
        "ColorText=" + hexrgb(k["edit_text"]),
        "ColorTextSelected=#255#255#255",
        "ColorTextSelectedNoFocus=" + hexrgb(k["edit_text"]),
        "ColorGrid=" + hexrgb(shade(face, -12)),
        "Color3DFace=" + hexrgb(face),
        "Color3DShadow=" + hexrgb(shade(face, -70)),
        "Color3DHilight=#255#255#255",
        "Color3DDarkShadow=" + hexrgb(shade(face, -110)),
        "",
    ]


# --- Buttons, list box, combo box, tooltip, tab control, menu, static and moving text ---------

def push_button(w, h, face, hover):
    """The push button's Out (idle) or In (hovered, pressed) picture, magenta corners."""
    img = Image.new("RGB", (w, h), MAGENTA)
    d = ImageDraw.Draw(img)
    top, bottom = (shade(face, 50), face) if not hover else (shade(face, 80), shade(face, 20))
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        d.line([2, y, w - 3, y], fill=c)
        if 2 <= y <= h - 3:
            d.line([0, y, w - 1, y], fill=c)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=4, outline=shade(face, -80))
    for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        d.point((x, y), fill=MAGENTA)
    return img


def check_box(size, face, mark, checked, radio):
    img = Image.new("RGB", (size, size), MAGENTA)
    d = ImageDraw.Draw(img)
    if radio:
        d.ellipse([1, 1, size - 2, size - 2], fill=(255, 255, 255), outline=face)
        if checked:
            d.ellipse([5, 5, size - 6, size - 6], fill=mark)
    else:
        d.rectangle([1, 1, size - 2, size - 2], fill=(255, 255, 255), outline=face)
        if checked:
            d.line([4, size // 2, size // 2 - 1, size - 5], fill=mark, width=2)
            d.line([size // 2 - 1, size - 5, size - 4, 4], fill=mark, width=2)
    return img


def drop_button(size, face, arrow, hot):
    img = Image.new("RGB", (size, size), shade(face, 30 if hot else 0))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, size - 1, size - 1], outline=shade(face, -70))
    draw_arrow(d, (0, 0, size, size), "down", arrow)
    return img


def flip_button(size, face, arrow, direction, pressed):
    img = Image.new("RGB", (size, size), shade(face, -30 if pressed else 10))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, size - 1, size - 1], outline=shade(face, -80))
    draw_arrow(d, (0, 0, size, size), direction, arrow)
    return img


def menu_edge(side, width, length, colors):
    """One frame edge of the popup menu, its bands running along the edge (outermost first)."""
    horizontal = side in ("top", "bottom")
    img = Image.new("RGB", (length, width) if horizontal else (width, length))
    d = ImageDraw.Draw(img)
    for i, c in enumerate(colors):
        o = i if side in ("left", "top") else width - 1 - i
        if horizontal:
            d.line([0, o, length - 1, o], fill=c)
        else:
            d.line([o, 0, o, length - 1], fill=c)
    return img


def menu_corner(corner, width, colors):
    """A corner: the edge bands turning round it (outermost first)."""
    img = Image.new("RGB", (width, width))
    right, bottom = corner[0] == "r", corner[1] == "b"
    for y in range(width):
        for x in range(width):
            dx = width - 1 - x if right else x
            dy = width - 1 - y if bottom else y
            img.putpixel((x, y), colors[min(dx, dy, len(colors) - 1)])
    return img


def menu_pictures(k, b):
    """The popup menu's frame (four edges, four corners) and a title band."""
    colors = [shade(k["border"], -50), k["thumb"], shade(k["thumb"], 60), k["face"]]
    pics = {
        b + 80: menu_edge("left", 4, 16, colors),
        b + 81: menu_edge("right", 4, 16, colors),
        b + 82: menu_edge("top", 4, 16, colors),
        b + 83: menu_edge("bottom", 4, 16, colors),
    }
    for i, corner in enumerate(("lt", "rt", "lb", "rb")):
        pics[b + 84 + i] = menu_corner(corner, 4, colors)
    pics[b + 88] = gradient_strip(8, 22, shade(k["title"][0], 20), k["title"][1], False)
    return pics


def library3_pictures(k, b):
    face, arrow = k["face"], k["arrow"]
    pics = {
        b + 60: push_button(84, 26, k["thumb"], False),
        b + 61: push_button(84, 26, k["thumb"], True),
        b + 62: check_box(16, k["border"], k["arrow"], True, False),
        b + 63: check_box(16, k["border"], k["arrow"], False, False),
        b + 64: check_box(16, k["border"], k["arrow"], True, True),
        b + 65: check_box(16, k["border"], k["arrow"], False, True),
        b + 70: flip_button(16, face, arrow, "left", False),
        b + 71: flip_button(16, face, arrow, "left", True),
        b + 72: flip_button(16, face, arrow, "right", False),
        b + 73: flip_button(16, face, arrow, "right", True),
        b + 74: flip_button(16, face, arrow, "up", False),
        b + 75: flip_button(16, face, arrow, "up", True),
        b + 76: flip_button(16, face, arrow, "down", False),
        b + 77: flip_button(16, face, arrow, "down", True),
        b + 78: tile(16, k["client"][0], k["client"][1]),
    }
    pics.update(menu_pictures(k, b))
    gifs = {b + 66: drop_button(20, face, arrow, True), b + 67: drop_button(20, face, arrow, False)}
    return pics, gifs


def library3_sections(n, k, b):
    text = k["edit_text"]
    return [
        "[ODButton]",
        "ColorBkIn=" + hexrgb(shade(k["face"], 30)),
        "ColorBkOut=" + hexrgb(k["face"]),
        "ColorBkFocus=" + hexrgb(shade(k["face"], 15)),
        "ColorFgIn=" + hexrgb(k["arrow"]),
        "ColorFgOut=" + hexrgb(text),
        "ColorFgFocus=" + hexrgb(text),
        "ColorSolidBorder=" + hexrgb(k["border"]),
        "ColorCheckFgIn=" + hexrgb(k["arrow"]),
        "ColorCheckFgOut=" + hexrgb(text),
        "ColorCheckFgFocus=" + hexrgb(text),
        "ColorRadioFgIn=" + hexrgb(k["arrow"]),
        "ColorRadioFgOut=" + hexrgb(text),
        "ColorRadioFgFocus=" + hexrgb(text),
        "ImageBtnIn=%d" % (b + 61),
        "ImageBtnOut=%d" % (b + 60),
        "TransBtnIn=16711935",
        "TransBtnOut=16711935",
        "ImageBtnChecked=%d" % (b + 62),
        "ImageBtnUnchecked=%d" % (b + 63),
        "TransBtnChecked=16711935",
        "TransBtnUnchecked=16711935",
        "ImageBtnRadioed=%d" % (b + 64),
        "ImageBtnUnradioed=%d" % (b + 65),
        "TransBtnRadioed=16711935",
        "TransBtnUnradioed=16711935",
        "SetSizeToContent=1",
        "DefaultMakeIrregular=%d" % k["style"],
        "",
        "[ODListBox]",
        "ColorNormalBk=" + hexrgb(k["edit_bk"]),
        "ColorSelBk=" + hexrgb(k["edit_sel"]),
        "ColorNormalText=" + hexrgb(text),
        "ColorSelText=#255#255#255",
        "ColorHotText=" + hexrgb(k["arrow"]),
        "",
        "[ODComboBox]",
        "ColorBk=" + hexrgb(k["edit_bk"]),
        "ImageDropBtnIn=%d" % (b + 66),
        "ImageDropBtnOut=%d" % (b + 67),
        "",
        "[ODToolTip]",
        "ColorFg=" + hexrgb(text),
        "ColorBkBegin=" + hexrgb(k["client"][0]),
        "ColorBkMid=" + hexrgb(k["face"]),
        "ColorBkEnd=" + hexrgb(k["thumb"]),
        "ColorLink=" + hexrgb(k["edit_sel"]),
        "ColorVisited=#128#0#128",
        "ColorHover=#255#0#0",
        "ColorShadow=#128#128#128",
        "ColorBorder=" + hexrgb(k["border"]),
        "",
        "[ODTabCtrl]",
        "ColorBorder=" + hexrgb(k["border"]),
        "ColorSelTab=" + hexrgb(k["client"][0]),
        "ColorBackTab=" + hexrgb(k["face"]),
        "ColorTabText=" + hexrgb(text),
        "ColorBackTabText=" + hexrgb(k["arrow"]),
        "DefBkImage=0",
        "FlipLeftOutImage=%d" % (b + 70),
        "FlipLeftInImage=%d" % (b + 71),
        "FlipRightOutImage=%d" % (b + 72),
        "FlipRightInImage=%d" % (b + 73),
        "FlipTopOutImage=%d" % (b + 74),
        "FlipTopInImage=%d" % (b + 75),
        "FlipBottomOutImage=%d" % (b + 76),
        "FlipBottomInImage=%d" % (b + 77),
        "",
        "[ODMenu]",
        "EdgeLeftImg=0,%d,-1" % (b + 80),
        "EdgeRightImg=0,%d,-1" % (b + 81),
        "EdgeTopImg=0,%d,-1" % (b + 82),
        "EdgeBottomImg=0,%d,-1" % (b + 83),
        "EdgeLeftTopImg=0,%d,-1" % (b + 84),
        "EdgeRightTopImg=0,%d,-1" % (b + 85),
        "EdgeLeftBottomImg=0,%d,-1" % (b + 86),
        "EdgeRightBottomImg=0,%d,-1" % (b + 87),
        "ColumnColor=%d" % (k["border"][0] | k["border"][1] << 8 | k["border"][2] << 16),
        "TextBkColor=%d" % (k["client"][0][0] | k["client"][0][1] << 8 | k["client"][0][2] << 16),
        "ImageBkColor=%d" % (k["face"][0] | k["face"][1] << 8 | k["face"][2] << 16),
        "SepHiLightColor=16777215",
        "SepShadowColor=%d" % (k["border"][0] | k["border"][1] << 8 | k["border"][2] << 16),
        "ItemBkNormalColor=%d" % (k["client"][0][0] | k["client"][0][1] << 8 | k["client"][0][2] << 16),
        "ItemBkMoveColor=%d" % (k["border"][0] | k["border"][1] << 8 | k["border"][2] << 16),
        "ItemEdgeMoveColor=%d" % (k["edit_sel"][0] | k["edit_sel"][1] << 8 | k["edit_sel"][2] << 16),
        "ItemTextNormalColor=16777215",
        "ItemTextDisableColor=8421504",
        "",
        "[ODTxtMov]",
        "TxtMovNormalColor=%d" % (text[0] | text[1] << 8 | text[2] << 16),
        "TxtMovFocusColor=%d" % (k["arrow"][0] | k["arrow"][1] << 8 | k["arrow"][2] << 16),
        "TxtMovLinkerColor=%d" % (k["edit_sel"][0] | k["edit_sel"][1] << 8 | k["edit_sel"][2] << 16),
        "TxtMovLinkerFocusColor=255",
        "TxtMovVisitedColor=8388736",
        "",
        "[ODStatic]",
        "BorderColor=%d" % (k["border"][0] | k["border"][1] << 8 | k["border"][2] << 16),
        "BorderWidth=1",
        "BkStartColor=%d" % (k["client"][0][0] | k["client"][0][1] << 8 | k["client"][0][2] << 16),
        "BkEndColor=%d" % (k["client"][1][0] | k["client"][1][1] << 8 | k["client"][1][2] << 16),
        "TxtMovStopOnFocus=1",
        "BkMode=%d" % k["style"],
        "BkImg=0,%d" % (b + 78),
        "",
    ]


def hexrgb(c):
    return "#%d#%d#%d" % c


SKINS = [
    {
        "name": "blue",
        "base": 100,
        "style": 0,
        "border": (40, 80, 160),
        "scroll": 15,
        "face": (196, 214, 240),
        "track": (228, 236, 248),
        "thumb": (110, 150, 215),
        "arrow": (30, 60, 130),
        "slider": -1,
        "bar": ((40, 100, 220), (120, 200, 255)),
        "prg_bk": (232, 238, 248),
        "prg_text": (20, 30, 70),
        "prg_text_on": (255, 255, 255),
        "block": ((170, 190, 220), (40, 110, 220)),
        "edit_bk": (255, 255, 255),
        "edit_text": (10, 20, 60),
        "edit_sel": (60, 110, 210),
        "edit_border": (70, 110, 190),
        "edit_bw": 1,
        "title": ((40, 90, 190), (120, 170, 240)),
        "client": ((240, 244, 252), (210, 222, 244)),
        "btn_texts": {},
    },
    {
        "name": "green",
        "base": 200,
        "style": 1,
        "border": (30, 110, 50),
        "scroll": 17,
        "face": (206, 232, 200),
        "track": (236, 246, 230),
        "thumb": (90, 170, 90),
        "arrow": (20, 80, 30),
        "slider": 40,
        "bar": ((230, 140, 20), (250, 220, 60)),
        "prg_bk": (40, 50, 40),
        "prg_text": (240, 240, 200),
        "prg_text_on": (20, 20, 20),
        "block": ((80, 100, 80), (120, 220, 90)),
        "edit_bk": (250, 248, 230),
        "edit_text": (60, 30, 10),
        "edit_sel": (200, 120, 40),
        "edit_border": (120, 160, 60),
        "edit_bw": 2,
        "title": ((30, 120, 40), (140, 200, 90)),
        "client": ((246, 250, 240), (214, 234, 204)),
        "btn_texts": {"MB_OK": "好的", "MB_OKCANCEL": "好的 , 算了", "MB_YESNO": "是的,不是"},
    },
    {
        "name": "wine",
        "base": 300,
        "style": 0,
        "border": (120, 30, 40),
        "scroll": 15,
        "face": (236, 204, 206),
        "track": (248, 232, 232),
        "thumb": (190, 90, 100),
        "arrow": (110, 20, 30),
        "slider": -1,
        "bar": ((190, 40, 60), (250, 140, 150)),
        "prg_bk": (250, 236, 236),
        "prg_text": (70, 20, 25),
        "prg_text_on": (255, 255, 255),
        "block": ((220, 180, 184), (190, 40, 60)),
        "edit_bk": (255, 255, 255),
        "edit_text": (60, 10, 20),
        "edit_sel": (170, 50, 70),
        "edit_border": (160, 60, 70),
        "edit_bw": 1,
        "title": ((140, 30, 45), (215, 110, 120)),
        "client": ((252, 244, 244), (240, 216, 218)),
        "btn_texts": {},
    },
    {
        "name": "teal",
        "base": 400,
        "style": 1,
        "border": (20, 90, 90),
        "scroll": 17,
        "face": (196, 228, 226),
        "track": (230, 244, 242),
        "thumb": (70, 150, 148),
        "arrow": (15, 70, 70),
        "slider": 40,
        "bar": ((20, 130, 130), (110, 220, 210)),
        "prg_bk": (30, 50, 50),
        "prg_text": (220, 245, 240),
        "prg_text_on": (15, 25, 25),
        "block": ((70, 100, 100), (60, 200, 190)),
        "edit_bk": (246, 252, 250),
        "edit_text": (10, 50, 50),
        "edit_sel": (30, 130, 130),
        "edit_border": (50, 130, 125),
        "edit_bw": 2,
        "title": ((25, 100, 100), (110, 190, 185)),
        "client": ((242, 250, 248), (206, 232, 228)),
        "btn_texts": {},
    },
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rc = ["// Generated by tools/gen_odskin: the pictures of the owner-draw skins.", ""]
    for n, k in enumerate(SKINS):
        b = k["base"]
        s = k["scroll"]
        pics = {
            b + 1: scroll_skin(s, k["face"], k["track"], k["thumb"], k["arrow"]),
            b + 10: indicator(24, 14, k["bar"][0]),
            b + 11: grow_strip(8, 14, k["bar"][0]),
            b + 12: tile(16, k["prg_bk"], shade(k["prg_bk"], -12)),
            b + 13: block_strip(10, 14, k["block"][0], k["block"][1]),
            b + 14: block_strip(14, 10, k["block"][0], k["block"][1]),
            b + 20: tile(16, k["edit_bk"], shade(k["edit_bk"], -10)),
            b + 21: pwd_image(9, k["edit_text"]),
            b + 30: caption_button("close", 16, shade(k["title"][0], 30), (255, 255, 255)),
            b + 31: caption_button("max", 16, shade(k["title"][0], 30), (255, 255, 255)),
            b + 32: caption_button("min", 16, shade(k["title"][0], 30), (255, 255, 255)),
            b + 33: caption_button("restore", 16, shade(k["title"][0], 30), (255, 255, 255)),
            b + 34: sys_icon(16, k["title"][1]),
            b + 35: title_piece(8, 24, k["title"][1], k["title"][0], "left"),
            b + 36: title_piece(8, 24, k["title"][1], k["title"][0], None),
            b + 37: title_piece(8, 24, k["title"][1], k["title"][0], "right"),
            b + 40: spinner(32, 8, k["title"][0]),
            b + 41: msg_icon(32, (220, 160, 20), "!"),
            b + 42: msg_icon(32, (40, 110, 210), "i"),
            b + 43: msg_icon(32, (60, 150, 90), "?"),
            b + 44: msg_icon(32, (200, 40, 40), "x"),
        }
        pics.update(list_pictures(k, b))
        more, gifs = library3_pictures(k, b)
        pics.update(more)
        for pid, img in pics.items():
            name = "odskin_%d.bmp" % pid
            img.save(os.path.join(out, name), "BMP")
            rc.append('%d HMImage "%s"' % (pid, name))
        # The combo's drop button reads resource type "GIF"; the image loader recognises the
        # picture by its bytes, and a bitmap keeps the colours exact.
        for pid, img in gifs.items():
            name = "odskin_%d.bmp" % pid
            img.save(os.path.join(out, name), "BMP")
            rc.append('%d GIF "%s"' % (pid, name))
        ini = [
            "; Owner-draw control skin %d (%s), generated by tools/gen_odskin." % (n, k["name"]),
            "[Resource]",
            "ResFile=ODCtrlRes.dll",
            "",
            "[ODNcMgrWnd]",
            "ColorBorder=" + hexrgb(k["border"]),
            "",
            "[SBContainer]",
            "ScrollSize=%d" % s,
            "ScrollImageID=%d" % (b + 1),
            "MinSliderSize=%d" % (10 if k["style"] == 0 else 14),
            "",
            "[ScrollBarEx]",
            "FixedSliderSize=%d" % k["slider"],
            "",
            "[ODProgress]",
            "BkgndColor=" + hexrgb(k["prg_bk"]),
            "TextColor=" + hexrgb(k["prg_text"]),
            "TextOnBarColor=" + hexrgb(k["prg_text_on"]),
            "BarStartColor=" + hexrgb(k["bar"][0]),
            "BarEndColor=" + hexrgb(k["bar"][1]),
            "BkMode=0",
            "PrgMode=%d" % (0 if k["style"] == 0 else 2),
            "BorderColor=" + hexrgb(k["border"]),
            "BorderWidth=%d" % (1 if k["style"] == 0 else 2),
            "BkImg=0,%d" % (b + 12),
            "VertBkImg=0,%d" % (b + 12),
            "BarImg=0,%d,0" % (b + 10),
            "VertBarImg=0,%d,0" % (b + 10),
            "GrowImg=0,%d,0,3,3" % (b + 11),
            "VertGrowImg=0,%d,0,3,3" % (b + 11),
            "BlockEdgeColor=" + hexrgb(shade(k["block"][0], -60)),
            "BlockFaceColor=" + hexrgb(k["block"][0]),
            "BlockEdgeHIColor=" + hexrgb(shade(k["block"][1], -60)),
            "BlockFaceHIColor=" + hexrgb(k["block"][1]),
            "BlockFill=1",
            "BlockCount=%d" % (20 if k["style"] == 0 else 12),
            "BlockSmooth=5",
            "BlockSpace=%d" % (1 if k["style"] == 0 else 3),
            "BlockMode=0",
            "BlockImg=0,%d,0,2,2" % (b + 14),
            "VertBlockImg=0,%d,0,2,2" % (b + 13),
            "",
            "[ODEdit]",
            "DisableTextColor=#128#128#128",
            "TextColor=" + hexrgb(k["edit_text"]),
            "BkgndColor=" + hexrgb(k["edit_bk"]),
            "DisableBkgndColor=#212#208#200",
            "SelTextColor=#255#255#255",
            "SelBkgndColor=" + hexrgb(k["edit_sel"]),
            "BorderColor=" + hexrgb(k["edit_border"]),
            "BorderWidth=%d" % k["edit_bw"],
            "UsePwdImg=0",
            "BkMode=0",
            "PwdChar=*",
            "TextFont=宋体",
            "BkImg=0,%d" % (b + 20),
            "PwdImg=0,%d,0" % (b + 21),
            "MenuCut=剪切(&T)",
            "MenuCopy=复制(&C)",
            "MenuPaste=粘贴(&P)",
            "MenuClear=删除(&D)",
            "MenuSelAll=全选(&A)",
            "",
            "[ODDialog]",
            "BorderColor=" + hexrgb(k["title"][0]),
            "ClientStartColor=" + hexrgb(k["client"][0]),
            "ClientEndColor=" + hexrgb(k["client"][1]),
            "ClientBkMode=0",
            "TxtMovNormalColor=#255#255#255",
            "TitleStartColor=" + hexrgb(k["title"][0]),
            "TitleEndColor=" + hexrgb(k["title"][1]),
            "TitleBkMode=%d" % k["style"],
            "TitleAlign=0",
            "TitleMove=0.0",
            "TitleStartImg=0,%d,0" % (b + 35),
            "TitleCenterImg=0,%d" % (b + 36),
            "TitleEndImg=0,%d,2" % (b + 37),
            "TitleSyeMenuImg=0,%d,0" % (b + 34),
            "TitleMinBtnImg=0,%d,0,4,4" % (b + 32),
            "TitleMaxBtnImg=0,%d,0,4,4" % (b + 31),
            "TitleExitBtnImg=0,%d,0,4,4" % (b + 30),
            "TitleZoomBtnImg=0,%d,0,4,4" % (b + 33),
            "TitleSyeMenuPos=(6,65535)",
            "TitleMinBtnPos=(2,65535)",
            "TitleMaxBtnPos=(2,65535)",
            "TitleExitBtnPos=(5,65535)",
            "TitleTextPos=(6,65535)",
            "",
            "[ODWaitDlg]",
            "DialogID=1",
            "ImageID=1001",
            "TextID=1002",
            "ProgressID=1003",
            "BtnID=2",
            "Image=0,%d,0,8,1,8,100" % (b + 40),
            "Mode=%d" % (0 if k["style"] == 0 else 2),
            "",
            "[ODMsgDlg]",
            "DialogID=2",
            "ImageID=1001",
            "TextID=1002",
            "Btn1ID=1",
            "Btn2ID=2",
            "Btn3ID=6",
            "Btn4ID=7",
            "MB_ICONWARNING=0,%d,0" % (b + 41),
            "MB_ICONINFORMATION=0,%d,0" % (b + 42),
            "MB_ICONQUESTION=0,%d,0" % (b + 43),
            "MB_ICONSTOP=0,%d,0" % (b + 44),
        ]
        for key in ("MB_ABORTRETRYIGNORE", "MB_OKCANCEL", "MB_RETRYCANCEL", "MB_YESNO",
                    "MB_YESNOCANCEL", "MB_OK"):
            ini.append("%s=%s" % (key, k["btn_texts"].get(key, "")))
        ini.append("")
        ini += list_sections(k, b)
        ini += library3_sections(n, k, b)
        with open(os.path.join(out, "pexa_skn%d.ini" % n), "w", encoding="gbk", newline="\r\n") as f:
            f.write("\n".join(ini))
    rc += [
        "",
        "// Dialog templates of the wait dialog (1) and the message box (2).",
        "1 DIALOGEX 0, 0, 180, 70",
        "STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU",
        'FONT 9, "宋体"',
        "BEGIN",
        '  CONTROL "", 1001, "Static", SS_LEFT, 6, 6, 24, 24',
        '  CONTROL "", 1002, "Static", SS_LEFT, 36, 6, 130, 24',
        '  CONTROL "", 1003, "msctls_progress32", 0, 6, 34, 168, 9',
        '  PUSHBUTTON "取消", 2, 65, 48, 50, 14',
        "END",
        "",
        "2 DIALOGEX 0, 0, 200, 70",
        "STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU",
        'FONT 9, "宋体"',
        "BEGIN",
        '  CONTROL "", 1001, "Static", SS_LEFT, 6, 6, 24, 24',
        '  CONTROL "", 1002, "Static", SS_LEFT, 36, 6, 150, 24',
        '  PUSHBUTTON "", 1, 10, 48, 40, 14',
        '  PUSHBUTTON "", 2, 55, 48, 40, 14',
        '  PUSHBUTTON "", 6, 100, 48, 40, 14',
        '  PUSHBUTTON "", 7, 145, 48, 40, 14',
        "END",
    ]
    with open(os.path.join(out, "ODCtrlRes.rc"), "w", encoding="utf-8") as f:
        f.write("#pragma code_page(65001)\n#include <windows.h>\n")
        f.write("\n".join(rc) + "\n")


if __name__ == "__main__":
    main()
