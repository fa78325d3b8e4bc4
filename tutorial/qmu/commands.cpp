// The music commands: the five `qmu_` commands for holders of the privilege `qmu`, and
// `mvolume`, with which every player sets their own volume.
#include "tutorial/qmu/commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/format.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "tutorial/game.h"
#include "tutorial/qmu/qmu.h"

namespace tutorial {

namespace {

using engine::CommandResult;

// Rounds down and counts an absent time as 0: 21.5 gives "21", and after stop_song has emptied
// `time_next` the text is "0".
std::string whole_seconds(std::optional<double> t) {
  return std::to_string(static_cast<long long>(std::floor(t.value_or(0))));
}

CommandResult list_songs(Qmu& q, const std::string& caller) {
  // IDs start at 1, and each song goes out as a chat line of its own; the reply is empty because
  // the list has been sent by then.
  for (int id = 1; id <= static_cast<int>(q.songs.size()); ++id)
    q.game().server().screens().send_chat(caller, q.song_human_readable(id));
  return {true, ""};
}

CommandResult play(Qmu& q, const std::string& caller, const std::string& param) {
  const std::optional<double> n = read_plain_number(param);
  // The order matters: `!n` guards the dereferences, and the range is compared as a double so that
  // the cast to int below meets just values from 1 to the number of songs. "2." passes as 2, while
  // "1.5" fails the floor test. A refused ID leaves the current song and the caller's setting
  // untouched.
  if (!n || *n != std::floor(*n) || *n < 1 || *n > static_cast<double>(q.songs.size()))
    return {false, "Invalid song ID!"};
  const int id = static_cast<int>(*n);
  q.set_play_music(caller, "1");
  q.play_song(id);
  return {true, "Playing: " + q.song_human_readable(id)};
}

CommandResult what(Qmu& q) {
  // `playing` decides which countdown is reported. play_song sets `song_time_left` together with
  // `playing`, so a song of 0:30 that has just started shows 32 seconds, its length and the 2
  // seconds added there.
  if (!q.playing)
    return {true, "Nothing playing, " + whole_seconds(q.time_next) + " sec. left until next song."};
  return {true, "Playing: " + q.song_human_readable(*q.playing) +
                    "\nTime Left: " + whole_seconds(q.song_time_left) + " sec."};
}

CommandResult next(Qmu& q, const std::string& caller, const std::string& param) {
  q.set_play_music(caller, "1");
  // Has to come before both ways of going on. It empties `time_next`, so a wait set earlier would
  // be lost, and it records the song it stops, which next_song then leaves out of its draw.
  q.stop_song();
  // Only a plain number: "nan" or "inf" would keep the next song from ever starting.
  if (const std::optional<double> seconds = read_plain_number(param)) {
    // on_step counts this down. With 0 or a negative number the song starts on the next step
    // rather than inside this command.
    q.time_next = *seconds;
    return {true, "Next song in " + param + " seconds!"};
  }
  q.next_song();
  return {true, "Next song started!"};
}

// Silences one player and leaves `playing` and the countdown alone, so the song goes on for the
// others. Erasing the handle keeps a later stop_song from stopping the same sound twice; a player
// without a handle is left as is.
void stop_own_sound(Qmu& q, const std::string& caller) {
  auto it = q.handles.find(caller);
  if (it == q.handles.end()) return;
  q.game().server().screens().stop_sound(it->second);
  q.handles.erase(it);
}

// Without a parameter it reports the stored volume, otherwise it stores a new one. Text that is no
// plain number is refused before anything is written.
CommandResult mvolume(Qmu& q, const std::string& caller, const std::string& param) {
  if (param.empty()) {
    const double vol = q.volume(caller);
    if (vol > 0) return {true, "Your music volume is set to " + engine::fmt_plain(vol) + "."};
    stop_own_sound(q, caller);
    return {true, "Background music is disabled for you. Use '/mvolume 1' to enable it again."};
  }
  const std::optional<double> typed = read_plain_number(param);
  if (!typed) return {false, "Invalid usage: /mvolume [volume level (0-1)]"};
  // Out-of-range numbers are pulled in, not refused: "5" becomes 1 and "-1" becomes 0. clamp lets
  // -0 through because it compares equal to 0.
  const double vol = std::clamp(*typed, 0.0, 1.0) + 0.0;  // + 0.0 turns -0 into 0
  // The same key that Qmu::volume reads, so the next play_song picks the value up.
  q.storage->set_string("vol_" + caller, engine::fmt_plain(vol));
  // The gain is handed over when a sound starts, so a new positive volume waits for the next song.
  // Volume 0 takes effect at once, through stop_own_sound.
  if (vol > 0)
    return {true, "Music volume set to " + engine::fmt_plain(vol) +
                      ". Change will take effect when the next song starts."};
  stop_own_sound(q, caller);
  return {true, "Disabled background music for you. Use /mvolume to enable it again."};
}

}  // namespace

// Needs `game.qmu` to be set already: the command handlers keep a reference to that object, which
// therefore has to live as long as they can be called.
void register_qmu_commands(Game& game) {
  engine::Commands& c = game.server().commands();
  Qmu& q = *game.qmu;
  c.register_privilege("qmu", {"Allows controlling the background music (the qmu commands)"});
  // Shared by the five `qmu_` commands; `mvolume` passes an empty set instead and is open to
  // everybody.
  const engine::PrivSet qmu{"qmu"};
  c.register_chat_command("qmu_stop",
                          {"", "Stop the song currently playing", qmu,
                           [&q](const std::string& caller, const std::string&) -> CommandResult {
                             // The stored "0" outlasts this song: on_join reads it and stops the
                             // music when the caller joins again.
                             q.set_play_music(caller, "0");
                             q.stop_song();
                             return {true, ""};
                           }});
  c.register_chat_command("qmu_list", {"", "List all available songs and their IDs", qmu,
                                       [&q](const std::string& caller, const std::string&) {
                                         return list_songs(q, caller);
                                       }});
  c.register_chat_command("qmu_play",
                          {"<id>", "Play the songs with the given ID (see ids with /qmu_list)", qmu,
                           [&q](const std::string& caller, const std::string& param) {
                             return play(q, caller, param);
                           }});
  c.register_chat_command("qmu_what",
                          {"", "Display the currently played song.", qmu,
                           [&q](const std::string&, const std::string&) { return what(q); }});
  c.register_chat_command(
      "qmu_next",
      {"[seconds]", "Start the next song, either immediately (no parameters) or after n seconds.",
       qmu, [&q](const std::string& caller, const std::string& param) {
         return next(q, caller, param);
       }});
  c.register_chat_command(
      "mvolume",
      {"[volume level (0-1)]",
       "Set your background music volume. Use /mvolume 0 to turn off background music for "
       "you. Without parameters, show your current setting.",
       {},
       [&q](const std::string& caller, const std::string& param) {
         return mvolume(q, caller, param);
       }});
}

}  // namespace tutorial
