// The cart entity's field names and the helpers that the cart files share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/value.h"

namespace engine {
class Entity;
}  // namespace engine

namespace survival {

class Game;

namespace minecarts {

inline constexpr const char* kRailtype = "_railtype";
inline constexpr const char* kStartPos = "_start_pos";
inline constexpr const char* kPunched = "_punched";
inline constexpr const char* kVelocity = "_velocity";
inline constexpr const char* kLastFloatCheck = "_last_float_check";
inline constexpr const char* kOldPos = "_old_pos";
inline constexpr const char* kOldDir = "_old_dir";
inline constexpr const char* kOldVel = "_old_vel";
inline constexpr const char* kOldSwitch = "_old_switch";
inline constexpr const char* kFueltime = "_fueltime";

// A vector field: absent when unset.
std::optional<engine::v3f> vec_field(const engine::Entity& self, const char* name);
void set_vec_field(engine::Entity& self, const char* name, std::optional<engine::v3f> v);

// The yaw a cart shows for a track direction.
double yaw_of(engine::v3f dir);
// The cart's rail type, absent before it has one.
std::optional<int> railtype_of(const engine::Entity& self);
// Sets the detector rail at the cell on (from off) or off (from on), with its signal.
void switch_detector(Game& game, engine::v3i cell, bool on);
// Sets the seated player down: at the last worked-out position, the seat mark cleared, the
// player (when online) detached with the eye offsets back to zero.
void unseat_driver(Game& game, engine::Entity& self);
// The items a broken cart drops: the cart and the block of a special cart.
std::vector<std::string> drops_of(const std::string& kind);

void register_carts(Game& game);
void cart_step(Game& game, engine::Entity& self, double dtime);

}  // namespace minecarts

void register_rails(Game& game);

}  // namespace survival
