/*
 * Keeps the connected players in join order and carries each through load, session, save and
 * removal. A join turns the stored record into a new Player, lists it in connected_ and then runs
 * the join steps and hooks; leave, kick and leave_all all end in remove_player, which saves and
 * unlists it. Removed objects wait in departed_ until the next step clears it. Hooks may remove
 * players midway, so validity is checked again after them, and loops that continue after a removal
 * walk a copy of connected_.
 */
#include "engine/players/players.h"

#include <algorithm>

#include "engine/players/hook_run.h"
#include "engine/players/interact.h"
#include "engine/players/player_movement.h"
#include "engine/players/player_store.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/players_database.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr int kMainSize = 32, kMainWidth = 8;
constexpr int kCraftSize = 9, kCraftWidth = 3;

// The lists every player has; a saved record without them gets them back empty.
void ensure_standard_lists(Inventory& inv) {
  struct ListSpec {
    const char* name;
    int size, width;
  };
  constexpr ListSpec kLists[] = {
      {"main", kMainSize, kMainWidth}, {"craft", kCraftSize, kCraftWidth}, {"craftpreview", 1, 0}};
  for (const ListSpec& l : kLists) {
    // A list already present keeps its size and stacks, so repeated calls only fill gaps.
    if (inv.has_list(l.name)) continue;
    inv.set_size(l.name, l.size);
    if (l.width > 0) inv.set_width(l.name, l.width);
  }
}

}  // namespace

Players::Players(Server& server) : server_(server) {
  // A banned player is removed at once.
  server_.commands().on_ban([this](const std::string& name) {
    if (player(name)) kick(name, "banned");
  });
  register_commands();
}

Players::~Players() = default;

// Created at first use, so constructing Players does not yet need the database.
PlayerStore& Players::store() {
  if (!store_)
    store_ = std::make_unique<PlayerStore>(server_.players_database().db(), server_.log());
  return *store_;
}

bool Players::valid_name(const std::string& name) {
  if (name.empty() || name.size() > 20) return false;
  // Compares bytes against plain ASCII ranges, so the result does not depend on the locale and a
  // multi-byte character fails at its first byte.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::vector<Player*> Players::connected_players() const {
  std::vector<Player*> out;
  out.reserve(connected_.size());
  for (const auto& p : connected_) out.push_back(p.get());
  return out;
}

Player* Players::player(const std::string& name) const {
  for (const auto& p : connected_)
    if (p->name() == name) return p.get();
  return nullptr;
}

bool Players::player_exists(const std::string& name) {
  // An online player is answered without a database query, and a malformed name never reaches the
  // store.
  return player(name) != nullptr || (valid_name(name) && store().exists(name));
}

bool Players::is_single_player() const { return server_.is_single_player(); }

std::vector<v3f> Players::positions() const {
  std::vector<v3f> out;
  for (const auto& p : connected_) out.push_back(p->get_pos());
  return out;
}

JoinResult Players::join(const std::string& name) {
  auto refused = [&](const char* why) {
    server_.engine_log(LogLevel::Verbose, "join of \"" + name + "\" refused: " + why);
    return JoinResult{nullptr, why};
  };
  if (!valid_name(name)) return refused("invalid name");
  if (server_.commands().is_banned(name)) return refused("banned");
  if (player(name)) return refused("already connected");
  if (!server_.started() || server_.start_failed() || server_.is_shut_down())
    return refused("server not started");

  // Decided before anything is written. A record that exists but fails to load still counts as a
  // return, so the new-player hooks stay silent for it.
  const bool first = !store().exists(name);
  std::optional<PlayerRecord> record = first ? std::nullopt : store().load(name);
  std::string damage;
  if (!first && !record) damage = "it cannot be read";

  auto p = std::make_shared<Player>(server_, server_.next_object_id(), name);
  ensure_standard_lists(p->inventory());
  bool placed = false;
  if (record) {
    placed = apply_record(*p, *record, server_.log(), &damage);
    // Needed a second time because the applied record may lack a standard list.
    ensure_standard_lists(p->inventory());
    // This is when the previous session began, not when it ended: joins at 1000 and 2000 give the
    // second join's hooks 1000. At a first join it stays unset.
    if (record->last_login) p->last_login = static_cast<double>(*record->last_login);
  }
  if (!damage.empty()) {
    // The stored record is kept as it was before the player's next save replaces it.
    if (!store().set_aside(name, server_.clock().wall_clock_seconds(), damage)) {
      server_.engine_log(LogLevel::Error, "the saved record of " + name + " cannot be used (" +
                                              damage + ") nor kept aside; the join is refused");
      // Returning before the player is listed means no later save can overwrite the stored record.
      return refused("record unusable");
    }
    server_.engine_log(LogLevel::Warning,
                       "the saved record of " + name + " cannot be used (" + damage +
                           "); it is kept in players.sqlite, table players_set_aside, and "
                           "the player goes on with a fresh one in its place");
  }
  if (!placed) p->set_pos(spawn_position());
  server_.commands().ensure_record(name);

  // Listed with a login time before any step or hook runs, so these can look the player up by
  // name, and a leave from inside one saves the right time.
  connected_.push_back(p);
  login_times_[name] = server_.clock().wall_clock_seconds();
  server_.screens().player_joined(*p);
  server_.engine_log(LogLevel::Action, name + " joins the game");
  run_each(join_steps_, *p);
  // A join step may already have removed the player. Its login time is then erased, and the lookup
  // below would insert 0 and save that over the record just written.
  if (first && p->is_valid()) {
    // The record exists from the first join on.
    store().save({{name, record_of(*p, login_times_[name])}});
    run_each(server_.hooks().new_player, *p);
  }
  if (p->is_valid()) run_each(server_.hooks().join, *p, p->last_login);
  return JoinResult{p, ""};
}

bool Players::leave(const std::string& name, bool timed_out) {
  for (const auto& p : connected_)
    if (p->name() == name) {
      // The loop must end here, since the removal erases from the vector being walked.
      remove_player(p, timed_out);
      return true;
    }
  return false;
}

bool Players::kick(const std::string& name, const std::string& reason) {
  for (const auto& p : connected_)
    if (p->name() == name) {
      // Set before the removal so that leave hooks can read the reason.
      p->kick_reason = reason;
      kicks_.push_back(KickRecord{name, reason, server_.clock().game_time_precise()});
      server_.engine_log(LogLevel::Action,
                         name + " is kicked" + (reason.empty() ? "" : ": " + reason));
      remove_player(p, false);
      return true;
    }
  return false;
}

void Players::leave_all() {
  // Walks a copy because each removal shrinks connected_. A player whom another's leave hook
  // already removed is skipped by the check in remove_player.
  for (const auto& p : std::vector<std::shared_ptr<Player>>(connected_)) remove_player(p, false);
}

// Leave hooks, save, then the object goes with everything the server kept for it.
void Players::remove_player(std::shared_ptr<Player> keep, bool timed_out) {
  Player& p = *keep;
  const std::string name = p.name();
  if (std::find(connected_.begin(), connected_.end(), keep) == connected_.end())
    return;  // gone already
  // A leave hook that calls leave or kick for the same player ends here, while the outer call
  // finishes the removal.
  if (std::find(leaving_.begin(), leaving_.end(), name) != leaving_.end()) return;
  leaving_.push_back(name);
  run_each(server_.hooks().leave, p, timed_out);
  run_each(leave_steps_, p);
  auto login = login_times_.find(name);
  std::optional<int64_t> last_login;
  if (login != login_times_.end()) last_login = login->second;
  // Saved after the hooks and leave steps so their changes are stored. A failed save is only
  // logged, and the player still goes.
  if (!store().save({{name, record_of(p, last_login)}}))
    server_.engine_log(LogLevel::Error, "the record of " + name + " could not be saved");
  server_.screens().player_left(p);
  server_.screens().object_removed(p.id());
  p.detach();
  for (const ObjectRef& child : p.children()) child->detach();
  p.invalidate();
  // Erased only now, so the leave hooks could still find the player by name.
  connected_.erase(std::remove(connected_.begin(), connected_.end(), keep), connected_.end());
  // Moved last, as the erase compares against keep; departed_ now owns the object, so p and
  // outside pointers stay usable until the next step.
  departed_.push_back(std::move(keep));
  login_times_.erase(name);
  leaving_.erase(std::remove(leaving_.begin(), leaving_.end(), name), leaving_.end());
  server_.engine_log(LogLevel::Action, name + " leaves the game");
}

bool Players::save_all() { return save_all_later()(); }

std::function<bool()> Players::save_all_later() {
  std::vector<std::pair<std::string, PlayerRecord>> records;
  for (const auto& p : connected_) {
    auto login = login_times_.find(p->name());
    std::optional<int64_t> last_login;
    if (login != login_times_.end()) last_login = login->second;
    records.emplace_back(p->name(), record_of(*p, last_login));
  }
  // The records are fixed by now and later changes to the players do not reach them. The call uses
  // this object, so it must run while Players exists.
  return [this, records = std::move(records)] { return store().save(records); };
}

// Installed by the host from the map generator, and replaceable by a package; an empty
// function empties the slot (no spawn level).
void Players::set_spawn_level(std::function<std::optional<int>(int x, int z)> fn) {
  spawn_level_ = std::move(fn);
  if (spawn_level_)
    spawn_level_owner_.replace(server_.log(), server_.current_package());
  else
    spawn_level_owner_.clear();
}

void Players::step(double dtime) {
  // Frees the players who left since the previous step began, before anything in this step runs.
  departed_.clear();
  Screens& screens = server_.screens();
  for (const auto& keep : std::vector<std::shared_ptr<Player>>(connected_)) {
    Player& p = *keep;
    if (!p.is_valid()) continue;
    screens.key_events(p);
    // Validity is asked again before each stage, as an earlier one may have removed the player.
    // Dead or attached players are not moved, yet walk_over still runs for them.
    if (p.is_valid() && !p.is_dead() && !p.attachment()) step_player_movement(server_, p, dtime);
    if (p.is_valid()) screens.walk_over(p, dtime);
  }
  screens.step(dtime);
}

std::vector<ObjectRef> Players::connected_objects() {
  std::vector<ObjectRef> out;
  for (const auto& p : connected_)
    if (p && p->is_valid()) out.push_back(p->shared_from_this());
  return out;
}

ItemStack Players::give_to_main(Object& player, const ItemStack& stack) {
  Player* p = player.as_player();
  // An object that is not a player takes nothing, so the whole stack comes back.
  return p ? p->inventory().add_item(server_.registry(), "main", stack) : stack;
}

std::vector<std::string> Players::drops_for(const Node& node, const std::string& tool) {
  return server_.interact().drops_for(node, tool);
}

void Players::object_removed(uint32_t object_id) { server_.screens().object_removed(object_id); }

}  // namespace engine
