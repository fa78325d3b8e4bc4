// Buttons: pushed by hand (wooden ones also by arrows), they power the block they sit on
// and their neighbours for a fixed time.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "survival/ITEMS/vkr_bows/vkr_bows_fields.h"

namespace survival {

class Game;

// Registers the stone button and the six wooden buttons, with recipes and fuel; sets
// `ohmlink.push_button`. Loads after the lever package, whose placement it shares.
void load_ohmlinks_button(Game& game);

namespace ohmlinks_button {

// The kind of a button block and its press time in seconds.
inline constexpr engine::CustomField<std::string> kBasename{"_vkr_button_basename"};
inline constexpr engine::CustomField<double> kTimer{"_vkr_button_timer"};
// The entity kind whose nearness keeps a wooden button pressed.
inline constexpr const char* kArrow = vkr_bows::kArrowEntity;

struct ButtonKind {
  const char* kind;
  const char* description;
  const char* texture;
  const char* material;
  bool wood;  // wood sounds and groups, 1.5 s, pushed by arrows; else stone, 1 s
};

std::string button_name(const std::string& kind, bool pressed);

}  // namespace ohmlinks_button

// The (entry, alias) pairs of the buttons' help: the pressed oak and stone buttons stand
// for their released blocks.
std::vector<std::pair<std::string, std::string>> button_help_aliases();

}  // namespace survival
