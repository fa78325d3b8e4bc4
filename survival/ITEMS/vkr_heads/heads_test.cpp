/*
 * Runs the heads in a test world from the player's side: first that they can be worn and what
 * armor they give, then which facing a placed one gets. The first test walks kHeads, so a head
 * left out of that list is not tested there.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/geometry.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/gearward/armor_test_support.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/ITEMS/vkr_heads/vkr_heads.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::v3i;

TEST(Heads, EveryHeadIsWornInTheHeadSlotAsOneArmorPoint) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  engine::Server& s = w.server();
  EXPECT_EQ(s.registry().item_definition("vkr_heads:humbrel").description, "Human Head");
  int n = 0;
  for (const char* head : vkr_heads::kHeads) {
    SCOPED_TRACE(head);
    const engine::ItemDef& def = s.registry().item_definition(head);
    EXPECT_EQ(def.group("armor_head"), 1);
    EXPECT_EQ(def.group("non_combat_armor"), 1);
    // The help tells what wearing it gives.
    EXPECT_NE(doc_items::kLongdesc.get(def).find("one armor point"), std::string::npos);
    // Each head gets two new players of its own, p0 and p0q for the first, so armor put on for an
    // earlier head can't add to the level read below.
    const std::string name = "p" + std::to_string(n++);
    engine::Player& p = w.join(name);
    ASSERT_TRUE(armor_test::put_on(s, p, head, 2));
    // Not in another slot.
    engine::Player& q = w.join(name + "q");
    EXPECT_FALSE(armor_test::put_on(s, q, head, 3));
    EXPECT_DOUBLE_EQ(w.game().armor->def().at(name).level, 1);
    EXPECT_DOUBLE_EQ(p.armor_group("fleshy"), 99);
  }
}

TEST(Heads, APlacedHeadFacesAwayFromThePlayerThatPlacedIt) {
  testing::SurvivalWorld w(testing::with_standins());
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w, "ana");
  engine::Server& s = w.server();
  const v3i cell{0, 1, 0};
  struct Case {
    engine::v3f player;
    uint8_t facing;  // 0 +Z, 1 +X, 2 -Z, 3 -X
  } cases[] = {{{0, 0.5, -2}, 0}, {{-2, 0.5, 0}, 1}, {{0, 0.5, 2}, 2}, {{2, 0.5, 0}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.facing));
    // The head from the case before still fills the cell and has to go before the next one can be
    // placed.
    s.map().remove_block(cell);
    p.set_pos(c.player);
    // Two heads are given so that the count of 1 checked below shows that placing used up exactly
    // one.
    testing::wield(p, engine::ItemStack("vkr_heads:creeper", 2));
    ASSERT_TRUE(s.interact().secondary(p, engine::PointedThing::node(cell - v3i{0, 1, 0}, cell)));
    EXPECT_EQ(s.map().get_block(cell).name, "vkr_heads:creeper");
    EXPECT_EQ(s.map().get_block(cell).state, c.facing);
    EXPECT_EQ(p.wielded().get_count(), 1);
  }
}

}  // namespace
}  // namespace survival
