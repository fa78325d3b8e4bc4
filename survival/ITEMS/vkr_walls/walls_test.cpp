/*
 * Tests walls in the whole game, both as placed pieces and as registered blocks. The first test
 * plays a list of player actions on a stone floor and after each one compares the names of the
 * pieces it lists, since a wall's shape is part of its block name. Its steps build on each other:
 * each starts from the world that the one before left, so neither their order nor a single step
 * can change without a look at the later expectations. The second test reads the registry and the
 * crafting results and places nothing.
 */
#include "survival/ITEMS/vkr_walls/vkr_walls.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_torch/ohmlinks_torch_fields.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;

// The centre of the nine by nine stone floor; the pieces stand one cell above it.
const v3i kBase{4, 24, 8};
const v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};
constexpr const char* kSignalTorch = ohmlinks_torch::kTorchOn;

// The whole game; "ana" floats above a stone floor, looking down.
class Walls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok()) << w.server().start_error();
    w.world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
    for (int x = -4; x <= 4; ++x)
      for (int z = -4; z <= 4; ++z) set(kBase + v3i{x, 0, z}, "vkr_core:stone");
    // Three cells toward -Z keeps the player's column clear of the cells that the steps fill.
    p = &w.join("ana", {static_cast<float>(kBase.x), static_cast<float>(kBase.y) + 0.5f,
                        static_cast<float>(kBase.z) - 3});
  }
  engine::Server& s() { return w.server(); }
  // Writes to the map directly and serves only to lay the floor; the steps go through place_on and
  // dig, as the walls follow their neighbours by place and dig hooks.
  void set(v3i at, const std::string& name) { s().map().set_block(at, Node{name, 0, 0}); }
  std::string at(v3i pos) { return s().map().get_block(pos).name; }
  // Places the item on top of the block at `below`, as a player does.
  void place_on(v3i below, const std::string& item) {
    p->set_wielded(engine::ItemStack(item));
    ASSERT_TRUE(s().interact().secondary(*p, engine::PointedThing::node(below, below + kY)));
    // A click can be handled without placing anything, so the cell itself is checked too.
    ASSERT_NE(at(below + kY), "air") << item;
  }
  void dig(v3i pos) { ASSERT_TRUE(s().interact().dig_block(pos)); }

  testing::SurvivalWorld w;
  engine::Player* p = nullptr;
};

// The number in a name adds up the connected sides: 1 for +X, 2 for +Z, 4 for -X. The middle of a
// row along X is 1 + 4 = 5, and the end piece c with a stone at its +Z side is 4 + 2 = 6. A stone
// or a torch on top turns the 5 into 16, while the signal torch leaves it at 5.
TEST_F(Walls, PiecesTakeTheShapeTheirNeighboursCallFor) {
  const v3i a = kBase + kY - kX, b = kBase + kY, c = kBase + kY + kX;
  enum class Act { PlaceWall, PlaceOnTop, DigOnTop, Place, Dig };
  struct Step {
    const char* what;
    Act act;
    // For PlaceOnTop and DigOnTop this is the wall below the cell that changes; for the other acts
    // it is the changed cell itself.
    v3i pos;
    const char* item;
    std::vector<std::pair<v3i, const char*>> expect;
  };
  const char* cobble = "vkr_walls:cobble";
  // The signal torch is never dug, so b keeps it on top through the remaining steps. The diagonal
  // stone stands beside c but only touches b at a corner, hence c changes and b does not.
  const Step steps[] = {
      {"a single piece", Act::PlaceWall, a, cobble, {{a, "vkr_walls:cobble_0"}}},
      {"a second beside it",
       Act::PlaceWall,
       b,
       cobble,
       {{a, "vkr_walls:cobble_1"}, {b, "vkr_walls:cobble_4"}}},
      {"three in a row",
       Act::PlaceWall,
       c,
       cobble,
       {{a, "vkr_walls:cobble_1"}, {b, "vkr_walls:cobble_5"}, {c, "vkr_walls:cobble_4"}}},
      {"a block on the middle one",
       Act::PlaceOnTop,
       b,
       "vkr_core:stone",
       {{b, "vkr_walls:cobble_16"}}},
      {"the block dug again", Act::DigOnTop, b, "", {{b, "vkr_walls:cobble_5"}}},
      {"a torch on the middle one",
       Act::PlaceOnTop,
       b,
       "vkr_torches:torch",
       {{b, "vkr_walls:cobble_16"}}},
      {"the torch dug", Act::DigOnTop, b, "", {{b, "vkr_walls:cobble_5"}}},
      {"a signal torch on the middle one",
       Act::PlaceOnTop,
       b,
       kSignalTorch,
       {{b, "vkr_walls:cobble_5"}}},
      {"a block placed diagonally",
       Act::Place,
       b + kZ + kX,
       "vkr_core:stone",
       {{b, "vkr_walls:cobble_5"}, {c, "vkr_walls:cobble_6"}}},
      {"a corner toward +X and +Z", Act::PlaceWall, a + kZ, cobble, {{a, "vkr_walls:cobble_3"}}},
      {"a block dug beside a piece", Act::Dig, b + kZ + kX, "", {{c, "vkr_walls:cobble_4"}}},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    switch (st.act) {
      case Act::PlaceWall:
      // place_on wants the block underneath, so the target cell is moved down by one.
      case Act::Place: place_on(st.pos - kY, st.item); break;
      case Act::PlaceOnTop: place_on(st.pos, st.item); break;
      case Act::DigOnTop: dig(st.pos + kY); break;
      case Act::Dig: dig(st.pos); break;
    }
    // Only the listed pieces are compared; a step lists those whose shape it is about.
    for (const auto& [pos, name] : st.expect) EXPECT_EQ(at(pos), name);
  }
}

TEST_F(Walls, EveryWallHasItsFamilyOfBlocksAndItsRecipe) {
  const engine::Registry& reg = s().registry();
  const std::vector<std::pair<const char*, const char*>> walls = {
      {"vkr_walls:cobble", "vkr_core:cobble"},
      {"vkr_walls:mossycobble", "vkr_core:mossycobble"},
      {"vkr_walls:andesite", "vkr_core:andesite"},
      {"vkr_walls:granite", "vkr_core:granite"},
      {"vkr_walls:diorite", "vkr_core:diorite"},
      {"vkr_walls:brick", "vkr_core:brick_block"},
      {"vkr_walls:sandstone", "vkr_core:sandstone"},
      {"vkr_walls:redsandstone", "vkr_core:redsandstone"},
      {"vkr_walls:stonebrick", "vkr_core:stonebrick"},
      {"vkr_walls:stonebrickmossy", "vkr_core:stonebrickmossy"},
      {"vkr_walls:prismarine", "vkr_ocean:prismarine"},
      {"vkr_walls:endbricks", "vkr_end:end_bricks"},
      {"vkr_walls:netherbrick", "vkr_nether:nether_brick"},
      {"vkr_walls:rednetherbrick", "vkr_nether:red_nether_brick"},
  };
  for (const auto& [wall, source] : walls) {
    SCOPED_TRACE(wall);
    std::vector<std::string> family = {wall};
    // With the plain name, the sixteen numbered variants and the two extra ones, a family has 19
    // blocks.
    for (int v = 0; v <= 15; ++v) family.push_back(std::string(wall) + "_" + std::to_string(v));
    family.push_back(std::string(wall) + "_16");
    family.push_back(std::string(wall) + "_21");
    for (const std::string& name : family) {
      const engine::NodeDef* def = reg.block(name);
      ASSERT_TRUE(def) << name;
      EXPECT_EQ(vkr_autogroup::kHardness.get(*def), 2) << name;
      EXPECT_EQ(vkr_autogroup::kBlastResistance.get(*def), 30) << name;
      EXPECT_EQ(def->group("wall"), 1) << name;
      // The plain wall is the item a player holds, so the drop and the hiding from the creative
      // inventory are asked of its variants only.
      if (name != wall) {
        ASSERT_TRUE(def->drop) << name;
        EXPECT_EQ(std::get<std::string>(*def->drop), wall) << name;
        EXPECT_EQ(def->group("not_in_creative_inventory"), 1) << name;
      }
    }
    // The textures are the source block's when it is part of the game.
    if (const engine::NodeDef* src = reg.block(source)) {
      EXPECT_EQ(reg.block(wall)->tiles, src->tiles);
    }
    std::vector<engine::ItemStack> grid(9);
    // Cells 0 to 5 are the two upper rows of the grid; six source blocks there must give six
    // walls.
    for (int i = 0; i < 6; ++i) grid[i] = engine::ItemStack(source);
    EXPECT_EQ(s().crafting().craft_result(engine::CraftMethod::Normal, 3, grid).first.item,
              engine::ItemStack(wall, 6));
  }
}

}  // namespace
}  // namespace survival
