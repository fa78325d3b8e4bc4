// The extra stair and slab sets and the help of the concrete ones.
#include "survival/ITEMS/vkrx_stairs/vkrx_stairs.h"

#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/ITEMS/vkr_stairs/vkr_stairs.h"
#include "survival/game.h"

namespace survival {

namespace {

// A set made from a bark block. The kind is the word put into the descriptions: "Oak" gives "Oak
// Bark Stairs" and "Double Oak Bark Slab".
struct BarkSet {
  // Names the set and, after "vkr_core:", also the block it is made from.
  const char* subname;
  const char* kind;
};

constexpr BarkSet kBarks[] = {
    {"tree_bark", "Oak"},        {"acaciatree_bark", "Acacia"}, {"sprucetree_bark", "Spruce"},
    {"birchtree_bark", "Birch"}, {"jungletree_bark", "Jungle"}, {"darktree_bark", "Dark Oak"},
};

// Sets with groups of their own; a polished one has the block texture and a slab-side
// texture, the others one texture and given hardness and stone sounds.
struct GivenSet {
  // As with the barks, this also names the source block: "goldblock" is made from
  // "vkr_core:goldblock".
  const char* subname;
  // The rating of the `pickaxey` group, the only group that the set is given here.
  int pickaxey;
  const char* block_texture;
  const char* slab_side_texture;  // nullptr: not a polished set
  const char* stair;
  const char* slab;
  const char* double_slab;
};

constexpr GivenSet kGiven[] = {
    {"lapisblock", 3, "vkr_core_lapis_block.png", "vkr_stairs_lapis_block_slab.png",
     "Lapis Lazuli Stairs", "Lapis Lazuli Slab", "Double Lapis Lazuli Slab"},
    {"goldblock", 4, "default_gold_block.png", "vkr_stairs_gold_block_slab.png", "Stairs of Gold",
     "Slab of Gold", "Double Slab of Gold"},
    {"ironblock", 2, "default_steel_block.png", "vkr_stairs_iron_block_slab.png", "Stairs of Iron",
     "Slab of Iron", "Double Slab of Iron"},
    {"stonebrickcracked", 1, "vkr_core_stonebrick_cracked.png", nullptr,
     "Cracked Stone Brick Stairs", "Cracked Stone Brick Slab", "Double Cracked Stone Brick Slab"},
};

// The colour whose concrete stairs and slabs carry the family's help entries.
constexpr const char* kEntryColour = "yellow";

// Gathers the help of all concrete colours under the yellow blocks. Yellow gets an entry name
// without a colour; the other colours give up their own entries and become aliases of the yellow
// one. It overrides items by name, so the concrete sets must be registered before it runs.
void register_concrete_help(Game& game) {
  // Without the help package there is nothing to alias, and the item definitions stay untouched.
  if (!game.doc) return;
  engine::Registry& reg = game.server().registry();
  const engine::Translator tr = game.server().translator("vkrx_stairs");
  struct Kind {
    const char* prefix;
    const char* suffix;
    const char* entry_name;
  };
  const Kind kinds[] = {{"vkr_stairs:stair_concrete_", "", "Concrete Stairs"},
                        {"vkr_stairs:slab_concrete_", "", "Concrete Slab"},
                        {"vkr_stairs:slab_concrete_", "_double", "Double Concrete Slab"}};
  for (const Kind& kind : kinds) {
    // Puts the colour between the two parts: for yellow, the third kind gives
    // "vkr_stairs:slab_concrete_yellow_double".
    auto name_of = [&kind](const std::string& colour) {
      return kind.prefix + colour + kind.suffix;
    };
    const std::string entry = name_of(kEntryColour);
    const std::string entry_name = tr(kind.entry_name);
    reg.override_item(
        entry, [entry_name](engine::ItemDef& def) { doc_items::kEntryName.set(def, entry_name); });
    for (const BlockColour& colour : kBlockColours) {
      // Yellow must be passed over, or it would lose the very entry that the others point to and
      // become an alias of itself.
      if (std::string(colour.id) == kEntryColour) continue;
      const std::string name = name_of(colour.id);
      reg.override_item(name,
                        [](engine::ItemDef& def) { doc_items::kCreateEntry.set(def, false); });
      // The entry to open comes first, the name that leads to it second.
      game.doc->add_entry_alias("nodes", entry, "nodes", name);
      // The corner forms of a stair open the entry that the stair opens.
      if (kind.prefix == std::string("vkr_stairs:stair_concrete_"))
        for (const char* corner : {"_inner", "_outer"})
          game.doc->add_entry_alias("nodes", entry, "nodes", name + corner);
    }
  }
}

}  // namespace

// Needs the stairs object to exist already, as it is dereferenced without a check. The help comes
// last because it works on the concrete blocks registered just before.
void load_vkrx_stairs(Game& game) {
  VkrStairs& stairs = *game.vkr_stairs;
  const engine::Translator tr = game.server().translator("vkrx_stairs");
  const std::string woodlike = "woodlike";
  for (const BarkSet& bark : kBarks) {
    const std::string kind = bark.kind;
    stairs.register_stair_and_slab_simple(bark.subname, std::string("vkr_core:") + bark.subname,
                                          tr(kind + " Bark Stairs"), tr(kind + " Bark Slab"),
                                          tr("Double " + kind + " Bark Slab"), woodlike);
  }
  for (const GivenSet& set : kGiven) {
    const std::string recipe = std::string("vkr_core:") + set.subname;
    const engine::Groups groups = {{"pickaxey", set.pickaxey}};
    // The slab-side texture decides the branch: lapis, gold and iron have one, the cracked stone
    // brick does not.
    if (set.slab_side_texture) {
      // Slab first; tiles given, sounds and hardness from the block itself.
      const std::string b = set.block_texture, e = set.slab_side_texture;
      // For gold, b is the block texture and e the slab-side one. The slab shows e in the last of
      // its three tiles, the stair in the first and last of its six.
      stairs.register_slab(set.subname, recipe, groups, {b, b, e}, tr(set.slab), std::nullopt,
                           std::nullopt, tr(set.double_slab));
      stairs.register_stair(set.subname, recipe, groups, {e, b, b, b, b, e}, tr(set.stair),
                            std::nullopt, std::nullopt, woodlike);
    } else {
      const engine::Sounds stone = VkrSounds::node_sound_stone_defaults();
      // Sounds and hardness are passed here instead of being left to the block, and the two shapes
      // differ: 1.5 for the stair, 2.0 for the slab.
      stairs.register_stair(set.subname, recipe, groups, {set.block_texture}, tr(set.stair), stone,
                            1.5);
      stairs.register_slab(set.subname, recipe, groups, {set.block_texture}, tr(set.slab), stone,
                           2.0, tr(set.double_slab));
    }
  }
  for (const BlockColour& colour : kBlockColours) {
    const std::string id = colour.id, word = colour.word;
    // The id goes into the block names and the word into the descriptions. The "concrete_" prefix
    // has to match the names that register_concrete_help puts together.
    stairs.register_stair_and_slab_simple(
        "concrete_" + id, "vkr_colorblocks:concrete_" + id, tr(word + " Concrete Stairs"),
        tr(word + " Concrete Slab"), tr("Double " + word + " Concrete Slab"));
  }
  register_concrete_help(game);
}

}  // namespace survival
