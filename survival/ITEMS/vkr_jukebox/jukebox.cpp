// What the jukebox does: a disc put in plays to the player who put it in, a disc taken out
// or dug out stops that player's track, and the "Now playing" line goes 5 s after its last
// change.
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/ITEMS/vkr_jukebox/vkr_jukebox.h"
#include "survival/game.h"

namespace survival {

namespace {

// Links the disc lying in a jukebox's inventory with the sound and screen line of a player.
// right_click either throws out the held disc and calls stop_music, or stores a new one after
// play_record, which ends in now_playing. The block keeps the disc but not who started it, so the
// track that stops is that of the player who clicks or digs. The three maps, keyed by player name,
// carry the state between calls, and a deferred timer checks them again before it removes the
// line.
constexpr const char* kList = "main";

// The disc of a stack: its number, or 0 for any other item.
int disc_of(const engine::Registry& reg, const engine::ItemStack& stack) {
  // The rating doubles as the disc number, since each disc is registered with its own number as
  // its "music_record" rating: disc 3 gives 3.
  return stack.is_empty() ? 0 : reg.group_rating(stack.get_name(), "music_record");
}

// Spawns the disc turned by a quarter circle; if no object comes back, the turn is skipped.
void throw_disc(engine::Server& s, engine::v3f at, const engine::ItemStack& disc) {
  if (engine::ObjectRef o = s.entities().spawn_item(at, disc)) o->set_yaw(std::numbers::pi / 2);
}

}  // namespace

std::string vkr_jukebox::record_item(int n) { return "vkr_jukebox:record_" + std::to_string(n); }
std::string vkr_jukebox::track_sound(int n) { return "vkr_jukebox_track_" + std::to_string(n); }

// Does nothing for a player without entries, so it can be called at any time. The change count is
// kept: were it reset, a timer still pending from an earlier disc could match a later line.
void VkrJukebox::stop_music(engine::Player& player) {
  engine::Server& s = game_.server();
  const std::string name = player.name();
  if (auto it = active_tracks.find(name); it != active_tracks.end()) {
    s.screens().stop_sound(it->second);
    active_tracks.erase(it);
  }
  if (auto it = active_huds.find(name); it != active_huds.end()) {
    s.screens().hud_delete(player, it->second);
    active_huds.erase(it);
  }
}

void VkrJukebox::play_record(int n, engine::Player& player) {
  engine::Server& s = game_.server();
  const std::string name = player.name();
  // The old track is stopped here rather than through stop_music, so that a line still on screen
  // stays and now_playing can change its text in place.
  if (auto it = active_tracks.find(name); it != active_tracks.end()) {
    s.screens().stop_sound(it->second);
    active_tracks.erase(it);
  }
  engine::SoundParams to;
  to.to = name;
  // A handle is stored only if the sound started; the line is shown either way.
  if (std::optional<int> handle =
          s.screens().play_sound(engine::SoundSpec{vkr_jukebox::track_sound(n), 1.0, 1.0}, to))
    active_tracks[name] = *handle;
  now_playing(player, n);
}

void VkrJukebox::now_playing(engine::Player& player, int n) {
  // Numbers outside the table show no line. Disc 1 is row 0, so with eight rows n = 8 reads index
  // 7 and n = 9 stops here.
  if (n < 1 || n > static_cast<int>(recorddata().size())) return;
  engine::Server& s = game_.server();
  const RecordRow& row = recorddata()[static_cast<size_t>(n - 1)];
  const std::string name = player.name();
  const std::string text =
      s.translator("vkr_jukebox")("Now playing: @1—@2", {row.author, row.title});
  // A first change creates the entry at 0 and raises it to 1.
  const int sequence = ++hud_sequence_numbers[name];
  std::optional<int> id;
  if (auto it = active_huds.find(name);
      it != active_huds.end() &&
      s.screens().hud_set(player, it->second, "text", engine::Value(text)))
    id = it->second;
  // Reached without an id when the player has no line or the old element could not be changed; a
  // new element then replaces the entry.
  if (!id) {
    engine::HudElement e;
    e.kind = "text";
    e.position = {0.5, 0.8};
    e.offset = {0, 0};
    e.size = {100, 100};
    e.number = 0x55FFFF;
    e.text = text;
    id = s.screens().hud_new(player, e);
    if (!id) return;
    active_huds[name] = *id;
  }
  // Only the latest change takes the line away: an earlier timer finds a newer number.
  s.scheduler().defer(kNowPlayingTime, [this, &s, name, id = *id, sequence] {
    // The player is looked up again by name, because a pointer kept for 5 s could outlive a player
    // who has left.
    engine::Player* p = s.players().player(name);
    if (!p) return;
    auto it = active_huds.find(name);
    // The line may be gone by now through stop_music, or a new element may have taken its place.
    if (it == active_huds.end() || it->second != id) return;
    // With discs put in at 0 s and 3 s, the timer at 5 s holds 1 but finds 2 and leaves the line;
    // the one at 8 s holds 2 and removes it.
    if (hud_sequence_numbers[name] != sequence) return;
    s.screens().hud_delete(*p, id);
    active_huds.erase(it);
  });
}

// Returns the stack the player is left holding. Protection is checked here because the inventory
// guards of the block are not consulted on this path.
std::optional<engine::ItemStack> VkrJukebox::right_click(engine::v3i pos,
                                                         const engine::ObjectRef& clicker,
                                                         engine::ItemStack stack) {
  engine::Server& s = game_.server();
  engine::Player* player = engine::player_of(clicker);
  if (!player) return stack;
  if (s.interact().is_protected(pos, player->name())) {
    s.interact().record_protection_violation(pos, player->name());
    return stack;
  }
  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) return stack;
  engine::Inventory& inv = meta->inventory();
  // A jukebox whose list has no slot gets one here, so that the disc has somewhere to go.
  if (inv.get_size(kList) < 1) inv.set_size(kList, 1);
  const engine::ItemStack held = inv.get_stack(kList, 0);
  if (!held.is_empty()) {
    // A full jukebox gives its disc back; the new one stays in hand.
    throw_disc(s, engine::v3f(pos + engine::v3i{0, 1, 0}), held);
    inv.set_stack(kList, 0, engine::ItemStack());
    stop_music(*player);
    return stack;
  }
  const int n = disc_of(s.registry(), stack);
  // Anything that is not a disc goes back to the hand untouched.
  if (n == 0) return stack;
  play_record(n, *player);
  inv.set_stack(kList, 0, stack.take(1));
  return stack;
}

void VkrJukebox::after_dig(engine::v3i pos, const engine::Value& old_meta,
                           const engine::ObjectRef& digger) {
  engine::Server& s = game_.server();
  const engine::Value stacks = old_meta.get(std::string("inventory")).get(std::string(kList));
  bool had_disc = false;
  for (const engine::Value& text : stacks.list_items()) {
    if (!text.is_string() || text.as_string().empty()) continue;
    const engine::ItemStack disc = s.registry().make_stack(text.as_string());
    if (disc.is_empty()) continue;
    had_disc = true;
    const double dx = static_cast<double>(s.random().next_int(0, 10)) / 10 - 0.5;
    const double dz = static_cast<double>(s.random().next_int(0, 10)) / 10 - 0.5;
    throw_disc(s, engine::v3f(pos) + engine::v3f{dx, 0, dz}, disc);
  }
  // Digging an empty jukebox leaves the digger's music playing.
  if (engine::Player* player = engine::player_of(digger); player && had_disc) stop_music(*player);
}

// Drops the records without touching sound or screen, unlike stop_music. A pending timer then
// finds no line entry and ends.
void VkrJukebox::forget(const std::string& name) {
  active_tracks.erase(name);
  active_huds.erase(name);
  hud_sequence_numbers.erase(name);
}

}  // namespace survival
