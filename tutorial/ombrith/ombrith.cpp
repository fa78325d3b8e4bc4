// The ombrith blocks, one row each: full cubes of stone, straw and a lamp, and glass-like
// glass, bars and grilles that let sunlight through. Only the creative hand digs them.
#include "tutorial/ombrith/ombrith.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

struct OmbrithRow {
  const char* name;  // after "ombrith:"; the picture is "ombrith_" + name + ".png"
  const char* description;
  bool glasslike = false;  // glass-like, carries light, lets sunlight through
  bool lamp = false;       // carries light, gives the brightest block light
  engine::Sounds (*sounds)() = Default::node_sound_stone_defaults;
  bool held_picture = false;  // the picture is also the inventory and wield picture
  bool inventory_picture = false;
};

const OmbrithRow kRows[] = {
    {.name = "basalt_cobble", .description = "basalt cobble"},
    {.name = "basalt_brick", .description = "basalt brick"},
    {.name = "stone_brick", .description = "stone brick"},
    {.name = "straw", .description = "straw", .sounds = Default::node_sound_leaves_defaults},
    {.name = "lamp",
     .description = "lamp",
     .lamp = true,
     .sounds = Default::node_sound_glass_defaults},
    {.name = "marble_tile", .description = "marble tile"},
    {.name = "glass",
     .description = "medieval glass",
     .glasslike = true,
     .sounds = Default::node_sound_glass_defaults},
    {.name = "wood_bars",
     .description = "wooden bars",
     .glasslike = true,
     .sounds = Default::node_sound_wood_defaults,
     .held_picture = true},
    {.name = "wood_grille",
     .description = "wooden grille",
     .glasslike = true,
     .sounds = Default::node_sound_wood_defaults,
     .held_picture = true},
    {.name = "wood_frame",
     .description = "wooden frame",
     .glasslike = true,
     .sounds = Default::node_sound_wood_defaults,
     .held_picture = true},
    {.name = "iron_bars",
     .description = "iron bars",
     .glasslike = true,
     .sounds = Default::node_sound_metal_defaults,
     .held_picture = true},
    {.name = "iron_grille",
     .description = "iron grille",
     .glasslike = true,
     .sounds = Default::node_sound_metal_defaults,
     .inventory_picture = true},
};

}  // namespace

void load_ombrith(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("ombrith");
  for (const OmbrithRow& row : kRows) {
    engine::NodeDef def;
    def.name = std::string("ombrith:") + row.name;
    def.description = S(row.description);
    const std::string picture = std::string("ombrith_") + row.name + ".png";
    def.tiles = {picture};
    if (row.held_picture || row.inventory_picture) def.inventory_image = picture;
    if (row.held_picture) def.wield_image = picture;
    if (row.glasslike) {
      def.drawtype = "glasslike";
      def.carries_light = true;
      def.sunlight_passes = true;
    }
    if (row.lamp) {
      def.carries_light = true;
      def.light_source = LIGHT_MAX;
    }
    def.groups = {{"creative_breakable", 1}};
    def.sounds = row.sounds();
    s.registry().register_block(std::move(def));
  }
  s.log().print("Ombrith Tutorial Edition [ombrith] has loaded!");
}

}  // namespace tutorial
