// The 18 piston blocks: for each kind (normal, sticky) and orientation (horizontal, up,
// down) a retracted block, an extended block and a pusher; their signal rules, recipes and
// help.
#include <memory>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_pistons/piston_internal.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;

namespace {

// Block names are this prefix, the orientation's infix and then the rest, as in
// piston_up_normal_off or piston_down_pusher_sticky.
constexpr const char* kPrefix = "ohmlinks_pistons:piston_";

struct Kind {
  const char* name;
  bool sticky;
  const char* description;
  const char* front;  // the pusher's face
  const char* longdesc;
};
constexpr Kind kKinds[] = {
    {"normal", false, "Piston", "ohmlinks_piston_pusher_front.png",
     "A piston is a redstone component with a pusher which pushes the block or blocks in "
     "front of it when it is supplied with redstone power. Not all blocks can be pushed, "
     "however."},
    {"sticky", true, "Sticky Piston", "ohmlinks_piston_pusher_front_sticky.png",
     "A sticky piston is a redstone component with a sticky pusher which can be extended "
     "and retracted. It extends when it is supplied with redstone power. When the pusher "
     "extends, it pushes the block or blocks in front of it. When it retracts, it pulls back "
     "the single block in front of it. Note that not all blocks can be pushed or pulled."},
};
constexpr const char* kUsage = "This block can have one of 6 possible orientations.";

struct Orientation {
  const char* infix;  // "", "up_" or "down_"
  int vertical;
};
// The order matters: the loader and the help aliases take index 0 as horizontal, 1 as up and 2 as
// down.
constexpr Orientation kOrientations[] = {{"", 0}, {"up_", 1}, {"down_", -1}};

std::string off_name(const Kind& k, const Orientation& o) {
  return std::string(kPrefix) + o.infix + k.name + "_off";
}
std::string on_name(const Kind& k, const Orientation& o) {
  return std::string(kPrefix) + o.infix + k.name + "_on";
}
// Here the kind comes last, unlike in the two names above: piston_pusher_normal, but
// piston_normal_on.
std::string pusher_name(const Kind& k, const Orientation& o) {
  return std::string(kPrefix) + o.infix + "pusher_" + k.name;
}

// A box in sixteenths of a block from the cell's centre.
engine::Box box16(int x1, int x2, int y1, int y2, int z1, int z2) {
  return {{x1 / 16.0, y1 / 16.0, z1 / 16.0}, {x2 / 16.0, y2 / 16.0, z2 / 16.0}};
}
// The body gives up the 4 sixteenths on its push side, where the pusher's plate was: the upward
// one ends at y = 4/16 instead of 8/16. The horizontal box is drawn for facing 0, which pushes
// toward -Z.
std::vector<engine::Box> extended_boxes(int vertical) {
  if (vertical > 0) return {box16(-8, 8, -8, 4, -8, 8)};
  if (vertical < 0) return {box16(-8, 8, -4, 8, -8, 8)};
  return {box16(-8, 8, -8, 8, -4, 8)};
}
// A plate 4 sixteenths thick at the far side and a rod that reaches back into the base's cell. For
// the upward pusher the rod starts at y = -12, which is -12 + 16 = 4 in the cell below, exactly
// where the extended body ends.
std::vector<engine::Box> pusher_boxes(int vertical) {
  if (vertical > 0) return {box16(-8, 8, 4, 8, -8, 8), box16(-2, 2, -12, 4, -2, 2)};
  if (vertical < 0) return {box16(-8, 8, -8, -4, -8, 8), box16(-2, 2, -4, 12, -2, 2)};
  return {box16(-8, 8, -8, 8, -8, -4), box16(-2, 2, -2, 2, -4, 12)};
}
void set_boxes(engine::NodeDef& d, std::vector<engine::Box> boxes) {
  d.drawtype = "nodebox";
  // The first call copies the boxes and the second moves them, so the two lines cannot change
  // places.
  d.box = engine::NodeBox::fixed_boxes(boxes);
  d.selection_box = engine::NodeBox::fixed_boxes(std::move(boxes));
}

// What the three blocks of a variant have in common. The facing mode matters for the horizontal
// ones, whose state gives the push direction.
engine::NodeDef base_def(const std::string& name) {
  engine::NodeDef d;
  d.name = name;
  d.carries_light = true;
  d.state_mode = engine::StateMode::Facing;
  d.ground_content = false;
  vkr_autogroup::kBlastResistance.set(d, 2.5);
  return d;
}

// The piston's inputs: every face but the push side.
struct PistonRules {
  std::array<ohmlinks::RuleList, 4> horizontal;  // by facing
  ohmlinks::RuleList up, down;
};

}  // namespace

// Each kind yields eight pairs: two vertical retracted blocks, three extended blocks and three
// pushers. The horizontal retracted block is left out because it is the entry itself.
std::vector<std::pair<std::string, std::string>> piston_help_aliases() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Kind& k : kKinds) {
    const std::string entry = off_name(k, kOrientations[0]);
    for (const Orientation& o : kOrientations) {
      if (o.vertical != 0) out.emplace_back(entry, off_name(k, o));
      out.emplace_back(entry, on_name(k, o));
      out.emplace_back(entry, pusher_name(k, o));
    }
  }
  return out;
}

// Builds the input rules once, registers three blocks for each of the six variants, and then adds
// the stopper tests, the recipes and the help aliases. The handlers keep a reference to `game`, so
// it has to outlive the registered blocks.
void load_ohmlinks_pistons(Game& game) {
  engine::Server& server = game.server();
  engine::Registry& reg = server.registry();
  using ohmlinks::make_rule;

  // Shared ownership, because the rule functions of the horizontal pistons go on using these lists
  // after this function returns.
  auto rules = std::make_shared<PistonRules>();
  // Facing 0 pushes toward -Z, so the list has the other five directions and leaves out (0, 0,
  // -1). The other facings are made by turning the previous list, and the gap has to turn along
  // with piston_facedir_direction: to -X for facing 1, then +Z, then +X.
  rules->horizontal[0] =
      engine::Value::list({make_rule(0, 0, 1), make_rule(1, 0, 0), make_rule(-1, 0, 0),
                           make_rule(0, 1, 0), make_rule(0, -1, 0)});
  for (int f = 1; f < 4; ++f)
    rules->horizontal[f] = Ohmlink::rotate_rules_left(rules->horizontal[f - 1]);
  rules->up = engine::Value::list({make_rule(0, 0, -1), make_rule(0, 0, 1), make_rule(-1, 0, 0),
                                   make_rule(1, 0, 0), make_rule(0, -1, 0)});
  // Up leaves out (0, 1, 0) and down leaves out (0, -1, 0), the same gap on the push side.
  rules->down = engine::Value::list({make_rule(0, 0, -1), make_rule(0, 0, 1), make_rule(-1, 0, 0),
                                     make_rule(1, 0, 0), make_rule(0, 1, 0)});

  const VkrSounds::Table stone = VkrSounds::node_sound_stone_defaults();
  const VkrSounds::Table wood = VkrSounds::node_sound_wood_defaults();

  for (const Kind& k : kKinds) {
    const std::string horizontal_off = off_name(k, kOrientations[0]);
    for (const Orientation& orient : kOrientations) {
      PistonRecord rec;
      rec.offname = off_name(k, orient);
      rec.onname = on_name(k, orient);
      rec.pusher = pusher_name(k, orient);
      rec.vertical = orient.vertical;
      rec.sticky = k.sticky;
      // Only the horizontal variant names its upright forms. piston_orientate takes the empty
      // names of the others as a sign to leave them alone.
      if (orient.vertical == 0) {
        rec.piston_up = off_name(k, kOrientations[1]);
        rec.piston_down = off_name(k, kOrientations[2]);
      }
      // A vertical piston has one fixed list; a horizontal one picks its list from the block's
      // state each time the rules are asked for.
      ohmlinks::RuleSpec spec;
      if (orient.vertical > 0)
        spec.list = rules->up;
      else if (orient.vertical < 0)
        spec.list = rules->down;
      else
        spec.fn = [rules](const Node& b) { return rules->horizontal[b.state % 4]; };

      // Retracted.
      engine::NodeDef off = base_def(rec.offname);
      off.tiles = {"ohmlinks_piston_bottom.png", "ohmlinks_piston_bottom.png",
                   "ohmlinks_piston_bottom.png", "ohmlinks_piston_bottom.png",
                   "ohmlinks_piston_back.png",   k.front};
      off.groups = {{"handy", 1}};
      off.sounds = stone;
      if (orient.vertical > 0) off.sounds["footstep"] = wood.at("footstep");
      vkr_autogroup::kHardness.set(off, 0.5);
      kOhmlinksPiston.set(off, rec);
      ohmlinks::SignalDef off_sig;
      ohmlinks::Effector extend;
      extend.rules = spec;
      // The retracted block reacts only to power arriving and the extended one only to power
      // going. A push that was refused is therefore not repeated while the power merely stays on.
      extend.action_on = [&game](v3i pos, const Node& b, const engine::Value&) {
        pistons::piston_on(game, pos, b);
      };
      off_sig.effector = extend;
      ohmlinks::kOhmlinks.set(off, off_sig);
      // The horizontal retracted block is the one that players get and place: it alone has a
      // description, help texts and the handler that turns it on placement.
      if (orient.vertical == 0) {
        off.description = k.description;
        off.after_place = [&game](v3i pos, const engine::ObjectRef& placer,
                                  const engine::ItemStack&, const engine::PointedThing&) {
          return pistons::piston_orientate(game, pos, placer);
        };
        doc_items::kLongdesc.set(off, std::string(k.longdesc));
        doc_items::kUsagehelp.set(off, std::string(kUsage));
      } else {
        off.groups["not_in_creative_inventory"] = 1;
        // Dug vertical pistons give back the horizontal one, which can be placed in any of the six
        // orientations.
        off.drop = engine::Drop(horizontal_off);
        doc_items::kCreateEntry.set(off, false);
      }
      reg.register_block(off);

      // Extended.
      engine::NodeDef on = base_def(rec.onname);
      on.tiles = {"ohmlinks_piston_bottom.png", "ohmlinks_piston_bottom.png",
                  "ohmlinks_piston_bottom.png", "ohmlinks_piston_bottom.png",
                  "ohmlinks_piston_back.png",   "ohmlinks_piston_on_front.png"};
      set_boxes(on, extended_boxes(orient.vertical));
      on.groups = {{"handy", 1}, {"not_in_creative_inventory", 1}};
      on.sounds = stone;
      on.drop = engine::Drop(horizontal_off);
      vkr_autogroup::kHardness.set(on, 0.5);
      // The same record as on the retracted block, so that piston_off can find the name to go back
      // to.
      kOhmlinksPiston.set(on, rec);
      ohmlinks::SignalDef on_sig;
      ohmlinks::Effector retract;
      retract.rules = spec;
      retract.action_off = [&game](v3i pos, const Node& b, const engine::Value&) {
        pistons::piston_off(game, pos, b);
      };
      on_sig.effector = retract;
      ohmlinks::kOhmlinks.set(on, on_sig);
      // Runs when the extended block is dug and also when piston_off replaces it; in both cases
      // the pusher goes with it.
      on.after_destruct = [&game](v3i pos, const Node& old) {
        pistons::piston_remove_pusher(game, pos, old);
      };
      doc_items::kCreateEntry.set(on, false);
      reg.register_block(on);

      // Pusher.
      engine::NodeDef pusher = base_def(rec.pusher);
      pusher.tiles = {"ohmlinks_piston_pusher_top.png",  "ohmlinks_piston_pusher_bottom.png",
                      "ohmlinks_piston_pusher_left.png", "ohmlinks_piston_pusher_right.png",
                      "ohmlinks_piston_pusher_back.png", k.front};
      set_boxes(pusher, pusher_boxes(orient.vertical));
      // Players cannot dig the pusher. When something else removes it, the handler below takes the
      // extended block along.
      pusher.diggable = false;
      pusher.sounds = wood;
      // The link from the pusher back to its base, read by piston_remove_base and by the pusher
      // stopper tests.
      kCorrespondingPiston.set(pusher, rec.onname);
      pusher.after_destruct = [&game](v3i pos, const Node& old) {
        pistons::piston_remove_base(game, pos, old);
      };
      doc_items::kCreateEntry.set(pusher, false);
      reg.register_block(pusher);
    }
  }

  pistons::register_stoppers(game);

  engine::Crafting& crafting = server.crafting();
  crafting.register_craft(
      engine::CraftRecipe::shaped("ohmlinks_pistons:piston_normal_off",
                                  {{"group:wood", "group:wood", "group:wood"},
                                   {"vkr_core:cobble", "vkr_core:iron_ingot", "vkr_core:cobble"},
                                   {"vkr_core:cobble", "ohmlinks:redstone", "vkr_core:cobble"}}));
  // The sticky piston is made from a finished normal one with a slimeball in the cell above it.
  crafting.register_craft(engine::CraftRecipe::shaped(
      "ohmlinks_pistons:piston_sticky_off",
      {{"vkr_mobitems:slimeball"}, {"ohmlinks_pistons:piston_normal_off"}}));

  if (game.doc)  // the other blocks have no help entry of their own
    for (const auto& [entry, alias] : piston_help_aliases())
      game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace survival
