// The coloured blocks package: uncoloured terracotta and, in each of the 16 colours,
// terracotta, glazed terracotta, concrete powder and concrete, with their recipes, the
// powder's place handler and its hardening rule, the colour table the wool shares, and the
// package loader.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/custom_field.h"

namespace survival {

class Game;

// The 16 block colours that the coloured blocks and the wool walk in the same order: the
// colour id that ends the item names, the colour word of the descriptions, the dye that
// colours a block in recipes and the wool and carpet image.
struct BlockColour {
  const char* id;
  const char* word;
  const char* dye;
  const char* wool_image;
};

inline constexpr std::array<BlockColour, 16> kBlockColours = {{
    {"white", "White", "vkr_dye:white", "wool_white.png"},
    {"grey", "Grey", "vkr_dye:dark_grey", "wool_dark_grey.png"},
    {"silver", "Light Grey", "vkr_dye:grey", "wool_grey.png"},
    {"black", "Black", "vkr_dye:black", "wool_black.png"},
    {"red", "Red", "vkr_dye:red", "wool_red.png"},
    {"yellow", "Yellow", "vkr_dye:yellow", "wool_yellow.png"},
    {"green", "Green", "vkr_dye:dark_green", "wool_dark_green.png"},
    {"cyan", "Cyan", "vkr_dye:cyan", "wool_cyan.png"},
    {"blue", "Blue", "vkr_dye:blue", "wool_blue.png"},
    {"magenta", "Magenta", "vkr_dye:magenta", "wool_magenta.png"},
    {"orange", "Orange", "vkr_dye:orange", "wool_orange.png"},
    {"purple", "Purple", "vkr_dye:violet", "wool_violet.png"},
    {"brown", "Brown", "vkr_dye:brown", "wool_brown.png"},
    {"pink", "Pink", "vkr_dye:pink", "wool_pink.png"},
    {"lime", "Lime", "vkr_dye:green", "vkr_wool_lime.png"},
    {"light_blue", "Light Blue", "vkr_dye:lightblue", "vkr_wool_light_blue.png"},
}};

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
