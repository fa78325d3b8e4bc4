/*
 * Places wooden signs, opens the form that asks for their text and keeps their text entities in
 * step with the blocks. Placing chooses a standing or a wall block from the pointed face, adds an
 * empty text entity and shows a form whose name carries the sign's position. The submission comes
 * back through a server hook, which reads the position out of that name, checks it and hands the
 * fields to update_sign. Punching a sign and loading its area call update_sign without fields,
 * which redraws what is stored. The handlers share one Signs object through a shared pointer.
 */
#include "survival/ITEMS/vkr_signs/vkr_signs.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/reach.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_signs/signs_internal.h"
#include "survival/game.h"

namespace survival {

namespace {

using engine::v3i;
using vkr_signs::Signs;
constexpr double kPi = std::numbers::pi;

// The position is the one link between a form and its sign, so form_position must be able to read
// back what is written here, and on_destruct must build the same name to close the form.
std::string form_name(v3i pos) {
  return std::string(vkr_signs::kFormPrefix) + std::to_string(pos.x) + "_" + std::to_string(pos.y) +
         "_" + std::to_string(pos.z);
}

std::string form_text(engine::Server& s) {
  const engine::Translator tr = s.translator("vkr_signs");
  engine::FormBuilder f;
  f.size(6, 3);
  f.textarea(0.25, 0.25, 6, 1.5, "text", tr("Enter sign text:"), "");
  f.label(0, 1.5, tr("Maximum line length: 15") + "\n" + tr("Maximum lines: 4"));
  f.exitbutton(0, 2.5, 6, 1, "submit", tr("Done"));
  return f.text();
}

// Accepts a string that is one int from end to end. A minus sign is read, but an empty part, a
// leading plus or space, trailing characters as in "12a" and a value beyond int all give nullopt.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "x_y_z" after the form prefix: the first two parts as short as possible.
std::optional<v3i> form_position(std::string_view rest) {
  // For "12_-5_300" the separators are at 2 and 5, giving 12, -5 and 300. A further underscore
  // ends up in the last part, so "1_2_3_4" fails when "3_4" is read as a number.
  const size_t a = rest.find('_');
  if (a == std::string_view::npos) return std::nullopt;
  const size_t b = rest.find('_', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  const auto x = whole_number(rest.substr(0, a));
  const auto y = whole_number(rest.substr(a + 1, b - a - 1));
  const auto z = whole_number(rest.substr(b + 1));
  if (!x || !y || !z) return std::nullopt;
  return v3i{*x, *y, *z};
}

// A submission names its sign by the position in the form name, which the client sends:
// it is acted on only for a sign block within the player's reach.
void on_submit(Signs& signs, engine::Player& player, const std::string& name,
               const engine::Fields& fields) {
  const std::string_view prefix = vkr_signs::kFormPrefix;
  if (!name.starts_with(prefix)) return;
  const std::optional<v3i> pos = form_position(std::string_view(name).substr(prefix.size()));
  if (!pos) return;
  engine::Server& s = signs.server;
  const engine::Node node = s.map().get_block(*pos);
  if (!vkr_signs::is_sign(node.name)) {
    s.log().warning("[vkr_signs] " + player.name() + " submitted sign text for " +
                    engine::text_of(*pos) + ", which is no sign; ignored");
    return;
  }
  // The distance runs from the player's eye to the block position, with 2 added to the reach.
  const double range = engine::player_reach(s, player) + 2;
  // Written as a negated "within range", so a distance that is not a number is refused too; a
  // plain "greater than" test would let it pass.
  if (!(engine::distance(player.eye_pos(), engine::v3f(*pos)) <= range)) {
    s.log().warning("[vkr_signs] " + player.name() + " submitted sign text for " +
                    engine::text_of(*pos) + " out of reach; ignored");
    return;
  }
  // Protection is asked again at submission, since the form name can point at a sign other than
  // the one just placed. A refusal is recorded as a violation and stores nothing.
  if (s.interact().is_protected(*pos, player.name())) {
    s.interact().record_protection_violation(*pos, player.name());
    return;
  }
  vkr_signs::update_sign(signs, *pos, &fields);
}

// False for a placer that is not a player, so such a placer gets the pointed block's right-click
// handler.
bool sneaking(const engine::ObjectRef& placer) {
  const engine::Player* player = engine::player_of(placer);
  return player && player->controls().sneak;
}

// The direction level 0 to 15 of a standing sign placed by a player looking along yaw.
int direction_level(double yaw) {
  // The inner fmod can be negative, so a full turn is added and reduced again, which brings any
  // finite yaw into 0 up to 2 pi. Subtracting it from 2 pi reverses the sense of rotation and
  // leaves an angle above 0 and up to 2 pi.
  const double angle = 2 * kPi - std::fmod(std::fmod(yaw, 2 * kPi) + 2 * kPi, 2 * kPi);
  // Adding 0.5 before floor rounds to the nearest sixteenth: yaw pi/2 gives the angle 3 pi/2 and
  // level 12. Yaw 0 gives 16, which the remainder below turns into level 0.
  const int level = static_cast<int>(std::floor(angle / (2 * kPi) * 16 + 0.5));
  return level % 16;
}

// Returns the stack the placer holds afterwards. Each early return before a block is placed gives
// it back unchanged, apart from a right-click handler that returns a stack of its own.
std::optional<engine::ItemStack> place_sign(Signs& signs, engine::ItemStack stack,
                                            const engine::ObjectRef& placer,
                                            const engine::PointedThing& pointed) {
  engine::Server& s = signs.server;
  if (!pointed.is_node()) return stack;
  const engine::Node under = s.map().get_block(pointed.under);
  const engine::NodeDef* under_def = s.registry().block(under.name);
  // A block with its own right-click action takes the click instead of getting a sign, unless the
  // player sneaks. When the handler returns no stack, the placer keeps the present one.
  if (!sneaking(placer) && under_def && under_def->on_right_click) {
    auto handler = under_def->on_right_click;
    std::optional<engine::ItemStack> result = handler(pointed.under, under, placer, stack, pointed);
    return result ? *result : stack;
  }
  const engine::NodeDef* front = s.registry().block(s.map().get_block(pointed.above).name);
  if (!front || !front->replaceable) return stack;
  const v3i toward = pointed.under - pointed.above;  // from the new sign to the pointed block
  if (toward.y > 0) return stack;                    // the underside of a block

  v3i cell;
  vkr_signs::TextPlacement placement;
  std::string placed_name;
  // The pointed block lies below the new cell, so the sign stands on it. The level splits into a
  // block name and a state: level 6 has the facing 6 / 4 = 1 and the turn 6 % 4 = 2, which is the
  // 45 degree block.
  if (toward.y < 0) {
    const engine::Player* player = engine::player_of(placer);
    const int level = direction_level(player ? player->yaw() : 0);
    // The player holds wall signs while the placed block is a standing one, so a renamed copy is
    // placed. What is left of the copy is ignored, and the sign is taken from the original stack
    // below, except in creative mode.
    engine::ItemStack copy = stack;
    placed_name = vkr_signs::standing_sign_of_level(level);
    copy.set_name(placed_name);
    auto [left, at] =
        s.interact().place_block_item(copy, placer, pointed, static_cast<uint8_t>(level / 4));
    // Without a position nothing was placed: return before a sign is taken or a text entity is
    // added.
    if (!at) return stack;
    if (!s.creative_mode()) stack.take(1);
    cell = *at;
    placement = vkr_signs::standing_placement(level);
  } else {
    // A request may point at a block from its own cell: no face, so no wall to hang on.
    const std::optional<vkr_signs::TextPlacement> on_wall = vkr_signs::wall_placement(toward);
    if (!on_wall) return stack;
    const uint8_t mount = engine::dir_to_wallmount(engine::v3f(toward));
    auto [left, at] = s.interact().place_block_item(stack, placer, pointed, mount);
    if (!at) return stack;
    stack = left;
    cell = *at;
    placed_name = vkr_signs::kWallSign;
    placement = *on_wall;
  }
  // Both branches have set cell, placement and placed_name by now. The entity starts with no text;
  // a later submission redraws it through update_sign.
  vkr_signs::add_text_entity(signs, cell, placement, placed_name, "");
  engine::SoundParams params;
  params.pos = engine::v3f(cell);
  s.screens().play_sound(engine::SoundSpec{"default_place_node_hard", 1.0, 1.0}, params);
  if (const engine::Player* player = engine::player_of(placer))
    s.screens().show_form(player->name(), form_name(cell), form_text(s));
  return stack;
}

// The form is closed for each connected player, not just the one who placed the sign, because this
// code does not track who has it open.
void on_destruct(Signs& signs, v3i pos) {
  vkr_signs::remove_text_entities(signs, pos);
  const std::string name = form_name(pos);
  for (engine::Player* player : signs.server.players().connected_players())
    signs.server.screens().close_form(player->name(), name);
}

// The part of the definition that wall and standing signs share. The callbacks capture the shared
// pointer, so the state lives as long as a registered block refers to it.
engine::NodeDef sign_block(const std::shared_ptr<Signs>& signs, const std::string& name) {
  engine::NodeDef def;
  def.name = name;
  def.drawtype = "mesh";
  def.tiles = {"vkr_signs_sign.png"};
  def.groups = {{"handy", 1},         {"axey", 1},          {"flammable", 1},    {"deco_block", 1},
                {"material_wood", 1}, {"attached_node", 1}, {"dig_by_piston", 1}};
  def.stack_max = 16;
  def.blocks_movement = false;
  def.ground_content = false;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.sounds = VkrSounds::node_sound_wood_defaults();
  vkr_autogroup::kHardness.set(def, 1.0);
  vkr_autogroup::kBlastResistance.set(def, 5.0);
  def.on_destruct = [signs](v3i pos) { on_destruct(*signs, pos); };
  def.on_punch = [signs](v3i pos, const engine::Node&, const engine::ObjectRef&,
                         const engine::PointedThing&) { vkr_signs::update_sign(*signs, pos); };
  return def;
}

void register_signs(Game& game, const std::shared_ptr<Signs>& signs) {
  engine::Server& s = game.server();
  const engine::Translator tr = s.translator("vkr_signs");

  engine::NodeDef wall = sign_block(signs, vkr_signs::kWallSign);
  wall.description = tr("Sign");
  wall.mesh = "vkr_signs_signonwallmount.obj";
  wall.state_mode = engine::StateMode::Wallmount;
  wall.inventory_image = "default_sign.png";
  wall.wield_image = "default_sign.png";
  wall.node_placement_prediction = "";
  wall.selection_box = engine::NodeBox{};
  wall.selection_box->type = engine::NodeBox::Type::Wallmounted;
  // The fractions make a box from -0.25 to 0.25 high, a full block wide and about 0.09 thick (-0.5
  // to -0.41), lying against the wall side. The decimal points keep the divisions from being done
  // in integers.
  wall.selection_box->wall_side = {{{-0.5, -7 / 28., -0.5}, {-23 / 56., 7 / 28., 0.5}}};
  doc_items::kLongdesc.set(
      wall, tr("Signs can be written and come in two variants: Wall sign and sign on a sign "
               "post. Signs can be placed on the top and the sides of other blocks, but not "
               "below them."));
  doc_items::kUsagehelp.set(
      wall, tr("After placing the sign, you can write something on it. You have 4 lines of "
               "text with up to 15 characters for each line; anything beyond these limits is "
               "lost. Not all characters are supported. The text can not be changed once it "
               "has been written; you have to break and place the sign again."));
  wall.on_place = [signs](engine::ItemStack stack, const engine::ObjectRef& placer,
                          const engine::PointedThing& pointed) {
    return place_sign(*signs, std::move(stack), placer, pointed);
  };
  s.registry().register_block(wall);

  // The order must match kStandingSigns, since one index picks both the name and the mesh.
  const char* const meshes[] = {"vkr_signs_sign.obj", "vkr_signs_sign22.5.obj",
                                "vkr_signs_sign45.obj", "vkr_signs_sign67.5.obj"};
  for (int turn = 0; turn < 4; ++turn) {
    engine::NodeDef standing = sign_block(signs, vkr_signs::kStandingSigns[turn]);
    standing.mesh = meshes[turn];
    standing.state_mode = engine::StateMode::Facing;
    standing.selection_box = engine::NodeBox::fixed_boxes({{{-0.2, -0.5, -0.2}, {0.2, 0.5, 0.2}}});
    // Breaking a standing sign gives back the wall sign, the item that can be placed on either
    // face. The help pages follow suit: each standing sign is an alias of the wall sign's entry,
    // if there is a doc package.
    standing.drop = engine::Drop(std::string(vkr_signs::kWallSign));
    s.registry().register_block(standing);
    if (game.doc) game.doc->add_entry_alias("nodes", vkr_signs::kWallSign, "nodes", standing.name);
  }
}

}  // namespace

void load_vkr_signs(Game& game) {
  engine::Server& s = game.server();
  // Made before anything is registered, because the blocks, the text entity, the form hook and the
  // load rule each take a share in it.
  auto signs = std::make_shared<Signs>(Signs{s, {}});
  // If the file can't be read, the error is logged and the map stays empty; the signs are
  // registered all the same.
  const std::filesystem::path folder = s.package_path("vkr_signs").value_or(".");
  if (std::optional<vkr_signs::CharacterMap> map =
          vkr_signs::read_character_map(folder / "characters.txt"))
    signs->characters = std::move(*map);
  else
    s.log().error("[vkr_signs] : character map file not found");

  register_signs(game, signs);
  vkr_signs::register_text_entity(signs);
  // The hook receives submissions of other forms as well; on_submit drops those whose name lacks
  // the sign prefix.
  s.hooks().form_submit.push_back(
      [signs](engine::Player& player, const std::string& name, const engine::Fields& fields) {
        on_submit(*signs, player, name, fields);
      });

  // Covers the wall sign and the four standing ones at every load. update_sign redraws an entity
  // that is already there and adds a missing one, so repeated loads don't pile up entities.
  engine::LoadRule respawn;
  respawn.name = "vkr_signs:respawn_entities";
  respawn.label = "Respawn sign text entities";
  respawn.nodes = {vkr_signs::kWallSign};
  for (const char* standing : vkr_signs::kStandingSigns) respawn.nodes.push_back(standing);
  respawn.run_at_every_load = true;
  respawn.action = [signs](v3i pos, const engine::Node&, double) {
    vkr_signs::update_sign(*signs, pos);
  };
  s.rules().register_load_rule(std::move(respawn));

  s.crafting().register_craft(engine::CraftRecipe::shaped(
      std::string(vkr_signs::kWallSign) + " 3", {{"group:wood", "group:wood", "group:wood"},
                                                 {"group:wood", "group:wood", "group:wood"},
                                                 {"", "vkr_core:stick", ""}}));
  s.crafting().register_craft(engine::CraftRecipe::fuel(vkr_signs::kWallSign, 10));
  s.registry().register_alias("signs:sign_wall", vkr_signs::kWallSign);
  s.registry().register_alias("signs:sign_yard", vkr_signs::kStandingSigns[0]);
  if (s.settings().get_bool("log_mods", false)) s.log().action("[vkr_signs] loaded");
}

}  // namespace survival
