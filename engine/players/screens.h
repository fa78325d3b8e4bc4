// Forms, HUD, chat, sounds, particles, sky and the small per-player facilities, recorded for tests
// and the console.
// Part of the engine's surface for games.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/value.h"
#include "engine/players/achievements.h"
#include "engine/players/event_log.h"
#include "engine/players/form_state.h"
#include "engine/players/hud.h"
#include "engine/players/lightning.h"
#include "engine/players/particles.h"
#include "engine/players/sky.h"
#include "engine/players/sound_record.h"

namespace engine {

class Server;
class Player;

struct ChatLine {
  std::string to;  // the receiving player
  std::string text;
  double time = 0;     // game time
  uint64_t order = 0;  // Screens::next_order() when it was recorded
};

class Screens {
 public:
  explicit Screens(Server& server);
  ~Screens();
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // --- Forms -------------------------------------------------------------------------
  // The player's open form becomes (name, parsed text with the prefix), replacing any
  // other; false for an offline player.
  bool show_form(const std::string& player, const std::string& name, const std::string& text);
  // Closes the open form of that name ("" closes whatever is open).
  bool close_form(const std::string& player, const std::string& name = "");
  // The inventory form, always "open" under the name "".
  bool set_inventory_form(Player& player, const std::string& text);
  std::string inventory_form(const Player& player) const;        // as set
  std::string inventory_form_shown(const Player& player) const;  // with the prefix
  bool set_form_prefix(Player& player, const std::string& text);
  std::string form_prefix(const Player& player) const;
  // Opens the stored form (metadata "formspec") of the block at pos for the player.
  bool open_stored_form(Player& player, v3i pos);
  // The request: accepted only for the open form, or "" for the inventory form; while a
  // stored form is open, "" is that form and its fields go only to its block's on_form.
  bool submit_form(Player& player, const std::string& name, const Fields& fields);
  // The open form (absent when only the inventory form is open).
  const OpenForm* open_form(const std::string& player) const;
  const EventLog<FormEvent>& form_log() const { return form_log_; }

  // --- HUD ---------------------------------------------------------------------------
  // Ids per player, from 1; absent for an unknown kind or an offline player.
  std::optional<int> hud_new(Player& player, const HudElement& def);
  // Fields: position, offset, alignment, scale, size (a HudVec or a table {x =, y =});
  // number, item, direction, z_index (numbers); name, text (texts). The kind stays.
  bool hud_set(Player& player, int id, const std::string& field, const Value& value);
  bool hud_set(Player& player, int id, const std::string& field, HudVec value);
  bool hud_delete(Player& player, int id);
  std::optional<HudElement> hud_read(const Player& player, int id) const;
  std::vector<std::pair<int, HudElement>> hud_list(const Player& player) const;  // id order
  const EventLog<HudEvent>& hud_log() const { return hud_log_; }

  bool set_display_switches(Player& player, const DisplaySwitches& switches);
  DisplaySwitches display_switches(const Player& player) const;
  // 1 ... 32 (default 8); the wield index moves into the new hotbar.
  bool set_hotbar_size(Player& player, int n);
  bool set_hotbar_background(Player& player, const std::string& image);
  bool set_hotbar_selection(Player& player, const std::string& image);
  std::string hotbar_background(const Player& player) const;
  std::string hotbar_selection(const Player& player) const;

  // --- Chat --------------------------------------------------------------------------
  bool send_chat(const std::string& name, const std::string& text);  // false when offline
  void broadcast_chat(const std::string& text);
  const EventLog<ChatLine>& chat_log() const { return chat_log_; }
  std::vector<std::string> chat_lines(const std::string& name) const;

  // --- Sounds ------------------------------------------------------------------------
  // A handle (> 0), or absent for an empty name.
  std::optional<int> play_sound(const SoundSpec& spec, const SoundParams& params = {});
  bool stop_sound(int handle);
  const EventLog<SoundEvent>& sound_log() const { return sound_log_; }
  // The loops not yet stopped, in handle order.
  std::vector<SoundEvent> active_sounds() const;
  // The plays this player heard.
  std::vector<SoundEvent> sounds_heard(const std::string& name) const;
  // An object's loops stop with its removal (entities call it; also checked each step).
  void object_removed(uint32_t object_id);

  // --- Particles ---------------------------------------------------------------------
  void add_particle(const ParticleDef& def);
  int add_particle_spawner(const ParticleSpawnerDef& def);
  bool delete_particle_spawner(int id);
  const EventLog<ParticleEvent>& particle_log() const { return particle_log_; }
  const EventLog<SpawnerRecord>& spawner_log() const { return spawner_log_; }
  std::vector<SpawnerRecord> active_spawners() const;  // id order

  // --- Sky, clouds, daylight ---------------------------------------------------------
  bool set_sky(Player& player, const SkyParams& sky);
  SkyParams get_sky(const Player& player) const;
  bool set_clouds(Player& player, const CloudParams& clouds);
  CloudParams get_clouds(const Player& player) const;
  // A ratio 0 ... 1, or absent to end the override.
  bool set_daylight_override(Player& player, std::optional<double> ratio);
  std::optional<double> daylight_override(const Player& player) const;

  // --- Movement factors --------------------------------------------------------------
  // attribute: "speed", "jump" or "gravity"; the multiplier is the product of the factors.
  bool movement_factor_set(Player& player, const std::string& attribute, const std::string& id,
                           double factor);
  bool movement_factor_remove(Player& player, const std::string& attribute, const std::string& id);

  // --- Key events --------------------------------------------------------------------
  // Keys: "LMB" (dig), "RMB" (place), "jump", "sneak", "aux1", "up", "down", "left",
  // "right", "zoom"; false (an error line) for any other.
  bool on_key_press(const std::string& key, std::function<void(Player&)> fn);
  bool on_key_hold(const std::string& key, std::function<void(Player&, double held)> fn);
  bool on_key_release(const std::string& key, std::function<void(Player&, double held)> fn);

  // --- Achievements ------------------------------------------------------------------
  void register_achievement(const std::string& id, AchievementDef def);
  const AchievementDef* achievement(const std::string& id) const;
  const std::vector<std::string>& achievement_ids() const { return achievement_order_; }
  // True only when newly unlocked (unknown ids and held ones: false, silently).
  bool unlock_achievement(const std::string& player, const std::string& id);
  bool has_achievement(const std::string& player, const std::string& id) const;
  // Shows the viewer the form "engine:achievements" listing the player's achievements.
  bool show_achievements(const std::string& viewer, const std::string& player);
  // Called after each new unlock.
  void on_achievement_unlocked(std::function<void(Player&, const std::string& id)> fn) {
    unlocked_hooks_.push_back(std::move(fn));
  }

  // --- Lightning ---------------------------------------------------------------------
  // Absent when the setting `lightning_facility` is false.
  Lightning* lightning();

  // --- Wielded-item name -------------------------------------------------------------
  // Pixels above the bottom edge where the name shows (default 80).
  void set_wield_name_offset(std::function<double(Player&)> fn) { wield_offset_ = std::move(fn); }
  std::optional<int> wield_name_hud(const Player& player) const;

  // --- Engine ------------------------------------------------------------------------
  // Every chat line, form, sound and HUD event gets the next number of one count, so that
  // a reader of several records (the console) can tell the order they were raised in.
  uint64_t next_order() { return ++order_; }
  void player_joined(Player& player);
  // Sounds stop, HUD elements and forms go.
  void player_left(Player& player);
  // The players' step, per connected player: key events first, walk-over after movement.
  void key_events(Player& player);
  void walk_over(Player& player, double dtime);
  // Wielded-item names, expired spawners, lost sound objects, lightning.
  void step(double dtime);
  void clear_records();

 private:
  struct PlayerScreen;
  struct KeyHooks;
  PlayerScreen* screen(const Player& player);
  const PlayerScreen* screen(const Player& player) const;
  PlayerScreen* screen(const std::string& name);
  const PlayerScreen* screen(const std::string& name) const;
  void show_parsed(const std::string& player, PlayerScreen& s, const std::string& name,
                   const std::string& text, std::optional<v3i> block);
  bool submit_stored_form(Player& player, PlayerScreen& s, const Fields& fields);
  void log_form(FormEvent::Kind kind, const std::string& player, const std::string& name,
                const std::string& text, std::optional<v3i> block, const Fields& fields);
  void stop_sound_record(int handle);
  // Sets one field of an element; false (logged) for an unknown field or a wrong value.
  bool set_hud_field(HudElement& e, const std::string& field, const Value& value);
  std::vector<std::string> hearers(const SoundEvent& e) const;
  void wield_name(Player& player);
  void apply_movement_factors(Player& player);
  void count_craft(Player& player, const ItemStack& result);

  Server& server_;
  std::map<std::string, std::unique_ptr<PlayerScreen>> screens_;
  uint64_t form_serial_ = 0;
  EventLog<FormEvent> form_log_;
  EventLog<ChatLine> chat_log_;
  EventLog<SoundEvent> sound_log_;
  EventLog<HudEvent> hud_log_;
  uint64_t order_ = 0;
  std::map<int, SoundEvent> active_sounds_;
  int next_sound_ = 1;
  EventLog<ParticleEvent> particle_log_;
  EventLog<SpawnerRecord> spawner_log_;
  std::map<int, SpawnerRecord> spawners_;
  std::map<int, std::weak_ptr<Object>> spawner_objects_;
  int next_spawner_ = 1;
  std::map<int, std::weak_ptr<Object>> sound_objects_;
  std::map<std::string, std::unique_ptr<KeyHooks>> key_hooks_;
  std::map<std::string, AchievementDef> achievements_;
  std::vector<std::string> achievement_order_;
  std::vector<std::function<void(Player&, const std::string&)>> unlocked_hooks_;
  std::unique_ptr<Lightning> lightning_;
  std::function<double(Player&)> wield_offset_;
};

}  // namespace engine
