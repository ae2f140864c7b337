#!/usr/bin/env python3
"""Writes the default sound themes: sound\\sound00.ini to sound\\sound04.ini and their PCM files.

Usage: gen_sound.py OUTDIR      (the program's folder; files go to OUTDIR/sound)

Every event the table raises gets its own short sound, synthesised here (no recordings): tile
voices encode the suit by timbre and the rank by pitch, claims and wins are short motifs, table
effects are clicks and noises. Section "Sound" holds the default (first) voice, "Sound1" the
second voice (higher pitch); phrases are sections "01-<id>" with Text and Type. Themes 1-4
are further voice sets with tile, claim and win voices only: the rest falls back to theme 0.
Voice set 4 is the one a new player's settings choose, so it is a whole set.
Ini files are code page 936 with CRLF line ends, as the program reads them.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050

# --- synthesis ------------------------------------------------------------------------------


def envelope(i, n, attack=0.01, release=0.25):
    a = max(1, int(n * attack))
    r = max(1, int(n * release))
    if i < a:
        return i / a
    if i > n - r:
        return max(0.0, (n - i) / r)
    return 1.0


def osc(kind, phase):
    x = phase % 1.0
    if kind == "sine":
        return math.sin(2 * math.pi * x)
    if kind == "triangle":
        return 4 * abs(x - 0.5) - 1
    if kind == "square":
        return 0.6 if x < 0.5 else -0.6
    if kind == "saw":
        return 2 * x - 1
    raise ValueError(kind)


def note(freq, ms, kind="sine", volume=0.4):
    n = int(RATE * ms / 1000)
    return [volume * envelope(i, n) * osc(kind, freq * i / RATE) for i in range(n)]


def chord(freqs, ms, kind="sine", volume=0.4):
    n = int(RATE * ms / 1000)
    parts = [note(f, ms, kind, volume / len(freqs)) for f in freqs]
    return [sum(p[i] for p in parts) for i in range(n)]


def noise(ms, volume=0.3, seed=1, decay=5.0):
    rng = random.Random(seed)
    n = int(RATE * ms / 1000)
    return [volume * rng.uniform(-1, 1) * math.exp(-decay * i / n) for i in range(n)]


def silence(ms):
    return [0.0] * int(RATE * ms / 1000)


def seq(*parts):
    out = []
    for p in parts:
        out += p
    return out


def mix(a, b):
    n = max(len(a), len(b))
    return [(a[i] if i < len(a) else 0) + (b[i] if i < len(b) else 0) for i in range(n)]


def write_wave(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(
            struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


# --- the events -----------------------------------------------------------------------------

PENTATONIC = (1.0, 9 / 8, 5 / 4, 3 / 2, 5 / 3, 2.0, 9 / 4, 5 / 2, 3.0)
SUIT_TIMBRE = {0: "sine", 1: "triangle", 2: "square"}
SUIT_NAMES = {0: "万", 1: "条", 2: "饼"}


def tile_faces():
    """(code, label) of every face: suits, winds, dragons, flowers, seasons (copy bits 0)."""
    faces = []
    for kind in range(3):
        for rank in range(9):
            faces.append(((kind << 8) | (rank << 4), "%d%s" % (rank + 1, SUIT_NAMES[kind])))
    for rank, name in enumerate("东南西北"):
        faces.append(((3 << 8) | (rank << 4), name))
    for rank, name in enumerate("中发白"):
        faces.append(((4 << 8) | (rank << 4), name))
    for rank, name in enumerate("梅兰竹菊"):
        faces.append(((5 << 8) | (rank << 4), name))
    for rank, name in enumerate("春夏秋冬"):
        faces.append(((6 << 8) | (rank << 4), name))
    return faces


def tile_voice(code, base, timbre_shift=0):
    kind, rank = code >> 8, (code >> 4) & 15
    if kind <= 2:
        timbre = ("sine", "triangle", "square", "saw")[(kind + timbre_shift) % 4]
        f = base * PENTATONIC[rank]
        return seq(note(f * 0.75, 50, timbre, 0.3), note(f, 160, timbre, 0.45))
    if kind == 3:
        f = base * (1.0, 1.25, 1.5, 1.875)[rank]
        return mix(noise(220, 0.15, seed=30 + rank), note(f, 220, "triangle", 0.4))
    if kind == 4:
        f = base * (1.0, 1.2, 1.5)[rank]
        return chord([f, f * 1.25, f * 1.5], 240, "sine", 0.5)
    f = base * 2 * (1.0, 1.125, 1.25, 1.5)[rank]
    step = 1 if kind == 5 else -1
    return seq(*[note(f * PENTATONIC[4 + step * k], 60, "sine", 0.35) for k in range(3)])


def action_voice(index, base):
    motifs = {
        1: ((1.0, 80), (1.25, 120)),  # chow
        2: ((1.5, 80), (1.5, 120)),  # pong
        4: ((1.0, 70), (1.5, 70), (2.0, 160)),  # kong
        8: ((2.0, 120), (1.5, 200)),  # ready
        64: ((2.5, 60), (3.0, 60), (2.5, 100)),  # flower
        128: ((1.125, 80), (1.5, 80), (1.875, 140)),  # wind set
    }
    return seq(*[note(base * m, ms, "triangle", 0.45) for m, ms in motifs[index]])


def win_voice(index, base):
    if index == 0:  # a declared win the server refused
        return seq(note(base * 1.5, 120, "square", 0.3), note(base, 260, "square", 0.3))
    steps = {21: (1, 1.25, 1.5), 22: (1.5, 1.25, 1, 0.75), 23: (1, 1.5, 2), 24: (1, 1.25, 2),
             25: (1, 1.25, 1.5, 2)}[index]
    return seq(*[note(base * s, 110, "sine", 0.5) for s in steps[:-1]],
               chord([base * steps[-1], base * steps[-1] * 1.25, base * steps[-1] * 1.5], 420))


TABLE_EFFECTS = {
    1: lambda: seq(note(1320, 40, "sine", 0.3), note(1760, 90, "sine", 0.3)),  # flying sprite
    11: lambda: chord([523, 659, 784], 380, "triangle", 0.5),  # hand starts
    12: lambda: noise(90, 0.35, seed=12, decay=3.0),  # wall shuffle step
    14: lambda: mix(noise(40, 0.4, seed=14, decay=8.0), note(600, 40, "sine", 0.2)),  # draw/deal
    15: lambda: mix(noise(70, 0.5, seed=15, decay=6.0), note(220, 70, "sine", 0.3)),  # discard
    17: lambda: seq(note(784, 90), note(1047, 160)),  # ready answers in
    19: lambda: mix(noise(200, 0.4, seed=19, decay=2.5), note(330, 200, "triangle", 0.2)),
}

SYSTEM_SOUNDS = {
    31: lambda: seq(note(1000, 70, "square", 0.3), silence(60), note(1000, 70, "square", 0.3)),
    37: lambda: seq(note(392, 120), note(523, 120), note(659, 120), chord([523, 659, 784], 360)),
    38: lambda: seq(note(659, 110, "triangle"), note(494, 200, "triangle")),
    39: lambda: seq(note(494, 110, "triangle"), note(659, 200, "triangle")),
}

PHRASES = (
    (10001, 1, "大家好，很高兴见到各位！"),
    (10002, 1, "又见面了，今天手气怎么样？"),
    (10003, 2, "快点出牌吧，我等得花儿都谢了。"),
    (10004, 2, "别想了，打哪张都一样。"),
    (10005, 3, "好牌！漂亮！"),
    (10006, 3, "这把运气真不错。"),
    (10007, 4, "哎呀，又点炮了。"),
    (10008, 4, "今天的牌怎么这么差……"),
    (10009, 5, "我先走了，下次再玩！"),
    (10010, 5, "再来一局吧！"),
)


def phrase_sound(i):
    rng = random.Random(10000 + i)
    base = 330 * (1 + 0.1 * (i % 5))
    return seq(*[note(base * rng.choice(PENTATONIC[:6]), rng.choice((70, 90, 120)), "sine", 0.4)
                 for _ in range(5)])


# --- writing a theme ------------------------------------------------------------------------


class Theme:
    def __init__(self, root, number, name):
        self.number = number
        self.name = name
        self.folder = os.path.join(root, "sound%02d" % number)
        self.ini = os.path.join(root, "sound%02d.ini" % number)
        self.sections = {}
        self.files = {}
        os.makedirs(self.folder, exist_ok=True)

    def put(self, section, key, names_and_samples):
        names = []
        for name, samples in names_and_samples:
            if name not in self.files:
                self.files[name] = samples
            names.append(name)
        self.sections.setdefault(section, []).append((key, ", ".join(names)))

    def write(self, extra_sections=()):
        for name, samples in sorted(self.files.items()):
            write_wave(os.path.join(self.folder, name), samples)
        lines = ["; Sound theme %02d: %s. Keys are kind-index (tile voices: 02-<face code>)."
                 % (self.number, self.name), "", "[config]", "name=%s" % self.name]
        for section in ("Sound", "Sound1"):
            if section in self.sections:
                lines += ["", "[%s]" % section]
                lines += ["%s=%s" % kv for kv in self.sections[section]]
        for section, pairs in extra_sections:
            lines += ["", "[%s]" % section] + ["%s=%s" % kv for kv in pairs]
        data = ("\r\n".join(lines) + "\r\n").encode("gbk")
        tmp = self.ini + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, self.ini)
        return len(self.files)


def voice_keys(theme, section, base, timbre_shift, prefix):
    for code, _label in tile_faces():
        theme.put(section, "02-%03X" % code,
                  [("%stile_%03x.wav" % (prefix, code), tile_voice(code, base, timbre_shift))])
    for index in (1, 2, 4, 8, 64, 128):
        theme.put(section, "04-%03d" % index,
                  [("%saction_%d.wav" % (prefix, index), action_voice(index, base))])


def build_theme0(root):
    t = Theme(root, 0, "普通话")
    voice_keys(t, "Sound", 220.0, 0, "")
    voice_keys(t, "Sound1", 277.0, 0, "f_")
    for index in (0, 21, 22, 23, 24, 25):
        t.put("Sound", "05-%03d" % index, [("win_%d.wav" % index, win_voice(index, 262.0))])
        t.put("Sound1", "05-%03d" % index, [("f_win_%d.wav" % index, win_voice(index, 392.0))])
    for index, make in sorted(TABLE_EFFECTS.items()):
        if index == 15:  # two discard clicks, one chosen at random each time
            t.put("Sound", "05-015", [("effect_15a.wav", make()),
                                     ("effect_15b.wav", mix(noise(60, 0.45, seed=151, decay=7.0),
                                                            note(250, 60, "sine", 0.3)))])
        else:
            t.put("Sound", "05-%03d" % index, [("effect_%d.wav" % index, make())])
    for index, make in sorted(SYSTEM_SOUNDS.items()):
        t.put("Sound", "06-%03d" % index, [("system_%d.wav" % index, make())])
    phrases = []
    for i, (pid, ptype, text) in enumerate(PHRASES):
        t.put("Sound", "01-%d" % pid, [("phrase_%d.wav" % pid, phrase_sound(i))])
        phrases.append(("01-%d" % pid, (("Text", text), ("Type", str(ptype)))))
    return t.write(phrases)


# The further voice sets: number, name, the two voices' base pitches, the timbre shift, and
# whether the set has its own win voices.
VOICE_SETS = (
    (1, "方言", 196.0, 311.0, 1, False),
    (2, "清亮", 247.0, 349.0, 2, True),
    (3, "浑厚", 165.0, 233.0, 3, True),
    (4, "标准", 208.0, 294.0, 0, True),
)


def build_voice_set(root, number, name, base, base1, timbre_shift, wins):
    t = Theme(root, number, name)
    voice_keys(t, "Sound", base, timbre_shift, "")
    voice_keys(t, "Sound1", base1, timbre_shift, "f_")
    if wins:
        for index in (21, 22, 23, 24, 25):
            t.put("Sound", "05-%03d" % index, [("win_%d.wav" % index, win_voice(index, base * 1.2))])
            t.put("Sound1", "05-%03d" % index,
                  [("f_win_%d.wav" % index, win_voice(index, base1 * 1.3))])
    return t.write()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_sound.py OUTDIR")
    root = os.path.join(sys.argv[1], "sound")
    os.makedirs(root, exist_ok=True)
    counts = ["00 (%d files)" % build_theme0(root)]
    for number, name, base, base1, shift, wins in VOICE_SETS:
        counts.append("%02d (%d files)" % (number, build_voice_set(root, number, name, base, base1,
                                                                  shift, wins)))
    print("gen_sound: wrote sound themes %s to %s" % (", ".join(counts), root))


if __name__ == "__main__":
    main()
