#!/usr/bin/env python3
"""Makes the pictures, icon, link cursor and button sounds of the resource DLL.

Usage: gen_res.py OUTDIR

Everything is drawn from code so that the build carries no binary art. Output is deterministic
(same bytes on every run), so the resource DLL only rebuilds when this script changes.
"""
import math
import os
import struct
import sys
import wave

from PIL import Image, ImageDraw, ImageFont

MAGENTA = (255, 0, 255)
FONT_PATHS = (
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
)


def cjk_font(size):
    for path in FONT_PATHS:
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return None


def save_bmp(img, path):
    img.convert("RGB").save(path, format="BMP")


# --- combo box arrow buttons: a 40 x 20 strip, normal at x 0, pressed at x 20 --------------
# One colour scheme per table skin (purple, blue, green, and the beige default).
COMBO_SCHEMES = (
    ((96, 40, 104), (190, 160, 209)),
    ((40, 70, 120), (185, 221, 244)),
    ((44, 96, 52), (192, 230, 171)),
    ((110, 84, 50), (233, 221, 188)),
)


def combo_button(face, arrow):
    img = Image.new("RGB", (40, 20), face)
    d = ImageDraw.Draw(img)
    for frame in range(2):
        x0 = frame * 20
        pressed = frame == 1
        light = tuple(min(255, c + 60) for c in face)
        dark = tuple(max(0, c - 50) for c in face)
        top, bottom = (dark, light) if pressed else (light, dark)
        d.rectangle([x0, 0, x0 + 19, 19], fill=face)
        d.line([x0, 0, x0 + 19, 0], fill=top)
        d.line([x0, 0, x0, 19], fill=top)
        d.line([x0, 19, x0 + 19, 19], fill=bottom)
        d.line([x0 + 19, 0, x0 + 19, 19], fill=bottom)
        off = 1 if pressed else 0
        cx, cy = x0 + 10 + off, 9 + off
        d.polygon([(cx - 5, cy - 2), (cx + 5, cy - 2), (cx, cy + 4)], fill=arrow)
    return img


# --- web pop-up frame: corners with cut (magenta) rounded outer corners ---------------------
CAPTION_H = 28
BORDER = 4
BOTTOM_H = 8
CORNER_W = 20
FRAME_DARK = (92, 46, 20)
FRAME_MID = (176, 104, 44)
FRAME_LIGHT = (240, 196, 120)
CLIENT = (250, 244, 230)


def caption_strip(w):
    img = Image.new("RGB", (w, CAPTION_H))
    d = ImageDraw.Draw(img)
    for y in range(CAPTION_H):
        t = y / (CAPTION_H - 1)
        c = tuple(int(FRAME_LIGHT[i] * (1 - t) + FRAME_MID[i] * t) for i in range(3))
        d.line([0, y, w - 1, y], fill=c)
    d.line([0, 0, w - 1, 0], fill=FRAME_DARK)
    return img


def bottom_strip(w):
    img = Image.new("RGB", (w, BOTTOM_H), FRAME_MID)
    d = ImageDraw.Draw(img)
    d.line([0, BOTTOM_H - 1, w - 1, BOTTOM_H - 1], fill=FRAME_DARK)
    d.line([0, 0, w - 1, 0], fill=FRAME_LIGHT)
    return img


def round_corner(img, corner, radius=6):
    """Cuts a quarter circle out of one outer corner (magenta) and darkens its rim."""
    w, h = img.size
    px = img.load()
    for y in range(radius):
        for x in range(radius):
            dx, dy = radius - x - 0.5, radius - y - 0.5
            if dx * dx + dy * dy > radius * radius:
                tx = x if corner in ("tl", "bl") else w - 1 - x
                ty = y if corner in ("tl", "tr") else h - 1 - y
                px[tx, ty] = MAGENTA
    return img


def popup_pieces():
    left_edge = Image.new("RGB", (BORDER, 8), FRAME_MID)
    ImageDraw.Draw(left_edge).line([0, 0, 0, 7], fill=FRAME_DARK)
    right_edge = Image.new("RGB", (BORDER, 8), FRAME_MID)
    ImageDraw.Draw(right_edge).line([BORDER - 1, 0, BORDER - 1, 7], fill=FRAME_DARK)

    tl = caption_strip(CORNER_W)
    ImageDraw.Draw(tl).line([0, 0, 0, CAPTION_H - 1], fill=FRAME_DARK)
    tr = caption_strip(CORNER_W)
    ImageDraw.Draw(tr).line([CORNER_W - 1, 0, CORNER_W - 1, CAPTION_H - 1], fill=FRAME_DARK)
    bl = bottom_strip(CORNER_W)
    ImageDraw.Draw(bl).line([0, 0, 0, BOTTOM_H - 1], fill=FRAME_DARK)
    br = bottom_strip(CORNER_W)
    ImageDraw.Draw(br).line([CORNER_W - 1, 0, CORNER_W - 1, BOTTOM_H - 1], fill=FRAME_DARK)

    close = Image.new("RGB", (4 * 18, 18), MAGENTA)
    d = ImageDraw.Draw(close)
    looks = ((200, 80, 60), (236, 112, 84), (150, 50, 36), (128, 128, 128))
    for i, face in enumerate(looks):
        x0 = i * 18
        d.ellipse([x0 + 1, 1, x0 + 16, 16], fill=face, outline=FRAME_DARK)
        o = 1 if i == 2 else 0
        d.line([x0 + 5 + o, 5 + o, x0 + 12 + o, 12 + o], fill=(255, 255, 255), width=2)
        d.line([x0 + 12 + o, 5 + o, x0 + 5 + o, 12 + o], fill=(255, 255, 255), width=2)

    return {
        "popup_topleft.bmp": round_corner(tl, "tl"),
        "popup_top.bmp": caption_strip(8),
        "popup_topright.bmp": round_corner(tr, "tr"),
        "popup_left.bmp": left_edge,
        "popup_right.bmp": right_edge,
        "popup_bottomleft.bmp": round_corner(bl, "bl", 4),
        "popup_bottom.bmp": bottom_strip(8),
        "popup_bottomright.bmp": round_corner(br, "br", 4),
        "popup_client.bmp": Image.new("RGB", (8, 8), CLIENT),
        "popup_close.bmp": close,
    }


# --- loading window: 250 x 90 RGBA panels and the 4 x 5 progress marker ---------------------
def loading_panel(top, bottom, title):
    w, h = 250, 90
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    grad = Image.new("RGBA", (w, h))
    gd = ImageDraw.Draw(grad)
    for y in range(h):
        t = y / (h - 1)
        gd.line([0, y, w - 1, y], fill=tuple(int(top[i] * (1 - t) + bottom[i] * t) for i in range(3)) + (235,))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w - 1, h - 1], radius=14, fill=255)
    img.paste(grad, (0, 0), mask)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=14, outline=(255, 230, 160, 255), width=2)
    font = cjk_font(18)
    if font is not None:
        d.text((w // 2, 30), title, font=font, fill=(255, 244, 214, 255), anchor="mm")
        small = cjk_font(12)
        d.text((w // 2, 56), "正在加载，请稍候……", font=small, fill=(255, 230, 180, 255), anchor="mm")
    # The marker runs along y 76-80 from x 10 to x 242.
    d.rounded_rectangle([8, 74, 244, 82], radius=3, fill=(40, 24, 10, 200), outline=(255, 220, 150, 255))
    return img


def loading_marker():
    img = Image.new("RGBA", (4, 5), (255, 214, 64, 255))
    d = ImageDraw.Draw(img)
    d.line([0, 0, 3, 0], fill=(255, 246, 200, 255))
    d.line([0, 4, 3, 4], fill=(196, 140, 20, 255))
    return img


# --- icon: a tile with the red "中" in 16, 32 and 48 pixels ---------------------------------
def icon_image(size):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    m = max(1, size // 16)
    d.rounded_rectangle([m, 0, size - 1 - m, size - 1], radius=max(2, size // 6),
                        fill=(34, 120, 70, 255))
    d.rounded_rectangle([m, 0, size - 1 - m, size - 1 - max(2, size // 8)], radius=max(2, size // 6),
                        fill=(252, 248, 236, 255), outline=(180, 170, 150, 255))
    font = cjk_font(int(size * 0.72))
    if font is not None:
        d.text((size / 2, size * 0.44), "中", font=font, fill=(204, 20, 30, 255), anchor="mm")
    else:
        d.rectangle([size * 0.3, size * 0.25, size * 0.7, size * 0.6], outline=(204, 20, 30, 255))
    return img


def icon_entry(img):
    """One icon image as a 32-bit DIB with its AND mask (readable by every Windows version)."""
    size = img.size[0]
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    px = img.load()
    xor = bytearray()
    mask_row = ((size + 31) // 32) * 4
    andmask = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(size):
            r, g, b, a = px[x, y]
            xor += bytes((b, g, r, a))
            if a == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        andmask += row
    return header + bytes(xor) + bytes(andmask)


def save_icon(path):
    entries = [(s, icon_entry(icon_image(s))) for s in (16, 32, 48)]
    out = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in entries:
        out += data
    with open(path, "wb") as f:
        f.write(out)


# --- hand cursor: 32 x 32, XOR plane then AND plane, 1 bit per pixel, hot spot (6, 0) --------
HAND = [
    "      ##                        ",
    "     #..#                       ",
    "     #..#                       ",
    "     #..#                       ",
    "     #..#                       ",
    "     #..###                     ",
    "     #..#..###                  ",
    "     #..#..#..##                ",
    "     #..#..#..#.#               ",
    " ### #..#..#..#..#              ",
    " #..##........#..#              ",
    " #...#...........#              ",
    "  #..#...........#              ",
    "   #.............#              ",
    "   #.............#              ",
    "    #............#              ",
    "    #...........#               ",
    "     #..........#               ",
    "     #.........#                ",
    "      #........#                ",
    "      #........#                ",
    "      ##########                ",
]


def hand_cursor():
    xor = bytearray(128)
    andp = bytearray(b"\xff" * 128)
    for y, row in enumerate(HAND):
        for x, ch in enumerate(row[:32]):
            if ch == " ":
                continue
            byte, bit = y * 4 + x // 8, 0x80 >> (x % 8)
            andp[byte] &= ~bit & 0xFF
            if ch == ".":
                xor[byte] |= bit
    return bytes(xor) + bytes(andp)


# --- button sounds: short 16-bit mono PCM --------------------------------------------------
def write_wave(path, samples, rate=22050):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s)))) for s in samples))


def tone(freq, ms, volume=0.35, rate=22050, decay=6.0):
    n = int(rate * ms / 1000)
    return [volume * 32767 * math.sin(2 * math.pi * freq * i / rate) * math.exp(-decay * i / n)
            for i in range(n)]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_res.py OUTDIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    for i, (face, arrow) in enumerate(COMBO_SCHEMES):
        save_bmp(combo_button(face, arrow), os.path.join(out, "combo_button%d.bmp" % i))
    for name, img in popup_pieces().items():
        save_bmp(img, os.path.join(out, name))

    loading_panel((120, 52, 130), (52, 16, 60), "霁岭麻将").save(os.path.join(out, "loading_default.png"))
    loading_panel((40, 92, 150), (14, 36, 80), "霁岭麻将·大众玩法").save(os.path.join(out, "loading_kind4.png"))
    loading_panel((36, 120, 70), (12, 56, 30), "正在更换桌面风格").save(os.path.join(out, "loading_kind3.png"))
    loading_marker().save(os.path.join(out, "loading_marker.png"))

    save_icon(os.path.join(out, "app.ico"))
    with open(os.path.join(out, "handcursor.bin"), "wb") as f:
        f.write(hand_cursor())

    write_wave(os.path.join(out, "button_hover.wav"), tone(1760, 40, 0.2))
    write_wave(os.path.join(out, "button_click.wav"), tone(880, 70, 0.4))
    print("gen_res: wrote the resource pictures and sounds to %s" % out)


if __name__ == "__main__":
    main()
