/*
 * Tests privileges, chat command dispatch, bans and the shutdown request against a real Server
 * whose world is a directory in the system's temporary path. The fixture opens that server before
 * each test body, and a test that needs other settings, or wants to see what was stored, closes it
 * and opens a new one on the same directory. Most checks go through dispatch, as a chat line
 * would, and compare the reply word for word, so the texts of the built-in commands are fixed here
 * too. State is set up by calling Commands directly, often with set_privileges, so that a test
 * does not depend on what a new player starts with.
 */
#include "engine/server/commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/server/server.h"
#include "engine/server/storage.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test its own world. The directory name joins the test's name and the process id, so
// tests running at the same time in several processes do not share files.
class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() {
    world = fs::temp_directory_path() /
            ("quarry-commands-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
             std::to_string(getpid()));
    // A directory left by an earlier run that ended early could bear the same name, and its stored
    // privileges and bans would be loaded into this test.
    fs::remove_all(world);
    server = open();
  }
  ~CommandsTest() override {
    // The server goes first because its database lies in the directory that is removed next.
    server.reset();
    fs::remove_all(world);
  }

  // Only builds a server on the world directory; the caller stores it. No other server should have
  // that directory open at the time, which is why reopen() closes the old one first.
  std::unique_ptr<Server> open(std::map<std::string, std::string> settings = {},
                               bool single = true) {
    ServerOptions o;
    o.world_path = world;
    o.quiet = true;
    o.single_player = single;
    o.settings = std::move(settings);
    // emplace keeps a value that the caller passed under this key.
    o.settings.emplace("sqlite_synchronous", "off");  // test worlds need no disk syncs
    return std::make_unique<Server>(std::move(o));
  }
  // Restarts on the same files. The reset must come first: assigning the result of open() alone
  // would build the new server while the old one still held the world. Registered commands and
  // privileges, hooks and the local player's name are lost with the old server; what was written
  // to disk comes back.
  void reopen(std::map<std::string, std::string> settings = {}, bool single = true) {
    server.reset();
    server = open(std::move(settings), single);
  }
  // Looks the object up at each call, since a reference kept across reopen() would dangle.
  Commands& cmds() { return server->commands(); }

  fs::path world;
  std::unique_ptr<Server> server;
};

TEST_F(CommandsTest, DispatchSplitsNameAndParameterAndSendsTheReply) {
  cmds().set_chat_sender({});  // without a sender (no screens), replies are recorded
  std::vector<std::string> params;
  cmds().register_chat_command(
      "echo", {"<text>", "Echo", {}, [&](const std::string& caller, const std::string& p) {
                 params.push_back(p);
                 return CommandResult{true, p.empty() ? "" : caller + ": " + p};
               }});
  cmds().set_privileges("ana", {});
  // One blank separates the name from the parameter. What follows keeps its inner and trailing
  // blanks, so "/echo a  b " hands over "a  b ".
  EXPECT_EQ(cmds().dispatch("ana", "/echo a  b ").reply, "ana: a  b ");
  cmds().dispatch("ana", "/echo");
  cmds().dispatch("ana", "/echo ");
  EXPECT_EQ(params, (std::vector<std::string>{"a  b ", "", ""}));
  // Empty replies are not sent.
  EXPECT_EQ(cmds().sent_chat(), (std::vector<ChatMessage>{{"ana", "ana: a  b "}}));

  // A refusal takes the same way as a normal reply: it is returned and also sent to the caller as
  // chat.
  CommandResult unknown = cmds().dispatch("ana", "/nope x");
  EXPECT_FALSE(unknown.success);
  EXPECT_EQ(unknown.reply, "Unknown command: /nope");
  EXPECT_EQ(cmds().sent_chat().back(), (ChatMessage{"ana", "Unknown command: /nope"}));
}

TEST_F(CommandsTest, MissingPrivilegesAreRefusedBeforeTheHandlerRuns) {
  int runs = 0;
  // The names are given out of order on purpose: PrivSet sorts them, so the refusal lists alpha
  // before zeta. interact is left out of it because bob holds it.
  cmds().register_chat_command(
      "secret",
      {"", "", {"zeta", "alpha", "interact"}, [&](const std::string&, const std::string&) {
         ++runs;
         return CommandResult{true, "done"};
       }});
  cmds().set_privileges("bob", {"interact"});
  CommandResult r = cmds().dispatch("bob", "/secret");
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.reply, "Missing privileges: alpha, zeta");
  EXPECT_EQ(runs, 0);
  PrivCheck check = cmds().has_privs("bob", {"zeta", "interact", "alpha"});
  EXPECT_FALSE(check.ok);
  EXPECT_EQ(check.missing, (std::vector<std::string>{"alpha", "zeta"}));

  // grant() takes names that this test never registered; the check for unknown privileges belongs
  // to the /grant command.
  cmds().grant("bob", {"alpha", "zeta"});
  EXPECT_EQ(cmds().dispatch("bob", "/secret").reply, "done");
  // "nobody" has no record, so only every_privilege lets this call through. With bob's second try
  // it makes two runs; the refused first try is not counted.
  EXPECT_EQ(cmds().dispatch("nobody", "/secret", /*every_privilege=*/true).reply, "done");
  EXPECT_EQ(runs, 2);
}

TEST_F(CommandsTest, ReplacingACommandAndCallingItsFunctionDirectly) {
  cmds().register_chat_command("x", {"", "first", {}, [](const std::string&, const std::string&) {
                                       return CommandResult{true, "first"};
                                     }});
  cmds().register_chat_command("x",
                               {"", "second", {}, [](const std::string& c, const std::string& p) {
                                  return CommandResult{false, c + "/" + p};
                                }});
  const ChatCommand* x = cmds().chat_command("x");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->description, "second");
  // Calling the function directly goes round dispatch: no privileges are checked, no chat is sent,
  // and the caller may be a name without a record.
  EXPECT_EQ(x->func("cmdblock", "p").reply, "cmdblock/p");
  // The function is a valid one here, so the blank in the name is the only cause of the throw. The
  // next line turns this round, with a good name and no function.
  EXPECT_THROW(cmds().register_chat_command("bad name", {"", "", {}, x->func}), RegistrationError);
  EXPECT_THROW(cmds().register_chat_command("nofunc", {}), RegistrationError);
}

TEST_F(CommandsTest, OnlyTheNamedLocalPlayerIsTheSinglePlayer) {
  struct Case {
    bool single_server;
    const char* local;  // "" names nobody
    const char* player;
    bool single;
  };
  // With nobody named, both ana and bob count as the single player; once ana is named, bob no
  // longer does. Without a single-player server the local name changes nothing, as the rows for
  // ana and root show.
  const Case cases[] = {
      {true, "", "ana", true},        {true, "", "bob", true},   {true, "ana", "ana", true},
      {true, "ana", "bob", false},    {false, "", "ana", false}, {false, "ana", "ana", false},
      {false, "root", "root", false},
  };
  for (const Case& c : cases) {
    // Narrowing the defaults to shout means that "server" can come only from the single player's
    // or the admin's share, which makes it the marker checked below.
    reopen({{"default_privileges", "shout"}, {"admin_name", "root"}}, c.single_server);
    cmds().set_local_player(c.local);
    const std::string where = std::string(c.single_server ? "single-player" : "server") +
                              ", local \"" + c.local + "\", " + c.player;
    EXPECT_EQ(cmds().is_single_player(c.player), c.single) << where;
    const PrivSet privs = cmds().initial_privileges(c.player);
    const bool admin = std::string(c.player) == "root";
    EXPECT_EQ(privs.count("server") > 0, c.single || admin) << where;
    EXPECT_TRUE(privs.count("shout")) << where;
    if (!c.single && !admin) {
      EXPECT_EQ(privs, (PrivSet{"shout"})) << where;
    }
  }
}

TEST_F(CommandsTest, InitialPrivilegesFollowTheDefaultsSinglePlayerAndAdmin) {
  // The two flags are give_to_singleplayer and give_to_admin, in that order.
  cmds().register_privilege("quiet", {"not for the single player", false, true});
  cmds().register_privilege("nobody", {"for nobody", false, false});
  PrivSet single = cmds().initial_privileges("ana");
  EXPECT_TRUE(single.count("interact") && single.count("shout") && single.count("server"));
  EXPECT_FALSE(single.count("quiet") || single.count("nobody") || single.count("creative"));

  reopen({{"default_privileges", "shout, fly"}, {"admin_name", "root"}}, /*single=*/false);
  // Registered again because the reopen dropped it.
  cmds().register_privilege("quiet", {"not for the single player", false, true});
  EXPECT_EQ(cmds().initial_privileges("ana"), (PrivSet{"fly", "shout"}));
  PrivSet admin = cmds().initial_privileges("root");
  EXPECT_TRUE(admin.count("quiet") && admin.count("server") && admin.count("fly"));
  EXPECT_FALSE(admin.count("creative"));

  EXPECT_TRUE(cmds().ensure_record("ana"));
  cmds().revoke("ana", {"fly"});
  // An existing record is left alone, so a player who joins again does not get the revoked fly
  // back.
  EXPECT_FALSE(cmds().ensure_record("ana"));
  EXPECT_EQ(cmds().privileges("ana"), (PrivSet{"shout"}));
  // A change before the first join starts from the initial privileges.
  cmds().grant("newcomer", {"give"});
  EXPECT_EQ(cmds().privileges("newcomer"), (PrivSet{"fly", "give", "shout"}));
  EXPECT_FALSE(cmds().ensure_record("newcomer"));
}

TEST_F(CommandsTest, PrivilegesAndBansSurviveAReopen) {
  cmds().set_privileges("ana", {"interact", "give"});
  cmds().revoke("ana", {"give"});
  // An empty set is still a record. If it were lost at the reopen, bob would count as new and get
  // the initial privileges at his next join.
  cmds().set_privileges("bob", {});
  EXPECT_TRUE(cmds().ban("zed"));
  EXPECT_TRUE(cmds().ban("carl"));
  EXPECT_TRUE(cmds().ban("mia"));
  EXPECT_TRUE(cmds().unban("mia"));
  EXPECT_FALSE(cmds().unban("mia"));
  EXPECT_FALSE(cmds().ban("two words"));
  EXPECT_FALSE(cmds().ban(""));
  reopen();
  EXPECT_EQ(cmds().privileges("ana"), (PrivSet{"interact"}));
  EXPECT_TRUE(cmds().has_record("bob"));
  EXPECT_TRUE(cmds().privileges("bob").empty());
  // A ban by itself creates no privilege record.
  EXPECT_FALSE(cmds().has_record("carl"));
  EXPECT_TRUE(cmds().is_banned("zed"));
  EXPECT_FALSE(cmds().is_banned("mia"));
  EXPECT_EQ(cmds().ban_list_text(), "carl, zed");
  EXPECT_EQ(server->storage().read_file("bans.txt"), "carl\nzed\n");
}

TEST_F(CommandsTest, BuiltInBanUnbanAndShutdown) {
  cmds().set_privileges("op", {"ban", "server"});
  std::vector<std::string> banned;
  cmds().on_ban([&](const std::string& n) { banned.push_back(n); });
  EXPECT_EQ(cmds().dispatch("op", "/ban eve").reply, "Banned eve.");
  EXPECT_EQ(cmds().dispatch("op", "/ban eve").reply, "eve is already banned.");
  // The hook ran once: banning a name that is already banned does not call it again.
  EXPECT_EQ(banned, (std::vector<std::string>{"eve"}));
  EXPECT_TRUE(cmds().is_banned("eve"));
  EXPECT_FALSE(cmds().dispatch("op", "/ban").success);
  EXPECT_EQ(cmds().dispatch("op", "/unban eve").reply, "Unbanned eve.");
  EXPECT_EQ(cmds().dispatch("op", "/unban eve").reply, "eve is not banned.");
  EXPECT_TRUE(server->log().contains("op bans eve", LogLevel::Action));

  EXPECT_FALSE(cmds().shutdown_requested());
  EXPECT_TRUE(cmds().dispatch("op", "/shutdown").success);
  EXPECT_TRUE(cmds().shutdown_requested());
  EXPECT_TRUE(server->shutdown_requested());
}

TEST_F(CommandsTest, BuiltInGrantAndRevoke) {
  cmds().set_privileges("op", {"privileges"});
  cmds().set_privileges("ana", {"interact"});
  EXPECT_EQ(cmds().dispatch("op", "/grant ana give, teleport").reply,
            "Privileges of ana: give, interact, teleport");
  EXPECT_EQ(cmds().dispatch("op", "/revoke ana give").reply,
            "Privileges of ana: interact, teleport");
  EXPECT_EQ(cmds().dispatch("op", "/grant ana flying").reply, "Unknown privilege: flying");
  // The command refuses a name without a record, while calling grant() directly would create one.
  EXPECT_EQ(cmds().dispatch("op", "/grant ghost give").reply, "Player ghost does not exist.");
  EXPECT_EQ(cmds().dispatch("op", "/grant ana").reply, "Invalid parameters (see /help grant)");
  EXPECT_TRUE(cmds().dispatch("op", "/grant ana all").success);
  // Comparing sizes is enough to show that "all" covers every registered privilege, as /grant
  // accepts no others.
  EXPECT_EQ(cmds().privileges("ana").size(), cmds().registered_privileges().size());
  EXPECT_EQ(cmds().dispatch("op", "/revoke ana all").reply, "Privileges of ana: (none)");
  EXPECT_TRUE(cmds().privileges("ana").empty());
}

// /privs needs no privilege: anyone may read their own or another player's.
TEST_F(CommandsTest, BuiltInPrivsListsAPlayersPrivileges) {
  cmds().set_privileges("ana", {"shout", "interact"});
  cmds().set_privileges("bob", {});
  struct Case {
    const char* caller;
    const char* line;
    const char* reply;
  };
  // Blanks around the name do not count. The last row is the console, which has no name of its own
  // to fall back on, so it must give one.
  const Case cases[] = {
      {"ana", "/privs", "Privileges of ana: interact, shout"},
      {"bob", "/privs ana", "Privileges of ana: interact, shout"},
      {"ana", "/privs  bob ", "Privileges of bob: (none)"},
      {"ana", "/privs ghost", "Player ghost does not exist."},
      {"", "/privs", "Invalid parameters (see /help privs)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cmds().dispatch(c.caller, c.line, std::string(c.caller).empty()).reply, c.reply)
        << c.caller << " " << c.line;
  EXPECT_EQ(cmds().dispatch("ana", "/help privs").reply,
            "/privs [<name>]: Show the privileges of yourself or of another player");
}

// The console runs commands as the empty caller; the log names it.
TEST_F(CommandsTest, TheConsolesCommandsAreLoggedAsTheConsoles) {
  cmds().set_privileges("bob", {"interact"});
  EXPECT_TRUE(cmds().dispatch("", "/grant bob give", true).success);
  EXPECT_TRUE(server->log().contains("[engine] the console grants give to bob", LogLevel::Action));
  // An empty caller put into the line as it is would leave two blanks before "grants".
  EXPECT_FALSE(server->log().contains("  grants"));
}

TEST_F(CommandsTest, BuiltInTimeSetsTheTimeOfDay) {
  cmds().set_privileges("op", {"settime"});
  struct Case {
    const char* param;
    std::optional<double> tod;
  };
  // A plain number counts in 24000ths of a day, so 6000 gives 0.25, and 24000 wraps to 0.0. A
  // clock time is hours over 24: 18:00 gives 0.75. The hour may have one digit, but the minutes
  // need two, so "12:5" is refused.
  const Case cases[] = {
      {"6000", 0.25},          {"0", 0.0},
      {"24000", 0.0},          {"18:00", 0.75},
      {"7:30", 7.5 / 24},      {"24001", std::nullopt},
      {"-5", std::nullopt},    {"12:5", std::nullopt},
      {"24:00", std::nullopt}, {"noon", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const Case& c : cases) {
    // No accepted row gives 0.5, so this start value shows both that a good parameter changed the
    // clock and that a refused one left it alone.
    server->clock().set_time_of_day(0.5);
    CommandResult r = cmds().dispatch("op", std::string("/time ") + c.param);
    EXPECT_EQ(r.success, c.tod.has_value()) << c.param;
    EXPECT_DOUBLE_EQ(server->clock().time_of_day(), c.tod.value_or(0.5)) << c.param;
  }
  server->clock().set_time_of_day(0.75);
  EXPECT_EQ(cmds().dispatch("op", "/time").reply, "Current time is 18:00");
  EXPECT_EQ(cmds().dispatch("op", "/time 7:05").reply, "Time of day set to 7:05.");
}

TEST_F(CommandsTest, BuiltInHelp) {
  cmds().set_privileges("ana", {});
  CommandResult list = cmds().dispatch("ana", "/help");
  EXPECT_EQ(list.reply.rfind("Available commands: ", 0), 0u) << list.reply;
  // The blanks keep " ban " from matching inside "unban". ana holds no privileges, so the list
  // also names commands she may not run.
  for (const char* name :
       {" ban ", " grant ", " help ", " revoke ", " shutdown ", " time ", " unban"})
    EXPECT_NE(list.reply.find(name), std::string::npos) << name;
  EXPECT_LT(list.reply.find(" grant "), list.reply.find(" help "));  // sorted
  EXPECT_EQ(cmds().dispatch("ana", "/help grant").reply,
            "/grant <name> <privileges>: Give privileges to a player");
  EXPECT_EQ(cmds().dispatch("ana", "/help /shutdown").reply, "/shutdown: Shut down the server");
  EXPECT_EQ(cmds().dispatch("ana", "/help nope").reply, "Command not available: nope");
}

TEST_F(CommandsTest, TheInstalledChatSenderGetsTheReplies) {
  std::vector<ChatMessage> got;
  cmds().set_chat_sender([&](const std::string& to, const std::string& text) {
    got.push_back({to, text});
  });
  cmds().dispatch("ana", "/nope");
  EXPECT_EQ(got, (std::vector<ChatMessage>{{"ana", "Unknown command: /nope"}}));
  // An installed sender takes the place of the recording, so nothing is kept here.
  EXPECT_TRUE(cmds().sent_chat().empty());
}

}  // namespace
}  // namespace engine
