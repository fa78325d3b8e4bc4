// The three throwable items: thrown with the punch key, the snowball and the egg also by
// dispensers.
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "engine/world/entity.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/ITEMS/vkr_throwing/throwing_internal.h"
#include "survival/ITEMS/vkr_throwing/vkr_throwing.h"
#include "survival/game.h"

namespace survival {

namespace {

// One row per item. The registration loop below turns it into an item definition, so a fourth item
// needs a row here, an entry in VkrThrowing::projectile_of and a row in kProjectiles; without a
// projectile, using it does nothing and leaves the stack whole.
struct ThrownRow {
  const char* name;
  const char* description;
  const char* image;
  const char* group;
  const char* longdesc;
  // When set, the inventory image is also used as the wield image; otherwise that field of the
  // definition stays at its default.
  bool wield_image = false;
  bool dispensed = false;  // a dispenser throws it (else it drops it as an item)
};

constexpr ThrownRow kItems[] = {
    {.name = vkr_throwing::kSnowball,
     .description = "Snowball",
     .image = "vkr_throwing_snowball.png",
     .group = "weapon_ranged",
     .longdesc = "Snowballs can be thrown or launched from a dispenser for fun. Hitting something "
                 "with a snowball does nothing.",
     .dispensed = true},
    {.name = vkr_throwing::kEgg,
     .description = "Egg",
     .image = "vkr_throwing_egg.png",
     .group = "craftitem",
     .longdesc = "Eggs can be thrown or launched from a dispenser and breaks on impact. There is "
                 "a small chance that 1 or even 4 chicks will pop out of the egg.",
     .dispensed = true},
    {.name = vkr_throwing::kEnderPearl,
     .description = "Ender Pearl",
     .image = "vkr_throwing_ender_pearl.png",
     .group = "transport",
     .longdesc = "An ender pearl is an item which can be used for teleportation at the cost of "
                 "health. It can be thrown and teleport the thrower to its impact location when "
                 "it hits a solid block or a plant. Each teleportation hurts the user by 5 hit "
                 "points.",
     .wield_image = true},
};

constexpr int kStackMax = 16;
// Players throw from this height above their feet; dispensers from this far in front.
constexpr double kThrowHeight = 1.5;
constexpr double kDispenserOffset = 0.51;

}  // namespace

// The handlers keep references to the server and to `throwing`, so both must outlive the
// registered items. The name is captured as a string of their own.
void register_throwing_items(Game& game, VkrThrowing& throwing) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_throwing");
  for (const ThrownRow& row : kItems) {
    const std::string name = row.name;
    engine::ItemDef def;
    def.name = name;
    def.description = tr(row.description);
    def.inventory_image = row.image;
    if (row.wield_image) def.wield_image = row.image;
    def.stack_max = kStackMax;
    def.groups = {{row.group, 1}};
    doc_items::kLongdesc.set(def, tr(row.longdesc));
    doc_items::kUsagehelp.set(def, tr("Use the punch key to throw."));
    // Whatever the player points at, the item is thrown along the look.
    def.on_use = [&s, &throwing, name](engine::ItemStack stack, const engine::ObjectRef& user,
                                       const engine::PointedThing&) {
      engine::Player* p = engine::player_of(user);
      // A user that is not a player has no look to throw along, so the stack goes back untouched.
      if (!p) return std::optional<engine::ItemStack>(stack);
      engine::ObjectRef o =
          throwing.throw_item(name, p->get_pos() + engine::v3f{0, kThrowHeight, 0}, p->look_dir());
      // A throw that adds no projectile costs nothing: this return comes before the stack is
      // reduced.
      if (!o || !o->entity()) return std::optional<engine::ItemStack>(stack);
      // throw_item knows nothing of the thrower, so the name is added here. A pearl finds its
      // player through this field when it stops.
      o->entity()->set_field(vkr_throwing::kThrower, p->name());
      if (!s.creative_mode()) stack.take(1);
      return std::optional<engine::ItemStack>(stack);
    };
    if (row.dispensed)
      vkr_dispensers::kOnDispense.set(
          def, OnDispense([&throwing, name](engine::ItemStack stack, engine::v3i dispenser_pos,
                                            engine::v3i, const engine::Node&, engine::v3f dir,
                                            const std::string&) {
            // Cells are centred on whole coordinates, so 0.51 puts the start just past the face at
            // 0.5. A dispenser at {0, 4, 0} facing {0, 0, 1} throws from {0, 4, 0.51}.
            const engine::v3f from = engine::v3f(dispenser_pos) + dir * kDispenserOffset;
            // The result tells the two outcomes apart: the stack handed back means nothing was
            // thrown, an empty optional means the projectile is on its way. No thrower is recorded
            // in either case.
            if (!throwing.throw_item(name, from, dir))
              return std::optional<engine::ItemStack>(stack);
            return std::optional<engine::ItemStack>();
          }));
    s.registry().register_craft_item(def);
  }
}

}  // namespace survival
