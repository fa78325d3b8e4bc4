// The two fire blocks: their shared definition, the construct handlers (eternal fire on
// Nether ground and on End bedrock, the portal call, the first timer) and the timers that
// spread fire and let ordinary fire go out.
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/queries.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_fire/fire_internal.h"
#include "survival/ITEMS/vkr_fire/vkr_fire.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// Kept as plain strings with the @1 placeholder; unlike the description and help, they don't pass
// through the translator here.
constexpr const char* kDeathMessages[] = {
    "@1 has been cooked crisp.",
    "@1 felt the burn.",
    "@1 died in the flames.",
    "@1 died in a fire.",
};

// This text or the next is picked once, at registration, by the fire setting.
constexpr const char* kFireHelpEnabled =
    "Fire is a damaging and destructive but short-lived kind of block. It will destroy and "
    "spread towards near flammable blocks, but fire will disappear when there is nothing to "
    "burn left. It will be extinguished by nearby water and rain. Fire can be destroyed safely "
    "by punching it, but it is hurtful if you stand directly in it. If a fire is started above "
    "netherrack or a magma block, it will immediately turn into an eternal fire.";
constexpr const char* kFireHelpDisabled =
    "Fire is a damaging but non-destructive short-lived kind of block. It will disappear when "
    "there is no flammable block around. Fire does not destroy blocks, at least not in this "
    "world. It will be extinguished by nearby water and rain. Fire can be destroyed safely by "
    "punching it, but it is hurtful if you stand directly in it. If a fire is started above "
    "netherrack or a magma block, it will immediately turn into an eternal fire.";
constexpr const char* kEternalHelp =
    "Eternal fire is a damaging block that might create more fire. It will create fire around "
    "it when flammable blocks are nearby. Eternal fire can be extinguished by punches and "
    "nearby water blocks. Other than (normal) fire, eternal fire does not get extinguished on "
    "its own and also continues to burn under rain. Punching eternal fire is safe, but it "
    "hurts if you stand inside.";

using vkr_nether::kMagma;
using vkr_nether::kNetherrack;
constexpr const char* kBedrock = "vkr_core:bedrock";

// Builds what both fires share and leaves the construct and timer handlers to the caller, which
// must add them before registering the block.
engine::NodeDef fire_block(Game& game, const char* name, const char* description,
                           const char* help) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_fire");
  engine::NodeDef def;
  def.name = name;
  def.description = tr(description);
  def.drawtype = "firelike";
  def.tiles = {"fire_basic_flame_animated.png"};
  def.inventory_image = "fire_basic_flame.png";
  def.carries_light = true;
  def.light_source = 14;
  def.blocks_movement = false;
  def.replaceable = true;
  def.sunlight_passes = true;
  def.damage_per_second = 1;
  def.floodable = true;
  def.drop = engine::Drop(std::string());
  // The "fire" group is what the burning rule matches, so both fire blocks set off the loss of
  // flammable neighbours.
  def.groups = {{"fire", 1},
                {"dig_immediate", 3},
                {"not_in_creative_inventory", 1},
                {"dig_by_piston", 1},
                {"destroys_items", 1}};
  vkr_autogroup::kBlastResistance.set(def, 0.0);
  std::vector<engine::Value> messages;
  for (const char* m : kDeathMessages) messages.emplace_back(std::string(m));
  vkr_death_messages::kNodeDeathMessage.set(def, engine::Value::list(std::move(messages)));
  doc_items::kLongdesc.set(def, tr(help));
  // Water flowing in puts the fire out audibly; any liquid replaces it.
  def.on_flood = [&s](engine::v3i pos, const engine::Node&, const engine::Node& incoming) {
    // The rating is 0 for a liquid outside the water group, such as one that is only lava, and
    // then no sound plays. The return value is the same either way.
    if (s.registry().group_rating(incoming.name, "water") != 0) {
      engine::SoundParams at;
      at.pos = engine::v3f(pos);
      at.distance = 16;
      s.screens().play_sound(engine::SoundSpec{"fire_extinguish_flame", 0.25, 1.0}, at);
    }
    return false;
  };
  return def;
}

}  // namespace

// Fire handlers call this again at the end of a round and return false, so each round draws a new
// delay instead of repeating the last one.
void start_fire_timer(engine::Server& s, engine::v3i pos) {
  s.map().timer(pos).start(static_cast<double>(s.random().next(3, 7)));
}

// The portals object can be null, and then fire burns as usual with no portal attempt.
void light_portal(Game& game, engine::v3i pos) {
  if (game.vkr_portals) game.vkr_portals->light_nether_portal(pos);
}

void register_fire_blocks(Game& game, VkrFire& fire) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();

  engine::NodeDef ordinary = fire_block(game, vkr_fire::kFire, "Fire",
                                        fire.fire_enabled ? kFireHelpEnabled : kFireHelpDisabled);
  // Decides by the block underneath whether the new fire becomes eternal, then makes the portal
  // call and starts the timer.
  ordinary.on_construct = [&game, &s](engine::v3i pos) {
    const engine::v3i below = pos + engine::v3i{0, -1, 0};
    const std::string ground = s.map().get_block(below).name;
    // The null check has to come before the dimension lookup. Bedrock counts only in the End, so
    // fire on bedrock elsewhere stays ordinary.
    const bool end_bedrock = ground == kBedrock && game.vkr_worlds &&
                             game.vkr_worlds->pos_to_dimension(engine::v3f(below)) == "end";
    // The handler carries on after the swap, so a fire turned eternal still gets its portal call
    // and its first timer from here.
    if (ground == kMagma || ground == kNetherrack || end_bedrock)
      s.map().swap_block(pos, engine::Node{vkr_fire::kEternalFire, 0, 0});
    light_portal(game, pos);
    start_fire_timer(s, pos);
  };
  // One round of an ordinary fire: it goes out for lack of air, spreads, or may burn out. Both
  // ways of going out return before the timer is restarted.
  ordinary.on_timer = [&s, &fire](engine::v3i pos, double) {
    // The box is 3 by 6 by 3 cells, 54 in all with the fire's own, and a single air cell among
    // them keeps the fire going.
    const AreaBox box = fire_box(pos);
    if (s.queries().find_in_area(box.p1, box.p2, {"air"}).positions.empty()) {
      s.map().remove_block(pos);
      return false;
    }
    bool lit = false;
    // Spreading is tried in half the rounds, and a fire that lit something is sure to last another
    // round.
    if (s.random().next(1, 2) == 1) lit = fire.spread(pos);
    // With nothing to light, the fire goes out in one round of three. If each try succeeded, that
    // would fall to 1/2 x 1/3 = 1/6.
    if (!lit && s.random().next(1, 3) == 1) {
      s.map().remove_block(pos);
      return false;
    }
    start_fire_timer(s, pos);
    return false;
  };
  reg.register_block(ordinary);

  engine::NodeDef eternal = fire_block(game, vkr_fire::kEternalFire, "Eternal Fire", kEternalHelp);
  // No ground check is needed, as this block is already the eternal kind.
  eternal.on_construct = [&game, &s](engine::v3i pos) {
    start_fire_timer(s, pos);
    light_portal(game, pos);
  };
  // The result of spread is ignored because nothing here depends on it: this timer has no branch
  // that removes the block, so eternal fire ends only by outside causes such as water.
  eternal.on_timer = [&s, &fire](engine::v3i pos, double) {
    fire.spread(pos);
    start_fire_timer(s, pos);
    return false;
  };
  reg.register_block(eternal);

  // The first argument is the extra name and the second the block it stands for, so both
  // basic_flame names lead to ordinary fire and permanent_flame to the eternal one.
  reg.register_alias("vkr_fire:basic_flame", vkr_fire::kFire);
  reg.register_alias("fire:basic_flame", vkr_fire::kFire);
  reg.register_alias("fire:permanent_flame", vkr_fire::kEternalFire);
}

}  // namespace survival
