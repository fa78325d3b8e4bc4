/*
 * Builds test packages whose load callbacks fill the registry with plain blocks and craft items
 * under names that belong to other packages. A block starts as a fixture definition, usually gets
 * its hardness, then the fields that set it apart, and is registered last, because the registry
 * has to receive the finished definition. Nearly every entry is preceded by a lookup of its name,
 * and an entry already there wins. That lookup runs while the package loads, so it sees only what
 * was registered up to then.
 */
#include "survival/testing/standin_blocks.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/ITEMS/vkr_anvils/vkr_anvils_fields.h"

namespace survival::testing {

namespace {

// The leading colon belongs to registration only and is cut off for the lookup:
// ":vkr_core:barrier" is searched as "vkr_core:barrier". The definition itself keeps the colon. It
// is taken by value, so a caller may pass a named definition and still own its copy.
void block_if_absent(engine::Registry& reg, engine::NodeDef def) {
  if (!reg.item(def.name.substr(def.name[0] == ':' ? 1 : 0))) reg.register_block(std::move(def));
}

// Unlike block_if_absent, this takes the bare name and adds the colon itself; a name passed with a
// colon would be looked up wrongly and end up with two. The name doubles as the description.
void craft_item_if_absent(engine::Registry& reg, const std::string& name) {
  if (reg.item(name)) return;
  engine::ItemDef def;
  def.name = ":" + name;
  def.description = name;
  reg.register_craft_item(def);
}

// Hardness is a field of the vkr_autogroup package, not a plain member of the definition, so it is
// set through that package's accessor.
engine::NodeDef hard_block(const char* name, double hardness, engine::Groups groups) {
  engine::NodeDef def = engine::testing::test_block(name, std::move(groups));
  vkr_autogroup::kHardness.set(def, hardness);
  return def;
}

}  // namespace

engine::PackageSpec standin_package() {
  return engine::testing::test_package("test", [](engine::Server& s) {
    engine::Registry& reg = s.registry();
    block_if_absent(reg, hard_block(":vkr_core:dirt_with_grass", 0.6,
                                    {{"handy", 1}, {"shovely", 1}, {"grass_block", 1}}));
    block_if_absent(reg, hard_block(":vkr_core:grass_path", 0.6, {{"handy", 1}, {"shovely", 1}}));
    block_if_absent(reg, hard_block(":vkr_farming:pumpkin", 1, {{"handy", 1}, {"axey", 1}}));
    // The carved form differs from the plain pumpkin in its state byte, which holds a facing.
    engine::NodeDef face = hard_block(":vkr_farming:pumpkin_face", 1, {{"handy", 1}, {"axey", 1}});
    face.state_mode = engine::StateMode::Facing;
    block_if_absent(reg, face);
    engine::NodeDef fire = hard_block(":vkr_fire:eternal_fire", 0, {{"fire", 1}});
    fire.blocks_movement = false;
    fire.drop = engine::Drop(std::string());
    block_if_absent(reg, fire);
    engine::NodeDef barrier =
        hard_block(":vkr_core:barrier", -1, {{"creative_breakable", 1}, {"not_solid", 1}});
    barrier.drop = engine::Drop(std::string());
    block_if_absent(reg, barrier);
    // Without the creative_breakable group that the barrier above has, and not pointable either.
    engine::NodeDef realm = hard_block(":vkr_core:realm_barrier", -1, {{"not_solid", 1}});
    realm.pointable = false;
    realm.drop = engine::Drop(std::string());
    block_if_absent(reg, realm);
    engine::NodeDef water =
        engine::testing::test_block(":vkr_core:water_source", {{"water", 3}, {"liquid", 3}});
    water.diggable = false;
    water.pointable = false;
    water.blocks_movement = false;
    water.liquid.kind = engine::LiquidKind::Source;
    // The source refers to the block by its registered name, so it carries no colon, unlike the
    // name given to the definition.
    water.liquid.source = "vkr_core:water_source";
    vkr_autogroup::kHardness.set(water, -1.0);
    block_if_absent(reg, water);
    craft_item_if_absent(reg, "vkr_farming:pumpkin_seeds");
    craft_item_if_absent(reg, "ohmlinks:redstone");
    // The written book, which the anvil refuses to rename, and a banner item that rebuilds
    // its description when the anvil clears its custom name.
    if (!reg.item("vkr_books:written_book")) {
      engine::ItemDef book;
      book.name = ":vkr_books:written_book";
      book.description = "Written Book";
      book.groups = {{"not_in_creative_inventory", 1}, {"book", 1}, {"no_rename", 1}};
      book.stack_max = 16;
      reg.register_craft_item(book);
    }
    if (!reg.item("vkr_banners:banner_item_white")) {
      engine::ItemDef banner;
      banner.name = ":vkr_banners:banner_item_white";
      banner.description = "White Banner";
      banner.stack_max = 16;
      // The callback writes a fixed text that differs from the item's own "White Banner", so a
      // test can tell from the stack's metadata that it ran.
      vkr_anvils::kGenerateDescription.set(banner, [](engine::ItemStack& stack) {
        stack.meta().set_string("description", "White Banner without layers");
      });
      reg.register_craft_item(banner);
    }
    // The sixteen dyes with their colour groups, until the dye package is in the game.
    struct DyeRow {
      const char* name;
      // This and the next two are suffixes of the groups basecolor_, excolor_ and unicolor_; they
      // need not match the item name.
      const char* base;
      const char* ex;
      const char* uni;
    };
    // For example, lightblue becomes vkr_dye:lightblue with the groups basecolor_blue,
    // excolor_blue and unicolor_light_blue.
    constexpr DyeRow kDyes[] = {
        {"white", "white", "white", "white"},
        {"grey", "grey", "grey", "grey"},
        {"dark_grey", "grey", "darkgrey", "darkgrey"},
        {"black", "black", "black", "black"},
        {"violet", "magenta", "violet", "violet"},
        {"blue", "blue", "blue", "blue"},
        {"lightblue", "blue", "blue", "light_blue"},
        {"cyan", "cyan", "cyan", "cyan"},
        {"dark_green", "green", "green", "dark_green"},
        {"green", "green", "green", "green"},
        {"yellow", "yellow", "yellow", "yellow"},
        {"brown", "brown", "orange", "dark_orange"},
        {"orange", "orange", "orange", "orange"},
        {"red", "red", "red", "red"},
        {"magenta", "magenta", "red_violet", "red_violet"},
        {"pink", "red", "red", "light_red"},
    };
    for (const DyeRow& dye : kDyes) {
      // Checked dye by dye, so a registry that already holds some of them gets just the others.
      if (reg.item(std::string("vkr_dye:") + dye.name)) continue;
      engine::ItemDef def;
      def.name = std::string(":vkr_dye:") + dye.name;
      def.description = def.name.substr(1);
      def.groups = {{"dye", 1},
                    {"craftitem", 1},
                    {std::string("basecolor_") + dye.base, 1},
                    {std::string("excolor_") + dye.ex, 1},
                    {std::string("unicolor_") + dye.uni, 1}};
      reg.register_craft_item(def);
    }
    engine::NodeDef clickable =
        hard_block(":test:clickable", 1, {{"handy", 1}, {"grass_block", 1}});
    // The handler ignores its arguments: the result is the same whatever the player holds and
    // wherever the block stands.
    clickable.on_right_click = [](engine::v3i, const engine::Node&, const engine::ObjectRef&,
                                  engine::ItemStack,
                                  const engine::PointedThing&) -> std::optional<engine::ItemStack> {
      return engine::ItemStack("vkr_core:stick");
    };
    reg.register_block(clickable);
  });
}

engine::PackageSpec stair_standin_package() {
  return engine::testing::test_package("test_stairs", [](engine::Server& s) {
    // Three kinds times three forms give nine blocks. The empty form is the straight stair, so the
    // names run from vkr_stairs:stair_stonebrick to vkr_stairs:stair_stonebrickcracked_inner.
    for (const char* kind : {"stonebrick", "stonebrickmossy", "stonebrickcracked"}) {
      for (const char* form : {"", "_outer", "_inner"}) {
        const std::string name = std::string(":vkr_stairs:stair_") + kind + form;
        // The name is kept in a local string because hard_block takes a character pointer, which
        // must stay valid during the call.
        engine::NodeDef def = hard_block(name.c_str(), 1.5, {{"pickaxey", 1}, {"stair", 1}});
        def.state_mode = engine::StateMode::Facing;
        block_if_absent(s.registry(), std::move(def));
      }
    }
  });
}

}  // namespace survival::testing
