/*
 * Turns a fixed table into registered blocks: each row supplies an id and two texts, and the
 * loader adds the shape, textures, groups, sounds and hardness that the heads share. Both texts
 * pass through the package's translator. The names built here have to match the list in
 * vkr_heads.h, which is kept by hand.
 */
#include "survival/ITEMS/vkr_heads/vkr_heads.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// The id goes into both the block name and the texture name: "zombie" gives vkr_heads:zombie and
// vkr_heads_zombie_node.png.
struct HeadRow {
  const char* id;
  const char* description;
  const char* longdesc;
};

// The long help says what the head looks like and that, worn, it counts as one armor point
// in the head slot (its armor_head rating), though it is worn for fun.
constexpr HeadRow kRows[] = {
    {"zombie", "Zombie Head",
     "A zombie head is a small decorative block which resembles the head of a zombie. It can "
     "also be worn as a helmet for fun; worn, it gives one armor point."},
    {"creeper", "Creeper Head",
     "A creeper head is a small decorative block which resembles the head of a creeper. It can "
     "also be worn as a helmet for fun; worn, it gives one armor point."},
    {"humbrel", "Human Head",
     "A human head is a small decorative block which resembles the head of a player "
     "character. It can also be worn as a helmet for fun; worn, it gives one armor point."},
    {"skeleton", "Skeleton Skull",
     "A skeleton skull is a small decorative block which resembles the skull of a skeleton. It "
     "can also be worn as a helmet for fun; worn, it gives one armor point."},
    {"wither_skeleton", "Wither Skeleton Skull",
     "A wither skeleton skull is a small decorative block which resembles the skull of a "
     "wither skeleton. It can also be worn as a helmet for fun; worn, it gives one armor "
     "point."},
};

// One face: the head texture drawn at an offset on an empty 16 by 16 canvas.
std::string face(const std::string& texture, int x, int y) {
  // The offset moves the texture, so a negative x brings its further columns into view: with x =
  // -4, canvas column 4 shows texture column 8; with y = 4, canvas row 4 shows texture row 0.
  return "[combine:16x16:" + std::to_string(x) + "," + std::to_string(y) + "=" + texture;
}

}  // namespace

void load_vkr_heads(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_heads");
  for (const HeadRow& row : kRows) {
    const std::string t = std::string("vkr_heads_") + row.id + "_node.png";
    engine::NodeDef def;
    def.name = std::string("vkr_heads:") + row.id;
    def.description = tr(row.description);
    def.drawtype = "nodebox";
    // Half a block wide and high, resting on the cell's floor. On a 16 pixel face that is columns
    // 4 to 11 and, seen from the side, the lower 8 rows, so a changed box needs new tile offsets
    // below.
    def.box = engine::NodeBox::fixed_boxes({{{-0.25, -0.5, -0.25}, {0.25, 0.0, 0.25}}});
    def.selection_box = def.box;
    // Top, bottom, +X, -X, +Z, -Z.
    def.tiles = {face(t, -4, 4),  face(t, -4, 4) + ":-12,4=" + t,
                 face(t, -12, 0), face(t, 4, 0),
                 face(t, -20, 0), face(t, -4, 0)};
    def.carries_light = true;
    def.sunlight_passes = true;
    def.ground_content = false;
    def.state_mode = engine::StateMode::Facing;
    def.stack_max = 64;
    def.groups = {{"handy", 1}, {"armor_head", 1}, {"non_combat_armor", 1},
                  {"head", 1},  {"deco_block", 1}, {"dig_by_piston", 1}};
    engine::Sounds footstep;
    footstep["footstep"] = engine::SoundSpec{"default_hard_footstep", 0.3, 1.0};
    def.sounds = VkrSounds::node_sound_defaults(footstep);
    vkr_autogroup::kHardness.set(def, 1.0);
    vkr_autogroup::kBlastResistance.set(def, 5.0);
    doc_items::kLongdesc.set(def, tr(row.longdesc));
    s.registry().register_block(def);
  }
}

}  // namespace survival
