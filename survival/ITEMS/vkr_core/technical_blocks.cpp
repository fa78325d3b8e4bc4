// The technical blocks of the world layout: the barrier, the realm barrier and the void,
// invisible blocks that only their own rules place.
#include <limits>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_core/technical_blocks.h"
#include "survival/MISC/vkr_privs/vkr_privs_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kTechnicalBlastResistance = 18000003;
constexpr const char* kBarrierImage = "vkr_core_barrier.png";

// The barrier's place handler: a right-click handler of the pointed block first, then only
// holders of `maphack` place it; the placer alone then sees a particle at the barrier.
engine::OnPlace barrier_place(Game& game) {
  return [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                 const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    if (!pointed.is_node()) return std::nullopt;
    engine::Server& s = game.server();
    engine::Player* player = engine::player_of(placer);
    const engine::Node under = s.map().get_block(pointed.under);
    const engine::NodeDef* under_def = s.registry().block(under.name);
    if (under_def && under_def->on_right_click && !(player && player->controls().sneak)) {
      std::optional<engine::ItemStack> result =
          under_def->on_right_click(pointed.under, under, placer, stack, pointed);
      return result ? *result : stack;
    }
    const std::string name = player ? player->name() : "";
    if (!s.commands().has_priv(name, kMaphack)) {
      if (player) s.screens().send_chat(name, kBarrierDenied);
      return stack;
    }
    auto [left, placed] = s.interact().place_block_item(stack, placer, pointed);
    if (placed && player) {
      engine::ParticleDef particle;
      particle.pos = engine::v3f(*placed);
      particle.expiration_time = 1;
      particle.size = 8;
      particle.texture = kBarrierImage;
      particle.glow = 14;
      particle.player = name;
      s.screens().add_particle(particle);
    }
    return left;
  };
}

// A place handler that never places and tells the player why, in red.
engine::OnPlace refuse_place(Game& game, const char* message) {
  return [&game, message](engine::ItemStack stack, const engine::ObjectRef& placer,
                          const engine::PointedThing&) -> std::optional<engine::ItemStack> {
    if (engine::Player* player = engine::player_of(placer))
      game.server().screens().send_chat(player->name(), engine::colorize("#FF0000", message));
    return stack;
  };
}

// One technical block: invisible, not diggable, dropping nothing, placed only by its rule.
// One technical block; a row leaves out: no damage, the barrier's placement rule, no help
// texts and no help entry.
struct TechnicalRow {
  const char* name;
  const char* description;
  double blast_resistance;
  const char* image;  // inventory and wield image
  bool walkable;
  bool pointable;
  int damage_per_second = 0;
  engine::Groups groups;
  // The chat text of a refused placement; nullptr: the barrier's rule.
  const char* refusal = nullptr;
  const char* longdesc = nullptr;
  const char* usagehelp = nullptr;
  bool help_entry = false;
};

const TechnicalRow kTechnicalRows[] = {
    {.name = "vkr_core:barrier",
     .description = "Barrier",
     .blast_resistance = kTechnicalBlastResistance,
     .image = kBarrierImage,
     .walkable = true,
     .pointable = true,
     .groups = {{"creative_breakable", 1}, {"not_in_creative_inventory", 1}, {"not_solid", 1}},
     .longdesc = "Barriers are invisble walkable blocks. They are used to create boundaries of "
                 "adventure maps and the "
                 "like. Monsters and animals won't appear on barriers, and fences do not "
                 "connect to barriers. Other "
                 "blocks can be built on barriers like on any other block.",
     .usagehelp = "When you hold a barrier in hand, you reveal all "
                  "placed barriers in a short distance around you.",
     .help_entry = true},
    {.name = "vkr_core:realm_barrier",
     .description = "Realm Barrier",
     .blast_resistance = kTechnicalBlastResistance,
     .image = "vkr_core_barrier.png^[colorize:#FF00FF:127^[transformFX",
     .walkable = true,
     .pointable = false,
     .damage_per_second = 8,
     .groups = {{"not_in_creative_inventory", 1}, {"not_solid", 1}},
     .refusal = kRealmBarrierDenied},
    // Explosions never remove the void.
    {.name = "vkr_core:void",
     .description = "Void",
     .blast_resistance = std::numeric_limits<double>::infinity(),
     .image = "vkr_core_void.png",
     .walkable = false,
     .pointable = false,
     .groups = {{"not_in_creative_inventory", 1}},
     .refusal = kVoidDenied},
};

engine::NodeDef technical_def(Game& game, const engine::Translator& tr, const TechnicalRow& row) {
  engine::NodeDef def;
  def.name = row.name;
  def.description = tr(row.description);
  def.stack_max = 64;
  vkr_autogroup::kHardness.set(def, -1);
  vkr_autogroup::kBlastResistance.set(def, row.blast_resistance);
  def.drawtype = "airlike";
  def.tiles = {"blank.png"};
  def.inventory_image = row.image;
  def.wield_image = row.image;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.ground_content = false;
  def.blocks_movement = row.walkable;
  def.pointable = row.pointable;
  def.damage_per_second = row.damage_per_second;
  def.drop = engine::Drop(std::string());
  def.node_placement_prediction = "";
  def.groups = row.groups;
  def.on_place = row.refusal ? refuse_place(game, row.refusal) : barrier_place(game);
  if (row.longdesc) doc_items::kLongdesc.set(def, tr(row.longdesc));
  if (row.usagehelp) doc_items::kUsagehelp.set(def, tr(row.usagehelp));
  if (!row.help_entry) doc_items::kCreateEntry.set(def, false);
  return def;
}

}  // namespace

void load_technical_blocks(Game& game) {
  const engine::Translator tr = game.server().translator("vkr_core");
  for (const TechnicalRow& row : kTechnicalRows)
    game.server().registry().register_block(technical_def(game, tr, row));
}

}  // namespace survival
