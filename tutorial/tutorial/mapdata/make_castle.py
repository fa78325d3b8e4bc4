#!/usr/bin/env python3
"""Builds the tutorial's castle and writes it as the stored world.

Writes, beside this script, sector_1.tvxs ... sector_24.tvxs (each sector an 80-block cube,
placed unrotated with its lowest corner at its origin) and sector_k.meta for the sectors
that hold blocks with metadata (the zlib-compressed table text
{size = {x = 79, y = 79, z = 79}, nodes = {{x, y, z, meta = {fields, inventory}}, ...}}),
and ../../areas/areas.dat, the named rooms of the castle.

Run it again after changing the castle: python3 make_castle.py

The castle lies in sectors 1, 2, 7 and 8 (x 0 to 90, y -8 to 11, z 22 to 92). Its main floor
is at y 0, so that a player stands at y 0.5, as at the first spawn (42, 0.5, 28); the
positions of data/locations.txt, the cups at (19, 2, 72) and (19, 2, 74), the waterfall
switches at (30, 7, 91) and (40, 2, 86) and the 14 dammed cells x 33 to 46, y 5, z 86 are
the ones the tutorial package names.
"""

import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SECTOR = 80
ORIGIN = -32  # the lowest sector origin on every axis
STEPS = (4, 2, 3)  # sectors along x, y, z

WALL = "tutorial:wall"
GLASS = "tutorial:reinforced_glass"
WEAK_GLASS = "tutorial:weak_glass"
AIR = "air"
WATER = "default:water_source"
GRASS = "default:dirt_with_grass"
TORCH = "default:torch"
LADDER = "default:ladder"
CHEST = "default:chest"
FURNACE = "default:furnace"
SPAWNER = "tutorial:itemspawner"

# Wall mounts: the direction toward the supporting block.
TO_PX, TO_MX, TO_PZ, TO_MZ = 2, 3, 4, 5
# Facings: the direction the front looks.
FACE_PZ, FACE_PX, FACE_MZ, FACE_MX = 0, 1, 2, 3

cells = {}  # (x, y, z) -> (name, state)
meta = {}  # (x, y, z) -> {"fields": {...}, "inventory": {...}}
areas = []  # (name, pos1, pos2)
doors = []  # cut through the walls once every room stands


def rng(a, b):
    return range(min(a, b), max(a, b) + 1)


def put(p, name, state=0):
    cells[p] = (name, state)
    meta.pop(p, None)


def fill(p1, p2, name, state=0):
    for x in rng(p1[0], p2[0]):
        for y in rng(p1[1], p2[1]):
            for z in rng(p1[2], p2[2]):
                put((x, y, z), name, state)


def room(x1, z1, x2, z2, floor, ceiling, name=None, low=None):
    """Walls on the box's edge from the floor to the ceiling, the floor and the ceiling
    over it, and air inside; a named area spans the box (from `low` down, and always
    holding y 0, where no grass floor is laid inside an area)."""
    fill((x1, floor, z1), (x2, ceiling, z2), WALL)
    fill((x1 + 1, floor + 1, z1 + 1), (x2 - 1, ceiling - 1, z2 - 1), AIR)
    if name:
        bottom = min(floor, 0) if low is None else low
        areas.append((name, (x1, bottom, z1), (x2, ceiling, z2)))


def door(x1, z1, x2, z2, y1, y2):
    doors.append(((x1, y1, z1), (x2, y2, z2)))


def read_captions():
    captions = {}
    with open(os.path.join(HERE, "..", "data", "signs.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#") or " = " not in line:
                continue
            sign_id, caption = line.split(" = ", 1)
            captions[sign_id] = caption
    return captions


CAPTIONS = read_captions()


def sign(p, sign_id, mount):
    """An info sign on the wall in the mount's direction; its stored texts are written
    again by the sign rule within a second."""
    caption = CAPTIONS[sign_id]
    put(p, "tutorial:sign_" + sign_id, mount)
    meta[p] = {"fields": {"id": sign_id, "caption": caption,
                          "infotext": caption + " (Right-click to read)"}}


def sign_ahead(loc, look, sign_id):
    """The sign of a teleport location: at eye level one block ahead in the look
    direction, on a post two blocks ahead."""
    x, floor, z = loc
    dx, dz = look
    post = (x + 2 * dx, z + 2 * dz)
    fill((post[0], floor + 1, post[1]), (post[0], floor + 2, post[1]), WALL)
    mount = {(1, 0): TO_PX, (-1, 0): TO_MX, (0, 1): TO_PZ, (0, -1): TO_MZ}[look]
    sign((x + dx, floor + 2, z + dz), sign_id, mount)


def torch(p, mount):
    put(p, TORCH, mount)


def chest(p, facing, items=()):
    put(p, CHEST, facing)
    slots = list(items) + [""] * (32 - len(items))
    meta[p] = {"fields": {"infotext": "Chest (Rightclick to open)"}, "inventory": {"main": slots}}


def furnace(p, facing):
    put(p, FURNACE, facing)
    meta[p] = {"fields": {"infotext": "Inactive furnace (Rightclick to examine)"},
               "inventory": {"fuel": [""], "src": [""], "dst": ["", "", "", ""]}}


def spawner(p, item):
    """An item spawner one cell above a floor, so that its item comes to rest at once."""
    put(p, SPAWNER)
    meta[p] = {"fields": {"configged": "1", "offset": "(0,0,0)", "itemstring": item,
                          "spawned": "true"}}


def torches(x1, z1, x2, z2, y, step=6):
    """Torches on the inner faces of a room's walls."""
    for x in range(x1 + 3, x2 - 1, step):
        torch((x, y, z1 + 1), TO_MZ)
        torch((x, y, z2 - 1), TO_PZ)
    for z in range(z1 + 3, z2 - 1, step):
        torch((x1 + 1, y, z), TO_MX)
        torch((x2 - 1, y, z), TO_PX)


# ---- The rooms of the ground floor (floor y 0, ceiling y 6) ----------------------------

def entrance():
    room(34, 22, 52, 36, 0, 6, "Entrance hall")
    door(41, 22, 43, 22, 1, 3)  # the gate to the grass outside
    door(52, 28, 52, 30, 1, 3)  # to the jumping hall
    door(39, 36, 41, 36, 1, 3)  # to the courtyard
    torches(34, 22, 52, 36, 4)
    # The start: (42, 0.5, 28), looking along -X.
    fill((38, 1, 28), (38, 3, 28), WALL)
    sign((39, 2, 28), "intro", TO_MX)
    sign((35, 2, 25), "terrivox", TO_MX)
    sign((35, 2, 31), "cam", TO_MX)
    sign((37, 2, 35), "minimap", TO_PZ)
    sign((45, 2, 35), "hotbar", TO_PZ)
    sign((47, 2, 23), "eat", TO_MZ)
    for x in (46, 48, 50):
        put((x, 1, 24), "default:apple")
    put((51, 1, 33), "supplemental:loudspeaker")
    put((40, 4, 23), "castle:shield_2", FACE_PZ)
    put((44, 4, 23), "castle:shield_2", FACE_PZ)
    spawner((50, 1, 26), "default:gold_ingot")
    spawner((51, 1, 35), "default:diamond")


def jumping_hall():
    room(52, 22, 76, 46, 0, 6, "Jumping hall", low=-2)
    torches(52, 22, 76, 46, 4)
    # A small abyss across the hall, two deep, with a step at its end to climb out.
    fill((56, -2, 23), (57, -2, 45), WALL)
    fill((56, -1, 23), (57, 0, 45), AIR)
    fill((55, -2, 23), (55, -1, 45), WALL)
    fill((58, -2, 23), (58, -1, 45), WALL)
    fill((56, -1, 44), (57, -1, 45), WALL)
    fill((56, -2, 22), (57, -1, 22), WALL)
    fill((56, -2, 46), (57, -1, 46), WALL)
    sign((53, 2, 32), "runover", TO_MX)
    spawner((57, -1, 23), "default:diamond")
    # Jumping up: one block, then two.
    fill((60, 1, 36), (68, 1, 36), WALL)
    fill((60, 1, 37), (68, 2, 39), WALL)
    sign((64, 2, 36), "jumpup", TO_PZ)
    spawner((64, 3, 38), "default:gold_ingot")
    # Jumping over a hurdle on the way to the water hall.
    fill((59, 1, 42), (75, 1, 42), WALL)
    sign((75, 2, 41), "jumpover", TO_PX)
    sign((75, 2, 30), "sneak", TO_PX)
    sign((53, 2, 40), "orientation", TO_MX)
    # Blocks which hurt: spikes on the floor.
    fill((70, 1, 25), (72, 1, 26), "supplemental:spikes")
    sign((71, 2, 23), "damageblock", TO_MZ)
    door(70, 46, 72, 46, 1, 3)  # to the water hall


def water_hall():
    room(66, 46, 90, 66, -8, 6, "Water hall")
    # The walkway at -3 along the south side; the pool to the north, 5 deep.
    fill((67, -7, 47), (89, -3, 53), WALL)
    fill((67, -7, 54), (89, -3, 65), WATER)
    # Down from the jumping hall's door, up to the ladder hall's door.
    fill((70, -3, 47), (72, -1, 47), WALL)
    fill((70, -3, 48), (72, -2, 48), WALL)
    door(66, 51, 66, 52, 1, 3)
    fill((69, -3, 51), (69, -2, 52), WALL)
    fill((68, -3, 51), (68, -1, 52), WALL)
    fill((67, -3, 51), (67, 0, 52), WALL)
    # Swimming: (78, -2.5, 52), looking along -X.
    sign_ahead((78, -3, 52), (-1, 0), "swim")
    sign((89, -1, 53), "dive", TO_PX)
    sign((89, -1, 49), "liquidtypes", TO_PX)
    # Viscosity: eight basins of test liquids in the walkway, 0 to 7.
    for v in range(8):
        put((80 + v, -3, 50), "supplemental:liquidsource%d" % v)
    sign((83, -1, 47), "viscosity", TO_MZ)
    spawner((88, -7, 64), "default:diamond")  # at the bottom of the pool
    for x in (75, 85):
        torch((x, 0, 47), TO_MZ)
        torch((x, 0, 65), TO_PZ)


def ladder_hall():
    room(44, 46, 66, 76, 0, 6, "Ladder hall")
    torches(44, 46, 66, 76, 4)
    door(44, 66, 44, 68, 1, 3)  # to the courtyard
    # The ladder up to the gallery, on a column; (60, 0.5, 60) looks along -Z at it.
    fill((60, 1, 56), (60, 7, 56), WALL)
    fill((60, 1, 57), (60, 7, 57), LADDER, TO_MZ)
    sign((59, 2, 56), "ladder", TO_PX)
    spawner((50, 1, 74), "default:gold_ingot")
    spawner((65, 1, 75), "default:diamond")
    # The stairs up from the cellar come out here.
    fill((46, 0, 56), (47, 0, 61), AIR)


def courtyard():
    fill((31, 0, 37), (43, 0, 75), GRASS)
    fill((44, 0, 37), (51, 0, 45), GRASS)
    fill((30, 1, 42), (30, 4, 64), WALL)
    fill((30, 1, 36), (34, 4, 36), WALL)
    areas.append(("Courtyard", (30, 0, 36), (44, 12, 76)))
    areas.append(("Courtyard", (45, 0, 36), (51, 12, 45)))
    # An apple tree.
    fill((37, 1, 56), (37, 4, 56), "default:tree")
    for x in rng(35, 39):
        for z in rng(54, 58):
            for y in (4, 5, 6):
                if (x, y, z) != (37, 4, 56) and abs(x - 37) + abs(z - 56) + (y - 4) <= 4:
                    put((x, y, z), "default:leaves")
    put((36, 3, 56), "default:apple")
    spawner((37, 1, 57), "default:diamond")


def waterfall():
    room(30, 76, 48, 92, 0, 6, "Waterfall")
    door(36, 76, 38, 76, 1, 3)  # to the courtyard
    door(30, 82, 30, 84, 1, 3)  # to the items room
    # Solid behind the waterfall, with the upper basin on top of it (water at y 5).
    fill((31, 1, 86), (47, 5, 91), WALL)
    fill((33, 5, 87), (46, 5, 91), WATER)
    fill((33, 5, 86), (46, 5, 86), AIR)  # the 14 cells the switches dam
    fill((33, 6, 85), (46, 6, 91), AIR)  # open up to the gallery
    put((46, 5, 91), WALL)  # a step out of the basin
    # The lower pool the water falls into.
    fill((31, -2, 79), (47, -1, 86), WALL)
    fill((32, -1, 80), (46, 0, 85), WATER)
    put((40, 2, 86), "tutorial:waterfall_on")
    sign((31, 2, 80), "waterfall", TO_MX)
    # The ladder up to the gallery.
    fill((31, 1, 77), (31, 7, 77), LADDER, TO_MX)
    torch((47, 3, 78), TO_PX)
    torch((31, 4, 80), TO_MX)
    spawner((46, 1, 78), "default:gold_ingot")


def items_room():
    room(14, 76, 30, 92, 0, 6, "Items and inventory")
    torches(14, 76, 30, 92, 4)
    door(16, 76, 17, 76, 1, 3)  # to the end hall
    # (28, 0.5, 88) and (22, 0.5, 80), both looking along -Z.
    sign_ahead((28, 0, 88), (0, -1), "items")
    sign((22, 2, 77), "inventory", TO_MZ)
    sign((29, 2, 90), "tools", TO_PX)
    sign((15, 2, 84), "listrings", TO_MX)
    sign((20, 2, 91), "chest", TO_PZ)
    chest((19, 1, 91), FACE_MZ, ["default:gold_ingot 2", "default:apple 5", "default:torch 10",
                                 "default:coal_lump 4"])
    chest((21, 1, 91), FACE_MZ, ["default:ladder 5", "default:wood 10", "default:book"])
    for i, tool in enumerate(["default:pick_wood", "default:pick_stone", "default:pick_steel",
                              "default:axe_steel", "default:shovel_wood"]):
        spawner((17 + 2 * i, 1, 87), tool)
    spawner((25, 1, 90), "default:coal_lump 3")
    spawner((15, 1, 91), "default:diamond")


def end_hall():
    room(14, 64, 30, 76, 0, 6, "End of the basic tutorial")
    fill((15, 1, 65), (29, 1, 75), WALL)  # the floor one higher
    torches(14, 64, 30, 76, 4)
    door(30, 70, 30, 71, 1, 3)  # to the courtyard
    door(14, 66, 14, 67, 1, 3)  # to the building room
    door(14, 72, 14, 73, 2, 4)  # to the Good-Bye room
    # The podium between the two cups, (19, 2, 72) and (19, 2, 74): (20, 2.5, 73).
    put((20, 2, 73), WALL)
    fill((23, 2, 73), (23, 4, 73), WALL)
    sign((22, 4, 73), "basic_end", TO_PX)
    sign((15, 3, 69), "controls", TO_MX)
    sign((29, 3, 66), "online", TO_PX)
    sign((25, 3, 75), "subgame", TO_PZ)


def goodbye_room():
    room(0, 70, 14, 86, 0, 7, "Good-Bye room")
    fill((1, 1, 71), (13, 2, 85), WALL)  # the floor at y 2
    for z in (74, 78, 82):
        fill((0, 4, z), (0, 5, z), GLASS)
    torches(0, 70, 14, 86, 5)
    put((9, 3, 78), "cottages:table")
    put((9, 3, 77), "cottages:bench", FACE_PZ)
    put((9, 3, 79), "cottages:bench", FACE_MZ)
    spawner((1, 3, 85), "default:diamond")


def building_room():
    room(0, 56, 14, 70, 0, 6, "Building")
    torches(0, 56, 14, 70, 4)
    door(6, 56, 7, 56, 1, 3)  # to the mine
    sign_ahead((12, 0, 66), (-1, 0), "build")
    sign((1, 2, 60), "build_special", TO_MX)
    chest((2, 1, 62), FACE_PX)
    spawner((5, 1, 64), "default:cobble 20")
    spawner((5, 1, 68), "default:wood 10")
    spawner((2, 1, 68), "default:gold_ingot")


def mine():
    room(0, 42, 22, 56, 0, 6, "Mine")
    torches(0, 42, 22, 56, 4)
    door(12, 42, 13, 42, 1, 3)  # to the special blocks
    fill((8, 1, 53), (8, 2, 53), WALL)
    sign((8, 2, 52), "mine", TO_PZ)
    samples = [("default:cobble", "mine_cobble"), ("default:stone", "mine_stone"),
               ("supplemental:conglomerate", "mine_conglomerate"), ("default:wood", "mine_wood"),
               (WEAK_GLASS, "mine_glass"), (WALL, "mine_immortal")]
    for i, (block, sign_id) in enumerate(samples):
        z = 44 + 2 * i
        fill((1, 1, z), (1, 2, z), block)
        sign((1, 3, z), sign_id, TO_MX)
    # A vein of stone with ores along the east wall.
    fill((20, 1, 44), (21, 4, 54), "default:stone")
    ores = {"coal": [(20, 2, 45), (21, 3, 47), (20, 1, 49)],
            "iron": [(20, 3, 50), (21, 2, 52)],
            "gold": [(20, 2, 46), (21, 1, 48), (20, 3, 53)],
            "diamond": [(21, 3, 51), (20, 1, 54)]}
    for ore, places in ores.items():
        for p in places:
            put(p, "default:stone_with_" + ore)
    spawner((12, 1, 44), "default:gold_ingot")


def lesson_blocks():
    room(6, 26, 30, 42, 0, 6, "Special blocks")
    torches(6, 26, 30, 42, 4)
    door(30, 38, 30, 39, 1, 3)  # to the courtyard
    sign((16, 2, 41), "blocks", TO_PZ)
    fill((9, 1, 28), (11, 1, 30), "supplemental:sticky")
    sign((7, 2, 29), "disable_jump", TO_MX)
    spawner((8, 1, 31), "default:diamond")
    fill((14, 1, 28), (15, 1, 29), "supplemental:bouncy")
    sign((15, 2, 27), "bouncy", TO_MZ)
    # Sand on weak glass, which a player can break; a torch that hangs on weak glass.
    put((19, 1, 28), WEAK_GLASS)
    put((19, 2, 28), "default:sand")
    sign((18, 2, 27), "falling_node", TO_MZ)
    put((23, 1, 28), WEAK_GLASS)
    torch((23, 1, 29), TO_MZ)
    sign((23, 2, 27), "attached_node", TO_MZ)
    put((30, 2, 33), "tutorial:day")
    sign((29, 2, 35), "use", TO_PX)
    spawner((28, 1, 40), "default:gold_ingot")
    # The stairs down into the cellar.
    fill((22, 0, 36), (28, 0, 37), AIR)


def cellar():
    # Under the special blocks, the courtyard and the ladder hall; its ceiling is their floor.
    fill((20, 0, 34), (50, 0, 62), WALL)
    fill((20, -7, 34), (50, -1, 62), WALL)
    fill((21, -6, 35), (49, -1, 61), AIR)
    areas.append(("Crafting and smelting cellar", (20, -7, 34), (50, -1, 62)))
    for i in range(6):
        fill((22 + i, -6, 36), (22 + i, -1 - i, 37), WALL)
    for i in range(6):
        fill((46, -6, 56 + i), (47, -6 + i, 56 + i), WALL)
    torches(20, 34, 50, 62, -3)
    # Crafting: (28, -6.5, 40) looking along -X.
    sign_ahead((28, -7, 40), (-1, 0), "craft1")
    sign((21, -5, 44), "craft2", TO_MX)
    sign((21, -5, 48), "craft3", TO_MX)
    sign((21, -5, 52), "craft4", TO_MX)
    put((21, -5, 42), "tutorial:craftguide_paper", TO_MX)
    put((21, -5, 46), "tutorial:craftguide_wheat", TO_MX)
    put((21, -5, 50), "tutorial:craftguide_paper_color", TO_MX)
    chest((22, -6, 41), FACE_PX, ["supplemental:wheat 8"])
    chest((22, -6, 45), FACE_PX, ["supplemental:paper_white 3", "supplemental:paper_orange 3",
                                  "supplemental:paper_purple 3", "supplemental:paper_green 3"])
    # Smelting: (36, -6.5, 52) looking along -X at the furnace.
    furnace((33, -6, 52), FACE_PX)
    put((33, -5, 52), WALL)
    sign((34, -5, 52), "smelt", TO_MX)
    chest((33, -6, 50), FACE_PX, ["default:coal_lump 8", "default:iron_lump 2"])
    # Repairing: (44, -6.5, 58) looking along -Z.
    sign_ahead((44, -7, 58), (0, -1), "repair")
    put((49, -5, 58), "tutorial:craftguide_repair", TO_PX)
    chest((42, -6, 56), FACE_PZ, ["default:pick_stone 1 40000", "default:pick_stone 1 45000"])
    spawner((30, -6, 58), "default:gold_ingot")
    spawner((49, -6, 35), "default:diamond")


# ---- The galleries (floor y 6, roof y 11) ---------------------------------------------

def pointing_gallery():
    fill((44, 6, 46), (66, 11, 76), WALL)
    fill((45, 7, 47), (65, 10, 75), AIR)
    areas.append(("Pointing gallery", (44, 6, 46), (66, 11, 76)))
    door(45, 76, 47, 76, 7, 9)  # to the health gallery
    torches(44, 46, 66, 76, 9)
    for z in range(49, 75, 5):
        fill((66, 8, z), (66, 9, z), GLASS)
    # The ladder from the hall below comes up through the floor, on its column.
    put((60, 7, 56), WALL)
    fill((60, 6, 57), (60, 7, 57), LADDER, TO_MZ)
    # (48, 6.5, 70) looking along +X.
    sign_ahead((48, 6, 70), (1, 0), "pointing1")
    sign((45, 8, 64), "pointing2", TO_MX)
    fill((58, 7, 72), (58, 9, 72), WALL)
    put((58, 10, 72), "default:apple")
    spawner((55, 7, 72), "tutorial:snatcher")
    spawner((64, 7, 74), "default:gold_ingot")
    spawner((60, 8, 56), "default:diamond")  # on top of the ladder's column


def health_gallery():
    fill((30, 7, 76), (48, 11, 92), WALL)
    fill((31, 7, 77), (47, 10, 91), AIR)
    areas.append(("Health gallery", (30, 6, 76), (48, 11, 92)))
    door(45, 76, 47, 76, 7, 9)
    put((31, 6, 77), LADDER, TO_MX)  # the ladder through the floor
    put((31, 7, 77), LADDER, TO_MX)
    torches(30, 76, 48, 92, 9)
    put((30, 7, 91), "tutorial:waterfall_on")
    # (36, 6.5, 82) looking along +X.
    sign_ahead((36, 6, 82), (1, 0), "health")
    sign((47, 8, 80), "death", TO_PX)
    spawner((44, 7, 79), "default:gold_ingot")
    spawner((47, 7, 77), "default:diamond")


def build_castle():
    entrance()
    jumping_hall()
    water_hall()
    cellar()
    ladder_hall()
    courtyard()
    lesson_blocks()
    mine()
    building_room()
    items_room()
    end_hall()
    goodbye_room()
    waterfall()
    pointing_gallery()
    health_gallery()
    for p1, p2 in doors:
        fill(p1, p2, AIR)
    check_castle()


# ---- Checks -----------------------------------------------------------------------------

SOLID = {WALL, GLASS, WEAK_GLASS, GRASS, CHEST, FURNACE, "default:stone", "default:cobble",
         "default:wood", "default:tree", "default:sand", "default:leaves", "tutorial:day",
         "tutorial:waterfall_on"} | {"default:stone_with_" + o for o in
                                     ("coal", "iron", "gold", "diamond")}
MOUNT_DIR = {TO_PX: (1, 0, 0), TO_MX: (-1, 0, 0), TO_PZ: (0, 0, 1), TO_MZ: (0, 0, -1)}


def name_at(p):
    return cells.get(p, (AIR, 0))[0]


def check_castle():
    """Every hanging block hangs on something solid (torches that do not are left out),
    every sign of signs.txt is there once, and every teleport location, the first spawn
    and the cups stand free on a floor."""
    for p, (name, state) in list(cells.items()):
        hangs = name.startswith("tutorial:sign_") or name.startswith("tutorial:craftguide_")
        if hangs or name in (TORCH, LADDER):
            d = MOUNT_DIR.get(state)
            support = name_at((p[0] + d[0], p[1] + d[1], p[2] + d[2])) if d else None
            if support not in SOLID and not (name == LADDER and support == WALL):
                if name == TORCH:
                    put(p, AIR)
                else:
                    raise SystemExit("%s at %s hangs on %s" % (name, p, support))
    signs = sorted(n[len("tutorial:sign_"):] for n, _ in cells.values()
                   if n.startswith("tutorial:sign_"))
    if signs != sorted(CAPTIONS):
        raise SystemExit("signs differ from signs.txt: %s" % (set(signs) ^ set(CAPTIONS)))
    places = [("first spawn", (42, 0.5, 28))]
    with open(os.path.join(HERE, "..", "data", "locations.txt"), encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if words and not words[0].startswith("#"):
                places.append((words[0], tuple(float(w) for w in words[1:4])))
    for what, (x, y, z) in places:
        cell = (round(x), round(y + 0.5), round(z))  # the cell of the feet
        below = (cell[0], cell[1] - 1, cell[2])
        if name_at(below) not in SOLID or name_at(cell) in SOLID or \
                name_at((cell[0], cell[1] + 1, cell[2])) in SOLID:
            raise SystemExit("%s at %s is not a free place on a floor" % (what, (x, y, z)))
    for cup in ((19, 2, 72), (19, 2, 74)):
        if name_at(cup) != AIR:
            raise SystemExit("the cup position %s is not free" % (cup,))


# ---- Writing -----------------------------------------------------------------------------

KEYS = "." + "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" + "".join(
    c for c in map(chr, range(33, 127)) if c not in "#." and not c.isalnum())


def schematic_text(origin):
    """The sector's cells as a .tvxs schematic: layers of one block and rows of runs in
    their short forms."""
    palette = [(AIR, 0)]
    index = {(AIR, 0): 0}
    grid = []
    ox, oy, oz = origin
    for y in range(SECTOR):
        layer = []
        for z in range(SECTOR):
            row = []
            for x in range(SECTOR):
                block = cells.get((ox + x, oy + y, oz + z), (AIR, 0))
                if block not in index:
                    index[block] = len(palette)
                    palette.append(block)
                row.append(index[block])
            layer.append(row)
        grid.append(layer)
    assert len(palette) <= len(KEYS)
    out = ["tvxs 1", "size %d %d %d" % (SECTOR, SECTOR, SECTOR), "keys 1",
           "palette %d" % len(palette)]
    for i, (name, state) in enumerate(palette):
        out.append("%s %s %d 255" % (KEYS[i], name, state))
    for y, layer in enumerate(grid):
        if all(v == layer[0][0] for row in layer for v in row):
            out.append("layer %d %s" % (y, KEYS[layer[0][0]]))
            continue
        out.append("layer %d" % y)
        for row in layer:
            runs, x = [], 0
            while x < SECTOR:
                n = 1
                while x + n < SECTOR and row[x + n] == row[x]:
                    n += 1
                runs.append("%d %s" % (n, KEYS[row[x]]))
                x += n
            plain = "".join(KEYS[v] for v in row)
            text = " ".join(runs)
            out.append(text if len(text) < len(plain) else plain)
    return "\n".join(out) + "\n"


def lua_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def table_text(value):
    if isinstance(value, dict):
        return "{" + ", ".join("%s = %s" % (k, table_text(v)) for k, v in value.items()) + "}"
    if isinstance(value, list):
        return "{" + ", ".join(table_text(v) for v in value) + "}"
    if isinstance(value, int):
        return str(value)
    return lua_string(value)


def sector_meta(origin):
    ox, oy, oz = origin
    nodes = []
    for (x, y, z) in sorted(meta):  # x outermost, then y, then z
        dx, dy, dz = x - ox, y - oy, z - oz
        if all(0 <= d < SECTOR for d in (dx, dy, dz)):
            nodes.append({"x": dx, "y": dy, "z": dz, "meta": meta[(x, y, z)]})
    if not nodes:
        return None
    record = {"size": {"x": SECTOR - 1, "y": SECTOR - 1, "z": SECTOR - 1}, "nodes": nodes}
    return zlib.compress(("return " + table_text(record)).encode("utf-8"))


def areas_text():
    entries = []
    for i, (name, p1, p2) in enumerate(areas, 1):
        corner = lambda p: {"x": p[0], "y": p[1], "z": p[2]}
        entries.append("[%d] = %s" % (i, table_text({"name": name, "pos1": corner(p1),
                                                      "pos2": corner(p2)})))
    return "return {" + ", ".join(entries) + "}\n"


def main():
    build_castle()
    k = 0
    for i in range(STEPS[0]):
        for j in range(STEPS[1]):
            for m in range(STEPS[2]):
                k += 1
                origin = (ORIGIN + SECTOR * i, ORIGIN + SECTOR * j, ORIGIN + SECTOR * m)
                base = os.path.join(HERE, "sector_%d" % k)
                with open(base + ".tvxs", "w", encoding="utf-8") as f:
                    f.write(schematic_text(origin))
                data = sector_meta(origin)
                if data is None:
                    if os.path.exists(base + ".meta"):
                        os.remove(base + ".meta")
                else:
                    with open(base + ".meta", "wb") as f:
                        f.write(data)
    with open(os.path.join(HERE, "..", "..", "areas", "areas.dat"), "w", encoding="utf-8") as f:
        f.write(areas_text())


if __name__ == "__main__":
    main()
