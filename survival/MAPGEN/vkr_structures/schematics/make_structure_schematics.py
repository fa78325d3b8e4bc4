#!/usr/bin/env python3
"""Writes the ice spike and boulder schematics of the structure package (.tvxs text) into
this folder.

Layer 0 lies at the level of the ground the object stands on and holds nothing (air with
chance 0, so the ground stays); the object rises from layer 1, centred on the middle of
the width. Ice spikes taper from a wide foot to a point; boulders are rounded lumps of
mossy cobblestone 3 and 2 blocks across.

The buildings (village house, desert temple and well, igloo top and basement, witch hut,
End exit portal, stronghold portal room, fossil pieces) are drawn cell by cell below; their
layer 0 is the schematic's lowest layer, where the builders put the corner.

Run: python3 make_structure_schematics.py   (writes every file next to this script)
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

BUILDINGS = []


def building(fn):
    BUILDINGS.append(fn)
    return fn


class Grid:
    """A box of cells, each a palette key; '.' is air (placed, so a forced placement clears
    the box) unless `keep_air` makes it air that is never placed."""

    def __init__(self, comment, sx, sy, sz, palette, keep_air=False):
        self.comment = comment
        self.size = (sx, sy, sz)
        self.palette = [(".", "air", 0, 0 if keep_air else 255)] + palette
        self.cells = {}

    def set(self, x, y, z, key):
        sx, sy, sz = self.size
        assert 0 <= x < sx and 0 <= y < sy and 0 <= z < sz, (self.comment, x, y, z)
        assert any(k == key for k, _, _, _ in self.palette), key
        self.cells[(x, y, z)] = key

    def fill(self, x0, y0, z0, x1, y1, z1, key):
        for x in range(x0, x1 + 1):
            for y in range(y0, y1 + 1):
                for z in range(z0, z1 + 1):
                    self.set(x, y, z, key)

    def text(self):
        sx, sy, sz = self.size
        out = ["tvxs 1", "# " + self.comment, "size %d %d %d" % (sx, sy, sz),
               "palette %d" % len(self.palette)]
        for key, name, state, chance in self.palette:
            out.append("%s %s %d %d" % (key, name, state, chance))
        for y in range(sy):
            out.append("layer %d" % y)
            for z in range(sz):
                out.append("".join(self.cells.get((x, y, z), ".") for x in range(sx)))
        return "\n".join(out) + "\n"


@building
def village():
    # One cobblestone house of oak planks, 7 wide and 5 deep, its door in the -Z wall.
    g = Grid("village: one small house", 7, 6, 5,
             [("c", "vkr_core:cobble", 0, 255), ("w", "vkr_core:wood", 0, 255),
              ("t", "vkr_core:tree", 0, 255), ("g", "vkr_core:glass", 0, 255)])
    g.fill(0, 0, 0, 6, 0, 4, "c")
    for y in (1, 2, 3):
        for x in range(7):
            for z in range(5):
                if x in (0, 6) or z in (0, 4):
                    g.set(x, y, z, "t" if x in (0, 6) and z in (0, 4) else "w")
    g.set(3, 1, 0, ".")
    g.set(3, 2, 0, ".")
    g.set(1, 2, 4, "g")
    g.set(5, 2, 4, "g")
    g.fill(0, 4, 0, 6, 4, 4, "w")
    g.fill(1, 5, 1, 5, 5, 3, "w")
    return [("vkr_structures_village.tvxs", g)]


@building
def desert_temple():
    # A stepped sandstone pyramid on a buried chamber: layers 0-11 lie under the ground
    # (the builder lowers the corner by 12). The chamber holds four chests against its walls
    # and a ring of eight stone pressure plates round a shaft that comes down from the top.
    g = Grid("desert temple", 21, 20, 21,
             [("s", "vkr_core:sandstone", 0, 255), ("m", "vkr_core:sandstonesmooth", 0, 255),
              ("k", "vkr_core:sandstonecarved", 0, 255),
              ("p", "ohmlinks_pressureplates:pressure_plate_stone_off", 0, 255),
              ("0", "vkr_chests:chest", 0, 255), ("1", "vkr_chests:chest", 1, 255),
              ("2", "vkr_chests:chest", 2, 255), ("3", "vkr_chests:chest", 3, 255)],
             keep_air=False)
    g.fill(4, 0, 4, 16, 11, 16, "s")
    g.fill(6, 1, 6, 14, 1, 14, "m")
    g.fill(6, 2, 6, 14, 5, 14, ".")
    g.set(10, 2, 6, "0")
    g.set(10, 2, 14, "2")
    g.set(6, 2, 10, "1")
    g.set(14, 2, 10, "3")
    for x in (9, 10, 11):
        for z in (9, 10, 11):
            if (x, z) != (10, 10):
                g.set(x, 2, z, "p")
    for k in range(8):
        y = 12 + k
        lo, hi = k + 1, 19 - k
        if lo > hi:
            break
        g.fill(lo, y, lo, hi, y, hi, "s" if k % 2 == 0 else "m")
    g.fill(10, 6, 10, 10, 19, 10, ".")
    g.set(10, 19, 10, "k")
    # the entrance in the -Z side
    g.fill(9, 12, 1, 11, 14, 9, ".")
    g.fill(9, 11, 9, 11, 11, 9, "k")
    return [("vkr_structures_desert_temple.tvxs", g)]


@building
def desert_well():
    # A sandstone well on 6 x 6 sand: the corner lies two below the ground.
    g = Grid("desert well", 6, 6, 6,
             [("s", "vkr_core:sandstone", 0, 255), ("n", "vkr_core:sand", 0, 255),
              ("w", "vkr_core:water_source", 0, 255)])
    g.fill(0, 0, 0, 5, 0, 5, "s")
    g.fill(0, 1, 0, 5, 1, 5, "n")
    g.fill(1, 1, 1, 4, 1, 4, "s")
    g.fill(2, 1, 2, 3, 1, 3, "w")
    for x in range(1, 5):
        for z in range(1, 5):
            if x in (1, 4) or z in (1, 4):
                g.set(x, 2, z, "s")
    for x, z in ((1, 1), (1, 4), (4, 1), (4, 4)):
        g.set(x, 3, z, "s")
        g.set(x, 4, z, "s")
    g.fill(1, 5, 1, 4, 5, 4, "s")
    return [("vkr_structures_desert_well.tvxs", g)]


@building
def igloo():
    # The top: snow walls 9 x 7 round a room, entered from -X; its floor (layer 0) holds the
    # hatch cell (7, 0, 3), where the builder sets the trapdoor over the basement shaft.
    top = Grid("igloo top", 9, 5, 7, [("b", "vkr_core:snowblock", 0, 255)])
    top.fill(0, 0, 0, 8, 0, 6, "b")
    for y in (1, 2, 3):
        for x in range(1, 9):
            for z in range(7):
                edge = x in (1, 8) or z in (0, 6)
                corner = x in (1, 8) and z in (0, 6)
                if edge and not corner:
                    top.set(x, y, z, "b")
    top.set(1, 1, 3, ".")
    top.set(1, 2, 3, ".")
    top.fill(2, 4, 1, 7, 4, 5, "b")
    # The basement: stone-brick room 9 x 7 with the chest at (5, 1, 5) and the ladder of the
    # shaft at x 7, z 3 against the +X wall (wall mount 2).
    base = Grid("igloo basement", 9, 5, 7,
                [("s", "vkr_core:stonebrick", 0, 255), ("l", "vkr_core:ladder", 2, 255),
                 ("c", "vkr_chests:chest", 2, 255), ("t", "vkr_torches:torch", 1, 255)])
    base.fill(0, 0, 0, 8, 4, 6, "s")
    base.fill(1, 1, 1, 7, 3, 5, ".")
    for y in (1, 2, 3, 4):
        base.set(7, y, 3, "l")
    base.set(5, 1, 5, "c")
    base.set(2, 1, 1, "t")
    return [("vkr_structures_igloo_top.tvxs", top), ("vkr_structures_igloo_basement.tvxs", base)]


@building
def witch_hut():
    # A dark-oak hut on four trunk stilts, 10 x 4 x 8, its door on the -Z side.
    g = Grid("witch hut", 10, 4, 8,
             [("t", "vkr_core:tree", 0, 255), ("d", "vkr_core:darkwood", 0, 255),
              ("w", "vkr_core:wood", 0, 255)])
    for x, z in ((1, 1), (1, 6), (8, 1), (8, 6)):
        g.set(x, 0, z, "t")
    g.fill(0, 1, 0, 9, 1, 7, "d")
    for x in range(1, 9):
        for z in range(1, 7):
            if x in (1, 8) or z in (1, 6):
                g.set(x, 2, z, "w")
    g.set(4, 2, 1, ".")
    g.fill(0, 3, 0, 9, 3, 7, "d")
    return [("vkr_structures_witch_hut.tvxs", g)]


@building
def end_exit_portal():
    # The bedrock bowl of the End's exit portal round its middle pillar, 7 x 5 x 7.
    g = Grid("End exit portal", 7, 5, 7, [("b", "vkr_core:bedrock", 0, 255)])
    for x in range(7):
        for z in range(7):
            d2 = (x - 3) ** 2 + (z - 3) ** 2
            if d2 <= 10:
                g.set(x, 0, z, "b")
            if 5 <= d2 <= 10:
                g.set(x, 1, z, "b")
    g.fill(3, 1, 3, 3, 4, 3, "b")
    return [("vkr_structures_end_exit_portal.tvxs", g)]


@building
def portal_room():
    # The stronghold's portal room, 14 x 9 x 14 (the builder puts its corner 6 below pos in
    # x and z): stone-brick shell, a raised platform with twelve empty End portal frames
    # facing inward round a 3 x 3 lava pool, stone-brick stairs up to it (straight and
    # corner forms) and a silverfish spawner at the back.
    g = Grid("stronghold portal room", 14, 9, 14,
             [("s", "vkr_core:stonebrick", 0, 255), ("L", "vkr_core:lava_source", 0, 255),
              ("0", "vkr_portals:end_portal_frame", 0, 255),
              ("1", "vkr_portals:end_portal_frame", 1, 255),
              ("2", "vkr_portals:end_portal_frame", 2, 255),
              ("3", "vkr_portals:end_portal_frame", 3, 255),
              ("a", "vkr_stairs:stair_stonebrick", 0, 255),
              ("o", "vkr_stairs:stair_stonebrick_outer", 0, 255),
              ("O", "vkr_stairs:stair_stonebrick_outer", 1, 255),
              ("i", "vkr_stairs:stair_stonebrick_inner", 0, 255),
              ("M", "vkr_mobspawners:spawner", 0, 255)])
    g.fill(0, 0, 0, 13, 8, 13, "s")
    g.fill(1, 1, 1, 12, 7, 12, ".")
    g.fill(4, 1, 4, 8, 1, 8, "s")
    for x in (5, 6, 7):
        g.set(x, 2, 4, "0")
        g.set(x, 2, 8, "2")
    for z in (5, 6, 7):
        g.set(4, 2, z, "1")
        g.set(8, 2, z, "3")
    g.fill(5, 1, 5, 7, 1, 7, "L")
    # stairs up to the platform from the entrance side (-Z), facing +Z
    for x in (4, 5, 6, 7, 8):
        g.set(x, 1, 3, "a")
    g.set(3, 1, 3, "o")
    g.set(9, 1, 3, "O")
    g.set(3, 1, 4, "i")
    g.set(6, 1, 11, "s")
    g.set(6, 2, 11, "M")
    # the doorway in the -Z wall
    g.fill(6, 1, 0, 7, 3, 0, ".")
    return [("vkr_structures_end_portal_room_simple.tvxs", g)]


@building
def fossils():
    # Bone-block fossils buried in the ground: four skulls and four spines.
    out = []
    pal = [("b", "vkr_core:bone_block", 0, 255)]
    for n in range(1, 5):
        w = 3 + n % 2
        g = Grid("fossil skull %d" % n, w + 2, 4, w + 2, pal, keep_air=True)
        g.fill(1, 0, 1, w, 0, w, "b")
        g.fill(1, 1, 1, 1, 2, w, "b")
        g.fill(w, 1, 1, w, 2, w, "b")
        g.fill(1, 3, 1, w, 3, w, "b")
        g.set(2, 1, w, ".")
        out.append(("vkr_structures_fossil_skull_%d.tvxs" % n, g))
    for n in range(1, 5):
        length = 6 + n
        g = Grid("fossil spine %d" % n, length, 3, 5, pal, keep_air=True)
        for x in range(length):
            g.set(x, 1, 2, "b")
            if x % 2 == 0:
                g.set(x, 0, 0 + (n % 2), "b")
                g.fill(x, 1, 1, x, 1, 3, "b")
                g.set(x, 2, 2, "b")
        out.append(("vkr_structures_fossil_spine_%d.tvxs" % n, g))
    return out


if __name__ == "__main__":
    for name, comment, size, height, block, cells in FILES:
        with open(os.path.join(HERE, name), "w") as f:
            f.write(text(comment, size, height, block, cells))
    count = len(FILES)
    for fn in BUILDINGS:
        for name, grid in fn():
            with open(os.path.join(HERE, name), "w") as f:
                f.write(grid.text())
            count += 1
    print("wrote %d files" % count)
