/*
 * Supplies the survival and creative inventory screens with the player-dependent pieces of their
 * forms: the location of the armor mirror list, the layered player picture and two yes-or-no
 * questions about worn armor. Nothing is kept between calls; each answer is read afresh from the
 * player's lists or the armor package's texture records, so a screen shows the state at the moment
 * it is built.
 */
#include "survival/PLAYER/vkr_inventory/inventory_parts.h"

#include "engine/players/player.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr std::string_view kPreviewBase = "character_preview";
constexpr std::string_view kPreviewFile = "character_preview.png";

}  // namespace

std::string armor_mirror_location(const engine::Player& player) {
  return "standalone:" + armor_mirror_name(player.name());
}

// The null test lets a game without the armor package answer false, and a true answer guarantees
// that the lookup with at() in player_picture finds an entry.
bool has_armor_record(Game& game, const engine::Player& player) {
  return game.armor && game.armor->textures().count(player.name()) > 0;
}

std::string player_picture(Game& game, const engine::Player& player) {
  std::string picture =
      game.vkr_player ? game.vkr_player->player_get_preview(player) : "player.png";
  if (!has_armor_record(game, player)) return picture;
  // The armor preview starts with the default preview; what follows it are the overlays.
  const std::string& armor_preview = game.armor->textures().at(player.name()).preview;
  const size_t at = armor_preview.find(kPreviewBase);
  if (at == std::string::npos) return picture;
  // The longer name is tried first, so "character_preview.png^x.png" is cut after 21 characters
  // and leaves "^x.png"; cutting after the 17 of the bare base would leave a stray ".png" in the
  // picture.
  const bool file = armor_preview.compare(at, kPreviewFile.size(), kPreviewFile) == 0;
  return picture + armor_preview.substr(at + (file ? kPreviewFile.size() : kPreviewBase.size()));
}

bool armor_slot_empty(const engine::Player& player, int slot) {
  return player.inventory().get_stack("armor", slot).is_empty();
}

}  // namespace survival
