// Test helpers of the skin package: a world with the whole game whose skin package reads
// its pictures from a generated folder (a chosen number of skins, some without preview,
// optional meta files), and readers of a player's skin state.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/forms/form.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/testing/fixtures.h"
#include "engine/testing/player_fixtures.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/game.h"

namespace survival::skins_test {

// The package folder as shipped.
inline std::filesystem::path shipped_folder() {
  return Game::default_root() / "PLAYER" / "vkr_skins";
}

struct SkinFolder {
  int skins = 7;                    // numbered skins besides the default
  std::set<int> without_preview;    // numbers whose preview picture is left out
  std::map<int, std::string> meta;  // number -> meta file text (none written otherwise)
  bool shipped = false;             // use the shipped folder instead
};

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Pictures copied from the shipped ones, so every generated file is a real picture.
inline std::string shipped_picture(const std::string& file) {
  std::ifstream in(shipped_folder() / "textures" / file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void make_folder(const std::filesystem::path& root, const SkinFolder& spec) {
  const std::string skin = shipped_picture("vkr_skins_character_1.png");
  const std::string preview = shipped_picture("vkr_skins_player_1.png");
  for (int n = 1; n <= spec.skins; ++n) {
    write_file(root / "textures" / ("vkr_skins_character_" + std::to_string(n) + ".png"), skin);
    if (!spec.without_preview.count(n))
      write_file(root / "textures" / ("vkr_skins_player_" + std::to_string(n) + ".png"), preview);
  }
  std::filesystem::create_directories(root / "meta");
  for (const auto& [n, text] : spec.meta)
    write_file(root / "meta" /
                   (n == 0 ? "vkr_skins_character.txt"
                           : "vkr_skins_character_" + std::to_string(n) + ".txt"),
               text);
}

class SkinWorld {
 public:
  explicit SkinWorld(SkinFolder spec = {}, std::map<std::string, std::string> settings = {}) {
    if (!spec.shipped) make_folder(folder_.path(), spec);
    engine::testing::TestWorldOptions o;
    o.packages = game_.packages();
    for (engine::PackageSpec& p : o.packages)
      if (p.name == "vkr_skins" && !spec.shipped) p.folder = folder_.path();
    o.settings = std::move(settings);
    o.game = "survival";
    world_ = std::make_unique<engine::testing::TestWorld>(std::move(o));
  }

  Game& game() { return game_; }
  VkrSkins& skins() { return *game_.vkr_skins; }
  engine::Server& server() { return world_->server(); }
  engine::testing::TestWorld& world() { return *world_; }
  bool ok() const { return world_->ok(); }
  engine::Player& join(const std::string& name = "ana") {
    return engine::testing::join_at(*world_, name, {0, 1.5, 0});
  }

 private:
  engine::testing::TempFolder folder_;
  Game game_;
  std::unique_ptr<engine::testing::TestWorld> world_;
};

inline std::string stored_id(const engine::Player& p) {
  return p.meta().get_string(VkrSkins::kSkinIdKey);
}
inline std::string hand_of(const engine::Player& p) {
  return p.inventory().get_stack("hand", 0).get_name();
}

// The parsed elements of the player's open form.
inline std::vector<engine::FormElement> open_form_elements(engine::Server& s,
                                                           const std::string& name) {
  return engine::parse_form(engine::testing::form_text_of(s, name));
}

inline std::optional<engine::FormElement> first_of_kind(
    const std::vector<engine::FormElement>& elements, const std::string& kind) {
  for (const engine::FormElement& e : elements)
    if (e.kind == kind) return e;
  return std::nullopt;
}

}  // namespace survival::skins_test
