// The skin package `vkr_skins`: the numbered skins found among the package's pictures,
// each player's skin (kept in player metadata), the skin screen, the chat command
// `setskin`, the inventory button and the callbacks told of every skin change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/text.h"
#include "engine/server/commands.h"
#include "survival/PLAYER/vkr_skins/vkr_skins_fields.h"

namespace engine {
class Player;
}  // namespace engine

namespace survival {

class Game;

// The fields of a skin's meta file; only `name` is shown anywhere.
struct SkinMeta {
  std::string name, author;
};

class VkrSkins {
 public:
  using OnSetSkin = std::function<void(engine::Player&, const std::string& skin)>;

  static constexpr const char* kSkinIdKey = "vkr_skins:skin_id";
  static constexpr const char* kFormName = "vkr_skins:skin_select";
  static constexpr const char* kButton = vkr_skins::kButton;
  static constexpr const char* kTextList = "skins_set";
  // With more skins than this (besides the default) the button opens the skin screen.
  static constexpr int kMaxCycled = 6;

  explicit VkrSkins(Game& game);

  std::vector<std::string> list;             // skin id -> texture base name, ids 0 ... skin_count
  std::map<std::string, SkinMeta> meta;      // texture base name -> meta fields
  std::map<int64_t, bool> has_preview;       // skin id -> whether its preview picture exists
  int64_t skin_count = 0;                    // skins besides id 0
  std::map<std::string, std::string> skins;  // player name -> texture base name
  std::map<std::string, std::string> previews;  // player name -> preview base name
  std::vector<OnSetSkin> registered_on_set_skins;
  std::filesystem::path modpath;

  // Reads the skin list from the package's `textures` folder and the meta files.
  void read_skin_list();

  // The texture and preview base names of an id (within 0 ... skin_count).
  std::string texture_name(int64_t id) const;
  std::string preview_name(int64_t id) const;
  // The shown name of a skin ("" without one).
  std::string skin_name(int64_t id) const;

  // False (nothing changes) for a missing player or an id outside 0 ... skin_count.
  bool set_player_skin(engine::Player* player, int64_t skin_id);
  // The stored id (0 when it is no number) plus 1, wrapping past skin_count to 0.
  void cycle_skin(engine::Player& player);
  // Hands the recorded skin and preview to the player model.
  void update_player_skin(engine::Player& player);
  // Shows the skin screen; false for a player that is not online.
  bool show_formspec(const std::string& player_name);
  std::string formspec(const std::string& player_name) const;
  void register_on_set_skin(OnSetSkin fn) { registered_on_set_skins.push_back(std::move(fn)); }

  // Hooks installed by the loader.
  void on_join(engine::Player& player);
  void on_form_submit(engine::Player& player, const std::string& form_name,
                      const engine::Fields& fields);
  engine::CommandResult setskin(const std::string& caller, const std::string& param);

  Game& game() const { return game_; }

 private:
  // The current skin id of a player: the stored id, when it reads as a whole number.
  std::optional<int64_t> stored_id(const engine::Player& player) const;

  Game& game_;
  engine::Translator tr_;
};

// The player name and skin number of a `setskin` parameter: the first word that a space
// and a run of digits follow, else the first run of digits alone (no player: the caller).
// Absent when the parameter holds no digits. A number too large to hold reads as the
// largest one, which no skin has.
struct SetskinArgs {
  std::optional<std::string> player;
  int64_t skin_id = 0;
};
std::optional<SetskinArgs> parse_setskin_param(const std::string& param);

// Creates `game.vkr_skins`: the skin list, the skin lookup of the armor records, the join
// hook (after those of the hand list, the armor and the inventory screens), the form hook
// and the chat command.
void load_vkr_skins(Game& game);

}  // namespace survival
