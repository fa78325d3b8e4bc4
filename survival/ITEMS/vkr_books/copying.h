// The book package's craft-preview and craft hooks for copies of written books.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/item_stack.h"

namespace engine {
class Inventory;
class Translator;
}  // namespace engine

namespace survival::vkr_books {

// The preview of a copy: the copies' description, or nothing for a copy of a copy.
std::optional<engine::ItemStack> copy_preview(const engine::Translator& tr,
                                              const engine::ItemStack& result,
                                              const std::vector<engine::ItemStack>& grid);
// The copies made, with the source book put back into its slot of the craft grid.
std::optional<engine::ItemStack> copy_craft(const engine::Translator& tr,
                                            const engine::ItemStack& result,
                                            const std::vector<engine::ItemStack>& old_grid,
                                            engine::Inventory& craft_inv);

}  // namespace survival::vkr_books
