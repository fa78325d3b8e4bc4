// A connected player: an object with a name, look direction, controls, inventory,
// metadata, privileges, breath and the per-player screen state.
// Part of the engine's surface for games.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/core/item_stack.h"
#include "engine/map/inventory.h"
#include "engine/objects/object.h"

namespace engine {

struct Controls {
  bool up = false, down = false, left = false, right = false, jump = false, sneak = false,
       aux1 = false, dig = false, place = false, zoom = false;
  bool operator==(const Controls&) const = default;
};

// The frame ranges a player's own view plays (first-person arms and the like): standing,
// walking, digging and walking while digging, at one frame speed.
struct FrameSpan {
  double from = 0, to = 0;
  bool operator==(const FrameSpan&) const = default;
};
struct OwnViewAnimation {
  FrameSpan stand, walk, dig, walk_dig;
  double speed = 30;
  bool operator==(const OwnViewAnimation&) const = default;
};

struct MovementMultipliers {
  double speed = 1, jump = 1, gravity = 1;
};

// An ongoing dig: started by a punch of a block.
struct DigState {
  v3i pos;
  std::string node_name;
  uint8_t node_state = 0;
  double started_at = 0;  // game time
  std::string wield_name;
};

class Player : public Object {
 public:
  Player(Server& server, uint32_t id, std::string name);

  bool is_player() const override { return true; }
  std::string player_name() const override { return name_; }
  Player* as_player() override { return this; }
  std::string kind_name() const override { return "player"; }
  const std::string& name() const { return name_; }

  // Look: yaw taken mod 2 pi, pitch clamped to +-pi/2.
  double yaw() const override { return look_yaw_; }
  void set_yaw(double y) override;
  double pitch() const { return look_pitch_; }
  void set_pitch(double p);
  v3f look_dir() const;
  // pos + (0, eye_height, 0) + first-person eye offset / 10.
  v3f eye_pos() const;
  void set_pos(v3f p) override;  // teleports; resets the fall height
  void set_health(double hp, const HpReason& reason = {}) override;
  // A saved health put back without any hook (joining): whole points within 0 ... max.
  void restore_health(double hp);

  const Controls& controls() const { return controls_; }
  void set_controls(const Controls& c) { controls_ = c; }
  int wield_index() const { return wield_index_; }
  void set_wield_index(int i) { wield_index_ = i; }
  ItemStack wielded() const;
  bool set_wielded(const ItemStack& s);
  std::string wield_list() const { return "main"; }

  Inventory& inventory() { return inventory_; }
  const Inventory& inventory() const { return inventory_; }
  ItemMeta& meta() { return meta_; }
  const ItemMeta& meta() const { return meta_; }

  // Breath 0 ... kMaxBreath, whole.
  static constexpr double kMaxBreath = 11;
  double breath() const { return breath_; }
  void set_breath(double b);
  std::pair<v3f, v3f> eye_offset() const { return {eye_first_, eye_third_}; }
  void set_eye_offset(v3f first, v3f third) {
    eye_first_ = first;
    eye_third_ = third;
  }
  MovementMultipliers movement_multipliers() const { return multipliers_; }
  void set_movement_multipliers(MovementMultipliers m) { multipliers_ = m; }
  // Stored only (nothing is drawn); absent until a game sets it.
  void set_own_view_animation(const OwnViewAnimation& a) { own_view_ = a; }
  const std::optional<OwnViewAnimation>& own_view_animation() const { return own_view_; }
  int hotbar_size() const { return hotbar_size_; }
  void set_hotbar_size(int n) { hotbar_size_ = n; }

  bool is_dead() const { return hp_ <= 0; }
  // Set by every refused request (tests read it).
  const std::string& last_refusal() const { return last_refusal_; }
  void set_last_refusal(std::string why) { last_refusal_ = std::move(why); }

  // Engine state.
  std::optional<DigState> dig;
  double last_punch_time = -1e9;  // game time of the previous punch of an object
  std::optional<double> last_login;
  std::string kick_reason;
  std::map<std::string, double> key_held_since;  // key events
  double env_damage_timer = 0, breath_timer = 0, drown_timer = 0, walk_over_timer = 0;
  Controls previous_controls;

 private:
  std::string name_;
  double look_yaw_ = 0, look_pitch_ = 0;
  Controls controls_;
  int wield_index_ = 0;
  int hotbar_size_ = 8;
  Inventory inventory_;
  ItemMeta meta_;
  double breath_ = 11;
  v3f eye_first_, eye_third_;
  MovementMultipliers multipliers_;
  std::optional<OwnViewAnimation> own_view_;
  std::string last_refusal_;
};

// The player behind an object: null for no object and for an object that is no player.
inline Player* player_of(Object* object) { return object ? object->as_player() : nullptr; }
inline Player* player_of(const ObjectRef& object) { return player_of(object.get()); }

}  // namespace engine
