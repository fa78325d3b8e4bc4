/*
 * Registers the Nether portal block, hooks obsidian into portal lighting and breaking, and starts
 * the End portal's registration. The definitions hold almost no logic: their callbacks capture the
 * game and forward to game.vkr_portals, which does the searching, lighting, teleporting and
 * destroying. That object therefore has to exist before a callback runs, and the game has to
 * outlive the registered definitions. Obsidian must already be registered when loading reaches its
 * override.
 */
#include "survival/ITEMS/vkr_portals/vkr_portals.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/objects/object.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_fire/vkr_fire_fields.h"
#include "survival/game.h"

namespace survival {

namespace {

namespace vp = vkr_portals;

engine::NodeDef portal_def(Game& game, const engine::Translator& tr) {
  engine::NodeDef def;
  def.name = vp::kPortal;
  def.description = tr("Nether Portal");
  def.groups = {{"not_in_creative_inventory", 1}};
  def.drop = engine::Drop(std::string());
  vkr_autogroup::kHardness.set(def, -1.0);
  vkr_autogroup::kBlastResistance.set(def, 0.0);
  def.state_mode = engine::StateMode::Facing;
  // One sheet 0.2 thick in the portal's plane; facing 1 turns it about the vertical.
  def.drawtype = "nodebox";
  // The sheet is thin along z and full width along x, so only the two z faces are broad. The four
  // blank tiles go to the narrow edges and the last two entries to the broad faces.
  def.box = engine::NodeBox::fixed_boxes({engine::Box{{-0.5, -0.5, -0.1}, {0.5, 0.5, 0.1}}});
  def.tiles = {"blank.png",
               "blank.png",
               "blank.png",
               "blank.png",
               "vkr_portals_portal.png^[verticalframe:16:0.5",
               "vkr_portals_portal.png^[verticalframe:16:0.5"};
  def.use_texture_alpha = "blend";
  def.post_effect_color = "#B4330759";
  def.carries_light = true;
  def.sunlight_passes = true;
  def.light_source = 11;
  // Objects have to be able to stand inside the block, since teleporting acts on those within it.
  def.blocks_movement = false;
  def.diggable = false;
  def.pointable = false;
  def.replaceable = false;
  def.ground_content = false;
  // Removing one portal block passes its position on, so the rest of the portal can be handled
  // from there.
  def.on_destruct = [&game](engine::v3i pos) { game.vkr_portals->destroy_portal(pos); };
  doc_items::kLongdesc.set(
      def, tr("A Nether portal teleports creatures and objects to the hot and dangerous Nether "
              "dimension (and back!). Enter at your own risk!"));
  doc_items::kUsagehelp.set(
      def, tr("Stand in the portal for a moment to activate the teleportation. Entering a Nether "
              "portal for the first time will also create a new portal in the other dimension. "
              "If a Nether portal has been built in the Nether, it will lead to the Overworld. A "
              "Nether portal is destroyed if the any of the obsidian which surrounds it is "
              "destroyed, or if it was caught in an explosion."));
  return def;
}

void override_obsidian(Game& game, const engine::Translator& tr) {
  engine::Registry& reg = game.server().registry();
  // A missing obsidian is a load-order fault: the override stops the start.
  reg.override_item(vp::kObsidian, [&game, &tr](engine::ItemDef& item) {
    // The cast is unchecked: the name must belong to a block, not to a plain item.
    auto& def = static_cast<engine::NodeDef&>(item);
    // The long description is extended, keeping what obsidian already had, while the usage help
    // below is replaced outright.
    doc_items::kLongdesc.set(def, doc_items::kLongdesc.get(def) + "\n" +
                                      tr("Obsidian is also used as the frame of Nether portals."));
    doc_items::kUsagehelp.set(
        def, tr("To open a Nether portal, place an upright frame of obsidian with a width of 4 "
                "blocks and a height of 5 blocks, leaving only air in the center. After placing "
                "this frame, light a fire in the obsidian frame. Nether portals only work in the "
                "Overworld and the Nether."));
    // This applies to every obsidian block, in a frame or not, and replaces any on_destruct set
    // earlier on the definition.
    def.on_destruct = [&game](engine::v3i pos) { game.vkr_portals->destroy_portal(pos); };
    vkr_fire::kOnIgnite.set(
        def, [&game](const engine::ObjectRef& user, const engine::PointedThing& pointed) {
          if (!pointed.is_node()) return false;
          // A missing user or one that is not a player is passed on as an empty name.
          return game.vkr_portals->ignite(user && user->is_player() ? user->player_name() : "",
                                          pointed.under);
        });
  });
}

}  // namespace

void load_vkr_portals(Game& game) {
  engine::Server& s = game.server();
  // Created first because the callbacks registered below dereference this pointer without a check.
  game.vkr_portals = std::make_unique<VkrPortals>(game);
  const engine::Translator tr = s.translator("vkr_portals");
  s.registry().register_block(portal_def(game, tr));
  engine::TimedRule rule;
  rule.label = vp::kTeleportRule;
  // Only Nether portal blocks are listed; End portal blocks have a separate rule label and
  // handler.
  rule.nodes = {vp::kPortal};
  rule.interval = 1;
  rule.chance = 2;
  rule.action = [&game](engine::v3i pos, const engine::Node&, int, int) {
    game.vkr_portals->teleport_rule(pos);
  };
  s.rules().register_timed_rule(rule);
  override_obsidian(game, tr);
  register_end_portal(game, tr);
}

}  // namespace survival
