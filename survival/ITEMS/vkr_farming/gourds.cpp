// Gourds: the gourd registration (the gourd block, the mature and the four connected
// stems, and the rule that grows a gourd beside a mature stem), the connection of stems to
// their gourds, and the stem colour of each growing stage.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival {

namespace {

// The neighbours of a stem or gourd in the order every loop visits them, with the suffix
// of the connected stem that points that way and the facing a gourd set there gets (its
// carved face turned away from the stem).
struct Side {
  // A unit step from the centre cell to the neighbour. Every step's opposite must also be in the
  // table, since free_stems negates it and uses the matching row without a null check.
  engine::v3i dir;
  const char* suffix;
  uint8_t facing;
};
// The order decides ties: connect_stem stops at the first gourd it meets, so a stem with gourds at
// both -X and +X becomes the "_l" one.
constexpr std::array<Side, 4> kSides = {{
    {{-1, 0, 0}, "_l", 1},
    {{1, 0, 0}, "_r", 3},
    {{0, 0, -1}, "_b", 0},
    {{0, 0, 1}, "_t", 2},
}};

// The light a mature stem needs to grow its gourd: more than this.
constexpr int kGourdLight = 10;

// Given to the four connected stems, and to the mature stem when its definition brings no groups.
engine::Groups stem_groups() {
  return {{"dig_immediate", 3}, {"not_in_creative_inventory", 1},
          {"plant", 1},         {"attached_node", 1},
          {"dig_by_water", 1},  {"destroy_by_lava_flow", 1}};
}

// A post 0.3 wide in the middle of the cell, from the cell's floor at -0.5 up to `top`; 0.5 makes
// it full height.
engine::NodeBox column(double top) {
  return engine::NodeBox::fixed_boxes({engine::Box{{-0.15, -0.5, -0.15}, {0.15, top, 0.15}}});
}

// A connected stem's plane and selection box by its suffix.
void connected_shape(engine::NodeDef& def, const std::string& suffix) {
  // The plane has no thickness: "_l" and "_r" span x at z = 0, the other two span z at x = 0.
  const bool along_x = suffix == "_r" || suffix == "_l";
  def.box = engine::NodeBox::fixed_boxes({along_x ? engine::Box{{-0.5, -0.5, 0}, {0.5, 0.5, 0}}
                                                  : engine::Box{{0, -0.5, -0.5}, {0, 0.5, 0.5}}});
  // Starts as a thin post 0.7 high and is stretched to the cell edge on the gourd's side, so "_r"
  // ends up covering x from -0.1 to 0.5.
  engine::Box sel{{-0.1, -0.5, -0.1}, {0.1, 0.2, 0.1}};
  if (suffix == "_r") sel.max.x = 0.5;
  if (suffix == "_l") sel.min.x = -0.5;
  if (suffix == "_t") sel.max.z = 0.5;
  if (suffix == "_b") sel.min.z = -0.5;
  def.selection_box = engine::NodeBox::fixed_boxes({sel});
}

}  // namespace

// Steps count from 1, so step 1 gives startcolor itself and step == step_count still falls short
// of endcolor. With red going from 46 to 255, step 2 of 8 gives 46 + 209 * 1 / 8 = 72.125, written
// as 48 in hex. step_count must not be zero.
std::string VkrFarming::stem_color(Rgb startcolor, Rgb endcolor, int step, int step_count) {
  auto mix = [step, step_count](int from, int to) {
    const double v = from + static_cast<double>(to - from) * (step - 1) / step_count;
    // A step far past the count would overshoot: from 0 to 255, step 20 of 8 gives about 605, cut
    // to 255. The clamp also keeps each component to two hex digits.
    return static_cast<int>(std::floor(std::clamp(v, 0.0, 255.0)));
  };
  // Exactly "#", six digits and the closing null, which holds because mix stays within 0 to 255.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", mix(startcolor.r, endcolor.r),
                mix(startcolor.g, endcolor.g), mix(startcolor.b, endcolor.b));
  return text;
}

// Callers may pass any cell, such as each neighbour of a new gourd: a cell without this gourd's
// mature stem is left alone, and so is a stem that is already connected.
void VkrFarming::connect_stem(const Gourd& gourd, engine::v3i pos) {
  engine::Map& map = game_.server().map();
  if (map.get_block(pos).name != gourd.full_unconnected_stem) return;
  for (const Side& side : kSides) {
    if (map.get_block(pos + side.dir).name != gourd.gourd) continue;
    map.set_block(pos, engine::Node{gourd.connected_stem_basename + side.suffix, 0, 0});
    return;
  }
}

// Must run after the gourd has left `pos`. If it were still there, connect_stem would find it
// again and bend the freed stem straight back.
void VkrFarming::free_stems(const Gourd& gourd, engine::v3i pos) {
  engine::Map& map = game_.server().map();
  for (const Side& side : kSides) {
    // The stem on that side points back at this cell: the opposite suffix.
    const engine::v3i at = pos + side.dir;
    // For the neighbour at -X this is (1, 0, 0), so the stem looked for there ends in "_r".
    const engine::v3i back = engine::v3i{0, 0, 0} - side.dir;
    const Side* pointing = nullptr;
    for (const Side& s : kSides)
      if (s.dir == back) pointing = &s;
    // A stem beside this cell that is bent to another gourd has a different suffix and keeps its
    // connection.
    if (map.get_block(at).name != gourd.connected_stem_basename + pointing->suffix) continue;
    map.set_block(at, engine::Node{gourd.full_unconnected_stem, 0, 0});
    // The freed stem may have a second gourd: one between two melons goes from "_l" through the
    // mature stem to "_r" when the -X melon is dug. If it has already reconnected, this call does
    // nothing.
    connect_stem(gourd, at);
  }
}

// The work of the timed rule on one mature stem. Every test comes before the first set_block, so a
// stem that lacks light or a fitting side leaves the map unchanged.
void VkrFarming::grow_gourd(const Gourd& gourd, engine::v3i pos) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  // Measured at the stem, not at the gourd's future cell. No light value counts as too dark; 11 is
  // enough and 10 is not.
  const std::optional<int> light = s.light().light_at(pos);
  if (!light || *light <= kGourdLight) return;
  std::vector<const Side*> free;
  for (const Side& side : kSides) {
    const engine::v3i cell = pos + side.dir;
    if (map.get_block(cell).name != "air") continue;
    // The ground under the free cell decides, not the ground under the stem: grass blocks, plain
    // dirt, or a soil rating of 2 or 3.
    const std::string below = map.get_block(cell + engine::v3i{0, -1, 0}).name;
    const int soil = reg.group_rating(below, "soil");
    if (reg.group_rating(below, "grass_block") == 1 || below == "vkr_core:dirt" || soil == 2 ||
        soil == 3)
      free.push_back(&side);
  }
  if (free.empty()) return;
  // The upper bound is the last index, so the early return on an empty list has to stay ahead of
  // this draw.
  const Side& chosen = *free[s.random().next_int(0, static_cast<int64_t>(free.size()) - 1)];
  const engine::v3i cell = pos + chosen.dir;
  // The stem is changed before the gourd is set. Once it has its connected name, a connect_stem
  // call made while the gourd is placed skips it, and it keeps pointing at the chosen side.
  map.set_block(pos, engine::Node{gourd.connected_stem_basename + chosen.suffix, 0, 0});
  const engine::NodeDef* def = reg.block(gourd.gourd);
  // A gourd without a facing state gets state 0; a pumpkin set at +X gets 3.
  const bool faces = def && def->state_mode == engine::StateMode::Facing;
  map.set_block(cell, engine::Node{gourd.gourd, 0, faces ? chosen.facing : uint8_t{0}});
  // Ground such as farmland turns to dirt once the gourd covers it, and keeps its state value.
  const engine::v3i under = cell + engine::v3i{0, -1, 0};
  const engine::Node ground = map.get_block(under);
  if (reg.group_rating(ground.name, "dirtifies_below_solid") == 1)
    map.set_block(under, engine::Node{"vkr_core:dirt", 0, ground.state});
}

void VkrFarming::add_gourd(const std::string& full_unconnected_stem,
                           const std::string& connected_stem_basename,
                           const std::string& stem_itemstring, engine::NodeDef stem_def,
                           const engine::Drop& stem_drop, const std::string& gourd_itemstring,
                           engine::NodeDef gourd_def, double grow_interval, int grow_chance,
                           const std::string& connected_stem_texture,
                           std::function<void(engine::v3i)> gourd_on_construct_extra) {
  engine::Server& s = game_.server();
  engine::Registry& reg = s.registry();
  // The callbacks below hold a reference to this Gourd. Each one has its own heap allocation, so
  // the reference stays good when gourds_ grows with later calls; entries must not be removed
  // while the callbacks can run.
  gourds_.push_back(std::make_unique<Gourd>(
      Gourd{full_unconnected_stem, connected_stem_basename, gourd_itemstring}));
  const Gourd& gourd = *gourds_.back();

  // The gourd: stems beside it connect when it is set, and free themselves when it goes by
  // any way at all (dug, blown up, taken, replaced by a script), once its cell has changed.
  gourd_def.name = gourd_itemstring;
  // A caller's own on_construct takes the place of both the connecting loop and
  // gourd_on_construct_extra. With the default, stems connect first and the extra step runs after.
  if (!gourd_def.on_construct)
    gourd_def.on_construct = [this, &gourd,
                              extra = std::move(gourd_on_construct_extra)](engine::v3i pos) {
      for (const Side& side : kSides) connect_stem(gourd, pos + side.dir);
      if (extra) extra(pos);
    };
  if (!gourd_def.after_destruct)
    gourd_def.after_destruct = [this, &gourd](engine::v3i pos, const engine::Node&) {
      free_stems(gourd, pos);
    };
  reg.register_block(std::move(gourd_def));

  stem_def.name = stem_itemstring;
  // Selection box, drop, groups, sounds and on_construct are defaults that the caller's definition
  // can override. The light, drawtype and movement settings are forced.
  if (!stem_def.selection_box) stem_def.selection_box = column(0.5);
  stem_def.carries_light = true;
  stem_def.drawtype = "plantlike";
  stem_def.blocks_movement = false;
  stem_def.sunlight_passes = true;
  if (!stem_def.drop) stem_def.drop = stem_drop;
  if (stem_def.groups.empty()) stem_def.groups = stem_groups();
  if (stem_def.sounds.empty()) stem_def.sounds = VkrSounds::node_sound_leaves_defaults();
  // Covers a stem that appears beside a gourd already standing there.
  if (!stem_def.on_construct)
    stem_def.on_construct = [this, &gourd](engine::v3i pos) { connect_stem(gourd, pos); };
  reg.register_block(std::move(stem_def));

  for (const Side& side : kSides) {
    engine::NodeDef def;
    def.name = connected_stem_basename + side.suffix;
    def.drawtype = "nodebox";
    connected_shape(def, side.suffix);
    def.tiles = {"blank.png", "blank.png", connected_stem_texture,
                 connected_stem_texture + "^[transformFX"};
    def.carries_light = true;
    def.sunlight_passes = true;
    def.blocks_movement = false;
    def.drop = stem_drop;
    def.groups = stem_groups();
    def.sounds = VkrSounds::node_sound_leaves_defaults();
    vkr_autogroup::kBlastResistance.set(def, 0.0);
    doc_items::kCreateEntry.set(def, false);
    // The connected stems have no help entry of their own and lead to the mature stem's. The help
    // system may be absent, hence the test.
    if (game_.doc) game_.doc->add_entry_alias("nodes", stem_itemstring, "nodes", def.name);
    reg.register_block(std::move(def));
  }

  engine::TimedRule rule;
  rule.label =
      "Grow gourd stem to gourd (" + full_unconnected_stem + " \u2192 " + gourd_itemstring + ")";
  // Connected stems have other names, so a stem that has its gourd is no longer matched until
  // free_stems turns it back.
  rule.nodes = {full_unconnected_stem};
  rule.neighbors = {"air"};
  rule.interval = grow_interval;
  rule.chance = grow_chance;
  rule.catch_up = true;
  rule.action = [this, &gourd](engine::v3i pos, const engine::Node&, int, int) {
    grow_gourd(gourd, pos);
  };
  s.rules().register_timed_rule(std::move(rule));
}

}  // namespace survival
