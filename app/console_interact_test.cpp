#include "app/console_interact.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/players/crafting.h"
#include "engine/players/interact_test_support.h"

namespace quarry {
namespace {

using engine::testing::TestWorld;
using Lines = std::vector<std::string>;

struct Session {
  std::unique_ptr<TestWorld> world = std::make_unique<
      TestWorld>(std::vector<
                 engine::PackageSpec>{engine::testing::interact_package([](engine::Server& s) {
    engine::NodeDef chest = engine::testing::test_block("t:chest", {{"cracky", 3}});
    chest.state_mode = engine::StateMode::Facing;
    chest.on_right_click = [&s](engine::v3i, const engine::Node&, const engine::ObjectRef& who,
                                engine::ItemStack, const engine::PointedThing&) {
      s.log().action("opened by " + who->player_name());
      return std::optional<engine::ItemStack>();
    };
    s.registry().register_block(chest);
    s.crafting().register_craft(engine::CraftRecipe::shapeless("t:leaves 2", {"t:dirt", "t:dirt"}));
  })});
  std::unique_ptr<Console> console = std::make_unique<Console>(world->server());

  Session() {
    engine::testing::make_floor(*world);
    run("join ana");
    run("pos 0 0.5 0");
  }
  Lines run(const std::string& line) {
    const size_t before = world->printed().size();
    console->run_line(line);
    Lines all = world->printed();
    return Lines(all.begin() + static_cast<long>(before), all.end());
  }
  engine::Server& server() { return world->server(); }
};

bool has(const Lines& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(ConsoleInteract, DigHoldsTheDigAndPrintsTimeAndWear) {
  Session s;
  s.run("give t:pick");
  s.run("setnode 2 1 0 t:stone");
  const double before = s.server().clock().game_time_precise();
  const Lines out = s.run("dig 2 1 0");
  EXPECT_TRUE(has(out, "dug t:stone at (2,1,0) in 0.60 s")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "wield 0: t:pick 1 1093 (wear 1093)")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "sound t_stone_dug"));
  EXPECT_NEAR(s.server().clock().game_time_precise() - before, 0.6, 1e-6);
  EXPECT_EQ(s.server().map().get_block({2, 1, 0}).name, "air");
  // Out of reach: refused with the reason.
  s.run("setnode 8 1 0 t:stone");
  EXPECT_TRUE(has(s.run("dig 8 1 0"), "refused: pointed block out of reach"));
}

TEST(ConsoleInteract, PlaceRightclickAndPunch) {
  Session s;
  s.run("give t:chest 2");
  Lines out = s.run("place 2 0 0 +y");
  EXPECT_TRUE(has(out, "placed t:chest at (2,1,0) (state 1)")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "wield 0: t:chest"));
  EXPECT_TRUE(has(s.run("rightclick 2 1 0"), "right-clicked t:chest at (2,1,0)"));
  EXPECT_TRUE(s.world->logged("opened by ana"));
  EXPECT_TRUE(has(s.run("rightclick 2 0 0"), "t:stone at (2,0,0) has no right-click"));
  EXPECT_TRUE(has(s.run("punch 2 0 0"), "punched t:stone at (2,0,0)"));
  EXPECT_TRUE(has(s.run("place 2 0 0 up"), "FACE is one of"));
  s.run("wield 5");
  EXPECT_TRUE(has(s.run("place 1 0 0"), "refused: nothing to place"));
}

TEST(ConsoleInteract, MoveAndCraft) {
  Session s;
  s.run("give t:dirt 5");
  Lines out = s.run("move player:main 0 player:craft 0 1");
  EXPECT_TRUE(has(out, "player:main")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "0: t:dirt 4"));
  EXPECT_TRUE(has(s.run("craft"), "nothing to craft"));
  s.run("move player:main 0 player:craft 4 1");
  out = s.run("craft");
  EXPECT_TRUE(has(out, "crafted t:leaves 2 into main 1")) << ::testing::PrintToString(out);
  // Lists of a block and hostile moves.
  s.run("setnode 1 1 1 t:chest");
  s.server().map().meta({1, 1, 1})->inventory().set_size("main", 4);
  out = s.run("move player:main 0 node:1,1,1:main 2 2");
  EXPECT_TRUE(has(out, "node:1,1,1:main")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "2: t:dirt 2"));
  EXPECT_TRUE(has(s.run("move player:main 0 player:main 40"), "refused: no such slot"));
  EXPECT_TRUE(has(s.run("move detached:bag:main 0 player:main 1"),
                  "refused: no such standalone inventory"));
  EXPECT_TRUE(has(s.run("move nowhere 0 player:main 1"), "usage: move"));
}

TEST(ConsoleList, Parse) {
  struct Case {
    std::string text, location, list;
  };
  const Case good[] = {{"player:main", "current_player", "main"},
                       {"node:1,-2,3:main", "block:(1,-2,3)", "main"},
                       {"detached:bag:src", "standalone:bag", "src"}};
  for (const Case& c : good) {
    auto l = parse_console_list(c.text);
    ASSERT_TRUE(l) << c.text;
    EXPECT_EQ(l->location, c.location);
    EXPECT_EQ(l->list, c.list);
  }
  for (const char* bad : {"main", "player:", "player:a:b", "node:1,2:main",
                          "node:1,2,3:", "detached::x", "chest:a:b"})
    EXPECT_FALSE(parse_console_list(bad)) << bad;
}

}  // namespace
}  // namespace quarry
