// Creative mode: the creative hand digs every dig group of the tutorial at once and reaches
// 10, placing keeps the wielded stack, and a dig adds one item of each drop the main list
// lacks instead of dropping anything into the world.
#include "tutorial/creative/creative_mode.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

constexpr const char* kDigGroups[] = {
    "crumbly", "cracky", "snappy", "choppy", "oddly_breakable_by_hand", "creative_breakable"};

void override_hand(engine::Registry& reg) {
  reg.override_item("", [](engine::ItemDef& hand) {
    hand.wield_image = "wieldhand.png";
    hand.wield_scale = {1, 1, 2.5};
    hand.range = 10;
    engine::ToolProfile t;
    t.full_punch_time = 0.5;
    t.drop_tier = 3;
    for (const char* group : kDigGroups)
      t.dig[group] = engine::DigAbility{{{1, 0}, {2, 0}, {3, 0}}, 0, 3};
    t.damage["fleshy"] = 10;
    hand.tool = t;
  });
}

// One item of each drop whose name the digger's main list does not hold yet; a dig by
// nobody, or by an object that is no player, yields nothing.
void drop_into_main_list(engine::Server& s, const engine::DigOutcome& dig) {
  engine::Player* player = engine::player_of(dig.digger);
  if (!player) return;
  const engine::Registry& reg = s.registry();
  engine::Inventory& inv = player->inventory();
  for (const std::string& text : dig.drops) {
    const std::string name = reg.make_stack(text).get_name();
    if (name.empty()) continue;
    const engine::ItemStack one(name);
    // What does not fit is lost: the creative list has any amount of it.
    if (!inv.contains_item("main", one)) inv.add_item(reg, "main", one);
  }
}

}  // namespace

void register_creative_mode(Game& game) {
  engine::Server& s = game.server();
  override_hand(s.registry());
  s.hooks().place_block.push_back([](engine::v3i, const engine::Node&, const engine::ObjectRef&,
                                     const engine::Node&, const engine::ItemStack&,
                                     const engine::PointedThing&) { return true; });
  s.interact().set_drop_handler(
      [&s](const engine::DigOutcome& dig) { drop_into_main_list(s, dig); });
}

}  // namespace tutorial
