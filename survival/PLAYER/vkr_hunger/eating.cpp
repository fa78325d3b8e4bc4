// Eating: the game's eat procedure, the eat function of a food, food records, and the
// food poisonings that poisonous foods start.
#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/players/stack_text.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/HUD/pellusk/zq.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kMealDelay = 2;       // whole wall-clock seconds between two meals
constexpr double kEffectHeight = 1.5;  // particles and sound above the eater's feet
constexpr double kSoundDistance = 12;

// A null definition counts as an item in no group, so stacks of unregistered items pass through
// the checks below as plain food.
int group_of(const engine::ItemDef* def, const char* group) { return def ? def->group(group) : 0; }

}  // namespace

// Returns the stack the eater should hold afterwards; a refused meal returns it unchanged. The
// order matters: the pointed block answers first, then come the delay and fullness checks, then
// the meal itself, then the hooks. The meal time is written last, so a refused attempt does not
// restart the delay.
engine::ItemStack VkrHunger::eat_procedure(double hp_change, const std::string& replace_with,
                                           engine::ItemStack stack, const engine::ObjectRef& user,
                                           const engine::PointedThing& pointed) {
  engine::Server& server = game_.server();
  engine::Player* player = engine::player_of(user);
  if (!player) return stack;
  if (pointed.kind == engine::PointedThing::Kind::Node && !player->controls().sneak) {
    const engine::Node node = server.map().get_block(pointed.under);
    const engine::NodeDef* ndef = server.registry().block(node.name);
    if (ndef && ndef->on_right_click) {
      std::optional<engine::ItemStack> r =
          ndef->on_right_click(pointed.under, node, user, stack, pointed);
      // A handler that returns nothing leaves the held stack as it was, and the food is not eaten.
      return r ? *r : stack;
    }
  }
  const engine::ItemDef* def = server.registry().item(stack.get_name());
  const bool creative = server.creative_mode();
  const std::string& name = player->name();
  if (!creative && group_of(def, "no_eat_delay") != 1) {
    // A missing entry and a stored -1 both mean that no meal counts yet. With a last meal at 1000,
    // an attempt at 1001 is refused and one at 1002 passes.
    auto it = last_eat.find(name);
    const double last = it == last_eat.end() ? -1 : it->second;
    const auto now = static_cast<double>(server.clock().wall_clock_seconds());
    if (!(last < 0 || now >= last + kMealDelay)) return stack;
  }
  // A full player is refused unless the food is in group can_eat_when_full with value 1. Creative
  // mode and switched-off hunger skip the fullness check.
  if (!(creative || !active || group_of(def, "can_eat_when_full") == 1 ||
        get_hunger(*player) < HUNGER_MAX))
    return stack;
  // The copy is taken before the stack is moved into eat, because the hooks receive the stack both
  // before and after the meal.
  const engine::ItemStack before = stack;
  engine::ItemStack after = eat(hp_change, replace_with, std::move(stack), user, pointed);
  const auto& hooks = server.hooks().eat;
  // Looping by index and calling a copy of the hook keeps the loop valid if a hook adds another
  // one while it runs.
  for (size_t i = 0; i < hooks.size(); ++i) {
    auto hook = hooks[i];
    if (!hook) continue;
    if (std::optional<engine::ItemStack> r =
            hook(hp_change, replace_with, before, after, user, pointed))
      return *r;
  }
  last_eat[name] = static_cast<double>(server.clock().wall_clock_seconds());
  return after;
}

// Picks the values for the meal. A food record for the item wins over the arguments, and its
// saturation field is passed on as the hunger change. Without a record the arguments are used and
// no poison time is given, so such a food cannot poison.
engine::ItemStack VkrHunger::eat(double hp_change, const std::string& replace_with_item,
                                 engine::ItemStack itemstack, const engine::ObjectRef& user,
                                 const engine::PointedThing& pointed) {
  const std::string item = itemstack.get_name();
  auto rec = registered_foods.find(item);
  if (rec != registered_foods.end()) {
    const FoodRecord& f = rec->second;
    return item_eat(f.saturation, f.replace, f.poisontime, f.poison, f.exhaust, f.poisonchance)(
        std::move(itemstack), user, pointed);
  }
  if (!std::isfinite(hp_change)) {
    game_.server().log().error("Wrong on_use() definition for item '" + item + "'");
    hp_change = 1;
  }
  return item_eat(hp_change, replace_with_item, std::nullopt, 0, 0, std::nullopt)(
      std::move(itemstack), user, pointed);
}

// Builds the function that carries out one meal. It holds its own copies of the values but also a
// plain pointer to this object, so it must not be called after the object is gone.
VkrHunger::EatFunction VkrHunger::item_eat(double hunger_change, std::string replace_with_item,
                                           std::optional<double> poisontime, double poison,
                                           double exhaust, std::optional<double> poisonchance) {
  return [this, hunger_change, replace = std::move(replace_with_item), poisontime, poison, exhaust,
          poisonchance](engine::ItemStack stack, const engine::ObjectRef& eater,
                        const engine::PointedThing&) {
    engine::Player* player = engine::player_of(eater);
    if (!player) return stack;
    engine::Server& server = game_.server();
    const bool creative = server.creative_mode();
    // Looked up before an item is taken, while the stack still names the food.
    const engine::ItemDef* def = server.registry().item(stack.get_name());
    if (!creative) stack.take(1);
    const engine::v3f at = player->get_pos() + engine::v3f{0, kEffectHeight, 0};
    // Varies the pitch slightly from meal to meal: a draw of -10 gives 0.95 and a draw of 10 gives
    // 1.05.
    const double pitch = 1 + static_cast<double>(server.random().next(-10, 10)) * 0.005;
    engine::SoundParams params;
    params.pos = at;
    params.distance = kSoundDistance;
    if (group_of(def, "food") == 3) {
      server.screens().play_sound(engine::SoundSpec{"survival_thirst_drink", 1.0, pitch}, params);
    } else {
      std::string image;
      if (def) image = def->inventory_image.empty() ? def->wield_image : def->inventory_image;
      const bool particles = !(def && !vkr_hunger::kFoodParticles.get(*def, true));
      if (particles && !image.empty()) {
        engine::ParticleSpawnerDef sp;
        // Twice the hunger change, held between 8 and 25: a change of 2 gives 8 particles, 8 gives
        // 16 and 20 gives 25.
        sp.amount = static_cast<int>(std::min(std::max(8.0, 2 * hunger_change), 25.0));
        sp.time = 0.1;
        sp.min_pos = sp.max_pos = at;
        const engine::v3f vel = player->get_velocity();
        // The eater's own velocity is added so that the crumbs keep up with a moving player.
        sp.min_vel = vel + engine::v3f{-1, 1, -1};
        sp.max_vel = vel + engine::v3f{1, 2, 1};
        sp.min_acc = {0, -5, 0};
        sp.max_acc = {0, -9, 0};
        sp.min_exp_time = sp.max_exp_time = 1;
        sp.min_size = 1;
        sp.max_size = 2;
        sp.collision_detection = true;
        sp.texture = image;
        server.screens().add_particle_spawner(sp);
      }
      server.screens().play_sound(engine::SoundSpec{"vkr_hunger_bite", 1.0, pitch}, params);
    }
    if (active) {
      const double hunger_before = get_hunger(*player);
      const double sat = def ? vkr_hunger::kSaturation.get(*def, 0) : 0;
      // Saturation may fill up to the hunger from before this meal. With hunger 10, saturation 2
      // and a food worth 9.6, the room is 8 and saturation ends at 10. This has to be worked out
      // before the hunger rises below.
      const double room = std::max(0.0, hunger_before - get_saturation(*player));
      set_saturation(*player, get_saturation(*player) + std::min(sat, room), false);
      if (hunger_before < HUNGER_MAX)
        set_hunger(*player, std::min(hunger_before + hunger_change, HUNGER_MAX), false);
      if (game_.zq) game_.zq->change_hudbar(player, "hunger", get_hunger(*player));
      update_saturation_hud(*player, get_saturation(*player), get_hunger(*player));
      if (poisontime) start_poison(*player, *poisontime, poison, exhaust, poisonchance);
    }
    // The replacement goes into the hand if the last item was eaten, otherwise into the main
    // inventory, and what does not fit there is dropped at the player's position. Creative players
    // kept their food, so they get none.
    if (!creative && !replace.empty()) {
      engine::ItemStack replacement = engine::stack_from_text(server.registry(), replace);
      if (!replacement.is_empty()) {
        if (stack.is_empty()) {
          stack = replacement;
        } else {
          engine::ItemStack rest =
              player->inventory().add_item(server.registry(), "main", replacement);
          if (!rest.is_empty()) server.entities().spawn_item(player->get_pos(), rest);
        }
      }
    }
    return stack;
  };
}

// Registering the same name again replaces the earlier record. With hunger off nothing is stored,
// and eat falls back to its arguments.
void VkrHunger::register_food(const std::string& name, double hunger_change,
                              const std::string& replace_with_item,
                              std::optional<double> poisontime, double poison, double exhaust,
                              std::optional<double> poisonchance) {
  if (!active) return;
  registered_foods[name] =
      FoodRecord{hunger_change, replace_with_item, poisontime, poison, exhaust, poisonchance};
}

void VkrHunger::start_poison(engine::Player& player, double poisontime, double poison,
                             double exhaust, std::optional<double> poisonchance) {
  // No chance given means the food poisons for certain. With a chance of 80, a draw of 79 poisons
  // and a draw of 80 does not.
  if (poisonchance && !(static_cast<double>(poison_random.next(0, 100)) < *poisonchance)) return;
  if (game_.zq && poison > 0) {
    HudbarLooks looks;
    looks.icon = kHealthPoisonIcon;
    looks.bar = kHealthPoisonBar;
    game_.zq->change_hudbar(&player, "health", std::nullopt, std::nullopt, looks);
  }
  // These are counts and not flags, because poisonings can overlap; the bars return to normal when
  // the last one running out brings its count to 0.
  if (poison > 0) ++poison_damage[player.name()];
  if (exhaust > 0) {
    ++poison_hunger[player.name()];
    if (game_.zq) {
      HudbarLooks looks;
      looks.icon = "vkr_hunger_icon_foodpoison.png";
      looks.bar = "vkr_hunger_bar_foodpoison.png";
      game_.zq->change_hudbar(&player, "hunger", std::nullopt, std::nullopt, looks);
      if (debug) {
        HudbarLooks ex;
        ex.bar = "vkr_hunger_bar_foodpoison.png";
        game_.zq->change_hudbar(&player, "exhaustion", std::nullopt, std::nullopt, ex);
      }
    }
  }
  poison_tick(1, poisontime, 0, poison, exhaust, player.name());
}

// The first call comes straight from start_poison, so the first tick has no wait. With a total of
// 4, elapsed reaches 1, 2 and 3 and defers again, then 4 ends the poisoning; that last call still
// does its damage, making four ticks.
void VkrHunger::poison_tick(double tick, double total, double elapsed, double damage,
                            double exhaust, const std::string& playername) {
  if (!active) return;
  engine::Server& server = game_.server();
  // Looked up by name on each tick, since the player may have left while the tick was waiting.
  engine::Player* player = server.players().player(playername);
  if (!player || !player->is_valid()) return;
  // Both counts at zero mean the poisoning was ended from elsewhere, so a waiting tick stops here
  // without effect.
  if (poison_damage[playername] <= 0 && poison_hunger[playername] <= 0) return;
  elapsed += tick;
  if (elapsed < total) {
    server.scheduler().defer(tick, [this, tick, total, elapsed, damage, exhaust, playername] {
      poison_tick(tick, total, elapsed, damage, exhaust, playername);
    });
  } else {
    if (damage > 0 && --poison_damage[playername] <= 0) {
      poison_damage[playername] = 0;
      reset_bars_poison_damage(*player);
    }
    if (exhaust > 0 && --poison_hunger[playername] <= 0) {
      poison_hunger[playername] = 0;
      reset_bars_poison_hunger(*player);
    }
  }
  const double hp = player->health();
  // Damage that would bring health to 0 is skipped: at 2 health a tick of 1 leaves 1, and the next
  // one takes nothing.
  if (hp - damage > 0) {
    if (game_.vkr_death_messages)
      game_.vkr_death_messages->player_damage(*player,
                                              tr_("@1 succumbed to the poison.", {playername}));
    if (damage != 0) player->set_health(hp - damage);
  }
  // The class name is needed because the parameter exhaust hides the method of the same name.
  VkrHunger::exhaust(playername, exhaust);
}

}  // namespace survival
