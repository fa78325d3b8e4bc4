// The farming blocks without a help entry of their own open the entry of their family.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "survival/ITEMS/vkr_farming/farming_test_support.h"

namespace survival::farming_test {
namespace {

using FarmingHelp = Farm;

// Each row pairs a block with the block whose help entry it should open. Growing stages lead to
// the first stage of their crop, while connected stems lead to the mature unconnected stem, as
// add_gourd sets up with its aliases.
TEST_F(FarmingHelp, LaterStagesAndConnectedStemsOpenTheirFamilysEntry) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const char* crop : {"wheat", "carrot", "potato"})
    for (int stage = 2; stage <= 7; ++stage)
      rows.emplace_back(std::string("vkr_farming:") + crop + "_" + std::to_string(stage),
                        std::string("vkr_farming:") + crop + "_1");
  // Beetroot counts its stages from 0, so its rows stand apart from the crops that start at 1.
  rows.emplace_back("vkr_farming:beetroot_1", "vkr_farming:beetroot_0");
  rows.emplace_back("vkr_farming:beetroot_2", "vkr_farming:beetroot_0");
  for (const char* stem : {"melontige", "pumpkin"})
    for (int stage = 2; stage <= 7; ++stage)
      rows.emplace_back(std::string("vkr_farming:") + stem + "_" + std::to_string(stage),
                        std::string("vkr_farming:") + stem + "_1");
  // The suffixes must match those in kSides; a renamed side needs changing here too.
  for (const char* gourd : {"melontige", "pumpkintige"})
    for (const char* side : {"_r", "_l", "_t", "_b"})
      rows.emplace_back(std::string("vkr_farming:") + gourd + "_linked" + side,
                        std::string("vkr_farming:") + gourd + "_unconnect");
  expect_help_aliases(rows);
}

}  // namespace
}  // namespace survival::farming_test
