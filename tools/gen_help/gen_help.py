#!/usr/bin/env python3
"""Writes the rules help pages that the help window shows (help/index*.html).

Usage: gen_help.py OUTDIR

One page per game kind: index.html (kind 3), index1.html (kind 4), index2.html (kind 5) and
index3.html (kind 6 and every other kind). Each page lists every scoring item of the fan table
(tools/gen_fans) with an anchor "fan_NNN" (the item's id, three digits), its name, its points
in that kind (or that the kind does not score it) and a short explanation. The pages are in
code page 936, like the rest of the program's texts.
"""
import html
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gen_fans"))
from gen_fans import FAN_NAMES, POINTS  # noqa: E402

# Our own short explanations, by fan id.
EXPLAIN = (
    "七对和牌，其中有三个对子是相同的四张牌。",
    "七对和牌，其中有两个对子是相同的四张牌。",
    "七对和牌，其中有一个对子是相同的四张牌。",
    "整手牌只用万、条、筒中的一种花色，不含字牌。",
    "由七个不同的对子组成的和牌。",
    "同一花色的一二三、四五六、七八九三组顺子都在手中。",
    "开杠后补上的那张牌正好自摸和牌。",
    "四组都是刻子或杠，再加一对将。",
    "只用一种花色，再加上风牌或箭牌。",
    "四组牌全部吃、碰、明杠而来，最后单钓别人打出的牌和牌。",
    "没有吃、碰、明杠，和别人打出的牌。",
    "别人开杠后打出的牌正好让你和牌。",
    "和牌的那张牌是自己摸到的。",
    "一九万、一九条、一九筒和七种字牌各一张，其中一种成对。",
    "摸牌墙最后一张牌自摸和牌。",
    "别人补杠时加上的那张牌正好让你和牌。",
    "只能和一二三中的三或七八九中的七。",
    "只能和顺子中间的那一张。",
    "庄家起手十四张牌就已和牌。",
    "闲家在第一轮摸牌时就和牌。",
    "和的是整局最后打出的那张牌。",
    "庄家和牌时另外加计。",
    "没有其他番种的和牌（门前清、庄家、报听可同计），顺子、刻子、字牌均可。",
    "本局规定只能自摸和牌时的自摸。",
    "听牌时先报听，之后和牌。",
    "将牌是二、五或八。",
    "整手牌全部是风牌和箭牌。",
    "十四张牌互不相靠：同花色的牌间隔至少两位，字牌各不相同。",
    "起手就已听牌并报听。",
    "有一组风牌的刻子。",
    "碰后再加一张，或用手中三张杠别人打出的牌。",
    "手中四张相同的牌暗自开杠。",
    "风牌的明杠。",
    "风牌的暗杠。",
    "箭牌（中、发、白）的暗杠。",
    "箭牌（中、发、白）的明杠。",
    "有一组箭牌（中、发、白）的刻子。",
)

PAGES = (("index.html", 3, "玩法一"), ("index1.html", 4, "玩法二"),
         ("index2.html", 5, "玩法三"), ("index3.html", 6, "玩法四"))


def render(kind, title):
    points = POINTS[kind]
    rows = []
    for fan, name in enumerate(FAN_NAMES):
        value = points[fan] if fan < len(points) else None
        score = "%d 番" % value if value is not None else "本玩法不计"
        rows.append(
            '<tr id="fan_%03d"><td><a name="fan_%03d"></a>%s</td><td>%s</td><td>%s</td></tr>'
            % (fan, fan, html.escape(name), score, html.escape(EXPLAIN[fan])))
    return """<!DOCTYPE html>
<html><head><meta http-equiv="Content-Type" content="text/html; charset=gbk">
<title>%s 番种说明</title>
<style>body{font-family:SimSun,sans-serif;font-size:12px;background:#f6f1e4;color:#333}
table{border-collapse:collapse;width:100%%}td{border-bottom:1px solid #d8ccb0;padding:3px}
tr:target{background:#ffe9a8}</style></head>
<body><h3>%s 番种说明</h3>
<p>和牌时按下列番种计分；点击结果窗口中的番种可跳到这里的说明。</p>
<table><tr><th>番种</th><th>番数</th><th>说明</th></tr>
%s
</table></body></html>
""" % (title, title, "\n".join(rows))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: gen_help.py OUTDIR\n")
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    assert len(EXPLAIN) == len(FAN_NAMES)
    for name, kind, title in PAGES:
        path = os.path.join(out, name)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(render(kind, title).encode("gbk"))
        os.replace(tmp, path)
    print("gen_help: wrote %d help pages to %s" % (len(PAGES), out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
