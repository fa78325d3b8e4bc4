// The coloured blocks package: uncoloured terracotta and, in each of the 16 colours,
// terracotta, glazed terracotta, concrete powder and concrete, with their recipes, the
// powder's place handler and its hardening rule, and the package loader.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/custom_field.h"

namespace survival {

class Game;

// The block field of a concrete powder: the item name of the concrete it becomes in water.
namespace vkr_colorblocks {
inline constexpr engine::CustomField<std::string> kHardenTo{"_vkr_colorblocks_harden_to"};
}  // namespace vkr_colorblocks
// The label of the timed rule that hardens powder beside water.
inline constexpr const char* kHardeningRule = "Concrete powder hardening";

// Registers the 65 blocks, their recipes and the hardening rule, then prints the load time.
void load_vkr_colorblocks(Game& game);

// The (entry, alias) pairs of the coloured blocks' help, category `nodes` on both sides:
// each colour other than yellow stands for the yellow block of its kind.
std::vector<std::pair<std::string, std::string>> colorblocks_help_aliases();

}  // namespace survival
