// The lookup tool's load: `doc.sub.identifier`, the solid and the liquid tool (which swap
// into each other), their recipes, the older name and the liquid tool's help alias.
#include <memory>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_identifier/doc_identifier.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

// The place and secondary-use handler of a tool: a pointed block's right-click handler
// takes the click unless the player sneaks; otherwise the tool becomes the other mode.
engine::OnPlace switch_to(Game& game, const char* other) {
  // The closure keeps game by reference and other as a bare pointer, so both must stay valid for
  // as long as the registered definition; pass string constants here, not the buffer of a
  // temporary string.
  return [&game, other](engine::ItemStack stack, const engine::ObjectRef& placer,
                        const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    engine::Server& s = game.server();
    if (pointed.is_node()) {
      const engine::Player* player = engine::player_of(placer);
      const engine::Node node = s.map().get_block(pointed.under);
      const engine::NodeDef* def = s.registry().block(node.name);
      // Without a player behind placer the sneak test counts as not sneaking, so the block's own
      // handler still gets the click.
      if (!(player && player->controls().sneak) && def && def->on_right_click) {
        auto handler = def->on_right_click;
        std::optional<engine::ItemStack> result =
            handler(pointed.under, node, placer, stack, pointed);
        // A handler that returns nothing means no change, so the stack goes back as it was instead
        // of passing on an empty optional.
        return result ? result : std::optional<engine::ItemStack>(stack);
      }
    }
    // Built from the name alone, so nothing stored on the old stack carries over to the other
    // mode.
    return engine::ItemStack(other);
  };
}

engine::ItemDef tool(Game& game, const char* name, const char* image, const char* other) {
  engine::ItemDef def;
  def.kind = engine::ItemKind::Tool;
  def.name = name;
  def.description = game.server().translator("doc_identifier")("Lookup Tool");
  def.inventory_image = def.wield_image = image;
  def.range = 10;
  def.tool = engine::ToolProfile{};  // empty: it digs and hurts nothing
  def.on_use = [&game](engine::ItemStack stack, const engine::ObjectRef& user,
                       const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    engine::Player* player = engine::player_of(user);
    // Tested at each use because the closure holds game, not the identifier; the stack is returned
    // unchanged, so looking things up costs the tool nothing.
    if (player && game.doc && game.doc->sub.identifier)
      game.doc->sub.identifier->identify(*player, pointed);
    return stack;
  };
  def.on_place = switch_to(game, other);
  def.on_secondary_use = switch_to(game, other);
  return def;
}

}  // namespace

// Without the help system nothing is registered, neither tools nor recipes. The identifier is
// created before the tools whose on_use looks for it.
void load_doc_identifier(Game& game) {
  if (!game.doc) return;
  engine::Server& s = game.server();
  const engine::Translator t = s.translator("doc_identifier");
  game.doc->sub.identifier = std::make_shared<DocIdentifier>(game);

  engine::ItemDef solid =
      tool(game, doc_identifier::kSolid, "doc_identifier_identifier.png", doc_identifier::kLiquid);
  doc_items::kLongdesc.set(
      solid, t("This useful little helper can be used to quickly learn more about your "
               "surroundings. It identifies blocks, items and other things and shows you "
               "detailed information about the thing you have used it on."));
  doc_items::kUsagehelp.set(
      solid, t("Punch any block, item or other thing of which you wish to learn more about. "
               "This will open up the corresponding help entry. Use the tool to switch between "
               "two modes: in liquid mode the tool points at liquids as well, in solid mode it "
               "does not."));
  // An explicit false overrides the category's hidden default when DocItems::gather_descs builds
  // the entry, so players can read about this tool before they own one.
  doc_items::kHidden.set(solid, false);
  // The definition is moved away here, so every field and help text must be set before this call.
  s.registry().register_tool(std::move(solid));

  engine::ItemDef liquid = tool(game, doc_identifier::kLiquid,
                                "doc_identifier_identifier_liquid.png", doc_identifier::kSolid);
  liquid.points_at_liquids = true;
  // The groups keep the second mode out of the creative inventory and the craft guide, so players
  // meet it by switching from the solid tool.
  liquid.groups = {
      {"not_in_creative_inventory", 1}, {"not_in_craft_guide", 1}, {"disable_repair", 1}};
  // gather_descs skips a definition with a false here; the alias added below leads lookups of the
  // liquid tool to the solid tool's entry instead.
  doc_items::kCreateEntry.set(liquid, false);
  s.registry().register_tool(std::move(liquid));

  game.doc->add_entry_alias("tools", doc_identifier::kSolid, "tools", doc_identifier::kLiquid);
  s.registry().register_alias(doc_identifier::kOldName, doc_identifier::kSolid);

  engine::Crafting& crafting = s.crafting();
  crafting.register_craft(engine::CraftRecipe::shaped(
      doc_identifier::kSolid,
      {{"group:stick", "group:stick"}, {"", "group:stick"}, {"group:stick", ""}}));
  // A second recipe for the same tool, added on top of the stick recipe when the package that
  // supplies the glass is loaded.
  if (s.package_present("vkr_core"))
    crafting.register_craft(
        engine::CraftRecipe::shaped(doc_identifier::kSolid, {{"vkr_core:glass"}, {"group:stick"}}));
}

}  // namespace survival
