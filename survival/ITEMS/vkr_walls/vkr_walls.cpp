// The wall families, the choice of a wall's variant from its neighbours, and the walls of
// the game.
#include "survival/ITEMS/vkr_walls/vkr_walls.h"

#include <memory>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_torches/vkr_torches.h"
#include "survival/game.h"

namespace survival {

using engine::Box;
using engine::Node;
using engine::v3i;

namespace {

constexpr float kU = 1.0f / 16;

// Takes corners in sixteenths of a block from its centre, so -8 and 8 are opposite faces: px(-4,
// -8, -4, 4, 8, 4) runs from -0.25, -0.5, -0.25 to 0.25, 0.5, 0.25.
Box px(float x1, float y1, float z1, float x2, float y2, float z2) {
  return Box{{x1 * kU, y1 * kU, z1 * kU}, {x2 * kU, y2 * kU, z2 * kU}};
}

// The side bits of a variant number, with the neighbour each stands for.
struct Side {
  int bit;
  v3i dir;
};
// These bits must agree with the ones variant_boxes tests, since update_wall adds them up and the
// sum picks the registered shape: neighbours at +X and +Z give 1 + 2 = 3.
constexpr Side kSides[] = {{1, {1, 0, 0}}, {2, {0, 0, 1}}, {4, {-1, 0, 0}}, {8, {0, 0, -1}}};

// The boxes of variant s (0 to 15, 16 and 21).
std::vector<Box> variant_boxes(int s) {
  const Box post = px(-4, -8, -4, 4, 8, 4);
  if (s == 16) return {post, px(-8, -8, -3, 8, 5, 3)};
  if (s == 21) return {post, px(-3, -8, -8, 3, 5, 8)};
  std::vector<Box> boxes;
  // Opposite sides share one slab right through the block, while a side without its opposite gets
  // an arm from the post's face at 4 to the block's edge at 8. Variant 7 (1 + 2 + 4) thus has a
  // slab along X, an arm toward +Z and the post.
  const bool px_ = s & 1, pz = s & 2, nx = s & 4, nz = s & 8;
  if (px_ && nx) boxes.push_back(px(-8, -8, -3, 8, 5, 3));
  if (pz && nz) boxes.push_back(px(-3, -8, -8, 3, 5, 8));
  bool half = false;
  if (px_ && !nx) boxes.push_back(px(4, -8, -3, 8, 5, 3)), half = true;
  if (nx && !px_) boxes.push_back(px(-8, -8, -3, -4, 5, 3)), half = true;
  if (pz && !nz) boxes.push_back(px(-3, -8, 4, 3, 5, 8)), half = true;
  if (nz && !pz) boxes.push_back(px(-3, -8, -8, 3, 5, -4)), half = true;
  // Variants 5 and 10, the plain straight runs, are the only ones left without the post.
  if (half || s == 0 || s == 15) boxes.insert(boxes.begin(), post);
  return boxes;
}

// The family name of a wall block: the name and "_" for the piece as placed, else the name
// up to and including the first underscore after the colon.
std::string family(const std::string& name) {
  // The search starts at the colon because the package name may hold underscores itself:
  // vkr_walls:cobble_16 and vkr_walls:cobble both give vkr_walls:cobble_.
  const size_t colon = name.find(':');
  const size_t underscore = name.find('_', colon == std::string::npos ? 0 : colon);
  return underscore == std::string::npos ? name + "_" : name.substr(0, underscore + 1);
}

struct WallRow {
  const char* name;
  const char* description;
  const char* source;
};

constexpr WallRow kWalls[] = {
    {"vkr_walls:cobble", "Cobblestone Wall", "vkr_core:cobble"},
    {"vkr_walls:mossycobble", "Mossy Cobblestone Wall", "vkr_core:mossycobble"},
    {"vkr_walls:andesite", "Andesite Wall", "vkr_core:andesite"},
    {"vkr_walls:granite", "Granite Wall", "vkr_core:granite"},
    {"vkr_walls:diorite", "Diorite Wall", "vkr_core:diorite"},
    {"vkr_walls:brick", "Brick Wall", "vkr_core:brick_block"},
    {"vkr_walls:sandstone", "Sandstone Wall", "vkr_core:sandstone"},
    {"vkr_walls:redsandstone", "Red Sandstone Wall", "vkr_core:redsandstone"},
    {"vkr_walls:stonebrick", "Stone Brick Wall", "vkr_core:stonebrick"},
    {"vkr_walls:stonebrickmossy", "Mossy Stone Brick Wall", "vkr_core:stonebrickmossy"},
    {"vkr_walls:prismarine", "Prismarine Wall", "vkr_ocean:prismarine"},
    {"vkr_walls:endbricks", "End Stone Brick Wall", "vkr_end:end_bricks"},
    {"vkr_walls:netherbrick", "Nether Brick Wall", "vkr_nether:nether_brick"},
    {"vkr_walls:rednetherbrick", "Red Nether Brick Wall", "vkr_nether:red_nether_brick"},
};

}  // namespace

// Works the variant out afresh from the surroundings, so the number the wall had before does not
// matter. It recognises walls by the `wall` group that register_wall puts on the piece and its
// variants.
void VkrWalls::update_wall(v3i pos) const {
  engine::Server& s = game_.server();
  const engine::Registry& reg = s.registry();
  engine::Map& map = s.map();
  const Node node = map.get_block(pos);
  if (reg.group_rating(node.name, "wall") == 0) return;
  // A neighbour counts when it has a definition that blocks movement; a node named "ignore" is
  // left out whatever its definition says.
  auto blocks = [&](v3i at) {
    const engine::NodeDef* def = reg.block(map.get_block(at).name);
    return def && def->blocks_movement && map.get_block(at).name != "ignore";
  };
  int sum = 0;
  for (const Side& side : kSides)
    if (blocks(pos + side.dir)) sum += side.bit;
  // Only a straight run lacks the post, so only there does the block above matter. Adding 11 turns
  // 5 into 16 and 10 into 21, the same runs with a post. The torch is matched by name, so it
  // raises the post whether or not it blocks movement.
  if (sum == 5 || sum == 10) {
    const v3i above = pos + v3i{0, 1, 0};
    if (blocks(above) || map.get_block(above).name == vkr_torches::kTorch) sum += 11;
  }
  map.set_block(pos, Node{family(node.name) + std::to_string(sum), 0, 0});
}

// Covers the walls that read pos when choosing their variant: those at the four sides for their
// side bits, and the one below for its post. A wall above does not look down, and a piece placed
// at pos itself is handled by its on_construct.
void VkrWalls::update_around(v3i pos) const {
  for (v3i d : {v3i{1, 0, 0}, v3i{0, 0, 1}, v3i{-1, 0, 0}, v3i{0, 0, -1}, v3i{0, -1, 0}})
    update_wall(pos + d);
}

void VkrWalls::register_wall(const std::string& nodename, const std::string& description,
                             const std::string& source,
                             const std::optional<std::vector<std::string>>& tiles,
                             const std::string& inventory_image,
                             std::optional<engine::Groups> groups,
                             const std::optional<engine::Sounds>& sounds) {
  engine::Server& s = game_.server();
  const size_t colon = nodename.find(':');
  // family cuts at the first underscore after the colon, so for a wall named x:a_b the variant
  // x:a_b_5 would shrink to x:a_ and update_wall would set a block of another family.
  if (colon == std::string::npos || nodename.find('_', colon) != std::string::npos)
    throw engine::RegistrationError("[vkr_walls] wall " + nodename +
                                    ": the part after the colon must have no underscore");
  if (!groups) groups = engine::Groups{{"pickaxey", 1}};
  (*groups)["wall"] = 1;
  // Explicit tiles win over the source's. The source is looked up now, so it must already be
  // registered to lend its textures; otherwise the list stays empty.
  std::vector<std::string> textures;
  if (tiles)
    textures = *tiles;
  else if (const engine::NodeDef* src = s.registry().block(source))
    textures = src->tiles;
  const engine::Sounds sound_table = sounds.value_or(VkrSounds::node_sound_stone_defaults());

  // Each call copies the groups, so what the piece or a variant adds afterwards stays with that
  // block alone.
  auto common = [&](const std::string& name, std::vector<Box> boxes) {
    engine::NodeDef n;
    n.name = name;
    n.drawtype = "nodebox";
    n.tiles = textures;
    n.carries_light = true;
    n.sunlight_passes = true;
    n.ground_content = false;
    n.groups = *groups;
    n.box = engine::NodeBox::fixed_boxes(std::move(boxes));
    // To walkers every variant is the post, 1.5 blocks high.
    n.collision_box =
        engine::NodeBox::fixed_boxes({Box{{-4 * kU, -0.5f, -4 * kU}, {4 * kU, 1.0f, 4 * kU}}});
    n.sounds = sound_table;
    vkr_autogroup::kHardness.set(n, 2.0);
    vkr_autogroup::kBlastResistance.set(n, 30.0);
    return n;
  };

  engine::NodeDef piece = common(nodename, variant_boxes(0));
  piece.description = description;
  piece.inventory_image = inventory_image;
  piece.stack_max = 64;
  piece.groups["deco_block"] = 1;
  doc_items::kLongdesc.set(
      piece, s.translator("vkr_walls")(
                 "A piece of wall. It cannot be jumped over with a simple jump. When multiple of "
                 "these are placed to next to each other, they will automatically build a nice "
                 "wall structure."));
  // A piece just placed takes its variant at once.
  const VkrWalls* walls = this;
  // The callback keeps a bare pointer, so this object must outlive the registered blocks.
  piece.on_construct = [walls](v3i pos) { walls->update_wall(pos); };
  s.registry().register_block(std::move(piece));

  // The side bits add up to 0 to 15, and 16 and 21 are 5 + 11 and 10 + 11. update_wall can produce
  // no other number, so each name it sets is registered here.
  std::vector<int> variants;
  for (int i = 0; i <= 15; ++i) variants.push_back(i);
  variants.push_back(16);
  variants.push_back(21);
  for (int v : variants) {
    const std::string name = nodename + "_" + std::to_string(v);
    engine::NodeDef n = common(name, variant_boxes(v));
    n.groups["not_in_creative_inventory"] = 1;
    n.drop = nodename;
    doc_items::kCreateEntry.set(n, false);
    s.registry().register_block(std::move(n));
    if (game_.doc) game_.doc->add_entry_alias("nodes", nodename, "nodes", name);
  }
  if (!source.empty())
    s.crafting().register_craft(engine::CraftRecipe::shaped(
        nodename + " 6", {{source, source, source}, {source, source, source}}));
}

// The hooks and the pieces hold pointers to the object that game.vkr_walls owns, so it must not be
// replaced while they are in use.
void load_vkr_walls(Game& game) {
  engine::Server& s = game.server();
  game.vkr_walls = std::make_unique<VkrWalls>(game);
  VkrWalls& walls = *game.vkr_walls;
  const engine::Translator tr = s.translator("vkr_walls");
  for (const WallRow& row : kWalls) walls.register_wall(row.name, tr(row.description), row.source);
  const VkrWalls* w = game.vkr_walls.get();
  s.hooks().place_block.push_back([w](v3i pos, const Node&, const engine::ObjectRef&, const Node&,
                                      const engine::ItemStack&, const engine::PointedThing&) {
    w->update_around(pos);
    return false;
  });
  s.hooks().dig_block.push_back(
      [w](v3i pos, const Node&, const engine::ObjectRef&) { w->update_around(pos); });
}

}  // namespace survival
