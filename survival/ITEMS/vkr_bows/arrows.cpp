// The arrow item (ammunition of bows and dispensers), its recipe and dispenser shot, and
// the block that gives the arrow entity its look.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/ITEMS/vkr_bows/bows_internal.h"
#include "survival/ITEMS/vkr_bows/vkr_bows.h"
#include "survival/game.h"

namespace survival {

namespace {

// Dispensed arrows start this far in front of the dispenser's centre.
constexpr double kDispenserOffset = 0.51;
// Both values go to shoot_arrow as they are, whereas a bow works its own out from the charge. The
// help text below also states the 3 damage, so the two have to change together.
constexpr double kDispensedPower = 19;
constexpr double kDispensedDamage = 3;

// The model's boxes are given in 17ths of a block.
engine::Box box17(double x1, double x2, double y1, double y2, double z1, double z2) {
  // Coordinates count from the block's centre and may be negative: the long shaft box from -4.5 to
  // 5.5 runs from about -0.26 to 0.32 of a block.
  constexpr double u = 1.0 / 17;
  return engine::Box{{x1 * u, y1 * u, z1 * u}, {x2 * u, y2 * u, z2 * u}};
}

// The arrow lies along x, with its point on the negative side and the fletching on the positive
// one. Five fixed boxes and two rings of four cubes make 13.
std::vector<engine::Box> arrow_boxes() {
  std::vector<engine::Box> boxes = {
      // shaft
      box17(-6.5, -4.5, -1.5, 1.5, -1.5, 1.5),
      box17(-4.5, 5.5, -0.5, 0.5, -0.5, 0.5),
      box17(5.5, 6.5, -1.5, 1.5, -1.5, 1.5),
      // point
      box17(-4.5, -3.5, -2.5, 2.5, -2.5, 2.5),
      box17(-8.5, -6.5, -0.5, 0.5, -0.5, 0.5),
  };
  // Fletching: one cube in each quadrant around the shaft, in two rings.
  struct Ring {
    // `x` is where the ring starts along the shaft, `from_axis` the inner distance of its cubes
    // from the middle line.
    double x, from_axis;
  };
  for (const Ring ring : {Ring{6.5, 1.5}, Ring{7.5, 2.5}})
    for (const double sy : {-1.0, 1.0})
      for (const double sz : {-1.0, 1.0}) {
        // On a negative side the two bounds swap as well as change sign, so that the smaller one
        // stays first: for 1.5 the cube spans 1.5 to 2.5, or -2.5 to -1.5.
        const double a = ring.from_axis, b = ring.from_axis + 1;
        boxes.push_back(box17(ring.x, ring.x + 1, sy > 0 ? a : -b, sy > 0 ? b : -a, sz > 0 ? a : -b,
                              sz > 0 ? b : -a));
      }
  return boxes;
}

}  // namespace

// The dispenser callback keeps a reference to `bows`, which therefore has to live as long as the
// registered item can be dispensed.
void register_arrow_items(Game& game, VkrBows& bows) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_bows");

  engine::ItemDef arrow;
  arrow.name = vkr_bows::kArrow;
  arrow.description = tr("Arrow");
  arrow.inventory_image = "vkr_bows_arrow_inv.png";
  arrow.groups = {{"ammo", 1}, {"ammo_bow", 1}};
  doc_items::kLongdesc.set(
      arrow,
      tr("Arrows are ammunition for bows and dispensers.") + "\n" +
          tr("An arrow fired from a bow has a regular damage of 1-9. At full charge, there's a "
             "20% chance of a critical hit dealing 10 damage instead. An arrow fired from a "
             "dispenser always deals 3 damage.") +
          "\n" +
          tr("Arrows might get stuck on solid blocks and can be retrieved again. They are also "
             "capable of pushing wooden buttons."));
  doc_items::kUsagehelp.set(
      arrow, tr("To use arrows as ammunition for a bow, just put them anywhere in your "
                "inventory, they will be used up automatically. To use arrows as ammunition for "
                "a dispenser, place them in the dispenser's inventory. To retrieve an arrow that "
                "sticks in a block, simply walk close to it."));
  vkr_dispensers::kOnDispense.set(
      arrow, OnDispense([&bows](engine::ItemStack, engine::v3i dispenser_pos, engine::v3i,
                                const engine::Node&, engine::v3f dir, const std::string&) {
        // A block reaches 0.5 from its centre, so the arrow starts just outside. From a dispenser
        // at z 8 facing -Z it starts at z 7.49.
        const engine::v3f from = engine::v3f(dispenser_pos) + dir * kDispenserOffset;
        // The null shooter means that no player is linked to the shot.
        bows.shoot_arrow(vkr_bows::kArrow, from, dir,
                         std::atan2(dir.z, dir.x) - std::numbers::pi / 2, nullptr, kDispensedPower,
                         kDispensedDamage);
        // No stack is handed back. The dispenser itself uses up the arrow, so five in its slot
        // become four.
        return std::optional<engine::ItemStack>();
      }));
  s.registry().register_craft_item(arrow);
  // One column of three rows, flint above stick above feather, gives four arrows.
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      std::string(vkr_bows::kArrow) + " 4",
      {{"vkr_core:flint"}, {"vkr_core:stick"}, {"vkr_mobitems:feather"}}));

  // This block exists for the entity's look, so it is kept out of the creative inventory.
  engine::NodeDef box;
  box.name = vkr_bows::kArrowBox;
  box.drawtype = "nodebox";
  box.box = engine::NodeBox::fixed_boxes(arrow_boxes());
  box.groups = {{"not_in_creative_inventory", 1}, {"dig_immediate", 3}};
  box.state_mode = engine::StateMode::Facing;
  box.carries_light = true;
  box.sunlight_passes = true;
  box.ground_content = false;
  box.tiles = {"vkr_bows_arrow.png^[transformFX",
               "vkr_bows_arrow.png^[transformFX",
               "vkr_bows_arrow_back.png",
               "vkr_bows_arrow_front.png",
               "vkr_bows_arrow.png",
               "vkr_bows_arrow.png^[transformFX"};
  s.registry().register_block(box);
}

}  // namespace survival
