// What the world's objects need of the connected players, who sit above the world: the
// players module provides it and the host installs it in the entities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/item_stack.h"

namespace engine {

class PlayerLink {
 public:
  virtual ~PlayerLink() = default;
  // The connected, valid player objects, in ascending object id.
  virtual std::vector<ObjectRef> connected_objects() = 0;
  // Adds a stack to the main list of a player object; returns what did not fit (the whole
  // stack when the object is no player).
  virtual ItemStack give_to_main(Object& player, const ItemStack& stack) = 0;
  // The drops of a block removed with the tool (an item name, "" for the hand).
  virtual std::vector<std::string> drops_for(const Node& node, const std::string& tool) = 0;
  // An object left the world: the sounds and particle spawners attached to it stop.
  virtual void object_removed(uint32_t object_id) = 0;
};

}  // namespace engine
