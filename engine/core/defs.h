// Definition records of items, tools and blocks, with their handlers and custom fields,
// and the small shared types the handlers pass around (nodes, pointed things, sounds).
// Part of the engine's surface for games.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/item_stack.h"
#include "engine/core/value.h"

namespace engine {

class Object;
class Player;
using ObjectRef = std::shared_ptr<Object>;

// One cell of the map as read: name, light byte and state byte.
struct Node {
  std::string name = "air";
  uint8_t light = 0;
  uint8_t state = 0;
  bool operator==(const Node&) const = default;
};

using Groups = std::map<std::string, int>;  // sorted: ascending group-name order
using Fields = std::map<std::string, std::string>;

struct PointedThing {
  enum class Kind { Nothing, Node, Object };
  Kind kind = Kind::Nothing;
  v3i under, above;
  ObjectRef object;
  v3f intersection_point;
  v3i intersection_normal;
  static PointedThing node(v3i under, v3i above) {
    PointedThing p;
    p.kind = Kind::Node;
    p.under = under;
    p.above = above;
    p.intersection_normal = above - under;
    p.intersection_point = v3f(under) + v3f(above - under) * 0.5;
    return p;
  }
  static PointedThing obj(ObjectRef o);  // defined with the object type
  bool is_node() const { return kind == Kind::Node; }
  bool is_object() const { return kind == Kind::Object; }
  bool is_nothing() const { return kind == Kind::Nothing; }
};

struct SoundSpec {
  std::string name;
  double gain = 1.0;
  double pitch = 1.0;
  bool operator==(const SoundSpec&) const = default;
};
// Named sounds of a definition: "footstep", "dig", "dug", "place", "place_failed", "breaks".
using Sounds = std::map<std::string, SoundSpec>;

struct DigAbility {
  std::map<int, double> times;  // group rating -> seconds
  int uses = 20;
  int max_level = 1;
};

struct ToolProfile {
  double full_punch_time = 1.0;
  int drop_tier = 0;
  std::map<std::string, DigAbility> dig;  // ascending group-name order
  std::map<std::string, int> damage;
};

// A drop table: entries in order, stopping after max_items successes (0: no limit).
struct DropEntry {
  std::vector<std::string> items;
  int rarity = 1;
  std::optional<std::vector<std::string>> tools;
  Value extra;  // fields the platform does not read (kept for game code)
};
struct DropTable {
  int max_items = 0;
  std::vector<DropEntry> items;
};
// Absent = the block itself; a string: that item string ("" = nothing); or a table.
using Drop = std::variant<std::string, DropTable>;

struct NodeBox {
  enum class Type { Regular, Fixed, Wallmounted, Connected };
  Type type = Type::Regular;
  std::vector<Box> fixed;
  std::vector<Box> wall_top, wall_bottom, wall_side;
  // Connected boxes: per side ("top", "bottom", "front", "left", "back", "right").
  std::map<std::string, std::vector<Box>> connect;
  static NodeBox regular() { return {}; }
  static NodeBox fixed_boxes(std::vector<Box> b) {
    NodeBox n;
    n.type = Type::Fixed;
    n.fixed = std::move(b);
    return n;
  }
};

enum class StateMode {
  None,
  Facing,     // 0-23
  Wallmount,  // 0-5
  Plantshape,
  Angle,
  Colour,           // whole byte = palette index
  ColourFacing,     // bits 0-4 facing, 5-7 colour
  ColourWallmount,  // bits 0-2 wall mount, 3-7 colour
  LiquidLevel,      // flowing liquids
};

enum class LiquidKind { None, Source, Flowing };
struct LiquidProps {
  LiquidKind kind = LiquidKind::None;
  std::string source, flowing;  // partner names
  int range = 8;
  bool renewable = true;
  int viscosity = 0;
};

enum class ItemKind { Block, Tool, Craft, None };

// Typed and data custom fields: data as Value, callbacks and other objects as std::any.
class CustomFields {
 public:
  const Value& get(std::string_view name) const;
  void set(const std::string& name, Value v);
  template <class T>
  void set_object(const std::string& name, T obj) {
    objects_[name] = std::move(obj);
  }
  template <class T>
  const T* get_object(const std::string& name) const {
    auto it = objects_.find(name);
    return it == objects_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  bool has(const std::string& name) const { return values_.count(name) || objects_.count(name); }
  void erase(const std::string& name) {
    values_.erase(name);
    objects_.erase(name);
  }
  void merge(const CustomFields& o);
  CustomFields deep_copy() const;
  const std::map<std::string, Value, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, Value, std::less<>> values_;
  std::map<std::string, std::any> objects_;
};

// The group of items that no player may have (a game keeps them in lists of its own, as
// the first-person hand): the platform never gives, drops or places them.
inline constexpr const char* kGroupNotObtainable = "not_obtainable";

struct ItemDef;
using OnPlace = std::function<std::optional<ItemStack>(ItemStack stack, const ObjectRef& placer,
                                                       const PointedThing& pointed)>;
using OnUse = std::function<std::optional<ItemStack>(ItemStack stack, const ObjectRef& user,
                                                     const PointedThing& pointed)>;
// Returns the leftover that goes back into the slot.
using OnDiscard = std::function<ItemStack(ItemStack stack, const ObjectRef& dropper, v3f pos)>;

struct ItemDef {
  virtual ~ItemDef() = default;
  std::string name;
  ItemKind kind = ItemKind::Craft;
  std::string description, short_description;
  Groups groups;
  std::optional<int> stack_max;  // absent: the kind's default
  std::optional<double> range;
  bool points_at_liquids = false;
  std::optional<ToolProfile> tool;
  Sounds sounds;
  // Stored only (presentation).
  std::string inventory_image, inventory_overlay, wield_image, wield_overlay, palette, color;
  v3f wield_scale{1, 1, 1};
  std::optional<std::string> node_placement_prediction;
  std::optional<std::string> node_dig_prediction;
  bool liquids_pointable() const { return points_at_liquids; }

  OnPlace on_place;  // default: the platform's default_place
  OnUse on_secondary_use;
  OnUse on_use;
  OnDiscard on_discard;  // default: the platform's default_discard

  CustomFields custom;
  std::string origin_package;  // the package that registered it

  int group(const std::string& g) const {
    auto it = groups.find(g);
    return it == groups.end() ? 0 : it->second;
  }
  virtual std::shared_ptr<ItemDef> clone() const { return std::make_shared<ItemDef>(*this); }
};

struct NodeDef;
using Timeout = double;

struct NodeDef : ItemDef {
  NodeDef() { kind = ItemKind::Block; }
  bool blocks_movement = true;
  bool pointable = true;
  bool diggable = true;
  bool climbable = false;
  bool replaceable = false;
  bool floodable = false;
  bool ground_content = true;
  bool carries_light = false;
  bool sunlight_passes = false;
  int light_source = 0;
  StateMode state_mode = StateMode::None;
  std::optional<uint8_t> placement_state;
  int damage_per_second = 0;
  int drowning = 0;
  LiquidProps liquid;
  int slowdown = 0;
  std::optional<NodeBox> box, collision_box, selection_box;
  std::vector<std::string> joins;  // connected boxes: names or "group:" entries
  std::vector<std::string> join_sides;
  std::optional<Drop> drop;
  bool legacy_wallmount = false;
  // Stored only (presentation).
  std::string drawtype = "normal";
  std::vector<std::string> tiles, overlay_tiles, special_tiles;
  int waving = 0;
  double visual_scale = 1.0;
  std::string post_effect_color, use_texture_alpha, mesh;
  bool is_ground_content() const { return ground_content; }

  std::function<void(v3i pos)> on_construct;
  std::function<void(v3i pos)> on_destruct;
  std::function<void(v3i pos, const Node& old)> after_destruct;
  // true keeps the block (the liquid does not enter).
  std::function<bool(v3i pos, const Node& old, const Node& incoming)> on_flood;
  // true keeps the placer's stack.
  std::function<bool(v3i pos, const ObjectRef& placer, const ItemStack& stack,
                     const PointedThing& pointed)>
      after_place;
  std::function<bool(v3i pos, const ObjectRef& digger)> can_dig;
  std::function<bool(v3i pos, const Node& node, const ObjectRef& digger)> on_dig;
  std::function<void(v3i pos, const Node& old, const Value& old_meta, const ObjectRef& digger)>
      after_dig;
  std::function<void(v3i pos, const Node& node, const ObjectRef& puncher,
                     const PointedThing& pointed)>
      on_punch;
  std::function<std::optional<ItemStack>(v3i pos, const Node& node, const ObjectRef& clicker,
                                         ItemStack stack, const PointedThing& pointed)>
      on_right_click;
  std::function<bool(v3i pos, double elapsed)> on_timer;
  std::function<void(v3i pos, const std::string& form_name, const Fields& fields,
                     const ObjectRef& sender)>
      on_form;
  std::function<int(v3i pos, const std::string& from_list, int from_i, const std::string& to_list,
                    int to_i, int count, const ObjectRef& player)>
      allow_move;
  std::function<int(v3i pos, const std::string&list, int i, const ItemStack&stack,
                    const ObjectRef&player)>
      allow_put, allow_take;
  std::function<void(v3i pos, const std::string& from_list, int from_i, const std::string& to_list,
                     int to_i, int count, const ObjectRef& player)>
      on_move;
  std::function<void(v3i pos, const std::string&list, int i, const ItemStack&stack,
                     const ObjectRef&player)>
      on_put, on_take;
  std::function<std::vector<ItemStack>(v3i pos, double intensity)> on_blast;
  std::function<void(v3i pos, const Node& node, const ObjectRef& player)> on_walk_over;

  bool is_liquid() const { return liquid.kind != LiquidKind::None; }
  std::shared_ptr<ItemDef> clone() const override { return std::make_shared<NodeDef>(*this); }
};

// Thrown by registration calls while packages load when a definition is incomplete or invalid.
class RegistrationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
