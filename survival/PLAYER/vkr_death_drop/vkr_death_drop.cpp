#include "survival/PLAYER/vkr_death_drop/vkr_death_drop.h"

#include <string>

#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/game.h"

namespace survival {

namespace {

// The lists in the order they are handled; the mirror holds the same pieces as the
// player's own armor list, so it is only emptied.
struct DeathList {
  bool mirror;  // the list of the armor mirror, else of the player
  const char* list;
  bool drops;
};
constexpr DeathList kDeathLists[] = {
    {false, "main", true},
    {false, "craft", true},
    {false, "armor", true},
    {true, "armor", false},
};

// Offsets of the throwing points: 0 to 3 in steps of one third.
constexpr int kOffsetSteps = 9;
constexpr double kOffsetStep = 1.0 / 3.0;

}  // namespace

void drop_on_death(Game& game, engine::Player& player) {
  engine::Server& s = game.server();
  if (s.settings().get_bool("vkr_keepInventory", false)) return;
  const engine::v3f pos = player.get_pos();
  engine::Inventory* mirror = nullptr;
  if (game.armor)
    if (std::optional<ValidPlayer> valid =
            game.armor->get_valid_player(&player, "[vkr_death_drop]"))
      mirror = valid->mirror;
  const bool lost = game.vkr_worlds && game.vkr_worlds->is_in_void(pos).second;
  const engine::ObjectRef dropper = player.shared_from_this();
  engine::Pcg32& random = s.random();

  for (const DeathList& row : kDeathLists) {
    engine::Inventory* inv = row.mirror ? mirror : &player.inventory();
    if (!inv || !inv->has_list(row.list)) continue;
    const int slots = inv->get_size(row.list);
    for (int i = 0; i < slots; ++i) {
      const double dx = static_cast<double>(random.next(0, kOffsetSteps)) * kOffsetStep;
      const double dz = static_cast<double>(random.next(0, kOffsetSteps)) * kOffsetStep;
      const engine::ItemStack stack = inv->get_stack(row.list, i);
      if (lost || !row.drops || stack.is_empty()) continue;
      const engine::v3f at = pos + engine::v3f{dx, 0, dz};
      const engine::ItemDef* def = s.registry().item(stack.get_name());
      const engine::ItemStack rest =
          def && def->on_discard ? def->on_discard(stack, dropper, at) : stack;
      if (!rest.is_empty() && !s.entities().spawn_item(at, rest))
        s.log().warning("[vkr_death_drop] Could not drop " + rest.to_string() + " of " +
                        player.name());
    }
    for (int i = 0; i < slots; ++i) inv->set_stack(row.list, i, engine::ItemStack());
  }

  if (game.armor) {
    game.armor->set_player_armor(player);
    game.armor->update_inventory(player);
  }
}

void load_vkr_death_drop(Game& game) {
  // Read at every death, so that a changed setting counts at once.
  game.server().settings().declare("vkr_keepInventory", engine::Settings::kReadAsBool);
  game.server().hooks().player_death.push_back(
      [&game](engine::Player& player, const engine::HpReason&) { drop_on_death(game, player); });
}

}  // namespace survival
