// Portals between the dimensions: the Nether portal (an upright obsidian frame lit by fire
// that carries objects to the other dimension, where an arrival portal leads back) and the
// End portal (a ring of twelve eyed frames around a 3 by 3 portal that leads to the End's
// arrival platform, and from the End back to the spawn).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"

namespace engine {
class Noise3D;
class Object;
class Translator;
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

inline constexpr const char* kPortalEnd = "vkr_portals:portal_end";
inline constexpr const char* kEndFrame = "vkr_portals:end_portal_frame";
inline constexpr const char* kEndFrameEye = "vkr_portals:end_portal_frame_eye";
inline constexpr const char* kEndTeleportRule = "End portal teleportation";
// What an End portal block of the older kind (with "portal_frame1") turns into.
inline constexpr const char* kCobweb = "vkr_core:cobweb";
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

  // ---- The End portal.
  // The ring test at an eyed frame: whether the ring through it is complete, and the lowest
  // corner of its 3 by 3 area.
  std::pair<bool, engine::v3i> check_end_portal_frame(engine::v3i pos);
  // Fills the 3 by 3 area from the corner with End portal blocks, or empties it (air).
  void end_portal_area(engine::v3i corner, bool fill);
  // The eye of ender's place handler: puts the eye into a pointed frame.
  engine::ItemStack place_eye(engine::ItemStack stack, const engine::ObjectRef& user,
                              const engine::PointedThing& pointed);
  // The teleport rule's action on an End portal block.
  void end_teleport_rule(engine::v3i pos);
  // The arrival platform at its centre: ground-content cells of the 5 by 5 floor become
  // obsidian and of the two layers above air, where the traveller ("" for no player) is not
  // kept out by protection.
  void build_end_portal_destination(engine::v3i centre, const std::string& player);
  // Builds the platform as soon as its centre is loaded (one check per platform at a time).
  void check_and_build_end_portal_destination(engine::v3i centre, const std::string& player);

  // Respawn positions for travellers leaving the End: the spawn package, which loads after
  // this one, sets them as it loads; until then the platform's spawn rule is used.
  std::function<engine::v3f(engine::Object* player)> get_spawn_pos;
  std::function<engine::v3f()> get_world_spawn_pos;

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

  void platform_check(engine::v3i centre, const std::string& player);
  engine::v3f spawn_destination(engine::Object& object);

  Game& game_;
  std::unique_ptr<engine::Noise3D> noise_;
  std::map<uint32_t, bool> cooloff_;
  std::set<engine::v3i> platform_checks_;  // platform centres with a check chain running
};

// The End half of the package: the portal block, the frames, the eye placement and the
// teleport rule.
void register_end_portal(Game& game, const engine::Translator& tr);

// Registers the portal block and its rule and overrides obsidian (a missing obsidian stops
// the start).
void load_vkr_portals(Game& game);

}  // namespace survival
