// The cocoa pods: three stages hanging on the side of a jungle trunk, planted from cocoa
// beans, grown by their timed rule, and dropped when the trunk goes.
#include "survival/ITEMS/vkr_cocoas/vkr_cocoas.h"

#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kTrunk = "vkr_core:jungletree";
// The beans are the brown dye item itself, and this is what the pods drop.
constexpr const char* kBeans = "vkr_dye:brown";

// The order of the rows is the order of growth: grow() turns a pod into the next row's, and the
// loader numbers the stages by it.
struct PodRow {
  const char* name;
  const char* description;
  const char* help;  // nullptr: no entry of its own
  const char* picture;
  int beans;
  double pod[6];  // x1, y1, z1, x2, y2, z2 in sixteenths, for a trunk on the +Z side
};

const PodRow kPods[] = {
    {"vkr_cocoas:cocoa_1",
     "Premature Cocoa Pod",
     "Cocoa pods grow on the side of jungle trees in 3 stages.",
     "vkr_cocoas_cocoa_stage_0.png",
     1,
     {-2, -1, 3, 2, 4, 7}},
    {"vkr_cocoas:cocoa_2",
     "Medium Cocoa Pod",
     nullptr,
     "vkr_cocoas_cocoa_stage_1.png",
     1,
     {-3, -3, 1, 3, 4, 7}},
    {"vkr_cocoas:cocoa_3",
     "Mature Cocoa Pod",
     "A mature cocoa pod grew on a jungle tree to its full size and it is ready to be harvested "
     "for cocoa beans. It won't grow any further.",
     "vkr_cocoas_cocoa_stage_2.png",
     3,
     {-4, -5, -1, 4, 4, 7}},
};

// A block reaches from -8 to 8 sixteenths around its centre, so 8 becomes 0.5, its outer face, and
// the pods' 7 becomes 0.4375, just short of the trunk.
engine::Box sixteenths(double x1, double y1, double z1, double x2, double y2, double z2) {
  return engine::Box{{x1 / 16, y1 / 16, z1 / 16}, {x2 / 16, y2 / 16, z2 / 16}};
}

engine::NodeDef pod_def(const engine::Translator& tr, const PodRow& row, int stage) {
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.drawtype = "nodebox";
  def.tiles = {row.picture};
  const double* b = row.pod;
  const engine::Box pod = sixteenths(b[0], b[1], b[2], b[3], b[4], b[5]);
  // Both x values are 0, so the stem is a flat sheet without thickness. It is drawn but left out
  // of the collision box.
  const engine::Box stem = sixteenths(0, 4, 4, 0, 8, 8);
  def.box = engine::NodeBox::fixed_boxes({pod, stem});
  def.collision_box = engine::NodeBox::fixed_boxes({pod});
  // The selection box starts at the pod's lower corner and is stretched to 8 in y and z, so it
  // takes in the stem and touches the trunk.
  def.selection_box = engine::NodeBox::fixed_boxes({sixteenths(b[0], b[1], b[2], b[3], 8, 8)});
  def.carries_light = true;
  def.sunlight_passes = true;
  // The boxes are laid out for a trunk on the +Z side, and the facing in the state turns them
  // towards the real one.
  def.state_mode = engine::StateMode::Facing;
  def.groups = {{"handy", 1},         {"axey", 1},
                {"cocoa", stage},     {"not_in_creative_inventory", 1},
                {"dig_by_water", 1},  {"destroy_by_lava_flow", 1},
                {"dig_by_piston", 1}, {"attached_node_facedir", 1}};
  // A count is added only above 1: the first two stages drop "vkr_dye:brown", the mature pod
  // "vkr_dye:brown 3".
  def.drop =
      engine::Drop(std::string(kBeans) + (row.beans > 1 ? " " + std::to_string(row.beans) : ""));
  def.sounds = VkrSounds::node_sound_wood_defaults();
  vkr_autogroup::kBlastResistance.set(def, 15.0);
  vkr_autogroup::kHardness.set(def, 0.2);
  // A pod without help text must not get an entry of its own; the loader links the medium pod to
  // the premature one's entry.
  if (row.help)
    doc_items::kLongdesc.set(def, tr(row.help));
  else
    doc_items::kCreateEntry.set(def, false);
  return def;
}

}  // namespace

// An empty result means that no pod was placed and no click handler ran. Otherwise the returned
// stack is what remains in the hand, and the caller has to take it over, since `stack` is a copy.
std::optional<engine::ItemStack> VkrCocoas::place(engine::ItemStack stack,
                                                  const engine::ObjectRef& placer,
                                                  const engine::PointedThing& pointed,
                                                  const std::string& plantname) {
  if (!pointed.is_node()) return std::nullopt;
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(under.name);
  if (!def) return std::nullopt;
  const engine::Player* player = engine::player_of(placer);
  // The pointed block's own click action comes before planting unless the player sneaks. A placer
  // that is not a player skips it.
  if (player && !player->controls().sneak && def->on_right_click) {
    auto handler = def->on_right_click;
    std::optional<engine::ItemStack> r = handler(pointed.under, under, placer, stack, pointed);
    // A handler that returns nothing still used up the click, so the stack goes back unchanged and
    // no pod is planted.
    return r ? *r : stack;
  }
  const engine::v3i cell = pointed.above;
  // Points from the pod's cell to the trunk. With the trunk at (5, 3, 5) and the cell at (5, 3, 4)
  // it is (0, 0, 1), the +Z side. Pointing at the top or bottom of a trunk gives a y of -1 or 1
  // and is refused below.
  const engine::v3i to_trunk = pointed.under - cell;
  if (under.name != kTrunk || map.get_block(cell).name != "air" || to_trunk.y != 0)
    return std::nullopt;
  const std::string name = placer ? placer->player_name() : std::string();
  // Asked only after the other conditions hold, so a violation is recorded just for a planting
  // that would have worked. Without a placer the name is empty.
  if (s.interact().is_protected(cell, name)) {
    s.interact().record_protection_violation(cell, name);
    return std::nullopt;
  }
  // The state must hold the direction to the trunk: it turns the model and tells the attachment
  // group which block the pod hangs on.
  map.set_block(cell, engine::Node{plantname, 0, engine::dir_to_facing(engine::v3f(to_trunk))});
  engine::SoundParams at;
  at.pos = engine::v3f(cell);
  s.screens().play_sound(engine::SoundSpec{"default_place_node", 1.0}, at);
  // In creative mode the beans are not used up, and the full stack is returned.
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

void VkrCocoas::grow(engine::v3i pos) {
  engine::Map& map = game_.server().map();
  const engine::Node node = map.get_block(pos);
  // The bound leaves out the last row, so a mature pod matches nothing and stays, as does any
  // block that is not a pod.
  for (size_t i = 0; i + 1 < std::size(kPods); ++i)
    if (node.name == kPods[i].name) {
      // The state is carried over, so the larger pod hangs on the same trunk. Each call advances
      // one stage.
      map.set_block(pos, engine::Node{kPods[i + 1].name, 0, node.state});
      return;
    }
}

void load_vkr_cocoas(Game& game) {
  engine::Server& s = game.server();
  game.vkr_cocoas = std::make_unique<VkrCocoas>(game);
  const engine::Translator tr = s.translator("vkr_cocoas");
  int stage = 1;
  // The counter follows the table, which gives the pods the ratings 1, 2 and 3 in the group
  // "cocoa".
  for (const PodRow& row : kPods) s.registry().register_block(pod_def(tr, row, stage++));
  // The medium pod opens the premature pod's help entry.
  if (game.doc) game.doc->add_entry_alias("nodes", kPods[0].name, "nodes", kPods[1].name);
  engine::TimedRule rule;
  rule.label = vkr_cocoas::kGrowthRule;
  // The mature pod is not listed, so the rule does not spend work on pods that can grow no
  // further.
  rule.nodes = {kPods[0].name, kPods[1].name};
  rule.interval = 50;
  rule.chance = 20;
  // The pods' object is looked up through the game at each call, so the game has to outlive the
  // rule.
  rule.action = [&game](engine::v3i pos, const engine::Node&, int, int) {
    game.vkr_cocoas->grow(pos);
  };
  s.rules().register_timed_rule(std::move(rule));
}

}  // namespace survival
