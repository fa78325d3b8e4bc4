// The corner-stair module: the inner and outer corner forms of every stair and the rule
// that turns a stair placed in a corner pattern into one (the design is told in
// vkr_stairs.h).
#include <memory>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/vkr_stairs/vkr_stairs.h"
#include "survival/game.h"

namespace survival {

using engine::Box;
using engine::v3i;

namespace {

// In the frame of facing 0: the stair rises toward +Z, and seen from its low side (looking
// along +Z) left is -X.
const Box kLowerHalf{{-0.5, -0.5, -0.5}, {0.5, 0, 0.5}};
const Box kUpperBack{{-0.5, 0, 0}, {0.5, 0.5, 0.5}};
const Box kUpperBackLeft{{-0.5, 0, 0}, {0, 0.5, 0.5}};
const Box kUpperFrontLeft{{-0.5, 0, -0.5}, {0, 0.5, 0}};

struct CornerForm {
  const char* suffix;
  std::vector<Box> boxes;
};

const CornerForm kForms[] = {
    {"_inner", {kLowerHalf, kUpperBack, kUpperFrontLeft}},
    {"_outer", {kLowerHalf, kUpperBackLeft}},
};

// The horizontal direction a stair's high back points to, for the upright facings 0 to 3
// and the upside-down ones 20 to 23; absent for any other state byte.
std::optional<v3i> back_of(uint8_t state) {
  if (state > 3 && (state < 20 || state > 23)) return std::nullopt;
  return engine::facing_to_dir(state);
}

}  // namespace

void VkrStairs::CornerStair::add(const std::string& stair_name,
                                 const std::optional<std::string>& texture_override) {
  engine::Registry& reg = game_.server().registry();
  const std::shared_ptr<engine::ItemDef> copy = reg.copy_definition(stair_name);
  if (!copy || copy->kind != engine::ItemKind::Block)
    throw engine::RegistrationError("[vkr_stairs] corner stairs: no stair " + stair_name);
  const auto& stair = static_cast<const engine::NodeDef&>(*copy);
  for (const CornerForm& form : kForms) {
    engine::NodeDef def = stair;
    const std::string name = stair_name + form.suffix;
    def.name = ":" + name;
    def.drawtype = "nodebox";
    def.mesh.clear();
    def.box = engine::NodeBox::fixed_boxes(form.boxes);
    if (texture_override == "woodlike" && !def.tiles.empty())
      def.tiles = {def.tiles.size() > 1 ? def.tiles[1] : def.tiles[0]};
    def.groups["not_in_creative_inventory"] = 1;
    def.drop = stair_name;
    doc_items::kCreateEntry.set(def, false);
    reg.register_block(std::move(def));
    if (game_.doc) game_.doc->add_entry_alias("nodes", stair_name, "nodes", name);
  }
  const CornerStair* self = this;
  reg.override_item(stair_name, [self](engine::ItemDef& item) {
    static_cast<engine::NodeDef&>(item).after_place = [self](v3i pos, const engine::ObjectRef&,
                                                             const engine::ItemStack&,
                                                             const engine::PointedThing&) {
      self->shape_placed(pos);
      return false;
    };
  });
}

void VkrStairs::CornerStair::shape_placed(v3i pos) const {
  engine::Map& map = game_.server().map();
  const engine::Registry& reg = game_.server().registry();
  const engine::Node placed = map.get_block(pos);
  const std::optional<v3i> back = back_of(placed.state);
  if (!back || !reg.block(placed.name + "_outer") || !reg.block(placed.name + "_inner")) return;
  // A plain stair of the same material whose back is perpendicular to this one's.
  auto corner_partner = [&](v3i at) {
    const engine::Node n = map.get_block(at);
    if (n.name != placed.name) return false;
    const std::optional<v3i> other = back_of(n.state);
    return other && other->x * back->x + other->z * back->z == 0;
  };
  const char* suffix = corner_partner(pos + *back)   ? "_outer"
                       : corner_partner(pos - *back) ? "_inner"
                                                     : nullptr;
  if (suffix) map.swap_block(pos, engine::Node{placed.name + suffix, placed.light, placed.state});
}

}  // namespace survival
