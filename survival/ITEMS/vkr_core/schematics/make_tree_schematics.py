#!/usr/bin/env python3
"""Writes the tree schematics of the core package (.tvxs text) into this folder.

Each tree is a square footprint centred on its trunk (one cell, or a 2x2 trunk whose cell
with the lower X and higher Z is the trunk base). Layer 0 lies at the level of the soil
and holds nothing; the trunk starts in layer 1. Leaves carry state byte 0 so that they
decay once their trunk is gone. Empty cells are air with chance 0: they are never written,
so a tree that grows against a wall leaves the wall alone.

Run: python3 make_tree_schematics.py   (writes the 36 files next to this script)
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class Tree:
    def __init__(self, size, height, trunk_name, leaves_name, trunk_cells):
        self.sx = self.sz = size
        self.sy = height
        self.trunk_name = trunk_name
        self.leaves_name = leaves_name
        self.trunk_cells = trunk_cells  # (x, z) cells of the trunk column(s)
        self.cells = {}  # (x, y, z) -> key

    def trunk(self, y0, y1, cells=None):
        for y in range(y0, y1 + 1):
            for (x, z) in (cells or self.trunk_cells):
                self.cells[(x, y, z)] = "T"

    def leaf(self, x, y, z, key="L"):
        if 0 <= x < self.sx and 0 <= z < self.sz and 0 < y < self.sy and (x, y, z) not in self.cells:
            self.cells[(x, y, z)] = key

    def centre(self):
        xs = [c[0] for c in self.trunk_cells]
        zs = [c[1] for c in self.trunk_cells]
        return (min(xs) + max(xs)) / 2.0, (min(zs) + max(zs)) / 2.0

    def disc(self, y, radius, cut_corners=True, key="L"):
        cx, cz = self.centre()
        for x in range(self.sx):
            for z in range(self.sz):
                dx, dz = abs(x - cx), abs(z - cz)
                if dx <= radius and dz <= radius:
                    if cut_corners and dx + dz > radius * 1.5 + 0.01 and radius >= 1:
                        continue
                    self.leaf(x, y, z, key)

    def text(self, comment):
        out = ["tvxs 1", "# " + comment, "size %d %d %d" % (self.sx, self.sy, self.sz), "palette 4",
               ". air 0 0", "T %s 0 255" % self.trunk_name, "L %s 0 255" % self.leaves_name,
               "l %s 0 191" % self.leaves_name]
        for y in range(self.sy):
            out.append("layer %d" % y)
            for z in range(self.sz):
                out.append("".join(self.cells.get((x, y, z), ".") for x in range(self.sx)))
        return "\n".join(out) + "\n"


def single(size, height):
    c = size // 2
    return [(c, c)], height


def oak_classic():
    t = Tree(5, 8, "vkr_core:tree", "vkr_core:leaves", [(2, 2)])
    t.trunk(1, 5)
    for y in (4, 5):
        t.disc(y, 2, key="L")
    t.disc(6, 1)
    t.disc(7, 1)
    return t


def oak_balloon():
    t = Tree(5, 9, "vkr_core:tree", "vkr_core:leaves", [(2, 2)])
    t.trunk(1, 5)
    for y, r in ((4, 1), (5, 2), (6, 2), (7, 2), (8, 1)):
        t.disc(y, r)
    return t


def oak_large(n):
    size = 7 if n in (1, 3) else 9
    c = size // 2
    height = 11 + n
    t = Tree(size, height, "vkr_core:tree", "vkr_core:leaves", [(c, c)])
    t.trunk(1, height - 4)
    top = height - 4
    for y in range(top - 4, height):
        r = c if y < height - 2 else c - 1
        t.disc(y, r)
    return t


def birch():
    t = Tree(5, 9, "vkr_core:birchtree", "vkr_core:birchleaves", [(2, 2)])
    t.trunk(1, 6)
    for y, r in ((5, 2), (6, 2), (7, 1), (8, 1)):
        t.disc(y, r)
    return t


def spruce(n):
    trunk_top = 6 + n
    t = Tree(7, trunk_top + 3, "vkr_core:sprucetree", "vkr_core:spruceleaves", [(3, 3)])
    t.trunk(1, trunk_top)
    r = 3
    for y in range(3, trunk_top + 1):
        t.disc(y, r)
        r = 1 if r == 3 else (2 if r == 1 and y < trunk_top - 2 else (3 if r == 2 and y < trunk_top - 3 else 1))
    t.disc(trunk_top + 1, 1)
    t.leaf(3, trunk_top + 2, 3)
    return t


def spruce_huge(n):
    trunk_top = 16 + 2 * n
    t = Tree(10, trunk_top + 3, "vkr_core:sprucetree", "vkr_core:spruceleaves", [(4, 4), (5, 4), (4, 5), (5, 5)])
    t.trunk(1, trunk_top)
    for y in range(trunk_top - 10, trunk_top + 1):
        step = (trunk_top - y) % 4
        t.disc(y, [1.5, 2.5, 3.5, 4.5][step] if y < trunk_top - 2 else 1.5)
    t.disc(trunk_top + 1, 1.5)
    t.disc(trunk_top + 2, 0.5)
    return t


def spruce_huge_up(n):
    # a 2x2 trunk bare up to its crown: leaves at the top only
    trunk_top = 18 + 2 * n
    t = Tree(8, trunk_top + 3, "vkr_core:sprucetree", "vkr_core:spruceleaves", [(3, 3), (4, 3), (3, 4), (4, 4)])
    t.trunk(1, trunk_top)
    for y, r in ((trunk_top - 3, 2.5), (trunk_top - 2, 3.5), (trunk_top - 1, 2.5), (trunk_top, 1.5)):
        t.disc(y, r)
    t.disc(trunk_top + 1, 1.5)
    t.disc(trunk_top + 2, 0.5)
    return t


def spruce_thin(height, crown):
    # a tall trunk with few leaves: `crown` (y offset below the top, radius) discs
    t = Tree(5, height + 2, "vkr_core:sprucetree", "vkr_core:spruceleaves", [(2, 2)])
    t.trunk(1, height)
    for dy, r in crown:
        t.disc(height - dy, r)
    t.disc(height + 1, 0)
    return t


def oak_swamp():
    t = Tree(7, 8, "vkr_core:tree", "vkr_core:leaves", [(3, 3)])
    t.trunk(1, 5)
    for y, r in ((4, 3), (5, 3), (6, 2), (7, 1)):
        t.disc(y, r)
    return t


def birch_tall():
    t = Tree(5, 12, "vkr_core:birchtree", "vkr_core:birchleaves", [(2, 2)])
    t.trunk(1, 9)
    for y, r in ((8, 2), (9, 2), (10, 1), (11, 1)):
        t.disc(y, r)
    return t


def jungle_bush():
    t = Tree(5, 4, "vkr_core:jungletree", "vkr_core:leaves", [(2, 2)])
    t.trunk(1, 1)
    t.disc(1, 2)
    t.disc(2, 1.5)
    t.leaf(2, 3, 2)
    return t


def acacia(n):
    size = {1: 11, 5: 11, 2: 9, 3: 9, 4: 7, 6: 7, 7: 7}[n]
    c = size // 2
    trunk_top = 5 + n % 3
    t = Tree(size, trunk_top + 3, "vkr_core:acaciatree", "vkr_core:acacialeaves", [(c, c)])
    t.trunk(1, trunk_top)
    t.disc(trunk_top + 1, c)
    t.disc(trunk_top + 2, max(1, c - 2))
    return t


def dark_oak():
    t = Tree(8, 10, "vkr_core:darktree", "vkr_core:darkleaves", [(3, 3), (4, 3), (3, 4), (4, 4)])
    t.trunk(1, 7)
    for y, r in ((5, 3.5), (6, 3.5), (7, 2.5), (8, 2.5), (9, 1.5)):
        t.disc(y, r)
    return t


def jungle_tree():
    t = Tree(5, 11, "vkr_core:jungletree", "vkr_core:jungleleaves", [(2, 2)])
    t.trunk(1, 8)
    for y, r in ((7, 2), (8, 2), (9, 1), (10, 1)):
        t.disc(y, r)
    return t


def jungle_huge(n):
    trunk_top = 18 + 4 * n
    t = Tree(14, trunk_top + 3, "vkr_core:jungletree", "vkr_core:jungleleaves", [(6, 6), (7, 6), (6, 7), (7, 7)])
    t.trunk(1, trunk_top)
    for y, r in ((trunk_top - 2, 6.5), (trunk_top - 1, 5.5), (trunk_top, 4.5), (trunk_top + 1, 3.5), (trunk_top + 2, 2.5)):
        t.disc(y, r)
    # side branches halfway up
    mid = trunk_top // 2 + 2
    for y, r in ((mid, 2.5), (mid + 1, 1.5)):
        t.disc(y, r, key="l")
    return t


def trees():
    yield "vkr_core_oak_classic.tvxs", oak_classic(), "classic oak"
    yield "vkr_core_oak_balloon.tvxs", oak_balloon(), "small balloon oak"
    for n in range(1, 5):
        yield "vkr_core_oak_large_%d.tvxs" % n, oak_large(n), "large balloon oak %d" % n
    yield "vkr_core_birch.tvxs", birch(), "birch"
    for n in range(1, 6):
        yield "vkr_core_spruce_%d.tvxs" % n, spruce(n), "spruce %d" % n
    for n in range(1, 5):
        yield "vkr_core_spruce_huge_%d.tvxs" % n, spruce_huge(n), "huge spruce %d (2x2 trunk)" % n
    for n in range(1, 8):
        yield "vkr_core_acacia_%d.tvxs" % n, acacia(n), "acacia %d" % n
    yield "vkr_core_dark_oak.tvxs", dark_oak(), "dark oak (2x2 trunk)"
    yield "vkr_core_jungle_tree.tvxs", jungle_tree(), "jungle tree"
    for n in range(1, 3):
        yield "vkr_core_jungle_tree_huge_%d.tvxs" % n, jungle_huge(n), "huge jungle tree %d (2x2 trunk)" % n
    for n in range(1, 4):
        yield "vkr_core_spruce_huge_up_%d.tvxs" % n, spruce_huge_up(n), "huge spruce %d, leaves at the top only (2x2 trunk)" % n
    yield "vkr_core_oak_swamp.tvxs", oak_swamp(), "swamp oak"
    yield "vkr_core_spruce_tall.tvxs", spruce_thin(14, ((0, 1), (2, 2), (4, 1))), "tall spruce"
    yield "vkr_core_spruce_lollipop.tvxs", spruce_thin(10, ((0, 1.5), (1, 2), (2, 1.5))), "lollipop spruce"
    yield "vkr_core_spruce_matchstick.tvxs", spruce_thin(12, ((0, 1),)), "matchstick spruce"
    yield "vkr_core_birch_tall.tvxs", birch_tall(), "tall birch"
    yield "vkr_core_jungle_bush_oak_leaves.tvxs", jungle_bush(), "jungle bush: jungle wood and oak leaves"


if __name__ == "__main__":
    count = 0
    for name, tree, comment in trees():
        with open(os.path.join(HERE, name), "w") as f:
            f.write(tree.text(comment))
        count += 1
    print("wrote %d files" % count)
