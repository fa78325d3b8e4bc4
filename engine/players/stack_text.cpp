/*
 * Replaces the item name in a stack by what the registry's alias lookup returns, for stacks parsed
 * from text and for ready-made ones.
 */
#include "engine/players/stack_text.h"

#include "engine/core/registry.h"

namespace engine {

ItemStack resolved(const Registry& reg, ItemStack stack) {
  if (stack.is_empty()) return ItemStack();
  std::string name = reg.resolve_alias(stack.get_name());
  if (name != stack.get_name()) stack.set_name(name);
  return stack;
}

ItemStack stack_from_text(const Registry& reg, std::string_view item_string) {
  return resolved(reg, ItemStack::from_string(item_string));
}

}  // namespace engine
