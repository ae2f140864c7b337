#!/usr/bin/env python3
"""Writes the default fan table file (fans.dat) that the rules engine loads at start.

Usage: gen_fans.py OUTFILE

The file is an ini document in code page 936: [Info] Version, and for each rule mode 0-8 the
six lists color0-color5 of fan ids. The lists group the fans for display:

  color0  fans worth 6 points or more in that mode
  color1  fans worth 4 or 5 points
  color2  fans worth 2 or 3 points
  color3  fans worth 1 point
  color4  the counted fans 29-36 (wind and dragon pongs, kongs) that the mode scores
  color5  fans the mode does not score

Modes without a points table (0-2, 7, 8) list the scoring fans 0-28 in color2 and the counted
fans in color4. The server replaces the file whole when its table changes.
"""
import os
import sys

VERSION = 1000

# Our names of the 37 fans, by id (the result window shows ids 0-28 from the resource DLL).
# Fan 22 is the plain win, found only when no other fan (but 10, 21 or 24) is: a hand of pongs
# gets it too, so it is not named after the all-chows hand.
FAN_NAMES = (
    "三豪华七对", "双豪华七对", "豪华七对", "清一色", "七对", "一条龙", "杠上开花", "碰碰和",
    "混一色", "全求人", "门前清", "杠上炮", "自摸", "十三幺", "妙手回春", "抢杠和", "边张",
    "坎张", "天和", "地和", "海底捞月", "庄家", "鸡和", "限定自摸", "报听", "二五八将",
    "字一色", "十三不靠", "天听", "风刻", "明杠", "暗杠", "风明杠", "风暗杠", "箭暗杠",
    "箭明杠", "箭刻",
)

# Points by mode (3-6) and fan id; None where the mode does not score the fan.
_ = None
POINTS = {
    3: (8, 6, 4, 4, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, _, _, 6, 4, 1, 1, 1, 2, 1,
        _, _, _, _, _, _, _, _, _, _, _, _),
    4: (6, 5, 4, 3, 3, _, 2, 2, 2, 2, 2, 2, _, _, 1, _, 2, 2, 4, 3, 2, 2, 1, _, 2,
        _, _, _, _, _, _, _, _, _, _, _, _),
    5: (_, _, _, 5, 2, 2, 2, 2, 2, _, _, _, _, 1, _, 1, _, _, 6, 5, _, _, 1, _, _,
        5, _, _, _, 1, 1, 2, 2, 3, 3, 2, 1),
    6: (_, _, 4, 2, 2, 2, 2, 2, _, _, _, _, _, _, _, _, _, _, 2, 2, 2, _, 1, _, _,
        2, 2, 2, 2, _, 1, 1, 1, 1, 1, 1, _),
}

FAN_COUNT = len(FAN_NAMES)
COUNTED_FIRST = 29


def colour_of(fan, points):
    if points is None:
        return 5
    if fan >= COUNTED_FIRST:
        return 4
    if points >= 6:
        return 0
    if points >= 4:
        return 1
    if points >= 2:
        return 2
    return 3


def mode_lists(mode):
    lists = [[] for _ in range(6)]
    table = POINTS.get(mode)
    for fan in range(FAN_COUNT):
        if table is None:
            lists[4 if fan >= COUNTED_FIRST else 2].append(fan)
        else:
            lists[colour_of(fan, table[fan])].append(fan)
    return lists


def render():
    lines = [
        "; Fan table of the mahjong table client. The server replaces this file whole.",
        "; Lists per mode: color0 6+ points, color1 4-5, color2 2-3, color3 1,",
        "; color4 counted fans, color5 fans the mode does not score.",
        ";",
    ]
    for fan, name in enumerate(FAN_NAMES):
        lines.append("; %2d %s" % (fan, name))
    lines += ["", "[Info]", "Version=%d" % VERSION]
    for mode in range(9):
        lines += ["", "[mode%d]" % mode]
        for colour, fans in enumerate(mode_lists(mode)):
            lines.append("color%d=%s" % (colour, " ".join(str(f) for f in fans)))
    return "\r\n".join(lines) + "\r\n"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_fans.py OUTFILE")
    out = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    data = render().encode("gbk")
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, out)
    print("gen_fans: wrote %s (%d bytes)" % (out, len(data)))


if __name__ == "__main__":
    main()
