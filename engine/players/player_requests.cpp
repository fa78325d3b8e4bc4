// The players' own requests: controls, look, hotbar slot, chat and respawn, each checked
// as untrusted input.
#include <cmath>

#include "engine/core/pos_text.h"
#include "engine/core/text.h"
#include "engine/players/hook_run.h"
#include "engine/players/players.h"
#include "engine/players/refusal.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"

namespace engine {

namespace {

// Read afresh by chat_message_max_size() on each call; the default below also replaces a
// configured value under 1.
constexpr const char* kChatMaxSizeKey = "chat_message_max_size";
constexpr int64_t kChatMaxSizeDefault = 500;

// The breath a respawned player starts with, the same 11 that a fresh PlayerRecord holds.
constexpr double kMaxBreath = 11;

}  // namespace

// Only stores the controls; the movement happens later, in the players' step. A dead player's
// controls are refused, so the ones held before stay in place.
bool Players::set_controls(Player& player, const Controls& controls) {
  if (!player.is_valid()) return refuse(server_, player, "set_controls", "not connected");
  if (player.is_dead()) return refuse(server_, player, "set_controls", "dead");
  player.set_controls(controls);
  return true;
}

// Both angles are checked before either is set, so a refused look changes nothing. NaN and
// infinity must stop here, since they would spread into whatever is computed from the yaw.
bool Players::set_look(Player& player, double yaw, double pitch) {
  if (!player.is_valid()) return refuse(server_, player, "set_look", "not connected");
  if (player.is_dead()) return refuse(server_, player, "set_look", "dead");
  if (!std::isfinite(yaw) || !std::isfinite(pitch))
    return refuse(server_, player, "set_look", "not a direction");
  player.set_yaw(yaw);
  player.set_pitch(pitch);
  return true;
}

// Valid slots run from 0 to hotbar_size() - 1: with a hotbar of 8, slot 7 is accepted and 8 is
// refused.
bool Players::select_slot(Player& player, int index) {
  if (!player.is_valid()) return refuse(server_, player, "select_slot", "not connected");
  if (player.is_dead()) return refuse(server_, player, "select_slot", "dead");
  if (index < 0 || index >= player.hotbar_size())
    return refuse(server_, player, "select_slot", "slot out of range");
  player.set_wield_index(index);
  return true;
}

size_t Players::chat_message_max_size() const {
  const int64_t n = server_.settings().get_int(kChatMaxSizeKey, kChatMaxSizeDefault);
  // The test comes before the cast because a negative setting would turn into a huge size_t and
  // lift the limit.
  return static_cast<size_t>(n >= 1 ? n : kChatMaxSizeDefault);
}

// Returns the refusal text, or nothing when the text fits. With a limit of 500, a text of 300
// two-byte characters has 600 bytes but passes on its character count.
std::optional<std::string> Players::chat_length_refusal(std::string_view text) const {
  const size_t limit = chat_message_max_size();
  // Only a text long enough in bytes can be too long in characters.
  if (text.size() <= limit || text_length(text) <= limit) return std::nullopt;
  return "Message too long: the limit is " + std::to_string(limit) + " characters.";
}

// Cleaning comes first, so the empty check, the length limit and the test for a slash all judge
// the text that is really passed on.
bool Players::chat(Player& player, const std::string& raw) {
  if (!player.is_valid()) return refuse(server_, player, "chat", "not connected");
  // Control bytes could drive the terminals that show chat and the log (escape injection).
  const std::string text = clean_player_text(raw);
  if (text.empty()) return refuse(server_, player, "chat", "empty line");
  if (std::optional<std::string> why = chat_length_refusal(text))
    return refuse(server_, player, "chat", *why);
  // Commands branch off before the shout check, so a player without that privilege can still use
  // them. The result is true whatever the command itself does.
  if (text[0] == '/') {
    server_.commands().dispatch(player.name(), text);
    return true;
  }
  if (!server_.commands().has_priv(player.name(), "shout"))
    return refuse(server_, player, "chat", "missing privilege shout");
  // Line breaks are spaces now: a client's line cannot fake further lines of other players.
  const std::string line = "<" + player.name() + "> " + text;
  server_.engine_log(LogLevel::Action, "CHAT: " + line);
  server_.screens().broadcast_chat(line);
  return true;
}

bool Players::respawn(Player& player) {
  if (!player.is_valid()) return refuse(server_, player, "respawn", "not connected");
  if (!player.is_dead()) return refuse(server_, player, "respawn", "not dead");
  // A hook may remove the player; this reference keeps the object alive for the is_valid() check
  // that follows each hook.
  std::shared_ptr<Object> keep = player.weak_from_this().lock();
  HpReason reason;
  reason.type = "respawn";
  // Health and breath are restored before the hooks run, so they are handed a player who is
  // already alive.
  player.set_health(player.get_properties().max_health, reason);
  player.set_breath(kMaxBreath);
  bool placed = false;
  const auto& hooks = server_.hooks().respawn;
  // Hooks added during the run wait for the next respawn, since n is fixed at the start, and the
  // second bound covers a list that shrinks. Each hook is copied because a change to the list
  // could move or destroy the one running.
  for (size_t i = 0, n = hooks.size(); i < n && i < hooks.size(); ++i) {
    auto hook = hooks[i];
    if (hook && hook(player)) placed = true;
    if (!player.is_valid()) return true;
  }
  // A hook that returns true has chosen the position. The remaining hooks still run after it, and
  // the spawn position is used only if none returned true.
  if (!placed) player.set_pos(spawn_position());
  const v3f at = player.get_pos();
  server_.engine_log(LogLevel::Action,
                     player.name() + " respawns at " + pos_to_text({at.x, at.y, at.z}));
  return true;
}

}  // namespace engine
