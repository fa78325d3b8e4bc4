// The armor computation: what a list of worn pieces gives (level, heal, the other sums,
// the armor ratings) and how it is drawn (the armor layer and the inventory preview).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/item_stack.h"
#include "survival/ITEMS/gearward/armor_config.h"
#include "survival/ITEMS/gearward/gearward.h"

namespace engine {
class Registry;
}  // namespace engine

namespace survival {

inline constexpr const char* kTransparent = "gearward_trans.png";
inline constexpr const char* kPreviewBase = "character_preview.png";

struct ArmorComputation {
  ArmorState state;
  std::string armor_layer = kTransparent;
  std::string preview = kPreviewBase;
  std::map<std::string, double> ratings{{"fleshy", 100}};
};

// The preview overlay: the same base name followed by "_preview.png".
std::string preview_overlay(const std::string& item);
// The part of the item name after the last underscore behind the colon ("" for none).
std::string piece_material(const std::string& item);

// Slots 1 to 6 in order; a slot holding exactly one item fills every still free element
// for which the item has a nonzero rating. A full set of one material gets the factor 1.1.
// The `fleshy` rating never drops below 1, so a level above 99 still lets damage through.
ArmorComputation compute_armor(const std::vector<engine::ItemStack>& slots,
                               const engine::Registry& reg, const ArmorConfig& config);

}  // namespace survival
