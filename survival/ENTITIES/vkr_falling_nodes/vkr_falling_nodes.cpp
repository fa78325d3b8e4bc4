// Loading the falling-block package: the entity kind that takes the platform's
// falling-block name.
#include "survival/ENTITIES/vkr_falling_nodes/vkr_falling_nodes.h"

#include <memory>

#include "engine/core/settings.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_falling_nodes/falling_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// Builds the entity kind and binds its callbacks to `falling`. They hold a reference, so that
// object must live as long as the kind can be used. The kind keeps nothing per block itself; that
// is in the entity's slots.
engine::EntityKind falling_kind(VkrFallingNodes& falling) {
  engine::EntityKind k;
  engine::ObjectProperties& p = k.initial_properties;
  p.visual = "wielded_item";
  p.visual_size = {0.667, 0.667, 0.667};
  p.textures = {};
  // Hidden until `set_node` has given the entity a block to show.
  p.visible = false;
  p.physical = true;
  // Players do not stop the block, which moves on through them; hurting them is left to the step
  // handler.
  p.collide_with_objects = false;
  p.collision_box = engine::Box{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}};
  p.selection_box = p.collision_box;
  k.slots = falling_fields::slot_names();
  k.on_activate = [&falling](engine::Entity& self, const std::string& data, double) {
    falling.on_activate(self, data);
  };
  k.on_step = [&falling](engine::Entity& self, double, const engine::MoveResult&) {
    falling.on_step(self);
  };
  k.get_saved_data = [&falling](engine::Entity& self) { return falling.saved_data(self); };
  k.take_block = [&falling](engine::Entity& self, const engine::Node& node,
                            const engine::Value& meta) { falling.set_node(self, node, meta); };
  return k;
}

}  // namespace

// The object is created before the kind is registered, because the kind's callbacks refer to it.
void load_vkr_falling_nodes(Game& game) {
  engine::Server& s = game.server();
  game.vkr_falling_nodes = std::make_unique<VkrFallingNodes>(game);
  s.entities().register_entity(std::string(":") + VkrFallingNodes::kKind,
                               falling_kind(*game.vkr_falling_nodes));
  if (s.settings().get_bool("log_mods", false)) s.log().action("vkr_falling_nodes loaded");
}

}  // namespace survival
