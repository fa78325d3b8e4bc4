// Entity kinds, active entities with their physics and saved data, dropped items and falling
// blocks.
// Part of the engine's surface for games.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/defs.h"
#include "engine/map/map.h"
#include "engine/world/entity.h"
#include "engine/world/physics.h"
#include "engine/world/player_link.h"

namespace engine {

class Server;

class Entities {
 public:
  explicit Entities(Server& server);
  ~Entities();
  Entities(const Entities&) = delete;
  Entities& operator=(const Entities&) = delete;

  // ---- Kinds. Names follow the item-name rules; a ':' registration replaces an earlier
  // kind of that exact name, the platform's own ("platform:item",
  // "platform:falling_block") included. Only while packages load.
  const EntityKind* register_entity(const std::string& name, EntityKind def);
  std::vector<const EntityKind*> registered_entities() const;  // registration order
  const EntityKind* entity_kind(const std::string& name) const;

  // ---- Adding. Absent for an unknown kind, a position outside the limits or in a section
  // that is not loaded. on_activate(saved_data, 0) runs at once.
  ObjectRef spawn_entity(v3f pos, const std::string& name, const std::string& saved_data = "");
  // "platform:item" (or its replacement) given the stack's item string; absent for an
  // empty stack.
  ObjectRef spawn_item(v3f pos, const ItemStack& stack);
  // The falling block kind given a node and its metadata table.
  ObjectRef spawn_falling_block(v3f pos, const Node& node, const Value& meta);

  // ---- Searches: active objects, connected players included, in ascending object id.
  std::vector<ObjectRef> objects_in_radius(v3f pos, double radius);
  std::vector<ObjectRef> objects_in_area(v3f p1, v3f p2);  // corners in any order, inclusive
  std::vector<ObjectRef> all_objects();
  // The connected players, seen through the link the host installs (none without it).
  void set_player_link(PlayerLink* link) { player_link_ = link; }
  PlayerLink* player_link() const { return player_link_; }
  // The active entity with that id (null when none or removed).
  std::shared_ptr<Entity> entity_by_id(uint32_t id) const;
  size_t active_count() const;
  // Active entities standing in a section (the timed rules' object counts).
  int count_in_section(v3i section);
  // An entity moved: the section index lists it under its new section (Entity::set_pos).
  void entity_moved(Entity& e);

  // ---- Server loop.
  // Activates the static objects of sections that joined the active area and deactivates
  // the entities of sections that left it. Idempotent within a step.
  void update_active();
  // Physics, then on_step, per entity in ascending id; attached objects follow their
  // parents; then end_step().
  void step(double dtime);
  // Drops removed entities and deactivates those standing in a section that is not
  // active (into that section; stored ones are loaded for it).
  void end_step();
  // A section read from the database: its static objects are activated when it lies in
  // the active area.
  void section_loaded(Section& section);
  // Before the map saves or unloads a section: its static records are written.
  void section_saving(Section& section, bool unloading);
  // Every entity is deactivated into its section with its saved data asked (shutdown,
  // before the final save).
  void deactivate_all();

  Physics& physics() { return physics_; }

 private:
  struct KindSlot {
    std::shared_ptr<const EntityKind> kind;
  };

  void register_platform_kinds();
  void add_kind(std::shared_ptr<EntityKind> kind);
  std::shared_ptr<Entity> add_entity(std::shared_ptr<const EntityKind> kind, v3f pos);
  bool section_is_active(v3i section) const;
  bool in_active_area(v3i section) const;
  void activate_section(Section& section);
  void deactivate_into(const std::shared_ptr<Entity>& e, v3i section);
  // Asks for the entity's saved data (when it is saved at all) and deactivates it; the
  // record to keep for the section, if any.
  std::optional<StaticObject> take_record(const std::shared_ptr<Entity>& e, v3i section);
  // Into the section when loaded, else kept until it is.
  void store_record(v3i section, StaticObject record);
  void deactivate_in(v3i section);
  void write_records(Section& section);
  void move_entity(Entity& e, double dtime);
  void follow_parents();
  void place_attached(Object& child, int depth);
  void drop_removed();
  std::vector<std::shared_ptr<Entity>> entities_in(v3i section);
  // The section index follows the active entities as they come, go and move.
  void index_add(Entity& e);
  void index_remove(Entity& e);
  // Takes the entity out of active_ (and the index); false when it was not there.
  bool forget(uint32_t id);
  // Calls fn for every active entity whose section lies in lo..hi (all of them when the
  // box is not finite or larger than the index); fn filters by the exact position.
  template <class Fn>
  void for_entities_in_box(v3f lo, v3f hi, Fn fn);
  // The searches' result: the matching entities and connected players, ascending id.
  template <class Pred>
  std::vector<ObjectRef> search(v3f lo, v3f hi, Pred pred);
  void strip_mirrors(Section& section);
  void flush_pending();
  bool save_pending();
  void load_pending();

  Server& server_;
  Physics physics_;
  PlayerLink* player_link_ = nullptr;
  std::vector<KindSlot> kinds_;               // registration order
  std::map<std::string, size_t> kind_index_;  // name -> slot
  // The active entities in ascending id, in one array that the step walks in order; an
  // entity taken out leaves an empty place until the next pass that drops the removed.
  struct ActiveSlot {
    uint32_t id;
    std::shared_ptr<Entity> entity;  // null: taken out
  };
  std::vector<ActiveSlot> active_;
  // The place of the entity with that id, else active_.end().
  std::vector<ActiveSlot>::iterator find_active(uint32_t id);
  std::vector<ActiveSlot>::const_iterator find_active(uint32_t id) const;
  std::unordered_set<v3i> active_sections_;  // the active area as last seen
  uint64_t active_version_ = ~uint64_t{0};   // ActiveArea::version() then
  // Records of entities that moved into never-generated sections, kept until generation.
  std::map<v3i, std::vector<StaticObject>> pending_;
  bool pending_dirty_ = false;
  // Records of active entities appended to a section's list for a save (its last n
  // entries); taken out again after the save, before anything else reads the list.
  std::map<v3i, size_t> mirrors_;
  // Section -> the entities of active_ standing in it (valid or not; searches check), in
  // ascending id; sections without entities have no list.
  std::unordered_map<v3i, std::vector<Entity*>> index_;
  // The step's list of the entities to move, kept for its room (step).
  std::vector<std::shared_ptr<Entity>> step_list_;
};

}  // namespace engine
