// The shared parts of the two gourd kinds: their seven growing stems with the stem crop,
// the stem drop list and the seeds.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival {

namespace {

// Turns a StemKind into seven stem blocks, a crop record and a seed item, so melons and pumpkins
// differ only in their data. The stems are registered in growth order while their names are
// collected, and add_plant then receives that list with the mature stem's name. The mature block
// itself is registered afterwards by the caller through add_gourd, which reuses stem_drop.
constexpr VkrFarming::Rgb kStemStart{0x2E, 0x9D, 0x2E};
constexpr VkrFarming::Rgb kStemEnd{0xFF, 0xA8, 0x00};
constexpr int kStages = 7;

}  // namespace

// At most one entry is given, tried in order. With the numbers as 1 in N, one seed comes in about
// 17% of digs, two in 2.7%, three in 0.6%, and nothing in the remaining 80%.
engine::Drop stem_drop(const std::string& seeds) {
  engine::DropTable table;
  table.max_items = 1;
  table.items = {drop_entry(seeds, 6), drop_entry(seeds + " 2", 31), drop_entry(seeds + " 3", 125)};
  return engine::Drop(table);
}

void register_stems(Game& game, const StemKind& kind) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_farming");
  std::vector<std::string> names;
  for (int stage = 1; stage <= kStages; ++stage) {
    engine::NodeDef def;
    def.name = kind.stage_prefix + std::to_string(stage);
    def.description = tr(kind.stage_description, {std::to_string(stage)});
    def.drawtype = "plantlike";
    // The count is 8, not kStages, because the mature stem is the eighth step. Stage 1 gets the
    // start colour #2E9D2E and stage 7 gets #CAA50B, six eighths of the way to the end colour.
    const std::string colour = VkrFarming::stem_color(kStemStart, kStemEnd, stage, 8);
    // The picture is pushed down by two pixels for each missing stage, so the stem seems to rise
    // from the ground. Stage 1 is moved 14 pixels and shows 2 rows; stage 7 is moved 2 and shows
    // 14.
    def.tiles = {"([combine:16x16:0," + std::to_string((8 - stage) * 2) + "=" + kind.picture +
                 ")^[colorize:" + colour + ":127"};
    def.inventory_image = def.tiles[0];
    def.wield_image = def.tiles[0];
    def.carries_light = true;
    def.sunlight_passes = true;
    def.blocks_movement = false;
    def.drop = stem_drop(kind.seeds);
    // The box grows with the visible part: 0.125 high at stage 1, 0.875 at stage 7. The divisor
    // 8.0 keeps the division from being a whole-number one.
    def.selection_box = engine::NodeBox::fixed_boxes(
        {engine::Box{{-0.15, -0.5, -0.15}, {0.15, -0.5 + stage / 8.0, 0.15}}});
    def.groups = {{"dig_immediate", 3}, {"not_in_creative_inventory", 1},
                  {"plant", 1},         {"attached_node", 1},
                  {"dig_by_water", 1},  {"destroy_by_lava_flow", 1}};
    def.sounds = VkrSounds::node_sound_leaves_defaults();
    vkr_autogroup::kBlastResistance.set(def, 0.0);
    // The seven stages share one help entry: stage 1 owns it, and the later ones are made aliases
    // of it below.
    if (stage == 1) {
      doc_items::kEntryName.set(def, tr(kind.entry_name));
      doc_items::kLongdesc.set(def, tr(kind.stage_help));
    } else {
      doc_items::kCreateEntry.set(def, false);
    }
    // The name is saved before the definition is moved away; the alias and the crop list both read
    // it from here.
    names.push_back(def.name);
    s.registry().register_block(std::move(def));
    if (stage > 1 && game.doc) game.doc->add_entry_alias("nodes", names[0], "nodes", names.back());
  }
  // One stem gets a growth run about every 150 seconds, 30 seconds at 1 in 5.
  game.vkr_farming->add_plant(kind.identifier, kind.mature, std::move(names), 30, 5);

  engine::ItemDef seeds;
  seeds.name = kind.seeds;
  seeds.description = tr(kind.seeds_description);
  seeds.inventory_image = kind.seeds_picture;
  seeds.groups = {{"craftitem", 1}};
  seeds.stack_max = 64;
  doc_items::kLongdesc.set(seeds, tr(kind.seeds_help));
  doc_items::kUsagehelp.set(seeds, tr(kind.seeds_usage));
  // This must equal the name of the first stage made in the loop.
  seeds.on_place = seed_place(game, std::string(kind.stage_prefix) + "1");
  s.registry().register_craft_item(std::move(seeds));
}

}  // namespace survival
