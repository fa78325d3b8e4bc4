/*
 * Keeps the held item visible on each player's model. A step hook calls update() for the connected
 * players; it picks a texture with wield_texture(), stores it in the armor's texture record and
 * has the armor redraw the player. shown_ remembers the item name last handled per player, so that
 * steps without a change cost little; the leave hook clears that entry.
 */
#include "survival/PLAYER/grasplook/grasplook.h"

#include <memory>

#include "engine/core/registry.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kNothing = "gearward_trans.png";

// Items drawn upright in the hand: torches, plants, buckets and bottles.
constexpr const char* kTurned[] = {
    "ohmlinks_torch:ohmlink_torch_on",
    "vkr_core:sapling",
    "vkr_core:junglesapling",
    "vkr_core:darksapling",
    "vkr_core:acaciasapling",
    "vkr_core:birchsapling",
    "vkr_core:sprucesapling",
    "vkr_core:deadbush",
    "vkr_flowers:dandelion",
    "vkr_flowers:tulip_orange",
    "vkr_flowers:tulip_white",
    "vkr_flowers:tulip_pink",
    "vkr_flowers:tulip_red",
    "vkr_flowers:allium",
    "vkr_flowers:azure_bluet",
    "vkr_flowers:poppy",
    "vkr_flowers:blue_orchid",
    "vkr_flowers:oxeye_daisy",
    "vkr_flowers:fern",
    "vkr_flowers:tallgrass",
    "vkr_buckets:bucket_empty",
    "vkr_buckets:bucket_water",
    "vkr_buckets:bucket_river_water",
    "vkr_buckets:bucket_lava",
    "vkr_mobitems:milk_bucket",
    "vkr_potions:glass_bottle",
    "vkr_potions:potion_water",
    "vkr_potions:potion_awkward",
    "vkr_potions:potion_thick",
    "vkr_potions:potion_mundane",
};

}  // namespace

Grasplook::Grasplook(Game& game) : game_(game) {
  // R270 is a texture modifier that rotates the image by 270 degrees. The table is public, so
  // entries can be added or changed after construction.
  for (const char* item : kTurned) transform[item] = "R270";
}

std::string Grasplook::player_key(const engine::Player& player) { return player.name(); }

std::string Grasplook::wield_texture(const engine::ItemStack& stack) const {
  if (stack.is_empty()) return kNothing;
  const engine::ItemDef* def = game_.server().registry().item(stack.get_name());
  if (!def) return kNothing;
  // The picture is chosen in order: wield image, inventory image, then for nodes the first tile.
  // An item with none of them is drawn as nothing.
  std::string image = !def->wield_image.empty() ? def->wield_image : def->inventory_image;
  if (image.empty())
    if (const auto* node = dynamic_cast<const engine::NodeDef*>(def); node && !node->tiles.empty())
      image = node->tiles.front();
  if (image.empty()) return kNothing;
  auto turn = transform.find(def->name);
  // For example, a sapling whose image is a.png gives a.png^[transformR270.
  if (turn != transform.end()) image += "^[transform" + turn->second;
  return image;
}

void Grasplook::update(engine::Player& player) {
  Armor* armor = game_.armor.get();
  if (!armor) return;
  auto record = armor->textures().find(player.name());
  // Leaving before shown_ is written matters: a player whose texture record does not exist yet is
  // tried again on the next step.
  if (record == armor->textures().end()) return;
  const engine::ItemStack wielded = player.wielded();
  const std::string item = wielded.get_name();
  auto shown = shown_.find(player.name());
  // Only the name is compared, so a changed count in the same stack does not cause a redraw.
  if (shown != shown_.end() && shown->second == item) return;
  // Noted before the texture is compared, so an item that looks like the one before is not worked
  // out again on each step.
  shown_[player.name()] = item;
  const std::string layer = wield_texture(wielded);
  // Two items can share a texture, and empty hands may match the record already; the model is then
  // left as it is.
  if (record->second.wielditem == layer) return;
  armor->set_wielditem_texture(player.name(), layer);
  armor->update_player_visuals(&player);
}

void load_grasplook(Game& game) {
  game.grasplook = std::make_unique<Grasplook>(game);
  // The hooks keep this bare pointer, so the object in game.grasplook must not be replaced or
  // destroyed while they can still run.
  Grasplook* view = game.grasplook.get();
  engine::Server& s = game.server();
  s.scheduler().on_step([view, &s](double) {
    for (engine::Player* p : s.players().connected_players())
      if (p->is_valid()) view->update(*p);
  });
  // Without this, a player who comes back with the same item in hand would count as already drawn
  // and the layer would not be set again.
  s.hooks().leave.push_back([view](const engine::Player& p, bool) { view->player_left(p); });
}

}  // namespace survival
