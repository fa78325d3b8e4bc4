// This game's configuration of the creature pack and the pack's interface object `zuva_da`
// that it creates: the configuration tables that the creature definitions read (the game's
// choices merged over the pack's defaults), the operations the kinds share, and the golem
// checks that the pack fills as it loads.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/custom_field.h"
#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/random.h"

namespace survival::zuva_da {

// Seconds to the owner-teleport hook's next check; absent until the hook first runs.
inline constexpr engine::CustomField<double> kTeleportTimer{"_teleport_timer"};

}  // namespace survival::zuva_da

namespace engine {
class Entity;
}  // namespace engine

namespace survival {

class Game;

// A block a creature turns into another: the block, the block put in its place and the
// height of the changed cell from the creature's position (0 its own cell, -1 below).
struct ZuvaDaReplaceRow {
  std::string what;
  std::string with;
  double offset = 0;
};

// The pack's configuration tables, as its creature definitions read them.
struct ZuvaDaTables {
  struct Misc {
    int shears_wear = 276;                      // wear per use of the shears (238 uses)
    std::vector<std::string> totem_fail_nodes;  // blocks in which the totem fails
  };
  std::map<std::string, std::string> items;                      // item role -> item name
  std::vector<std::string> music_discs;                          // the one role that names a list
  std::map<std::string, std::vector<std::string>> follow;        // creature -> items
  std::map<std::string, std::vector<ZuvaDaReplaceRow>> replace;  // creature -> rows
  std::map<std::string, std::vector<std::string>> spawn;         // list -> blocks
  std::map<std::string, int> spawn_height;                       // band key -> height
  Misc misc;
  std::vector<std::string> enderman_takable;  // block names and "group:" entries
  std::map<std::string, std::string> enderman_replace_on_take;
  std::map<std::string, std::vector<std::string>> enderman_block_texture_overrides;
};

// A game's own choices: each key it names replaces the pack's default value of that key
// whole; the enderman tables, when given, replace the default tables whole.
struct ZuvaDaOverride {
  struct Misc {
    std::optional<int> shears_wear;
    std::optional<std::vector<std::string>> totem_fail_nodes;
  };
  std::map<std::string, std::string> items;
  std::optional<std::vector<std::string>> music_discs;
  std::map<std::string, std::vector<std::string>> follow;
  std::map<std::string, std::vector<ZuvaDaReplaceRow>> replace;
  std::map<std::string, std::vector<std::string>> spawn;
  std::map<std::string, int> spawn_height;
  Misc misc;
  std::optional<std::vector<std::string>> enderman_takable;
  std::optional<std::map<std::string, std::string>> enderman_replace_on_take;
  std::optional<std::map<std::string, std::vector<std::string>>> enderman_block_texture_overrides;
};

// The pack's own defaults (a game without its own configuration runs on them alone), and
// the defaults with a game's override merged over them.
ZuvaDaTables zuva_da_defaults(int water_level);
ZuvaDaTables merge_zuva_da_tables(ZuvaDaTables defaults, const ZuvaDaOverride& override);
// The blocks one of which must touch the matched block of a water creature's spawn rule.
std::vector<std::string> zuva_da_spawn_water();

// The creature pack's interface object `zuva_da`. The configuration creates it as it loads,
// before the creature framework and the pack that read it; the pack fills its golem checks.
class ZuvaDa : public ZuvaDaTables {
 public:
  explicit ZuvaDa(Game* game = nullptr) : game_(game) {}

  // This game's configuration, as the game configuration built it.
  ZuvaDaOverride override;
  // The neighbour list of the creatures that spawn in water (one of these must touch the
  // matched block).
  std::vector<std::string> spawn_water;

  // The item of a role ("" for a role the tables do not know).
  const std::string& item(const std::string& role) const;
  // Whether this game's configuration chose the item of the role (true) or the pack's
  // default stands (false).
  bool is_item_variable_overridden(const std::string& role) const;

  // The owner-teleport hook, for a creature definition's `do_custom` (given the creature's
  // entity, its owner and its order): every `teleport_check_interval` seconds (default 4) a
  // creature more than `dist` (default 12) from its online owner is moved next to the
  // owner, onto a free cell with a floor; a sitting one never is. Always true (the
  // creature's step goes on).
  using OwnerTeleport = std::function<bool(engine::Entity& self, const std::string& owner,
                                           const std::string& order, double dtime)>;
  OwnerTeleport make_owner_teleport_function(
      std::optional<double> dist = std::nullopt,
      std::optional<double> teleport_check_interval = std::nullopt);

  // The spawn-place check of every spawn rule: true refuses. Monsters never spawn on
  // mycelium; every creature spawns only on blocks of group `opaque` and on liquids.
  bool spawn_abm_check(engine::v3i pos, const engine::Node& node, const std::string& name) const;

  // Called with the position of a carved pumpkin or jack o'lantern just set: each summons
  // its golem when the block completes the golem's figure.
  struct Tools {
    std::function<void(engine::v3i pos)> check_iron_golem_summon;
    std::function<void(engine::v3i pos)> check_snow_golem_summon;
  };
  Tools tools;

  // The owner-teleport hook's draws; seeded once at load.
  engine::Pcg32 teleport_random;

 private:
  Game* game_;
};

// Creates `game.zuva_da`: this game's override (items, follow, replace and spawn lists,
// enderman tables, the totem's failing blocks, the spawn heights of the world layout), the
// merged tables, the seeded draws of the owner-teleport hook and the pack's head blocks.
// Loads after the world layout and the cactus, before the creature framework and pack.
void load_zuva_da_gameconfig(Game& game);

}  // namespace survival
