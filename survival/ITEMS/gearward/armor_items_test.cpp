/*
 * Checks the armor pieces as the loaded game registers them: their groups and texts, the grids
 * that craft them and what they smelt into. The fixture builds a survival world for each test and
 * turns small drawings of a grid into crafting lookups. Most tests walk a table of materials
 * against the piece kinds, with a trace naming the combination so that a failure can be placed.
 * The chain pieces need a world of their own, because loading has to stop before the recipes that
 * make them are added.
 */
#include <gtest/gtest.h>

#include "engine/core/registry.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// The world is built before SetUp runs, so a world that failed to load stops the test there
// instead of failing in each lookup.
class ArmorPieces : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  const engine::Registry& reg() { return w.server().registry(); }
  // What a 3x3 grid crafts, written as rows of 'M' (the material) and ' '.
  std::string craft(const std::vector<std::string>& rows, const std::string& material) {
    // The grid is flat and starts as nine empty stacks, so rows left out of a drawing count as
    // empty.
    std::vector<engine::ItemStack> grid(9);
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        if (rows[r][c] == 'M') grid[r * 3 + c] = engine::ItemStack(material);
    // Only the resulting item's text is returned, count included, which is how sixteen bars read
    // as "vitrask:bar_flat 16".
    return w.server()
        .crafting()
        .craft_result(engine::CraftMethod::Normal, 3, grid)
        .first.item.to_string();
  }
  testing::SurvivalWorld w;
};

// A piece's armor value is its material's helmet value plus the extra of its kind. For iron that
// is 10 for the helmet, 10 + 10 = 20 for the chestplate, 10 + 5 = 15 for the leggings and 10 for
// the boots, 55 for the set.
TEST_F(ArmorPieces, TwentyPiecesFollowTheirMaterialsPattern) {
  struct Material {
    const char* name;
    int helmet, heal, use;
    const char* repair;
    const char* adjective;
  };
  const Material materials[] = {
      {"leather", 5, 0, 100, "vkr_mobitems:leather", "Leather"},
      {"iron", 10, 5, 250, "vkr_core:iron_ingot", "Iron"},
      {"gold", 15, 10, 500, "vkr_core:gold_ingot", "Golden"},
      {"diamond", 20, 15, 750, "vkr_core:diamond", "Diamond"},
      {"chain", 15, 10, 500, "vkr_core:iron_ingot", "Chain"},
  };
  struct Kind {
    const char* name;
    const char* group;
    // Added to the material's helmet value to get the value of this kind.
    int above;
    const char* noun;
    // Leather pieces have names that do not follow the "adjective noun" form of the other
    // materials, so they are listed whole.
    const char* leather_name;
  };
  const Kind kinds[] = {
      {"helmet", "armor_head", 0, "Helmet", "Leather Cap"},
      {"chestplate", "armor_torso", 10, "Chestplate", "Leather Tunic"},
      {"leggings", "armor_legs", 5, "Leggings", "Leather Pants"},
      {"boots", "armor_feet", 0, "Boots", "Leather Boots"},
  };
  int pieces = 0;
  for (const Material& m : materials)
    for (const Kind& k : kinds) {
      const std::string name = std::string("gearward:") + k.name + "_" + m.name;
      SCOPED_TRACE(name);
      const engine::ItemDef* def = reg().tool(name);
      // A missing piece ends the whole test here, since the checks below read through the pointer.
      ASSERT_NE(def, nullptr);
      ++pieces;
      const std::string description = std::string(m.name) == "leather"
                                          ? k.leather_name
                                          : std::string(m.adjective) + " " + k.noun;
      EXPECT_EQ(def->description, description);
      EXPECT_EQ(def->inventory_image,
                std::string("gearward_inv_") + k.name + "_" + m.name + ".png");
      EXPECT_EQ(reg().stack_max(name), 1);
      engine::Groups groups{{k.group, m.helmet + k.above}, {"armor_use", m.use}};
      // The groups are compared as a whole, so leather, which heals nothing, must have no
      // armor_heal entry at all; an entry of 0 would not match.
      if (m.heal) groups["armor_heal"] = m.heal;
      EXPECT_EQ(def->groups, groups);
      EXPECT_EQ(vkr_anvils::kRepairMaterial.get(*def), m.repair);
      EXPECT_EQ(
          doc_items::kLongdesc.get(*def),
          "This is a piece of equippable armor which reduces the amount of damage you receive.");
      EXPECT_EQ(doc_items::kUsagehelp.get(*def),
                "To equip it, put it on the corresponding armor slot in your inventory menu.");
    }
  // Five materials times four kinds; the count catches a row dropped from either table, which the
  // loops alone would pass over.
  EXPECT_EQ(pieces, 20);
}

// Six drawings times four materials give 24 lookups. The helmet and the boots are two rows high
// and are tried in two positions, to show that the place in the grid does not matter.
TEST_F(ArmorPieces, FourShapesMakeThePiecesOfFourMaterials) {
  struct Shape {
    const char* piece;
    std::vector<std::string> rows;
  };
  const Shape shapes[] = {
      {"helmet", {"MMM", "M M"}},
      {"helmet", {"   ", "MMM", "M M"}},  // one row lower
      {"chestplate", {"M M", "MMM", "MMM"}},
      {"leggings", {"MMM", "M M", "M M"}},
      {"boots", {"M M", "M M"}},
      {"boots", {"   ", "M M", "M M"}},
  };
  const std::pair<const char*, const char*> materials[] = {{"leather", "vkr_mobitems:leather"},
                                                           {"iron", "vkr_core:iron_ingot"},
                                                           {"gold", "vkr_core:gold_ingot"},
                                                           {"diamond", "vkr_core:diamond"}};
  for (const Shape& shape : shapes)
    for (const auto& [material, item] : materials) {
      SCOPED_TRACE(std::string(shape.piece) + " of " + material);
      EXPECT_EQ(craft(shape.rows, item), std::string("gearward:") + shape.piece + "_" + material);
    }
  // Near misses make nothing (six iron ingots in two rows are the iron bars' recipe).
  EXPECT_EQ(craft({"MMM", "MMM"}, "vkr_core:gold_ingot"), "");
  EXPECT_EQ(craft({"MMM", "MMM"}, "vkr_core:iron_ingot"), "vitrask:bar_flat 16");
  // Boots with one of their four ingots left out.
  EXPECT_EQ(craft({"M M", "M  "}, "vkr_core:iron_ingot"), "");
}

TEST(ArmorPiecesAlone, ChainPiecesAreNotCraftedByThisPackage) {
  // The game up to the armor package: the chain pieces' crafting recipes come later, from
  // the helper recipes.
  testing::SurvivalWorldOptions upto;
  // Loading ends after this package, so a chain recipe found below could only come from it or from
  // a package loaded before it.
  upto.stop_after = "gearward";
  testing::SurvivalWorld w(upto);
  ASSERT_TRUE(w.ok());
  for (const char* kind : {"helmet", "chestplate", "leggings", "boots"}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(
        w.server().crafting().recipes_for(std::string("gearward:") + kind + "_chain").empty());
  }
}

// Iron and chain pieces both give iron nuggets, as both are made of iron; leather and diamond
// pieces cannot be smelted.
TEST_F(ArmorPieces, MetalPiecesSmeltToNuggets) {
  struct Case {
    const char* material;
    const char* nugget;  // "" no smelting
  };
  const Case cases[] = {{"leather", ""},
                        {"iron", "vkr_core:iron_nugget"},
                        {"gold", "vkr_core:gold_nugget"},
                        {"diamond", ""},
                        {"chain", "vkr_core:iron_nugget"}};
  for (const Case& c : cases)
    for (const char* kind : {"helmet", "chestplate", "leggings", "boots"}) {
      const std::string piece = std::string("gearward:") + kind + "_" + c.material;
      SCOPED_TRACE(piece);
      // Cooking takes a grid of width 1 with a single stack, unlike the nine cells of normal
      // crafting.
      const engine::CraftResult r =
          w.server()
              .crafting()
              .craft_result(engine::CraftMethod::Cooking, 1, {engine::ItemStack(piece)})
              .first;
      EXPECT_EQ(r.item.to_string(), c.nugget);
      // The time is compared only where the case names a nugget; for the others there is no recipe
      // whose time could be checked.
      if (*c.nugget) {
        EXPECT_EQ(r.time, 10);
      }
    }
}

}  // namespace
}  // namespace survival
