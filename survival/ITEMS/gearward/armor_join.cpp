// What a joining player gets from the armor package: the player model, the armor mirror
// with its guards and notices, fresh records and the first armor computations; and the
// skin choices that reach the armor's texture record through submitted forms.
#include <string>

#include "engine/core/registry.h"
#include "engine/players/inventories.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/ITEMS/gearward/armor_files.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kList = "armor";
constexpr int kSlots = 6;

// The element a slot (0-based) of the armor list covers; slots 1 and 6 (0 and 5) none.
const char* slot_element(int i) {
  if (i < 1 || i > static_cast<int>(Armor::elements.size())) return nullptr;
  return Armor::elements[static_cast<size_t>(i - 1)];
}

int allow_put(Armor& armor, engine::Inventory& inv, const std::string& list, int i,
              const engine::ItemStack& stack) {
  const char* element = slot_element(i);
  if (list != kList || !element || stack.is_empty()) return 0;
  if (armor.game().server().registry().group_rating(stack.get_name(),
                                                    std::string("armor_") + element) == 0)
    return 0;
  const engine::ItemStack held = inv.get_stack(list, i);
  if (held.is_empty()) return 1;
  // An occupied slot swaps only for a single piece of another kind.
  return held.get_name() != stack.get_name() && stack.get_count() == 1 ? 1 : 0;
}

// Copies a change of the mirror into the owner's list and recomputes the armor.
void mirror_changed(Armor& armor, const std::string& owner, int i, const engine::ItemStack& stack) {
  engine::Player* p = armor.game().server().players().player(owner);
  if (!p) return;
  p->inventory().set_stack(kList, i, stack);
  armor.set_player_armor(*p);
  armor.update_inventory(*p);
}

engine::StandaloneCallbacks mirror_callbacks(Armor& armor, const std::string& owner) {
  engine::StandaloneCallbacks cb;
  cb.allow_put = [&armor](engine::Inventory& inv, const std::string& list, int i,
                          const engine::ItemStack& stack, const engine::ObjectRef&) {
    return allow_put(armor, inv, list, i, stack);
  };
  cb.allow_take = [](engine::Inventory&, const std::string&, int, const engine::ItemStack& stack,
                     const engine::ObjectRef&) { return stack.get_count(); };
  cb.allow_move = [](engine::Inventory&, const std::string&, int, const std::string&, int, int,
                     const engine::ObjectRef&) { return 0; };
  cb.on_put = [&armor, owner](engine::Inventory&, const std::string& list, int i,
                              const engine::ItemStack& stack, const engine::ObjectRef&) {
    if (list == kList) mirror_changed(armor, owner, i, stack);
  };
  cb.on_take = [&armor, owner](engine::Inventory&, const std::string& list, int i,
                               const engine::ItemStack&, const engine::ObjectRef&) {
    if (list == kList) mirror_changed(armor, owner, i, engine::ItemStack());
  };
  return cb;
}

void recompute_later(Game& game, double delay, const std::string& name) {
  game.server().scheduler().defer(delay, [&game, name] {
    if (engine::Player* p = game.server().players().player(name)) game.armor->set_player_armor(*p);
  });
}

void on_join(Game& game, engine::Player& player) {
  Armor& armor = *game.armor;
  engine::Server& s = game.server();
  const std::string name = player.name();
  if (game.vkr_player) game.vkr_player->player_set_model(player, armor_model_name());
  engine::Inventory& mirror = s.inventories().create_standalone_inventory(
      armor_mirror_name(name), mirror_callbacks(armor, name), name);
  mirror.set_size(kList, kSlots);
  player.inventory().set_size(kList, kSlots);
  for (int i = 0; i < kSlots; ++i)
    mirror.set_stack(kList, i, player.inventory().get_stack(kList, i));
  ArmorTextures tex;
  if (armor.skin_lookup)
    if (std::optional<std::string> skin = armor.skin_lookup(name)) tex.skin = *skin + ".png";
  armor.start_records(name, tex);
  const int times = static_cast<int>(armor.config.init_times);
  for (int i = 1; i <= times; ++i) recompute_later(game, armor.config.init_delay * i, name);
}

// The screens show the mirror, never the player's own armor list: requests that would
// change that list behind the mirror's back are refused.
int guard_own_list(engine::Player&, const std::string& action, engine::Inventory&,
                   const engine::InventoryActionInfo& info) {
  const bool touches =
      action == "move" ? (info.from_list == kList || info.to_list == kList) : info.list == kList;
  return touches ? 0 : info.count;
}

void on_form_submit(Game& game, engine::Player& player, const engine::Fields& fields) {
  if (fields.count("armor")) return;
  const std::string name = player.name();
  for (const auto& [field, value] : fields) {
    if (field.find("skins_set") == std::string::npos) continue;
    game.server().scheduler().defer(0, [&game, name] {
      engine::Player* p = game.server().players().player(name);
      if (!p) return;
      game.armor->set_skin_texture(name, game.armor->get_player_skin(name) + ".png");
      game.armor->set_player_armor(*p);
    });
  }
}

}  // namespace

void register_armor_join(Game& game) {
  engine::Hooks& hooks = game.server().hooks();
  hooks.join.push_back([&game](engine::Player& p, std::optional<double>) { on_join(game, p); });
  hooks.allow_inventory_action.push_back(guard_own_list);
  hooks.form_submit.push_back(
      [&game](engine::Player& p, const std::string&, const engine::Fields& fields) {
        on_form_submit(game, p, fields);
      });
}

}  // namespace survival
