// Portals between the dimensions: the Nether portal (an upright obsidian frame lit by fire
// that carries objects to the other dimension, where an arrival portal leads back).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/geometry.h"

namespace engine {
class Noise3D;
class Object;
}  // namespace engine

namespace survival {

class Game;

namespace vkr_portals {
inline constexpr const char* kPortal = "vkr_portals:portal";
inline constexpr const char* kObsidian = "vkr_core:obsidian";
// Block metadata of a lit portal's blocks and of its frame blocks but the corners.
inline constexpr const char* kFrame1 = "portal_frame1";
inline constexpr const char* kFrame2 = "portal_frame2";
inline constexpr const char* kTarget = "portal_target";
inline constexpr const char* kTeleportRule = "Nether portal teleportation and particles";
inline constexpr double kTeleportDelay = 3;
inline constexpr double kTeleportCooloff = 4;
}  // namespace vkr_portals

class VkrPortals {
 public:
  explicit VkrPortals(Game& game);
  ~VkrPortals();

  // Lights the first complete frame that the frame search around pos finds; true when it
  // lit one, false when nothing was changed.
  bool light_nether_portal(engine::v3i pos);

  // The lower corner and the facing of the frame found around pos (the frame search),
  // absent when there is none.
  std::optional<std::pair<engine::v3i, int>> find_frame(engine::v3i pos);
  // The height of a Nether destination for the column.
  int find_nether_target_y(int x, int z);
  // Whether the object is cooling off after a teleport.
  bool cooling_off(uint32_t object_id) const;

  // Handlers: the teleport rule's action, the portal destruction, the obsidian ignite hook.
  void teleport_rule(engine::v3i pos);
  void destroy_portal(engine::v3i pos);
  bool ignite(const std::string& player, engine::v3i pointed);

 private:
  struct Frame {
    engine::v3i lower, upper;
    int facing;  // 0 along x, 1 along z
  };
  bool check_portal(engine::v3i lower, engine::v3i upper);
  std::optional<Frame> is_portal(engine::v3i pos);
  engine::v3i destination_of(engine::v3i lower);
  void mark_frame(const Frame& frame, engine::v3i target);
  void arrival_loaded(uint32_t object_id, engine::v3i block);
  std::optional<engine::v3i> build_portal(engine::v3i dest, engine::v3i back,
                                          const std::string& player);
  bool spot_is_free(engine::v3i lower, const std::string& player);
  void schedule_teleport(uint32_t object_id, engine::v3i dest);
  void teleport(uint32_t object_id, engine::v3i dest);

  Game& game_;
  std::unique_ptr<engine::Noise3D> noise_;
  std::map<uint32_t, bool> cooloff_;
};

// Registers the portal block and its rule and overrides obsidian (a missing obsidian stops
// the start).
void load_vkr_portals(Game& game);

}  // namespace survival
