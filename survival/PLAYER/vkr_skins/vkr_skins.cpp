// The skin package's loader: the skin list, the armor's skin lookup and the player hooks.
#include <memory>

#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/game.h"

namespace survival {

// Loading creates the game's one VkrSkins, fills its skin list, then installs the armor lookup,
// the join and form hooks and the chat command. These callbacks all hold a reference to that
// object, so it must outlive them and game.vkr_skins must not be reset or replaced while they are
// installed.
VkrSkins::VkrSkins(Game& game) : game_(game), tr_(game.server().translator("vkr_skins")) {}

void load_vkr_skins(Game& game) {
  engine::Server& s = game.server();
  game.vkr_skins = std::make_unique<VkrSkins>(game);
  VkrSkins& skins = *game.vkr_skins;
  // An unknown package path becomes an empty path. It has to be set before read_skin_list, which
  // looks for the textures under it.
  skins.modpath = s.package_path("vkr_skins").value_or(std::filesystem::path());
  skins.read_skin_list();

  // The armor records take the player's skin from here.
  if (game.armor)
    game.armor->skin_lookup = [&skins](const std::string& name) -> std::optional<std::string> {
      // Uses find because operator[] would add an empty skin for each unknown name; nullopt tells
      // the armor that none is recorded.
      auto it = skins.skins.find(name);
      if (it == skins.skins.end()) return std::nullopt;
      return it->second;
    };

  engine::Hooks& hooks = s.hooks();
  hooks.join.push_back([&skins](engine::Player& p, std::optional<double>) { skins.on_join(p); });
  hooks.form_submit.push_back(
      [&skins](engine::Player& p, const std::string& form, const engine::Fields& fields) {
        skins.on_form_submit(p, form, fields);
      });

  const engine::Translator tr = s.translator("vkr_skins");
  engine::ChatCommand setskin;
  setskin.params = tr("[<player>] [<skin number>]");
  setskin.description = tr("Select player skin of yourself or another player");
  setskin.func = [&skins](const std::string& caller, const std::string& param) {
    return skins.setskin(caller, param);
  };
  s.commands().register_chat_command("setskin", std::move(setskin));
}

}  // namespace survival
