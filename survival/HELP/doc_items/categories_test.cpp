#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/PLAYER/vkr_hunger/vkr_hunger.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// The whole game; a player "ana" with an empty inventory stands on the ground.
class ItemHelpCategories : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    player = &w.join("ana");
    player->inventory().set_list("main", std::vector<engine::ItemStack>(36));
  }
  Doc& doc() { return *w.game().doc; }
  DocItems& items() { return *doc().sub.items; }
  std::set<std::string> visible(const std::string& cid) {
    std::set<std::string> out;
    for (const auto& [eid, def] : doc().category(cid)->entries)
      if (doc().entry_revealed("ana", cid, eid)) out.insert(eid);
    return out;
  }

  testing::SurvivalWorld w;
  engine::Player* player = nullptr;
};

TEST_F(ItemHelpCategories, NewPlayersSeeOnlyTheItemsShownFromTheStart) {
  EXPECT_EQ(doc().get_category_definition("nodes")->name, "Blocks");
  EXPECT_EQ(doc().get_category_definition("tools")->name, "Tools and weapons");
  EXPECT_EQ(doc().get_category_definition("craftitems")->name, "Miscellaneous items");
  const std::set<std::string> tools = visible("tools");
  for (const char* t :
       {"", "vkr_tools:pick_wood", "vkr_tools:shovel_wood", "vkr_tools:axe_wood",
        "vkr_tools:sword_wood", "vkr_farming:hoe_wood", "doc_identifier:identifier_solid"})
    EXPECT_TRUE(tools.count(t)) << t;
  // The liquid lookup tool has no entry of its own.
  EXPECT_FALSE(doc().category("tools")->entries.count("doc_identifier:identifier_liquid"));
  EXPECT_FALSE(tools.count("vkr_tools:pick_stone"));
  EXPECT_FALSE(tools.count("vkr_farming:hoe_stone"));
  EXPECT_TRUE(visible("nodes").count("air"));
  EXPECT_EQ(visible("craftitems"),
            (std::set<std::string>{"vkr_core:stick", "vkr_core:coal_lump", "vkr_core:charcoal_lump",
                                   "vkr_core:clay_lump"}));
  // No entry for "ignore"; air and the hand from the start.
  EXPECT_FALSE(doc().entry_exists("nodes", "ignore"));
  EXPECT_EQ(doc().get_entry_definition("nodes", "air")->hidden, false);
  EXPECT_EQ(doc().get_entry_definition("tools", "")->hidden, false);
  // An entry without data has nothing to show.
  const std::string empty = doc().get_category_definition("nodes")->build_formspec({}, "ana");
  EXPECT_NE(empty.find("NO DATA AVALIABLE!"), std::string::npos);
}

TEST_F(ItemHelpCategories, PlayersRevealWhatTheyMeet) {
  EXPECT_FALSE(items().reveal_item("ana", ""));
  EXPECT_FALSE(items().reveal_item("ana", "test:nothing"));
  EXPECT_FALSE(items().reveal_item("", "vkr_core:dirt"));

  // Punching bedrock reveals it, although it cannot be dug.
  const engine::v3i below{0, 0, 0};
  w.server().map().set_block(below, {"vkr_core:bedrock", 0, 0});
  EXPECT_FALSE(doc().entry_revealed("ana", "nodes", "vkr_core:bedrock"));
  w.server().interact().primary(*player, engine::PointedThing::node(below, {0, 1, 0}));
  EXPECT_TRUE(doc().entry_revealed("ana", "nodes", "vkr_core:bedrock"));

  // Placing a seed reveals the seed, not the crop it plants.
  const engine::v3i soil{1, 0, 0};
  w.server().map().set_block(soil, {"vkr_farming:soil", 0, 0});
  player->inventory().set_stack("main", player->wield_index(),
                                engine::ItemStack("vkr_farming:wheat_seeds", 2));
  w.server().interact().secondary(*player,
                                  engine::PointedThing::node(soil, soil + engine::v3i{0, 1, 0}));
  ASSERT_EQ(w.server().map().get_block(soil + engine::v3i{0, 1, 0}).name, "vkr_farming:wheat_1");
  EXPECT_TRUE(doc().entry_revealed("ana", "craftitems", "vkr_farming:wheat_seeds"));
  EXPECT_FALSE(doc().entry_revealed("ana", "nodes", "vkr_farming:wheat_1"));
  player->inventory().set_stack("main", player->wield_index(), engine::ItemStack());
  // A block without an entry of its own reveals the entry it is a help alias of.
  for (const auto& [block, entry] :
       {std::pair{"vkr_farming:wheat_4", "vkr_farming:wheat_1"},
        std::pair{"vkr_signs:standing_sign45", "vkr_signs:wall_sign"}}) {
    w.server().map().set_block(soil + engine::v3i{0, 1, 0}, {block, 0, 0});
    w.server().interact().primary(*player, engine::PointedThing::node(soil + engine::v3i{0, 1, 0},
                                                                      soil + engine::v3i{0, 2, 0}));
    EXPECT_TRUE(doc().entry_revealed("ana", "nodes", entry)) << block;
  }

  // A move between two slots of the main list reveals nothing; the poll does, within 8 s.
  engine::Inventory& inv = player->inventory();
  // Wait for a poll to start from: it reveals a carried block.
  inv.set_stack("main", 9, engine::ItemStack("vkr_core:obsidian", 1));
  for (int i = 0; i < 400 && !doc().entry_revealed("ana", "nodes", "vkr_core:obsidian"); ++i)
    w.world().step(1, 0.05);
  ASSERT_TRUE(doc().entry_revealed("ana", "nodes", "vkr_core:obsidian"));
  inv.set_stack("main", 0, engine::ItemStack("vkr_core:flint", 1));
  w.step_seconds(4);
  ASSERT_TRUE(w.server().inventories().inventory_move(*player, "current_player", "main", 0,
                                                      "current_player", "main", 5));
  EXPECT_FALSE(doc().entry_revealed("ana", "craftitems", "vkr_core:flint"));
  w.step_seconds(4.5);
  EXPECT_TRUE(doc().entry_revealed("ana", "craftitems", "vkr_core:flint"));
  // The poll keeps its remainder: a pickup right after a poll waits for the next one.
  inv.set_stack("main", 1, engine::ItemStack("vkr_core:gravel", 1));
  w.step_seconds(7);
  EXPECT_FALSE(doc().entry_revealed("ana", "nodes", "vkr_core:gravel"));
  w.step_seconds(1.5);
  EXPECT_TRUE(doc().entry_revealed("ana", "nodes", "vkr_core:gravel"));
}

TEST_F(ItemHelpCategories, TakingFromAChestAndEatingRevealAtOnce) {
  // An item taken from a chest is revealed by the take, before any poll.
  const engine::v3i chest{1, 1, 1};
  w.server().map().set_block(chest, {"vkr_chests:chest", 0, 0});
  w.server().map().meta(chest)->inventory().set_stack("main", 0,
                                                      engine::ItemStack("vkr_core:flint", 2));
  w.server().interact().secondary(*player,
                                  engine::PointedThing::node(chest, chest + engine::v3i{0, 1, 0}));
  ASSERT_FALSE(doc().entry_revealed("ana", "craftitems", "vkr_core:flint"));
  ASSERT_TRUE(w.server().inventories().inventory_move(*player, "block:(1,1,1)", "main", 0,
                                                      "current_player", "main", 3));
  EXPECT_TRUE(doc().entry_revealed("ana", "craftitems", "vkr_core:flint"));

  // Eating one of several foods reveals the food; eating the last soup reveals its bowl.
  struct Case {
    const char* stack;
    const char* revealed;
    const char* not_revealed;
  };
  const Case cases[] = {
      {"vkr_farming:bread 2", "vkr_farming:bread", nullptr},
      {"vkr_farming:beetroot_soup", "vkr_core:bowl", "vkr_farming:beetroot_soup"}};
  int64_t now = 1000;  // wall-clock seconds: the wait between two meals goes by that clock
  w.server().clock().set_wall_clock([&now] { return now; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stack);
    ASSERT_TRUE(w.game().vkr_hunger->set_hunger(*player, 5));
    now += 10;
    player->inventory().set_stack("main", player->wield_index(),
                                  engine::ItemStack::from_string(c.stack));
    w.server().interact().secondary(*player, engine::PointedThing{});
    EXPECT_TRUE(doc().entry_revealed("ana", "craftitems", c.revealed));
    if (c.not_revealed) {
      EXPECT_FALSE(doc().entry_revealed("ana", "craftitems", c.not_revealed));
    }
  }
}

TEST_F(ItemHelpCategories, ToolOrder) {
  const std::vector<std::string> order = doc().get_sorted_entry_names("tools");
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), "");
  auto at = [&](const std::string& id) {
    return std::find(order.begin(), order.end(), id) - order.begin();
  };
  const std::vector<std::string> expected = {
      "vkr_tools:axe_diamond",   "vkr_tools:axe_gold",       "vkr_tools:axe_iron",
      "vkr_tools:axe_stone",     "vkr_tools:axe_wood",       "vkr_tools:pick_diamond",
      "vkr_tools:pick_wood",     "vkr_tools:shovel_diamond", "vkr_tools:shovel_wood",
      "vkr_tools:sword_diamond", "vkr_tools:sword_iron",     "vkr_tools:sword_stone",
      "vkr_tools:sword_wood",    "vkr_tools:sword_gold"};
  for (size_t i = 0; i + 1 < expected.size(); ++i) {
    ASSERT_LT(at(expected[i]), static_cast<long>(order.size())) << expected[i];
    EXPECT_LT(at(expected[i]), at(expected[i + 1])) << expected[i] << " / " << expected[i + 1];
  }
  // The hoes' profiles have no dig ability: they come after every tool that digs.
  for (const char* hoe : {"vkr_farming:hoe_wood", "vkr_farming:hoe_stone", "vkr_farming:hoe_iron",
                          "vkr_farming:hoe_gold", "vkr_farming:hoe_diamond"}) {
    ASSERT_LT(at(hoe), static_cast<long>(order.size())) << hoe;
    EXPECT_LT(at("vkr_tools:sword_gold"), at(hoe)) << hoe;
    EXPECT_LT(at("vkr_tools:shears"), at(hoe)) << hoe;
    // Among themselves the hoes are equal.
    EXPECT_FALSE(items().tool_before(hoe, "vkr_farming:hoe_wood")) << hoe;
    EXPECT_FALSE(items().tool_before("vkr_farming:hoe_wood", hoe)) << hoe;
  }
  // The lookup tool's profile has no dig ability either: it stands with the hoes, after every
  // tool that digs and before the tools without a profile.
  const char* lookup = "doc_identifier:identifier_solid";
  ASSERT_LT(at(lookup), static_cast<long>(order.size()));
  EXPECT_LT(at("vkr_tools:sword_gold"), at(lookup));
  EXPECT_LT(at("vkr_tools:shears"), at(lookup));
  EXPECT_FALSE(items().tool_before(lookup, "vkr_farming:hoe_wood"));
  EXPECT_FALSE(items().tool_before("vkr_farming:hoe_wood", lookup));
  int without_profile = 0;
  for (const engine::ItemDef* def : w.server().registry().registered_tools())
    if (!def->tool && at(def->name) < static_cast<long>(order.size())) {
      ++without_profile;
      EXPECT_LT(at(lookup), at(def->name)) << def->name;
    }
  EXPECT_GT(without_profile, 0);
  // Among the tools without a profile the bow, the one with a help durability, comes first;
  // the others (armor pieces, flint and steel, the fishing rod) compare equal.
  const char* bow = "vkr_bows:bow";
  ASSERT_LT(at(bow), static_cast<long>(order.size()));
  for (const char* hoe : {"vkr_farming:hoe_wood", "vkr_farming:hoe_diamond"})
    EXPECT_LT(at(hoe), at(bow)) << hoe;
  const char* flint = "vkr_fire:flint_and_steel";
  ASSERT_LT(at(flint), static_cast<long>(order.size()));
  int others = 0;
  for (const engine::ItemDef* def : w.server().registry().registered_tools())
    if (!def->tool && def->name != bow && at(def->name) < static_cast<long>(order.size())) {
      ++others;
      EXPECT_LT(at(bow), at(def->name)) << def->name;
      EXPECT_FALSE(items().tool_before(def->name, flint)) << def->name;
      EXPECT_FALSE(items().tool_before(flint, def->name)) << def->name;
    }
  EXPECT_GT(others, 2);
  // A strict weak order: nothing comes before itself, and equal tools stay equal.
  for (const std::string& a : order) EXPECT_FALSE(items().tool_before(a, a)) << a;
  for (size_t i = 0; i + 1 < order.size(); ++i)
    EXPECT_FALSE(items().tool_before(order[i + 1], order[i])) << order[i + 1] << " / " << order[i];
}

// Items that get no entry, one forced without a name, and the rest of the game.
engine::PackageSpec unnamed_items() {
  return engine::testing::test_package("test", [](engine::Server& s) {
    engine::ItemDef plain;
    plain.kind = engine::ItemKind::Craft;
    plain.name = ":test:nameless";
    s.registry().register_craft_item(plain);
    engine::ItemDef forced = plain;
    forced.name = ":test:forced";
    doc_items::kCreateEntry.set(forced, true);
    s.registry().register_craft_item(forced);
    engine::ItemDef named = plain;
    named.name = ":test:named";
    doc_items::kEntryName.set(named, std::string("Named"));
    s.registry().register_craft_item(named);
    engine::ItemDef refused = plain;
    refused.name = ":test:refused";
    refused.description = "Refused";
    doc_items::kCreateEntry.set(refused, false);
    s.registry().register_craft_item(refused);
  });
}

TEST(ItemHelpEntries, WhichItemsGetOneAndWhenTheyAreRevealed) {
  testing::SurvivalWorldOptions o = testing::with_standins();
  o.inserted.push_back(unnamed_items());
  testing::SurvivalWorld w{o};
  ASSERT_TRUE(w.ok());
  Doc& doc = *w.game().doc;
  EXPECT_FALSE(doc.entry_exists("craftitems", "test:nameless"));
  EXPECT_FALSE(doc.entry_exists("craftitems", "test:refused"));
  EXPECT_TRUE(doc.entry_exists("craftitems", "test:named"));
  ASSERT_TRUE(doc.entry_exists("craftitems", "test:forced"));
  EXPECT_EQ(doc.get_entry_definition("craftitems", "test:forced")->name, "");
  EXPECT_TRUE(w.world().logged("[doc] Nameless entry added. Entry ID: test:forced"));

  // A dig reveals the dug block and, at once, what the digger carries.
  engine::Player& ana = testing::join_on_floor(w, "ana", "vkr_core:gravel");
  ana.inventory().set_stack("main", 7, engine::ItemStack("vkr_core:flint", 1));
  ASSERT_FALSE(doc.entry_revealed("ana", "craftitems", "vkr_core:flint"));
  ASSERT_FALSE(doc.entry_revealed("ana", "nodes", "vkr_core:gravel"));
  ASSERT_TRUE(testing::dig_as_player(w, ana, {1, 0, 0}).dug);
  EXPECT_TRUE(doc.entry_revealed("ana", "nodes", "vkr_core:gravel"));
  EXPECT_TRUE(doc.entry_revealed("ana", "craftitems", "vkr_core:flint"));

  // Crafting reveals what was made.
  engine::Inventory& inv = ana.inventory();
  inv.set_width("craft", 3);
  inv.set_size("craft", 9);
  for (int i : {0, 1, 2}) inv.set_stack("craft", i, engine::ItemStack("vkr_core:cobble", 1));
  for (int i : {4, 7}) inv.set_stack("craft", i, engine::ItemStack("vkr_core:stick", 1));
  ASSERT_FALSE(doc.entry_revealed("ana", "tools", "vkr_tools:pick_stone"));
  ASSERT_EQ(w.server().crafting().craft(ana).get_name(), "vkr_tools:pick_stone");
  EXPECT_TRUE(doc.entry_revealed("ana", "tools", "vkr_tools:pick_stone"));
}

}  // namespace
}  // namespace survival
