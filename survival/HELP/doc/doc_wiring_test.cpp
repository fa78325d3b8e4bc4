/*
 * Checks that the block and item packages have registered their help aliases once a test world is
 * up. Each test builds its own SurvivalWorld, takes the Doc out of the game and runs a table of
 * alias and entry pairs through alias_target in the "nodes" category. That call reads just the
 * alias table, so a pass shows that the alias is stored with this target, not that the target
 * entry exists.
 */
#include <gtest/gtest.h>

#include <string>

#include "survival/HELP/doc/doc.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_button/ohmlinks_button.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_pressureplates/ohmlinks_pressureplates.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_walllever/ohmlinks_walllever.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_wires/ohmlinks_wires.h"
#include "survival/ITEMS/vkr_chests/vkr_chests.h"
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_furnaces/vkr_furnaces.h"
#include "survival/ITEMS/vkr_nether/vkr_nether.h"
#include "survival/ITEMS/vkr_wool/vkr_wool.h"
#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// The block packages point their variants' help at one entry of the variant family.
TEST(HelpAliasesOfTheBlockPackages, AreRegisteredWithTheHelp) {
  testing::SurvivalWorld w;
  // Ends the test here if the world did not start, before the doc pointer is dereferenced.
  ASSERT_TRUE(w.ok());
  const Doc& doc = *w.game().doc;
  struct Case {
    std::string alias, entry;
  };
  // In the packages' pair lists the entry is first and the alias second, the reverse of Case,
  // hence the swapped .second and .first. front() and back() need lists that are not empty.
  const Case cases[] = {
      {"vkr_core:water_flowing", "vkr_core:water_source"},  // base blocks
      {"vkr_core:stone_with_redstone_lit", "vkr_core:stone_with_redstone"},
      {"vkr_core:frosted_ice_2", "vkr_core:frosted_ice_0"},  // ice and snow
      {"vkr_core:snow_8", "vkr_core:snow"},
      {"vkr_core:mycelium_snow", "vkr_core:mycelium"},  // snow cover
      {"vkr_core:glass_red", "vkr_core:glass_yellow"},  // stained glass
      {kRiverWaterFlowing, kRiverWaterSource},          // river water
      {colorblocks_help_aliases().back().second, colorblocks_help_aliases().back().first},
      {wool_help_aliases().front().second, wool_help_aliases().front().first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    // Compares category and entry together, so the right entry id under another category fails as
    // well.
    EXPECT_EQ(doc.alias_target("nodes", c.alias), (Doc::EntryIds{"nodes", c.entry}));
  }
}

// So do the signal components, the Nether blocks, the furnace and the chests for their lit,
// pressed, growing, burning and half variants.
TEST(HelpAliasesOfTheItemPackages, ResolveToTheirEntries) {
  testing::SurvivalWorld w;
  ASSERT_TRUE(w.ok());
  const Doc& doc = *w.game().doc;
  struct Case {
    std::string alias, entry;
  };
  const Case cases[] = {
      {ohmlinks_wires::wire_name("00000000", true), ohmlinks_wires::wire_name("00000000", false)},
      {wire_help_aliases().back().second, ohmlinks_wires::wire_name("00000000", false)},
      {walllever_help_aliases().front().second, walllever_help_aliases().front().first},
      {button_help_aliases().back().second, button_help_aliases().back().first},
      {pressureplate_help_aliases().front().second, pressureplate_help_aliases().front().first},
      {vkr_nether::kNetherWartStages[2], vkr_nether::kNetherWartStages[0]},
      {vkr_nether::kNetherLavaFlowing, kLavaSource},
      {kFurnaceActive, kFurnace},
      {"vkr_chests:chest_left", kChest},
      {"vkr_chests:trapped_chest_right", kTrappedChest},
      {"vkr_chests:trapped_chest_on_left", kTrappedChestOn},
  };
  // EXPECT lets the loop go on after a mismatch, and the trace names the alias that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    EXPECT_EQ(doc.alias_target("nodes", c.alias), (Doc::EntryIds{"nodes", c.entry}));
  }
}

}  // namespace
}  // namespace survival
