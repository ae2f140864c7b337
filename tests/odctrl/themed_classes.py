#!/usr/bin/env python3
"""Lists every class of the owner-draw library that declares a static LoadTheme, for the test
that checks the library's entry runs them all.

Usage: themed_classes.py OUTPUT HEADER...
Writes the #include of every such header, then OD_THEMED_CLASSES: OD_THEMED(ClassName) for
each class.
"""
import os
import re
import sys

CLASS = re.compile(r"^\s*class\s+(?:\w+\s+)?(C\w+)\s*(?::[^;{]*)?\{", re.M)
LOAD = re.compile(r"^\s*static\s+void\s+LoadTheme\s*\(\s*\)\s*[;{]", re.M)


def main():
    out, headers = sys.argv[1], sorted(sys.argv[2:])
    lines = ["// Generated from the library's headers; do not edit."]
    found = []
    for path in headers:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        classes = [(m.start(), m.group(1)) for m in CLASS.finditer(text)]
        names = []
        for m in LOAD.finditer(text):
            owner = [name for pos, name in classes if pos < m.start()]
            if owner and owner[-1] not in names:
                names.append(owner[-1])
        if names:
            rel = path.replace("\\", "/")
            rel = rel[rel.rindex("/odctrl/") + 1:]
            lines.append('#include "%s"' % rel)
            found += names
    lines.append("#define OD_THEMED_CLASSES \\")
    lines += ["    OD_THEMED(%s) \\" % n for n in found]
    lines.append("")
    if not found:
        sys.exit("themed_classes: no LoadTheme found")
    data = "\n".join(lines) + "\n"
    if not os.path.exists(out) or open(out, encoding="utf-8").read() != data:
        with open(out, "w", encoding="utf-8") as f:
            f.write(data)


main()
