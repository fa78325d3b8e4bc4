/*
 * Drives the console with typed request lines against a test server and checks the printed lines
 * together with the world state they leave behind. Each test builds its own world, so nothing
 * carries over between tests. A Session starts with a floor and one joined player; setup lines
 * then give items or set blocks, and the output of the request under test is compared. Several
 * tests are tables whose rows each get a fresh Session, while others run a chain of requests where
 * the later ones depend on what the earlier ones left. The last test calls the list-name parser
 * directly, without a server.
 */
#include "app/console_interact.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact_test_support.h"
#include "engine/players/inventories.h"
#include "engine/players/screens.h"
#include "engine/world/entities.h"

namespace quarry {
namespace {

using engine::testing::TestWorld;
using Lines = std::vector<std::string>;

// Members are built in the order declared and destroyed in reverse. The console is constructed
// from the world's server, so `world` has to stay above `console`.
struct Session {
  std::unique_ptr<TestWorld> world = std::make_unique<
      TestWorld>(std::vector<
                 engine::PackageSpec>{engine::testing::interact_package([](engine::Server& s) {
    // A chest with no lists of its own: tests that need some call set_size on the block's
    // inventory after setting it. The Facing mode is what gives a placed chest the state that the
    // place test reads.
    engine::NodeDef chest = engine::testing::test_block("t:chest", {{"cracky", 3}});
    chest.state_mode = engine::StateMode::Facing;
    // Returning an empty optional hands back no replacement stack. The log line is the only trace
    // the handler leaves, and the right-click test looks for it.
    chest.on_right_click = [&s](engine::v3i, const engine::Node&, const engine::ObjectRef& who,
                                engine::ItemStack, const engine::PointedThing&) {
      s.log().action("opened by " + who->player_name());
      return std::optional<engine::ItemStack>();
    };
    s.registry().register_block(chest);
    // Shapeless, so the two dirt may lie in any craft slots; the craft test uses slots 0 and 4.
    s.crafting().register_craft(engine::CraftRecipe::shapeless("t:leaves 2", {"t:dirt", "t:dirt"}));
    // An item with a discard handler of its own, as a game gives one: one item while the
    // dropper sneaks, else the whole stack, each logged.
    engine::ItemDef pebble;
    pebble.name = "t:pebble";
    // Returns what remains of the stack, which then stays in the wielded slot. It creates no item
    // object, so the pebble rows of the drop test expect zero objects in the world.
    pebble.on_discard = [&s](engine::ItemStack stack, const engine::ObjectRef& dropper,
                             engine::v3f) {
      const bool sneaking = dropper && dropper->as_player()->controls().sneak;
      // take() removes the items from `stack` itself, so `stack` is already the remainder when it
      // is returned: from 4 pebbles while sneaking, 1 is thrown and 3 go back.
      const engine::ItemStack thrown = stack.take(sneaking ? 1 : stack.get_count());
      s.log().action("threw " + thrown.to_string());
      return stack;
    };
    s.registry().register_craft_item(pebble);
  })});
  std::unique_ptr<Console> console = std::make_unique<Console>(world->server());

  // The join makes ana the current player, since the console has none yet. The fixed position then
  // decides what is in reach: cells around x = 2 are, (8,1,0) and (7,1,7) are not.
  Session() {
    engine::testing::make_floor(*world);
    run("join ana");
    run("pos 0 0.5 0");
  }
  // Returns only the lines this request printed. The world keeps every printed line, so the count
  // taken beforehand marks where the new ones begin.
  Lines run(const std::string& line) {
    const size_t before = world->printed().size();
    console->run_line(line);
    Lines all = world->printed();
    return Lines(all.begin() + static_cast<long>(before), all.end());
  }
  engine::Server& server() { return world->server(); }
};

// True when some line contains `text` anywhere, so a test can leave out parts of a line it does
// not care about.
bool has(const Lines& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(ConsoleInteract, DigHoldsTheDigAndPrintsTimeAndWear) {
  Session s;
  s.run("give t:pick");
  s.run("setnode 2 1 0 t:stone");
  // Read after the setup and just before the dig, so that the difference below is the time of the
  // dig alone.
  const double before = s.server().clock().game_time_precise();
  const Lines out = s.run("dig 2 1 0");
  EXPECT_TRUE(has(out, "dug t:stone at (2,1,0) in 0.60 s")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "wield 0: t:pick 1 1093 (wear 1093)")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "sound t_stone_dug"));
  // The dig takes game time: the server's clock has to advance by the same 0.6 s that the request
  // printed, not merely report it.
  EXPECT_NEAR(s.server().clock().game_time_precise() - before, 0.6, 1e-6);
  EXPECT_EQ(s.server().map().get_block({2, 1, 0}).name, "air");
  // Out of reach: refused with the reason.
  s.run("setnode 8 1 0 t:stone");
  EXPECT_TRUE(has(s.run("dig 8 1 0"), "refused: pointed block out of reach"));
}

TEST(ConsoleInteract, PlaceRightclickAndPunch) {
  Session s;
  s.run("give t:chest 2");
  // The request names the pointed block and its face, not the target cell: (2,0,0) with +y puts
  // the chest at (2,1,0).
  Lines out = s.run("place 2 0 0 +y");
  EXPECT_TRUE(has(out, "placed t:chest at (2,1,0) (state 1)")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "wield 0: t:chest"));
  EXPECT_TRUE(has(s.run("rightclick 2 1 0"), "right-clicked t:chest at (2,1,0)"));
  EXPECT_TRUE(s.world->logged("opened by ana"));
  // The floor's stone has no handler, so the request says so instead of claiming a click.
  EXPECT_TRUE(has(s.run("rightclick 2 0 0"), "t:stone at (2,0,0) has no right-click"));
  EXPECT_TRUE(has(s.run("punch 2 0 0"), "punched t:stone at (2,0,0)"));
  // A word that is not a face name gets a usage answer, before any placing is tried.
  EXPECT_TRUE(has(s.run("place 2 0 0 up"), "FACE is one of"));
  // The chests went into slot 0, so slot 5 is empty and the next place has nothing to work with.
  s.run("wield 5");
  EXPECT_TRUE(has(s.run("place 1 0 0"), "refused: nothing to place"));
}

TEST(ConsoleInteract, MoveAndCraft) {
  Session s;
  s.run("give t:dirt 5");
  // The arguments are source list and slot, target list and slot, then the count. One of the 5
  // dirt moves, so slot 0 shows 4.
  Lines out = s.run("move player:main 0 player:craft 0 1");
  EXPECT_TRUE(has(out, "player:main")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "0: t:dirt 4"));
  // A single dirt matches no recipe; the second one, moved in below, completes it.
  EXPECT_TRUE(has(s.run("craft"), "nothing to craft"));
  s.run("move player:main 0 player:craft 4 1");
  out = s.run("craft");
  // Slot 0 of main still holds 3 dirt, so the result lands in slot 1.
  EXPECT_TRUE(has(out, "crafted t:leaves 2 into main 1")) << ::testing::PrintToString(out);
  // Lists of a block and hostile moves.
  s.run("setnode 1 1 1 t:chest");
  // The chest starts without lists, so "main" must be given its slots before a stack can be moved
  // there.
  s.server().map().meta({1, 1, 1})->inventory().set_size("main", 4);
  out = s.run("move player:main 0 node:1,1,1:main 2 2");
  // Printed as forms print a block's list.
  EXPECT_TRUE(has(out, "block:(1,1,1):main")) << ::testing::PrintToString(out);
  EXPECT_TRUE(has(out, "2: t:dirt 2"));
  EXPECT_TRUE(has(s.run("move player:main 0 player:main 40"), "refused: no such slot"));
  EXPECT_TRUE(has(s.run("move detached:bag:main 0 player:main 1"),
                  "refused: no such standalone inventory"));
  // "nowhere" does not parse as a list name, so the answer is the usage line and not a refusal
  // from the engine.
  EXPECT_TRUE(has(s.run("move nowhere 0 player:main 1"), "usage: move"));
}

// The drop key hands the wielded stack (or COUNT of it) to the item's discard handler.
TEST(ConsoleInteract, DropThrowsTheWieldedStackThroughTheDiscardHandler) {
  // One row per drop. The requests run in order in a fresh Session, and only the output of the
  // last one is checked.
  struct Case {
    std::vector<std::string> requests;  // after the give
    // Empty means nothing is given, which leaves the hand empty.
    std::string give;
    std::string printed;  // the first line of the last request
    int left;             // in the wielded slot
    int thrown_items;     // dropped item objects made
    const char* logged;   // by the item's own handler
  };
  // In the dirt rows a successful drop makes one object whatever its count: "drop 2" of 5 leaves 3
  // and one object. A refused or malformed count leaves all 5. In the last row the count asked for
  // is 3, yet the sneaking handler takes 1, so "dropped" reports 1 and 3 remain.
  const Case cases[] = {
      {{"drop"}, "t:dirt 5", "dropped t:dirt 5", 0, 1, nullptr},
      {{"drop 2"}, "t:dirt 5", "dropped t:dirt 2", 3, 1, nullptr},
      {{"drop 9"}, "t:dirt 5", "refused: more items than the slot holds", 5, 0, nullptr},
      {{"drop 0"}, "t:dirt 5", "usage: drop [COUNT]", 5, 0, nullptr},
      {{"drop"}, "", "nothing wielded", 0, 0, nullptr},
      {{"drop"}, "t:pebble 4", "dropped t:pebble 4", 0, 0, "threw t:pebble 4"},
      {{"sneak on", "drop"}, "t:pebble 4", "dropped t:pebble 1", 3, 0, "threw t:pebble"},
      {{"sneak on", "drop 3"}, "t:pebble 4", "dropped t:pebble 1", 3, 0, "threw t:pebble"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.give + " " + c.requests.back());
    Session s;
    if (!c.give.empty()) s.run("give " + c.give);
    Lines out;
    for (const std::string& r : c.requests) out = s.run(r);
    // Must stop the test here, since out[0] on an empty list would be undefined.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], c.printed);
    engine::Player& ana = *s.server().players().player("ana");
    EXPECT_EQ(ana.wielded().get_count(), c.left);
    int items = 0;
    // Players are objects too, so they are left out and only the dropped items are counted.
    for (const engine::ObjectRef& o : s.server().entities().all_objects())
      items += o->is_player() ? 0 : 1;
    EXPECT_EQ(items, c.thrown_items);
    if (c.logged) {
      EXPECT_TRUE(s.world->logged(c.logged));
    }
  }
}

// A player who joins can point at the blocks around it with the first request: the join
// makes them ready (here at a spawn point far from any block made so far).
TEST(ConsoleInteract, TheBlocksAroundAJoiningPlayerAreReadyForTheFirstRequest) {
  // Uses its own world because a Session would move its player next to the floor; here the spawn
  // point itself is under test.
  TestWorld world({engine::testing::interact_package()}, {{"static_spawnpoint", "(300,0.5,-300)"}});
  Console console(world.server());
  console.run_line("join bob");
  engine::Map& map = world->map();
  // Offsets of up to 5 cells, inside the box of 8 cells that a join loads around the player's eye.
  for (engine::v3i d : {engine::v3i{0, -1, 0}, {4, -2, 4}, {-4, 3, -4}, {0, 5, 0}})
    EXPECT_TRUE(map.loaded_section(engine::section_of(engine::v3i{300, 0, -300} + d)))
        << d.x << "," << d.y << "," << d.z;
  const size_t before = world.printed().size();
  console.run_line("dig 300 -1 -300");
  const Lines all = world.printed();
  const Lines out(all.begin() + static_cast<long>(before), all.end());
  // Only "not loaded" is ruled out. The dig may still be refused for another reason, depending on
  // what that cell holds.
  EXPECT_FALSE(has(out, "not loaded")) << ::testing::PrintToString(out);
}

// A refusal says why: what the cell holds, what the item is, which slots there are.
TEST(ConsoleInteract, RefusalsNameTheirReason) {
  // `what` labels a failure, `setup` prepares the world, and `printed` has to appear within one
  // line of the answer to `request`.
  struct Case {
    const char* what;
    std::vector<std::string> setup;
    std::string request;
    std::string printed;
  };
  // The rows with no setup rely on the bare Session: nothing stands at (2,1,0), and the hotbar
  // ends at slot 7, so 9 is the bad index.
  const Case cases[] = {
      {"placing into an occupied cell",
       {"give t:dirt", "setnode 2 1 0 t:stone"},
       "place 2 0 0 +y",
       "nothing placed: the cell (2,1,0) is occupied by t:stone (a block goes into a free cell "
       "beside the pointed face)"},
      {"placing what is no block",
       {"give t:pick"},
       "place 2 0 0 +y",
       "nothing placed: t:pick is not a block: it cannot be placed"},
      {"digging air",
       {},
       "dig 2 1 0",
       "refused: pointed block not pointable: (2,1,0) is air, which nothing can point at"},
      {"placing against water",
       {"give t:dirt", "setnode 2 1 0 t:water"},
       "place 2 1 0 +y",
       "refused: pointed block not pointable: (2,1,0) holds t:water, a liquid, which only an "
       "item that points at liquids (a bucket) can point at"},
      {"a hotbar slot that is not there",
       {},
       "wield 9",
       "refused: slot out of range (the hotbar's slots are 0 to 7)"},
      {"a name that breaks the rule",
       {},
       "join bad.name",
       "join refused: invalid name (a name is 1 to 20 letters a-z or A-Z, digits, '_' or '-')"},
  };
  for (const Case& c : cases) {
    Session s;
    for (const std::string& r : c.setup) s.run(r);
    const Lines out = s.run(c.request);
    EXPECT_TRUE(has(out, c.printed)) << c.what << "\n" << ::testing::PrintToString(out);
  }
}

// The lists of a block and of a detached inventory print as the player's do, named as
// forms name them; what cannot be shown says why.
TEST(ConsoleInteract, BlockAndDetachedListsPrintAsThePlayersDo) {
  Session s;
  s.run("setnode 1 1 1 t:chest");
  // Taken after setnode, because the inventory belongs to the block that now stands there.
  engine::Inventory& chest = s.server().map().meta({1, 1, 1})->inventory();
  chest.set_size("main", 4);
  chest.set_size("src", 1);
  // Only slot 2 is filled, so the expected output has a single item line: empty slots are counted
  // in the title but not listed.
  chest.set_stack("main", 2, engine::ItemStack("t:dirt", 2));
  // This chest gets a list as well, so that its refusal can only come from the distance: (7,1,7)
  // is about 9.9 away from the player.
  s.run("setnode 7 1 7 t:chest");
  s.server().map().meta({7, 1, 7})->inventory().set_size("main", 1);
  s.server().inventories().create_standalone_inventory("bag").set_size("main", 2);
  s.server().inventories().standalone_inventory("bag")->set_stack("main", 0,
                                                                  engine::ItemStack("t:stick", 3));
  struct Case {
    const char* request;
    Lines printed;
  };
  // Either spelling of a location is accepted, but the output uses one form: node: prints as
  // block:(X,Y,Z), and standalone: prints as detached:. A location without a list prints every
  // list it has.
  const Case cases[] = {
      {"inv node:1,1,1",
       {"block:(1,1,1):main (4 slots)", "  2: t:dirt 2", "block:(1,1,1):src (1 slot)"}},
      {"inv node:1,1,1:main", {"block:(1,1,1):main (4 slots)", "  2: t:dirt 2"}},
      {"inv block:(1,1,1):src", {"block:(1,1,1):src (1 slot)"}},
      {"inv node:1,1,1:fuel", {"no list block:(1,1,1):fuel (lists: main, src)"}},
      {"inv node:1,1,2", {"cannot show node:1,1,2: block has no inventory"}},
      {"inv node:7,1,7", {"cannot show node:7,1,7: block out of reach"}},
      {"inv detached:bag", {"detached:bag:main (2 slots)", "  0: t:stick 3"}},
      {"inv standalone:bag:main", {"detached:bag:main (2 slots)", "  0: t:stick 3"}},
      {"inv detached:sack", {"cannot show detached:sack: no such standalone inventory"}},
      {"inv nothing", {"no list nothing (lists: main, craft, craftpreview)"}},
      {"inv chest:1",
       {"usage: inv [LIST | player:LIST | block:(X,Y,Z)[:LIST] | "
        "node:X,Y,Z[:LIST] | detached:NAME[:LIST]]"}},
  };
  // Compares the whole output, so an extra line fails the row as well.
  for (const Case& c : cases) EXPECT_EQ(s.run(c.request), c.printed) << c.request;
}

// A block's stored form reads as text, its lists with what they hold.
TEST(ConsoleInteract, AStoredFormShowsItsListsWithTheirStacks) {
  Session s;
  s.run("give t:dirt 3");
  s.run("setnode 1 1 1 t:chest");
  engine::BlockMeta& meta = *s.server().map().meta({1, 1, 1});
  meta.inventory().set_size("main", 4);
  meta.inventory().set_stack("main", 1, engine::ItemStack("t:stick", 5));
  // The form is kept as text in the block's own data, which is where open_stored_form takes it
  // from.
  meta.set_string("formspec",
                  "size[8,3]label[0,0;Chest]list[current_block;main;0,0.5;4,1;]"
                  "list[current_player;main;0,2;8,1;]ring[current_block;main]");
  engine::Player& ana = *s.server().players().player("ana");
  // If the form did not open, the output below would be meaningless, so the test ends here.
  ASSERT_TRUE(s.server().screens().open_stored_form(ana, {1, 1, 1}));
  // current_block is resolved to the block's position and current_player to the player. The size
  // and ring elements add no line.
  EXPECT_EQ(s.run("form"),
            (Lines{"form at (1,1,1) (t:chest)", "  Chest", "  list block:(1,1,1):main 4 slots",
                   "    1: t:stick 5", "  list player:main 8 slots", "    0: t:dirt 3"}));
  // The list name printed by the form works as an argument of move. Slot 1 is the target because
  // slot 0 holds the dirt.
  EXPECT_TRUE(has(s.run("move block:(1,1,1):main 1 player:main 1"), "  1: t:stick 5"));
}

TEST(ConsoleList, Parse) {
  struct Case {
    std::string text, location, list;
  };
  // Several spellings map to one location text, with coordinates in parentheses: node:1,-2,3 and
  // block:(1,-2,3) both give block:(1,-2,3).
  const Case good[] = {{"player:main", "current_player", "main"},
                       {"node:1,-2,3:main", "block:(1,-2,3)", "main"},
                       {"detached:bag:src", "standalone:bag", "src"},
                       // As forms print them.
                       {"block:(1,-2,3):main", "block:(1,-2,3)", "main"},
                       {"node:(1,-2,3):main", "block:(1,-2,3)", "main"},
                       {"standalone:bag:src", "standalone:bag", "src"}};
  for (const Case& c : good) {
    auto l = parse_console_list(c.text);
    ASSERT_TRUE(l) << c.text;
    EXPECT_EQ(l->location, c.location);
    EXPECT_EQ(l->list, c.list);
  }
  // Each breaks one rule: no location, an empty list name, a part too many, two coordinates
  // instead of three, an empty inventory name, or an unknown kind.
  for (const char* bad : {"main", "player:", "player:a:b", "node:1,2:main",
                          "node:1,2,3:", "detached::x", "chest:a:b"})
    EXPECT_FALSE(parse_console_list(bad)) << bad;
  // Where the list may be left out (inv), the location alone names all its lists.
  for (const char* whole : {"node:1,2,3", "block:(1,2,3)", "detached:bag"}) {
    // The second argument permits a missing list name. Without it the same text has to be
    // rejected, as the last check of this loop shows.
    auto l = parse_console_list(whole, true);
    ASSERT_TRUE(l) << whole;
    EXPECT_TRUE(l->list.empty()) << whole;
    EXPECT_FALSE(parse_console_list(whole)) << whole;
  }
}

}  // namespace
}  // namespace quarry
