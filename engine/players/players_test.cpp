// Joining, leaving, the saved records across restarts, refusals and the join hooks.
#include "engine/players/players.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/sqlite_db.h"
#include "engine/players/players_test_support.h"
#include "engine/server/players_database.h"

namespace engine::testing {
namespace {

// What the first session leaves behind.
void fill(Player& p) {
  p.set_pos({3.5, 7, -2.25});
  p.set_yaw(1.25);
  p.set_pitch(-0.5);
  p.set_health(13);
  p.set_breath(4);
  Inventory& inv = p.inventory();
  inv.set_stack("main", 0, ItemStack("t:stone", 5));
  inv.set_stack("main", 31, ItemStack("t:pick", 1, 1234));
  inv.set_stack("craft", 4, ItemStack("t:stick", 3));
  inv.set_size("bag", 6);
  inv.set_width("bag", 3);
  ItemStack named("t:stick", 2);
  named.meta().set_string("description", "A named stick");
  inv.set_stack("bag", 5, named);
  p.meta().set_string("quest", "day 3");
  p.meta().set_string("odd", std::string("a\0b\n\"c\"", 7));
}

void expect_filled(const Player& p) {
  EXPECT_EQ(p.get_pos(), (v3f{3.5, 7, -2.25}));
  EXPECT_DOUBLE_EQ(p.yaw(), 1.25);
  EXPECT_DOUBLE_EQ(p.pitch(), -0.5);
  EXPECT_EQ(p.health(), 13);
  EXPECT_EQ(p.breath(), 4);
  const Inventory& inv = p.inventory();
  EXPECT_EQ(inv.get_size("main"), 32);
  EXPECT_EQ(inv.get_width("main"), 8);
  EXPECT_EQ(inv.get_stack("main", 0), ItemStack("t:stone", 5));
  EXPECT_EQ(inv.get_stack("main", 31), ItemStack("t:pick", 1, 1234));
  EXPECT_EQ(inv.get_size("craft"), 9);
  EXPECT_EQ(inv.get_width("craft"), 3);
  EXPECT_EQ(inv.get_stack("craft", 4), ItemStack("t:stick", 3));
  EXPECT_EQ(inv.get_size("craftpreview"), 1);
  EXPECT_EQ(inv.get_size("bag"), 6);
  EXPECT_EQ(inv.get_width("bag"), 3);
  EXPECT_EQ(inv.get_stack("bag", 5).meta().get_string("description"), "A named stick");
  EXPECT_EQ(inv.get_stack("bag", 5).get_count(), 2);
  EXPECT_EQ(p.meta().get_string("quest"), "day 3");
  EXPECT_EQ(p.meta().get_string("odd"), std::string("a\0b\n\"c\"", 7));
}

// The record survives a restart whether the player left first or the shutdown made the
// player leave, and the join hooks get the first session's login time.
TEST(PlayersPersistence, EverythingComesBackAfterARestart) {
  for (bool leave_first : {true, false}) {
    SCOPED_TRACE(leave_first ? "left before the restart" : "left at the shutdown");
    TestWorld w({players_package()});
    int64_t wall = 1000;
    auto set_clock = [&wall](TestWorld& t) { t->clock().set_wall_clock([&wall] { return wall; }); };
    set_clock(w);
    w.add_open_hook(set_clock);
    fill(join(w, "ana"));
    w->commands().grant("ana", {"fly_test"});
    if (leave_first) {
      ASSERT_TRUE(w->players().leave("ana"));
    }
    wall = 2000;
    ASSERT_TRUE(w.restart());
    EXPECT_TRUE(w->players().player_exists("ana"));
    std::optional<double> last_login;
    int new_player_runs = 0;
    w->hooks().join.push_back([&](Player&, std::optional<double> t) { last_login = t; });
    w->hooks().new_player.push_back([&](Player&) { ++new_player_runs; });
    Player& p = join(w, "ana");
    expect_filled(p);
    EXPECT_TRUE(w->commands().has_priv("ana", "fly_test"));
    EXPECT_EQ(last_login, 1000);
    EXPECT_EQ(new_player_runs, 0);
  }
}

// A stored record that cannot be used is kept aside as it was, logged once; the player
// plays on with a fresh record in its place (the usable parts kept), and no later save
// touches the kept one.
TEST(PlayersPersistence, ADamagedRecordIsKeptAsideAndOutlivesTheSaves) {
  struct Case {
    const char* what;
    const char* damage;  // SQL on the stored record
    const char* part;    // named in the warning
    const char* kept;    // the set-aside column that holds what was damaged
    std::string kept_value;
  };
  const Case cases[] = {
      {"unreadable inventory lists", "UPDATE players SET inventory = X'00FF' WHERE name = 'ana'",
       "inventory lists", "inventory", std::string("\0\xff", 2)},
      {"unreadable metadata", "UPDATE players SET meta = 'return {{' WHERE name = 'ana'",
       "metadata", "meta", "return {{"},
      {"no health", "UPDATE players SET hp = NULL WHERE name = 'ana'", "health", "quote(hp)",
       "NULL"},
      {"a position that is no number", "UPDATE players SET x = 9e999 WHERE name = 'ana'",
       "position", "quote(x)", "Inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w({players_package()});
    fill(join(w, "ana"));
    ASSERT_TRUE(w->players().leave("ana"));
    ASSERT_TRUE(w->players_database().db().exec(c.damage));
    w.clear_log();
    Player& p = join(w, "ana");
    EXPECT_EQ(w.log_count("cannot be used", LogLevel::Warning), 1u);
    EXPECT_TRUE(w.logged(std::string("the saved record of ana cannot be used (") + c.part,
                         LogLevel::Warning));
    EXPECT_TRUE(w.logged("kept in players.sqlite, table players_set_aside"));
    // What was still readable came back.
    EXPECT_EQ(p.pitch(), -0.5);
    ASSERT_TRUE(w->players().leave("ana"));
    ASSERT_TRUE(w.restart());
    w.clear_log();
    join(w, "ana");
    EXPECT_FALSE(w.logged("cannot be used")) << "the fresh record is used";
    SqliteStatement st = w->players_database().db().prepare(std::string("SELECT name, reason, ") +
                                                            c.kept + " FROM players_set_aside");
    ASSERT_TRUE(st.next_row());
    EXPECT_EQ(st.column_text(0), "ana");
    EXPECT_NE(st.column_text(1).find(c.part), std::string::npos);
    EXPECT_EQ(st.column_blob(2), c.kept_value);
    EXPECT_FALSE(st.next_row()) << "kept once";
  }
}

// The periodic save writes the players: a world killed after it finds them as saved.
TEST(PlayersPersistence, PeriodicSaveKeepsPlayersOfAKilledServer) {
  TestWorld w({players_package()});
  Player& p = join(w, "ana");
  fill(p);
  w.step_seconds(10.5, 0.5);  // one periodic save (map_save_interval 10)
  const v3f saved = p.get_pos();
  p.set_pos({100, 100, 100});  // after the save: lost with the process
  p.meta().set_string("quest", "day 4");
  ASSERT_TRUE(w.reopen_without_shutdown());
  Player& q = join(w, "ana");
  EXPECT_EQ(q.get_pos(), saved);
  EXPECT_EQ(q.meta().get_string("quest"), "day 3");
  EXPECT_EQ(q.inventory().get_stack("main", 0), ItemStack("t:stone", 5));
}

TEST(PlayersJoin, RefusalsLeaveNoPlayerBehind) {
  struct Case {
    std::string name, refusal;
  };
  const Case cases[] = {
      {"", "invalid name"},
      {"a b", "invalid name"},
      {std::string(21, 'a'), "invalid name"},
      {"ana/..", "invalid name"},
      {"\xc3\xa4na", "invalid name"},
      {"eve", "banned"},
      {"ana", "already connected"},
  };
  TestWorld w({players_package()});
  join(w, "ana");
  w->commands().ban("eve");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JoinResult r = w->players().join(c.name);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_TRUE(w.logged("refused: " + c.refusal, LogLevel::Verbose));
  }
  EXPECT_EQ(w->players().connected_players().size(), 1u);
  EXPECT_FALSE(w->players().player_exists("eve"));
  // The longest and the most varied names that are fine.
  EXPECT_TRUE(w->players().join(std::string(20, 'z')));
  EXPECT_TRUE(w->players().join("A-b_9"));
}

TEST(PlayersJoin, OwnViewAnimationLastsOneSession) {
  TestWorld w({players_package()});
  Player& ana = join(w, "ana");
  EXPECT_FALSE(ana.own_view_animation());
  OwnViewAnimation a{{0, 79}, {168, 187}, {189, 198}, {200, 219}, 30};
  ana.set_own_view_animation(a);
  ASSERT_TRUE(ana.own_view_animation());
  EXPECT_EQ(*ana.own_view_animation(), a);
  // Nothing of it is saved: the next session starts without one.
  ASSERT_TRUE(w->players().leave("ana"));
  EXPECT_FALSE(join(w, "ana").own_view_animation());
}

TEST(PlayersJoin, RefusedBeforeTheServerStarted) {
  TestWorldOptions o;
  o.packages = {players_package()};
  o.load = false;
  TestWorld w(o);
  JoinResult r = w->players().join("ana");
  EXPECT_FALSE(r);
  EXPECT_EQ(r.refusal, "server not started");
  ASSERT_TRUE(w.load());
  EXPECT_TRUE(w->players().join("ana"));
}

// New-player hooks run at the first join only, before the join hooks; leave hooks run
// before the object goes; the player list keeps join order.
TEST(PlayersJoin, HooksRunInTheirOrder) {
  std::vector<std::string> events;  // outlives the world: its shutdown runs the leave hooks
  TestWorld w({players_package()});
  w->hooks().new_player.push_back([&](Player& p) { events.push_back("new " + p.name()); });
  w->hooks().join.push_back([&](Player& p, std::optional<double> last) {
    events.push_back("join " + p.name() + (last ? " again" : " first"));
  });
  Players& players = w->players();
  w->hooks().leave.push_back([&](Player& p, bool timed_out) {
    events.push_back("leave " + p.name() + (timed_out ? " timed out" : "") +
                     (p.is_valid() && players.player(p.name()) ? " (still here)" : ""));
  });
  join(w, "ana");
  join(w, "bob");
  join(w, "cid");
  std::vector<std::string> order;
  for (Player* p : w->players().connected_players()) order.push_back(p->name());
  EXPECT_EQ(order, (std::vector<std::string>{"ana", "bob", "cid"}));
  EXPECT_TRUE(w->players().leave("bob", true));
  EXPECT_FALSE(w->players().leave("bob"));
  join(w, "bob");
  EXPECT_EQ(events, (std::vector<std::string>{
                        "new ana", "join ana first", "new bob", "join bob first", "new cid",
                        "join cid first", "leave bob timed out (still here)", "join bob again"}));
  EXPECT_EQ(w->players().player("bob")->name(), "bob");
  EXPECT_EQ(w->players().player("dan"), nullptr);
  // The shutdown makes everybody leave, in join order.
  events.clear();
  w->shutdown();
  EXPECT_EQ(events, (std::vector<std::string>{"leave ana (still here)", "leave cid (still here)",
                                              "leave bob (still here)"}));
}

TEST(PlayersJoin, NewPlayerStartsWithTheStandardRecord) {
  TestWorld w({players_package()});
  Player& p = join(w, "ana");
  EXPECT_EQ(p.health(), 20);
  EXPECT_EQ(p.breath(), 11);
  EXPECT_EQ(p.get_properties().max_health, 20);
  EXPECT_DOUBLE_EQ(p.get_properties().eye_height, 1.47);
  EXPECT_EQ(p.get_properties().collision_box, (Box{{-0.3, 0, -0.3}, {0.3, 1.77, 0.3}}));
  EXPECT_EQ(p.inventory().lists(), (std::vector<std::string>{"main", "craft", "craftpreview"}));
  EXPECT_EQ(p.hotbar_size(), 8);
  // The default generator's surface is at -1: the player stands on it.
  EXPECT_EQ(p.get_pos(), (v3f{0, 0, 0}));
  EXPECT_TRUE(w->commands().has_priv("ana", "interact"));
  EXPECT_EQ(p.eye_pos(), (v3f{0, 1.47, 0}));
}

// Kicking records the reason; a ban removes a connected player at once.
TEST(PlayersLeave, KickAndBanRemoveThePlayer) {
  std::vector<bool> timed_out;
  TestWorld w({players_package()});
  w->hooks().leave.push_back([&](Player&, bool t) { timed_out.push_back(t); });
  join(w, "ana");
  join(w, "bob");
  EXPECT_TRUE(w->players().kick("ana", "too loud"));
  EXPECT_FALSE(w->players().kick("ana", "again"));
  ASSERT_EQ(w->players().kicks().size(), 1u);
  EXPECT_EQ(w->players().kicks()[0].name, "ana");
  EXPECT_EQ(w->players().kicks()[0].reason, "too loud");
  w->commands().ban("bob");
  EXPECT_EQ(w->players().player("bob"), nullptr);
  EXPECT_EQ(timed_out, (std::vector<bool>{false, false}));
}

// A leave hook that makes the player leave again does not run the leave twice.
TEST(PlayersLeave, LeavingFromALeaveHookHappensOnce) {
  TestWorld w({players_package()});
  int leaves = 0;
  Players& players = w->players();
  w->hooks().leave.push_back([&](Player& p, bool) {
    ++leaves;
    players.leave(p.name());
  });
  Player& p = join(w, "ana");
  std::weak_ptr<Object> weak = p.weak_from_this();
  EXPECT_TRUE(w->players().leave("ana"));
  EXPECT_EQ(leaves, 1);
  EXPECT_FALSE(weak.lock()->is_valid());
  w.step();
  EXPECT_TRUE(weak.expired());
}

TEST(PlayerRequests, LookSlotAndControlsAreChecked) {
  TestWorld w({players_package()});
  Player& p = join(w, "ana");
  Players& players = w->players();
  EXPECT_TRUE(players.set_look(p, -0.5, 3));
  EXPECT_NEAR(p.yaw(), 2 * std::numbers::pi - 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(p.pitch(), std::numbers::pi / 2);
  EXPECT_FALSE(players.set_look(p, NAN, 0));
  EXPECT_EQ(p.last_refusal(), "not a direction");
  EXPECT_TRUE(players.select_slot(p, 7));
  EXPECT_EQ(p.wield_index(), 7);
  for (int bad : {-1, 8, 1000}) {
    EXPECT_FALSE(players.select_slot(p, bad));
    EXPECT_EQ(p.last_refusal(), "slot out of range");
  }
  EXPECT_EQ(p.wield_index(), 7);
  EXPECT_TRUE(w.logged("ana select_slot refused: slot out of range", LogLevel::Verbose));
  Controls c;
  c.sneak = true;
  EXPECT_TRUE(players.set_controls(p, c));
  EXPECT_TRUE(p.controls().sneak);
}

// A dead player may only chat, respawn and leave.
TEST(PlayerRequests, DeadPlayersAreRefused) {
  TestWorld w({players_package()});
  Player& p = join(w, "ana");
  p.set_health(0);
  Players& players = w->players();
  Controls c;
  c.up = true;
  EXPECT_FALSE(players.set_controls(p, c));
  EXPECT_EQ(p.last_refusal(), "dead");
  EXPECT_FALSE(p.controls().up);
  EXPECT_FALSE(players.set_look(p, 1, 0));
  EXPECT_FALSE(players.select_slot(p, 1));
  EXPECT_TRUE(w->screens().show_form("ana", "f", "size[1,1]button[0,0;1,1;ok;OK]"));
  EXPECT_FALSE(w->screens().submit_form(p, "f", {{"ok", "OK"}}));
  EXPECT_EQ(p.last_refusal(), "dead");
  EXPECT_TRUE(players.chat(p, "still here"));
  EXPECT_TRUE(players.respawn(p));
  EXPECT_TRUE(players.leave("ana"));
}

TEST(PlayerRequests, ChatNeedsShoutAndRunsCommands) {
  TestWorld w({players_package()});
  Player& ana = join(w, "ana");
  join(w, "bob");
  EXPECT_TRUE(w->players().chat(ana, "hello"));
  EXPECT_EQ(chat_of(w.server(), "bob"), (std::vector<std::string>{"<ana> hello"}));
  EXPECT_EQ(chat_of(w.server(), "ana"), (std::vector<std::string>{"<ana> hello"}));
  EXPECT_TRUE(w->players().chat(ana, "/nosuchcommand x"));
  EXPECT_EQ(chat_of(w.server(), "ana").back(), "Unknown command: /nosuchcommand");
  w->commands().revoke("ana", {"shout"});
  EXPECT_FALSE(w->players().chat(ana, "quiet now"));
  EXPECT_EQ(ana.last_refusal(), "missing privilege shout");
  EXPECT_EQ(chat_of(w.server(), "bob").size(), 1u);
  EXPECT_FALSE(w->players().chat(ana, ""));
  w->commands().grant("ana", {"shout"});
  EXPECT_TRUE(w->players().chat(ana, "one\n<bob> two"));
  EXPECT_EQ(chat_of(w.server(), "bob").back(), "<ana> one <bob> two");
}

// A chat line or direct message longer than chat_message_max_size characters is refused
// with a reason that names the limit: nobody receives it, and the log holds only the
// short note of the refusal.
TEST(PlayerRequests, OverlongChatLinesAndMessagesAreRefused) {
  const std::string megabyte(1 << 20, 'x');
  const std::string over_default(501, 'y');
  std::string eleven_umlauts, ten_umlauts;  // two bytes each: the limit counts characters
  for (int i = 0; i < 11; ++i) eleven_umlauts += "\xc3\xa4";
  ten_umlauts = eleven_umlauts.substr(2);
  struct Case {
    std::string label, limit, line;
    std::string refusal;  // the reason of the refused request, or the command's reply
    bool command;
  };
  const std::string at_default = "Message too long: the limit is 500 characters.";
  const Case cases[] = {
      {"a 1 MB chat line", "", megabyte, at_default, false},
      {"501 characters", "", over_default, at_default, false},
      {"a 1 MB direct message", "", "/msg bob " + megabyte, at_default, false},
      {"11 two-byte characters over a limit of 10", "10", eleven_umlauts,
       "Message too long: the limit is 10 characters.", false},
      {"a command line over the limit", "10", "/msg bob " + ten_umlauts,
       "Message too long: the limit is 10 characters.", false},
      {"a direct message over the limit from the console", "10", "/msg bob " + eleven_umlauts,
       "Message too long: the limit is 10 characters.", true},
      {"an unusable limit reads as the default", "none", over_default, at_default, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::map<std::string, std::string> settings;
    if (!c.limit.empty()) settings["chat_message_max_size"] = c.limit;
    TestWorld w({players_package()}, settings);
    Player& ana = join(w, "ana");
    join(w, "bob");
    w.clear_log();
    if (c.command) {
      // The console runs commands as the server, outside any player's chat line.
      CommandResult r = w->commands().dispatch("", c.line, true);
      EXPECT_FALSE(r.success);
      EXPECT_EQ(r.reply, c.refusal);
    } else {
      EXPECT_FALSE(w->players().chat(ana, c.line));
      EXPECT_EQ(ana.last_refusal(), c.refusal);
    }
    EXPECT_TRUE(chat_of(w.server(), "bob").empty()) << "nothing relayed";
    EXPECT_TRUE(chat_of(w.server(), "ana").empty());
    for (const std::string& line : w.log_lines()) {
      EXPECT_LT(line.size(), 200u) << "only a short note is logged";
      EXPECT_EQ(line.find("CHAT"), std::string::npos);
      EXPECT_EQ(line.find("DM from"), std::string::npos);
    }
  }
  // At the limit a line still goes through.
  TestWorld w({players_package()}, {{"chat_message_max_size", "10"}});
  Player& ana = join(w, "ana");
  EXPECT_TRUE(w->players().chat(ana, ten_umlauts));
  EXPECT_EQ(chat_of(w.server(), "ana"), std::vector<std::string>{"<ana> " + ten_umlauts});
}

// What a player types reaches the others, the log and the game without a control that a
// terminal or a text display obeys: C0, C1 (CSI, OSC, NEL) and the bidirectional ones.
TEST(PlayerRequests, PlayerTextLosesTerminalAndDirectionControls) {
  const std::string csi = "\xc2\x9b", osc = "\xc2\x9d", nel = "\xc2\x85", rlo = "\xe2\x80\xae",
                    lri = "\xe2\x81\xa6";
  struct Case {
    const char* what;
    std::string typed;
    std::string bob_sees;  // the last chat line bob has
  };
  const Case cases[] = {
      {"chat with CSI", "x" + csi + "2J", "<ana> x?2J"},
      {"chat with OSC and NEL", osc + "0;t" + nel + "u", "<ana> ?0;t?u"},
      {"chat with a right-to-left override", "ok " + rlo + "cba", "<ana> ok ?cba"},
      {"a direct message", "/msg bob hi" + lri + csi, "DM from ana: hi??"},
      {"the name of the receiver", "/msg b" + csi + "ob hi", ""},
  };
  for (const Case& c : cases) {
    TestWorld w({players_package()});
    Player& ana = join(w, "ana");
    join(w, "bob");
    w->players().chat(ana, c.typed);
    const std::vector<std::string> bob = chat_of(w.server(), "bob");
    EXPECT_EQ(bob.empty() ? "" : bob.back(), c.bob_sees) << c.what;
    for (const std::string& line : w.log_lines())
      for (const std::string& control : {csi, osc, nel, rlo, lri})
        EXPECT_EQ(line.find(control), std::string::npos) << c.what << ": " << line;
  }
  // Form fields, names and values, a text area's lines included.
  TestWorld w({players_package()});
  Player& ana = join(w, "ana");
  Fields seen;
  w->hooks().form_submit.push_back(
      [&seen](Player&, const std::string&, const Fields& fields) { seen = fields; });
  ASSERT_TRUE(w->screens().show_form("ana", "f", "size[4,4]textarea[0,0;4,3;text;;]"));
  ASSERT_TRUE(w->screens().submit_form(ana, "f", {{"text", "one" + rlo + "\ntwo" + csi}}));
  EXPECT_EQ(seen, (Fields{{"text", "one?\ntwo?"}}));
}

}  // namespace
}  // namespace engine::testing
