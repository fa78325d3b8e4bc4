#include "survival/ITEMS/vkrx_core/vkrx_core.h"
#include "survival/HELP/doc/doc.h"

#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr int kRiverRange = 2;
constexpr const char* kRiverTint = "#c02c888c";  // opacity, red, green, blue
constexpr const char* kSourceTexture = "default_river_water_source_animated.png";
constexpr const char* kFlowingTexture = "default_river_water_flowing_animated.png";

// A whole copy of the registered water block, the river water's own fields changed.
engine::NodeDef river_copy(Game& game, const char* water, bool source) {
  engine::Server& s = game.server();
  const engine::NodeDef* base = s.registry().block(water);
  if (!base) throw engine::RegistrationError(std::string("[vkrx_core] river water needs ") + water);
  const engine::Translator tr = s.translator("vkrx_core");
  engine::NodeDef def = *base;
  def.custom = base->custom.deep_copy();
  def.name = source ? kRiverWaterSource : kRiverWaterFlowing;
  def.description = tr(source ? "River Water Source" : "Flowing River Water");
  def.liquid.source = kRiverWaterSource;
  def.liquid.flowing = kRiverWaterFlowing;
  def.liquid.range = kRiverRange;
  def.liquid.renewable = false;
  def.post_effect_color = kRiverTint;
  if (source) {
    def.tiles = {kSourceTexture};
    def.special_tiles = {kSourceTexture};
    doc_items::kLongdesc.set(
        def, tr("River water has the same properties as water, but has a reduced flowing "
                "distance and is not renewable."));
    doc_items::kEntryName.set(def, tr("River Water"));
    // Visible from the start only where the generator makes rivers of it.
    doc_items::kHidden.set(def, s.generator_setting("mg_name").value_or("") != "valleys");
  } else {
    // The wield image stays that of flowing water.
    def.tiles = {std::string(kFlowingTexture) + "^[verticalframe:64:0"};
    def.special_tiles = {kFlowingTexture, kFlowingTexture};
  }
  return def;
}

}  // namespace

void load_vkrx_core(Game& game) {
  engine::Registry& reg = game.server().registry();
  reg.register_block(river_copy(game, kWaterSource, true));
  reg.register_block(river_copy(game, kWaterFlowing, false));
  // The flowing form opens the source's help entry, only with the help package in the game.
  if (game.doc) game.doc->add_entry_alias("nodes", kRiverWaterSource, "nodes", kRiverWaterFlowing);
}

}  // namespace survival
