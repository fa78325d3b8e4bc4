// Objects of the world: the common state and interface of players and entities
// (position, motion, health, armor groups, properties, attachments, presentation).
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/value.h"

namespace engine {

class Server;
class Entity;
class Player;

struct ObjectProperties {
  double max_health = 10;
  bool physical = false;
  bool collide_with_objects = true;
  Box collision_box{{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}};
  std::optional<Box> selection_box;  // absent: the collision box
  bool pointable = true;
  std::string visual = "cube";
  v3f visual_size{1, 1, 1};
  std::string mesh;
  std::vector<std::string> textures;
  std::vector<std::string> colors;
  bool visible = true;
  double step_height = 0;
  double automatic_rotate = 0;  // rad/s
  std::string nametag, nametag_color;
  std::string infotext;
  bool saved = true;
  int glow = 0;
  std::string damage_texture_modifier;
  bool show_on_minimap = false;
  double eye_height = 1.625;
  bool makes_footstep_sound = false;
  std::string wield_item;
  Value extra;  // other presentation fields, stored only
  Box selection() const { return selection_box ? *selection_box : collision_box; }
};

struct Animation {
  double from = 0, to = 0, speed = 15, blend = 0;
  bool loop = true;
  bool operator==(const Animation&) const = default;
};

struct Attachment {
  std::weak_ptr<Object> parent;
  std::string bone;
  v3f offset;    // tenths of a block
  v3f rotation;  // degrees
};

// Why a health change happens.
struct HpReason {
  std::string type = "direct";  // "direct", "punch", "fall", "node_damage", "drown", "respawn"
  ObjectRef object;             // the puncher
  std::string node;             // node_damage: the block's name
  std::optional<v3i> node_pos;
  Value extra;  // fields that game code adds
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object(Server& server, uint32_t id) : server_(server), id_(id) {}
  virtual ~Object() = default;

  uint32_t id() const { return id_; }
  bool is_valid() const { return valid_; }
  virtual bool is_player() const { return false; }
  virtual std::string player_name() const { return ""; }
  virtual Entity* entity() { return nullptr; }
  virtual Player* as_player() { return nullptr; }
  virtual std::string kind_name() const { return ""; }
  Server& server() const { return server_; }

  v3f get_pos() const { return pos_; }
  virtual void set_pos(v3f p);
  void move_to(v3f p) { set_pos(p); }
  v3f get_velocity() const { return velocity_; }
  virtual void set_velocity(v3f v) { velocity_ = v; }
  void add_velocity(v3f v) { set_velocity(velocity_ + v); }
  v3f get_acceleration() const { return acceleration_; }
  void set_acceleration(v3f a) { acceleration_ = a; }
  virtual double yaw() const { return rotation_.y; }
  virtual void set_yaw(double y) { rotation_.y = y; }
  v3f get_rotation() const { return rotation_; }
  void set_rotation(v3f r) { rotation_ = r; }

  double health() const { return hp_; }
  // hp is truncated toward zero and clamped to 0..max_health.
  virtual void set_health(double hp, const HpReason& reason = {});
  const std::map<std::string, double>& armor() const { return armor_; }
  void set_armor(std::map<std::string, double> groups) { armor_ = std::move(groups); }
  double armor_group(const std::string& g) const {
    auto it = armor_.find(g);
    return it == armor_.end() ? 0 : it->second;
  }
  // Punches this object (damage from the profile, the time and the armor groups).
  void punch(const ObjectRef& puncher, double time_from_last_punch, const ToolProfile& profile,
             v3f dir);
  void right_click(const ObjectRef& clicker);
  // Reactions of the object's own kind (entities run their kind's handlers): true from
  // on_punched means handled (no hp is taken); on_killed runs when a punch brought the hp
  // to 0, before the object is removed. Players keep the defaults (hooks decide for them).
  virtual bool on_punched(const ObjectRef& puncher, double time_from_last_punch,
                          const ToolProfile& profile, v3f dir, double damage) {
    return false;
  }
  virtual void on_killed(const ObjectRef& killer) {}
  virtual void on_right_clicked(const ObjectRef& clicker) {}

  const ObjectProperties& get_properties() const { return props_; }
  ObjectProperties& properties() { return props_; }
  void set_properties(const ObjectProperties& p) { props_ = p; }
  void set_animation(Animation a) { animation_ = a; }
  const Animation& get_animation() const { return animation_; }
  void set_texture_overlay(std::string t) { overlay_ = std::move(t); }
  const std::string& texture_overlay() const { return overlay_; }
  void set_nametag(std::string text, std::string colour) {
    props_.nametag = std::move(text);
    props_.nametag_color = std::move(colour);
  }

  // Attachments: offset in tenths of a block, rotation in degrees; false for a cycle.
  bool attach_to(const ObjectRef& parent, std::string bone, v3f offset, v3f rotation);
  void detach();
  const std::optional<Attachment>& attachment() const { return attachment_; }
  std::vector<ObjectRef> children() const;

  // Entities only: on_deactivate(removal) runs now, the object is invalid at once.
  virtual void remove();

  // Engine internals.
  void invalidate() { valid_ = false; }
  std::vector<std::weak_ptr<Object>>& child_links() { return children_; }
  double fall_start_y = 0;  // highest feet height since last on ground (players)
  bool touching_ground = false;

 protected:
  Server& server_;
  uint32_t id_;
  bool valid_ = true;
  v3f pos_, velocity_, acceleration_, rotation_;
  double hp_ = 10;
  std::map<std::string, double> armor_{{"fleshy", 100}};
  ObjectProperties props_;
  Animation animation_;
  std::string overlay_;
  std::optional<Attachment> attachment_;
  std::vector<std::weak_ptr<Object>> children_;
};

}  // namespace engine
