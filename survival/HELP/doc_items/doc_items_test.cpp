#include "survival/HELP/doc_items/doc_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/HELP/doc/doc.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

engine::ItemDef craft(const std::string& name, const std::string& description,
                      engine::Groups groups = {}) {
  engine::ItemDef d;
  d.name = name;
  d.kind = engine::ItemKind::Craft;
  d.description = description;
  d.groups = std::move(groups);
  return d;
}

engine::NodeDef block(const std::string& name, const std::string& description) {
  engine::NodeDef d;
  d.name = name;
  d.description = description;
  d.groups = {{"handy", 1}};
  return d;
}

// A rarity of n reads as a one in n chance: 1 is certain, 8 is 12.5%.
engine::DropEntry drop(const std::string& item, int rarity) {
  engine::DropEntry e;
  e.items = {item};
  e.rarity = rarity;
  return e;
}

// `max` limits how many entries of the table may drop: with 1 the entries compete in their listed
// order, with 0 there is no limit and each is rolled by itself.
engine::NodeDef drop_block(const std::string& name, int max, std::vector<engine::DropEntry> items) {
  engine::NodeDef d = block(name, name);
  engine::DropTable t;
  t.max_items = max;
  t.items = std::move(items);
  d.drop = engine::Drop(t);
  return d;
}

// Stand-ins with one property each, registered before the tools.
engine::PackageSpec standins() {
  // The names are registered with a leading colon but looked up without it, so `:test:craft` is
  // found as `test:craft`.
  return engine::testing::test_package("test", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    reg.register_craft_item(craft(":test:craft", "Craft thing"));
    reg.register_craft_item(craft(":test:a", "Thing A"));
    reg.register_craft_item(craft(":test:b", "Thing B"));
    reg.register_craft_item(craft(":test:one_group", "One", {{"g1", 1}, {"other", 1}}));
    reg.register_craft_item(craft(":test:two_groups", "Two", {{"g1", 1}, {"g2", 3}}));
    reg.register_craft_item(craft(":test:fuel1", "Fuel one"));
    reg.register_craft_item(craft(":test:fuel_self", "Fuel self"));
    reg.register_craft_item(craft(":test:fuel_bucket", "Fuel bucket"));
    // One second, to get the singular "1 second" in the fuel sentence.
    s.crafting().register_craft(engine::CraftRecipe::fuel("test:fuel1", 1));
    // The replacement gives back the very item that was burnt, so the page must not say that it
    // turns into something; the `test:fuel_bucket` recipe below leaves a different item, which the
    // page names by its description.
    s.crafting().register_craft(
        engine::CraftRecipe::fuel("test:fuel_self", 20, {{"test:fuel_self", "test:fuel_self"}}));
    s.crafting().register_craft(
        engine::CraftRecipe::fuel("test:fuel_bucket", 40, {{"test:fuel_bucket", "test:craft"}}));
    engine::ItemDef bow = craft(":test:bow", "Bow");
    bow.kind = engine::ItemKind::Tool;
    bow.tool = engine::ToolProfile{};
    // The order is times by rating, uses, highest level. The profile has a use count of its own,
    // so the 385 set below is told apart from a computed number.
    bow.tool->dig["handy_dig"] = {{{1, 1.0}}, 20, 1};
    doc_items::kDurability.set(bow, engine::Value(385));
    reg.register_tool(bow);

    engine::NodeDef quiet = block(":test:quiet", "Quiet");
    reg.register_block(quiet);
    engine::NodeDef still = block(":test:still", "Still liquid");
    still.liquid.kind = engine::LiquidKind::Source;
    // A range of 0 on a source is what the page words as "No flowing".
    still.liquid.range = 0;
    reg.register_block(still);
    // Has the same liquid kind and range as `test:still`, but the `fake_liquid` group keeps the
    // liquid section off its page.
    engine::NodeDef web = block(":test:web", "Web");
    web.liquid.kind = engine::LiquidKind::Source;
    web.liquid.range = 0;
    web.pointable = false;
    web.groups["fake_liquid"] = 1;
    reg.register_block(web);
    const std::pair<const char*, engine::Groups> grouped[] = {
        {":test:fall100", {{"fall_damage_add_percent", -100}}},
        {":test:fall50", {{"fall_damage_add_percent", -50}}},
        {":test:bouncy", {{"bouncy", 80}}},
    };
    for (const auto& [name, groups] : grouped) {
      engine::NodeDef d = block(name, name);
      d.groups.insert(groups.begin(), groups.end());
      reg.register_block(d);
    }
    // One value for each wording: 14 is a light source, 3 glows faintly, and 0 leaves only the
    // sentence about letting light through.
    for (int light : {14, 3, 0}) {
      engine::NodeDef d = block(":test:light" + std::to_string(light), "Light");
      d.light_source = light;
      d.carries_light = true;
      reg.register_block(d);
    }
    reg.register_block(drop_block(":test:drop_8_1", 1, {drop("test:a", 8), drop("test:b", 1)}));
    reg.register_block(drop_block(":test:drop_grass", 1, {drop("test:a", 8)}));
    reg.register_block(drop_block(":test:drop_300", 0, {drop("test:a", 300)}));
    reg.register_block(drop_block(":test:drop_1_5", 1, {drop("test:a", 1), drop("test:b", 5)}));
    reg.register_block(drop_block(":test:drop_1_1", 0, {drop("test:a", 1), drop("test:b", 1)}));
    engine::NodeDef nothing = block(":test:drop_nothing", "Nothing");
    nothing.drop = engine::Drop(std::string());
    reg.register_block(nothing);
  });
}

class ItemHelpPage : public ::testing::Test {
 protected:
  static testing::SurvivalWorldOptions options() {
    testing::SurvivalWorldOptions o;
    o.insert_before = "vkr_autogroup";
    o.inserted = {standins()};
    return o;
  }
  // A fatal failure here keeps the test body from running, so the tests can use `w.game().doc`
  // without checking it.
  void SetUp() override { ASSERT_TRUE(w.ok()) << w.server().start_error(); }
  DocItems& items() { return *w.game().doc->sub.items; }
  // Builds by hand what an entry would hand its page builder, with `image` left empty. The check
  // on `def` doesn't stop the test, hence the guard before the fields are read.
  DocItemsEntryData data(const std::string& name) {
    DocItemsEntryData d;
    d.def = w.server().registry().item(name);
    EXPECT_TRUE(d.def) << name;
    d.itemstring = name;
    if (d.def) {
      d.longdesc = doc_items::kLongdesc.get(*d.def);
      d.usagehelp = doc_items::kUsagehelp.get(*d.def);
    }
    return d;
  }
  // `cid` alone picks the body and the wording, whatever kind the item is: a craft item asked for
  // under "nodes" is described as a block. Craft items have no body, only header and footer.
  std::string page(const std::string& name, const std::string& cid,
                   const std::string& player = "ana") {
    DocItemsEntryData d = data(name);
    std::string body = cid == "nodes"   ? items().block_body(d)
                       : cid == "tools" ? items().tool_body(d)
                                        : "";
    return items().factoids_header(d, cid) + body + items().factoids_footer(d, player, cid);
  }
  std::string block_text(const std::string& name) { return items().block_body(data(name)); }

  testing::SurvivalWorld w{options()};
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(ItemHelpPage, CraftItemAndHandHeaders) {
  w.join("ana");
  w.join("bob");
  engine::Commands& c = w.server().commands();
  c.grant("ana", {"give"});
  // Both privileges are taken away so that neither can bring up the itemstring line, which ana
  // gets through `give`.
  c.revoke("bob", {"give", "debug"});
  EXPECT_EQ(page("test:craft", "craftitems", "ana"),
            "Maximum stack size: 64\nRange: Hand (4)\n\nItemstring: \"test:craft\"");
  EXPECT_EQ(page("test:craft", "craftitems", "bob"), "Maximum stack size: 64\nRange: Hand (4)\n\n");

  // The hand states its own range as a plain 4, while an item without a range of its own quotes it
  // as "Hand (4)".
  const std::string hand = items().factoids_header(data(""), "tools");
  EXPECT_FALSE(has(hand, "Maximum stack size"));
  EXPECT_TRUE(has(hand, "Range: 4\n"));
}

// The tool-profile lines, which the game itself switches off: a world of the help alone.
TEST(ItemHelpToolProfile, Lines) {
  testing::SurvivalWorld w{testing::up_to("doc_items")};
  ASSERT_TRUE(w.ok());
  DocItems& items = *w.game().doc->sub.items;
  struct Case {
    int max_level;
    double time;
    int uses;
    std::vector<std::string> lines;
  };
  // Uses triple for each level below the highest: 20 at level 2 gives 60 at level 1 and 180 at
  // level 0. With 10000 uses, level 1 still shows 30000, but the 90000 of level 0 is shown as
  // "Unlimited". Zero uses leave out the durability section. A highest level of 2 also turns the
  // time into a range, from 1.5 s to the profile's 3.0 s.
  const Case cases[] = {
      {0, 1.0, 0, {"• handy_dig, rating 1: 1.0 s\n"}},
      {2, 3.0, 0, {"• handy_dig, rating 1: 1.5 s - 3.0 s\n"}},
      {2,
       3.0,
       20,
       {"• handy_dig, level 0: 180 uses\n", "• handy_dig, level 1: 60 uses\n",
        "• handy_dig, level 2: 20 uses\n"}},
      {2, 3.0, 10000, {"• handy_dig, level 0: Unlimited\n", "• handy_dig, level 1: 30000 uses\n"}},
  };
  for (const Case& c : cases) {
    // Gives each case a distinct number in the failure output, such as 200020 for level 2 with 20
    // uses.
    SCOPED_TRACE(c.max_level * 100000 + c.uses);
    engine::ToolProfile tool;
    tool.dig["handy_dig"] = {{{1, c.time}}, c.uses, c.max_level};
    const std::string text = items.factoid_toolcaps(&tool, true);
    for (const std::string& line : c.lines) EXPECT_TRUE(has(text, line)) << text;
    EXPECT_EQ(has(text, "Mining durability:"), c.uses > 0);
  }
}

TEST_F(ItemHelpPage, DurabilityFuelAndGroups) {
  const std::string bow = page("test:bow", "tools");
  EXPECT_TRUE(has(bow, "Durability: 385 uses\n"));
  EXPECT_FALSE(has(bow, "Mining durability:"));

  EXPECT_TRUE(has(page("test:fuel1", "craftitems"),
                  "This item can serve as a smelting fuel with a burning time of 1 second.\n"));
  const std::string self = page("test:fuel_self", "craftitems");
  EXPECT_TRUE(has(self, "burning time of 20 seconds.\n"));
  EXPECT_FALSE(has(self, "Using it as fuel"));
  EXPECT_TRUE(has(page("test:fuel_bucket", "craftitems"),
                  "burning time of 40 seconds. Using it as fuel turns it into: Craft thing.\n"));

  // Only notable groups are listed, so `other` on `test:one_group` stays out and the sentence is
  // in the singular. The groups must be added before the pages are built.
  items().add_notable_groups({"g1", "g2"});
  EXPECT_TRUE(has(page("test:one_group", "craftitems"), "This item belongs to the g1 group.\n"));
  EXPECT_TRUE(
      has(page("test:two_groups", "nodes"), "This block belongs to these groups: g1, g2.\n"));
}

TEST_F(ItemHelpPage, DropChances) {
  struct Case {
    const char* block;
    const char* sentence;
  };
  // With at most one drop, an entry gets what the earlier ones leave over. In `test:drop_8_1`
  // Thing A has 1/8 = 12.5%, shown as 12%, and Thing B the remaining 87.5%, shown as 88%; the
  // likelier one is listed first. In `test:drop_1_5` the certain Thing A leaves nothing for Thing
  // B, which is dropped from the sentence. Without a limit both entries of `test:drop_1_1` reach
  // 100%. One in 300 is about 0.33%, which is shown as "<0.5%".
  const Case cases[] = {
      {"vkr_core:gravel",
       "This block will randomly drop one of the following when mined: Gravel (ca. 90%), Flint "
       "(10%).\n"},
      {"test:drop_8_1",
       "This block will randomly drop one of the following when mined: Thing B (ca. 88%), Thing A "
       "(ca. 12%).\n"},
      {"test:drop_grass", "This block will drop the following when mined: Thing A (ca. 12%).\n"},
      {"test:drop_300", "This block will drop the following items when mined: Thing A (<0.5%).\n"},
      {"test:drop_1_5",
       "This block will randomly drop one of the following when mined: Thing A (100%).\n"},
      {"test:drop_1_1",
       "This block will drop the following items when mined: Thing A (100%), Thing B (100%).\n"},
      {"test:drop_nothing", "This block won't drop anything when mined.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const engine::NodeDef* def = w.server().registry().block(c.block);
    ASSERT_TRUE(def);
    EXPECT_EQ(items().factoid_drops(c.block, *def), c.sentence);
  }
  // A block that drops itself says nothing about drops.
  EXPECT_EQ(items().factoid_drops("test:quiet", *w.server().registry().block("test:quiet")), "");
}

TEST_F(ItemHelpPage, BlockProperties) {
  struct Case {
    const char* block;
    std::vector<std::string> shown, absent;
  };
  // `absent` guards against sentences that must not appear: air is spared the silence remark, and
  // a block that only carries light mentions no light level.
  const Case cases[] = {
      {"test:quiet", {"This block is completely silent when walked on, mined or built.\n"}, {}},
      {"vkr_core:stone", {"Collidable: Yes\n", "Pointable: Yes\n"}, {"silent"}},
      {"air", {}, {"Building this block is completely silent."}},
      {"test:still", {"This block is a liquid with these properties:\n", "• No flowing\n"}, {}},
      {"vkr_core:lava_source", {"• Flowing range: 3\n"}, {}},
      {"vkr_core:water_source", {"• Flowing range: 7\n"}, {}},
      {"test:web", {"Pointable: No\n"}, {"liquid with these properties"}},
      {"test:fall100", {"This block negates all fall damage.\n"}, {}},
      {"test:fall50", {"The fall damage on this block is reduced by 50%.\n"}, {}},
      {"test:bouncy", {"This block will make you bounce off with an elasticity of 80%.\n"}, {}},
      {"test:light14", {"This block is a light source with a light level of 14.\n"}, {}},
      {"test:light3", {"This block glows faintly with a light level of 3.\n"}, {}},
      {"test:light0",
       {"This block allows light to propagate with a small loss of brightness.\n"},
       {"light level"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const std::string text = block_text(c.block);
    for (const std::string& s : c.shown) EXPECT_TRUE(has(text, s)) << text;
    for (const std::string& s : c.absent) EXPECT_FALSE(has(text, s)) << text;
  }
}

TEST_F(ItemHelpPage, RegisteredFactoids) {
  // The text is captured by value because the generator is kept by `DocItems` and runs later,
  // whenever a page is built.
  const auto gen = [](std::string text) {
    return [text](const std::string&, const engine::ItemDef&) { return text; };
  };
  EXPECT_EQ(items().register_factoid(std::string("nodes"), "misc", gen("")), true);
  EXPECT_EQ(items().register_factoid(std::string("tools"), "misc", gen("")), true);
  // An unknown category registers nothing, so "Never" must not turn up on the pages below.
  EXPECT_EQ(items().register_factoid(std::string("other"), "misc", gen("Never")), std::nullopt);
  const std::string before = page("test:craft", "craftitems");
  EXPECT_EQ(items().register_factoid(std::string("craftitems"), "misc", gen("")), true);
  EXPECT_EQ(page("test:craft", "craftitems"), before);  // an empty text leaves no line

  // false is no failure here: it reports that the factoid went to all three categories.
  EXPECT_EQ(items().register_factoid(std::nullopt, "misc", gen("Everywhere")), false);
  for (const char* cid : {"nodes", "tools", "craftitems"}) {
    // The comparison goes through `std::string` because two `const char*` would compare addresses.
    // The tools page gets the bow, an item with a tool profile.
    const std::string text = page(cid == std::string("tools") ? "test:bow" : "test:craft", cid);
    EXPECT_TRUE(has(text, "Everywhere\n")) << cid;
    EXPECT_FALSE(has(text, "Never"));
  }
}

TEST_F(ItemHelpPage, SharedTextsReachTheBlockPackages) {
  const DocItems::Temp& t = items().temp;
  EXPECT_EQ(t.build, "This block is a building block for creating various buildings.");
  EXPECT_EQ(t.craftitem, "This item is primarily used for crafting other items.");
  for (const std::string* text : {&t.deco, &t.eat, &t.eat_bad, &t.rotate_node})
    EXPECT_FALSE(text->empty());
  // The block definitions hold the shared text itself, so it has to be filled in before those
  // blocks are registered; the order checks below cover that.
  for (const char* name : {"vkr_core:cobble", "vkr_core:wood"})
    EXPECT_EQ(doc_items::kLongdesc.get(*w.server().registry().item(name)), t.build) << name;
  const std::vector<engine::PackageSpec> order = w.game().packages();
  auto at = [&](const std::string& name) {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i].name == name) return i;
    // A name that isn't in the list gets an index past every real one.
    return order.size();
  };
  EXPECT_LT(at("doc"), at("doc_items"));
  EXPECT_LT(at("doc_items"), at("vkr_core"));
}

}  // namespace
}  // namespace survival
