// The pack's items: the totem, which saves the player who holds it from a death (except in
// the blocks where it fails) and is used up doing so, and the three horse armors.
#include <algorithm>
#include <string>

#include "engine/core/hooks.h"
#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/players/sound_record.h"
#include "engine/server/server.h"
#include "survival/ENTITIES/zuva_da/pack.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kTotem = zuva_da::kTotem;

struct ItemRow {
  const char* name;
  const char* description;
  const char* image;
  const char* group;
};

constexpr ItemRow kItems[] = {
    {kTotem, "Totem of Undying", "zuva_da_totem.png", "totem"},
    {"zuva_da:iron_horse_armor", "Iron Horse Armor", "zuva_da_iron_horse_armor.png", "horse_armor"},
    {"zuva_da:gold_horse_armor", "Golden Horse Armor", "zuva_da_gold_horse_armor.png",
     "horse_armor"},
    {"zuva_da:diamond_horse_armor", "Diamond Horse Armor", "zuva_da_diamond_horse_armor.png",
     "horse_armor"},
};

// The health left to a player whom the totem in hand saves from a deadly change.
double rescue(Game& game, engine::Player& p, double change) {
  if (change >= 0 || p.health() + change > 0 || !game.zuva_da) return change;
  engine::ItemStack held = p.wielded();
  if (held.get_name() != kTotem) return change;
  engine::Server& s = game.server();
  const std::string here = s.map().get_block(engine::cell_of(p.get_pos())).name;
  const std::vector<std::string>& fails = game.zuva_da->misc.totem_fail_nodes;
  if (std::find(fails.begin(), fails.end(), here) != fails.end()) return change;
  held.take(1);
  p.set_wielded(held);
  engine::SoundParams params;
  params.pos = p.get_pos();
  s.screens().play_sound({.name = "zuva_da_totem", .gain = 1.0}, params);
  return 1 - p.health();
}

}  // namespace

void register_pack_items(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("zuva_da");
  for (const ItemRow& row : kItems) {
    engine::ItemDef def;
    def.name = row.name;
    def.description = tr(row.description);
    def.inventory_image = row.image;
    def.wield_image = row.image;
    def.stack_max = 1;
    def.groups = {{row.group, 1}};
    s.registry().register_craft_item(std::move(def));
  }
  // After every package's filter (the armor's first), so that the totem sees what is left
  // of the change.
  s.hooks().all_loaded.push_back([&game] {
    game.server().hooks().health_filter.push_back(
        [&game](engine::Player& p, double change, const engine::HpReason&) {
          return rescue(game, p, change);
        });
  });
}

}  // namespace survival
