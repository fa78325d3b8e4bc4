// The jukebox package's loader: the eight discs, the jukebox block with its guards, the
// recipes and the leave hook.
#include "survival/ITEMS/vkr_jukebox/vkr_jukebox.h"

#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

// Turns the track table into disc items and ties the jukebox block to the VkrJukebox object. A
// row's position becomes the disc's number, which disc_def stores as a group rating; right_click
// later reads it back to choose the track. The object must exist before jukebox_def runs, as the
// block's callbacks hold a reference to it, and it must live as long as they can be called. Clicks
// and digs are passed on to that object, while inventory actions are answered here by the
// protection check.
constexpr const char* kDiscColour = "#55FFFF";
constexpr const char* kTrackColour = "#989898";

// n must be the row's number counted from 1: a rating of 0 would read as "not a disc" when the
// item is used on a jukebox.
engine::ItemDef disc_def(const engine::Translator& tr, int n, const RecordRow& row) {
  engine::ItemDef def;
  def.name = vkr_jukebox::record_item(n);
  def.description = engine::colorize(kDiscColour, tr("Music Disc")) + "\n" +
                    engine::colorize(kTrackColour, tr("@1—@2", {row.author, row.title}));
  // The picture goes by the row's id, not the number: disc 1 uses "vkr_jukebox_record_amber.png".
  def.inventory_image = std::string("vkr_jukebox_record_") + row.id + ".png";
  def.stack_max = 1;
  def.groups = {{"music_record", n}};
  // Disc 1 carries the help entry for all discs under the general name "Music Disc"; the others
  // get none, which avoids eight entries with the same text.
  if (n == 1) {
    doc_items::kEntryName.set(def, tr("Music Disc"));
    doc_items::kLongdesc.set(def, tr("A music disc holds a single music track which can be used "
                                     "in a jukebox to play music."));
    doc_items::kUsagehelp.set(
        def, tr("Place a music dict into an empty jukebox to play the music. Use the jukebox "
                "again to retrieve the music disc. The music can only be heard by you, not by "
                "other players."));
  } else {
    doc_items::kCreateEntry.set(def, false);
  }
  return def;
}

// The protection check of the guards; a refusal is recorded.
bool refused(engine::Server& s, engine::v3i pos, const engine::ObjectRef& player) {
  // An action without a player is checked under an empty name.
  const std::string name = player ? player->player_name() : std::string();
  if (!s.interact().is_protected(pos, name)) return false;
  s.interact().record_protection_violation(pos, name);
  return true;
}

engine::NodeDef jukebox_def(Game& game, const engine::Translator& tr) {
  engine::Server& s = game.server();
  // Dereferenced at once, so load_vkr_jukebox has to create the object first.
  VkrJukebox& box = *game.vkr_jukebox;
  engine::NodeDef def;
  def.name = vkr_jukebox::kJukebox;
  def.description = tr("Jukebox");
  doc_items::kLongdesc.set(def,
                           tr("Jukeboxes play music when they're supplied with a music disc."));
  doc_items::kUsagehelp.set(
      def, tr("Place a music disc into an empty jukebox to insert the music disc and play music. "
              "If the jukebox already has a music disc, you will retrieve this music disc first. "
              "The music can only be heard by you, not by other players."));
  def.tiles = {"vkr_jukebox_top.png", "vkr_jukebox_side.png", "vkr_jukebox_side.png"};
  def.sounds = VkrSounds::node_sound_wood_defaults();
  def.groups = {
      {"handy", 1}, {"axey", 1}, {"container", 7}, {"deco_block", 1}, {"material_wood", 1}};
  def.ground_content = false;
  vkr_autogroup::kBlastResistance.set(def, 30.0);
  vkr_autogroup::kHardness.set(def, 2.0);
  def.on_construct = [&s](engine::v3i pos) {
    // The name has to stay equal to kList in jukebox.cpp, where the disc is looked for. One slot
    // means one disc per jukebox.
    if (engine::BlockMeta* meta = s.map().meta(pos)) meta->inventory().set_size("main", 1);
  };
  def.on_right_click = [&box](engine::v3i pos, const engine::Node&,
                              const engine::ObjectRef& clicker, engine::ItemStack stack,
                              const engine::PointedThing&) {
    // The stack is this lambda's own copy, so it can be moved on; what right_click returns is
    // handed back to the caller.
    return box.right_click(pos, clicker, std::move(stack));
  };
  // These three guards cover changes made through the inventory. An action that is refused gets 0,
  // otherwise the full count asked for is allowed.
  def.allow_put = [&s](engine::v3i pos, const std::string&, int, const engine::ItemStack& stack,
                       const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : stack.get_count();
  };
  def.allow_take = [&s](engine::v3i pos, const std::string&, int, const engine::ItemStack& stack,
                        const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : stack.get_count();
  };
  def.allow_move = [&s](engine::v3i pos, const std::string&, int, const std::string&, int,
                        int count, const engine::ObjectRef& player) {
    return refused(s, pos, player) ? 0 : count;
  };
  // The disc is taken from old_meta, the metadata handed over with the dig, rather than from the
  // map.
  def.after_dig = [&box](engine::v3i pos, const engine::Node&, const engine::Value& old_meta,
                         const engine::ObjectRef& digger) { box.after_dig(pos, old_meta, digger); };
  return def;
}

}  // namespace

void load_vkr_jukebox(Game& game) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_jukebox");
  // Comes before the block's registration, which needs the object.
  game.vkr_jukebox = std::make_unique<VkrJukebox>(game);
  VkrJukebox& box = *game.vkr_jukebox;

  // Raised before each use, so the first row becomes disc 1. Reordering the table would change
  // which track an existing disc item plays.
  int n = 0;
  for (const RecordRow& row : VkrJukebox::recorddata())
    reg.register_craft_item(disc_def(tr, ++n, row));
  reg.register_block(jukebox_def(game, tr));

  const char* wood = "group:wood";
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      vkr_jukebox::kJukebox,
      {{wood, wood, wood}, {wood, "vkr_core:diamond", wood}, {wood, wood, wood}}));
  // A fuel recipe like this is what the furnace's put guard looks up, so a jukebox can go into the
  // fuel slot.
  s.crafting().register_craft(engine::CraftRecipe::fuel(vkr_jukebox::kJukebox, 15));
  // Without this, the per-player maps would keep an entry for each player who ever used a jukebox,
  // and a returning player would start with a stale sound handle and line id.
  s.hooks().leave.push_back([&box](engine::Player& p, bool) { box.forget(p.name()); });
}

}  // namespace survival
