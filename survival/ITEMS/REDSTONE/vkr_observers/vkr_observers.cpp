// The observer's three pairs (horizontal, down, up), the look at the watched cell, the
// pulse through the block timer and the choice of pair by the placer's look.
#include "survival/ITEMS/REDSTONE/vkr_observers/vkr_observers.h"

#include <array>
#include <charconv>
#include <memory>
#include <numbers>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using engine::Value;
using ohmlinks::make_rule;
using ohmlinks::RuleList;
using namespace vkr_observers;

namespace {

// Length of a pulse in seconds, passed to the block timer.
constexpr double kPulse = 0.1;
// In degrees above or below the horizon.
constexpr double kSteepLook = 55;

// One pair of observer blocks.
struct Pair {
  // Name without its ending; "_off" and "_on" are added wherever a block is placed or compared, so
  // these must agree with the constants in the header.
  const char* base;
  int vertical;  // 0 horizontal (facing in the state byte), -1 watches down, 1 watches up
};
constexpr Pair kPairs[] = {{"vkr_observers:observer", 0},
                           {"vkr_observers:observer_down", -1},
                           {"vkr_observers:observer_up", 1}};

// Holds the output rules of the three pairs and the steps of a pulse. It keeps nothing per block:
// the reference lies in the block's metadata and the phase in its name, so one instance serves
// every observer in the world.
class Observer {
 public:
  explicit Observer(Game& game) : game_(game) {
    // Facing 0 watches +Z and so outputs at -Z. Each turn of the loop stores the rules for one
    // facing and rotates them for the next; flat_[f] has to stay opposite to kFacing[f] in
    // watched(), or the pulse would not leave by the back.
    RuleList out = Value::list({make_rule(0, 0, -1, true)});
    for (int f = 0; f < 4; ++f) {
      flat_[f] = out;
      out = Ohmlink::rotate_rules_left(out);
    }
    // The vertical pairs also output away from the watched cell: the one watching below sends
    // upward, the one watching above sends downward.
    down_ = Value::list({make_rule(0, 1, 0, true)});
    up_ = Value::list({make_rule(0, -1, 0, true)});
  }

  // The output rules of a pair; the horizontal one by the block's facing.
  const RuleList& rules(const Pair& pair, const Node& b) const {
    if (pair.vertical < 0) return down_;
    if (pair.vertical > 0) return up_;
    // The mask keeps the index within the four facings whatever else the state byte holds; state
    // 6, for example, gives facing 2.
    return flat_[b.state & 3];
  }
  static v3i watched(const Pair& pair, v3i pos, const Node& b) {
    if (pair.vertical != 0) return pos + v3i{0, pair.vertical, 0};
    // Indexed by facing: 0 looks to +Z, 1 to +X, 2 to -Z and 3 to -X.
    static constexpr v3i kFacing[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    return pos + kFacing[b.state & 3];
  }

  // A look: a changed watched block starts a pulse; the block seen is stored.
  void scan(const Pair& pair, v3i pos, bool initialise) {
    engine::Map& map = game_.server().map();
    const Node b = map.get_block(pos);
    const Node seen = map.get_block(watched(pair, pos, b));
    // Both stay empty when the block has no metadata, which is then handled like a missing
    // reference.
    std::string name, param2;
    if (const engine::BlockMeta* meta = map.find_meta(pos)) {
      name = meta->get_string(kNodeName);
      param2 = meta->get_string(kNodeParam2);
    }
    // With no stored name there is nothing to compare with, and a newly constructed block is just
    // taking its reference. Both cases skip the pulse and go straight to storing what is seen.
    if (!name.empty() && !initialise) {
      // from_chars leaves the value alone when the text is not a number, and -1 matches no state
      // byte, so an unreadable stored state counts as a change.
      int state = -1;
      std::from_chars(param2.data(), param2.data() + param2.size(), state);
      // Name and state byte must both match; a block that merely turned, from state 0 to 1, also
      // triggers a pulse.
      if (seen.name == name && seen.state == state) return;
      // Placing the on block runs its construct handler, which starts the timer that leads to
      // end_pulse. The horizontal pair must carry its facing over, or the output side would
      // change; the vertical pairs use state 0.
      map.set_block(pos,
                    Node{std::string(pair.base) + "_on", 0, pair.vertical ? uint8_t{0} : b.state});
      // The rules come from the block read before the swap; they fit the on block too, since the
      // swap keeps the facing.
      game_.ohmlink->receptor_on(pos, rules(pair, b));
    }
    // Reached by a first look, a look without a reference and a detected change. Storing the new
    // block in the last case means the same change is not reported twice.
    if (engine::BlockMeta* meta = map.meta(pos)) {
      meta->set_string(kNodeName, seen.name);
      meta->set_string(kNodeParam2, std::to_string(seen.state));
    }
  }

  // The end of a pulse; the off block's construct handler takes the watched block as its
  // new reference.
  void end_pulse(const Pair& pair, v3i pos) {
    engine::Map& map = game_.server().map();
    const Node b = map.get_block(pos);
    // The off block goes in first, and its construct handler scans with initialise set. A change
    // made during the 0.1 s of the pulse thus becomes the reference and starts no pulse of its
    // own.
    map.set_block(pos,
                  Node{std::string(pair.base) + "_off", 0, pair.vertical ? uint8_t{0} : b.state});
    game_.ohmlink->receptor_off(pos, rules(pair, b));
  }

  // A player looking steeply down or up places the pair that watches that way.
  void orientate(v3i pos, const engine::ObjectRef& placer) {
    const engine::Player* player = engine::player_of(placer);
    // Without a player there is no look to go by, so the horizontal block stays.
    if (!player) return;
    // The pitch is in radians and positive when looking down, so 56 degrees picks the downward
    // pair and -56 the upward one.
    const double degrees = player->pitch() * 180 / std::numbers::pi;
    // Exactly 55 degrees keeps it horizontal, also after the round trip through radians.
    constexpr double kSteep = kSteepLook + 1e-9;
    // Replacing the block runs the construct handler of the new pair, so its reference is taken
    // from the cell below or above and not from the one the horizontal block faced.
    if (degrees > kSteep)
      game_.server().map().set_block(pos, Node{kDownOff, 0, 0});
    else if (degrees < -kSteep)
      game_.server().map().set_block(pos, Node{kUpOff, 0, 0});
  }

 private:
  Game& game_;
  // Indexed by facing, the low two bits of the state byte.
  std::array<RuleList, 4> flat_;
  RuleList down_, up_;
};

// Builds what the two blocks of a pair share, then lets variant() add what differs between off and
// on. The handlers hold copies of the shared pointer, which keeps the Observer alive after loading
// ends.
void register_pair(Game& game, const std::shared_ptr<Observer>& obs, const Pair& pair) {
  const engine::Translator tr = game.server().translator("vkr_observers");
  engine::NodeDef common;
  common.name = pair.base;
  common.ground_content = false;
  common.sounds = VkrSounds::node_sound_stone_defaults();
  common.groups = {{"pickaxey", 1}, {"material_stone", 1}, {"not_opaque", 1}};
  // Whichever of the six blocks is dug, the drop is the horizontal off observer, the one a player
  // can place.
  common.drop = engine::Drop(kObserver);
  // The vertical pairs have no facing to keep; their state byte is 0.
  if (pair.vertical == 0) common.state_mode = engine::StateMode::Facing;
  vkr_autogroup::kHardness.set(common, 3.5);
  vkr_autogroup::kBlastResistance.set(common, 17.5);
  const std::string front = "vkr_observers_observer_front.png";
  const std::string side = "vkr_observers_observer_side.png";
  const std::string top = "vkr_observers_observer_top.png";

  auto variant = [&game, obs, pair, tr, front, side, top](bool on) {
    return ohmlinks::NodeVariant{
        .apply =
            [&game, obs, pair, tr, on, front, side, top](engine::NodeDef& d) {
              const std::string back =
                  on ? "vkr_observers_observer_back_lit.png" : "vkr_observers_observer_back.png";
              // The face goes on the watched side and the back on the output side: for facing 0
              // that is the fifth tile (+Z) and the sixth (-Z), for the vertical pairs the first
              // two, top and bottom.
              if (pair.vertical == 0)
                d.tiles = {top, "default_furnace_bottom.png", side, side, front, back};
              else if (pair.vertical < 0)
                d.tiles = {back, front, side, side, top, top};
              else
                d.tiles = {front, back, side, side, top, top};
              ohmlinks::SignalDef sig;
              // The rules are given as a function of the block because the horizontal output
              // depends on the facing. It is the same rules() that scan and end_pulse use, so the
              // signal and the receptor agree on the side.
              sig.receptor = ohmlinks::Receptor{on ? "on" : "off", {{}, [obs, pair](const Node& b) {
                                                                      return obs->rules(pair, b);
                                                                    }}};
              ohmlinks::kOhmlinks.set(d, sig);
              // True for one block of the six. The others arise from a pulse or from orientate, so
              // they stay out of the creative inventory.
              const bool placeable = !on && pair.vertical == 0;
              if (!placeable) d.groups["not_in_creative_inventory"] = 1;
              if (on) {
                doc_items::kCreateEntry.set(d, false);
                // The timer belongs to the construct handler, so any on block that is constructed
                // also ends its pulse by itself.
                d.on_construct = [&game](v3i pos) { game.server().map().timer(pos).start(kPulse); };
                d.on_timer = [obs, pair](v3i pos, double) {
                  obs->end_pulse(pair, pos);
                  return false;
                };
              } else {
                // Takes the first reference without a pulse, both after placing and at the end of
                // a pulse.
                d.on_construct = [obs, pair](v3i pos) { obs->scan(pair, pos, true); };
              }
              if (placeable) {
                d.description = tr("Observer");
                doc_items::kLongdesc.set(
                    d, tr("An observer is a redstone component which observes the block in "
                          "front of it and sends a very short redstone pulse whenever this "
                          "block changes."));
                doc_items::kUsagehelp.set(
                    d, tr("Place the observer directly in front of the block you want to "
                          "observe with the \"face\" looking at the block. The arrow points "
                          "to the side of the output, which is at the opposite side of the "
                          "\"face\". You can place your redstone dust or any other component "
                          "here."));
                // The block is placed as horizontal first; orientate then swaps it if the player
                // looked steeply enough.
                d.after_place = [obs](v3i pos, const engine::ObjectRef& placer,
                                      const engine::ItemStack&, const engine::PointedThing&) {
                  obs->orientate(pos, placer);
                  return false;
                };
              }
            },
        .drop = Value()};
  };
  game.ohmlink->register_node(pair.base, common, variant(false), variant(true));
}

}  // namespace

void load_vkr_observers(Game& game) {
  engine::Server& s = game.server();
  auto obs = std::make_shared<Observer>(game);
  for (const Pair& pair : kPairs) register_pair(game, obs, pair);

  std::vector<std::string> offs;
  for (const Pair& pair : kPairs) offs.push_back(std::string(pair.base) + "_off");
  engine::TimedRule look;
  // On blocks are left out, so a running pulse is neither looked at nor started again.
  look.nodes = offs;
  // With one look per second, a block changed and changed back between two looks goes unnoticed,
  // and several changes in between give a single pulse.
  look.interval = 1;
  look.chance = 1;
  look.action = [obs](v3i pos, const Node& b, int, int) {
    // The rule covers three block names, so the pair is found again from the name of the block.
    for (const Pair& pair : kPairs)
      if (b.name == std::string(pair.base) + "_off") obs->scan(pair, pos, false);
  };
  s.rules().register_timed_rule(look);

  const char* cobble = "vkr_core:cobble";
  const char* quartz = "vkr_nether:quartz";
  const char* dust = "ohmlinks:redstone";
  // The quartz may sit at either end of the middle row, so the recipe is registered once for each
  // side.
  for (const auto& middle :
       {std::vector<std::string>{quartz, dust, dust}, std::vector<std::string>{dust, dust, quartz}})
    s.crafting().register_craft(engine::CraftRecipe::shaped(
        kObserver, {{cobble, cobble, cobble}, middle, {cobble, cobble, cobble}}));
}

}  // namespace survival
