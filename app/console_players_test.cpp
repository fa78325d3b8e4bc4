// The console's player requests print what the current player would see.
#include "app/console_players.h"

#include <gtest/gtest.h>

#include "app/testdata/test_game.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/testing/fixtures.h"

namespace quarry {
namespace {

using engine::testing::TestWorld;
using Lines = std::vector<std::string>;

struct Session {
  explicit Session(
      std::vector<engine::PackageSpec> packages = testdata::test_game_packages("survival"))
      : world(std::move(packages)) {}
  TestWorld world;
  Console console{world.server()};

  // The printed lines of one request, without the log lines.
  Lines run(const std::string& line) {
    const size_t before = world.printed().size();
    console.run_line(line);
    Lines all = world.printed();
    return Lines(all.begin() + static_cast<long>(before), all.end());
  }
};

TEST(ConsolePlayers, JoinActAndSee) {
  Session s;
  EXPECT_EQ(s.run("pos"), (Lines{"no current player (join NAME or as NAME)"}));
  EXPECT_EQ(s.run("join ana"), (Lines{"ana joined at (0,0,0)"}));
  EXPECT_EQ(s.run("join ana"), (Lines{"join refused: already connected"}));
  EXPECT_EQ(s.run("join bob"), (Lines{"bob joined at (0,0,0)"}));
  EXPECT_EQ(s.run("as"), (Lines{"current player: ana"}));
  EXPECT_EQ(s.run("pos 1 0.5 -2"), (Lines{"pos (1,0.5,-2)"}));
  EXPECT_EQ(s.run("look 90 -10"), (Lines{"look yaw 90.0 pitch -10.0 (degrees)"}));
  EXPECT_EQ(s.run("wield 2"), (Lines{"wield 2: (empty)"}));
  EXPECT_EQ(s.run("wield 8"),
            (Lines{"refused: slot out of range (the hotbar's slots are 0 to 7)"}));
  EXPECT_EQ(
      s.run("give quarry_test:block 3"),
      (Lines{"gave quarry_test:block 3", "main (32 slots, width 8)", "  0: quarry_test:block 3"}));
  EXPECT_EQ(s.run("give nothing:here"), (Lines{"unknown item nothing:here"}));
  EXPECT_EQ(s.run("say hi all"), (Lines{"chat: <ana> hi all"}));
  EXPECT_EQ(s.run("/msg bob psst"), (Lines{"chat: Message sent."}));
  // What reached bob while ana was the current player comes with the switch.
  EXPECT_EQ(s.run("as bob"),
            (Lines{"current player: bob", "chat: <ana> hi all", "chat: DM from ana: psst"}));
  EXPECT_EQ(s.run("sneak on"), (Lines{"sneak on"}));
  EXPECT_TRUE(s.world->players().player("bob")->controls().sneak);
  EXPECT_EQ(s.run("inv craft"), (Lines{"craft (9 slots, width 3)"}));
  EXPECT_EQ(s.run("leave bob"), (Lines{"bob left"}));
  EXPECT_EQ(s.run("as"), (Lines{"current player: (none)"}));
}

TEST(ConsolePlayers, FormsAndSubmissions) {
  Session s;
  s.run("join ana");
  engine::Screens& screens = s.world->screens();
  engine::Fields got;
  s.world->hooks().form_submit.push_back(
      [&](engine::Player&, const std::string&, const engine::Fields& f) { got = f; });
  screens.show_form("ana", "ask", "size[4,2]field[0,0;4,1;what;What;]");
  EXPECT_EQ(s.run("form -r"), (Lines{"form \"ask\": size[4,2]field[0,0;4,1;what;What;]"}));
  EXPECT_EQ(s.run("form"), (Lines{"form \"ask\"", "  What", "  what: "}));
  EXPECT_EQ(s.run("submit what=a long answer quit=true"),
            (Lines{"submitted", "form \"ask\" closed"}));
  EXPECT_EQ(got, (engine::Fields{{"what", "a long answer"}, {"quit", "true"}}));
  EXPECT_EQ(s.run("form -r"), (Lines{"inventory form: "}));
  EXPECT_EQ(s.run("submit what=again"), (Lines{"submitted"}))
      << "the inventory form: the field is dropped";
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(s.run("submit =x"), (Lines{"usage: submit FIELD=VALUE..."}));
}

// An exit button closes its form when submitted, as a client sends `quit` with it; `close`
// is Escape. Either way the form's handler sees quit=true.
TEST(ConsolePlayers, ExitButtonsAndCloseEndTheForm) {
  Session s;
  s.run("join ana");
  engine::Screens& screens = s.world->screens();
  std::vector<engine::Fields> got;
  s.world->hooks().form_submit.push_back(
      [&](engine::Player&, const std::string&, const engine::Fields& f) { got.push_back(f); });
  const std::string ask =
      "size[4,2]field[0,0;4,1;what;;]button[0,1;2,1;more;More]"
      "exitbutton[2,1;2,1;done;Done]";
  struct Case {
    const char* request;
    Lines printed;
    engine::Fields fields;  // what the handler saw ({} for no submission)
  };
  const Case cases[] = {
      {"submit more=More", {"submitted"}, {{"more", "More"}}},
      {"submit done=Done",
       {"submitted", "form \"ask\" closed"},
       {{"done", "Done"}, {"quit", "true"}}},
      {"close", {"submitted", "form \"ask\" closed"}, {{"quit", "true"}}},
  };
  for (const Case& c : cases) {
    screens.show_form("ana", "ask", ask);
    s.run("form");
    got.clear();
    EXPECT_EQ(s.run(c.request), c.printed) << c.request;
    ASSERT_EQ(got.size(), 1u) << c.request;
    EXPECT_EQ(got[0], c.fields) << c.request;
  }
  EXPECT_EQ(s.run("close"), (Lines{"no form is open (the inventory form stays)"}));
  EXPECT_EQ(s.run("form"), (Lines{"inventory form", "  (nothing to show)"}));
}

// What a join raises for the joining player (a greeting, a form, a HUD element) comes
// after the join line, also when another player is the current one; `as NAME` brings what
// reached NAME meanwhile.
TEST(ConsolePlayers, NewsOfAJoinAndOfAnotherPlayerArePrinted) {
  std::vector<engine::PackageSpec> packages = testdata::test_game_packages("survival");
  packages.push_back({"greeter", {}, [](engine::Server& server) {
                        engine::Server* s = &server;
                        server.hooks().join.push_back(
                            [s](engine::Player& p, std::optional<double>) {
                              s->screens().send_chat(p.name(), "Peaceful mode active!");
                              s->screens().show_form(p.name(), "hello", "label[0,0;Welcome]");
                            });
                      }});
  Session s(std::move(packages));
  EXPECT_EQ(s.run("join ana"), (Lines{"ana joined at (0,0,0)", "chat: Peaceful mode active!",
                                      "form \"hello\"", "  Welcome"}));
  EXPECT_EQ(s.run("join bob"),
            (Lines{"bob joined at (0,0,0)", "to bob: chat: Peaceful mode active!",
                   "to bob: form \"hello\"", "to bob:   Welcome"}));
  EXPECT_EQ(s.run("/msg bob are you there?"), (Lines{"chat: Message sent."}));
  EXPECT_EQ(s.run("as bob"), (Lines{"current player: bob", "chat: DM from ana: are you there?"}));
  EXPECT_EQ(s.run("say yes"), (Lines{"chat: <bob> yes"}));
  EXPECT_EQ(s.run("as ana"), (Lines{"current player: ana", "chat: <bob> yes"}));
  EXPECT_EQ(s.run("as bob"), (Lines{"current player: bob"})) << "nothing new for bob";
}

TEST(ConsolePlayers, HudAndSounds) {
  Session s;
  s.run("join ana");
  engine::Player& p = *s.world->players().player("ana");
  engine::HudElement e;
  e.text = "Hello";
  s.world->screens().hud_new(p, e);
  EXPECT_EQ(s.run("hud"),
            (Lines{"hud 1 text text=\"Hello\" number=0 position=(0,0) offset=(0,0)"}));
  s.world->screens().play_sound({"t_ping"});
  EXPECT_EQ(s.run("pos"), (Lines{"pos (0,0,0)", "sound t_ping"}));
}

// Chat, forms, sounds and HUD changes a request raised come after the request's own
// lines, in the order they were raised; the steps of a request print as they go.
TEST(ConsolePlayers, NewsComeInTheOrderRaised) {
  std::vector<engine::PackageSpec> packages = testdata::test_game_packages("survival");
  packages.push_back({"raiser", {}, [](engine::Server& server) {
                        engine::Server* s = &server;
                        auto raise = [s](const std::string& caller, const std::string&) {
                          engine::Player& p = *s->players().player(caller);
                          engine::Screens& screens = s->screens();
                          screens.send_chat(caller, "first");
                          const int id = *screens.hud_new(p, engine::HudElement{});
                          screens.play_sound({"t_second"});
                          screens.send_chat("bob", "not for ana");
                          screens.hud_set(p, id, "number", 3);
                          screens.show_form(caller, "f", "size[1,1]");
                          screens.hud_delete(p, id);
                          return engine::CommandResult{true, "raised"};
                        };
                        server.commands().register_chat_command("raise", {"", "", {}, raise});
                      }});
  Session s(std::move(packages));
  s.run("join ana");
  s.run("join bob");
  const std::string hud = "hud 1 text text=\"\" number=";
  const std::string at = " position=(0,0) offset=(0,0)";
  EXPECT_EQ(s.run("/raise"), (Lines{"chat: first", hud + "0" + at + " (added)", "sound t_second",
                                    hud + "3" + at + " (number changed)", "form \"f\"",
                                    "  (nothing to show)", "hud 1 removed", "chat: raised"}));
  // A timer that fires during a step: its sound is printed with that step, before the
  // step request's own line.
  s.run("setnode 3 3 3 quarry_test:timer");
  EXPECT_EQ(s.run("step 11s"), (Lines{"sound quarry_test_tick", "game time 11"}));
  EXPECT_EQ(s.run("as"), (Lines{"current player: ana"})) << "printed once only";
}

TEST(ConsolePlayers, RespawnRunsTheRespawnHooksOfADeadPlayer) {
  Session s;
  int hooks = 0;
  s.world->hooks().respawn.push_back([&](engine::Player& p) {
    ++hooks;
    p.set_pos({3, 0, -2});
    return true;
  });
  EXPECT_EQ(s.run("respawn"), (Lines{"no current player (join NAME or as NAME)"}));
  s.run("join ana");
  engine::Player& ana = *s.world->players().player("ana");
  struct Case {
    bool dead;
    Lines printed;
    int hooks;
  };
  const Case cases[] = {
      {false, {"not dead"}, 0},
      {true, {"respawned at (3,0,-2)"}, 1},
      {false, {"not dead"}, 1},
  };
  for (const Case& c : cases) {
    if (c.dead) ana.set_health(0);
    EXPECT_EQ(s.run("respawn"), c.printed);
    EXPECT_EQ(hooks, c.hooks);
    EXPECT_EQ(ana.health(), 20);
  }
}

// The movement keys are held controls that the server's movement applies while steps run.
TEST(ConsolePlayers, MovementKeysMoveThePlayerWhileStepsRun) {
  struct Case {
    std::vector<std::string> requests;
    Lines printed;  // by the last request
    engine::v3f moved;
    double within;
  };
  const Case cases[] = {
      // Walking speed 4 blocks/s along the yaw (yaw 0 faces +z).
      {{"key up on", "step 1s"}, {"game time 2"}, {0, 0, 4}, 0.25},
      {{"key right on", "step 1s"}, {"game time 2"}, {4, 0, 0}, 0.25},
      {{"key up on", "key up off", "step 1s"}, {"game time 2"}, {0, 0, 0}, 1e-9},
      // A jump leaves the ground: 0.2 s after it the feet are well above the floor.
      {{"key jump on", "step 0.2s"}, {"game time 1.2"}, {0, 0.8, 0}, 0.15},
      {{"sneak on"}, {"sneak on"}, {0, 0, 0}, 1e-9},
      {{"key fly on"}, {"usage: key up|down|left|right|jump|sneak|aux1 on|off"}, {0, 0, 0}, 1e-9},
      {{"key up maybe"}, {"usage: key up|down|left|right|jump|sneak|aux1 on|off"}, {0, 0, 0}, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requests.front());
    Session s;
    s.run("join ana");
    s.run("step 1s");  // lands on the floor
    engine::Player& ana = *s.world->players().player("ana");
    const engine::v3f start = ana.get_pos();
    Lines last;
    for (const std::string& r : c.requests) last = s.run(r);
    EXPECT_EQ(last, c.printed);
    const engine::v3f d = ana.get_pos() - start;
    EXPECT_NEAR(d.x, c.moved.x, c.within);
    EXPECT_NEAR(d.y, c.moved.y, c.within);
    EXPECT_NEAR(d.z, c.moved.z, c.within);
  }
}

TEST(ConsolePlayers, LocalPlayerHasEveryPrivilege) {
  Session s;
  s.console.set_local_name("local");
  ASSERT_TRUE(join_local_player(s.console));
  EXPECT_EQ(s.console.player(), "local");
  for (const auto& [priv, def] : s.world->commands().registered_privileges())
    EXPECT_TRUE(s.world->commands().has_priv("local", priv)) << priv;
}

// "ignore", "air" and "unknown" are no items: the console's give and the give command
// refuse them as they refuse an unknown item, and nothing reaches any list.
TEST(ConsolePlayers, GivingItemsThatAreNoItemsIsRefused) {
  Session s;
  s.run("join ana");
  s.run("join bob");
  s.world->commands().grant("ana", {"give"});
  engine::Player& ana = *s.world->players().player("ana");
  engine::Player& bob = *s.world->players().player("bob");
  const std::string lists = ana.inventory().serialize() + bob.inventory().serialize();
  struct Case {
    std::string line;
    Lines printed;
  };
  const Case cases[] = {
      {"give ignore", {"unknown item ignore"}},
      {"give air 5", {"unknown item air"}},
      {"give unknown 2", {"unknown item unknown"}},
      {"/give ana ignore", {"chat: Cannot give an unknown item."}},
      {"/give ana air 5", {"chat: Cannot give an unknown item."}},
      {"/give bob unknown", {"chat: Cannot give an unknown item."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    s.world.clear_log();
    const size_t bob_chat = s.world->screens().chat_lines("bob").size();
    EXPECT_EQ(s.run(c.line), c.printed);
    EXPECT_EQ(ana.inventory().serialize() + bob.inventory().serialize(), lists);
    EXPECT_EQ(s.world->screens().chat_lines("bob").size(), bob_chat);
    EXPECT_FALSE(s.world.logged(" gives "));
  }
}

// Positions beyond the world's limits are refused by every request that sets one, and the
// steps after them run as before (the sanitizer build runs this too).
TEST(ConsolePlayers, PositionsBeyondTheWorldAreRefused) {
  struct Case {
    const char* line;
    Lines printed;
  };
  const Case cases[] = {
      {"pos 2147483647 10 0", {"refused: (2147483647,10,0) is outside the world limits"}},
      {"pos -2147483647 0 0", {"refused: (-2147483647,0,0) is outside the world limits"}},
      {"pos 1e40 0 0", {"refused: (1e+40,0,0) is outside the world limits"}},
      {"pos 0 31001 0", {"refused: (0,31001,0) is outside the world limits"}},
      {"/teleport 1e40,0,0", {"chat: The position (1e+40,0,0) is outside the world limits."}},
      {"/teleport -3e9,0,0", {"chat: The position (-3000000000,0,0) is outside the world limits."}},
      {"/teleport 1e300,1e300,1e300",
       {"chat: The position (1e+300,1e+300,1e+300) is outside the world limits."}},
      {"/teleport 40000,10,0", {"chat: The position (40000,10,0) is outside the world limits."}},
      {"pos 30000 1 -30000", {"pos (30000,1,-30000)"}},
  };
  Session s;
  s.run("join ana");
  for (const Case& c : cases) {
    EXPECT_EQ(s.run(c.line), c.printed) << c.line;
    s.run("step 3");
  }
  // Still where the last accepted request put it (falling, perhaps).
  const Lines now = s.run("pos");
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0].rfind("pos (30000,", 0), 0u) << now[0];
}

// What a player types reaches the console and the other players without control bytes;
// the engine's colour escapes stay.
TEST(ConsolePlayers, ControlBytesInChatAreReplaced) {
  struct Case {
    std::string said, shown;
  };
  const Case cases[] = {
      {"\x1b]0;owned\x07 hi", "chat: <ana> ?]0;owned? hi"},
      {std::string("a\0b", 3), "chat: <ana> a?b"},
      {"tab\there\x7f", "chat: <ana> tab here?"},
      {"\x1b(c:#f00)red\x1b(c:)", "chat: <ana> \x1b(c:#f00)red\x1b(c:)"},
      {"\x1b(c:\x07)", "chat: <ana> ?(c:?)"},
  };
  Session s;
  s.run("join bob");
  s.run("join ana");
  s.run("as ana");
  for (const Case& c : cases) {
    EXPECT_EQ(s.run("say " + c.said), (Lines{c.shown})) << c.shown;
    const std::vector<std::string> bob = s.world->screens().chat_lines("bob");
    ASSERT_FALSE(bob.empty());
    EXPECT_EQ("chat: " + bob.back(), c.shown);
  }
}

}  // namespace
}  // namespace quarry
