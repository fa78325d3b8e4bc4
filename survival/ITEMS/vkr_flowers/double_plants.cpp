// The two-high plants: four large flowers, double tallgrass and the large fern, each a
// bottom and a top half placed together and removed together.
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ENTITIES/vkr_item_entity/vkr_item_entity.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_flowers/flowers_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

// Builds each plant from one table row as two block definitions that know each other by name, the
// top's name being the bottom's plus "_top". register_double completes the bottom, copies it and
// changes only what differs for the top. Only the bottom can be placed: its on_place leads to
// place_double, which makes all its checks on both cells before it writes either. After that, the
// after_destruct callbacks of the two halves keep them together.
constexpr engine::v3i kUp{0, 1, 0};

// One plant. The name becomes the block name after "vkr_flowers:", and the grass flag selects the
// groups, the ground rule, the colouring and the drops.
struct DoubleRow {
  const char* name;
  const char* description;
  const char* bottom;
  const char* top;
  const char* inventory;  // nullptr: the top texture
  // In sixteenths of a block: w is half the width of both selection boxes, and top_h is the top
  // half's height measured from the middle of its cell.
  int w, top_h;
  bool grass;
  const char* shears_drop;  // grass kinds only
  const char* longdesc;
};

constexpr const char* kFlowerHelp =
    "This is a large flower which occupies two blocks. It is mainly used for dye production.";

// A '^' in a texture entry separates layers, as in the sunflower's top; png adds the extension to
// each layer.
const DoubleRow kDoubles[] = {
    {"peony", "Peony", "vkr_flowers_double_plant_paeonia_bottom",
     "vkr_flowers_double_plant_paeonia_top", nullptr, 5, 6, false, nullptr, kFlowerHelp},
    {"rose_bush", "Rose Bush", "vkr_flowers_double_plant_rose_bottom",
     "vkr_flowers_double_plant_rose_top", nullptr, 5, 1, false, nullptr, kFlowerHelp},
    {"lilac", "Lilac", "vkr_flowers_double_plant_syringa_bottom",
     "vkr_flowers_double_plant_syringa_top", nullptr, 5, 6, false, nullptr, kFlowerHelp},
    {"sunflower", "Sunflower", "vkr_flowers_double_plant_sunflower_bottom",
     "vkr_flowers_double_plant_sunflower_top^vkr_flowers_double_plant_sunflower_front",
     "vkr_flowers_double_plant_sunflower_front", 6, 6, false, nullptr, kFlowerHelp},
    {"double_grass", "Double Tallgrass", "vkr_flowers_double_plant_grass_bottom",
     "vkr_flowers_double_plant_grass_top", "vkr_flowers_double_plant_grass_inv", 6, 4, true,
     "vkr_flowers:tallgrass 2",
     "Double tallgrass is a variant of tall grass and occupies two blocks. It can be harvested "
     "for wheat seeds."},
    {"double_fern", "Large Fern", "vkr_flowers_double_plant_fern_bottom",
     "vkr_flowers_double_plant_fern_top", "vkr_flowers_double_plant_fern_inv", 5, 5, true,
     "vkr_flowers:fern 2",
     "Large fern is a variant of fern and occupies two blocks. It can be harvested for wheat "
     "seeds."},
};

// The box starts at the cell's floor and h counts from the cell's middle, so h = 8 fills the full
// height (8 / 16 = 0.5). A w of 5 reaches 0.3125 to each side.
engine::NodeBox box(int w, int h) {
  const double x = w / 16.0;
  return engine::NodeBox::fixed_boxes({engine::Box{{-x, -0.5, -x}, {x, h / 16.0, x}}});
}

// Turns "a^b" into "a.png^b.png"; a name without '^' just gets the one ending.
std::string png(const std::string& images) {
  // Each image of a layered picture takes ".png".
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t at = images.find('^', start);
    // For the last image at is npos, and the huge length that results is cut by substr at the end
    // of the string.
    out += images.substr(start, at - start) + ".png";
    if (at == std::string::npos) break;
    out += "^";
    start = at + 1;
  }
  return out;
}

// Returns nothing when no block is pointed at; otherwise it returns the stack, reduced by one only
// after both halves are set outside creative mode. Each refusal hands the stack back before any
// block has changed.
std::optional<engine::ItemStack> place_double(Game& game, const std::string& bottom_name,
                                              bool grass, engine::ItemStack stack,
                                              const engine::ObjectRef& placer,
                                              const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return std::nullopt;
  engine::Server& s = game.server();
  engine::Map& map = s.map();
  const engine::Registry& reg = s.registry();
  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* under_def = reg.block(under.name);
  const engine::Player* player = engine::player_of(placer);
  // A block's own right-click action goes before placing, unless the player sneaks. If the handler
  // returns no stack, the one in hand is kept.
  if (player && !player->controls().sneak && under_def && under_def->on_right_click) {
    auto handler = under_def->on_right_click;
    std::optional<engine::ItemStack> r = handler(pointed.under, under, placer, stack, pointed);
    return r ? *r : stack;
  }
  if (!under_def) return stack;
  // Pointing at a replaceable block plants into its cell, otherwise into the cell at the pointed
  // face. The floor is therefore looked up below the chosen cell and is not always the pointed
  // block.
  const engine::v3i bottom = under_def->replaceable ? pointed.under : pointed.above;
  const engine::v3i top = bottom + kUp;
  const engine::NodeDef* bottom_def = reg.block(map.get_block(bottom).name);
  const engine::NodeDef* top_def = reg.block(map.get_block(top).name);
  const std::string floor = map.get_block(bottom - kUp).name;
  if (!bottom_def || !reg.block(floor)) return stack;
  // The test for a missing top_def must stay ahead of the one that reads its replaceable flag.
  // Light is tested for the bottom cell only.
  if (!flower_ground_ok(game, floor, grass) || !top_def || !bottom_def->replaceable ||
      !top_def->replaceable || !flower_light_ok(game, bottom))
    return stack;
  const std::string name = placer ? placer->player_name() : std::string();
  // Both cells are tested before either is written, so a protected upper cell cannot leave a lone
  // bottom half. The first protected cell is recorded and ends the attempt.
  for (const engine::v3i cell : {bottom, top}) {
    if (s.interact().is_protected(cell, name)) {
      s.interact().record_protection_violation(cell, name);
      return stack;
    }
  }
  // Both halves get the same state, so a grass plant has one colour over its whole height.
  const uint8_t state = grass ? grass_palette_index(game, floor) : 0;
  const engine::NodeDef* plant = reg.block(bottom_name);
  // Only the sound's name and pitch come from the definition; the gain is fixed at 1.0.
  if (auto sound = plant->sounds.find("place"); sound != plant->sounds.end()) {
    engine::SoundParams at;
    at.pos = engine::v3f(bottom);
    s.screens().play_sound(engine::SoundSpec{sound->second.name, 1.0, sound->second.pitch}, at);
  }
  map.set_block(bottom, engine::Node{bottom_name, 0, state});
  map.set_block(top, engine::Node{bottom_name + "_top", 0, state});
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

void register_double(Game& game, const engine::Translator& tr, const DoubleRow& row) {
  engine::Server& s = game.server();
  const std::string bottom_name = std::string("vkr_flowers:") + row.name;
  const std::string top_name = bottom_name + "_top";
  // These groups are shared by both kinds and, through the later copy, by both halves, except
  // where the top changes them below.
  engine::Groups groups = {{"flammable", 2},    {"non_mycelium_plant", 1},   {"attached_node", 1},
                           {"dig_by_water", 1}, {"destroy_by_lava_flow", 1}, {"dig_by_piston", 1},
                           {"plant", 1},        {"double_plant", 1},         {"deco_block", 1}};
  if (row.grass) {
    groups["place_flowerlike"] = 2;
    groups["handy"] = 1;
    groups["shearsy"] = 1;
  } else {
    groups["flower"] = 1;
    groups["place_flowerlike"] = 1;
    groups["dig_immediate"] = 3;
  }

  engine::NodeDef bottom;
  bottom.name = bottom_name;
  bottom.description = tr(row.description);
  bottom.tiles = {png(row.bottom)};
  bottom.inventory_image = png(row.inventory ? row.inventory : row.top);
  bottom.wield_image = bottom.inventory_image;
  plant_common(bottom);
  // place_double reads this flag, so another two-high plant can be placed into the cell of this
  // one.
  bottom.replaceable = true;
  bottom.selection_box = box(row.w, 8);
  bottom.groups = groups;
  if (row.grass) {
    // The state that place_double stores is the index into this palette.
    bottom.state_mode = engine::StateMode::Colour;
    bottom.palette = "vkr_core_palette_grass.png";
    bottom.drop = seed_drop();
    vkr_item_entity::kShearsDrop.set(bottom, engine::Value::list({engine::Value(row.shears_drop)}));
  }
  doc_items::kLongdesc.set(bottom, tr(row.longdesc));
  doc_items::kUsagehelp.set(bottom,
                            tr("It can only be placed on a block on which it would also survive."));
  const bool grass = row.grass;
  // The name and the flag are captured by value because the callback outlives this call; game is
  // held by reference and must live as long as the registered block.
  bottom.on_place = [&game, bottom_name, grass](engine::ItemStack stack,
                                                const engine::ObjectRef& placer,
                                                const engine::PointedThing& pointed) {
    return place_double(game, bottom_name, grass, std::move(stack), placer, pointed);
  };
  // The halves go together: once one has gone, the other is removed without drops.
  bottom.after_destruct = [&s, bottom_name, top_name](engine::v3i pos, const engine::Node&) {
    // If the same half stands here again, its partner stays. Otherwise the partner is removed, and
    // its own callback then finds this half gone and stops, so the two do not call each other
    // endlessly.
    if (s.map().get_block(pos).name == bottom_name) return;
    if (s.map().get_block(pos + kUp).name == top_name) s.map().remove_block(pos + kUp);
  };

  // The copy must come after the bottom is complete, since it carries over the groups, palette,
  // shears drop and texts, and before the bottom is moved into the registry.
  engine::NodeDef top = bottom;
  top.name = top_name;
  top.description = bottom.description + " " + tr("(Top Part)");
  top.tiles = {png(row.top)};
  // The copied handler would place a whole plant from the top half's item.
  top.on_place = nullptr;
  top.selection_box = box(row.w, row.top_h);
  // The top does not need its own attachment, since it goes when the bottom goes.
  top.groups.erase("attached_node");
  top.groups["not_in_creative_inventory"] = 1;
  // The rating tells the halves apart: 1 is the bottom, 2 the top.
  top.groups["double_plant"] = 2;
  // A flower's top drops the bottom's item, so digging the top still yields the plant although the
  // bottom is then removed without drops.
  top.drop = row.grass ? seed_drop() : engine::Drop(bottom_name);
  // The top gets no help entry of its own; the alias registered at the end leads to the bottom's
  // entry, provided the help system is present.
  doc_items::kCreateEntry.set(top, false);
  top.after_destruct = [&s, bottom_name, top_name](engine::v3i pos, const engine::Node&) {
    if (s.map().get_block(pos).name == top_name) return;
    if (s.map().get_block(pos - kUp).name == bottom_name) s.map().remove_block(pos - kUp);
  };
  s.registry().register_block(std::move(bottom));
  s.registry().register_block(std::move(top));
  if (game.doc) game.doc->add_entry_alias("nodes", bottom_name, "nodes", top_name);
}

}  // namespace

void register_double_plants(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_flowers");
  for (const DoubleRow& row : kDoubles) register_double(game, tr, row);
}

}  // namespace survival
