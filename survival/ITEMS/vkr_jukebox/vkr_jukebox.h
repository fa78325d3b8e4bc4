// The jukebox and the eight music discs: a disc put into a jukebox plays its track to the
// player who put it in, with a "Now playing" line on that player's screen for 5 s.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>

#include "engine/core/defs.h"
#include "engine/core/geometry.h"
#include "engine/core/item_stack.h"
#include "engine/core/value.h"

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

namespace vkr_jukebox {
inline constexpr const char* kJukebox = "vkr_jukebox:jukebox";
// Disc n (1 to 8): "vkr_jukebox:record_" and n.
std::string record_item(int n);
// Its track: "vkr_jukebox_track_" and n.
std::string track_sound(int n);
}  // namespace vkr_jukebox

// One row of the track table; the row number is the disc's number.
struct RecordRow {
  const char* title;
  const char* author;
  const char* id;  // names the disc's picture
};

class VkrJukebox {
 public:
  // How long the "Now playing" line stays after it was last set.
  static constexpr double kNowPlayingTime = 5;

  explicit VkrJukebox(Game& game) : game_(game) {}

  // `recorddata`: the eight rows, disc 1 first.
  static std::span<const RecordRow> recorddata();

  // Per player name: the handle of the track the player hears, the id of the player's
  // "Now playing" element while it is shown, and the count of the line's changes.
  std::map<std::string, int> active_tracks;
  std::map<std::string, int> active_huds;
  std::map<std::string, int> hud_sequence_numbers;

  // Stops the player's track and plays disc n to that player alone, with the line.
  void play_record(int n, engine::Player& player);
  void now_playing(engine::Player& player, int n);
  // Stops the player's track and takes the line away.
  void stop_music(engine::Player& player);
  // The handlers of the jukebox block.
  std::optional<engine::ItemStack> right_click(engine::v3i pos, const engine::ObjectRef& clicker,
                                               engine::ItemStack stack);
  void after_dig(engine::v3i pos, const engine::Value& old_meta, const engine::ObjectRef& digger);
  // The leave hook: the player's entries are forgotten.
  void forget(const std::string& name);

 private:
  Game& game_;
};

// Creates `game.vkr_jukebox` and registers the discs, the jukebox, their recipes and the
// leave hook.
void load_vkr_jukebox(Game& game);

}  // namespace survival
