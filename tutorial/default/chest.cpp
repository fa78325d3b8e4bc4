// The storage chest: its form, its 32-slot list, its guards and notices, and the rule
// that writes its form and hover text again (chests placed from stored sectors lack them).
#include "tutorial/default/containers.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

using engine::v3i;

// Fills exactly the 8 by 4 "main" grid that chest_formspec draws, so this count, the grid there
// and the list width set in register_chest have to change together.
constexpr int kChestSlots = 32;

// A null player reference yields an empty name, so the protection check and the log notices can be
// called without testing the player first.
std::string name_of(const engine::ObjectRef& player) { return player ? player->player_name() : ""; }

// Runs both when a chest is constructed and from the timed rule. It touches only the two strings,
// never the inventory, so repeating it on a chest in use leaves the stored items alone.
void write_chest_texts(Game& game, v3i pos) {
  engine::Server& s = game.server();
  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) return;
  meta->set_string("formspec", game.default_->chest_formspec());
  meta->set_string("infotext", s.translator("default")("Chest (Rightclick to open)"));
}

}  // namespace

// Reads the gui_ pieces at call time, so set_form_pieces must have filled them before the first
// chest is constructed.
std::string Default::chest_formspec() const {
  const engine::Translator S = game_.server().translator("default");
  std::string f = "size[8,10.6]" + gui_bg + gui_bg_img + gui_slots;
  f += "label[0,-0.2;" + engine::form_escape(S("Chest inventory:")) + "]";
  f += "list[current_block;main;0,0.3;8,4;]";
  f += "label[0,4.35;" + engine::form_escape(S("Player inventory:")) + "]";
  f += "list[current_player;main;0,4.85;8,1;]";
  f += get_hotbar_bg(0, 4.85);
  // The trailing 8 is the first slot shown: the row above covers player slots 0 to 7, and this
  // grid covers 8 to 31.
  f += "list[current_player;main;0,6.08;8,3;8]";
  f += "ring[current_block;main]ring[current_player;main]";
  f += "label[0,9.2;" + gui_controls + "]";
  f += "exitbutton[6,9.9;2,0.7;exit;Exit]";
  return f;
}

// Shared by the chest and furnace guards. Each refusal also leaves a violation record, so call it
// once per attempted action and not as a mere query.
bool Default::refuse_if_protected(v3i pos, const engine::ObjectRef& player) {
  engine::Interact& interact = game_.server().interact();
  const std::string name = name_of(player);
  if (!interact.is_protected(pos, name)) return false;
  interact.record_protection_violation(pos, name);
  return true;
}

void register_chest(Game& game) {
  engine::Server& s = game.server();
  Default* d = game.default_.get();
  const engine::Translator S = s.translator("default");
  engine::NodeDef def;
  def.name = "default:chest";
  def.description = S("storage chest");
  def.tiles = {"default_chest_top.png",  "default_chest_top.png",  "default_chest_side.png",
               "default_chest_side.png", "default_chest_side.png", "default_chest_front.png"};
  def.state_mode = engine::StateMode::Facing;
  def.ground_content = false;
  def.groups = {{"creative_breakable", 1}};
  def.sounds = Default::node_sound_wood_defaults();
  // The form only refers to the list "main"; the slots themselves exist once set_size has run
  // here.
  def.on_construct = [&game, &s](v3i pos) {
    write_chest_texts(game, pos);
    if (engine::BlockMeta* meta = s.map().meta(pos)) {
      meta->inventory().set_size("main", kChestSlots);
      meta->inventory().set_width("main", 8);
    }
  };
  // A chest with anything left in "main" cannot be dug, which keeps its contents from going with
  // the block. A position without meta holds no items and may be dug.
  def.can_dig = [&s](v3i pos, const engine::ObjectRef&) {
    const engine::BlockMeta* meta = s.map().find_meta(pos);
    return !meta || meta->inventory().is_empty("main");
  };
  // Every inventory action asks the protection check, as the furnace's do.
  def.allow_move = [d](v3i pos, const std::string&, int, const std::string&, int, int count,
                       const engine::ObjectRef& player) {
    // The return value is how many items may move: 0 refuses the action, count grants it in full.
    return d->refuse_if_protected(pos, player) ? 0 : count;
  };
  def.allow_put = [d](v3i pos, const std::string&, int, const engine::ItemStack& stack,
                      const engine::ObjectRef& player) {
    return d->refuse_if_protected(pos, player) ? 0 : stack.get_count();
  };
  def.allow_take = def.allow_put;
  // Builds one logging callback per wording. The inner lambda keeps only the pointer `what`, so
  // callers must pass string literals or other text that outlives the registration. The spaces
  // inside the wording separate name and position, as in "ana moves stuff to chest at (2,1,0)".
  auto notice = [&s](const char* what) {
    return [&s, what](v3i pos, const engine::ObjectRef& player) {
      s.log().action(name_of(player) + what + engine::text_of(pos));
    };
  };
  def.on_move = [n = notice(" moves stuff in chest at ")](
                    v3i pos, const std::string&, int, const std::string&, int, int,
                    const engine::ObjectRef& player) { n(pos, player); };
  def.on_put = [n = notice(" moves stuff to chest at ")](
                   v3i pos, const std::string&, int, const engine::ItemStack&,
                   const engine::ObjectRef& player) { n(pos, player); };
  def.on_take = [n = notice(" takes stuff from chest at ")](
                    v3i pos, const std::string&, int, const engine::ItemStack&,
                    const engine::ObjectRef& player) { n(pos, player); };
  s.registry().register_block(std::move(def));

  engine::TimedRule rule;
  rule.label = "default:chest texts";
  rule.nodes = {"default:chest"};
  rule.interval = 5;
  rule.chance = 1;
  // Any other form or hover text set on a chest is overwritten within about one interval, so a
  // lasting change belongs in write_chest_texts.
  rule.action = [&game](v3i pos, const engine::Node&, int, int) { write_chest_texts(game, pos); };
  s.rules().register_timed_rule(std::move(rule));
}

}  // namespace tutorial
