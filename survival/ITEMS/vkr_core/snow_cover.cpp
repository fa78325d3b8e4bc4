// Snow-covered ground: registering the snowed form of a ground block, and the handlers
// that swap ground between its clear and snowed forms as snow covers come and go.
#include <memory>
#include <utility>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/ground_cover.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr engine::v3i kUp{0, 1, 0};

// The name a definition field holds, "" when it holds none.
std::string name_field(const engine::Registry& reg, const std::string& block,
                       const engine::CustomField<std::string>& field) {
  const engine::NodeDef* def = reg.block(block);
  if (!def) return "";
  return field.get(*def);
}

// Swapping keeps the state byte, the metadata and the light; no handler runs.
void swap_to(engine::Map& map, engine::v3i pos, const engine::Node& node, const std::string& name) {
  if (name.empty() || name == node.name) return;
  engine::Node swapped = node;
  swapped.name = name;
  map.swap_block(pos, swapped);
}

// The snowed form opens the clear form's help entry (category `nodes` on both sides), only
// with the help package in the game.
void alias_help_entry(Game& game, const std::string& entry, const std::string& alias) {
  if (game.doc) game.doc->add_entry_alias("nodes", entry, "nodes", alias);
}

}  // namespace

void register_snowed_node(Game& game, const std::string& snowed, const std::string& clear,
                          std::optional<std::vector<std::string>> tiles,
                          std::optional<engine::Sounds> sounds) {
  engine::Registry& reg = game.server().registry();
  const std::shared_ptr<engine::NodeDef> copy =
      std::dynamic_pointer_cast<engine::NodeDef>(reg.copy_definition(clear));
  if (!copy)
    throw engine::RegistrationError("register_snowed_node: the clear form " + clear +
                                    " is not a registered block");
  engine::NodeDef def = *copy;
  const bool had_description = !def.description.empty();

  def.name = snowed;
  def.description.clear();
  def.short_description.clear();
  doc_items::kLongdesc.erase(def);
  doc_items::kUsagehelp.erase(def);
  doc_items::kCreateEntry.set(def, false);
  def.groups["not_in_creative_inventory"] = 1;
  if (def.group("grass_block") == 1) {
    def.groups.erase("grass_block_no_snow");
    def.groups["grass_block_snow"] = 1;
  }
  def.groups.erase("enderman_takable");
  def.groups.erase("spreading_dirt_type");
  vkr_core::kSnowless.set(def, clear);
  // The side tile is drawn without vertical tiling.
  def.tiles = tiles ? std::move(*tiles)
                    : std::vector<std::string>{"default_snow.png", "default_dirt.png",
                                               "vkr_core_grass_side_snowed.png"};
  def.sounds = sounds ? std::move(*sounds)
                      : VkrSounds::node_sound_dirt_defaults(
                            {{"footstep", {"pedology_snow_soft_footstep", 0.5}}});
  reg.register_block(std::move(def));
  if (had_description) alias_help_entry(game, clear, snowed);
}

void clear_snow_dirt(Game& game, engine::v3i pos, const engine::Node& node) {
  engine::Server& s = game.server();
  swap_to(s.map(), pos, node, name_field(s.registry(), node.name, vkr_core::kSnowless));
}

void on_snowable_construct(Game& game, engine::v3i pos) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  if (s.registry().group_rating(map.get_block(pos + kUp).name, "snow_cover") != 1) return;
  const engine::Node node = map.get_block(pos);
  swap_to(map, pos, node, name_field(s.registry(), node.name, vkr_core::kSnowed));
}

void on_snow_construct(Game& game, engine::v3i pos) {
  engine::Server& s = game.server();
  const engine::v3i below = pos - kUp;
  const engine::Node node = s.map().get_block(below);
  swap_to(s.map(), below, node, name_field(s.registry(), node.name, vkr_core::kSnowed));
}

void after_snow_destruct(Game& game, engine::v3i pos) {
  engine::Server& s = game.server();
  if (s.registry().group_rating(s.map().get_block(pos).name, "snow_cover") == 1) return;
  const engine::v3i below = pos - kUp;
  clear_snow_dirt(game, below, s.map().get_block(below));
}

}  // namespace survival
