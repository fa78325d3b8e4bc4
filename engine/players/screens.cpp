/*
 * Ties the per-player screen state to the server's life cycle. The constructor hooks into chat
 * commands and crafting, a join creates the state that the other methods look up by name, and a
 * leave stops what belongs to the player before dropping it. A lookup gives null for a player
 * without a screen, which callers take as offline. The step ends spawners and sounds whose time or
 * object has gone.
 */
#include "engine/players/screens.h"

#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screen_state.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"

namespace engine {

Screens::Screens(Server& server)
    : server_(server), lightning_(std::make_unique<Lightning>(server)) {
  // Command replies and other chat of the core reach the players.
  server_.commands().set_chat_sender(
      [this](const std::string& to, const std::string& text) { send_chat(to, text); });
  // The engine's own craft hook counts the crafts that unlock achievements.
  server_.hooks().craft.push_back([this](const ItemStack& result, Player& player,
                                         const std::vector<ItemStack>&,
                                         Inventory&) -> std::optional<ItemStack> {
    count_craft(player, result);
    return std::nullopt;
  });
}

Screens::~Screens() = default;

Screens::PlayerScreen* Screens::screen(const std::string& name) {
  auto it = screens_.find(name);
  return it == screens_.end() ? nullptr : it->second.get();
}

const Screens::PlayerScreen* Screens::screen(const std::string& name) const {
  auto it = screens_.find(name);
  return it == screens_.end() ? nullptr : it->second.get();
}

// A player object that has left (or never joined) has no screen.
Screens::PlayerScreen* Screens::screen(const Player& player) {
  return player.is_valid() ? screen(player.name()) : nullptr;
}

const Screens::PlayerScreen* Screens::screen(const Player& player) const {
  return player.is_valid() ? screen(player.name()) : nullptr;
}

void Screens::player_joined(Player& player) {
  auto s = std::make_unique<PlayerScreen>();
  s->wield_name = player.wielded().get_name();
  // Replaces any state left under the same name, so a rejoin starts with no forms and with HUD ids
  // from 1.
  screens_[player.name()] = std::move(s);
  apply_movement_factors(player);
}

void Screens::player_left(Player& player) {
  // Handles are gathered first, so that stopping a sound cannot change active_sounds_ under the
  // loop. An object id of 0 is not matched against the player.
  std::vector<int> stop;
  for (const auto& [handle, e] : active_sounds_)
    if (e.to == player.name() || (e.object != 0 && e.object == player.id())) stop.push_back(handle);
  for (int handle : stop) stop_sound(handle);
  std::vector<int> gone;
  for (const auto& [id, rec] : spawners_)
    if (rec.def.player == player.name() || rec.attached_id == player.id()) gone.push_back(id);
  for (int id : gone) delete_particle_spawner(id);
  // Logged before the erase below, which drops the form's name and block. The lookup by name works
  // even if the player object is already invalid.
  if (PlayerScreen* s = screen(player.name()); s && s->form)
    log_form(FormEvent::Kind::Closed, player.name(), s->form->name, "", s->form->block, {});
  screens_.erase(player.name());
}

void Screens::step(double dtime) {
  for (Player* player : server_.players().connected_players())
    if (player->is_valid()) wield_name(*player);
  const double now = server_.clock().game_time_precise();
  std::vector<int> gone;
  for (const auto& [id, rec] : spawners_) {
    // A time of 0 or less sets no end. A spawner added at 100 with time 5 goes at the first step
    // from 105 on.
    bool expired = rec.def.time > 0 && now >= rec.added_at + rec.def.time;
    bool lost = false;
    if (rec.attached_id != 0) {
      // An attached spawner is lost when its weak pointer is missing, has expired or leads to an
      // object that is no longer valid.
      auto it = spawner_objects_.find(id);
      auto obj = it == spawner_objects_.end() ? nullptr : it->second.lock();
      lost = !obj || !obj->is_valid();
    }
    if (expired || lost) gone.push_back(id);
  }
  for (int id : gone) delete_particle_spawner(id);
  std::vector<int> lost_sounds;
  for (const auto& [handle, weak] : sound_objects_) {
    auto obj = weak.lock();
    if (!obj || !obj->is_valid()) lost_sounds.push_back(handle);
  }
  for (int handle : lost_sounds) stop_sound(handle);
  if (Lightning* l = lightning()) l->step(dtime);
}

Lightning* Screens::lightning() {
  // The setting is read at each call, so switching it off stops the steps without destroying the
  // object, and callers must handle null.
  return server_.settings().get_bool("lightning_facility", true) ? lightning_.get() : nullptr;
}

// Empties the logs alone: open forms, sounds and spawners stay, and the order count runs on, so
// later events still sort after earlier ones.
void Screens::clear_records() {
  form_log_.clear();
  chat_log_.clear();
  sound_log_.clear();
  hud_log_.clear();
  particle_log_.clear();
  spawner_log_.clear();
}

}  // namespace engine
