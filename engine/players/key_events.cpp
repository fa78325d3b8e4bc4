// Key events: press, hold and release of the player's keys, read from the controls once
// per step.
#include <utility>

#include "engine/players/hook_run.h"
#include "engine/players/player.h"
#include "engine/players/screen_state.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

namespace {

// Pairs a key name with a pointer to its flag in Controls, so one loop can read every key.
struct KeyRead {
  const char* key;
  bool Controls::*down;
};

// The order here is also the order in which keys are handled within a step.
constexpr KeyRead kKeyReads[] = {
    {"LMB", &Controls::dig},     {"RMB", &Controls::place}, {"jump", &Controls::jump},
    {"sneak", &Controls::sneak}, {"aux1", &Controls::aux1}, {"up", &Controls::up},
    {"down", &Controls::down},   {"left", &Controls::left}, {"right", &Controls::right},
    {"zoom", &Controls::zoom},
};

bool valid_key(const std::string& key) {
  for (const KeyRead& k : kKeyReads)
    if (key == k.key) return true;
  return false;
}

}  // namespace

bool Screens::on_key_press(const std::string& key, std::function<void(Player&)> fn) {
  if (!valid_key(key)) {
    server_.engine_log(LogLevel::Error, "on_key_press: unknown key \"" + key + "\"");
    return false;
  }
  auto& hooks = key_hooks_[key];
  // The hook set is created on first registration. Being held by pointer, it keeps its address
  // when other keys are added to the map.
  if (!hooks) hooks = std::make_unique<KeyHooks>();
  hooks->press.push_back(std::move(fn));
  return true;
}

bool Screens::on_key_hold(const std::string& key, std::function<void(Player&, double)> fn) {
  if (!valid_key(key)) {
    server_.engine_log(LogLevel::Error, "on_key_hold: unknown key \"" + key + "\"");
    return false;
  }
  auto& hooks = key_hooks_[key];
  if (!hooks) hooks = std::make_unique<KeyHooks>();
  hooks->hold.push_back(std::move(fn));
  return true;
}

bool Screens::on_key_release(const std::string& key, std::function<void(Player&, double)> fn) {
  if (!valid_key(key)) {
    server_.engine_log(LogLevel::Error, "on_key_release: unknown key \"" + key + "\"");
    return false;
  }
  auto& hooks = key_hooks_[key];
  if (!hooks) hooks = std::make_unique<KeyHooks>();
  hooks->release.push_back(std::move(fn));
  return true;
}

// Compares this step's controls with the previous step's and runs press, hold or release hooks for
// each key. A key pressed at 10.0 gets hold with 0.1 at 10.1, and release with 0.3 if it is up at
// 10.3.
void Screens::key_events(Player& player) {
  const Controls now_down = player.controls();
  const Controls was_down = player.previous_controls;
  // Stored before any hook runs, so leaving the loop early cannot make the same change appear
  // again next step.
  player.previous_controls = now_down;
  const double now = server_.clock().game_time_precise();
  for (const KeyRead& k : kKeyReads) {
    // A hook of an earlier key may have made the player invalid.
    if (!player.is_valid()) return;
    const bool down = now_down.*k.down, was = was_down.*k.down;
    if (!down && !was) continue;
    auto since_it = player.key_held_since.find(k.key);
    // Without a recorded start the key counts as pressed now, giving a duration of 0.
    double since = since_it == player.key_held_since.end() ? now : since_it->second;
    auto hooks_it = key_hooks_.find(k.key);
    KeyHooks* hooks = hooks_it == key_hooks_.end() ? nullptr : hooks_it->second.get();
    if (down && !was) {
      player.key_held_since[k.key] = now;
      // The step of the press runs no hold hooks; those begin with the next step if the key is
      // still down.
      if (hooks) run_each(hooks->press, player);
    } else if (down) {
      if (hooks) run_each(hooks->hold, player, now - since);
    } else {
      // The start time was copied above, so the entry can go before the release hooks use the
      // duration.
      player.key_held_since.erase(k.key);
      if (hooks) run_each(hooks->release, player, now - since);
    }
  }
}

}  // namespace engine
