// The skin list: the numbered skin pictures of the package's `textures` folder, their
// previews, and the name and author fields of each skin's meta file.
#include <string>

#include "engine/core/log.h"
#include "engine/core/table_text.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/game.h"

namespace survival {

namespace {

// Builds the list of skins by probing the textures folder for pictures numbered from 1 until a
// number is missing, then reads one meta file for each entry. An id is the index into `list`, with
// the default skin at 0, and the texture name found there is the key into `meta`. The name
// functions turn an id into file names without extension.
constexpr const char* kDefaultTexture = "character";
constexpr const char* kDefaultPreview = "player";
constexpr const char* kTexturePrefix = "vkr_skins_character_";
constexpr const char* kPreviewPrefix = "vkr_skins_player_";
constexpr const char* kDummyPreview = "vkr_skins_player_dummy";

// A meta file holds the inside of a table: "name = "...", author = "..."".
SkinMeta read_meta(engine::Server& s, const std::filesystem::path& file) {
  SkinMeta meta;
  const std::optional<std::string> text = s.storage().read_file(file);
  if (!text) return meta;
  // The text is wrapped into a table expression, so `name = "Ann"` is read as `return {name =
  // "Ann"}`. Text that does not parse leaves both fields empty, and the skin stays in the list.
  const std::optional<engine::Value> table =
      engine::deserialize("return {" + *text + "}", &s.log());
  if (!table) return meta;
  meta.name = table->get("name").as_string();
  meta.author = table->get("author").as_string();
  return meta;
}

std::string meta_file_name(int64_t id) {
  return id == 0 ? std::string("vkr_skins_character.txt")
                 : kTexturePrefix + std::to_string(id) + ".txt";
}

}  // namespace

std::string VkrSkins::texture_name(int64_t id) const {
  return id == 0 ? std::string(kDefaultTexture) : kTexturePrefix + std::to_string(id);
}

// An id with no entry in `has_preview` gets the dummy picture, just like one whose preview file is
// missing.
std::string VkrSkins::preview_name(int64_t id) const {
  if (id == 0) return kDefaultPreview;
  auto it = has_preview.find(id);
  return it != has_preview.end() && it->second ? kPreviewPrefix + std::to_string(id)
                                               : std::string(kDummyPreview);
}

std::string VkrSkins::skin_name(int64_t id) const {
  // Ids outside the list give an empty name; the skin screen passes -1 when no row matches.
  if (id < 0 || id >= static_cast<int64_t>(list.size())) return "";
  auto it = meta.find(list[static_cast<size_t>(id)]);
  return it == meta.end() ? "" : it->second.name;
}

void VkrSkins::read_skin_list() {
  engine::Server& s = game_.server();
  const std::filesystem::path textures = modpath / "textures";
  list = {kDefaultTexture};
  has_preview = {{0, true}};
  // Stops at the first gap, which keeps index and id equal: with pictures 1, 2 and 4, the list
  // ends at 2.
  for (int64_t n = 1;; ++n) {
    const std::string number = std::to_string(n);
    if (!s.storage().file_exists(textures / (kTexturePrefix + number + ".png"))) break;
    list.push_back(kTexturePrefix + number);
    const bool preview = s.storage().file_exists(textures / (kPreviewPrefix + number + ".png"));
    if (!preview)
      s.log().warning("[vkr_skins] Missing preview for skin #" + number +
                      ", using the dummy preview");
    has_preview[n] = preview;
  }
  // The default skin is not counted, so this is also the highest valid id.
  skin_count = static_cast<int64_t>(list.size()) - 1;
  for (int64_t id = 0; id <= skin_count; ++id)
    meta[list[static_cast<size_t>(id)]] = read_meta(s, modpath / "meta" / meta_file_name(id));
  s.log().action("[vkr_skins] Mod initialized with " + std::to_string(skin_count) +
                 " custom skin(s)");
}

}  // namespace survival
