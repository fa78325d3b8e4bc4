/*
 * Registers the spawner block and the doll entity inside it, and configures a spawner once it is
 * placed. Setup writes the settings into the block's metadata, finds or spawns the doll, hands it
 * the creature name and starts the block timer. Nothing but position ties the doll to its block:
 * setup and the block's destruct callback both search around the cell for it. The creature name is
 * held twice, under "Mob" in the metadata and in the doll's "_mob" field, so both have to change
 * together.
 */
#include "survival/ITEMS/vkr_mobspawners/vkr_mobspawners.h"

#include <memory>
#include <numbers>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kMobField = "_mob";
constexpr const char* kDefaultMob = "zuva_da:pig";
constexpr double kFirstTimer = 2.0;

// The doll of the spawner at pos: the first object within 0.5 that is a doll.
engine::ObjectRef find_doll(engine::Server& s, engine::v3i pos) {
  // The doll is spawned 0.3 below pos, well inside the 0.5 radius. The doll of a spawner one cell
  // higher stands 0.7 away, so stacked spawners don't pick up each other's dolls.
  for (const engine::ObjectRef& o : s.entities().objects_in_radius(engine::v3f(pos), 0.5))
    if (o && o->is_valid() && !o->is_player() && o->kind_name() == VkrMobspawners::kDoll) return o;
  return nullptr;
}

// The doll shows the creature it names; the creature kinds' looks join with them.
void shape_doll(engine::Object& doll, const std::string& mob) {
  if (engine::Entity* e = doll.entity()) e->set_field(kMobField, mob);
}

void register_spawner_block(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_mobspawners");
  engine::NodeDef d;
  d.name = VkrMobspawners::kSpawner;
  d.description = tr("Mob Spawner");
  d.tiles = {"mob_spawner.png"};
  d.drawtype = "glasslike";
  d.carries_light = true;
  d.ground_content = false;
  d.groups = {{"pickaxey", 1}, {"material_stone", 1}, {"deco_block", 1}};
  d.drop = engine::Drop(std::string());
  d.sounds = VkrSounds::node_sound_metal_defaults();
  vkr_autogroup::kBlastResistance.set(d, 25);
  vkr_autogroup::kHardness.set(d, 5);
  doc_items::kLongdesc.set(
      d, tr("A mob spawner regularily causes mobs to appear around it while a player is nearby. "
            "Some mob spawners are disabled while in light."));
  doc_items::kUsagehelp.set(
      d, tr("If you have a spawn egg, you can use it to change the mob to spawn. Just place the "
            "item on the mob spawner. Player-set mob spawners always spawn mobs regardless of the "
            "light level."));
  // The doll goes with its spawner.
  d.on_destruct = [&s](engine::v3i pos) {
    // Null when the spawner was never set up, and then there is nothing to remove.
    if (engine::ObjectRef doll = find_doll(s, pos)) doll->remove();
  };
  s.registry().register_block(std::move(d));
}

void register_doll(Game& game) {
  engine::EntityKind kind;
  kind.name = VkrMobspawners::kDoll;
  kind.initial_properties.max_health = 1;
  kind.initial_properties.physical = false;
  kind.initial_properties.pointable = false;
  kind.initial_properties.visual = "mesh";
  kind.initial_properties.makes_footstep_sound = false;
  kind.initial_properties.automatic_rotate = 2.9 * std::numbers::pi;
  kind.custom.set(kMobField, kDefaultMob);
  kind.custom.set("timer", 0);
  // The saved text is the bare creature name, in the form get_saved_data writes it. An empty text
  // falls back to kDefaultMob, so "_mob" is filled in either case.
  kind.on_activate = [](engine::Entity& self, const std::string& saved, double) {
    shape_doll(self, saved.empty() ? kDefaultMob : saved);
    self.set_velocity({0, 0, 0});
    self.set_acceleration({0, 0, 0});
    self.set_armor({{"immortal", 1}});
  };
  kind.on_punch = [](engine::Entity&, const engine::ObjectRef&, double, const engine::ToolProfile&,
                     engine::v3f, double) { return true; };
  kind.get_saved_data = [](engine::Entity& self) { return self.field(kMobField).as_string(); };
  game.server().entities().register_entity(VkrMobspawners::kDoll, std::move(kind));
}

}  // namespace

void VkrMobspawners::setup_spawner(engine::v3i pos, const SpawnerSettings& settings) {
  engine::Server& s = game_.server();
  // Checked before anything is written: a cell without metadata gets no settings, no doll and no
  // timer, just the warning.
  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) {
    s.log().warning("[vkr_mobspawners] no spawner to set up at a cell that is not loaded");
    return;
  }
  // Each call writes all six keys, so no value of an earlier setup survives. After a setup with
  // max_light 7, one with default settings puts 15 back.
  meta->set_string("Mob", settings.mob);
  meta->set_int("MinLight", settings.min_light);
  meta->set_int("MaxLight", settings.max_light);
  meta->set_int("MaxMobsInArea", settings.max_mobs_in_area);
  meta->set_int("PlayerDistance", settings.player_distance);
  meta->set_int("YOffset", settings.y_offset);
  engine::ObjectRef doll = find_doll(s, pos);
  // An existing doll is reused, which keeps repeated setups at one doll per spawner.
  if (!doll)
    doll =
        s.entities().spawn_entity(engine::v3f(pos) - engine::v3f{0, 0.3, 0}, kDoll, settings.mob);
  // Covers the reused doll, which still names the previous creature. The spawn above can also
  // yield null, hence the second test.
  if (doll) shape_doll(*doll, settings.mob);
  s.map().timer(pos).start(kFirstTimer);
}

void load_vkr_mobspawners(Game& game) {
  game.vkr_mobspawners = std::make_unique<VkrMobspawners>(game);
  register_spawner_block(game);
  register_doll(game);
}

}  // namespace survival
