/*
 * Checks the block sound functions in both forms, the one that returns a new table and the one
 * that fills the caller's table. The first test compares whole tables, so an unexpected entry
 * fails just as a missing one does. The second passes partly filled tables and checks that present
 * entries survive, that absent ones are added and that the same object comes back.
 */
#include <gtest/gtest.h>

#include "tutorial/default/default.h"

namespace tutorial {
namespace {

using Sounds = engine::Sounds;
using engine::SoundSpec;

TEST(DefaultSounds, EachFunctionFillsItsPresetThenTheGeneralOne) {
  struct Case {
    const char* what;
    // This pointer type selects the overload without arguments; the other overload of the same
    // name takes a table by reference.
    Sounds (*fn)();
    Sounds want;
  };
  // These values recur in several rows. Water's preset names only a footstep, so its dug entry
  // falls back to general_dug and its place entry to hard_place, while dirt, sand and leaves name
  // default_place_node themselves.
  const SoundSpec silent{"", 1.0}, general_dug{"default_dug_node", 0.25},
      hard_place{"default_place_node_hard", 1.0}, place{"default_place_node", 1.0};
  const Case cases[] = {
      {"general",
       Default::node_sound_defaults,
       {{"footstep", silent}, {"dug", general_dug}, {"place", hard_place}}},
      {"stone",
       Default::node_sound_stone_defaults,
       {{"footstep", {"default_hard_footstep", 0.5}},
        {"dug", {"default_hard_footstep", 1.0}},
        {"place", hard_place}}},
      {"metal",
       Default::node_sound_metal_defaults,
       {{"footstep", {"default_metal_footstep", 0.5}},
        {"dug", {"default_metal_footstep", 1.0}},
        {"place", hard_place}}},
      {"water",
       Default::node_sound_water_defaults,
       {{"footstep", {"default_water_footstep", 0.5}},
        {"dug", general_dug},
        {"place", hard_place}}},
      {"dirt",
       Default::node_sound_dirt_defaults,
       {{"footstep", {"default_dirt_footstep", 1.0}},
        {"dug", {"default_dirt_footstep", 1.5}},
        {"place", place}}},
      {"sand",
       Default::node_sound_sand_defaults,
       {{"footstep", {"default_sand_footstep", 0.5}},
        {"dug", {"default_sand_footstep", 1.0}},
        {"place", place}}},
      {"wood",
       Default::node_sound_wood_defaults,
       {{"footstep", {"default_wood_footstep", 0.5}},
        {"dug", {"default_wood_footstep", 1.0}},
        {"place", hard_place}}},
      {"leaves",
       Default::node_sound_leaves_defaults,
       {{"footstep", {"default_grass_footstep", 0.35}},
        {"dug", {"default_grass_footstep", 0.85}},
        {"dig", {"default_dig_crumbly", 0.4}},
        {"place", place}}},
      {"glass",
       Default::node_sound_glass_defaults,
       {{"footstep", {"default_glass_footstep", 0.5}},
        {"dug", {"default_break_glass", 1.0}},
        {"place", hard_place}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the leaves set a dig entry; the others leave digging to the platform.
    EXPECT_EQ(c.fn(), c.want);
  }
}

TEST(DefaultSounds, EntriesTheCallerSetStayAndTheSameTableComesBack) {
  // Dirt would set default_dirt_footstep at 1.0; the entry already here must win, with only dug
  // and place added from the dirt preset.
  Sounds grassy{{"footstep", {"default_grass_footstep", 0.25}}};
  Sounds& back = Default::node_sound_dirt_defaults(grassy);
  // Addresses are compared because an equal copy would not do.
  EXPECT_EQ(&back, &grassy);
  EXPECT_EQ(grassy, (Sounds{{"footstep", {"default_grass_footstep", 0.25}},
                            {"dug", {"default_dirt_footstep", 1.5}},
                            {"place", {"default_place_node", 1.0}}}));
  // A caller's silent entry is kept too.
  Sounds quiet{{"dug", {"", 1.0}}};
  EXPECT_EQ(&Default::node_sound_stone_defaults(quiet), &quiet);
  // Filling tests whether the key is present, not whether its name is empty, so stone's dug sound
  // at 1.0 is not put in.
  EXPECT_EQ(quiet.at("dug"), (SoundSpec{"", 1.0}));
  EXPECT_EQ(quiet.at("footstep"), (SoundSpec{"default_hard_footstep", 0.5}));
}

}  // namespace
}  // namespace tutorial
