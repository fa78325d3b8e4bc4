// Respawn positions `vkr_spawn`: the world spawn (a setting, or a position searched once
// per server run), each player's bed spawn (player metadata "vkr_beds:spawn"), and the
// respawn hook that puts a player back on the bed while it is there and free.
#pragma once

#include <optional>
#include <utility>

#include "engine/core/geometry.h"
#include "engine/core/text.h"

namespace engine {
class Object;
class Player;
}  // namespace engine

namespace survival {

class Game;

class VkrSpawn {
 public:
  static constexpr const char* kSpawnKey = "vkr_beds:spawn";
  // Probes of the world spawn search before it gives up.
  static constexpr int kSearchProbes = 32;

  explicit VkrSpawn(Game& game);

  // `static_spawnpoint`, else the cached search result, else a new search (cached when it
  // finds a spawn level; a failed one gives a random point near the origin at y 8).
  engine::v3f get_world_spawn_pos();
  // The player's bed spawn and true, else the world spawn and false (also for nothing or
  // an object that is not a player).
  std::pair<engine::v3f, bool> get_spawn_pos(engine::Object* object);
  // Stores (or with nothing clears) the bed spawn; true when it changed. With `message`
  // the player is told of a change in chat.
  bool set_spawn_pos(engine::Player& player, std::optional<engine::v3f> pos, bool message = false);

  // The respawn hook: true when it put the player on the bed.
  bool on_respawn(engine::Player& player);

  // The world spawn found by this run's search, if any.
  const std::optional<engine::v3f>& cached_world_spawn() const { return cached_; }

 private:
  std::optional<engine::v3f> stored_spawn(const engine::Player& player) const;
  void log_platform_respawn(const engine::Player& player) const;

  Game& game_;
  engine::Translator tr_;
  std::optional<engine::v3f> cached_;
};

// Creates `game.vkr_spawn` and its respawn hook.
void load_vkr_spawn(Game& game);

}  // namespace survival
