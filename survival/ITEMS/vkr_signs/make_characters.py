#!/usr/bin/env python3
"""Writes characters.txt, the sign character map: for each character its bytes in sign
text, the name of its glyph image (without ".png") and an empty line.

Covers printable ASCII (32 to 126) and the two-byte accented Latin letters U+00C0 to
U+00FF (without the multiplication and division signs). Glyph names are
"vkr_signs_" followed by the character's bytes in hexadecimal."""

import pathlib


def characters():
    for code in range(32, 127):
        yield chr(code)
    for code in range(0xC0, 0x100):
        if code in (0xD7, 0xF7):
            continue
        yield chr(code)


def main():
    out = bytearray()
    for ch in characters():
        raw = ch.encode("utf-8")
        out += raw + b"\n"
        out += b"vkr_signs_" + raw.hex().encode("ascii") + b"\n"
        out += b"\n"
    path = pathlib.Path(__file__).with_name("characters.txt")
    path.write_bytes(bytes(out))


if __name__ == "__main__":
    main()
