/*
 * Puts one player, "ana", in a survival world and checks what banners leave behind when they are
 * placed, dug, washed, blown up or reloaded. The world tests act through the fixture: `use` wields
 * a stack and runs the secondary action on a pointed face, then `at`, `stored` and `entities` read
 * back the block, the item kept in its metadata and the entity that shows it. Table cases share
 * one world, so each round first resets the cells, sounds or drops that it is going to compare. A
 * derived fixture repeats placing and digging in creative mode, and the last test handles layer
 * text with no world at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "engine/world/support.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"
#include "survival/ITEMS/vkr_banners/vkr_banners.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3f;
using engine::v3i;
using vkr_banners::Layer;
namespace vb = vkr_banners;

constexpr double kPi = std::numbers::pi;
const std::string kRed = "vkr_banners:banner_item_red";
const std::string kC = "vkr_cauldrons:cauldron";

// A plain banner gets no "layers" key at all, so its string is the bare item name. A name fills
// two keys, "name" and the coloured "description", in the same colour as VkrAnvils::NAME_COLOR.
ItemStack banner(const std::string& item, const std::vector<Layer>& layers,
                 const std::string& name = "") {
  ItemStack stack(item);
  if (!layers.empty()) stack.meta().set_string("layers", vb::write_layers(layers));
  if (!name.empty()) {
    stack.meta().set_string("name", name);
    stack.meta().set_string("description", engine::colorize("#FFFF4C", name));
  }
  return stack;
}

// Equal layers are enough where only their number counts. With the default pattern each one reads
// "Blue Chief" in a description.
std::vector<Layer> layers(size_t n, const std::string& pattern = "stripe_top") {
  return std::vector<Layer>(n, Layer{pattern, "unicolor_blue"});
}

// The settings reach the world through the constructor, before the server starts, so a derived
// fixture can choose its own. Each test gets a fresh world and player.
class Banners : public ::testing::Test {
 protected:
  explicit Banners(std::map<std::string, std::string> settings = {})
      : w(testing::with_standins(std::move(settings))) {}
  void SetUp() override {
    // A fatal failure here ends SetUp and GoogleTest then skips the test body, so no test runs
    // with `p` still null.
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  void set(v3i pos, const std::string& name) { s().map().set_block(pos, engine::Node{name, 0, 0}); }
  // Uses the stack on the pointed face of `under` (toward `above`) from where the player is.
  ItemStack use(const ItemStack& held, v3i under, v3i above) {
    testing::wield(*p, held);
    s().interact().secondary(*p, engine::PointedThing::node(under, above));
    // Read back from the player because the action changes the wielded stack, never `held`.
    return p->wielded();
  }
  // Finds banner entities of both kinds within 0.5 of a point. A standing banner with a hanging
  // one right above it has both in reach, so a caller that has such a pair must filter by kind.
  std::vector<engine::ObjectRef> entities(v3f at) {
    std::vector<engine::ObjectRef> out;
    for (const engine::ObjectRef& o : s().entities().objects_in_radius(at, 0.5))
      if (o && o->is_valid() &&
          (o->kind_name() == vb::kStandingBanner || o->kind_name() == vb::kHangingBanner))
        out.push_back(o);
    return out;
  }
  // The block keeps its item in slot 0 of the "banner" list of its metadata inventory.
  ItemStack stored(v3i pos) { return s().map().meta(pos)->inventory().get_stack("banner", 0); }
  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

// The grid reads row by row: two full rows of wool, then the stick in the middle of the third. The
// loop after it checks the item definition and the burn time of every colour.
TEST_F(Banners, SixWoolOverAStickMakeABannerThatBurnsAndStacksToSixteen) {
  const std::string wool = "vkr_wool:red";
  EXPECT_EQ(colour_test::craft(s(), *p, 3,
                               {wool, wool, wool, wool, wool, wool, "", "vkr_core:stick", ""}),
            kRed);
  for (const vb::BannerColour& c : vb::colors) {
    SCOPED_TRACE(c.id);
    const std::string item = std::string(vb::kItemPrefix) + c.suffix;
    const engine::ItemDef& def = s().registry().item_definition(item);
    EXPECT_EQ(def.description, c.description);
    EXPECT_EQ(def.stack_max, 16);
    EXPECT_EQ(def.group("banner"), 1);
    const auto fuel =
        s().crafting().craft_result(engine::CraftMethod::Fuel, 1, {ItemStack(item)}).first;
    EXPECT_DOUBLE_EQ(fuel.time, 15);
  }
}

// A rotation level is a sixteenth of a full turn. A standing banner takes it from the player's
// yaw: pi/2 gives level 4, and 2 pi - 0.1 is about 15.7 steps, which rounds to 16 and wraps to 0.
// A hanging banner takes it from the side of the wall, so the three wall cases keep yaw 0 and
// still expect 0, 4 and 8.
TEST_F(Banners, StandingAndHangingBannersTurnWithThePlayerAndTheWall) {
  struct Case {
    const char* what;
    double yaw;
    v3i under, above;
    std::vector<std::pair<v3i, const char*>> blocks;  // set first
    const char* block;
    int level;
    double height;  // of the entity above the cell
  } cases[] = {
      {"floor, looking along yaw 0", 0, {0, 0, 2}, {0, 1, 2}, {}, vb::kStandingBanner, 0, -0.499},
      {"floor, a quarter turn", kPi / 2, {0, 0, 2}, {0, 1, 2}, {}, vb::kStandingBanner, 4, -0.499},
      {"floor, just short of a full turn",
       2 * kPi - 0.1,
       {0, 0, 2},
       {0, 1, 2},
       {},
       vb::kStandingBanner,
       0,
       -0.499},
      // The side of a block whose front cell stands on the floor: a standing banner.
      {"side over the floor",
       kPi / 2,
       {0, 1, 3},
       {0, 1, 2},
       {{{0, 1, 3}, "vkr_core:stone"}},
       vb::kStandingBanner,
       4,
       -0.499},
      {"wall, -Z side",
       0,
       {0, 2, 3},
       {0, 2, 2},
       {{{0, 2, 3}, "vkr_core:stone"}},
       vb::kHangingBanner,
       0,
       -1.7},
      {"wall, +X side",
       0,
       {-1, 2, 2},
       {0, 2, 2},
       {{{-1, 2, 2}, "vkr_core:stone"}},
       vb::kHangingBanner,
       4,
       -1.7},
      {"wall, +Z side",
       0,
       {0, 2, 1},
       {0, 2, 2},
       {{{0, 2, 1}, "vkr_core:stone"}},
       vb::kHangingBanner,
       8,
       -1.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties every cell that a case can fill, banner and wall alike, so that nothing of the case
    // before can hold or block this one. The floor at y 0 stays.
    for (int y = 1; y <= 3; ++y)
      for (int x = -1; x <= 1; ++x)
        for (int z = 1; z <= 3; ++z) set({x, y, z}, "air");
    for (const auto& [pos, name] : c.blocks) set(pos, name);
    p->set_pos({0, 0.5, 0});
    p->set_yaw(c.yaw);
    // Forgets earlier sounds, since the list compared below must hold this placement's sound
    // alone.
    s().screens().clear_records();
    EXPECT_EQ(use(ItemStack(kRed, 3), c.under, c.above).get_count(), 2);
    ASSERT_EQ(at(c.above), c.block);
    EXPECT_EQ(s().map().meta(c.above)->get_int("rotation_level"), c.level);
    // The block stores a single banner although three were held: the string has neither a count
    // nor metadata.
    EXPECT_EQ(stored(c.above).to_string(), kRed);
    const std::vector<engine::ObjectRef> found = entities(v3f(c.above) + v3f{0, c.height, 0});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->kind_name(), c.block);
    // The entity is turned half a circle from the angle of its level: level 4 gives pi/2 + pi = 3
    // pi/2, and level 8 gives 2 pi, which wraps to 0.
    EXPECT_NEAR(found[0]->yaw(), std::fmod(c.level * kPi / 8 + kPi, 2 * kPi), 1e-9);
    EXPECT_EQ(engine::testing::sounds_heard_by(s(), "ana"),
              std::vector<std::string>{"default_place_node_hard"});
  }
  // A floor that does not hold it and no wall: nothing is placed.
  set({0, 1, 2}, "air");
  set({0, 0, 2}, "air");
  EXPECT_EQ(use(ItemStack(kRed, 3), {0, 0, 2}, {0, 1, 2}).get_count(), 3);
}

// Follows one named, two-layer banner from placement through the loss of its entity to the dig,
// and expects the dropped item to carry the same layers, name and description as the one placed.
TEST_F(Banners, DiggingGivesBackTheItemAndAMissingEntityComesBack) {
  const v3i cell{0, 1, 2};
  const ItemStack named = banner(kRed, layers(2), "Flag");
  use(named, {0, 0, 2}, cell);
  ASSERT_EQ(at(cell), vb::kStandingBanner);
  const v3f entity_at = v3f(cell) + v3f{0, -0.499, 0};

  // Removed by other means, the entity returns when punched or loaded, never twice.
  for (const engine::ObjectRef& o : entities(entity_at)) o->remove();
  // The rule is looked up by its label, so a changed label fails the null check below.
  const engine::LoadRule* rule = nullptr;
  for (const engine::LoadRule& r : s().rules().load_rules())
    if (r.label == "Respawn banner entities") rule = &r;
  ASSERT_NE(rule, nullptr);
  EXPECT_TRUE(rule->run_at_every_load);
  // Calls the action directly, in place of unloading and loading the area. The entity was just
  // removed, so this run has to create one.
  rule->action(cell, s().map().get_block(cell), 0);
  EXPECT_EQ(entities(entity_at).size(), 1u);
  testing::wield(*p, ItemStack());
  // The entity is back by now, so the punch meets a banner that has one and must not add a second.
  s().interact().punch_block(cell, s().map().get_block(cell), p->shared_from_this(),
                             engine::PointedThing::node(cell, cell + v3i{0, 1, 0}));
  EXPECT_EQ(entities(entity_at).size(), 1u);

  // Clears the ground first, so that the single drop expected below is the one from this dig.
  testing::clear_dropped_items(w);
  testing::wield(*p, ItemStack("vkr_tools:axe_wood"));
  ASSERT_TRUE(testing::dig_as_player(w, *p, cell).dug);
  EXPECT_EQ(at(cell), "air");
  EXPECT_TRUE(entities(entity_at).empty());
  const std::vector<std::string> got = testing::dropped_items(w, cell);
  ASSERT_EQ(got.size(), 1u);
  const ItemStack back = ItemStack::from_string(got[0]);
  EXPECT_EQ(back.get_name(), kRed);
  EXPECT_EQ(back.meta().get_string("layers"), named.meta().get_string("layers"));
  EXPECT_EQ(back.meta().get_string("name"), "Flag");
  EXPECT_EQ(back.meta().get_string("description"), named.meta().get_string("description"));
  // The axe takes no wear: the platform's dig does not run.
  EXPECT_EQ(p->wielded().get_wear(), 0);
}

// Checks that saved banners come back with one entity each, neither lost nor doubled, and that the
// colours are taken from the stored item.
TEST_F(Banners, AfterARestartEachBannerHasOneEntityWithItsColours) {
  // A banner hanging right above a standing one: their entities are 0.2 apart.
  const v3i standing{0, 1, 2}, wall{0, 2, 3}, hanging{0, 2, 2};
  set(wall, "vkr_core:stone");
  use(banner(kRed, layers(1)), {0, 0, 2}, standing);
  use(ItemStack("vkr_banners:banner_item_lime"), wall, hanging);
  ASSERT_EQ(at(hanging), vb::kHangingBanner);
  ASSERT_TRUE(w.restart());
  // The area must cover both banners, and one step runs before the entities are counted.
  w.world().activate_area({-16, -16, -16}, {15, 15, 15});
  w.world().step();
  // Needed because the entities sit at y 1 - 0.499 = 0.501 and y 2 - 1.7 = 0.3, so each search of
  // radius 0.5 finds both. The list is taken by value and can be trimmed in place.
  auto of_kind = [](std::vector<engine::ObjectRef> found, const char* kind) {
    std::erase_if(found, [kind](const engine::ObjectRef& o) { return o->kind_name() != kind; });
    return found;
  };
  const std::vector<engine::ObjectRef> a =
      of_kind(entities(v3f(standing) + v3f{0, -0.499, 0}), vb::kStandingBanner);
  const std::vector<engine::ObjectRef> b =
      of_kind(entities(v3f(hanging) + v3f{0, -1.7, 0}), vb::kHangingBanner);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  // Only parts of the texture string are searched for: the colour of the banner itself, then the
  // mask of its layer with the layer's colour.
  const std::string red = a[0]->get_properties().textures.at(0);
  EXPECT_NE(red.find("#BC0000:224"), std::string::npos) << red;
  EXPECT_NE(red.find("vkr_banners_stripe_top.png^[colorize:#0000AC:255"), std::string::npos) << red;
  EXPECT_NE(b[0]->get_properties().textures.at(0).find("#30AC00:224"), std::string::npos);
}

class CreativeBanners : public Banners {
 protected:
  CreativeBanners() : Banners({{"creative_mode", "true"}}) {}
};

// In creative mode placing uses nothing up, and digging puts the banner into the main list instead
// of dropping it. The second round starts with that list as the first one left it.
TEST_F(CreativeBanners, PlacingKeepsTheStackAndDiggingFillsTheMainListOnce) {
  const v3i cell{0, 1, 2};
  const ItemStack held = banner(kRed, layers(1));
  // Starts from an empty list, so a red banner found later was put there during this test.
  p->inventory().set_list("main", {});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ItemStack stack = held;
    stack.set_count(2);
    EXPECT_EQ(use(stack, {0, 0, 2}, cell).get_count(), 2);
    ASSERT_EQ(at(cell), vb::kStandingBanner);
    // The hand is emptied before the dig, so the stack that was placed from is not counted below.
    testing::wield(*p, ItemStack());
    ASSERT_TRUE(testing::dig_as_player(w, *p, cell).dug);
    EXPECT_EQ(at(cell), "air");
    int found = 0;
    for (const ItemStack& st : p->inventory().get_list("main"))
      if (!st.is_empty() && st.get_name() == kRed) {
        ++found;
        EXPECT_EQ(vb::layers_of(st).size(), 1u);
      }
    // The second dig finds the identical banner there and adds nothing.
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(testing::dropped_items(w, cell).empty());
  }
}

// A banner that goes other than through its dig handler still gives its item back, and a
// dig by nobody does not ask the protection check without a name.
TEST_F(Banners, ABannerLosingItsSupportOrDugByNobodyDropsItsItem) {
  std::vector<std::string> asked;
  // Returning true means protected. An empty name counts as protected here, so a dig by nobody
  // that asked with "" would be refused, and the name would also show up in `asked`.
  s().interact().set_protection_check([&asked](v3i, const std::string& name) {
    asked.push_back(name);
    return name.empty();
  });
  enum class How { Support, Nobody, Explosion };
  struct Case {
    const char* what;
    How how;
  } cases[] = {{"support removed", How::Support},
               {"dug by nobody", How::Nobody},
               {"an explosion", How::Explosion}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const v3i base{3, 1, 3}, cell = base + v3i{0, 1, 0};
    if (c.how == How::Explosion) {
      // A banner hanging on the +X side of its wall, so that the blast reaches it first.
      set(base, "air");
      set(cell + v3i{1, 0, 0}, "vkr_core:stone");
      // The wall is at {4, 2, 3}, next to the banner's cell {3, 2, 3}, and the base under that
      // cell is air. With no floor to stand on, the banner hangs.
      p->set_pos({1, 0.5, 3});
      use(banner(kRed, layers(3)), cell + v3i{1, 0, 0}, cell);
      ASSERT_EQ(at(cell), vb::kHangingBanner);
    } else {
      set(base, "vkr_core:dirt");
      use(banner(kRed, layers(3)), base, cell);
      ASSERT_EQ(at(cell), vb::kStandingBanner);
    }
    // Both records are emptied after the banner is placed, so they hold only what its removal
    // causes.
    testing::clear_dropped_items(w);
    asked.clear();
    if (c.how == How::Support) {
      set(base, "air");
      // The support check is called for the banner's cell by hand, right after its floor has gone.
      s().support().check_single_support(cell);
    } else if (c.how == How::Nobody) {
      // No digger is passed, which is what makes this a dig by nobody.
      ASSERT_TRUE(s().interact().dig_block(cell));
    } else {
      ASSERT_NE(w.game().tnt, nullptr);
      w.game().tnt->boom(v3f(cell));
    }
    EXPECT_EQ(at(cell), "air");
    // Both entity heights are searched because the cases place both kinds of banner.
    EXPECT_TRUE(entities(v3f(cell) + v3f{0, -0.499, 0}).empty());
    EXPECT_TRUE(entities(v3f(cell) + v3f{0, -1.7, 0}).empty());
    std::vector<std::string> banners;
    // Only red banners are kept, since a blast can leave other items on the ground as well.
    // Exactly one must remain: none would be a lost item, two a doubled one.
    for (const std::string& item : testing::dropped_items(w, cell, 6))
      if (ItemStack::from_string(item).get_name() == kRed) banners.push_back(item);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(vb::layers_of(ItemStack::from_string(banners[0])).size(), 3u);
    for (const std::string& name : asked) EXPECT_NE(name, "");
  }
}

// One use on a cauldron lowers the water by one level and takes the last layer off every banner in
// the stack. A banner with nothing to take off still uses up the water.
TEST_F(Banners, WashingTakesOffTheTopLayerAndOneLevelOfWater) {
  const v3i cauldron{0, 1, 2};
  struct Case {
    const char* what;
    std::string before, after;
    ItemStack held;
    size_t layers_after;
    std::string description;  // the stored description afterwards
  };
  // The text opens two braces and closes one, so it cannot be read as a table.
  ItemStack unreadable(kRed);
  unreadable.meta().set_string("layers", "return {{pattern = 1}");
  const std::string red_line = "\n" + engine::colorize("#8F8F8F", "Blue Chief");
  // With a layer left, an unnamed banner gets its layer lines written again. With none left the
  // stored description is empty, so the registered one applies. A custom name keeps its own
  // coloured description in spite of the lost layer.
  const Case cases[] = {
      {"two layers", kC + "_3", kC + "_2", banner(kRed, layers(2)), 1, "Red Banner" + red_line},
      {"the last layer", kC + "_2", kC + "_1", banner(kRed, layers(1)), 0, ""},
      {"no layers", kC + "_1", kC, ItemStack(kRed), 0, ""},
      {"river water", kC + "_3r", kC + "_2r", banner(kRed, layers(2)), 1, "Red Banner" + red_line},
      {"a named banner keeps its name", kC + "_3", kC + "_2", banner(kRed, layers(2), "Flag"), 1,
       engine::colorize("#FFFF4C", "Flag")},
      {"unreadable layers count as none", kC + "_2", kC + "_1", unreadable, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(cauldron, c.before);
    s().screens().clear_records();
    ItemStack held = c.held;
    // Three banners against one level of water show that the cost is per use and not per banner.
    held.set_count(3);
    const ItemStack left = use(held, cauldron, cauldron + v3i{0, 1, 0});
    EXPECT_EQ(at(cauldron), c.after);
    EXPECT_EQ(at(cauldron + v3i{0, 1, 0}), "air");  // not placed
    EXPECT_EQ(left.get_count(), 3);                 // every banner of the stack washed
    EXPECT_EQ(vb::layers_of(left).size(), c.layers_after);
    EXPECT_EQ(left.meta().get_string("description"), c.description);
    EXPECT_EQ(left.meta().get_string("name"), c.held.meta().get_string("name"));
    const std::vector<engine::SoundEvent> heard = s().screens().sounds_heard("ana");
    // The pour must be the only sound; a placing sound beside it would mean that the banner had
    // been set down too.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].spec.name, "vkr_potions_bottle_pour");
    EXPECT_DOUBLE_EQ(heard[0].spec.gain, 0.5);
    EXPECT_DOUBLE_EQ(heard[0].distance, 16);
  }
  // The empty cauldron washes nothing: the banner stands on it instead.
  set(cauldron, kC);
  use(banner(kRed, layers(2)), cauldron, cauldron + v3i{0, 1, 0});
  EXPECT_EQ(at(cauldron), kC);
  // Sneaking never washes: the banner is placed on the cauldron.
  set(cauldron, kC + "_3");
  set(cauldron + v3i{0, 1, 0}, "air");
  engine::Controls sneak;
  sneak.sneak = true;
  // The controls stay set for the rest of the test, so the sneaking case has to come last.
  p->set_controls(sneak);
  use(banner(kRed, layers(2)), cauldron, cauldron + v3i{0, 1, 0});
  EXPECT_EQ(at(cauldron), kC + "_3");
  EXPECT_EQ(at(cauldron + v3i{0, 1, 0}), vb::kStandingBanner);
}

TEST_F(Banners, WashingInAProtectedCauldronRecordsAViolationAndChangesNothing) {
  const v3i cauldron{0, 1, 2};
  set(cauldron, kC + "_3");
  // Only the cauldron's own cell is protected, not the free one above it. The unchanged stack
  // therefore also shows that a refused wash does not go on to place the banner there.
  s().interact().set_protection_check(
      [&](v3i pos, const std::string& name) { return pos == cauldron && name == "ana"; });
  const ItemStack held = banner(kRed, layers(2));
  const size_t before = s().interact().protection_violations().size();
  EXPECT_EQ(use(held, cauldron, cauldron + v3i{0, 1, 0}), held);
  EXPECT_EQ(s().interact().protection_violations().size(), before + 1);
  EXPECT_EQ(at(cauldron), kC + "_3");
}

// Up to six layers get a line each. Beyond that one line counts the rest: 7 layers leave one,
// worded in the singular, and 8 leave "2 additional layers".
TEST_F(Banners, DescriptionsShowSixLayerLinesAndCountTheRest) {
  const std::string grey = "#8F8F8F";
  auto lines = [&](size_t n) {
    std::string out = "Red Banner";
    for (size_t i = 0; i < n && i < 6; ++i) out += "\n" + engine::colorize(grey, "Blue Chief");
    return out;
  };
  struct Case {
    size_t layers;
    std::string description;
  } cases[] = {
      {0, ""},
      {1, lines(1)},
      {6, lines(6)},
      {7, lines(6) + "\n" + engine::colorize(grey, "And one additional layer")},
      {8, lines(6) + "\n" + engine::colorize(grey, "And 2 additional layers")},
      {12, lines(6) + "\n" + engine::colorize(grey, "And 6 additional layers")},
  };
  // The anvil clears a custom name by calling the item's own description maker.
  const vkr_anvils::GenerateDescription* generate =
      vkr_anvils::kGenerateDescription.get(s().registry().item_definition(kRed));
  ASSERT_NE(generate, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layers);
    // The stack starts with the coloured "Flag" description, so the case of 0 layers proves that
    // the maker replaces it with an empty one.
    ItemStack named = banner(kRed, layers(c.layers), "Flag");
    named.meta().set_string("name", "");
    (*generate)(named);
    EXPECT_EQ(named.meta().get_string("description"), c.description);
  }
}

}  // namespace
}  // namespace survival

namespace survival {
namespace {

// Writing and reading must give equal layers in the same order, and an empty list must survive
// too. Text that cannot be used gives an empty list, whatever is wrong with it.
TEST(BannerLayers, TheLayerTextReadsBackAndBadTextIsNoLayers) {
  const std::vector<Layer> three = {
      {"border", "unicolor_red"}, {"gradient", "unicolor_lime"}, {"skull", "unicolor_black"}};
  EXPECT_EQ(vb::read_layers(vb::write_layers(three)), three);
  EXPECT_EQ(vb::read_layers(vb::write_layers({})), std::vector<Layer>{});
  // The texts differ in what is wrong: nothing there, an open brace, a number for the table, a
  // string for a layer, a missing colour, numbers for strings, and no table syntax.
  for (const char* bad :
       {"", "return {", "return 5", "return {\"border\"}", "return {{pattern = \"border\"}}",
        "return {{pattern = 1, color = 2}}", "not table text"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(vb::read_layers(bad).empty());
  }
}

}  // namespace
}  // namespace survival
