// The roof blocks: a step, a stair-like connector and a flat half of each roof, and the two
// roofs of the castle, black and red.
#include "tutorial/cottages/roofs.h"

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "tutorial/cottages/cottages.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

using engine::Box;

struct RoofRow {
  const char* name;
  const char* shingles;
  // In the order step, connector, flat: register_roofs passes them on by index, so the order must
  // stay.
  const char* descriptions[3];
};

constexpr RoofRow kRoofs[] = {
    {"black",
     "cottages_shingles_asphalt.png",
     {"black roof", "black roof connector", "black flat roof"}},
    {"red",
     "cottages_shingles_terracotta.png",
     {"red roof", "red roof connector", "red flat roof"}},
};

}  // namespace

// Registers three blocks that differ in name, description, boxes and tiles and share the rest of
// their definition. The two unnamed parameters receive block names such as "default:tree" but have
// no effect here.
void Cottages::register_roof(const std::string& name, const std::vector<std::string>& tiles,
                             const std::string&, const std::string&,
                             const std::string& roof_description,
                             const std::string& connector_description,
                             const std::string& flat_description) {
  // A block spans -0.5 to 0.5 on each axis, with y pointing up. Lower front and upper back touch
  // just along the line y = 0, z = 0, which gives the step; putting the whole bottom half under
  // the upper back gives the stair-like connector.
  const Box lower_front{{-0.5, -0.5, -0.5}, {0.5, 0, 0}};
  const Box upper_back{{-0.5, 0, 0}, {0.5, 0.5, 0.5}};
  const Box bottom_half{{-0.5, -0.5, -0.5}, {0.5, 0, 0.5}};
  const std::string first = tiles.empty() ? "" : tiles[0];
  // A single tile serves as both pictures and an empty list gives empty names, so the indexing
  // stays in range. For the black roof, first is the asphalt picture and second is
  // default_wood.png.
  const std::string second = tiles.size() > 1 ? tiles[1] : first;
  struct Part {
    std::string name, description;
    std::vector<Box> boxes;
    std::vector<std::string> tiles;
  };
  const Part parts[] = {
      {"cottages:roof_" + name, roof_description, {lower_front, upper_back}, tiles},
      {"cottages:roof_connector_" + name, connector_description, {bottom_half, upper_back}, tiles},
      // The first picture everywhere but underneath.
      {"cottages:roof_flat_" + name,
       flat_description,
       {bottom_half},
       {first, second, first, first, first, first}},
  };
  engine::Registry& reg = game_.server().registry();
  for (const Part& part : parts) {
    engine::NodeDef def;
    def.name = part.name;
    def.description = part.description;
    def.drawtype = "nodebox";
    def.tiles = part.tiles;
    def.state_mode = engine::StateMode::Facing;
    def.carries_light = true;
    def.box = engine::NodeBox::fixed_boxes(part.boxes);
    def.selection_box = def.box;
    // One of the groups that the creative hand digs at once.
    def.groups = {{"creative_breakable", 1}};
    def.sounds = Default::node_sound_wood_defaults();
    reg.register_block(std::move(def));
  }
}

void register_roofs(Game& game) {
  const engine::Translator S = game.server().translator("cottages");
  // Needs game.cottages to be set already, since the blocks are registered through it.
  for (const RoofRow& row : kRoofs)
    game.cottages->register_roof(row.name,
                                 {row.shingles, "default_wood.png", "default_wood.png",
                                  "default_wood.png", "default_wood.png", row.shingles},
                                 "default:tree", "default:wood", S(row.descriptions[0]),
                                 S(row.descriptions[1]), S(row.descriptions[2]));
}

}  // namespace tutorial
