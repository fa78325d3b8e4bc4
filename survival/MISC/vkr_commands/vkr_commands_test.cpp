// The survival game's chat commands driven through players' chat requests.
#include "survival/MISC/vkr_commands/vkr_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/hooks.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/players.h"
#include "engine/server/commands.h"
#include "engine/testing/fixtures.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ITEMS/gearward/armor_test_support.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

// Must equal the name the kill compares with, or the totem would stay in the hand and the tests
// below would fail.
constexpr const char* kTotem = "zuva_da:totem";

// Makes sure a totem item exists in the test worlds. If one is already registered, the package
// leaves that definition alone.
engine::PackageSpec totem_package() {
  return engine::testing::test_package("test_totem", [](engine::Server& s) {
    if (s.registry().item(kTotem)) return;
    engine::ItemDef def;
    // The item's prefix is not this package's name, and the name is registered with a colon in
    // front; the tests then wield the item and read it back without the colon.
    def.name = std::string(":") + kTotem;
    def.description = "Totem";
    s.registry().register_craft_item(def);
  });
}

// The shared base for test worlds: the given settings go through with_standins, and the totem
// package is appended to the inserted ones.
testing::SurvivalWorldOptions options(std::map<std::string, std::string> settings = {}) {
  testing::SurvivalWorldOptions o = testing::with_standins(std::move(settings));
  o.inserted.push_back(totem_package());
  return o;
}

// Needs the whole text at Action level; a longer line or another level does not count. The entire
// log is searched, so a check that something was not logged needs a world where it has not
// happened earlier.
bool logged(engine::Server& s, const std::string& text) {
  const auto& lines = s.log().lines();
  return std::any_of(lines.begin(), lines.end(), [&](const engine::LogLine& l) {
    return l.level == engine::LogLevel::Action && l.text == text;
  });
}

// Looks through all chat lines of the player rather than the last one, so lines that arrive after
// an announcement do not hide it.
bool received(engine::Server& s, const std::string& name, const std::string& text) {
  const std::vector<std::string> lines = engine::testing::chat_of(s, name);
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The test framework builds a new fixture for each test, so health, bans, privileges and placed
// blocks do not leak from one test to the next.
class Commands : public ::testing::Test {
 protected:
  testing::SurvivalWorld w{options()};
  engine::Server& s() { return w.server(); }
  // Sends the chat line as the player; the reply is the last line the player received.
  std::string chat(engine::Player& p, const std::string& line) {
    // The count taken beforehand tells a new line from an old one: a command without any reply
    // gives "" instead of the previous answer. The helper also expects the line to be accepted, so
    // the overlong message further down is sent without it.
    const size_t before = engine::testing::chat_of(s(), p.name()).size();
    EXPECT_TRUE(s().players().chat(p, line)) << line;
    const std::vector<std::string> lines = engine::testing::chat_of(s(), p.name());
    return lines.size() > before ? lines.back() : "";
  }
};

// The rows share one world, and the second first sets bob's health to 0. Checking ana's health
// after each row shows that a refused kill does not fall back on the caller.
TEST_F(Commands, KillRefusesWhatItCannotKill) {
  engine::Player& ana = testing::join_on_floor(w, "ana");
  engine::Player& bob = w.join("bob", {2, 0.5, 0});
  struct Case {
    const char* what;
    const char* line;
    bool bob_dead;
    const char* reply;
  } cases[] = {
      {"an offline player", "/kill nobody", false, "Player nobody does not exist."},
      {"a dead victim", "/kill bob", true, "bob is already dead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bob_dead) bob.set_health(0);
    EXPECT_EQ(chat(ana, c.line), c.reply);
    EXPECT_EQ(ana.health(), 20);
  }
  // Done last, because ana has to be alive for the health checks above. The bare command resolves
  // to herself and gets the wording for oneself.
  ana.set_health(0);
  EXPECT_EQ(chat(ana, "/kill"), "You are already dead");
}

TEST_F(Commands, KillWithDamageOffRefusesEvenOneself) {
  // Damage is a setting of the world, so this test builds its own. The chat helper is tied to the
  // fixture's world, hence the direct calls.
  testing::SurvivalWorld off{options({{"enable_damage", "false"}})};
  engine::Player& ana = testing::join_on_floor(off, "ana");
  for (const char* line : {"/kill", "/kill ana"}) {
    off.server().players().chat(ana, line);
    EXPECT_EQ(engine::testing::chat_of(off.server(), "ana").back(),
              "Players can't be killed right now, damage has been disabled.");
    EXPECT_EQ(ana.health(), 20);
  }
}

// One row is a suicide without a totem, the other a kill of someone else who holds one. Bob is
// checked for both announcements, so the first row also shows that a player other than the victim
// hears of the death.
TEST_F(Commands, KillAnnouncesLogsAndTakesTheTotemFirst) {
  engine::Player& ana = testing::join_on_floor(w, "ana");
  engine::Player& bob = w.join("bob", {2, 0.5, 0});
  struct Case {
    const char* line;
    engine::Player* victim;
    bool totem;
    const char* announced;
    const char* log;
  } cases[] = {
      {"/kill", &ana, false, "ana committed suicide.", "ana committed suicide using /kill"},
      {"/kill bob", &bob, true, "bob was killed by ana.", "ana killed bob using /kill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The totem is in the hand right before the kill, so health 0 and an empty hand together show
    // that it was taken away and did not rescue the victim.
    if (c.totem) testing::wield(*c.victim, engine::ItemStack(kTotem));
    EXPECT_TRUE(s().players().chat(ana, c.line));
    EXPECT_EQ(c.victim->health(), 0);
    EXPECT_TRUE(c.victim->wielded().is_empty());
    EXPECT_TRUE(received(s(), "bob", c.announced));
    EXPECT_TRUE(logged(s(), c.log));
    // Ana dies in the first row and sends the command of the second, so she has to be brought back
    // in between.
    EXPECT_TRUE(s().players().respawn(*c.victim));
  }
}

// A full diamond set cancels a loss whenever its heal sum beats the draw; the kill must not
// be cancelled.
TEST(CommandsArmor, KillPassesTheArmorsChanceToCancel) {
  testing::SurvivalWorldOptions o = armor_test::armor_options();
  o.inserted.push_back(totem_package());
  testing::SurvivalWorld w(o);
  engine::Server& s = w.server();
  engine::Player& ana = testing::join_on_floor(w, "ana");
  armor_test::put_on_set(s, ana, armor_test::full_set("diamond"));
  // Without the kill's reason the same draw cancels a loss of everything.
  armor_test::seed_for_draw(s, 1);
  ana.set_health(0);
  // The control step: unless the armor cancels this plain loss, a successful kill below would say
  // nothing about the reason it carries.
  ASSERT_EQ(ana.health(), 20) << "the armor did not cancel: the test proves nothing";
  testing::wield(ana, engine::ItemStack(kTotem));
  // Seeded again so that the kill meets the same draw that has just cancelled the plain loss.
  armor_test::seed_for_draw(s, 1);
  s.players().chat(ana, "/kill");
  EXPECT_EQ(ana.health(), 0);
  EXPECT_TRUE(ana.wielded().is_empty());
  EXPECT_TRUE(logged(s, "ana committed suicide using /kill"));
}

// Where a health-change filter still keeps the victim alive, the kill reports failure,
// leaves the totem in the hand and logs nothing.
TEST(CommandsGuarded, AKillThatDoesNotKillFailsAndKeepsTheTotem) {
  testing::SurvivalWorldOptions o = options();
  o.inserted.push_back(engine::testing::test_package("test_guard", [](engine::Server& s) {
    // The filter turns each loss into no change: going from 20 to 0 is a change of -20, which
    // becomes 0, so the health stays at 20.
    s.hooks().health_filter.push_back([](engine::Player&, double change, const engine::HpReason&) {
      return change < 0 ? 0.0 : change;
    });
  }));
  testing::SurvivalWorld w(o);
  engine::Server& s = w.server();
  engine::Player& ana = testing::join_on_floor(w, "ana");
  testing::wield(ana, engine::ItemStack(kTotem));
  s.players().chat(ana, "/kill");
  EXPECT_EQ(engine::testing::chat_of(s, "ana").back(), "ana could not be killed.");
  EXPECT_EQ(ana.health(), 20);
  // The kill empties the hand before it sets the health, so finding the totem here shows that it
  // was put back.
  EXPECT_EQ(ana.wielded().get_name(), kTotem);
  EXPECT_FALSE(logged(s, "ana committed suicide using /kill"));
}

// Every row writes to a cell of its own, so a block left by an earlier row cannot make a later one
// pass. The fractional row checks the rounding: 2.2 lands in cell 2 and -1.8 in cell -2. The last
// row shows that the count 5 appears in the reply but not in the node's state.
TEST_F(Commands, SetblockReadsThePositionInEachForm) {
  engine::Player& ana = testing::join_on_floor(w, "ana");
  struct Case {
    const char* param;
    engine::v3i pos;
    const char* block;
    const char* reply;
  } cases[] = {
      {"1,2,3 vkr_core:glass", {1, 2, 3}, "vkr_core:glass", "vkr_core:glass spawned."},
      {"1 2 4 vkr_core:glass", {1, 2, 4}, "vkr_core:glass", "vkr_core:glass spawned."},
      {"1, 2,  5 vkr_core:glass", {1, 2, 5}, "vkr_core:glass", "vkr_core:glass spawned."},
      {"-3,2,-4 vkr_core:cobweb", {-3, 2, -4}, "vkr_core:cobweb", "vkr_core:cobweb spawned."},
      {"2.2,3,-1.8   vkr_core:stone", {2, 3, -2}, "vkr_core:stone", "vkr_core:stone spawned."},
      {"3,1,3 vkr_core:stone 5", {3, 1, 3}, "vkr_core:stone", "vkr_core:stone 5 spawned."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    EXPECT_EQ(chat(ana, std::string("/setblock ") + c.param), c.reply);
    const engine::Node node = s().map().get_block(c.pos);
    EXPECT_EQ(node.name, c.block);
    EXPECT_EQ(node.state, 0);
  }
}

// The first six rows fail on the position. Of these, "1,-,3" and "1.2.3,2,3" have only permitted
// characters and fail when the numbers are converted. The last two have a good position but name
// an item that is no block and an unknown name.
TEST_F(Commands, SetblockRefusesBadParametersAndNonBlocks) {
  engine::Player& ana = testing::join_on_floor(w, "ana");
  struct Case {
    const char* param;
    const char* reply;
  } cases[] = {
      {"1,2,3", "Invalid parameters (see /help setblock)"},
      {"", "Invalid parameters (see /help setblock)"},
      {"1,2 vkr_core:stone", "Invalid parameters (see /help setblock)"},
      {"1,-,3 vkr_core:stone", "Invalid parameters (see /help setblock)"},
      {"1.2.3,2,3 vkr_core:stone", "Invalid parameters (see /help setblock)"},
      {"a,2,3 vkr_core:stone", "Invalid parameters (see /help setblock)"},
      {"1,2,3 vkr_core:stick", "Invalid node"},
      {"1,2,3 no_such:block", "Invalid node"},
  };
  // The last two rows aim at this cell, so glass is put there first; a refused command that still
  // wrote would replace it.
  s().map().set_block({1, 2, 3}, engine::Node{"vkr_core:glass", 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    EXPECT_EQ(chat(ana, std::string("/setblock ") + c.param), c.reply);
    EXPECT_EQ(s().map().get_block({1, 2, 3}).name, "vkr_core:glass");
  }
  const engine::ChatCommand* def = s().commands().chat_command("setblock");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->privs, (engine::PrivSet{"give", "interact"}));
}

// Exact comparison of the doubles works because values such as -1.5 and 3.25 have exact binary
// forms. The refused rows cover a missing blank before the block string, a leading blank, a wrong
// separator and a number with stray minus signs.
TEST(SetblockParams, ParsesTheFormOnly) {
  struct Case {
    const char* text;
    bool ok;
    double x, y, z;
    const char* node;
  } cases[] = {
      {"1,2,3 a:b", true, 1, 2, 3, "a:b"},   {"-1.5 2 3.25   a:b c", true, -1.5, 2, 3.25, "a:b c"},
      {"1,  2,3 a:b", true, 1, 2, 3, "a:b"}, {"1,2,3a:b", false, 0, 0, 0, ""},
      {" 1,2,3 a:b", false, 0, 0, 0, ""},    {"1;2;3 a:b", false, 0, 0, 0, ""},
      {"1--,2,3 a:b", false, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<SetblockParams> p = parse_setblock(c.text);
    // Stops the test on a mismatch, so the fields are not read from an absent result; rows that
    // are rightly refused end at the next line.
    ASSERT_EQ(p.has_value(), c.ok);
    if (!p) continue;
    EXPECT_EQ(p->x, c.x);
    EXPECT_EQ(p->y, c.y);
    EXPECT_EQ(p->z, c.z);
    EXPECT_EQ(p->node, c.node);
  }
}

// The list ends each name with a line break, the last one too, and `who` must give the same text
// as `list`.
TEST_F(Commands, ListSeedAndBanlistReplyToTheCaller) {
  engine::Player& ana = testing::join_on_floor(w, "ana");
  EXPECT_EQ(chat(ana, "/list"), "ana\n");
  EXPECT_EQ(chat(ana, "/who"), "ana\n");
  w.join("bob", {2, 0.5, 0});
  EXPECT_EQ(chat(ana, "/list"), "ana\nbob\n");
  EXPECT_EQ(chat(ana, "/seed"), "1");
  // Banned against alphabetical order, so the expected "carl, zed" shows that the listing is
  // sorted and not in order of banning.
  s().commands().ban("zed");
  s().commands().ban("carl");
  EXPECT_EQ(chat(ana, "/banlist"), "Ban list: carl, zed");
  EXPECT_EQ(s().commands().chat_command("banlist")->privs,
            s().commands().chat_command("ban")->privs);
}

// Runs from no privilege, through the grant, to a message over the limit. Ana is refused at first
// because the privilege has to be granted explicitly.
TEST_F(Commands, SayNeedsAnnounceAndReachesEveryone) {
  engine::Player& ana = testing::join_on_floor(w, "ana");
  w.join("bob", {2, 0.5, 0});
  EXPECT_FALSE(s().commands().has_priv("ana", "announce"));
  EXPECT_EQ(chat(ana, "/say hello"), "Missing privileges: announce");
  engine::testing::grant(s(), "ana", {"announce"});
  chat(ana, "/say hello all");
  EXPECT_TRUE(received(s(), "bob", "[ana] hello all"));
  EXPECT_TRUE(received(s(), "ana", "[ana] hello all"));
  // A line past the chat length limit reaches nobody, whether a player sends it or the
  // console runs it.
  const std::string too_long = "/say " + std::string(600, 'x');
  const std::string refusal = "Message too long: the limit is 500 characters.";
  // Counted before both attempts, so the equal count at the end shows that neither reached bob.
  const size_t bob_lines = engine::testing::chat_of(s(), "bob").size();
  // Here the chat call itself returns false, and the reason is read from the player's last refusal
  // instead of a chat line.
  EXPECT_FALSE(s().players().chat(ana, too_long));
  EXPECT_EQ(ana.last_refusal(), refusal);
  // An empty caller stands for the console. The line is dispatched directly, without the players'
  // chat call, and is still refused with the same text.
  const engine::CommandResult r = s().commands().dispatch("", too_long, true);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reply, refusal);
  EXPECT_EQ(engine::testing::chat_of(s(), "bob").size(), bob_lines);
  EXPECT_EQ(s().commands().privilege("announce")->description, "Can use /say");
  EXPECT_EQ(s().commands().privilege("maphack")->description,
            "Can place and use advanced blocks like mob spawners, command blocks and barriers.");
}

TEST_F(Commands, AliasesCarryTheirTargetsDefinitions) {
  const engine::Commands& commands = s().commands();
  // Written out again because the table in the implementation is local to that source file; a new
  // alias has to be added here too.
  const std::pair<const char*, const char*> aliases[] = {
      {"?", "help"},        {"who", "list"},           {"pardon", "unban"},
      {"stop", "shutdown"}, {"summon", "spawnentity"}, {"tell", "msg"},
      {"w", "msg"},         {"tp", "teleport"},        {"clear", "clearinv"},
  };
  for (const auto& [alias, target] : aliases) {
    SCOPED_TRACE(alias);
    const engine::ChatCommand* a = commands.chat_command(alias);
    const engine::ChatCommand* t = commands.chat_command(target);
    // Both lookups must succeed before the definitions are compared, since either can give null.
    ASSERT_TRUE(a && t);
    EXPECT_EQ(a->params, t->params);
    EXPECT_EQ(a->description, t->description);
    EXPECT_EQ(a->privs, t->privs);
  }
  // The actions behave as their targets'.
  engine::Player& ana = testing::join_on_floor(w, "ana");
  w.join("bob", {2, 0.5, 0});
  // Equal texts and privileges do not prove equal behavior, so three of the aliases are also run:
  // `tp` by the position reached, `w` and `tell` by the message bob receives.
  chat(ana, "/tp 3,4,5");
  EXPECT_EQ(ana.get_pos(), (engine::v3f{3, 4, 5}));
  for (const char* line : {"/w bob hi", "/tell bob hi"}) {
    EXPECT_EQ(chat(ana, line), "Message sent.");
    EXPECT_EQ(engine::testing::chat_of(s(), "bob").back(), "DM from ana: hi");
  }
}

}  // namespace
}  // namespace survival
