// Dropped items and how items get into and out of the world around players: the
// dropped-item entity kind (in place of the platform's), the pickup magnet, the drop
// handling of dug blocks and the discard handler of every item.
#pragma once

#include <string>
#include <vector>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "engine/map/cell_reader.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity_fields.h"

namespace engine {
class Entity;
class Object;
struct DigOutcome;
class Player;
class Registry;
class Server;
struct MoveResult;
struct ToolProfile;
}  // namespace engine

namespace survival {

class Game;

// The package's settings table `item_drop_settings`.
struct ItemDropSettings {
  double age = 1.0;                    // pickup delay of items with `_insta_collect` false
  double radius_magnet = 2.0;          // items within this of the collection point are pulled
  double radius_collect = 0.2;         // and collected within this
  double player_collect_height = 1.0;  // collection point above the player's feet
  double magnet_time = 0.75;           // length of the pull window of each magnet cycle
  bool random_item_velocity = true;    // a new item without horizontal speed gets a random one
};

class VkrItemEntity {
 public:
  // The entity kind of every dropped item: the platform's own name, which this package's
  // registration takes over.
  static constexpr const char* kKind = "platform:item";

  explicit VkrItemEntity(engine::Server& server);

  ItemDropSettings item_drop_settings;
  // Seconds after which an item expires (server setting `item_entity_ttl`, read at load);
  // 0 or less: never.
  double lifetime = 300;

  // True for a live dropped item of this kind.
  static bool is_dropped_item(engine::Object& object);

  // ---- The entity (the kind's handlers call these).
  // Sets or replaces the stack the item carries. A stack above its stack maximum keeps
  // the maximum here, with its wear and metadata; the rest goes into further dropped
  // items at the same spot.
  void set_item(engine::Entity& self, const std::string& itemstring);
  // Absorbs the resting item `other` into `self` (which has just landed, carrying `own`);
  // true when it did.
  bool try_merge_with(engine::Entity& self, engine::ItemStack own, engine::Entity& other);
  // Physics on (collision and gravity, velocity zero); only when it is off, unless forced.
  void enable_physics(engine::Entity& self, bool force = false);
  // Physics off; only when it is on, unless forced. Unless reset_movement is false the
  // item also stops (velocity and acceleration zero).
  void disable_physics(engine::Entity& self, bool force = false, bool reset_movement = true);

  void on_activate(engine::Entity& self, const std::string& saved_data, double seconds_away);
  void on_step(engine::Entity& self, double dtime);
  std::string saved_data(engine::Entity& self) const;

  // ---- Items and players.
  // The pickup magnet, run every server step.
  void magnet_step(double dtime);
  // The drop handling of a dug block: every single item of the drops becomes a dropped
  // item scattered around the block, when the digger's tool (the one that dug, even if the
  // dig broke it) harvests the block (check_can_drop).
  void drop_handling(const engine::DigOutcome& dig);
  // True when a tool of this profile (none: no tool at all) gets the block's useful drop:
  // always for `handy` 1 and `dig_immediate` 2 or 3; else when the profile has the dig
  // ability of one of the block's special digging groups (shearsy, swordy, shearsy_wool,
  // swordy_cobweb), or of one of its tool-kind groups (pickaxey, axey, shovely) with a
  // material of at least the block's rating.
  static bool check_can_drop(const engine::Registry& reg, const std::string& block,
                             const engine::ToolProfile* profile);
  // The discard handler of every item without its own: throws the stack (one item while
  // the player sneaks) along the look direction; returns what stays in the slot.
  engine::ItemStack discard(engine::ItemStack stack, const engine::ObjectRef& dropper,
                            engine::v3f pos);

 private:
  double gravity() const;
  void show_stack(engine::Entity& self, const engine::ItemStack& stack, int stack_max);
  void schedule_random_velocity(engine::Entity& self);
  void remove_item(engine::Entity& self);
  // What the step reads of the block an item is in or lies on, by content id.
  struct BlockTraits {
    bool defined = false;  // a registered block
    bool blocks = false;   // blocks movement
    bool solid = false;    // blocks movement and is opaque: items are pushed out of it
    bool burns = false;    // lava, fire or destroys_items 1
    bool sizzles = false;  // burns with the sound (unless destroys_items is 2)
    bool flowing = false;  // a flowing liquid
  };
  const BlockTraits& traits(uint16_t id);
  // Parts of the step handler; true ends the step.
  bool burn(engine::Entity& self, const BlockTraits& block);
  void push_out(engine::Entity& self);
  bool follow_push(engine::Entity& self, double dtime);
  bool drift(engine::Entity& self, const BlockTraits& block, engine::v3i cell);
  void rest_or_fall(engine::Entity& self);
  // Magnet parts.
  void collect(engine::Entity& item, engine::Player& player, const engine::ItemStack& stack);
  void pull(engine::Entity& item, engine::v3f point);
  void unlock_pickup_achievement(engine::Player& player, const std::string& item);
  void spawn_scattered(engine::v3i pos, const std::vector<std::string>& drops);

  engine::Server& server_;
  engine::CellReader cells_;         // the blocks items are in and lie on
  std::vector<BlockTraits> traits_;  // by content id, made again when blocks are added
  BlockTraits undefined_;
};

// Creates `game.vkr_item_entity`, registers the dropped-item kind under the platform's
// name, the pickup magnet, the drop handling and the default discard handler. It loads
// before the packages that register items, so that every item registered after it gets
// this discard handler, and before the creative inventory, whose drop handling takes the
// place of this one in creative mode.
void load_vkr_item_entity(Game& game);

}  // namespace survival
