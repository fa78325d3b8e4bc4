// Top snow and the snow block as snow covers, and the top snow's own placement: more snow
// placed on top snow stacks it higher in the same cell, otherwise it lies only on solid
// ground; a liquid that takes top snow clears the ground below.
#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/ITEMS/vkr_core/ice_snow.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr engine::v3i kDown{0, -1, 0};

bool sneaking(const engine::ObjectRef& placer) {
  const engine::Player* player = engine::player_of(placer);
  return player && player->controls().sneak;
}

void play_place_sound(engine::Server& s, engine::v3i pos) {
  const engine::Sounds sounds = VkrSounds::node_sound_snow_defaults();
  const auto place = sounds.find("place");
  if (place == sounds.end()) return;
  engine::SoundParams at;
  at.pos = engine::v3f(pos);
  s.screens().play_sound(place->second, at);
}

engine::ItemStack place_top_snow(engine::Server& s, int level, engine::ItemStack stack,
                                 const engine::ObjectRef& placer,
                                 const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();

  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* under_def = reg.block(under.name);
  if (under_def && under_def->on_right_click && !sneaking(placer)) {
    auto handler = under_def->on_right_click;
    std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
    return result ? *result : stack;
  }

  const engine::v3i target = under_def && under_def->replaceable ? pointed.under : pointed.above;
  const int lying = reg.group_rating(map.get_block(target).name, "top_snow");
  if (lying > 0) {
    // Stacking: the higher level takes the cell through the ordinary placement, which uses
    // up one item of the hand's stack as any placement does.
    const std::string hand_name = stack.get_name();
    engine::ItemStack higher = stack;
    higher.set_name(top_snow_name(std::min(kTopSnowLevels, level + lying)));
    auto [left, placed_at] = s.interact().place_block_item(std::move(higher), placer, pointed);
    if (!placed_at) return stack;
    play_place_sound(s, target + kDown);
    if (!left.is_empty()) left.set_name(hand_name);
    return left;
  }

  if (reg.group_rating(map.get_block(target + kDown).name, "solid") != 1) return stack;
  play_place_sound(s, target + kDown);
  return s.interact().place_block_item(std::move(stack), placer, pointed).first;
}

}  // namespace

void make_snow_cover(Game& game, engine::NodeDef& def) {
  def.on_construct = [&game](engine::v3i pos) { on_snow_construct(game, pos); };
  def.after_destruct = [&game](engine::v3i pos, const engine::Node&) {
    after_snow_destruct(game, pos);
  };
}

void make_top_snow(Game& game, engine::NodeDef& def, int level) {
  engine::Server& s = game.server();
  make_snow_cover(game, def);
  def.on_place = [&s, level](engine::ItemStack stack, const engine::ObjectRef& placer,
                             const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(
        place_top_snow(s, level, std::move(stack), placer, pointed));
  };
  def.on_flood = [&game, &s](engine::v3i pos, const engine::Node&, const engine::Node&) {
    const engine::v3i below = pos + kDown;
    clear_snow_dirt(game, below, s.map().get_block(below));
    return false;  // the liquid takes the cell
  };
}

}  // namespace survival
