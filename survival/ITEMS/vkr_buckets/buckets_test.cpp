/*
 * Uses buckets by hand and through the dispenser hooks in a running survival world, and checks the
 * blocks, stacks, sounds and help entries that result. The fixture joins one player and builds a
 * second stone floor in the Nether, so the same use can be tried in both dimensions. Most tests go
 * through use_on, which places the player, fills the hand, clicks a block's top face and returns
 * what the hand then holds. The map keeps its changes within a test, so separate steps use
 * separate cells or set the block anew.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/ground_scene.h"

namespace survival {
namespace {

constexpr const char* kCauldron = "vkr_cauldrons:cauldron";
constexpr const char* kCauldron1 = "vkr_cauldrons:cauldron_1";
constexpr const char* kCauldron3 = "vkr_cauldrons:cauldron_3";
constexpr const char* kCauldron1r = "vkr_cauldrons:cauldron_1r";
constexpr const char* kCauldron3r = "vkr_cauldrons:cauldron_3r";
constexpr const char* kNetherLava = "vkr_nether:nether_lava_source";

// The cauldrons and the Nether lava until their packages are in the game.
engine::PackageSpec bucket_standins() {
  return engine::testing::test_package("test_buckets", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    // Names that are already registered are left alone, so a package that brings its own cauldrons
    // keeps them.
    for (const char* name : {kCauldron, kCauldron1, kCauldron3, kCauldron1r, kCauldron3r})
      if (!reg.item(name))
        reg.register_block(engine::testing::test_block(std::string(":") + name, {{"cauldron", 1}}));
    if (!reg.item(kNetherLava)) {
      engine::NodeDef lava = *reg.block(kLavaSource);
      // The copied definition gets custom fields of its own, so that nothing written to them can
      // reach the ordinary lava.
      lava.custom = lava.custom.deep_copy();
      lava.name = std::string(":") + kNetherLava;
      // This range later shows up as the state byte of a placed source, which tells it from
      // ordinary lava with its 3.
      lava.liquid.range = 7;
      lava.liquid.source = kNetherLava;
      reg.register_block(lava);
    }
  });
}

class Buckets : public ::testing::Test {
 protected:
  explicit Buckets(std::map<std::string, std::string> settings = {})
      : w([&] {
          // The lambda runs at once, because the world takes its finished options in its
          // constructor and the extra package has to be in them by then.
          testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
          o.inserted.push_back(bucket_standins());
          return o;
        }()) {}
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
    // Fifty above the lower edge of the Nether. The room is cleared first and the floor laid after
    // it, so nether_y is the floor itself and nether_y + 1 the first free cell.
    nether_y = w.game().vkr_vars->mg_nether_min + 50;
    testing::clear_scene(w, {0, nether_y, 0}, 8);
    testing::fill(w, {-8, nether_y, -8}, {8, nether_y, 8}, "vkr_core:stone");
  }
  engine::Map& map() { return w.server().map(); }
  engine::Node node(engine::v3i pos) { return map().get_block(pos); }
  // Uses the wielded stack on the block's top face.
  // The player stands two cells from the block (on the side of smaller z) to reach it.
  void stand_by(engine::v3i block) { p->set_pos(engine::v3f(block) + engine::v3f{0, 0.5, -2}); }
  // The returned stack is what the click left in the hand. Items that went into other slots or
  // onto the ground have to be looked for separately.
  engine::ItemStack use_on(engine::v3i block, const engine::ItemStack& stack) {
    stand_by(block);
    testing::wield(*p, stack);
    w.server().interact().secondary(
        *p, engine::PointedThing::node(block, block + engine::v3i{0, 1, 0}));
    return p->wielded();
  }
  // Searches the whole log for an exact name, gain and position, so it tells that the sound came
  // at some point in the test and not which use made it.
  bool heard(const std::string& name, double gain, engine::v3i pos) {
    for (const engine::SoundEvent& e : w.server().screens().sound_log().items())
      if (e.spec.name == name && e.spec.gain == gain && e.pos == engine::v3f(pos)) return true;
    return false;
  }
  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
  int nether_y = 0;
};

// Each use ends with a full cauldron of the bucket's own water, whatever the level or kind before:
// river water at level one becomes plain water at level three. A full cauldron still empties the
// bucket, and the Nether makes no difference.
TEST_F(Buckets, WaterBucketsFillAnyCauldronAlsoInTheNether) {
  struct Case {
    const char* bucket;
    const char* before;
    bool nether;
    const char* after;
  };
  const Case cases[] = {
      {kBucketWater, kCauldron, false, kCauldron3},
      {kBucketWater, kCauldron1r, false, kCauldron3},
      {kBucketWater, kCauldron3, false, kCauldron3},
      {kBucketWater, kCauldron, true, kCauldron3},
      {kBucketRiverWater, kCauldron1, false, kCauldron3r},
      {kBucketRiverWater, kCauldron3, true, kCauldron3r},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bucket) + " on " + c.before + (c.nether ? " in the Nether" : ""));
    // The cauldron stands on the floor, which is at height 0 in the overworld and at nether_y in
    // the Nether.
    const engine::v3i pos{2, c.nether ? nether_y + 1 : 1, 0};
    map().set_block(pos, engine::Node{c.before, 0, 0});
    const engine::ItemStack left = use_on(pos, engine::ItemStack(c.bucket));
    EXPECT_EQ(node(pos).name, c.after);
    EXPECT_EQ(left.to_string(), kBucketEmpty);
    // Air above the cauldron shows that the water was not poured on top of it as well.
    EXPECT_EQ(node(pos + engine::v3i{0, 1, 0}).name, "air");
    EXPECT_TRUE(heard("vkr_sounds_place_node_water", 1.0, pos));
  }
}

// A water bucket used by hand in the Nether is emptied although no water appears. Lava is placed
// there under another name than in the overworld.
TEST_F(Buckets, WaterEvaporatesInTheNetherAndLavaBecomesNetherLava) {
  const engine::v3i ground{0, nether_y, 3};
  const engine::ItemStack left = use_on(ground, engine::ItemStack(kBucketWater));
  EXPECT_EQ(left.to_string(), kBucketEmpty);
  EXPECT_EQ(node(ground + engine::v3i{0, 1, 0}).name, "air");
  bool evaporated = false;
  // The loop is written out because heard does not compare the distance. The sound sits at the
  // clicked block and not in the cell above it.
  for (const engine::SoundEvent& e : w.server().screens().sound_log().items())
    if (e.spec.name == "fire_extinguish_flame" && e.spec.gain == 0.25 && e.distance == 16 &&
        e.pos == engine::v3f(ground))
      evaporated = true;
  EXPECT_TRUE(evaporated);

  struct Case {
    engine::v3i ground;
    const char* placed;
    uint8_t state;
  };
  // The state byte is the placed block's liquid range, 7 in the Nether and 3 in the overworld.
  const Case cases[] = {{{0, nether_y, -3}, kNetherLava, 7}, {{0, 0, -3}, kLavaSource, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placed);
    EXPECT_EQ(use_on(c.ground, engine::ItemStack(kBucketLava)).to_string(), kBucketEmpty);
    const engine::Node placed = node(c.ground + engine::v3i{0, 1, 0});
    EXPECT_EQ(placed.name, c.placed);
    EXPECT_EQ(placed.state, c.state);
  }
}

TEST_F(Buckets, PlacedSourcesCarryTheirRangeAndTakenBucketsTheStateByte) {
  const engine::v3i ground{3, 0, 3};
  use_on(ground, engine::ItemStack(kBucketWater));
  const engine::v3i water = ground + engine::v3i{0, 1, 0};
  // The light value is copied from the block under test, so only the name and the state byte are
  // really compared.
  ASSERT_EQ(node(water), (engine::Node{kWaterSource, node(water).light, 7}));
  // River water: range 2.
  use_on({-3, 0, 3}, engine::ItemStack(kBucketRiverWater));
  EXPECT_EQ(node({-3, 1, 3}).state, 2);
  // Taking back: the legacy text holds the state byte.
  const engine::ItemStack taken = use_on(water, engine::ItemStack(kBucketEmpty));
  EXPECT_EQ(taken.get_name(), kBucketWater);
  EXPECT_EQ(taken.meta().get_legacy_text(), "7");
  EXPECT_EQ(node(water).name, "air");
  // A source with another state byte gives a bucket that does not stack with it.
  map().set_block(water, engine::Node{kWaterSource, 0, 3});
  const engine::ItemStack other = use_on(water, engine::ItemStack(kBucketEmpty));
  EXPECT_EQ(other.meta().get_legacy_text(), "3");
  EXPECT_FALSE(taken.item_can_stack(other));
  // Two buckets from a full cauldron stack.
  std::vector<engine::ItemStack> from_cauldron;
  for (int i = 0; i < 2; ++i) {
    map().set_block({5, 1, 5}, engine::Node{kCauldron3, 0, 0});
    from_cauldron.push_back(use_on({5, 1, 5}, engine::ItemStack(kBucketEmpty)));
    EXPECT_EQ(node({5, 1, 5}).name, kCauldron);
  }
  // A bare item name means that the bucket has no metadata, which is why the two can stack.
  EXPECT_EQ(from_cauldron[0].to_string(), kBucketWater);
  EXPECT_TRUE(from_cauldron[0].item_can_stack(from_cauldron[1]));
  // A cauldron with one level is not touched.
  map().set_block({5, 1, 5}, engine::Node{kCauldron1, 0, 0});
  // Just a full cauldron can be emptied, so neither the bucket nor the block changes here.
  EXPECT_EQ(use_on({5, 1, 5}, engine::ItemStack(kBucketEmpty)).to_string(), kBucketEmpty);
  EXPECT_EQ(node({5, 1, 5}).name, kCauldron1);
}

// With several buckets in hand, the one that was used can't take the hand's slot. It goes to
// "main", or to the ground when that list is full.
TEST_F(Buckets, UsingOneOfAStackPutsTheEmptyBucketInMainOrAtTheFeet) {
  const engine::ItemStack left = use_on({1, 0, 2}, engine::ItemStack(kBucketWater, 3));
  EXPECT_EQ(left.to_string(), std::string(kBucketWater) + " 2");
  engine::Inventory& inv = p->inventory();
  int empties = 0;
  // Counts items over the whole list, so the result doesn't depend on the slot the empty bucket
  // landed in.
  for (const engine::ItemStack& s : inv.get_list("main"))
    if (s.get_name() == kBucketEmpty) empties += s.get_count();
  EXPECT_EQ(empties, 1);
  // A full main list: the empty bucket lands at the player's feet.
  std::vector<engine::ItemStack> full(inv.get_size("main"),
                                      engine::ItemStack("vkr_core:stone", 64));
  inv.set_list("main", full);
  // Clears the ground first, so that whatever is found below comes from this click.
  testing::clear_dropped_items(w);
  stand_by({-2, 0, 2});
  testing::wield(*p, engine::ItemStack(kBucketWater, 3));
  w.server().interact().secondary(*p, engine::PointedThing::node({-2, 0, 2}, {-2, 1, 2}));
  EXPECT_EQ(p->wielded().to_string(), std::string(kBucketWater) + " 2");
  const std::vector<std::string> dropped =
      testing::dropped_items(w, engine::cell_of(p->get_pos()), 2);
  EXPECT_EQ(dropped, std::vector<std::string>{kBucketEmpty});
}

TEST_F(Buckets, RefusedPlacesKeepTheBucketFull) {
  // Just the cell above the clicked block is protected. The floor is not replaceable, so the
  // pouring moves on to that cell and stops there with one violation recorded.
  w.server().interact().set_protection_check([](engine::v3i pos, const std::string&) {
    return pos == engine::v3i{4, 1, -4};
  });
  EXPECT_EQ(use_on({4, 0, -4}, engine::ItemStack(kBucketWater)).to_string(), kBucketWater);
  EXPECT_EQ(node({4, 1, -4}).name, "air");
  EXPECT_EQ(w.server().interact().protection_violations().size(), 1u);
  // Stone in front of stone: nowhere to pour.
  map().set_block({-4, 1, -4}, engine::Node{"vkr_core:stone", 0, 0});
  stand_by({-4, 0, -4});
  testing::wield(*p, engine::ItemStack(kBucketLava));
  // Points at the side of a floor block, where the neighbouring cell is floor too. Neither cell is
  // replaceable, so the lava stays in the bucket.
  w.server().interact().secondary(*p, engine::PointedThing::node({-4, 0, -4}, {-4, 0, -3}));
  EXPECT_EQ(p->wielded().to_string(), kBucketLava);
}

TEST_F(Buckets, PlacingOrTakingALiquidRevealsItsHelpEntry) {
  const Doc& doc = *w.game().doc;
  auto revealed = [&](const char* block) { return doc.entry_revealed("ana", "nodes", block); };
  for (const char* block : {kRiverWaterSource, kLavaSource}) {
    ASSERT_TRUE(doc.entry_exists("nodes", block)) << block;
    // Both entries must start out hidden, or finding them revealed later would prove nothing.
    ASSERT_FALSE(revealed(block)) << block;
  }
  use_on({3, 0, 3}, engine::ItemStack(kBucketRiverWater));
  ASSERT_EQ(node({3, 1, 3}).name, kRiverWaterSource);
  EXPECT_TRUE(revealed(kRiverWaterSource)) << "placed";
  // Placing one liquid reveals that one alone. The lava entry is opened further down by taking a
  // source that was written straight into the map.
  EXPECT_FALSE(revealed(kLavaSource));
  map().set_block({-3, 1, 3}, engine::Node{kLavaSource, 0, 3});
  EXPECT_EQ(use_on({-3, 1, 3}, engine::ItemStack(kBucketEmpty)).get_name(), kBucketLava);
  EXPECT_TRUE(revealed(kLavaSource)) << "taken";
}

class CreativeBuckets : public Buckets {
 protected:
  CreativeBuckets() : Buckets({{"creative_mode", "true"}}) {}
};

// The world changes as usual, water appearing and then going again, while the hand keeps its 3
// full buckets and later its empty one.
TEST_F(CreativeBuckets, TheHeldStackNeverChanges) {
  EXPECT_EQ(use_on({1, 0, 1}, engine::ItemStack(kBucketWater, 3)).to_string(),
            std::string(kBucketWater) + " 3");
  EXPECT_EQ(node({1, 1, 1}).name, kWaterSource);
  EXPECT_EQ(use_on({1, 1, 1}, engine::ItemStack(kBucketEmpty)).to_string(), kBucketEmpty);
  EXPECT_EQ(node({1, 1, 1}).name, "air");
}

// Calls the hooks straight from the item definitions, with no dispenser in the map. The caller
// passes the block in front as an argument, so node(drop) is read anew for each call.
TEST_F(Buckets, DispensedBuckets) {
  auto hook = [&](const char* item) {
    const OnDispense* h = vkr_dispensers::kOnDispense.get(*w.server().registry().item(item));
    EXPECT_NE(h, nullptr);
    return *h;
  };
  const engine::v3i dispenser{0, 1, 6};
  const engine::v3f dir{0, 0, 1};
  // An empty bucket facing air is thrown out.
  engine::v3i drop{0, 1, 7};
  testing::clear_dropped_items(w);
  std::optional<engine::ItemStack> r =
      hook(kBucketEmpty)(engine::ItemStack(kBucketEmpty), dispenser, drop, node(drop), dir, "ana");
  ASSERT_TRUE(r);
  // The result is present but holds an empty stack: the bucket has left the dispenser and lies in
  // front of it.
  EXPECT_TRUE(r->is_empty());
  EXPECT_EQ(testing::dropped_items(w, drop, 0.8), std::vector<std::string>{kBucketEmpty});
  // Facing a lava source it comes back full and the lava is gone.
  map().set_block(drop, engine::Node{kLavaSource, 0, 3});
  r = hook(kBucketEmpty)(engine::ItemStack(kBucketEmpty), dispenser, drop, node(drop), dir, "ana");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_name(), kBucketLava);
  EXPECT_EQ(r->meta().get_legacy_text(), "3");
  EXPECT_EQ(node(drop).name, "air");
  // A full bucket pours into air and comes back empty.
  r = hook(kBucketWater)(engine::ItemStack(kBucketWater), dispenser, drop, node(drop), dir, "ana");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->to_string(), kBucketEmpty);
  EXPECT_EQ(node(drop).name, kWaterSource);
  // In the Nether the water evaporates and the bucket stays full.
  const engine::v3i nether_drop{0, nether_y + 1, 0};
  r = hook(kBucketWater)(engine::ItemStack(kBucketWater), nether_drop + engine::v3i{0, 0, -1},
                         nether_drop, node(nether_drop), dir, "ana");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->to_string(), kBucketWater);
  EXPECT_EQ(node(nether_drop).name, "air");
  // A drop cell protected against the dispenser's owner: nothing happens.
  const engine::v3i guarded{3, 1, 7};
  // The check looks at the name as well as the cell, so the same lava bucket is refused for one
  // owner and poured for the other.
  w.server().interact().set_protection_check([guarded](engine::v3i pos, const std::string& name) {
    return pos == guarded && name == "bob";
  });
  r = hook(kBucketLava)(engine::ItemStack(kBucketLava), guarded + engine::v3i{0, 0, -1}, guarded,
                        node(guarded), dir, "bob");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->to_string(), kBucketLava);
  EXPECT_EQ(node(guarded).name, "air");
  r = hook(kBucketLava)(engine::ItemStack(kBucketLava), guarded + engine::v3i{0, 0, -1}, guarded,
                        node(guarded), dir, "ana");
  EXPECT_EQ(r->to_string(), kBucketEmpty);
  EXPECT_EQ(node(guarded).name, kLavaSource);
}

TEST_F(Buckets, RecipesAndOlderNames) {
  engine::Crafting& c = w.server().crafting();
  const engine::ItemStack i("vkr_core:iron_ingot");
  // The three ingots fill places 0, 2 and 4 of a grid three wide: both upper corners and the
  // centre, a V shape.
  EXPECT_EQ(c.craft_result("normal", 3, {i, {}, i, {}, i, {}, {}, {}, {}}).first.item.to_string(),
            kBucketEmpty);
  auto fuel = c.craft_result("fuel", 1, {engine::ItemStack(kBucketLava)});
  EXPECT_EQ(fuel.first.time, 1000);
  // Burning the lava gives the empty bucket back as what remains of the input.
  ASSERT_EQ(fuel.second.size(), 1u);
  EXPECT_EQ(fuel.second[0].to_string(), kBucketEmpty);
  EXPECT_EQ(w.server().registry().resolve_alias("bucket:bucket_water"), kBucketWater);
  EXPECT_EQ(w.server().registry().stack_max(kBucketEmpty), 16);
}

}  // namespace
}  // namespace survival
