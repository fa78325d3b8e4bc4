// Joining and leaving players, their saved records, and the per-step player update.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/replaceable.h"
#include "engine/players/player.h"
#include "engine/world/player_link.h"

namespace engine {

class Server;
class PlayerStore;

// A join: the player, or the refusal ("invalid name", "banned", "already connected",
// "server not started").
struct JoinResult {
  std::shared_ptr<Player> player;
  std::string refusal;
  explicit operator bool() const { return player != nullptr; }
};

struct KickRecord {
  std::string name, reason;
  double time = 0;  // game time
};

// Also the world's link to the players (the object searches, item pick-up, drops, and the
// sounds of removed objects).
class Players : public PlayerLink {
 public:
  explicit Players(Server& server);
  ~Players() override;
  Players(const Players&) = delete;
  Players& operator=(const Players&) = delete;

  // The record is loaded from players.sqlite, or a new one is made (the spawn rule,
  // hp 20, breath 11, the standard lists); then the new-player hooks at a first join and
  // the join hooks.
  JoinResult join(const std::string& name);
  // Leave hooks, save, the object goes (its sounds, HUD, forms and attachments too).
  bool leave(const std::string& name, bool timed_out = false);
  bool kick(const std::string& name, const std::string& reason = "");
  const std::vector<KickRecord>& kicks() const { return kicks_; }
  // Every connected player leaves, in join order (shutdown).
  void leave_all();

  // A player object that leaves stays in memory until the players' next step, so the
  // pointers stay usable while the current step runs.
  std::vector<Player*> connected_players() const;
  Player* player(const std::string& name) const;  // online only
  bool player_exists(const std::string& name);    // has a saved record (or is online)
  bool is_single_player() const;
  // 1-20 of [A-Za-z0-9_-].
  static bool valid_name(const std::string& name);

  // Saves every connected player in one transaction (periodic save, shutdown).
  bool save_all();
  // The records of every connected player as they are now, written when the returned call
  // runs (the background save writes them once the map's part is stored).
  std::function<bool()> save_all_later();

  // --- Requests (checked as untrusted input) -----------------------------------------
  bool set_controls(Player& player, const Controls& controls);
  // Yaw taken mod 2 pi, pitch clamped to +-pi/2.
  bool set_look(Player& player, double yaw, double pitch);
  bool select_slot(Player& player, int index);
  // "/..." runs a chat command; anything else needs `shout` and goes to everyone. A line
  // longer than chat_message_max_size() is refused, command or not: nothing runs, nothing
  // is relayed, and only the refusal is logged.
  bool chat(Player& player, const std::string& text);
  // The longest chat line or direct message, in characters: the setting
  // chat_message_max_size (a whole number of at least 1; otherwise its default).
  size_t chat_message_max_size() const;
  // "Message too long: the limit is <n> characters." for a longer text; absent when it fits.
  std::optional<std::string> chat_length_refusal(std::string_view text) const;
  // A dead player comes back: full health and breath, then the respawn hooks or the
  // spawn rule.
  bool respawn(Player& player);

  // --- The spawn rule ----------------------------------------------------------------
  // static_spawnpoint; else the first column outward from the origin with a spawn level;
  // else (0, s + 1, 0) above the surface at the origin.
  v3f spawn_position();
  // The map generator's spawn-level query (absent for an unsuitable column).
  void set_spawn_level(std::function<std::optional<int>(int x, int z)> fn);
  std::optional<int> spawn_level(int x, int z) const;
  // The generator's estimate of the surface height of a column: the chunk holding it is
  // generated before the fallback reads the surface (default: the chunk at height 0).
  void set_surface_estimate(std::function<std::optional<int>(int x, int z)> fn) {
    surface_estimate_ = std::move(fn);
  }

  // --- Engine ------------------------------------------------------------------------
  // Run for every new player object before the new-player and join hooks (other engine
  // modules: the craft preview, inventory wiring), and before the leave of each.
  void add_join_step(std::function<void(Player&)> fn) { join_steps_.push_back(std::move(fn)); }
  void add_leave_step(std::function<void(Player&)> fn) { leave_steps_.push_back(std::move(fn)); }
  // The players' part of a server step.
  void step(double dtime);
  // Positions of the connected players in join order (the active area, loading).
  std::vector<v3f> positions() const;

  // --- The world's link ---------------------------------------------------------------
  std::vector<ObjectRef> connected_objects() override;
  ItemStack give_to_main(Object& player, const ItemStack& stack) override;
  std::vector<std::string> drops_for(const Node& node, const std::string& tool) override;
  void object_removed(uint32_t object_id) override;

 private:
  void register_commands();
  PlayerStore& store();
  // A copy: the hooks it runs may change the list the caller's pointer lives in.
  void remove_player(std::shared_ptr<Player> player, bool timed_out);
  std::optional<int> surface_at_origin();

  Server& server_;
  std::unique_ptr<PlayerStore> store_;
  std::vector<std::shared_ptr<Player>> connected_;  // join order
  std::vector<std::shared_ptr<Player>> departed_;   // left during this step
  std::vector<std::string> leaving_;                // leave hooks running
  std::map<std::string, int64_t> login_times_;      // this session's join time (wall clock)
  std::vector<KickRecord> kicks_;
  std::function<std::optional<int>(int, int)> spawn_level_, surface_estimate_;
  std::vector<std::function<void(Player&)>> join_steps_, leave_steps_;
  SlotOwner spawn_level_owner_{"spawn level"};
};

}  // namespace engine
