#!/usr/bin/python3
"""Writes the dialog skin: PEXA.thm (sections HMDLG and HMDLG_<name>, GBK text) in the
output folder and the pictures it names in the output folder's Theme sub-folder.

    gen_dlgskin.py OUTDIR

Every picture is drawn here; nothing is copied from elsewhere. Backgrounds and strips are
24-bit BMP files (a colour key must survive exactly, which rules out JPEG); icons are
64 x 64 ICO files. Magenta (255, 0, 255) marks the transparent corners of the sheets.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

MAGENTA = (255, 0, 255)
FONT_FILES = [
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
]

# Colours of the dialogs: a dark green body with a lacquer-red caption, gold title text.
BODY = (34, 72, 58)
BODY_EDGE = (20, 44, 36)
CAPTION_TOP = (150, 40, 30)
CAPTION_BOTTOM = (96, 22, 16)
CAPTION_NA_TOP = (110, 104, 98)
CAPTION_NA_BOTTOM = (74, 70, 66)
GOLD = (236, 196, 96)


def font(size):
    for path in FONT_FILES:
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def rounded_corner_mask(w, h, r):
    """A mask of the sheet: 255 inside the rounded rectangle, 0 outside."""
    m = Image.new("L", (w, h), 0)
    ImageDraw.Draw(m).rounded_rectangle([0, 0, w - 1, h - 1], radius=r, fill=255)
    return m


def background_sheet(cell_w, cell_h, caption_h, top, bottom):
    """The 3 x 3 nine-slice sheet: caption band in the top row (none when caption_h is 0),
    border, body."""
    w, h = cell_w * 3, cell_h * 3
    img = Image.new("RGB", (w, h), BODY)
    d = ImageDraw.Draw(img)
    for y in range(caption_h):
        d.line([(0, y), (w - 1, y)], fill=lerp(top, bottom, y / max(1, caption_h - 1)))
    if caption_h == 0:
        caption_h = 2
    else:
        d.line([(0, caption_h), (w - 1, caption_h)], fill=GOLD)
    # Outer border: dark line and a gold inner line, 4 pixels in all.
    d.rectangle([0, 0, w - 1, h - 1], outline=BODY_EDGE)
    d.rectangle([1, 1, w - 2, h - 2], outline=lerp(top, (0, 0, 0), 0.3))
    d.rectangle([2, caption_h, w - 3, h - 3], outline=GOLD)
    d.rectangle([3, caption_h + 1, w - 4, h - 4], outline=BODY_EDGE)
    # A faint highlight under the caption's top edge.
    d.line([(3, 2), (w - 4, 2)], fill=lerp(top, (255, 255, 255), 0.35))
    mask = rounded_corner_mask(w, h, 6)
    key = Image.new("RGB", (w, h), MAGENTA)
    return Image.composite(img, key, mask)


def caption_strip(size, glyph, base):
    """Four frames (normal, hover, pressed, disabled) of a caption button."""
    frames = []
    looks = [
        (base, (250, 236, 200), 0),
        (lerp(base, (255, 255, 255), 0.3), (255, 255, 255), 0),
        (lerp(base, (0, 0, 0), 0.35), (230, 210, 170), 1),
        ((128, 128, 128), (190, 190, 190), 0),
    ]
    for fill, ink, shift in looks:
        f = Image.new("RGB", (size, size), fill)
        d = ImageDraw.Draw(f)
        d.rectangle([0, 0, size - 1, size - 1], outline=lerp(fill, (0, 0, 0), 0.5))
        o = 4 + shift
        e = size - 5 + shift
        if glyph == "close":
            d.line([(o, o), (e, e)], fill=ink, width=2)
            d.line([(o, e), (e, o)], fill=ink, width=2)
        elif glyph == "max":
            d.rectangle([o, o, e, e], outline=ink, width=1)
            d.line([(o, o + 1), (e, o + 1)], fill=ink, width=1)
        else:  # restore: two overlapping windows
            d.rectangle([o + 3, o, e, e - 3], outline=ink)
            d.rectangle([o, o + 3, e - 3, e], outline=ink, fill=fill)
        frames.append(f)
    strip = Image.new("RGB", (size * 4, size))
    for i, f in enumerate(frames):
        strip.paste(f, (i * size, 0))
    return strip


def button_strip(text, w=76, h=26, shaped=False):
    """Four frames of a dialog button with its caption drawn in; shaped adds a fifth
    frame, the mask (black opaque, white transparent), and black outside the shape."""
    looks = [
        ((168, 52, 36), (118, 30, 20), GOLD, 0),
        ((204, 76, 52), (150, 44, 30), (255, 240, 190), 0),
        ((110, 28, 18), (150, 44, 30), (230, 200, 140), 1),
        ((140, 140, 140), (110, 110, 110), (200, 200, 200), 0),
    ]
    fnt = font(14)
    radius = h // 2 if shaped else 4
    shape = rounded_corner_mask(w, h, radius)
    frames = []
    for top, bottom, ink, shift in looks:
        f = Image.new("RGB", (w, h), top)
        d = ImageDraw.Draw(f)
        for y in range(h):
            d.line([(0, y), (w - 1, y)], fill=lerp(top, bottom, y / (h - 1)))
        d.rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, outline=GOLD if shift == 0 else ink)
        box = d.textbbox((0, 0), text, font=fnt)
        tx = (w - (box[2] - box[0])) // 2 - box[0] + shift
        ty = (h - (box[3] - box[1])) // 2 - box[1] + shift
        d.text((tx, ty), text, font=fnt, fill=ink)
        if shaped:
            # Black outside the shape: the masked draw ANDs the mask in, then ORs the frame.
            f = Image.composite(f, Image.new("RGB", (w, h), (0, 0, 0)), shape)
        frames.append(f)
    if shaped:
        m = Image.new("RGB", (w, h), (255, 255, 255))
        m.paste((0, 0, 0), (0, 0, w, h), shape)
        frames.append(m)
    strip = Image.new("RGB", (w * len(frames), h))
    for i, f in enumerate(frames):
        strip.paste(f, (i * w, 0))
    return strip


def icon(kind):
    """A 64 x 64 icon: a disc with a mark, with alpha."""
    s = 64
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    colours = {
        "hand": (200, 36, 30),
        "question": (40, 110, 200),
        "exclamation": (230, 170, 20),
        "asterisk": (30, 150, 90),
        "wait": (60, 120, 180),
    }
    c = colours[kind]
    if kind == "exclamation":
        d.polygon([(32, 3), (61, 58), (3, 58)], fill=c + (255,), outline=(90, 60, 0, 255))
    else:
        d.ellipse([3, 3, 60, 60], fill=c + (255,), outline=(255, 255, 255, 255), width=3)
    fnt = font(40)
    mark = {"hand": "×", "question": "?", "exclamation": "!", "asterisk": "i", "wait": "…"}[kind]
    box = d.textbbox((0, 0), mark, font=fnt)
    tx = (s - (box[2] - box[0])) // 2 - box[0]
    ty = (s - (box[3] - box[1])) // 2 - box[1] + (6 if kind == "exclamation" else 0)
    d.text((tx, ty), mark, font=fnt, fill=(255, 255, 255, 255))
    return img


def write_ico(img, path):
    """An ICO file with one 64 x 64 image in the classic form: a 32-bit bottom-up DIB with
    alpha followed by its 1-bit AND mask."""
    import struct

    w, h = img.size
    px = img.load()
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = px[x, y]
            xor += bytes((b, g, r, a))
    row = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(row)
        for x in range(w):
            if px[x, y][3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    data = header + xor + mask
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1))
        f.write(struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), 6 + 16))
        f.write(data)


def rgb(c):
    return "%d,%d,%d" % c


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_dlgskin.py OUTDIR")
    out = sys.argv[1]
    theme = os.path.join(out, "Theme")
    os.makedirs(theme, exist_ok=True)

    def save_bmp(img, name):
        img.convert("RGB").save(os.path.join(theme, name), "BMP")

    save_bmp(background_sheet(20, 30, 24, CAPTION_TOP, CAPTION_BOTTOM), "dialogBK.bmp")
    save_bmp(background_sheet(20, 30, 24, CAPTION_NA_TOP, CAPTION_NA_BOTTOM), "dialogBKNA.bmp")
    # The wait dialog mostly shows no title: a sheet with a plain border.
    save_bmp(background_sheet(20, 20, 0, CAPTION_TOP, CAPTION_BOTTOM), "waitBK.bmp")
    save_bmp(caption_strip(18, "close", (170, 40, 30)), "titleclose.bmp")
    save_bmp(caption_strip(18, "max", (90, 60, 40)), "titlemax.bmp")
    save_bmp(caption_strip(18, "restore", (90, 60, 40)), "titlerestore.bmp")
    buttons = {
        "IDOK": ("btn_ok.bmp", "确定"),
        "IDCANCEL": ("btn_cancel.bmp", "取消"),
        "IDABORT": ("btn_abort.bmp", "终止"),
        "IDRETRY": ("btn_retry.bmp", "重试"),
        "IDIGNORE": ("btn_ignore.bmp", "忽略"),
        "IDYES": ("btn_yes.bmp", "是"),
        "IDNO": ("btn_no.bmp", "否"),
    }
    for _, (name, text) in buttons.items():
        save_bmp(button_strip(text), name)
    save_bmp(button_strip("按钮"), "dlgbutton.bmp")
    save_bmp(button_strip("取消", w=80, h=28, shaped=True), "btn_wait_cancel.bmp")
    for kind in ("hand", "question", "exclamation", "asterisk", "wait"):
        write_ico(icon(kind), os.path.join(theme, "icon_%s.ico" % kind))

    lines = [
        "; Dialog skin of the table client: shared values in [HMDLG], one section per dialog.",
        "; Written by tools/gen_dlgskin at build time.",
        "[HMDLG]",
        "backgrdbmp=dialogBK.bmp",
        "backgrdbmpNA=dialogBKNA.bmp",
        "AnomalyFrame=1",
        "usetitlemax=0",
        "ctrlcolor=" + rgb(BODY),
        "ctrltextcolor=255,255,255",
        "BorderWidth=4",
        "CaptionHeight=24",
        "titlefont=宋体",
        "titlecolor=" + rgb(GOLD),
        "titleclose=titleclose.bmp",
        "titlemax=titlemax.bmp",
        "titlerestore=0, titlerestore.bmp",
        "SysBtnRight=6",
        "SysBtnTop=3",
    ]
    lines += ["%s=%s" % (key, name) for key, (name, _) in buttons.items()]
    lines += [
        "",
        "[HMDLG_MsgBox]",
        "title=提示",
        "ICONHAND=icon_hand.ico",
        "ICONQUESTION=icon_question.ico",
        "ICONEXCLAMATION=icon_exclamation.ico",
        "ICONASTERISK=icon_asterisk.ico",
        "IDI_EXCLAMATION=icon_exclamation.ico",
        "",
        "[HMDLG_Wait]",
        "title=请稍候",
        "backgrdbmp=waitBK.bmp",
        "Icon=icon_wait.ico",
        "IDCANCEL=0, btn_wait_cancel.bmp",
        "",
        "[HMDLG_Exchange]",
        "usetitlemax=1",
        "Resize=1",
        "",
    ]
    with open(os.path.join(out, "PEXA.thm"), "wb") as f:
        f.write("\r\n".join(lines).encode("gbk"))


if __name__ == "__main__":
    main()
