// Spawn eggs: one craft item per creature kind that places that creature (tamed by the
// placer unless it sneaks or the creature is a monster) or changes the creature of a
// spawner; and old creature names that turn into their new kinds.
#include <memory>

#include "engine/core/item_stack.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"
#include "survival/MISC/vkr_privs/vkr_privs_fields.h"

namespace survival {

namespace {

constexpr const char* kSpawner = VkrMobspawners::kSpawner;
// The limit is in bytes, not characters, and the cut keeps characters whole, so a tag can end up
// shorter than 30 bytes.
constexpr size_t kNameBytes = 30;

}  // namespace

// The egg item shares its name with the creature kind, so the handler can use that one string for
// both. The handler keeps a pointer to this object, which must therefore outlive the registered
// item.
void Mobs::register_egg(const std::string& mob, const std::string& desc,
                        const std::string& background, int addegg, bool no_creative) {
  const engine::Translator tr = server().translator("vkr_mobs");
  engine::ItemDef egg;
  // The leading colon belongs to the registration only; the item is later found under the plain
  // creature name.
  egg.name = ":" + mob;
  egg.description = desc;
  egg.inventory_image =
      addegg == 1 ? "mobs_chicken_egg.png^(" + background + "^[mask:mobs_chicken_egg_overlay.png)"
                  : background;
  egg.groups = {{"spawn_egg", 1}};
  // The setting is read at registration, so it must be known before the eggs are registered.
  if (creative_mode && no_creative) egg.groups["not_in_creative_inventory"] = 1;
  doc_items::kLongdesc.set(egg, tr("This allows you to place a single mob."));
  doc_items::kUsagehelp.set(
      egg, tr("Just place it where you want the mob to appear. Animals will spawn tamed, unless "
              "you hold down the sneak key while placing. If you place this on a mob spawner, "
              "you change the mob it spawns."));

  // Each early return of the unchanged stack means the egg is kept. The order matters: the clicked
  // block's own handler goes first, then the target cell is checked, then the spawner case, and
  // only then is a creature placed.
  egg.on_place = [this, mob](
                     engine::ItemStack stack, const engine::ObjectRef& placer,
                     const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    if (!pointed.is_node()) return stack;
    engine::Server& s = server();
    engine::Player* player = engine::player_of(placer);
    const std::string name = player ? player->name() : "";

    // A block with a right-click handler (a chest) takes the click, sneaking or not.
    const engine::Node under = s.map().get_block(pointed.under);
    const engine::NodeDef* under_def = s.registry().block(under.name);
    if (under_def && under_def->on_right_click) {
      std::optional<engine::ItemStack> result =
          under_def->on_right_click(pointed.under, under, placer, stack, pointed);
      // A handler without a result has not changed the stack, so the egg stays as it was.
      return result ? *result : stack;
    }

    const engine::v3i pos = pointed.above;
    // This also guards the spawner case below: a protected cell above a spawner stops the change,
    // and without recording a violation.
    if (!within_limits(engine::v3f(pos), 0) || s.interact().is_protected(pos, name)) return stack;

    if (under.name == kSpawner) {
      if (s.interact().is_protected(pointed.under, name)) {
        s.interact().record_protection_violation(pointed.under, name);
        return stack;
      }
      if (!s.commands().has_priv(name, kMaphack)) {
        const engine::Translator tr = s.translator("vkr_mobs");
        s.screens().send_chat(name,
                              tr("You need the “maphack” privilege to change the mob spawner."));
        return stack;
      }
      if (setup_spawner) setup_spawner(pointed.under, mob);
      // Only the creative setting keeps the egg here, not the creative privilege.
      if (!creative_mode) stack.take(1);
      return stack;
    }

    // An egg may be registered for a name that has no creature kind; it then does nothing and is
    // not used up.
    if (!s.entities().entity_kind(mob)) return stack;
    // The creature starts one block above the cell in front of the clicked face: clicking the top
    // of a block at height -1 gives cell 0 and a start at height 1.
    engine::ObjectRef o = s.entities().spawn_entity(engine::v3f(pos) + engine::v3f{0, 1, 0}, mob);
    Mob* m = o ? creature(*o) : nullptr;
    if (!m) return stack;
    if (m->def->type != "monster" && !(player && player->controls().sneak)) {
      m->owner_own = name;
      m->tamed = true;
    }
    // A renamed egg passes its name on. The tag must be set before update_tag, which carries it to
    // the visible object.
    const std::string tag = stack.meta().get_string("name");
    if (!tag.empty()) {
      m->nametag = std::string(engine::cut_utf8(tag, kNameBytes));
      update_tag(*m);
    }
    // Unlike the spawner case, this also honours the creative privilege, and it is reached only
    // after the creature exists, so a failed spawn costs nothing.
    if (!is_creative(name)) stack.take(1);
    return stack;
  };
  server().registry().register_craft_item(std::move(egg));
}

// Old items resolve through the alias, while old objects need an entity kind of their own, which
// replaces itself on its first step. Only the position is handed over; the new creature starts
// afresh.
void Mobs::alias_mob(const std::string& old_name, const std::string& new_name) {
  server().registry().register_alias(old_name, new_name);
  const std::string name = ":" + old_name;
  engine::EntityKind kind;
  kind.name = name;
  kind.initial_properties.physical = false;
  kind.on_step = [this, new_name](engine::Entity& self, double, const engine::MoveResult&) {
    // The new kind is looked up at step time, so it may be registered after this call.
    if (server().entities().entity_kind(new_name))
      server().entities().spawn_entity(self.get_pos(), new_name);
    self.remove();
  };
  server().entities().register_entity(name, std::move(kind));
}

}  // namespace survival
