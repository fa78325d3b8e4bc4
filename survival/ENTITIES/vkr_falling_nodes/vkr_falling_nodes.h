// Falling blocks: the entity kind, in place of the platform's, that carries a block of group
// `falling_node` down, sets it on the first cell that holds it (or breaks it into its drops)
// and crushes players below it.
#pragma once

#include <string>

#include "engine/core/geometry.h"
#include "engine/core/value.h"
#include "survival/ENTITIES/vkr_falling_nodes/vkr_falling_nodes_fields.h"

namespace engine {
class Entity;
struct Node;
class Server;
}  // namespace engine

namespace survival {

class Game;

class VkrFallingNodes {
 public:
  // The platform's falling-block name, which this package's registration takes over: the
  // support check makes every falling block an entity of this kind.
  static constexpr const char* kKind = "platform:falling_block";
  // Downward acceleration of a falling block.
  static constexpr double kGravity = 10;
  // The crush damage never exceeds this.
  static constexpr double kMaxDamage = 40;

  explicit VkrFallingNodes(Game& game);

  // Stores the block and its metadata table (fields and inventory; nil counts as empty)
  // and shows the block, turned as it stood.
  void set_node(engine::Entity& self, const engine::Node& node, const engine::Value& meta);
  void on_activate(engine::Entity& self, const std::string& saved_data);
  void on_step(engine::Entity& self);
  std::string saved_data(const engine::Entity& self) const;

  // The blocks fallen so far: the start height minus the rounded height now.
  int fall_depth(engine::Entity& self) const;

 private:
  engine::Node node_of(const engine::Entity& self) const;
  engine::v3f start_of(engine::Entity& self) const;
  // Hurts the players within reach that this block has not struck yet (blocks of group
  // `falling_node_damage` only).
  void crush(engine::Entity& self);
  // Sets the block at pos with its metadata, runs its after-falling hook and plays its place
  // sound.
  void put_down(engine::Entity& self, engine::v3i pos);
  // Crushes, removes the entity and lets the blocks around pos fall in their turn.
  void finish(engine::Entity& self, engine::v3i pos);

  Game& game_;
  engine::Server& server_;
};

// Creates `game.vkr_falling_nodes` and registers the falling-block kind under the
// platform's name.
void load_vkr_falling_nodes(Game& game);

}  // namespace survival
