/*
 * Builds sound tables for blocks, with one preset for each kind of material. A table passes
 * through up to three layers, and a key that is already set is not overwritten: the caller's
 * entries win, then the material's row, then the general row. Each preset therefore returns a
 * table in which footstep, dug, dig and place are all present. The loader also adds a hook that
 * plays a sound where a player dies.
 */
#include "survival/CORE/vkr_sounds/vkr_sounds.h"

#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/game.h"

namespace survival {

namespace {

// One preset row; an entry with no name is left to the general preset.
struct Row {
  // The presets fill these by position, and the flags of apply() follow the same order, so a
  // change of order here must be made in both.
  engine::SoundSpec footstep, dug, dig, place;
};

const Row kGeneral{{"", 1.0},
                   {"default_dug_node", 0.25},
                   {"default_dig_oddly_breakable_by_hand", 1.0},
                   {"default_place_node_hard", 1.0}};

// Holds a position in a row. The matching flag of apply() must be true, or this blank entry would
// be stored and keep the general one out.
engine::SoundSpec general() { return {}; }

void fill(VkrSounds::Table& t, const char* key, const engine::SoundSpec& s, bool leave_to_general) {
  // The key is looked up before the write, which is what lets an earlier layer win over a later
  // one.
  if (leave_to_general || t.count(key)) return;
  t[key] = s;
}

// Fills from a material row (entries marked general are skipped), then from the general row.
VkrSounds::Table apply(VkrSounds::Table t, const Row& row, bool general_footstep, bool general_dug,
                       bool general_dig, bool general_place) {
  fill(t, "footstep", row.footstep, general_footstep);
  fill(t, "dug", row.dug, general_dug);
  fill(t, "dig", row.dig, general_dig);
  fill(t, "place", row.place, general_place);
  // Must come after the material row: run first, it would set all four keys and leave that row
  // nothing to fill.
  return VkrSounds::node_sound_defaults(std::move(t));
}

}  // namespace

VkrSounds::Table VkrSounds::node_sound_defaults(Table t) {
  fill(t, "footstep", kGeneral.footstep, false);
  fill(t, "dug", kGeneral.dug, false);
  fill(t, "dig", kGeneral.dig, false);
  fill(t, "place", kGeneral.place, false);
  return t;
}

// The last flag leaves place to the general row, so stone gets default_place_node_hard unless the
// caller brings its own entry.
VkrSounds::Table VkrSounds::node_sound_stone_defaults(Table t) {
  return apply(std::move(t),
               {{"default_hard_footstep", 0.5},
                {"default_hard_footstep", 1.0},
                {"default_dig_cracky", 1.0},
                general()},
               false, false, false, true);
}
// All four entries are given here, so the general row adds nothing.
VkrSounds::Table VkrSounds::node_sound_metal_defaults(Table t) {
  return apply(std::move(t),
               {{"default_metal_footstep", 0.5},
                {"default_dug_metal", 1.0},
                {"default_dig_metal", 1.0},
                {"default_place_node_metal", 1.0}},
               false, false, false, false);
}
VkrSounds::Table VkrSounds::node_sound_dirt_defaults(Table t) {
  return apply(std::move(t),
               {{"default_dirt_footstep", 1.0},
                {"default_dirt_footstep", 1.5},
                {"default_dig_crumbly", 1.0},
                {"default_place_node", 1.0}},
               false, false, false, false);
}
VkrSounds::Table VkrSounds::node_sound_sand_defaults(Table t) {
  return apply(std::move(t),
               {{"default_sand_footstep", 0.5},
                {"default_sand_footstep", 1.0},
                {"default_dig_crumbly", 1.0},
                {"default_place_node", 1.0}},
               false, false, false, false);
}
VkrSounds::Table VkrSounds::node_sound_snow_defaults(Table t) {
  return apply(std::move(t),
               {{"pedology_snow_soft_footstep", 0.5},
                {"pedology_snow_soft_footstep", 1.0},
                {"default_dig_crumbly", 1.0},
                {"default_place_node", 1.0}},
               false, false, false, false);
}
VkrSounds::Table VkrSounds::node_sound_wood_defaults(Table t) {
  return apply(std::move(t),
               {{"default_wood_footstep", 0.5},
                {"default_wood_footstep", 1.0},
                {"default_dig_choppy", 1.0},
                general()},
               false, false, false, true);
}
VkrSounds::Table VkrSounds::node_sound_leaves_defaults(Table t) {
  return apply(std::move(t),
               {{"default_grass_footstep", 0.35},
                {"default_grass_footstep", 0.85},
                {"default_dig_snappy", 0.4},
                {"default_place_node", 1.0}},
               false, false, false, false);
}
VkrSounds::Table VkrSounds::node_sound_glass_defaults(Table t) {
  return apply(std::move(t),
               {{"default_glass_footstep", 0.5},
                {"default_break_glass", 1.0},
                {"default_dig_cracky", 1.0},
                general()},
               false, false, false, true);
}
// Only dig is left to the general row, which supplies default_dig_oddly_breakable_by_hand.
VkrSounds::Table VkrSounds::node_sound_water_defaults(Table t) {
  return apply(std::move(t),
               {{"default_water_footstep", 0.2},
                {"vkr_sounds_dug_water", 1.0},
                general(),
                {"vkr_sounds_place_node_water", 1.0}},
               false, false, true, false);
}
// Footstep and dig come from the general row, while dug and place share one sound.
VkrSounds::Table VkrSounds::node_sound_lava_defaults(Table t) {
  return apply(
      std::move(t),
      {general(), {"default_place_node_lava", 1.0}, general(), {"default_place_node_lava", 1.0}},
      true, false, true, false);
}

void load_vkr_sounds(Game& game) {
  game.vkr_sounds = std::make_unique<VkrSounds>();
  engine::Server& s = game.server();
  // The captured s is itself a reference, so the hook refers to the server and stays valid after
  // the loader returns. The reason for the death is ignored, so the sound is the same for every
  // cause.
  s.hooks().player_death.push_back([&s](engine::Player& p, const engine::HpReason&) {
    engine::SoundParams params;
    params.pos = p.get_pos();
    params.distance = 16;
    s.screens().play_sound({"player_damage", 1.0}, params);
  });
}

}  // namespace survival
