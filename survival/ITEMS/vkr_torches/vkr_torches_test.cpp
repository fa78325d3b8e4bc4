/*
 * Runs torches through a whole survival world: placement by a right-click, drops, light, crafting,
 * and registration by a second package. The fixture adds two packages to the options before it
 * builds the world, one with plain blocks that the placement rules tell apart and one that calls
 * register_torch while it loads. The tests then set blocks straight in the map, act through the
 * server's interact object, and read back the map, the wielded stack, the registry or the help
 * aliases. They share a few cells around {2, 2, 0} within a test, so a step that reuses a cell
 * first clears or overwrites it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_torches/vkr_torches.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::v3i;
namespace vt = vkr_torches;

// Stand-ins for blocks of packages not in the game yet, by the groups and names the
// placement reads.

engine::NodeDef standin(const std::string& name, engine::Groups groups) {
  // The name goes in with a leading colon, because names such as vkr_hoppers:hopper do not carry
  // the prefix of the package that registers them here.
  engine::NodeDef def = engine::testing::test_block(":" + name, std::move(groups));
  def.groups["handy"] = 1;
  return def;
}

// Builds the package of surfaces. Its blocks differ in the groups, names and solidity that decide
// whether a face takes a torch.
engine::PackageSpec surface_standins() {
  return engine::testing::test_package("test_torch", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    auto add = [&reg](engine::NodeDef def) {
      // The lookup drops the leading colon, so ":vkr_hoppers:hopper" is searched as
      // "vkr_hoppers:hopper". A block that is already registered stays as it is, which avoids
      // registering the same name twice.
      if (!reg.item(def.name.substr(1))) reg.register_block(std::move(def));
    };
    // Works on a copy and hands it back, so it can wrap a definition on its way into add. The
    // double slab and the piston go without it and stay solid.
    auto not_solid = [](engine::NodeDef def) {
      def.groups["not_solid"] = 1;
      def.groups["not_opaque"] = 1;
      return def;
    };
    add(not_solid(standin("test_torch:slab_lower", {{"slab", 1}})));
    add(not_solid(standin("test_torch:slab_upper", {{"slab", 1}, {"slab_top", 1}})));
    add(standin("test_torch:slab_double", {{"slab", 1}}));
    add(not_solid(standin("test_torch:pane", {{"pane", 1}})));
    add(not_solid(standin("test_torch:fence", {{"fence", 1}})));
    add(not_solid(standin("test_torch:wall", {{"wall", 1}})));
    add(not_solid(standin("test_torch:stair", {{"stair", 1}})));
    add(standin("ohmlinks_pistons:piston_normal_off", {}));
    add(not_solid(standin("vkr_hoppers:hopper", {})));
    add(not_solid(standin("vkr_mobspawners:spawner", {})));
    engine::NodeDef grass = not_solid(standin("test_torch:tallgrass", {}));
    // Being replaceable is what the last placement of the first test relies on: the torch goes
    // into this block's cell, not in front of it.
    grass.replaceable = true;
    grass.blocks_movement = false;
    add(grass);
  });
}

// A package of its own registering torches through the function while it loads (named
// apart from the game's redstone torch package, which registers the same substrings).
std::pair<std::string, std::function<void(Game&)>> signal_torch_package() {
  // The loop registers a torch with light 7 and one with light 0; the second shows that a zero
  // level is kept and not taken for a missing value.
  return {"test_signal_torch", [](Game& game) {
            for (int light : {7, 0}) {
              vt::TorchDefinition d;
              d.substring = light == 7 ? "ohmlink_torch_on" : "ohmlink_torch_off";
              d.description = "Redstone Torch";
              d.light = light;
              d.groups = {
                  {"dig_immediate", 3}, {"redstone_torch", 1}, {"not_in_creative_inventory", 1}};
              // Runs on the floor and the wall form alike, after they are built, so all four
              // blocks drop the lit floor torch and ask for no help entry of their own.
              d.moredef = [](engine::NodeDef& def) {
                def.drop = engine::Drop(std::string("test_signal_torch:ohmlink_torch_on"));
                doc_items::kCreateEntry.set(def, false);
              };
              vt::register_torch(game, d);
            }
          }};
}

class Torches : public ::testing::Test {
 protected:
  // Both packages must be in the options before the world is constructed, since they load as it
  // starts. The start is checked before a player joins, so a failed load shows its own error.
  void SetUp() override {
    testing::SurvivalWorldOptions o = testing::with_standins();
    o.inserted.push_back(surface_standins());
    o.game_packages.push_back(signal_torch_package());
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    p = &testing::join_on_floor(*w);
  }
  engine::Server& s() { return w->server(); }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// For each row, puts the block at {2, 2, 0}, right-clicks one face with five torches in hand and
// checks the cell in front. Stone with the face {-1, 0, 0} leaves a wall torch of state 2 at {1,
// 2, 0} and four torches in the stack.
TEST_F(Torches, EachSurfaceTakesATorchOnTheFacesItAllows) {
  const v3i up{0, 1, 0}, down{0, -1, 0}, side{-1, 0, 0};
  struct Case {
    const char* block;
    v3i face;            // from the pointed block to the cell in front of the pointed face
    const char* placed;  // nullptr: refused
    // The expected state of the placed torch: 1 on top of a block, and 2, 3, 4 and 5 on its -X,
    // +X, -Z and +Z side. Refused rows do not read it.
    int mount;
  };
  const Case cases[] = {
      {"vkr_core:stone", side, vt::kTorchWall, 2},
      {"vkr_core:stone", {0, 0, 1}, vt::kTorchWall, 5},
      {"vkr_core:stone", {1, 0, 0}, vt::kTorchWall, 3},
      {"vkr_core:stone", {0, 0, -1}, vt::kTorchWall, 4},
      {"vkr_core:stone", up, vt::kTorch, 1},
      {"vkr_core:stone", down, nullptr, 0},
      {"test_torch:slab_lower", up, nullptr, 0},
      {"vkr_core:leaves", up, nullptr, 0},
      {"test_torch:pane", up, nullptr, 0},
      {"ohmlinks_pistons:piston_normal_off", up, nullptr, 0},
      {"vkr_core:glass", up, vt::kTorch, 1},
      {"vkr_core:glass", side, nullptr, 0},
      {"test_torch:fence", up, vt::kTorch, 1},
      {"test_torch:fence", side, nullptr, 0},
      {"test_torch:wall", up, vt::kTorch, 1},
      {"test_torch:wall", side, nullptr, 0},
      {"test_torch:slab_upper", up, vt::kTorch, 1},
      {"test_torch:slab_upper", side, nullptr, 0},
      {"vkr_hoppers:hopper", up, vt::kTorch, 1},
      {"vkr_hoppers:hopper", side, nullptr, 0},
      {"vkr_nether:soul_sand", side, vt::kTorchWall, 2},
      {"vkr_nether:soul_sand", up, vt::kTorch, 1},
      {"vkr_mobspawners:spawner", side, vt::kTorchWall, 2},
      {"test_torch:slab_double", side, vt::kTorchWall, 2},
      {"test_torch:slab_double", up, vt::kTorch, 1},
  };
  const v3i block{2, 2, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + std::to_string(c.face.x) + "," +
                 std::to_string(c.face.y) + "," + std::to_string(c.face.z));
    s().map().set_block(block, engine::Node{c.block, 0, 0});
    s().map().remove_block(block + c.face);
    // A fresh stack for each row makes the count a check of its own: 4 after a placement, 5 after
    // a refusal.
    testing::wield(*p, engine::ItemStack::from_string("vkr_torches:torch 5"));
    // A right-click on a hopper opens it: the player sneaks to put a torch on it.
    engine::Controls controls;
    controls.sneak = std::string(c.block) == "vkr_hoppers:hopper";
    // Set again for every row, so the sneaking of the hopper rows does not carry over to the next
    // block.
    p->set_controls(controls);
    // The click must report true for refused rows as well; only the cell and the stack tell a
    // refusal from a placement.
    ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(block, block + c.face)));
    const engine::Node there = s().map().get_block(block + c.face);
    if (c.placed) {
      EXPECT_EQ(there.name, c.placed);
      EXPECT_EQ(there.state, c.mount);
      EXPECT_EQ(p->wielded().to_string(), "vkr_torches:torch 4");
    } else {
      EXPECT_EQ(there.name, "air");
      EXPECT_EQ(p->wielded().to_string(), "vkr_torches:torch 5");
    }
    // The next row may point at another face and clears only that cell, so the torch of this row
    // has to go now.
    s().map().remove_block(block + c.face);
  }
  // Upright stairs take a torch on top, upside-down ones do not.
  for (uint8_t facing : {uint8_t{2}, uint8_t{20}}) {
    // The facing is stored as the node's state: 2 is the upright stair, 20 the upside-down one.
    s().map().set_block(block, engine::Node{"test_torch:stair", 0, facing});
    testing::wield(*p, engine::ItemStack::from_string("vkr_torches:torch 5"));
    s().interact().secondary(*p, engine::PointedThing::node(block, block + up));
    EXPECT_EQ(s().map().get_block(block + up).name, facing == 2 ? vt::kTorch : "air");
    s().map().remove_block(block + up);
  }
  // A replaceable pointed block takes the torch into its own cell.
  s().map().set_block(block + up, engine::Node{"test_torch:tallgrass", 0, 0});
  // Overwrites the upside-down stair that the loop left here, giving the torch a full block to
  // stand on.
  s().map().set_block(block, engine::Node{"vkr_core:stone", 0, 0});
  testing::wield(*p, engine::ItemStack::from_string("vkr_torches:torch 5"));
  // The click points at the grass in {2, 3, 0} from {2, 4, 0}, and the torch must end up in {2, 3,
  // 0}.
  s().interact().secondary(*p, engine::PointedThing::node(block + up, block + up + up));
  EXPECT_EQ(s().map().get_block(block + up).name, vt::kTorch);
}

TEST_F(Torches, BothFormsDropOneTorchGiveLightAndFourComeFromCoalAndAStick) {
  const v3i wall{2, 2, 0}, floor{-2, 1, 0};
  s().map().set_block(wall - v3i{-1, 0, 0}, engine::Node{"vkr_core:stone", 0, 0});
  s().map().set_block(wall, engine::Node{vt::kTorchWall, 0, 3});
  s().map().set_block(floor, engine::Node{vt::kTorch, 0, 1});
  for (v3i pos : {wall, floor}) {
    ASSERT_TRUE(s().interact().dig_block(pos));
    EXPECT_EQ(testing::dropped_items(*w, pos, 0.9), std::vector<std::string>{vt::kTorch});
    // Without this, the items of the wall form could be counted again for the floor form.
    testing::clear_dropped_items(*w);
  }
  EXPECT_EQ(s().registry().block(vt::kTorch)->light_source, 14);
  EXPECT_EQ(s().registry().block(vt::kTorchWall)->light_source, 14);
  EXPECT_TRUE(s().registry().block(vt::kTorchWall)->description.empty());
  for (const char* coal : {"vkr_core:coal_lump", "vkr_core:charcoal_lump"}) {
    std::vector<engine::ItemStack> grid(9);
    // In a grid three wide, cell 1 is the top middle and cell 4 the centre, so the coal lies right
    // above the stick.
    grid[1] = engine::ItemStack(coal);
    grid[4] = engine::ItemStack("vkr_core:stick");
    EXPECT_EQ(
        s().crafting().craft_result(engine::CraftMethod::Normal, 3, grid).first.item.to_string(),
        "vkr_torches:torch 4")
        << coal;
  }
}

TEST_F(Torches, ATorchRegisteredByAnotherPackageKeepsItsNameLightGroupsAndExtras) {
  const engine::Registry& reg = s().registry();
  struct Case {
    const char* name;
    int light;
    // The rating of the `torch` group tells the forms apart: 1 on the floor, 2 on the wall.
    int torch;
  };
  const Case cases[] = {{"test_signal_torch:ohmlink_torch_on", 7, 1},
                        {"test_signal_torch:ohmlink_torch_on_wall", 7, 2},
                        {"test_signal_torch:ohmlink_torch_off", 0, 1},
                        {"test_signal_torch:ohmlink_torch_off_wall", 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::NodeDef* def = reg.block(c.name);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->light_source, c.light);
    EXPECT_EQ(def->group("torch"), c.torch);
    EXPECT_EQ(def->group("redstone_torch"), 1);
    EXPECT_EQ(def->group("attached_node"), 1);
    EXPECT_EQ(def->group("not_in_creative_inventory"), 1);
    EXPECT_EQ(std::get<std::string>(*def->drop), "test_signal_torch:ohmlink_torch_on");
    // The fallback is true, so a false can only come from the value that moredef stored.
    EXPECT_FALSE(doc_items::kCreateEntry.get(*def, true));
    EXPECT_EQ(def->origin_package, "test_signal_torch");
  }
  // Each wall form opens its floor form's help entry.
  const Doc& doc = *w->game().doc;
  for (const auto& [floor, wall] :
       {std::pair{vt::kTorch, vt::kTorchWall},
        std::pair{"test_signal_torch:ohmlink_torch_on", "test_signal_torch:ohmlink_torch_on_wall"},
        std::pair{"test_signal_torch:ohmlink_torch_off",
                  "test_signal_torch:ohmlink_torch_off_wall"}}) {
    // The alias leads from the wall form to the floor form, which must have no alias itself, or
    // the entry would not be the end of the chain.
    EXPECT_EQ(doc.alias_target("nodes", wall), (Doc::EntryIds{"nodes", floor})) << wall;
    EXPECT_FALSE(doc.alias_target("nodes", floor)) << floor;
  }
  // Its floor form places the wall form on a side, as the game's torch does.
  const v3i block{2, 2, 0};
  s().map().set_block(block, engine::Node{"vkr_core:stone", 0, 0});
  // A stack of one, so a successful placement leaves the hand empty.
  testing::wield(*p, engine::ItemStack("test_signal_torch:ohmlink_torch_on"));
  s().interact().secondary(*p, engine::PointedThing::node(block, block + v3i{-1, 0, 0}));
  EXPECT_EQ(s().map().get_block(block + v3i{-1, 0, 0}).name,
            "test_signal_torch:ohmlink_torch_on_wall");
  EXPECT_TRUE(p->wielded().is_empty());
}

}  // namespace
}  // namespace survival
