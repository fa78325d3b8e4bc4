/*
 * Kills a player in a running test world and compares the chat line that an onlooker receives with
 * the text expected for the cause. A small package loaded ahead of the death messages supplies
 * harmful blocks and bare entity kinds, so no real creature behaviour is involved. Most tests
 * build a damage reason and pass it to `die`, which kills ana, reads bob's chat and revives her
 * for the next case. Two tests let a punch or the world's own block damage do the killing instead.
 * Where a list holds several texts, any of them is accepted, because the choice is random.
 */
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENTITIES/zuva_da/zuva_da_fields.h"
#include "survival/ITEMS/vkr_bows/vkr_bows_fields.h"
#include "survival/testing/dig_session.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using testing::SurvivalWorld;

// Hurting blocks and the creatures and projectiles that death messages tell apart.
engine::PackageSpec killers_package() {
  // The leading colon in the names below belongs to the registration only: the tests place and
  // spawn the same things without it, as in "zuva_da:polar_bear".
  return engine::testing::test_package("dmtest", [](engine::Server& s) {
    struct BlockRow {
      const char* name;
      int damage;
      engine::Value message;
    };
    // The three damages differ, so any mix has one clear worst block. Lava carries a list of
    // texts, fire a single text and thorns none, which covers each form the field can take.
    const BlockRow blocks[] = {
        {":dmtest:lava", 8,
         engine::Value::list({"@1 melted in lava.", "@1 took a bath in a hot lava tub."})},
        {":dmtest:fire", 1, engine::Value("@1 burned to a crisp.")},
        {":dmtest:thorns", 2, engine::Value()},
    };
    for (const BlockRow& row : blocks) {
      engine::NodeDef def = engine::testing::test_block(row.name);
      // Passable, so that a player can stand inside the block and be hurt by it.
      def.blocks_movement = false;
      def.damage_per_second = row.damage;
      // For a nil message the field is not set at all, so thorns stands for a block whose package
      // gave no text.
      if (!row.message.is_nil()) vkr_death_messages::kNodeDeathMessage.set(def, row.message);
      s.registry().register_block(def);
    }
    struct KindRow {
      const char* name;
      bool creature;
    };
    // `nameless_beast` has the creature mark but no row in the kill texts, and `rock` has neither,
    // so they reach two different fallbacks. The arrows and fireballs are unmarked, because a
    // creature mark would send them down the wrong branch.
    const KindRow kinds[] = {{":zuva_da:polar_bear", true},
                             {":zuva_da:nameless_beast", true},
                             {":vkr_bows:arrow_entity", false},
                             {":zuva_da:arrow_entity", false},
                             {":zuva_da:blaze_fireball", false},
                             {":zuva_da:fireball", false},
                             {":dmtest:rock", false}};
    for (const KindRow& row : kinds) {
      engine::EntityKind kind;
      if (row.creature) vkr_mobs::kIsMob.set(kind, true);
      s.entities().register_entity(row.name, kind);
    }
  });
}

// Each test gets a fresh world with two players: ana dies, and bob stays alive to receive the
// chat.
class DeathMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions o;
    // Places the test package ahead of the death messages in the load order.
    o.insert_before = "vkr_death_messages";
    o.inserted = {killers_package()};
    w = std::make_unique<SurvivalWorld>(o);
    ASSERT_TRUE(w->ok());
    ana = &testing::join_on_floor(*w, "ana");
    bob = &w->join("bob", {2, 0.5, 2});
  }
  VkrDeathMessages& dm() { return *w->game().vkr_death_messages; }
  // Kills ana with the cause and gives back the chat line that bob got (then respawns her).
  std::string die(const engine::HpReason& reason) {
    // The chat keeps growing over a test, so the size before the death is what shows whether
    // exactly one line was added.
    const size_t before = engine::testing::chat_of(w->server(), "bob").size();
    ana->set_health(0, reason);
    // Read before the respawn, so a line sent by the respawn could not be counted as part of the
    // announcement.
    std::vector<std::string> chat = engine::testing::chat_of(w->server(), "bob");
    // She must be alive again, or the next call would have no death to report. She is also put
    // back in the column where the block test places its blocks.
    w->server().players().respawn(*ana);
    ana->set_pos({0, 0.5, 0});
    // Any other number of new lines comes back as a marker such as "<0 lines>", which no expected
    // text equals; the game rule test uses it to prove silence.
    if (chat.size() != before + 1) return "<" + std::to_string(chat.size() - before) + " lines>";
    return chat.back();
  }
  engine::ObjectRef spawn(const std::string& kind, engine::Value fields = engine::Value::table()) {
    engine::ObjectRef o = w->server().entities().spawn_entity({3, 1, 3}, kind);
    EXPECT_TRUE(o);
    // The fields are written after the spawn, so they replace whatever the entity set up for
    // itself. With the default empty table nothing is written.
    if (o)
      if (const engine::Table* t = fields.table_ptr())
        for (const auto& [k, v] : *t) o->entity()->set_field(k.string(), v);
    return o;
  }
  // Builds the reason by hand, so a test can name any object as the killer, or none, without a
  // real attack.
  static engine::HpReason punch(engine::ObjectRef by) {
    engine::HpReason r;
    r.type = "punch";
    r.object = std::move(by);
    return r;
  }
  static engine::Value fields(std::initializer_list<std::pair<const char*, engine::Value>> list) {
    engine::Value t = engine::Value::table();
    for (const auto& [k, v] : list) t.set(k, v);
    return t;
  }

  std::unique_ptr<SurvivalWorld> w;
  engine::Player* ana = nullptr;
  engine::Player* bob = nullptr;
};

TEST_F(DeathMessages, DirectDamageTextLastsOneSecondAndTheLatestWins) {
  // A default reason counts as direct damage: only that type reads the pending text, and the first
  // death below is announced with it.
  engine::HpReason direct;
  // Called, then the death in the same step.
  dm().player_damage(*ana, "ana fell into the void.");
  EXPECT_EQ(die(direct), "ana fell into the void.");
  EXPECT_FALSE(dm().pending_message("ana"));

  // The text expires after 1 s.
  dm().player_damage(*ana, "ana was squashed.");
  // Longer than the 1 s for which a text is kept, so the timer has fired.
  w->step_seconds(1.2);
  EXPECT_EQ(die(direct), "ana died.");

  // A second call replaces the first; the first call's expiry leaves it alone.
  dm().player_damage(*ana, "first text");
  // The first timer is due at 1.0 s and the second at 1.5 s. The check comes at 0.5 + 0.7 = 1.2 s,
  // between the two, so only the first has fired, and it must not have removed the newer text.
  w->step_seconds(0.5);
  dm().player_damage(*ana, "second text");
  w->step_seconds(0.7);
  EXPECT_EQ(dm().pending_message("ana"), "second text");
  EXPECT_EQ(die(direct), "second text");

  // Without a call: the general text.
  EXPECT_EQ(die(direct), "ana died.");
}

TEST_F(DeathMessages, PunchDeathsNameTheKiller) {
  struct Case {
    std::string what;
    engine::ObjectRef killer;
    std::set<std::string> texts;
  };
  // All killers are spawned while this list is built, before the first death, so each still has to
  // exist when its turn comes. Shooter ids are stored as numbers, the form in which `shooter_of`
  // accepts them.
  const std::vector<Case> cases = {
      {"player", bob->shared_from_this(), {"ana was killed by bob."}},
      {"named creature",
       spawn("zuva_da:polar_bear", fields({{"nametag", "Snowy"}})),
       {"ana was killed by Snowy."}},
      {"creature", spawn("zuva_da:polar_bear"), {"ana was killed by a polar_bear."}},
      {"empty name tag",
       spawn("zuva_da:polar_bear", fields({{"nametag", ""}})),
       {"ana was killed by a polar_bear."}},
      {"unknown creature", spawn("zuva_da:nameless_beast"), {"ana was killed by a mob."}},
      {"dispenser arrow",
       spawn("vkr_bows:arrow_entity"),
       {"ana was fatally hit by an arrow.", "ana has been killed with an arrow."}},
      {"player's arrow",
       spawn("zuva_da:arrow_entity",
             fields({{vkr_bows::kShooter.name, static_cast<double>(bob->id())}})),
       {"ana was shot by an arrow from bob."}},
      {"named creature's arrow",
       spawn("vkr_bows:arrow_entity",
             fields({{vkr_bows::kShooter.name,
                      static_cast<double>(
                          spawn("zuva_da:polar_bear", fields({{"nametag", "Ice"}}))->id())}})),
       {"ana was shot by an arrow from Ice."}},
      {"creature's arrow",
       spawn("vkr_bows:arrow_entity",
             fields({{vkr_bows::kShooter.name,
                      static_cast<double>(spawn("zuva_da:polar_bear")->id())}})),
       {"ana was fatally hit by an arrow.", "ana has been killed with an arrow."}},
      {"blaze fireball",
       spawn("zuva_da:blaze_fireball"),
       {"ana was burned to death by a blaze's fireball.",
        "ana was killed by a fireball from a blaze."}},
      {"fire charge",
       spawn("zuva_da:blaze_fireball", fields({{zuva_da::kShotFromDispenser.name, true}})),
       {"ana was burned by a fire charge."}},
      {"ghast fireball",
       spawn("zuva_da:fireball"),
       {"A ghast scared ana to death.", "ana has been fireballed by a ghast."}},
      {"other object", spawn("dmtest:rock"), {"ana died."}},
      {"no object", nullptr, {"ana died."}},
  };
  // `die` returns a marker if the chat did not gain exactly one line, so this also catches a
  // silent or doubled announcement.
  for (const Case& c : cases) EXPECT_TRUE(c.texts.count(die(punch(c.killer)))) << c.what;
}

TEST_F(DeathMessages, ACreaturePunchingToDeathIsAnnounced) {
  engine::ObjectRef bear = spawn("zuva_da:polar_bear");
  engine::ToolProfile claws;
  // Enough to kill in one blow, as the assertion below confirms. The point here is that the engine
  // itself fills in the reason, with the bear as its object.
  claws.damage["fleshy"] = 30;
  ana->punch(bear, 10, claws, {0, 0, 1});
  ASSERT_TRUE(ana->is_dead());
  // The victim gets the line as well as the onlooker, since the announcement goes to everyone.
  EXPECT_EQ(engine::testing::chat_of(w->server(), "ana").back(), "ana was killed by a polar_bear.");
  EXPECT_EQ(engine::testing::chat_of(w->server(), "bob").back(), "ana was killed by a polar_bear.");
}

TEST_F(DeathMessages, BlockDamageTakesTheWorstBlockAroundThePlayer) {
  engine::Map& map = w->server().map();
  // Head in fire, feet in lava: the lava's text.
  map.set_block({0, 1, 0}, {"dmtest:lava"});
  map.set_block({0, 2, 0}, {"dmtest:fire"});
  // Exactly the lava's damage per second, so a single round of damage kills, and 1.1 s leaves time
  // for that round.
  ana->set_health(8);
  w->step_seconds(1.1);  // the platform's damage per second
  ASSERT_TRUE(ana->is_dead());
  const std::string lava = engine::testing::chat_of(w->server(), "bob").back();
  EXPECT_TRUE(lava == "ana melted in lava." || lava == "ana took a bath in a hot lava tub.")
      << lava;
  w->server().players().respawn(*ana);
  ana->set_pos({0, 0.5, 0});
  struct Case {
    const char* feet;
    const char* head;
    std::string text;
  };
  // Thorns deal 2 and fire 1, so thorns are the worst block and their lack of a text leads to the
  // general one; the fire's text is not used instead. In the last row both cells are equal and
  // either gives the same text.
  const Case cases[] = {{"air", "dmtest:fire", "ana burned to a crisp."},
                        {"dmtest:thorns", "dmtest:fire", "ana died."},  // the worst has no text
                        {"dmtest:fire", "dmtest:fire", "ana burned to a crisp."}};
  for (const Case& c : cases) {
    map.set_block({0, 1, 0}, {c.feet});
    map.set_block({0, 2, 0}, {c.head});
    engine::HpReason r;
    r.type = "node_damage";
    EXPECT_EQ(die(r), c.text) << c.feet << " " << c.head;
  }
}

TEST_F(DeathMessages, FallAndDrowningHaveTheirOwnLists) {
  struct Case {
    const char* type;
    std::set<std::string> texts;
  };
  // "respawn" has no branch of its own in `death_text` and stands for any cause without a list.
  const Case cases[] = {
      {"fall",
       {"ana fell from a high cliff.", "ana took fatal fall damage.",
        "ana fell victim to gravity."}},
      {"drown", {"ana forgot to breathe.", "ana drowned.", "ana ran out of oxygen."}},
      {"respawn", {"ana died."}},
  };
  for (const Case& c : cases) {
    engine::HpReason r;
    r.type = c.type;
    EXPECT_TRUE(c.texts.count(die(r))) << c.type;
  }
}

TEST_F(DeathMessages, TheGameRuleSwitchesThemOff) {
  w->server().settings().set("vkr_showDeathMessages", "false");
  dm().player_damage(*ana, "ana was squashed.");
  // No line at all, although a text was pending.
  EXPECT_EQ(die({}), "<0 lines>");
  EXPECT_EQ(dm().pending_message("ana"), "ana was squashed.");  // left to its expiry
  w->server().settings().set("vkr_showDeathMessages", "true");
  // No time passes between the two deaths, so the pending text has not expired and is announced as
  // soon as the rule is on again.
  EXPECT_EQ(die({}), "ana was squashed.");
}

TEST_F(DeathMessages, CreatureKillTextsByEntityName) {
  // Tied to the size of the table: a creature row added or removed there has to be matched here.
  EXPECT_EQ(VkrDeathMessages::creature_text_count(), 39u);
  struct Case {
    const char* entity;
    const char* text;
  };
  // The pairs cover the rows where name and text differ most, such as a size form or reversed
  // words. The last two, an unlisted creature and an empty name, must both give the general
  // creature text.
  const Case cases[] = {{"zuva_da:polar_bear", "ana was killed by a polar_bear."},
                        {"zuva_da:slime_big", "ana was killed by a slime."},
                        {"zuva_da:magma_cube_tiny", "ana was killed by a magma cube."},
                        {"zuva_da:villager_zombie", "ana was killed by a zombie villager."},
                        {"zuva_da:baby_pigman", "ana was killed by a baby zombie pigman."},
                        {"zuva_da:guardian_elder", "ana was killed by an elder guardian."},
                        {"zuva_da:cow", "ana was killed by a mob."},
                        {"", "ana was killed by a mob."}};
  for (const Case& c : cases)
    EXPECT_EQ(dm().creature_kill_text(c.entity, "ana"), c.text) << c.entity;
}

}  // namespace
}  // namespace survival
