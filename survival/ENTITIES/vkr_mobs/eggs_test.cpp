/*
 * Checks what happens when a player places a spawn egg on the ground, a chest or a spawner, and
 * how old creature names are converted. The fixture registers three eggs and a plain block named
 * like the spawner, and replaces the spawner hook with one that records its calls in setups.
 * place() goes through the ordinary secondary click, so the whole placing path runs. Tests then
 * compare the creatures in the world, the recorded calls and the eggs left in the player's hand.
 * Those that need other settings change the settings member and call SetUp() again.
 */
#include <gtest/gtest.h>

#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/commands.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/HELP/doc_items/doc_items.h"

namespace survival {
namespace {

using namespace mobs_testing;

constexpr const char* kSpawner = "vkr_mobspawners:spawner";
constexpr const char* kGhost = "test_game:ghost";  // an egg without a creature kind
constexpr const char* kOldWalker = "mobs:old_walker";

// One recorded call of the setup_spawner hook.
struct SpawnerSetup {
  engine::v3i pos;
  std::string mob;
};

class SpawnEggs : public ::testing::Test {
 protected:
  // Runs before each test and is also called by tests to start over. It replaces the world, the
  // player and the recorded calls, so pointers from before must not be used afterwards.
  void SetUp() override {
    setups.clear();
    w = std::make_unique<MobWorld>(settings, [this](Mobs& mobs) {
      mobs.register_egg(kWalker, "Walker", "walker_egg.png", 1);
      // Marked as hidden from creative, yet the group appears only when the creative setting is
      // on, which TheEggItems checks both ways.
      mobs.register_egg(kMonster, "Monster", "monster_egg.png", 0, true);
      mobs.register_egg(kGhost, "Ghost", "ghost_egg.png");
      engine::NodeDef spawner = engine::testing::test_block(std::string(":") + kSpawner);
      mobs.server().registry().register_block(spawner);
      mobs.setup_spawner = [this](engine::v3i pos, const std::string& mob) {
        setups.push_back({pos, mob});
      };
      mobs.alias_mob(kOldWalker, kWalker);
    });
    ASSERT_TRUE(w->ok()) << w->s().start_error();
    ana = &w->w->join("ana", {0, -0.49, -2});
    // Both privileges would change the outcome: one opens spawners and the other keeps eggs.
    // Removing them gives each test the same start, and tests grant what they need.
    w->s().commands().revoke("ana", {"maphack", "creative"});
  }
  // Places the wielded egg on top of the block at `under`.
  void place(engine::ItemStack egg, engine::v3i under = {0, -1, 0}, bool sneak = false) {
    ana->set_wielded(egg);
    engine::Controls c;
    c.sneak = sneak;
    // Set on each call, so sneaking in one placement does not carry over to the next.
    ana->set_controls(c);
    // The pointed face is the top one, so the target cell is the one directly above the block.
    w->s().interact().secondary(*ana,
                                engine::PointedThing::node(under, under + engine::v3i{0, 1, 0}));
  }
  // The pointers belong to the current world and are valid only while their creatures exist there.
  std::vector<Mob*> creatures() {
    std::vector<Mob*> out;
    for (const engine::ObjectRef& o : w->s().entities().all_objects())
      if (Mob* m = w->mobs().creature(*o)) out.push_back(m);
    return out;
  }
  // Read when SetUp() builds the world, so a change has no effect until it is called again.
  Settings settings;
  std::unique_ptr<MobWorld> w;
  engine::Player* ana = nullptr;
  std::vector<SpawnerSetup> setups;
};

// Sneaking matters only for the animal; the monster stays untamed either way. In each row one egg
// of five is used.
TEST_F(SpawnEggs, AnEggPlacesItsCreatureTamedUnlessSneakingOrAMonster) {
  struct Case {
    const char* egg;
    bool sneak;
    bool tamed;
  };
  const Case cases[] = {
      {kWalker, false, true},
      {kWalker, true, false},
      {kMonster, false, false},
      {kMonster, true, false},
  };
  for (const Case& c : cases) {
    // A new world for each row keeps earlier creatures out of the count.
    SetUp();
    place(engine::ItemStack(c.egg, 5), {0, -1, 0}, c.sneak);
    std::vector<Mob*> placed = creatures();
    ASSERT_EQ(placed.size(), 1u) << c.egg;
    Mob& m = *placed.front();
    EXPECT_EQ(m.object->kind_name(), c.egg);
    EXPECT_EQ(m.object->get_pos(), (engine::v3f{0, 1, 0}));  // above the cell in front
    EXPECT_EQ(m.tamed, c.tamed) << c.egg << c.sneak;
    EXPECT_EQ(m.owner(), c.tamed ? "ana" : "") << c.egg << c.sneak;
    EXPECT_EQ(ana->wielded().get_count(), 4);
  }
}

TEST_F(SpawnEggs, TheEggsNameBecomesTheTagCutAtACharacterBoundary) {
  // One character of two bytes in UTF-8. After 29 letters it would reach byte 31, past the limit
  // of 30, so it is dropped whole and 29 letters remain.
  const std::string ae = "\xc3\xa4";
  struct Case {
    std::string name, tag;
  };
  const Case cases[] = {
      {std::string(36, 'a'), std::string(30, 'a')},
      {std::string(29, 'a') + ae, std::string(29, 'a')},
      {"Bess", "Bess"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    engine::ItemStack egg(kWalker, 1);
    egg.meta().set_string("name", c.name);
    place(egg);
    ASSERT_EQ(creatures().size(), 1u);
    Mob& m = *creatures().front();
    EXPECT_EQ(m.nametag, c.tag);
    // The tag must also reach the object's properties, not only the creature's own field.
    EXPECT_EQ(m.object->get_properties().nametag, c.tag);
  }
}

TEST_F(SpawnEggs, OnAChestTheEggOpensItEvenWhileSneaking) {
  for (bool sneak : {false, true}) {
    SetUp();
    w->set({0, -1, 0}, "vkr_chests:chest");
    place(engine::ItemStack(kWalker, 2), {0, -1, 0}, sneak);
    // An open form proves that the chest handled the click; no creature appears and both eggs
    // remain.
    EXPECT_NE(engine::testing::form_name_of(w->s(), "ana"), "") << sneak;
    EXPECT_TRUE(creatures().empty());
    EXPECT_EQ(ana->wielded().get_count(), 2);
  }
}

TEST_F(SpawnEggs, ChangingASpawnerNeedsMaphackAndOnlyTheCreativeSettingKeepsTheEgg) {
  w->set({0, -1, 0}, kSpawner);
  // First try without the privilege: the hook is not called, the player is told why, and the egg
  // is kept.
  place(engine::ItemStack(kWalker, 3));
  EXPECT_TRUE(setups.empty());
  EXPECT_EQ(engine::testing::chat_of(w->s(), "ana").back(),
            "You need the “maphack” privilege to change the mob spawner.");
  EXPECT_EQ(ana->wielded().get_count(), 3);

  // The creative privilege keeps eggs for creatures but not for spawners.
  engine::testing::grant(w->s(), "ana", {"maphack", "creative"});
  place(engine::ItemStack(kWalker, 3));
  ASSERT_EQ(setups.size(), 1u);
  EXPECT_EQ(setups[0].pos, (engine::v3i{0, -1, 0}));
  EXPECT_EQ(setups[0].mob, kWalker);
  // One egg is used although the player has the creative privilege, because spawners look only at
  // the setting.
  EXPECT_EQ(ana->wielded().get_count(), 2);
  EXPECT_TRUE(creatures().empty());
  // The same player on an ordinary floor block gets a creature and keeps all three eggs, since
  // here the privilege counts.
  place(engine::ItemStack(kWalker, 3), {2, -1, 0});
  EXPECT_EQ(creatures().size(), 1u);
  EXPECT_EQ(ana->wielded().get_count(), 3);

  settings = {{"creative_mode", "true"}};
  SetUp();
  // SetUp() took the privileges away again, so maphack has to be granted anew; creative stays off,
  // which leaves the setting as the only reason to keep the egg.
  engine::testing::grant(w->s(), "ana", {"maphack"});
  w->set({0, -1, 0}, kSpawner);
  place(engine::ItemStack(kWalker, 3));
  EXPECT_EQ(setups.size(), 1u);
  EXPECT_EQ(ana->wielded().get_count(), 3);
}

TEST_F(SpawnEggs, AProtectedSpawnerIsAViolationAndAProtectedCellKeepsTheEgg) {
  w->set({0, -1, 0}, kSpawner);
  engine::testing::grant(w->s(), "ana", {"maphack"});
  // The check below captures this by reference, so assigning a new position moves the protection
  // without installing another check.
  engine::v3i guarded{0, -1, 0};
  w->s().interact().set_protection_check(
      [&guarded](engine::v3i p, const std::string&) { return p == guarded; });
  place(engine::ItemStack(kWalker, 3));
  EXPECT_TRUE(setups.empty());
  // The violation count shows that the spawner itself was refused, not the cell above it.
  EXPECT_EQ(w->s().interact().protection_violations().size(), 1u);
  EXPECT_EQ(ana->wielded().get_count(), 3);

  guarded = {0, 0, 0};  // the cell where the creature would go
  place(engine::ItemStack(kWalker, 3));
  EXPECT_TRUE(setups.empty());
  // The spawner was tried first with its upper cell guarded; with stone in its place, the same
  // guard is tested on the path that places creatures.
  w->set({0, -1, 0}, "vkr_core:stone");
  place(engine::ItemStack(kWalker, 3));
  EXPECT_TRUE(creatures().empty());
  EXPECT_EQ(ana->wielded().get_count(), 3);
}

// The kind is looked up before anything is spawned, so the click ends with both eggs still in
// hand.
TEST_F(SpawnEggs, AnEggWithoutACreatureKindDoesNothing) {
  place(engine::ItemStack(kGhost, 2));
  EXPECT_TRUE(creatures().empty());
  EXPECT_EQ(ana->wielded().get_count(), 2);
}

TEST_F(SpawnEggs, TheEggItems) {
  const engine::ItemDef* walker = w->s().registry().item(kWalker);
  ASSERT_NE(walker, nullptr);
  EXPECT_EQ(walker->description, "Walker");
  EXPECT_EQ(walker->group("spawn_egg"), 1);
  EXPECT_EQ(walker->inventory_image,
            "mobs_chicken_egg.png^(walker_egg.png^[mask:mobs_chicken_egg_overlay.png)");
  EXPECT_EQ(doc_items::kLongdesc.get(*walker), "This allows you to place a single mob.");
  const engine::ItemDef* monster = w->s().registry().item(kMonster);
  EXPECT_EQ(monster->inventory_image, "monster_egg.png");
  // Zero here despite the flag, since this world runs without the creative setting.
  EXPECT_EQ(monster->group("not_in_creative_inventory"), 0);
  settings = {{"creative_mode", "true"}};
  SetUp();
  EXPECT_EQ(w->s().registry().item(kMonster)->group("not_in_creative_inventory"), 1);
  EXPECT_EQ(w->s().registry().item(kWalker)->group("not_in_creative_inventory"), 0);
}

TEST_F(SpawnEggs, AnOldCreatureNameBecomesTheNewKind) {
  EXPECT_EQ(w->s().registry().resolve_alias(kOldWalker), kWalker);
  // The object is spawned with some saved state, but only the new kind and the unchanged position
  // are checked after the swap.
  engine::ObjectRef old = w->spawn(kOldWalker, {3, -0.49, 3}, "return {health = 3}");
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->get_properties().physical);
  w->step();
  // One step is enough: the old object removes itself and its successor already exists.
  EXPECT_FALSE(old->is_valid());
  std::vector<Mob*> now = creatures();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0]->object->kind_name(), kWalker);
  EXPECT_EQ(now[0]->object->get_pos(), (engine::v3f{3, -0.49, 3}));
  EXPECT_FALSE(Mobs::capture_mob());
  EXPECT_FALSE(Mobs::protect(*now[0], *ana));
}

}  // namespace
}  // namespace survival
