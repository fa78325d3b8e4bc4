// HUD elements, the display switches and the hotbar pictures of a player's screen.
// Part of the engine's surface for games.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// A pair of screen numbers (fractions of the screen, pixels, or a scale, by field).
struct HudVec {
  double x = 0, y = 0;
  bool operator==(const HudVec&) const = default;
};

// One HUD element. Kinds: "image", "text", "iconrow" (`number` copies of the image
// `text`, left to right).
struct HudElement {
  std::string kind = "text";
  std::string name;
  HudVec position;  // screen fractions
  HudVec offset;    // pixels
  HudVec alignment;
  HudVec scale{1, 1};
  std::string text;
  int64_t number = 0;  // icon count, or text colour 0xRRGGBB
  int64_t item = 0;
  int64_t direction = 0;
  HudVec size;  // icon size in pixels; 0 = the platform size 24
  int64_t z_index = 0;
  bool operator==(const HudElement&) const = default;
};

// A change of one player's HUD: an element added, a field of it changed (only when the
// value differs), or the element removed.
struct HudEvent {
  enum class Kind { Added, Changed, Removed };
  Kind kind = Kind::Added;
  std::string player;
  int id = 0;
  std::string field;   // Changed: the field that was set
  HudElement element;  // Added, Changed: the element afterwards
  double time = 0;     // game time
  uint64_t order = 0;  // Screens::next_order() when it was recorded
};

// True for the kinds a HUD element may have.
bool valid_hud_kind(const std::string& kind);

struct DisplaySwitches {
  bool hotbar = true, health_bar = true, crosshair = true, wielded_item = true, breath_bar = true,
       minimap = false, radar = false;
  bool operator==(const DisplaySwitches&) const = default;
};

}  // namespace engine
