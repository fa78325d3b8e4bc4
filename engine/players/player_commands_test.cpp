// The built-in chat commands that act on players.
#include <gtest/gtest.h>

#include "engine/players/players_test_support.h"
#include "engine/world/entities.h"

namespace engine::testing {
namespace {

// A world with two joined players at different whole-number positions, so a teleport shows both
// who moved and where, and the replies have exact text. The world is declared first because the
// constructor body joins the players into it.
struct CommandWorld {
  // A fixed spawn point: no map needs to be made for the joins.
  TestWorld w{{players_package()}, {{"static_spawnpoint", "0,0,0"}}};
  Player* ana;
  Player* bob;
  CommandWorld() {
    ana = &join_at(w, "ana", {1, 2, 3});
    bob = &join_at(w, "bob", {-4, 5, 6});
  }
  // Goes through the dispatcher rather than calling a callback, so parsing of the line and the
  // privilege check are exercised too.
  CommandResult run(const std::string& caller, const std::string& line) {
    return w->commands().dispatch(caller, line);
  }
};

TEST(PlayerCommands, ReplyAndEffect) {
  // A refused spawn must leave nothing behind: the objects in the world are still players only.
  const auto no_entity = [](CommandWorld& c) {
    for (const ObjectRef& o : c.w->entities().all_objects()) EXPECT_TRUE(o->is_player());
  };
  struct Case {
    std::string caller, line;
    bool success;
    std::string reply;
    std::function<void(CommandWorld&)> check;
  };
  // Rows without a check pass an empty function; for them the success flag and the reply are the
  // whole expectation.
  const Case cases[] = {
      {"ana", "/give bob t:stone 7", true, "bob receives t:stone 7.",
       [](CommandWorld& c) {
         EXPECT_EQ(c.bob->inventory().get_stack("main", 0), ItemStack("t:stone", 7));
       }},
      {"ana", "/give bob t:nothing", false, "Cannot give an unknown item.", {}},
      {"ana", "/give bob t:stone 0", false, "Cannot give an invalid item string.", {}},
      {"ana", "/give cid t:stone", false, "Player cid is not online.", {}},
      {"ana", "/give", false, "Invalid usage, see /help give.", {}},
      {"ana", "/teleport 10,-2,7.5", true, "Teleported ana to (10,-2,7.5).",
       [](CommandWorld& c) {
         EXPECT_EQ(c.ana->get_pos(), (v3f{10, -2, 7.5}));
       }},
      {"ana", "/teleport bob", true, "Teleported ana to (-4,5,6).",
       [](CommandWorld& c) { EXPECT_EQ(c.ana->get_pos(), c.bob->get_pos()); }},
      {"ana", "/teleport bob ana", true, "Teleported bob to (1,2,3).",
       [](CommandWorld& c) {
         EXPECT_EQ(c.bob->get_pos(), (v3f{1, 2, 3}));
       }},
      {"ana", "/teleport cid", false, "Player cid is not online.", {}},
      {"ana", "/msg bob see you", true, "Message sent.",
       [](CommandWorld& c) {
         EXPECT_EQ(chat_of(c.w.server(), "bob").back(), "DM from ana: see you");
       }},
      {"ana", "/msg bob", false, "Invalid usage, see /help msg.", {}},
      {"ana", "/kill bob", true, "Killed bob.",
       [](CommandWorld& c) { EXPECT_TRUE(c.bob->is_dead()); }},
      {"ana", "/kill", true, "Killed ana.", [](CommandWorld& c) { EXPECT_TRUE(c.ana->is_dead()); }},
      {"ana", "/spawnentity t:nothing 1,2,3", false, "Cannot spawn t:nothing at (1,2,3).", {}},
      {"ana", "/spawnentity t:nothing here", false, "Invalid position here.", {}},
      {"ana", "/spawnentity platform:item 1,2,3", false,
       "Cannot spawn platform:item without an item.", no_entity},
      {"ana", "/spawnentity platform:falling_block 1,2,3", false,
       "Cannot spawn platform:falling_block without a block.", no_entity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new world for each row keeps gifts, moves and deaths from leaking into the next one.
    CommandWorld cw;
    CommandResult r = cw.run(c.caller, c.line);
    EXPECT_EQ(r.success, c.success);
    EXPECT_EQ(r.reply, c.reply);
    EXPECT_EQ(chat_of(cw.w.server(), c.caller).back(), c.reply) << "the reply reaches the caller";
    // An empty std::function would throw when called, so rows without a check are skipped.
    if (c.check) c.check(cw);
  }
}

// clearinv needs nothing for oneself and `server` for another player.
TEST(PlayerCommands, ClearinvPrivileges) {
  CommandWorld c;
  c.ana->inventory().set_stack("main", 3, ItemStack("t:stone", 4));
  c.ana->inventory().set_stack("craft", 0, ItemStack("t:stick"));
  c.bob->inventory().set_stack("main", 0, ItemStack("t:stone", 1));
  // With no privileges left, the refusal below must come from the check inside the callback,
  // because clearinv itself is registered with an empty set.
  c.w->commands().set_privileges("ana", {});
  EXPECT_EQ(c.run("ana", "/clearinv bob").reply, "Missing privileges: server");
  // The refusal has to come before any list is touched, so bob still has his stone.
  EXPECT_FALSE(c.bob->inventory().is_empty("main"));
  EXPECT_TRUE(c.run("ana", "/clearinv").success);
  EXPECT_TRUE(c.ana->inventory().is_empty("main"));
  EXPECT_TRUE(c.ana->inventory().is_empty("craft"));
  // Clearing empties the slots without removing them.
  EXPECT_EQ(c.ana->inventory().get_size("main"), 32);
  // The same line that was refused above now succeeds, so the privilege alone makes the
  // difference.
  c.w->commands().grant("ana", {"server"});
  EXPECT_TRUE(c.run("ana", "/clearinv bob").success);
  EXPECT_TRUE(c.bob->inventory().is_empty("main"));
}

// The commands keep the privileges the contract gives them.
TEST(PlayerCommands, RegisteredWithTheirPrivileges) {
  // Needs no players, since only the registered definitions are read.
  TestWorld w({players_package()});
  struct Row {
    const char* name;
    PrivSet privs;
  };
  const Row rows[] = {{"kill", {"server"}}, {"msg", {"shout"}}, {"teleport", {"teleport"}},
                      {"clearinv", {}},     {"give", {"give"}}, {"spawnentity", {"give"}}};
  for (const Row& r : rows) {
    const ChatCommand* cmd = w->commands().chat_command(r.name);
    // Stops the test on a missing command, because the next line dereferences the pointer.
    ASSERT_NE(cmd, nullptr) << r.name;
    EXPECT_EQ(cmd->privs, r.privs) << r.name;
  }
}

}  // namespace
}  // namespace engine::testing
