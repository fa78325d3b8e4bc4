// The liquid file: water and lava as source and flowing blocks, one table row per liquid
// and one builder for both forms.
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/core/value.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/liquids.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

// Builds and registers the source and flowing blocks of water and lava. load_nodes_liquid walks
// the table and calls liquid_block twice per row, once for each form; the row supplies what
// differs between the liquids, and the source flag what differs between the forms. The results are
// plain block definitions: how the liquids act on each other and on other blocks is decided in
// liquid_rules.cpp, which finds them by the groups and liquid fields set here.
struct LiquidRow {
  const char* source;
  const char* flowing;
  const char* source_description;
  const char* flowing_description;
  const char* entry_name;
  bool translate_entry_name;
  bool entry_hidden;
  int range;
  bool renewable;
  int viscosity;
  int light;
  int damage_per_second;
  const char* view_tint;  // opacity, red, green, blue
  const char* source_texture;
  const char* flowing_texture;
  bool lava;
};

constexpr LiquidRow kLiquids[] = {
    {.source = kWaterSource,
     .flowing = kWaterFlowing,
     .source_description = "Water Source",
     .flowing_description = "Flowing Water",
     .entry_name = "Water",
     .translate_entry_name = true,
     .entry_hidden = false,
     .range = 7,
     .renewable = true,
     .viscosity = 1,
     .light = 0,
     .damage_per_second = 0,
     .view_tint = "#d1033c5c",
     .source_texture = "default_water_source_animated.png",
     .flowing_texture = "default_water_flowing_animated.png",
     .lava = false},
    {.source = kLavaSource,
     .flowing = kLavaFlowing,
     .source_description = "Lava Source",
     .flowing_description = "Flowing Lava",
     .entry_name = "Lava",
     .translate_entry_name = false,
     .entry_hidden = true,
     .range = 3,
     .renewable = false,
     .viscosity = 7,
     .light = 14,
     .damage_per_second = 8,
     .view_tint = "#ffd0490a",
     .source_texture = "default_lava_source_animated.png",
     .flowing_texture = "default_lava_flowing_animated.png",
     .lava = true},
};

// These go into the block definition as they stand, with @1 still unfilled and without passing
// through the translator, unlike the help lines.
constexpr const char* kLavaDeathMessages[] = {
    "@1 melted in lava.",
    "@1 took a bath in a hot lava tub.",
    "@1 died in lava.",
    "@1 could not survive in lava.",
};

// The bullets tell players what lava_cooling in liquid_rules.cpp does, and kLavaHelp tells it from
// the lava's side. A change to that rule needs both texts changed.
const char* const kWaterHelp[] = {
    "Water is abundant in oceans and also appears in a few springs in the ground. You can swim "
    "easily in water, but you need to catch your breath from time to time.",
    "",
    "Water interacts with lava in various ways:",
    "• When water is directly above or horizontally next to a lava source, the lava turns into "
    "obsidian.",
    "• When flowing water touches flowing lava either from above or horizontally, the lava turns "
    "into cobblestone.",
    "• When water is directly below lava, the water turns into stone.",
};
const char* const kLavaHelp[] = {
    "Lava is hot and rather dangerous. Don't touch it, it will hurt you a lot and it is hard to "
    "get out.",
    "A lava source sets fire to a couple of air blocks above when they're next to a flammable "
    "block.",
    "",
    "Lava interacts with water various ways:",
    "• When a lava source is directly below or horizontally next to water, the lava turns into "
    "obsidian.",
    "• When flowing water touches flowing lava either from above or horizontally, the lava turns "
    "into cobblestone.",
    "• When lava is directly above water, the water turns into stone.",
};

// Separately translated lines joined by line breaks (an empty line stays empty).
template <size_t N>
std::string joined_help(const engine::Translator& tr, const char* const (&lines)[N]) {
  std::string out;
  for (size_t i = 0; i < N; ++i) {
    // The break is added even before an empty entry, which therefore shows as a blank line between
    // paragraphs.
    if (i > 0) out += "\n";
    if (lines[i][0] != '\0') out += tr(lines[i]);
  }
  return out;
}

engine::NodeDef liquid_block(Game& game, const LiquidRow& row, bool source) {
  const engine::Translator tr = game.server().translator("vkr_core");
  engine::NodeDef def;
  def.name = source ? row.source : row.flowing;
  def.description = tr(source ? row.source_description : row.flowing_description);
  def.stack_max = 64;
  def.carries_light = true;
  def.blocks_movement = false;
  def.pointable = false;
  def.diggable = false;
  // Another block can be placed straight into the liquid's cell, which matters because the liquid
  // can be neither pointed at nor dug away.
  def.replaceable = true;
  def.drop = engine::Drop(std::string());
  def.drowning = 4;
  def.light_source = row.light;
  def.damage_per_second = row.damage_per_second;
  // Opacity comes first: water's d1 is 209 of 255, so the view stays partly clear, while lava's ff
  // hides it fully.
  def.post_effect_color = row.view_tint;
  def.liquid.kind = source ? engine::LiquidKind::Source : engine::LiquidKind::Flowing;
  // Both forms carry both names, whichever one is being built, so each block can find its partner.
  def.liquid.source = row.source;
  def.liquid.flowing = row.flowing;
  // flow_test also reads this range: a flowing neighbour counts when its state is above 8 minus
  // the range and below 9. That means states 6 to 8 for lava (range 3) and 2 to 8 for water (range
  // 7).
  def.liquid.range = row.range;
  def.liquid.renewable = row.renewable;
  def.liquid.viscosity = row.viscosity;
  def.drawtype = source ? "liquid" : "flowingliquid";
  // Only the flowing form keeps a level in its state byte; flow_test accepts a source beside a
  // block without looking at the state.
  if (!source) def.state_mode = engine::StateMode::LiquidLevel;
  if (source) {
    def.tiles = {row.source_texture};
    def.special_tiles = {row.source_texture};
  } else {
    // Cuts the first of 64 stacked frames out of the texture, since the plain tile and the wield
    // image would otherwise show the whole strip. The special tiles take the uncut texture.
    const std::string first_frame = std::string(row.flowing_texture) + "^[verticalframe:64:0";
    def.tiles = {first_frame};
    def.wield_image = first_frame;
    def.special_tiles = {row.flowing_texture, row.flowing_texture};
  }
  def.use_texture_alpha = row.lava ? "opaque" : "blend";
  vkr_autogroup::kHardness.set(def, -1.0);
  vkr_autogroup::kBlastResistance.set(def, 500.0);
  if (row.lava) {
    def.groups = {{"lava", 3}, {"liquid", 2}, {"destroys_items", 1}};
    def.sounds = VkrSounds::node_sound_lava_defaults();
    std::vector<engine::Value> messages;
    for (const char* m : kLavaDeathMessages) messages.emplace_back(std::string(m));
    vkr_death_messages::kNodeDeathMessage.set(def, engine::Value::list(std::move(messages)));
  } else {
    def.groups = {{"water", 3}, {"liquid", 3}, {"puts_out_fire", 1}};
    def.sounds = VkrSounds::node_sound_water_defaults();
  }
  // These two are added after the branch because each branch assigns the whole group table and
  // would wipe out earlier entries.
  def.groups["not_in_creative_inventory"] = 1;
  def.groups["dig_by_piston"] = 1;
  // The help entry hangs on the source block alone, and the flowing form turns its own off, so
  // each liquid is listed once.
  if (source) {
    doc_items::kEntryName.set(
        def, row.translate_entry_name ? tr(row.entry_name) : std::string(row.entry_name));
    doc_items::kLongdesc.set(def,
                             row.lava ? joined_help(tr, kLavaHelp) : joined_help(tr, kWaterHelp));
    doc_items::kHidden.set(def, row.entry_hidden);
  } else {
    doc_items::kCreateEntry.set(def, false);
  }
  return def;
}

}  // namespace

void load_nodes_liquid(Game& game) {
  engine::Registry& reg = game.server().registry();
  for (const LiquidRow& row : kLiquids) {
    reg.register_block(liquid_block(game, row, true));
    reg.register_block(liquid_block(game, row, false));
  }
}

}  // namespace survival
