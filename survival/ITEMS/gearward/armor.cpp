// The methods of the interface object `armor`: the armor computation applied to a player,
// the model textures, and the checks that a player's records are all there.
#include <utility>

#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ITEMS/gearward/armor_compute.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/game.h"

namespace survival {

// Names the standalone inventory that get_valid_player looks up; for player "ana" it is
// "ana_armor". Code that creates the mirror must use the same name.
std::string armor_mirror_name(const std::string& player) { return player + "_armor"; }

// Gathers what an armor update needs, or logs the first thing missing, followed by the caller's
// msg, and returns nothing. The inventory pointer refers into the player, so the result should not
// be kept beyond the call that asked for it.
std::optional<ValidPlayer> Armor::get_valid_player(engine::Player* player, std::string_view msg) {
  auto fail = [&](const char* what) -> std::optional<ValidPlayer> {
    game_.server().log().error(std::string("gearward: ") + what + " " + std::string(msg));
    return std::nullopt;
  };
  // The null check has to come first, since the later checks use the player.
  if (!player) return fail("Player reference is nil");
  ValidPlayer out;
  out.name = player->name();
  if (out.name.empty()) return fail("Player name is nil");
  // A player that has left has no position any more.
  if (!player->is_valid()) return fail("Player position is nil");
  out.pos = player->get_pos();
  if (!player->inventory().has_list("armor")) return fail("Player inventory is nil");
  out.inventory = &player->inventory();
  out.mirror = game_.server().inventories().standalone_inventory(armor_mirror_name(out.name));
  if (!out.mirror) return fail("Detached armor inventory is nil");
  return out;
}

void Armor::set_player_armor(engine::Player& player) {
  const std::optional<ValidPlayer> valid = get_valid_player(&player, "[set_player_armor]");
  // On failure the ratings, records and textures all keep their former values.
  if (!valid) return;
  const ArmorComputation result =
      compute_armor(valid->inventory->get_list("armor"), game_.server().registry(), config);
  player.set_armor(result.ratings);
  // Only the armor layer and the preview are replaced; skin and wielditem come from their own
  // setters and must survive a change of armor.
  ArmorTextures& tex = textures_[valid->name];
  tex.armor = result.armor_layer;
  tex.preview = result.preview;
  // Replaces the whole record, including wear and count written earlier by set_wear.
  def_[valid->name] = result.state;
  // Comes last because it reads the textures stored just above.
  update_player_visuals(&player);
}

void Armor::start_records(const std::string& player, ArmorTextures tex) {
  def_[player] = ArmorState{};
  textures_[player] = std::move(tex);
}

void Armor::set_wear(const std::string& player, double state, int count) {
  // Level, heal and the other sums stay as last computed; only the wear total and the piece count
  // change.
  ArmorState& record = def_[player];
  record.state = state;
  record.count = count;
}

void Armor::set_skin_texture(const std::string& player, std::string texture) {
  textures_[player].skin = std::move(texture);
}

void Armor::set_wielditem_texture(const std::string& player, std::string texture) {
  textures_[player].wielditem = std::move(texture);
}

void Armor::update_inventory(engine::Player& player) {
  // Extensions may extend the list while it runs; iterate by index over a fixed count.
  const size_t n = inventory_updates_.size();
  // A callback added during this run waits for the next one.
  for (size_t i = 0; i < n; ++i) {
    // Calls a copy, because a callback that adds another may make the list reallocate and move the
    // function being run.
    auto fn = inventory_updates_[i];
    if (fn) fn(player);
  }
}

void Armor::update_player_visuals(engine::Player* player) {
  if (!player) return;
  auto it = textures_.find(player->name());
  // Using find and not the index operator avoids creating an empty record for a player without
  // one.
  if (it == textures_.end() || !game_.vkr_player) return;
  const ArmorTextures& tex = it->second;
  game_.vkr_player->player_set_textures(*player, {tex.skin, tex.armor, tex.wielditem});
}

std::string Armor::get_player_skin(const std::string& name) const {
  // An unset lookup and a lookup without a result both lead to the default skin.
  if (skin_lookup)
    if (std::optional<std::string> skin = skin_lookup(name)) return *skin;
  return default_skin;
}

}  // namespace survival
