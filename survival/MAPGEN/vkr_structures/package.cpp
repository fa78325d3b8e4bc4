// The package's load step and its registry: the library's generator from the world seed,
// the schematics folder, the structure registry, get_struct and /spawnstruct.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/MAPGEN/vkr_structures/vkr_structures.h"
#include "survival/game.h"

namespace survival {

namespace {

// Serves as the package folder's key, the translator's name and the label in the load log.
constexpr const char* kPackage = "vkr_structures";

// Without a known package path the result is relative, so it depends on the process's working
// directory.
std::filesystem::path schematics_folder_of(engine::Server& s) {
  const std::optional<std::filesystem::path> folder = s.package_path(kPackage);
  return folder ? *folder / "schematics" : std::filesystem::path("schematics");
}

}  // namespace

// The library has a generator of its own, so draws made elsewhere from the general one do not
// change loot or bricks for a given world seed.
VkrStructures::VkrStructures(Game& game)
    // The world seed as the generator keeps it, taken as a signed number.
    : library_random(static_cast<int64_t>(game.server().world_seed())),
      schematics_folder(schematics_folder_of(game.server())),
      game_(game) {}

// Returns the file's raw bytes, or nothing after logging the path it refused or failed to open.
std::optional<std::string> VkrStructures::get_struct(const std::string& file) const {
  const std::filesystem::path path = schematics_folder / file;
  // Only plain file names of the folder: a name that climbs out of it or names another
  // folder opens nothing.
  const std::filesystem::path name(file);
  // For "a/b" the filename is "b", which differs from the whole name. The empty name, "." and ".."
  // equal their own filename, so they need separate tests.
  const bool plain = !file.empty() && name.filename() == name && file != "." && file != "..";
  std::ifstream in;
  if (plain) in.open(path, std::ios::binary);
  // A stream that was never opened is not in a failed state, so the plain check cannot be left to
  // the stream.
  if (!plain || !in) {
    game_.server().log().error("[vkr_structures] Could not open this struct: " + path.string());
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole list of that type; a second call does not add to the first.
void VkrStructures::register_structures(const std::string& type,
                                        std::vector<vkr_structures::StructureEntry> list) {
  registry_[type] = std::move(list);
}

// Hands out a copy, so callers cannot change the registry through it. An unregistered type gives
// an empty list.
std::vector<vkr_structures::StructureEntry> VkrStructures::get_registered_structures(
    const std::string& type) const {
  auto it = registry_.find(type);
  if (it == registry_.end()) return {};
  return it->second;
}

// Sends its own chat message for success and for failure, so the command wrapper has nothing to
// report.
void VkrStructures::spawnstruct(const std::string& caller, const std::string& param) {
  engine::Server& s = game_.server();
  engine::Player* player = s.players().player(caller);
  // A caller who is not an online player has no position to build at.
  if (!player) return;
  const engine::Translator tr = s.translator(kPackage);
  const engine::v3i pos = engine::cell_of(player->get_pos());

  // Must agree with the parameter text in load_vkr_structures. The comparison is exact, so
  // capitals or extra spaces make a style unknown.
  static constexpr const char* kStyles[] = {"desert_temple",   "desert_well",      "igloo",
                                            "village",         "witch_hut",        "boulder",
                                            "ice_spike_small", "ice_spike_large",  "fossil",
                                            "end_exit_portal", "end_portal_shrine"};
  bool known = false;
  for (const char* style : kStyles) known = known || param == style;

  if (!known) {
    s.screens().send_chat(
        caller, param.empty()
                    ? tr("Error: No structure type given. Please use “/spawnstruct <type>”.")
                    : tr("Error: Unknown structure type. Please use “/spawnstruct <type>”."));
    s.screens().send_chat(caller, tr("Use /help spawnstruct to see a list of avaiable types."));
    return;
  }
  // Built directly, with no rotation: the witch hut stands unrotated and "igloo" is the
  // top alone.
  const Placed placed = call_struct(pos, param, "0");
  if (!placed)
    s.screens().send_chat(caller, tr("Error: The structure could not be placed."));
  else if (param == "village")
    s.screens().send_chat(
        caller, tr("Village built. WARNING: Villages are experimental and might have bugs."));
  else
    s.screens().send_chat(caller, tr("Structure placed."));
}

void load_vkr_structures(Game& game) {
  engine::Server& s = game.server();
  // Created first, so that the line logged at the end covers the whole load step.
  const LoadTimer timer(s);
  game.vkr_structures = std::make_unique<VkrStructures>(game);
  VkrStructures& structures = *game.vkr_structures;

  // The hook is set only if vkr_end already exists at this point, so that package has to load
  // earlier.
  if (game.vkr_end)
    game.vkr_end->strongholds = [&game] {
      // Looks the registry up at call time, so strongholds registered after this step are found
      // too. With no package object the list is empty.
      return game.vkr_structures ? game.vkr_structures->get_registered_structures("stronghold")
                                 : std::vector<vkr_structures::StructureEntry>{};
    };

  const engine::Translator tr = s.translator(kPackage);
  engine::ChatCommand command;
  command.params =
      "desert_temple | desert_well | igloo | village | witch_hut | boulder | ice_spike_small | "
      "ice_spike_large | fossil | end_exit_portal | end_portal_shrine";
  command.description = tr("Generate a pre-defined structure near your position.");
  command.privs = {"debug"};
  // Holds a reference to the object owned by game.vkr_structures, which must outlive the command.
  command.func = [&structures](const std::string& caller, const std::string& param) {
    structures.spawnstruct(caller, param);
    return engine::CommandResult{true, ""};
  };
  s.commands().register_chat_command("spawnstruct", std::move(command));

  s.log().action(timer.line(kPackage));
}

}  // namespace survival
