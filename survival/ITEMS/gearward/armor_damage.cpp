// The armor's health-change filter: every health loss wears each worn piece, breaks the
// ones worn out, and may be cancelled by the pieces' heal sum.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/gearward/armor_files.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kList = "armor";
// Losses larger than this (a kill) pass unchanged and wear nothing.
constexpr double kLargestWearingLoss = 100;

bool unfiltered(const engine::HpReason& reason) {
  if (!reason.extra.is_table()) return false;
  const engine::Value& field = reason.extra.get(Armor::kUnfilteredReason);
  return field.is_bool() && field.as_bool();
}

double on_health_change(Game& game, engine::Player& player, double change,
                        const engine::HpReason& reason) {
  if (change >= 0 || unfiltered(reason)) return change;
  Armor& armor = *game.armor;
  const std::optional<ValidPlayer> valid = armor.get_valid_player(&player, "[on_hpchange]");
  if (!valid) return change;
  if (change < -kLargestWearingLoss) return change;
  engine::Server& s = game.server();
  const engine::Registry& reg = s.registry();
  double heal = 0, state = 0;
  int count = 0;
  const int slots = valid->inventory->get_size(kList);
  for (int i = 0; i < slots; ++i) {
    engine::ItemStack stack = valid->inventory->get_stack(kList, i);
    if (stack.is_empty()) continue;
    const std::string name = stack.get_name();
    const bool broke = stack.add_wear(reg.group_rating(name, "armor_use"));
    valid->mirror->set_stack(kList, i, stack);
    valid->inventory->set_stack(kList, i, stack);
    heal += reg.group_rating(name, "armor_heal");
    if (!broke) {
      state += stack.get_wear();
      ++count;
      continue;
    }
    const std::string& description = reg.item_definition(name).description;
    if (!description.empty())
      s.screens().send_chat(valid->name,
                            s.translator("gearward")("Your @1 got destroyed!", {description}));
    armor.set_player_armor(player);
    armor.update_inventory(player);
  }
  armor.set_wear(valid->name, state, count);
  heal *= armor.config.heal_multiplier;
  // The whole loss is cancelled, after the pieces wore, when the heal sum beats the draw.
  if (heal > static_cast<double>(s.random().next(1, 100))) return 0;
  return change;
}

}  // namespace

void register_armor_damage(Game& game) {
  game.server().hooks().health_filter.push_back(
      [&game](engine::Player& p, double change, const engine::HpReason& reason) {
        return on_health_change(game, p, change, reason);
      });
}

}  // namespace survival
