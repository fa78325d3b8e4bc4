// The shared music stream: playing a song to every connected player at their volume,
// stopping it, drawing the next song, the per-step countdown and the music switch.
#include <string>
#include <utility>

#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "tutorial/game.h"
#include "tutorial/qmu/qmu.h"

namespace tutorial {

Qmu::Qmu(Game& game, std::filesystem::path path, std::vector<Song> list)
    : modpath(std::move(path)), songs(std::move(list)), game_(game) {}

// Falls back to 1 without a storage and for text that is no plain number. The upper bound of 1
// rests on mvolume, which clamps before it stores; nothing is clamped here.
double Qmu::volume(const std::string& player) const {
  if (!storage) return 1;
  return read_plain_number(storage->get_string("vol_" + player)).value_or(1);
}

void Qmu::set_play_music(const std::string& player, const char* value) {
  if (engine::Player* p = game_.server().players().player(player))
    p->meta().set_string("play_music", value);
}

void Qmu::play_song(int id) {
  // Comes before the range check, so an ID that is no song still ends the current one.
  if (playing) stop_song();
  if (id < 1 || id > static_cast<int>(songs.size())) return;
  const Song& song = songs[static_cast<size_t>(id - 1)];
  engine::Server& s = game_.server();
  for (const auto& player : s.players().connected_players()) {
    const double vol = volume(player->name());
    // Muted players get no sound and no entry in `handles`.
    if (vol <= 0) continue;
    engine::SoundParams to;
    to.to = player->name();
    // The song's own gain is scaled by the player's volume: 0.5 at volume 0.5 plays at 0.25. A
    // sound that yields no handle is not recorded, so stop_song has nothing to stop for it.
    if (std::optional<int> handle = s.screens().play_sound({song.name, song.gain * vol}, to))
      handles[player->name()] = *handle;
  }
  // Set even when nobody hears the song, so the countdown runs regardless of listeners.
  playing = id;
  song_time_left = song.length + 2;
}

void Qmu::stop_song() {
  for (const auto& [player, handle] : handles) game_.server().screens().stop_sound(handle);
  // Must be copied before `playing` is reset, or next_song could not tell which song to avoid.
  id_last_played = playing;
  playing.reset();
  handles.clear();
  // Cancels a pending start. A caller that wants a pause has to set `time_next` after this call,
  // as on_step does.
  time_next.reset();
}

void Qmu::next_song() {
  const int n = static_cast<int>(songs.size());
  if (n == 0) return;
  engine::Pcg32& random = game_.server().random();
  int id = static_cast<int>(random.next_int(1, n));
  // Draws again until the ID differs from the last one. Without `n > 1` a list of one song would
  // loop forever.
  while (n > 1 && id_last_played && id == *id_last_played)
    id = static_cast<int>(random.next_int(1, n));
  play_song(id);
}

std::string Qmu::song_human_readable(int id) const {
  if (id < 1 || id > static_cast<int>(songs.size())) return "";
  const Song& song = songs[static_cast<size_t>(id - 1)];
  return std::to_string(id) + ": " + song.name + " [" + song.lengthhr + "]";
}

// The music is shared but the setting is personal: the switch starts or stops the song for
// everybody and stores the new choice for this player alone.
void Qmu::switch_music(engine::Player& player) {
  if (playing) {
    stop_song();
    player.meta().set_string("play_music", "0");
  } else {
    next_song();
    player.meta().set_string("play_music", "1");
  }
}

void Qmu::on_step(double dtime) {
  // Each countdown is tested before it is lowered: the song (or the pause) ends on the
  // first step that finds it at 0 or below.
  if (playing) {
    // A 30-second song starts at 32; with steps of 0.125 s, 256 steps bring it to 0 and the 257th
    // ends it. While a song plays `time_next` is not looked at, so a value left in it does no
    // harm.
    if (song_time_left.value_or(0) <= 0) {
      stop_song();
      time_next = pause_between_songs;
    } else {
      *song_time_left -= dtime;
    }
  } else if (time_next) {
    if (*time_next <= 0) {
      next_song();
    } else {
      *time_next -= dtime;
    }
  }
}

// A stored "0" stops the shared music for everybody. Any other value draws a new song, which
// replaces the current one and so also reaches the player who joined; an empty value is first
// stored as "1".
void Qmu::on_join(engine::Player& player) {
  const std::string wanted = player.meta().get_string("play_music");
  if (wanted == "0") {
    stop_song();
    return;
  }
  if (wanted.empty()) player.meta().set_string("play_music", "1");
  next_song();
}

void Qmu::on_form_submit(engine::Player& player, const engine::Fields& fields) {
  if (fields.count("togglemusic")) switch_music(player);
}

}  // namespace tutorial
