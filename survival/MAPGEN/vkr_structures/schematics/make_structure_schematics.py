#!/usr/bin/env python3
"""Writes the ice spike and boulder schematics of the structure package (.tvxs text) into
this folder.

Layer 0 lies at the level of the ground the object stands on and holds nothing (air with
chance 0, so the ground stays); the object rises from layer 1, centred on the middle of
the width. Ice spikes taper from a wide foot to a point; boulders are rounded lumps of
mossy cobblestone 3 and 2 blocks across.

Run: python3 make_structure_schematics.py   (writes the 4 files next to this script)
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def text(comment, size, height, block, cells):
    out = ["tvxs 1", "# " + comment, "size %d %d %d" % (size, height, size), "palette 2",
           ". air 0 0", "X %s 0 255" % block]
    for y in range(height):
        out.append("layer %d" % y)
        for z in range(size):
            out.append("".join("X" if (x, y, z) in cells else "." for x in range(size)))
    return "\n".join(out) + "\n"


def spike(size, height, foot_radius):
    c = (size - 1) / 2.0
    cells = set()
    for y in range(1, height):
        r = foot_radius * (1.0 - (y - 1) / float(height - 1))
        for x in range(size):
            for z in range(size):
                if (x - c) ** 2 + (z - c) ** 2 <= r * r + 0.25:
                    cells.add((x, y, z))
    return cells


def boulder(size):
    # two or three layers of mossy cobble, the top one without corners
    cells = set()
    for y in range(1, size + 1):
        for x in range(size):
            for z in range(size):
                corner = x in (0, size - 1) and z in (0, size - 1)
                if y == size and corner and size > 2:
                    continue
                if y == size and size == 2 and (x, z) != (1, 1):
                    continue
                cells.add((x, y, z))
    return cells


FILES = [
    ("vkr_structures_ice_spike_large.tvxs", "large ice spike", 7, 26, "vkr_core:packed_ice", spike(7, 26, 3.0)),
    ("vkr_structures_ice_spike_small.tvxs", "small ice spike", 3, 9, "vkr_core:packed_ice", spike(3, 9, 1.0)),
    ("vkr_structures_boulder.tvxs", "mossy boulder, 3 across", 3, 4, "vkr_core:mossycobble", boulder(3)),
    ("vkr_structures_boulder_small.tvxs", "small mossy boulder, 2 across", 2, 3, "vkr_core:mossycobble", boulder(2)),
]

if __name__ == "__main__":
    for name, comment, size, height, block, cells in FILES:
        with open(os.path.join(HERE, name), "w") as f:
            f.write(text(comment, size, height, block, cells))
    print("wrote %d files" % len(FILES))
