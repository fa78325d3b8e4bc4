#!/usr/bin/env python3
"""Writes the skin package's plain pictures: one flat-coloured skin texture (64x32) and
one preview (16x32) per numbered skin, the default skin and preview, the dummy preview
and the inventory button picture. Run from the repository root; it overwrites the files."""
import os
import struct
import zlib

FOLDER = os.path.join("survival", "PLAYER", "vkr_skins", "textures")

# (skin number, colour); number 0 is the default skin "character" / "player".
SKINS = [
    (0, (0x3a, 0x6e, 0xa5)),
    (1, (0xb0, 0x4a, 0x3c)),
    (2, (0x4c, 0x8c, 0x3e)),
    (3, (0xc9, 0xa2, 0x27)),
    (4, (0x6d, 0x4c, 0x9a)),
    (5, (0x2f, 0x8f, 0x8a)),
    (6, (0x8a, 0x5a, 0x34)),
    (7, (0x9e, 0x9e, 0x9e)),
    (8, (0xd0, 0x6f, 0x9c)),
]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, colour):
    # 8-bit RGB, filter byte 0 on each row.
    row = b"\x00" + bytes(colour) * width
    raw = row * height
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write(name, data):
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for number, colour in SKINS:
        texture = "character.png" if number == 0 else "vkr_skins_character_%d.png" % number
        preview = "player.png" if number == 0 else "vkr_skins_player_%d.png" % number
        write(texture, png(64, 32, colour))
        write(preview, png(16, 32, colour))
    write("vkr_skins_player_dummy.png", png(16, 32, (0x40, 0x40, 0x40)))
    write("vkr_skins_button.png", png(16, 16, (0xe0, 0xe0, 0xe0)))


if __name__ == "__main__":
    main()
