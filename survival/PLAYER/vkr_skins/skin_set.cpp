// Setting a player's skin: the records, the stored id, the player model, the armor's
// texture record, the inventory screen and the on-set-skin callbacks; cycling; the join.
#include <cmath>
#include <string>

#include "engine/core/random.h"
#include "engine/core/settings.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_inventory/vkr_inventory.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/game.h"

namespace survival {

namespace {

// A stored number as a skin id; a number that is not a whole one gives -1, which no skin
// has, so that setting it is refused.
int64_t as_skin_id(double number) {
  if (number != std::trunc(number) || std::fabs(number) > 1e15) return -1;
  return static_cast<int64_t>(number);
}

std::optional<double> stored_number(const engine::Player& player) {
  return engine::Settings::parse_number(player.meta().get_string(VkrSkins::kSkinIdKey));
}

}  // namespace

std::optional<int64_t> VkrSkins::stored_id(const engine::Player& player) const {
  const std::optional<double> number = stored_number(player);
  if (!number) return std::nullopt;
  return as_skin_id(*number);
}

bool VkrSkins::set_player_skin(engine::Player* player, int64_t skin_id) {
  if (!player || !player->is_valid() || skin_id < 0 || skin_id > skin_count) return false;
  const std::string name = player->name();
  const std::string texture = texture_name(skin_id);
  const std::string preview = preview_name(skin_id);
  skins[name] = texture;
  previews[name] = preview;
  player->meta().set_string(kSkinIdKey, std::to_string(skin_id));
  if (game_.vkr_player)
    game_.vkr_player->player_set_textures(*player, {texture + ".png"}, preview + ".png");
  if (game_.armor) {
    if (game_.armor->textures().count(name)) game_.armor->set_skin_texture(name, texture + ".png");
    game_.armor->update_player_visuals(player);
  }
  if (game_.vkr_inventory) game_.vkr_inventory->update_inventory_formspec(*player);
  // By index: a callback may register further ones.
  for (size_t i = 0; i < registered_on_set_skins.size(); ++i) {
    const OnSetSkin fn = registered_on_set_skins[i];
    if (fn) fn(*player, texture);
  }
  game_.server().log().action("[vkr_skins] Player skin for " + name + " set to skin #" +
                              std::to_string(skin_id));
  return true;
}

void VkrSkins::cycle_skin(engine::Player& player) {
  int64_t next = stored_id(player).value_or(0);
  if (next < 0) next = 0;
  ++next;
  if (next > skin_count) next = 0;
  set_player_skin(&player, next);
}

void VkrSkins::update_player_skin(engine::Player& player) {
  auto skin = skins.find(player.name());
  if (skin == skins.end() || !game_.vkr_player) return;
  auto preview = previews.find(player.name());
  game_.vkr_player->player_set_textures(player, {skin->second + ".png"},
                                        preview == previews.end()
                                            ? std::nullopt
                                            : std::optional<std::string>(preview->second + ".png"));
}

void VkrSkins::on_join(engine::Player& player) {
  engine::Pcg32& random = game_.server().random();
  const std::optional<int64_t> stored = stored_id(player);
  if (!stored) {
    set_player_skin(&player, random.next(0, skin_count));
    return;
  }
  if (set_player_skin(&player, *stored)) return;
  // The stored skin is gone (fewer pictures than before): another one at random.
  const int64_t fallback = random.next(0, skin_count);
  game_.server().log().warning("[vkr_skins] Player skin for " + player.name() +
                               " not found, falling back to skin #" + std::to_string(fallback));
  set_player_skin(&player, fallback);
}

}  // namespace survival
