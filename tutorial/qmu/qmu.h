// The tutorial's background music `qmu`: the songs of the shipped list played one after
// another in random order with a pause between them, each player's volume and music
// switch, and the music commands.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/defs.h"

namespace engine {
class PackageStorage;
class Player;
}  // namespace engine

namespace tutorial {

class Game;

struct Song {
  std::string name;      // the sound played
  double length = 0;     // seconds: minutes * 60 + seconds
  std::string lengthhr;  // the length as the list writes it, "3:05"
  double gain = 1;
  bool operator==(const Song&) const = default;
};

// The lines of a song list read: the songs in file order and the lines that are neither
// empty, nor a "#" comment, nor a well-formed entry.
struct SongList {
  std::vector<Song> songs;
  std::vector<std::string> misformatted;
};
// A well-formed entry is exactly "<sound> <minutes>:<seconds> <gain>" with white space
// between the three: the sound any non-blank text, minutes digits, seconds and gain digits
// and points that read as numbers.
SongList parse_songs(const std::vector<std::string>& lines);

// A plain decimal number: an optional sign, digits with an optional fraction (blanks
// around allowed). No exponent, hexadecimal, "inf" or "nan", and never a value that is
// not finite.
std::optional<double> read_plain_number(std::string_view text);

class Qmu {
 public:
  Qmu(Game& game, std::filesystem::path modpath, std::vector<Song> songs);

  double pause_between_songs = 7;
  std::filesystem::path modpath;
  std::vector<Song> songs;  // song i is songs[i - 1]
  engine::PackageStorage* storage = nullptr;
  std::map<std::string, int> handles;    // player name -> sound of the current song
  std::optional<int> playing;            // the song playing now
  std::optional<double> song_time_left;  // until the song counts as finished
  std::optional<double> time_next = 10;  // until the next song starts by itself
  std::optional<int> id_last_played;     // the song stopped last

  // Plays song id for every connected player (stopping the current one first); a number
  // that is no song only stops.
  void play_song(int id);
  // Stops the song for everybody; no song starts by itself afterwards.
  void stop_song();
  // Plays a random song other than the one stopped last (when there are two or more).
  void next_song();
  // "2: tune_a [3:05]"; "" for a number that is no song.
  std::string song_human_readable(int id) const;
  // The music switch of the inventory button and the loudspeaker: stops a playing song
  // and switches the player's music off, or starts one and switches it on.
  void switch_music(engine::Player& player);

  // The player's volume, 0 to 1 (1 when not set or not a number).
  double volume(const std::string& player) const;
  // Sets the player's `play_music` when the player is connected.
  void set_play_music(const std::string& player, const char* value);

  // ---- Hooks.
  void on_step(double dtime);
  void on_join(engine::Player& player);
  void on_form_submit(engine::Player& player, const engine::Fields& fields);

  Game& game() const { return game_; }

 private:
  Game& game_;
};

// Reads the song list and, when it holds songs, creates `game.qmu` with its hooks,
// privilege and commands. A package not named `qmu` or a missing list stops the start.
void load_qmu(Game& game);

}  // namespace tutorial
