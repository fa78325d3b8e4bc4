// The castle's light block, which lets sunlight through, and the mounted shield, four
// plates against the back face. Only the creative hand digs them.
#include "tutorial/castle/castle.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/server/server.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"

namespace tutorial {

namespace {

using engine::Box;

void register_light(engine::Server& s, const engine::Translator& S) {
  engine::NodeDef def;
  def.name = "castle:light";
  def.description = S("light block");
  def.drawtype = "glasslike";
  def.tiles = {"castle_street_light.png"};
  def.carries_light = true;
  def.sunlight_passes = true;
  def.light_source = 14;
  def.groups = {{"creative_breakable", 1}};
  def.sounds = Default::node_sound_glass_defaults();
  s.registry().register_block(std::move(def));
}

void register_shield(engine::Server& s, const engine::Translator& S) {
  engine::NodeDef def;
  def.name = "castle:shield_2";
  def.description = S("mounted shield");
  def.drawtype = "nodebox";
  def.tiles = {"castle_shield_side_2.png", "castle_shield_side_2.png", "castle_shield_side_2.png",
               "castle_shield_side_2.png", "castle_shield_back.png",   "castle_shield_front_2.png"};
  def.state_mode = engine::StateMode::Facing;
  def.carries_light = true;
  def.blocks_movement = false;
  // Each plate narrower and reaching lower than the one before, all up to the top.
  def.box = engine::NodeBox::fixed_boxes({
      Box{{-0.5, -0.125, 0.375}, {0.5, 0.5, 0.5}},
      Box{{-0.4375, -0.3125, 0.375}, {0.425, 0.5, 0.5}},
      Box{{-0.3125, -0.4375, 0.375}, {0.3125, 0.5, 0.5}},
      Box{{-0.1875, -0.5, 0.375}, {0.1875, 0.5, 0.5}},
  });
  def.selection_box = engine::NodeBox::fixed_boxes({Box{{-0.5, -0.5, 0.375}, {0.5, 0.5, 0.5}}});
  def.groups = {{"creative_breakable", 1}};
  s.registry().register_block(std::move(def));
}

}  // namespace

void load_castle(Game& game) {
  engine::Server& s = game.server();
  const engine::Translator S = s.translator("castle");
  register_light(s, S);
  register_shield(s, S);
}

}  // namespace tutorial
