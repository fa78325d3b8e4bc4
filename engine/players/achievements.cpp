// Achievements: the registry, unlocking, the progress in the player's metadata, the
// craft triggers and the achievements form.
#include "engine/players/achievements.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/table_text.h"
#include "engine/forms/form_builder.h"
#include "engine/players/hook_run.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

// Entries of the wrong type are skipped one by one, so a damaged entry does not cost the player
// the rest of the progress.
AchievementProgress read_achievement_progress(const std::string& text, Logger* log) {
  AchievementProgress p;
  if (text.empty()) return p;
  std::optional<Value> v = deserialize(text, log);
  if (!v || !v->is_table()) {
    if (log) log->warning("[engine] unreadable achievement progress, ignored");
    return p;
  }
  if (Table* unlocked = v->get("unlocked").table_ptr())
    for (const auto& [id, on] : *unlocked)
      if (id.is_string() && on.truthy()) p.unlocked.insert(id.string());
  // Counts must be finite and above 0, and the cap of 1e9 keeps the cast within the range of int.
  if (Table* crafted = v->get("crafted").table_ptr())
    for (const auto& [item, n] : *crafted)
      if (item.is_string() && n.is_number() && std::isfinite(n.as_number()) && n.as_number() > 0)
        p.crafted[item.string()] = static_cast<int>(std::fmin(n.as_number(), 1e9));
  return p;
}

// Text that cannot be serialized becomes "", which reads back as no progress.
std::string write_achievement_progress(const AchievementProgress& p) {
  Value t = Value::table();
  Value unlocked = Value::table();
  for (const auto& id : p.unlocked) unlocked.set(id, true);
  Value crafted = Value::table();
  for (const auto& [item, n] : p.crafted) crafted.set(item, n);
  t.set("unlocked", unlocked);
  t.set("crafted", crafted);
  return serialize(t).value_or("");
}

namespace {

AchievementProgress progress_of(Server& server, const Player& player) {
  return read_achievement_progress(player.meta().get_string(kAchievementsMetaKey), &server.log());
}

void store_progress(Player& player, const AchievementProgress& p) {
  player.meta().set_string(kAchievementsMetaKey, write_achievement_progress(p));
}

}  // namespace

void Screens::register_achievement(const std::string& id, AchievementDef def) {
  std::string problem;
  if (id.empty())
    problem = "an achievement needs an id";
  else if (def.trigger && (def.trigger->item.empty() || def.trigger->count < 1))
    problem = "achievement \"" + id + "\": a trigger needs an item and a count of at least 1";
  // A bad definition throws while the registration window is open; later it is logged and dropped,
  // leaving the registry as it was.
  if (!problem.empty()) {
    if (server_.registry().window_open()) throw RegistrationError(problem);
    server_.engine_log(LogLevel::Error, problem);
    return;
  }
  // Registering a known id again replaces its definition but keeps its place in the order.
  // count_craft and show_achievements look ids up with at(), so an id in the order list must have
  // an entry in the map.
  if (!achievements_.count(id)) achievement_order_.push_back(id);
  achievements_[id] = std::move(def);
}

const AchievementDef* Screens::achievement(const std::string& id) const {
  auto it = achievements_.find(id);
  return it == achievements_.end() ? nullptr : &it->second;
}

// Returns true just for a new unlock; an unknown id, a player who is not found or an id already
// held gives false.
bool Screens::unlock_achievement(const std::string& player, const std::string& id) {
  if (!achievements_.count(id)) return false;
  auto p = server_.players().player(player);
  if (!p) return false;
  AchievementProgress progress = progress_of(server_, *p);
  if (!progress.unlocked.insert(id).second) return false;
  // Stored before the hooks run, so a hook that calls has_achievement sees the unlock and one that
  // unlocks the same id again gets false instead of recursing.
  store_progress(*p, progress);
  server_.engine_log(LogLevel::Action, player + " unlocks the achievement " + id);
  run_each(unlocked_hooks_, *p, id);
  return true;
}

bool Screens::has_achievement(const std::string& player, const std::string& id) const {
  auto p = server_.players().player(player);
  return p && progress_of(server_, *p).unlocked.count(id) > 0;
}

void Screens::count_craft(Player& player, const ItemStack& result) {
  if (result.is_empty() || !player.is_valid()) return;
  const Registry& reg = server_.registry();
  // Aliases are resolved here and on the trigger's side, so crafts under an old and a new name of
  // an item share one count.
  const std::string item = reg.resolve_alias(result.get_name());
  // The first pass finds out if some trigger wants this item; other crafts leave the metadata
  // alone.
  bool counted = false;
  for (const auto& id : achievement_order_) {
    const AchievementDef& def = achievements_.at(id);
    if (def.trigger && reg.resolve_alias(def.trigger->item) == item) counted = true;
  }
  if (!counted) return;
  AchievementProgress progress = progress_of(server_, player);
  int& n = progress.crafted[item];
  // Added as double so that the sum cannot overflow int before the cap: 999999990 + 99 becomes
  // 1000000000.
  n = static_cast<int>(std::fmin(1e9, double(n) + result.get_count()));
  // This must come before the unlock loop. unlock_achievement reads the progress from the metadata
  // again and writes it back, so storing this copy afterwards would erase the new unlocks.
  store_progress(player, progress);
  // Unlock hooks may register achievements, which can reallocate the order list, so the loop walks
  // a copy and looks each id up afresh. Ids already held need no test here, as unlock_achievement
  // refuses them.
  for (const auto& id : std::vector<std::string>(achievement_order_)) {
    auto it = achievements_.find(id);
    if (it == achievements_.end() || !it->second.trigger) continue;
    const AchievementTrigger& t = *it->second.trigger;
    if (reg.resolve_alias(t.item) == item && n >= t.count) unlock_achievement(player.name(), id);
  }
}

// Both names must belong to players the server finds; the viewer may look at someone else's
// progress.
bool Screens::show_achievements(const std::string& viewer, const std::string& player) {
  auto target = server_.players().player(player);
  if (!target || !server_.players().player(viewer)) return false;
  AchievementProgress progress = progress_of(server_, *target);
  std::vector<std::string> rows;
  for (const auto& id : achievement_order_) {
    const AchievementDef& def = achievements_.at(id);
    bool held = progress.unlocked.count(id) > 0;
    std::string row = std::string(held ? "[x] " : "[ ] ") + def.title;
    if (!def.description.empty()) row += ": " + def.description;
    // Rows not yet held show the craft count, capped at the goal: 3 crafted of 10 reads (3/10),
    // and 12 of 10 would read (10/10).
    if (!held && def.trigger) {
      auto it = progress.crafted.find(server_.registry().resolve_alias(def.trigger->item));
      int n = it == progress.crafted.end() ? 0 : it->second;
      row += " (" + std::to_string(std::min(n, def.trigger->count)) + "/" +
             std::to_string(def.trigger->count) + ")";
    }
    rows.push_back(row);
  }
  FormBuilder form;
  form.size(10, 9)
      .label(0.5, 0.5, "Achievements of " + player)
      .textlist(0.5, 1, 9, 6.8, "achievements", rows, 0, false)
      .exitbutton(4, 8, 2, 0.8, "close", "Close");
  return show_form(viewer, "engine:achievements", form.text());
}

}  // namespace engine
