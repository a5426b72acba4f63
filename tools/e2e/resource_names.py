#!/usr/bin/env python3
"""Writes the table of names qivdrive accepts for the program's numbers:
one line '{"NAME", NAME},' per object-like #define of resources/resource_ids.h
(commands, dialog controls, window messages). The values stay the
compiler's: the table names the macros, so a name the header drops or
misspells stops the build instead of driving the wrong control.

    resource_names.py HEADER OUTPUT
"""
import re
import sys

DEFINE = re.compile(r"^\s*#\s*define\s+([A-Z][A-Z0-9_]*)\s+\S")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: resource_names.py HEADER OUTPUT")
    header, output = sys.argv[1], sys.argv[2]
    names = []
    with open(header, encoding="ascii") as f:
        for line in f:
            m = DEFINE.match(line)
            if m and m.group(1) not in names:
                names.append(m.group(1))
    if not names:
        sys.exit(f"resource_names.py: no #define in {header}")
    text = "// Generated from resources/resource_ids.h by tools/e2e/resource_names.py.\n"
    text += "".join(f'{{"{n}", {n}}},\n' for n in names)
    # Written only when it changes, so that qivdrive is not rebuilt for nothing.
    try:
        with open(output, encoding="ascii") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(output, "w", encoding="ascii") as f:
        f.write(text)


if __name__ == "__main__":
    main()
