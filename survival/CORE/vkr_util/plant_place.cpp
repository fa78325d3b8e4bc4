// Plant placement: a place handler made from a plant's placement rule; allowed plants go
// through the platform's place procedure and sound the item's place sound.
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/game.h"

namespace survival {

namespace {

// A placer that is no player, or no placer at all, counts as not sneaking.
bool sneaking(const engine::ObjectRef& placer) {
  const engine::Player* player = engine::player_of(placer);
  return player && player->controls().sneak;
}

// A rule may answer with any value, and just the boolean true allows: a text, the number 1 or an
// empty value refuses.
bool allows(const engine::Value& v) { return v.is_bool() && v.as_bool(); }

// Asks the pointed block's handler first, then finds the plant's cell, then asks the rule. Each
// refusal returns the stack as it came.
engine::ItemStack place_plant(Game& game, const PlantCondition& condition, engine::ItemStack stack,
                              const engine::ObjectRef& placer,
                              const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();

  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* under_def = reg.block(under.name);
  // Sneaking skips the handler, unlike in the pillar placement. Here the handler's result replaces
  // the stack when it gives one.
  if (placer && !sneaking(placer) && under_def && under_def->on_right_click) {
    auto handler = under_def->on_right_click;
    std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
    return result ? *result : stack;
  }

  const engine::NodeDef* above_def = reg.block(map.get_block(pointed.above).name);
  // Both cells need a registered block, even when the plant would go into the pointed one.
  if (!under_def || !above_def) return stack;
  engine::v3i cell;
  if (under_def->replaceable)
    cell = pointed.under;
  else if (above_def->replaceable)
    cell = pointed.above;
  else
    return stack;

  // An empty rule refuses instead of being called, which would throw.
  if (!condition) return stack;
  const PlantVerdict verdict = condition(cell, under, stack);
  if (!allows(verdict.allow)) return stack;

  // The sound comes from the item's definition, read before the last item may be used up.
  const engine::ItemDef& item = reg.item_definition(stack.get_name());
  const auto place_sound = item.sounds.find("place");
  const bool has_sound = place_sound != item.sounds.end();
  const engine::SoundSpec sound = has_sound ? place_sound->second : engine::SoundSpec{};

  // The stack is moved away here, so its name cannot be read from it afterwards.
  auto [left, placed_at] =
      s.interact().place_block_item(std::move(stack), placer, pointed, verdict.state);
  if (placed_at && has_sound) {
    engine::SoundParams at;
    at.pos = engine::v3f(pointed.above);
    // Name and pitch come from the item, but the gain is fixed: an entry at 0.3 plays at 1.0.
    s.screens().play_sound(engine::SoundSpec{sound.name, 1.0, sound.pitch}, at);
  }
  return left;
}

}  // namespace

engine::OnPlace VkrUtil::generate_on_place_plant_function(PlantCondition condition) {
  Game& game = game_;
  // Captures the game by reference and owns the rule, so the handler does not need this VkrUtil
  // but must not outlive the game. It always returns a stack, never nullopt.
  return [&game, condition = std::move(condition)](engine::ItemStack stack,
                                                   const engine::ObjectRef& placer,
                                                   const engine::PointedThing& pointed) {
    return std::optional<engine::ItemStack>(
        place_plant(game, condition, std::move(stack), placer, pointed));
  };
}

}  // namespace survival
