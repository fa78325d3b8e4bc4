// The note block: the instrument by the block below, the piano's sound table, the note
// stepping and the play on power and punch.
#include "survival/ITEMS/REDSTONE/ohmlinks_noteblock/ohmlinks_noteblock.h"

#include <cmath>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using namespace ohmlinks_noteblock;

namespace {

// Notes run from 0 to 24, two octaves with both end notes included. The current note is kept in
// the block's state.
constexpr int kNotes = 25;
// The piano by note, 0 to 23; note 24 is the last one played a semitone higher.
constexpr const char* kPiano[24] = {
    "ohmlinks_noteblock_c",       "ohmlinks_noteblock_csharp",  "ohmlinks_noteblock_d",
    "ohmlinks_noteblock_dsharp",  "ohmlinks_noteblock_e",       "ohmlinks_noteblock_f",
    "ohmlinks_noteblock_fsharp",  "ohmlinks_noteblock_g",       "ohmlinks_noteblock_gsharp",
    "ohmlinks_noteblock_a",       "ohmlinks_noteblock_asharp",  "ohmlinks_noteblock_b",
    "ohmlinks_noteblock_c2",      "ohmlinks_noteblock_csharp2", "ohmlinks_noteblock_d2",
    "ohmlinks_noteblock_dsharp2", "ohmlinks_noteblock_e2",      "ohmlinks_noteblock_f2",
    "ohmlinks_noteblock_fsharp2", "ohmlinks_noteblock_g2",      "ohmlinks_noteblock_gsharp2",
    "ohmlinks_noteblock_a2",      "ohmlinks_noteblock_asharp2", "ohmlinks_noteblock_b2",
};

// Power, punch, right click and the signal core's hook all end here. The cells above and below are
// read on each call, so replacing the block underneath changes the instrument at once, with
// nothing stored in the note block.
void play(Game& game, v3i p, int note) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  // The test is for the exact name, so whatever else stands above, even something a player can
  // walk through, silences the block.
  if (map.get_block(p + v3i{0, 1, 0}).name != "air") return;
  const std::string below = map.get_block(p - v3i{0, 1, 0}).name;
  engine::Registry& reg = s.registry();
  auto in = [&](const char* group) { return reg.group_rating(below, group) > 0; };
  // The material is reduced to four flags here, so the choice of sound itself needs neither map
  // nor registry.
  const NoteSound sound = note_sound(note, in("material_glass"), in("material_wood"),
                                     in("material_sand"), in("material_stone"));
  engine::SoundParams params;
  params.pos = engine::v3f(p);
  params.distance = 48;
  s.screens().play_sound({sound.name, 1.0, sound.pitch}, params);
}

}  // namespace

// The order of the tests settles blocks with several materials: glass wins over wood, wood over
// sand, sand over stone. A block with none of them gets the piano.
NoteSound ohmlinks_noteblock::note_sound(int note, bool glass, bool wood, bool sand, bool stone) {
  const char* instrument = glass   ? "ohmlinks_noteblock_stick"
                           : wood  ? "ohmlinks_noteblock_bass_guitar"
                           : sand  ? "ohmlinks_noteblock_snare"
                           : stone ? "ohmlinks_noteblock_kick"
                                   : nullptr;
  // These instruments have one sound each, shifted by pitch, with note 12 at its natural speed.
  // Note 0 gives 2^(-12/12) = 0.5, note 18 gives about 1.414 and note 24 gives 2.
  if (instrument) return {instrument, std::pow(2.0, (note - 12) / 12.0)};
  // The range check guards the table index. Piano notes have a sound each, so the pitch stays 1.
  if (note >= 0 && note < 24) return {kPiano[note], 1};
  // Note 24 lands here: the sound of note 23 at 2^(1/12), about 1.059 times the speed. A note
  // outside 0 to 24, such as -1 or 30, also gives this sound instead of reading past the table.
  return {kPiano[23], std::pow(2.0, 1 / 12.0)};
}

void load_ohmlinks_noteblock(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("ohmlinks_noteblock");
  // Lets code that has just the signal core's object play a note at a position. The note comes
  // from the caller, not from the block's state. The game is captured by reference here and in the
  // handlers below, so it must outlive them.
  game.ohmlink->noteblock_play = [&game](v3i p, int note) { play(game, p, note); };

  engine::NodeDef d;
  d.name = kNoteblock;
  d.description = tr("Note Block");
  d.tiles = {"ohmlinks_noteblock.png"};
  d.groups = {{"handy", 1}, {"axey", 1}, {"material_wood", 1}};
  d.ground_content = false;
  d.placement_state = 0;
  d.sounds = VkrSounds::node_sound_wood_defaults();
  vkr_autogroup::kHardness.set(d, 0.8);
  vkr_autogroup::kBlastResistance.set(d, 4.0);
  doc_items::kLongdesc.set(
      d, tr("A note block is a musical block which plays one of many musical notes and "
            "different instruments when it is punched or supplied with redstone power."));
  doc_items::kUsagehelp.set(
      d, tr("Use the note block to choose the next musical note (there are 25 semitones, or 2 "
            "octaves). The instrument played depends on the material of the block below the "
            "note block:\n\n• Glass: Sticks\n• Wood: Bass guitar\n• Stone: Bass drum\n• Sand "
            "or gravel: Snare drum\n• Anything else: Piano\n\nThe note block will only play "
            "a note when it is below air, otherwise, it stays silent."));
  ohmlinks::SignalDef sig;
  ohmlinks::Effector e;
  e.rules.list = game.ohmlink->rules.alldirs;
  // Power plays the stored note and does not step it; the right click alone moves to the next one.
  e.action_on = [&game](v3i p, const Node& b, const engine::Value&) { play(game, p, b.state); };
  sig.effector = e;
  ohmlinks::kOhmlinks.set(d, sig);
  d.on_punch = [&game](v3i p, const Node& b, const engine::ObjectRef&,
                       const engine::PointedThing&) { play(game, p, b.state); };
  d.on_right_click = [&game](v3i p, const Node& b, const engine::ObjectRef& clicker,
                             engine::ItemStack stack, const engine::PointedThing&) {
    engine::Server& srv = game.server();
    // The clicker may be null or an object that is not a player, so both are ruled out before the
    // name is asked for.
    const std::string name = clicker && clicker->is_player() ? clicker->player_name() : "";
    if (srv.interact().is_protected(p, name)) {
      srv.interact().record_protection_violation(p, name);
      // A refused click hands the stack back unchanged, and the note is neither stepped nor
      // played.
      return std::optional<engine::ItemStack>(stack);
    }
    // Steps to the next note and wraps after the last: state 3 gives 4, and state 24 gives 25 % 25
    // = 0.
    const int note = (b.state + 1) % kNotes;
    // The new note is passed in directly, so the click sounds the note being chosen although the
    // map still holds the old one.
    play(game, p, note);
    // Name and light are kept and the state alone changes. The note is at most 24, so the cast to
    // a byte loses nothing.
    srv.map().set_block(p, Node{b.name, b.light, static_cast<uint8_t>(note)});
    return std::optional<engine::ItemStack>(stack);
  };
  s.registry().register_block(d);

  const char* wood = "group:wood";
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      kNoteblock, {{wood, wood, wood}, {wood, "ohmlinks:redstone", wood}, {wood, wood, wood}}));
  s.crafting().register_craft(engine::CraftRecipe::fuel(kNoteblock, 15));
}

}  // namespace survival
