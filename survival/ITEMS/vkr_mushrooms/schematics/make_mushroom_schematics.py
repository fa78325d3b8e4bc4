#!/usr/bin/env python3
"""Writes the four huge mushroom schematics of the mushroom package (.tvxs text) into this folder.

Each mushroom stands on a square footprint with its one-cell stem in the middle column.
Layer 0 lies at the level of the ground and holds nothing; the stem starts in layer 1
(where a small mushroom that grows stands, so the stem cells are forced). The brown
mushrooms carry a flat cap on top, the red ones a dome whose sides hang down around the
stem. Each cap block gets the mask of its faces (digits top, bottom, +X, -X, +Z, -Z): skin
("1") where the face looks out of the mushroom, pores ("0") where it touches another part
of the mushroom or its inside, and pores on the underside of a flat cap. Empty cells are
air with chance 0: they are never written.

Run: python3 make_mushroom_schematics.py   (writes the 4 files next to this script)
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Face order of the masks and the step to the neighbour on that face.
FACES = [(0, 1, 0), (0, -1, 0), (1, 0, 0), (-1, 0, 0), (0, 0, 1), (0, 0, -1)]


def mushroom(colour, width, height, flat):
    mid = width // 2
    top = height - 1
    cells = {}  # (x, y, z) -> "stem" or "cap"
    inside = set()
    if flat:
        for y in range(1, top):
            cells[(mid, y, mid)] = "stem"
        for x in range(width):
            for z in range(width):
                corner = x in (0, width - 1) and z in (0, width - 1)
                if not corner:
                    cells[(x, top, z)] = "cap"
    else:
        hang = 3  # layers of the dome's sides below its top
        for y in range(1, top):
            cells[(mid, y, mid)] = "stem"
        for y in range(top - hang, top):
            for x in range(width):
                for z in range(width):
                    edge = x in (0, width - 1) or z in (0, width - 1)
                    corner = x in (0, width - 1) and z in (0, width - 1)
                    if edge and not corner:
                        cells[(x, y, z)] = "cap"
                    elif not edge and (x, y, z) not in cells:
                        inside.add((x, y, z))
        for x in range(1, width - 1):
            for z in range(1, width - 1):
                cells[(x, top, z)] = "cap"

    def mask(x, y, z):
        digits = []
        for k, (dx, dy, dz) in enumerate(FACES):
            n = (x + dx, y + dy, z + dz)
            if flat and k == 1:
                digits.append("0")
            elif n in cells or n in inside:
                digits.append("0")
            else:
                digits.append("1")
        return "".join(digits)

    palette = {}  # block name -> key
    keys = iter("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
    grid = {}
    for pos, part in cells.items():
        if part == "stem":
            name = "vkr_mushrooms:%s_mushroom_block_stem" % colour
        else:
            name = "vkr_mushrooms:%s_mushroom_block_cap_%s" % (colour, mask(*pos))
        if name not in palette:
            palette[name] = next(keys)
        grid[pos] = palette[name]
    return width, height, palette, grid


def text(comment, width, height, palette, grid):
    out = ["tvxs 1", "# " + comment, "size %d %d %d" % (width, height, width),
           "palette %d" % (len(palette) + 1), ". air 0 0"]
    for name, key in sorted(palette.items(), key=lambda kv: kv[1]):
        force = " force" if name.endswith("_stem") else ""
        out.append("%s %s 0 255%s" % (key, name, force))
    for y in range(height):
        out.append("layer %d" % y)
        for z in range(width):
            out.append("".join(grid.get((x, y, z), ".") for x in range(width)))
    return "\n".join(out) + "\n"


FILES = [
    ("vkr_mushrooms_huge_brown.tvxs", "huge brown mushroom", "brown", 7, 8, True),
    ("vkr_mushrooms_huge_red.tvxs", "huge red mushroom", "red", 5, 8, False),
    ("vkr_mushrooms_giant_brown.tvxs", "giant brown mushroom", "brown", 11, 12, True),
    ("vkr_mushrooms_giant_red.tvxs", "giant red mushroom", "red", 7, 12, False),
]

if __name__ == "__main__":
    for file, comment, colour, width, height, flat in FILES:
        with open(os.path.join(HERE, file), "w") as f:
            f.write(text(comment, *mushroom(colour, width, height, flat)))
