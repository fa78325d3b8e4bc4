// The stair and slab sets as the game registers them: names, groups, texts, help, recipes,
// fuels, older names and the registration's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_stairs/vkr_stairs.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// Checks the stairs package from the outside, on a started game world: block definitions, help
// entries, older names and crafting results. The `Stairs` fixture starts a new world for each of
// its tests and looks definitions up by name, while `every_set` lists the expected sets, so that
// the first test can hold each of them to the same rules. The later fixture tests look at picked
// examples. The last two tests have no fixture: `registering` adds a small package that calls
// VkrStairs during the load, and the tests then read the log, the registry or the start error.
constexpr const char* kColours[] = {"white", "grey", "silver", "black",     "red",    "yellow",
                                    "green", "cyan", "blue",   "magenta",   "orange", "purple",
                                    "brown", "pink", "lime",   "light_blue"};

struct SetRow {
  std::string subname;
  // The package expected as the blocks' origin. It isn't the name prefix: sets from `vkrx_stairs`
  // are also named `vkr_stairs:...`.
  std::string package;
  bool has_stair = true;
};

// Written out by hand rather than read from the registration tables, so a set that goes missing
// there is noticed here.
std::vector<SetRow> every_set() {
  std::vector<SetRow> rows;
  for (const char* sub : {"stone_rough",      "andesite",         "granite",
                          "diorite",          "cobble",           "mossycobble",
                          "brick_block",      "sandstonesmooth2", "redsandstonesmooth2",
                          "quartz_smooth",    "end_bricks",       "prismarine",
                          "prismarine_brick", "prismarine_dark",  "wood",
                          "junglewood",       "acaciawood",       "sprucewood",
                          "birchwood",        "darkwood",         "sandstone",
                          "redsandstone",     "stonebrick",       "quartzblock",
                          "nether_brick",     "red_nether_brick", "purpur_block",
                          "andesite_smooth",  "granite_smooth",   "diorite_smooth",
                          "stonebrickmossy"})
    rows.push_back({sub, "vkr_stairs"});
  // The one set without a stair: `vkr_stairs:stair_stone` must not exist.
  rows.push_back({"stone", "vkr_stairs", false});
  for (const char* sub :
       {"tree_bark", "acaciatree_bark", "sprucetree_bark", "birchtree_bark", "jungletree_bark",
        "darktree_bark", "lapisblock", "goldblock", "ironblock", "stonebrickcracked"})
    rows.push_back({sub, "vkrx_stairs"});
  // One set per colour, such as "concrete_light_blue", which makes sixteen.
  for (const char* colour : kColours)
    rows.push_back({std::string("concrete_") + colour, "vkrx_stairs"});
  return rows;
}

class Stairs : public ::testing::Test {
 protected:
  Stairs() : w(testing::with_standins()) {}
  // The start is checked here and not in the constructor because a fatal assertion needs a
  // function that returns void. When it fails, the test body doesn't run.
  void SetUp() override { ASSERT_TRUE(w.ok()) << w.server().start_error(); }
  const engine::Registry& reg() { return w.server().registry(); }
  // An unknown name fails the test but still yields an empty definition, so the caller's checks go
  // on without following a null pointer. The empty one is static because a reference to it is
  // returned.
  const engine::NodeDef& def(const std::string& name) {
    const engine::NodeDef* d = reg().block(name);
    EXPECT_TRUE(d) << name;
    static const engine::NodeDef none;
    return d ? *d : none;
  }
  testing::SurvivalWorld w;
};

TEST_F(Stairs, EverySetHasItsBlocksWithTheirOwnHalfBlockGroups) {
  const std::vector<SetRow> sets = every_set();
  // 31 sets with stairs and the stone slab from `vkr_stairs`, then 10 bark and block sets and 16
  // concrete ones from `vkrx_stairs`: 31 + 1 + 10 + 16 = 58. A row lost from the list would
  // otherwise go unnoticed.
  ASSERT_EQ(sets.size(), 58u);
  for (const SetRow& set : sets) {
    SCOPED_TRACE(set.subname);
    const std::string slab = "vkr_stairs:slab_" + set.subname;
    const engine::NodeDef& lower = def(slab);
    const engine::NodeDef& upper = def(slab + "_top");
    const engine::NodeDef& full = def(slab + "_double");
    EXPECT_EQ(lower.origin_package, set.package);
    EXPECT_EQ(upper.description, "Upper " + lower.description);
    // Half blocks must not count as solid or opaque, even when the block they're made from does.
    // The double slab below is the reverse: a full block that is solid and opaque and no longer in
    // the group `slab`.
    for (const engine::NodeDef* half : {&lower, &upper}) {
      EXPECT_EQ(half->group("slab"), 1) << half->name;
      EXPECT_EQ(half->group("stair"), 0) << half->name;
      EXPECT_EQ(half->group("solid"), 0) << half->name;
      EXPECT_EQ(half->group("opaque"), 0) << half->name;
    }
    // `slab_top` is what tells the upper half from the lower one, since both are in `slab`.
    EXPECT_EQ(lower.group("slab_top"), 0);
    EXPECT_EQ(upper.group("slab_top"), 1);
    EXPECT_EQ(full.group("slab"), 0);
    EXPECT_EQ(full.group("slab_top"), 0);
    EXPECT_EQ(full.group("double_slab"), 1);
    EXPECT_EQ(full.group("solid"), 1);
    EXPECT_EQ(full.group("opaque"), 1);
    const std::string stair = "vkr_stairs:stair_" + set.subname;
    // Leaves before the stair and corner checks, which would fail for a set that has slabs only.
    if (!set.has_stair) {
      EXPECT_FALSE(reg().item(stair));
      continue;
    }
    // The corner forms count as stairs too, so all three names get the same checks.
    for (const std::string& name : {stair, stair + "_inner", stair + "_outer"}) {
      const engine::NodeDef& d = def(name);
      EXPECT_EQ(d.origin_package, set.package) << name;
      EXPECT_EQ(d.group("stair"), 1) << name;
      EXPECT_EQ(d.group("slab"), 0) << name;
      EXPECT_EQ(d.group("solid"), 0) << name;
      EXPECT_EQ(d.group("opaque"), 0) << name;
    }
    // Corner forms drop the plain stair, carry its groups and open its help entry.
    for (const std::string& name : {stair + "_inner", stair + "_outer"}) {
      const engine::NodeDef& corner = def(name);
      // (The digging-time pass numbers each block's generated dig groups apart.)
      for (const auto& [group, rating] : def(stair).groups) {
        // These ratings may differ between a stair and its corners without any fault in the set.
        if (group.find("_dig") != std::string::npos) continue;
        // Compares in one direction: each group of the stair must be on the corner with the same
        // rating, but the corner may have more, as it's also hidden from the creative inventory.
        EXPECT_EQ(corner.group(group), rating) << name << " " << group;
      }
      // The whole list is compared, so a second drop fails as well as a missing one.
      EXPECT_EQ(w.server().interact().drops_for(engine::Node{name, 0, 0}, ""),
                std::vector<std::string>{stair});
      const std::optional<Doc::EntryIds> entry = w.game().doc->resolve("nodes", name);
      // Needed beside the next check, because two absent entries would compare equal.
      EXPECT_TRUE(entry) << name;
      EXPECT_EQ(entry, w.game().doc->resolve("nodes", stair)) << name;
    }
  }
  // The sets' groups never reach their source blocks.
  for (const char* source : {"vkr_core:cobble", "vkr_core:wood", "vkr_ocean:prismarine"})
    for (const char* group : {"stair", "slab", "slab_top", "double_slab"})
      EXPECT_EQ(reg().group_rating(source, group), 0) << source << " " << group;
}

// Picks texts that don't follow from the subname: "silver" reads Light Grey, "stone" is the
// polished slab and "stone_rough" the plain one. The gold stairs are worded "Stairs of Gold", not
// "Gold Stairs".
TEST_F(Stairs, DescriptionsOfTheSets) {
  struct Case {
    const char* name;
    const char* description;
  } cases[] = {
      {"vkr_stairs:stair_concrete_silver", "Light Grey Concrete Stairs"},
      {"vkr_stairs:slab_concrete_light_blue_double", "Double Light Blue Concrete Slab"},
      {"vkr_stairs:slab_stone", "Polished Stone Slab"},
      {"vkr_stairs:slab_stone_double", "Double Polished Stone Slab"},
      {"vkr_stairs:slab_stone_rough", "Stone Slab"},
      {"vkr_stairs:stair_stone_rough", "Stone Stairs"},
      {"vkr_stairs:slab_stone_rough_top", "Upper Stone Slab"},
      {"vkr_stairs:stair_wood", "Oak Wood Stairs"},
      {"vkr_stairs:slab_darkwood_double", "Double Dark Oak Wood Slab"},
      {"vkr_stairs:stair_darktree_bark", "Dark Oak Bark Stairs"},
      {"vkr_stairs:stair_goldblock", "Stairs of Gold"},
      {"vkr_stairs:stair_stonebrick", "Stone Bricks Stairs"},
  };
  for (const Case& c : cases) EXPECT_EQ(def(c.name).description, c.description) << c.name;
}

TEST_F(Stairs, TheConcreteSetsShareTheYellowSetsHelpEntries) {
  Doc& doc = *w.game().doc;
  struct Case {
    const char* yellow;
    const char* entry_name;
  } cases[] = {{"vkr_stairs:stair_concrete_yellow", "Concrete Stairs"},
               {"vkr_stairs:slab_concrete_yellow", "Concrete Slab"},
               {"vkr_stairs:slab_concrete_yellow_double", "Double Concrete Slab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yellow);
    // Fatal, because the next line follows the pointer to the entry's definition.
    ASSERT_TRUE(doc.entry_exists("nodes", c.yellow));
    EXPECT_EQ(doc.get_entry_definition("nodes", c.yellow)->name, c.entry_name);
    std::string yellow = c.yellow;
    for (const char* colour : {"red", "light_blue", "white"}) {
      std::string other = yellow;
      // Swaps the six letters of "yellow" for the colour: `slab_concrete_yellow_double` with
      // "light_blue" becomes `slab_concrete_light_blue_double`. Each name in the cases must
      // contain "yellow", or `replace` would throw.
      other.replace(other.find("yellow"), 6, colour);
      // A block's own entry would win over the alias: it lands on the yellow one.
      EXPECT_EQ(doc.resolve("nodes", other), (Doc::EntryIds{"nodes", c.yellow})) << other;
    }
  }
  // An upper slab opens its lower slab's entry.
  EXPECT_EQ(doc.resolve("nodes", "vkr_stairs:slab_cobble_top"),
            (Doc::EntryIds{"nodes", "vkr_stairs:slab_cobble"}));
}

TEST_F(Stairs, OlderNamesResolve) {
  // The stone slab is checked apart from the loop below, which also expects a stair of each
  // material.
  EXPECT_EQ(reg().resolve_alias("stairs:slab_stone"), "vkr_stairs:slab_stone");
  EXPECT_EQ(reg().resolve_alias("stairs:slab_stone_double"), "vkr_stairs:slab_stone_double");
  // Fourteen materials with four forms each make 56 older names. Only the prefix changes, from
  // `stairs:` to `vkr_stairs:`.
  for (const char* mat : {"wood", "junglewood", "sprucewood", "acaciawood", "birchwood", "darkwood",
                          "cobble", "brick_block", "sandstone", "redsandstone", "stonebrick",
                          "quartzblock", "purpur_block", "nether_brick"}) {
    const std::string m = mat;
    for (const std::string& item :
         {"slab_" + m, "stair_" + m, "stair_" + m + "_inner", "stair_" + m + "_outer"}) {
      EXPECT_EQ(reg().resolve_alias("stairs:" + item), "vkr_stairs:" + item);
      // The check above compares names only; this one shows that the new name belongs to a
      // registered item.
      EXPECT_TRUE(reg().item("vkr_stairs:" + item)) << item;
    }
  }
}

TEST_F(Stairs, RecipesAndFuels) {
  // `sand` is an item of another name than the set: the sandstone slab's recipe asks for the group
  // `normal_sandstone`, so smooth sandstone must work as well.
  const std::string p = "vkr_core:wood", ss = "vkr_stairs:slab_sandstone",
                    q = "vkr_stairs:slab_quartzblock", sand = "vkr_core:sandstonesmooth";
  struct Case {
    const char* name;
    // Row by row from the top left, with "" for an empty cell. The first case thus has one, two
    // and three planks in its rows, six in all, and gives four stairs.
    std::vector<std::string> grid;  // 3 by 3
    // In the form of `to_string`: a count of one is left out, so two sandstone slabs give a bare
    // name while two quartz slabs give a name and 2. An empty string means that nothing may be
    // crafted, as with slabs side by side.
    std::string result;
  } cases[] = {
      {"planks in a staircase", {p, "", "", p, p, "", p, p, p}, "vkr_stairs:stair_wood 4"},
      {"planks in the mirrored staircase",
       {"", "", p, "", p, p, p, p, p},
       "vkr_stairs:stair_wood 4"},
      {"three planks in a row", {"", "", "", "", "", "", p, p, p}, "vkr_stairs:slab_wood 6"},
      {"any normal sandstone",
       {sand, sand, sand, "", "", "", "", "", ""},
       "vkr_stairs:slab_sandstone 6"},
      {"two sandstone slabs in a column",
       {ss, "", "", ss, "", "", "", "", ""},
       "vkr_core:sandstonecarved"},
      {"two sandstone slabs side by side", {ss, ss, "", "", "", "", "", "", ""}, ""},
      {"two quartz slabs in a column",
       {"", q, "", "", q, "", "", "", ""},
       "vkr_nether:quartz_chiseled 2"},
      {"cobble stairs",
       {"vkr_core:cobble", "", "", "vkr_core:cobble", "vkr_core:cobble", "", "vkr_core:cobble",
        "vkr_core:cobble", "vkr_core:cobble"},
       "vkr_stairs:stair_cobble 4"},
  };
  engine::Crafting& crafting = w.server().crafting();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<engine::ItemStack> grid;
    for (const std::string& cell : c.grid) grid.push_back(engine::ItemStack(cell));
    EXPECT_EQ(crafting.craft_result(engine::CraftMethod::Normal, 3, grid).first.item.to_string(),
              c.result);
  }
  // A time of 0 means that the item doesn't burn, as for cobblestone stairs; the wooden stair
  // burns for 15 and the wooden slab for 8.
  struct Fuel {
    const char* item;
    double time;
  } fuels[] = {{"vkr_stairs:stair_junglewood", 15},
               {"vkr_stairs:slab_birchwood", 8},
               {"vkr_stairs:stair_cobble", 0}};
  for (const Fuel& f : fuels)
    EXPECT_EQ(
        crafting.craft_result(engine::CraftMethod::Fuel, 1, {engine::ItemStack(f.item)}).first.time,
        f.time)
        << f.item;
}

// A test package that registers through the stairs interface.
testing::SurvivalWorldOptions registering(std::function<void(VkrStairs&)> fn) {
  testing::SurvivalWorldOptions o = testing::with_standins();
  // The callback follows `game.vkr_stairs`, so the stairs package has to load before this one.
  // `fn` is captured by value because the options outlive this call.
  o.game_packages.push_back({"test_stairs", [fn](Game& game) { fn(*game.vkr_stairs); }});
  return o;
}

TEST(StairRegistration, ASlabWithoutADoubleDescriptionGetsOneAndAWarning) {
  testing::SurvivalWorld w(registering([](VkrStairs& stairs) {
    // Groups, images, sounds and hardness are all left out, so they have to come from the glass
    // block; the double description is left out by its default.
    stairs.register_slab("test_glass", "vkr_core:glass", std::nullopt, {}, "Glass Slab",
                         std::nullopt, std::nullopt);
  }));
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  EXPECT_TRUE(w.server().log().contains(
      "[stairs] No explicit description for double slab 'vkr_stairs:slab_test_glass_double' "
      "added. Using auto-generated description.",
      engine::LogLevel::Warning));
  const engine::Registry& reg = w.server().registry();
  // The made-up text is "Double " before the slab's own: "Glass Slab" becomes "Double Glass Slab".
  EXPECT_EQ(reg.block("vkr_stairs:slab_test_glass_double")->description, "Double Glass Slab");
  // Without groups the slab takes the recipe item's, and the looks come from it too.
  const engine::NodeDef* glass = reg.block("vkr_core:glass");
  const engine::NodeDef* slab = reg.block("vkr_stairs:slab_test_glass");
  EXPECT_EQ(slab->tiles, glass->tiles);
  for (const auto& [group, rating] : glass->groups) {
    // Slabs drop `solid` and `opaque` whatever the source has, and the dig groups are numbered for
    // each block apart, so these can't be compared.
    if (group == "solid" || group == "opaque" || group.find("_dig") != std::string::npos) continue;
    EXPECT_EQ(slab->group(group), rating) << group;
  }
}

// Each case leaves out one thing and supplies the rest, so the start can fail for that reason
// alone.
TEST(StairRegistration, IncompleteRegistrationsStopTheStart) {
  struct Case {
    const char* name;
    std::function<void(VkrStairs&)> fn;
    const char* error;
  } cases[] = {
      {"a stair without groups",
       [](VkrStairs& st) {
         // Images, sounds and hardness may be absent here, since stone supplies them. Groups are
         // never taken over for a stair, though a slab takes them.
         st.register_stair("t1", "vkr_core:stone", std::nullopt, {}, "T", std::nullopt,
                           std::nullopt);
       },
       "no groups"},
      {"a group recipe item without tiles",
       [](VkrStairs& st) {
         // Groups, sounds and hardness are given, so the images are the only thing missing; a
         // group has no tiles to lend.
         st.register_stair("t2", "group:wood", engine::Groups{{"axey", 1}}, {}, "T",
                           engine::Sounds{}, 1.0);
       },
       "no images"},
      {"an unregistered source block",
       [](VkrStairs& st) {
         st.register_stair_and_slab_simple("t3", "vkr_core:no_such_block", "T", "T", "T");
       },
       "vkr_core:no_such_block"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, because the registration under test runs while the world starts.
    testing::SurvivalWorld w(registering(c.fn));
    EXPECT_FALSE(w.ok());
    // Looks for a fragment only, so the rest of the message may be reworded.
    EXPECT_NE(w.server().start_error().find(c.error), std::string::npos)
        << w.server().start_error();
  }
}

}  // namespace
}  // namespace survival
