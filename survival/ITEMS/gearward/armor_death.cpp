// The armor death hook, present only when the settings ask for it: a dead player's pieces
// leave both armor lists and are destroyed, or put into a grave block, or dropped where
// the player died so that none is lost.
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/gearward/armor_files.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kList = "armor";
constexpr const char* kGrave = "bones:bones";

void drop_pieces(engine::Server& s, engine::v3f pos, const std::vector<engine::ItemStack>& pieces) {
  for (const engine::ItemStack& piece : pieces)
    if (!s.entities().spawn_item(pos, piece))
      s.log().warning("[gearward] Could not drop " + piece.to_string() + " at the death position");
}

// Into the grave block at the death position or the one above it; what finds no room (or
// no grave) is dropped.
void to_grave(engine::Server& s, engine::v3f pos, std::vector<engine::ItemStack> pieces) {
  const engine::v3i at = engine::cell_of(engine::round(pos));
  for (const engine::v3i cell : {at, at + engine::v3i{0, 1, 0}}) {
    if (s.map().get_block(cell).name != kGrave) continue;
    engine::BlockMeta* meta = s.map().meta(cell);
    if (!meta || !meta->inventory().has_list("main")) continue;
    std::vector<engine::ItemStack> rest;
    for (const engine::ItemStack& piece : pieces) {
      const engine::ItemStack left = meta->inventory().add_item(s.registry(), "main", piece);
      if (!left.is_empty()) rest.push_back(left);
    }
    pieces = std::move(rest);
    if (pieces.empty()) return;
  }
  s.log().warning("Failed to add armor to bones node.");
  drop_pieces(s, pos, pieces);
}

void on_death(Game& game, engine::Player& player) {
  engine::Server& s = game.server();
  if (s.settings().get_bool("vkr_keepInventory", false)) return;
  Armor& armor = *game.armor;
  const std::optional<ValidPlayer> valid = armor.get_valid_player(&player, "[on_dieplayer]");
  if (!valid) return;
  std::vector<engine::ItemStack> pieces;
  const int slots = valid->inventory->get_size(kList);
  for (int i = 0; i < slots; ++i) {
    const engine::ItemStack stack = valid->inventory->get_stack(kList, i);
    if (!stack.is_empty()) pieces.push_back(stack);
    valid->inventory->set_stack(kList, i, engine::ItemStack());
    valid->mirror->set_stack(kList, i, engine::ItemStack());
  }
  armor.set_player_armor(player);
  armor.update_inventory(player);
  if (armor.config.destroy || pieces.empty()) return;
  const engine::v3f pos = valid->pos;
  // Only a game with grave blocks waits for one to appear; otherwise the pieces fall now,
  // so a shutdown within the delay cannot lose them.
  if (!s.registry().block(kGrave)) {
    drop_pieces(s, pos, pieces);
    return;
  }
  s.scheduler().defer(armor.config.bones_delay, [&s, pos, pieces] { to_grave(s, pos, pieces); });
}

}  // namespace

void register_armor_death(Game& game) {
  const ArmorConfig& config = game.armor->config;
  if (!config.drop && !config.destroy) return;
  game.server().hooks().player_death.push_back(
      [&game](engine::Player& p, const engine::HpReason&) { on_death(game, p); });
}

}  // namespace survival
