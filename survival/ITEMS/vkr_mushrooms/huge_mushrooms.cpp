// The huge mushroom blocks: per species a stem, an all-faces stem and 64 cap blocks; the
// joining of touching cap faces into pores; the replacement of older cap blocks.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_mushrooms/mushrooms_internal.h"
#include "survival/ITEMS/vkr_mushrooms/vkr_mushrooms.h"
#include "survival/game.h"

namespace survival {

// Builds the huge mushroom blocks of both species from one table and keeps the look of a cap's six
// faces in its name, as a mask of 1 for skin and 0 for pores. Registration makes one block per
// mask; later the all-faces cap, once set, swaps itself and its neighbours for the blocks whose
// touching faces are cleared. The load rule turns older caps with a state byte into the same
// names. Masks, tiles, joints and legacy tables share one digit order (up, down, +X, -X, +Z, -Z),
// so a change to it must reach them all.
std::string vkr_mushrooms::cap_mask(int s) {
  std::string mask(6, '0');
  // The highest of the six bits becomes the first digit: 32 gives "100000", skin on top only, and
  // 47 (32 + 8 + 4 + 2 + 1) gives "101111", skin everywhere but underneath.
  for (int k = 0; k < 6; ++k)
    if (s & (1 << (5 - k))) mask[static_cast<size_t>(k)] = '1';
  return mask;
}

namespace {

using engine::v3i;

struct Species {
  // The rating in the group huge_mushroom, by which join_faces tells the species apart.
  int id;
  const char* colour;
  const char* cap_description;
  const char* stem_description;
  const char* full_stem_description;
  const char* small;
  const char* cap_help;
};

constexpr Species kSpecies[] = {
    {1, "red", "Huge Red Mushroom Block", "Huge Red Mushroom Stem",
     "Huge Red Mushroom All-Faces Stem", vkr_mushrooms::kRed,
     "This is a part of a huge red mushroom: a cap block with the skin or pores on each side."},
    {2, "brown", "Huge Brown Mushroom Block", "Huge Brown Mushroom Stem",
     "Huge Brown Mushroom All-Faces Stem", vkr_mushrooms::kBrown,
     "This is a part of a huge brown mushroom: a cap block with the skin or pores on each side."},
};

constexpr const char* kInside = "vkr_mushrooms_mushroom_block_inside.png";
constexpr const char* kStemSkin = "vkr_mushrooms_mushroom_block_skin_stem.png";

// The neighbours in joining order with the own face digit and the neighbour's opposite digit
// (both counted from 0).
struct Joint {
  v3i step;
  int own, other;
};
constexpr Joint kJoints[] = {{{0, 1, 0}, 0, 1},  {{0, -1, 0}, 1, 0}, {{1, 0, 0}, 2, 3},
                             {{-1, 0, 0}, 3, 2}, {{0, 0, 1}, 4, 5},  {{0, 0, -1}, 5, 4}};

// Does not check that the six characters are digits, so the caller must know that the name is a
// cap's; a shorter name such as "air" gives an empty string.
std::string mask_of(const std::string& name) {
  return name.size() >= 6 ? name.substr(name.size() - 6) : std::string();
}

// The blocks set here have at least one 0 in their mask, and only the cap with mask 63 has the
// handler that calls this, so a replacement starts no further joining.
void join_faces(Game& game, v3i pos, const Species& sp) {
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  std::string own = mask_of(map.get_block(pos).name);
  if (own.size() != 6) return;
  for (const Joint& j : kJoints) {
    const v3i at = pos + j.step;
    const engine::Node n = map.get_block(at);
    // The all-pores cap has the cap rating 0 and is passed over like a stem: a new cap beside it
    // keeps its skin on that side.
    if (reg.group_rating(n.name, "huge_mushroom_cap") == 0 ||
        reg.group_rating(n.name, "huge_mushroom") != sp.id)
      continue;
    // The mask carries over from joint to joint: between a +X and a -X neighbour it goes from
    // 111111 to 110111 to 110011. The own face turns even if the neighbour's touching face is
    // pores already.
    if (own[static_cast<size_t>(j.own)] == '1') {
      own[static_cast<size_t>(j.own)] = '0';
      map.set_block(pos, {vkr_mushrooms::cap_name(sp.colour, own), 0, 0});
    }
    std::string other = mask_of(n.name);
    if (other.size() == 6 && other[static_cast<size_t>(j.other)] == '1') {
      other[static_cast<size_t>(j.other)] = '0';
      map.set_block(at, {vkr_mushrooms::cap_name(sp.colour, other), 0, 0});
    }
  }
}

engine::NodeDef huge_common(const Species& sp) {
  engine::NodeDef def;
  def.groups = {{"handy", 1},
                {"axey", 1},
                {"building_block", 1},
                {"material_wood", 1},
                {"huge_mushroom", sp.id}};
  def.sounds = VkrSounds::node_sound_wood_defaults();
  vkr_autogroup::kBlastResistance.set(def, 1);
  vkr_autogroup::kHardness.set(def, 0.2);
  engine::DropTable drops;
  // Two separate draws of one in two: no mushroom in 1/4 of the digs, one in 1/2, two in 1/4.
  for (int k = 0; k < 2; ++k)
    drops.items.push_back({.items = {sp.small}, .rarity = 2, .tools = {}, .extra = {}});
  def.drop = drops;
  return def;
}

void register_species(Game& game, const engine::Translator& tr, const Species& sp) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const std::string prefix = std::string("vkr_mushrooms:") + sp.colour + "_mushroom_block_";

  engine::NodeDef stem = huge_common(sp);
  stem.name = prefix + "stem";
  stem.description = tr(sp.stem_description);
  stem.tiles = {kInside, kInside, kStemSkin};
  stem.groups["huge_mushroom_stem"] = 1;
  doc_items::kLongdesc.set(stem,
                           tr(std::string("The stem part of a huge ") + sp.colour + " mushroom."));
  reg.register_block(stem);

  engine::NodeDef full = huge_common(sp);
  full.name = prefix + "stem_full";
  full.description = tr(sp.full_stem_description);
  full.tiles = {kStemSkin};
  full.groups["huge_mushroom_stem"] = 2;
  doc_items::kLongdesc.set(full, tr("This decorative block is like a huge mushroom stem, but with "
                                    "the stem texture on all sides."));
  reg.register_block(full);

  const std::string skin = std::string("vkr_mushrooms_mushroom_block_skin_") + sp.colour + ".png";
  const std::string all_faces = vkr_mushrooms::cap_name(sp.colour, "111111");
  // Counts down so that the all-faces cap is registered before the other 63 add help aliases to
  // its entry.
  for (int m = 63; m >= 0; --m) {
    const std::string mask = vkr_mushrooms::cap_mask(m);
    engine::NodeDef cap = huge_common(sp);
    cap.name = vkr_mushrooms::cap_name(sp.colour, mask);
    cap.groups["huge_mushroom_cap"] = m;
    for (char digit : mask) cap.tiles.push_back(digit == '1' ? skin : kInside);
    if (m == 63) {
      cap.description = tr(sp.cap_description);
      doc_items::kLongdesc.set(cap, tr(sp.cap_help));
      doc_items::kUsagehelp.set(
          cap, tr("By placing huge mushroom blocks of the same species next to each other, the "
                  "sides that touch each other will turn into pores permanently."));
      // The captured reference stays valid because sp is a row of the static table kSpecies; a
      // Species local to a function would dangle by the time a block is placed.
      cap.on_construct = [&game, &sp](v3i pos) { join_faces(game, pos, sp); };
    } else {
      cap.description = tr(sp.cap_description);
      cap.groups["not_in_creative_inventory"] = 1;
      cap.groups["not_in_craft_guide"] = 1;
      doc_items::kCreateEntry.set(cap, false);
      if (game.doc) game.doc->add_entry_alias("nodes", all_faces, "nodes", cap.name);
    }
    reg.register_block(cap);
  }

  reg.register_alias(prefix + "cap_full", all_faces);
  reg.register_alias(prefix + "cap_top", vkr_mushrooms::cap_name(sp.colour, "100000"));
  reg.register_alias(prefix + "pores_full", vkr_mushrooms::cap_name(sp.colour, "000000"));
}

// The masks that older side and corner cap blocks become, by their state byte (0 to 3, then
// any other).
constexpr const char* kLegacySide[] = {"100001", "100100", "100010", "101000", "101111"};
// Row 0 has skin on top, +X and -Z; the last row has it on all sides but the bottom.
constexpr const char* kLegacyCorner[] = {"101001", "100101", "100110", "101010", "101111"};

void register_legacy_rule(Game& game) {
  engine::LoadRule rule;
  rule.name = vkr_mushrooms::kLegacyRule;
  rule.label = "Replace legacy mushroom cap blocks";
  for (const Species& sp : kSpecies)
    for (const char* kind : {"side", "corner"})
      rule.nodes.push_back(std::string("vkr_mushrooms:") + sp.colour + "_mushroom_block_cap_" +
                           kind);
  // Once is enough, since the action writes cap names that the rule does not list.
  rule.run_at_every_load = false;
  rule.action = [&game](v3i pos, const engine::Node& node, double) {
    const std::string& name = node.name;
    const bool corner = name.ends_with("_corner");
    const std::string colour = name.find(":red_") != std::string::npos ? "red" : "brown";
    // A side block with state 2 becomes 100010; with state 7 it takes the last row, 101111.
    const int row = node.state <= 3 ? node.state : 4;
    const char* mask = corner ? kLegacyCorner[row] : kLegacySide[row];
    // No row of the tables is 111111, so the new block has no joining handler and its neighbours
    // keep their faces. The state goes to 0 because the mask now holds the shape.
    game.server().map().set_block(pos, {vkr_mushrooms::cap_name(colour, mask), 0, 0});
  };
  game.server().rules().register_load_rule(std::move(rule));
}

}  // namespace

void register_huge_mushrooms(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_mushrooms");
  for (const Species& sp : kSpecies) register_species(game, tr, sp);
  // Stems and caps all get this group from huge_common, so one recipe covers them, the all-pores
  // cap included.
  s.crafting().register_craft(engine::CraftRecipe::fuel("group:huge_mushroom", 15));
  register_legacy_rule(game);
}

void load_vkr_mushrooms(Game& game) {
  register_small_mushrooms(game);
  register_huge_mushrooms(game);
  engine::Registry& reg = game.server().registry();
  reg.register_alias("vkr_farming:mushroom_red", vkr_mushrooms::kRed);
  reg.register_alias("vkr_farming:mushroom_brown", vkr_mushrooms::kBrown);
}

}  // namespace survival
