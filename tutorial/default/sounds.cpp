// The nine block sound functions: each fills its own preset, then the general one.
#include "tutorial/default/default.h"

namespace tutorial {

namespace {

using Sounds = engine::Sounds;

// One preset; an entry without a name is not set by the preset.
struct Preset {
  engine::SoundSpec footstep, dug, dig, place;
};

void fill(Sounds& t, const char* key, const engine::SoundSpec& s) {
  if (s.name.empty() || t.count(key)) return;
  t[key] = s;
}

Sounds& apply(Sounds& t, const Preset& p) {
  fill(t, "footstep", p.footstep);
  fill(t, "dug", p.dug);
  fill(t, "dig", p.dig);
  fill(t, "place", p.place);
  return Default::node_sound_defaults(t);
}

// Entries left empty here come from the general preset.
const Preset kStone{{"default_hard_footstep", 0.5}, {"default_hard_footstep", 1.0}, {}, {}};
const Preset kMetal{{"default_metal_footstep", 0.5}, {"default_metal_footstep", 1.0}, {}, {}};
const Preset kWater{{"default_water_footstep", 0.5}, {}, {}, {}};
const Preset kDirt{{"default_dirt_footstep", 1.0},
                   {"default_dirt_footstep", 1.5},
                   {},
                   {"default_place_node", 1.0}};
const Preset kSand{{"default_sand_footstep", 0.5},
                   {"default_sand_footstep", 1.0},
                   {},
                   {"default_place_node", 1.0}};
const Preset kWood{{"default_wood_footstep", 0.5}, {"default_wood_footstep", 1.0}, {}, {}};
const Preset kLeaves{{"default_grass_footstep", 0.35},
                     {"default_grass_footstep", 0.85},
                     {"default_dig_crumbly", 0.4},
                     {"default_place_node", 1.0}};
const Preset kGlass{{"default_glass_footstep", 0.5}, {"default_break_glass", 1.0}, {}, {}};

}  // namespace

// The general preset: a silent footstep (the empty name) and no dig entry, so that the
// platform's own digging sound applies.
Sounds& Default::node_sound_defaults(Sounds& t) {
  if (!t.count("footstep")) t["footstep"] = {"", 1.0};
  fill(t, "dug", {"default_dug_node", 0.25});
  fill(t, "place", {"default_place_node_hard", 1.0});
  return t;
}

Sounds& Default::node_sound_stone_defaults(Sounds& t) { return apply(t, kStone); }
Sounds& Default::node_sound_metal_defaults(Sounds& t) { return apply(t, kMetal); }
Sounds& Default::node_sound_water_defaults(Sounds& t) { return apply(t, kWater); }
Sounds& Default::node_sound_dirt_defaults(Sounds& t) { return apply(t, kDirt); }
Sounds& Default::node_sound_sand_defaults(Sounds& t) { return apply(t, kSand); }
Sounds& Default::node_sound_wood_defaults(Sounds& t) { return apply(t, kWood); }
Sounds& Default::node_sound_leaves_defaults(Sounds& t) { return apply(t, kLeaves); }
Sounds& Default::node_sound_glass_defaults(Sounds& t) { return apply(t, kGlass); }

#define TUTORIAL_NEW_TABLE(fn) \
  Sounds Default::fn() {       \
    Sounds t;                  \
    fn(t);                     \
    return t;                  \
  }
TUTORIAL_NEW_TABLE(node_sound_defaults)
TUTORIAL_NEW_TABLE(node_sound_stone_defaults)
TUTORIAL_NEW_TABLE(node_sound_metal_defaults)
TUTORIAL_NEW_TABLE(node_sound_water_defaults)
TUTORIAL_NEW_TABLE(node_sound_dirt_defaults)
TUTORIAL_NEW_TABLE(node_sound_sand_defaults)
TUTORIAL_NEW_TABLE(node_sound_wood_defaults)
TUTORIAL_NEW_TABLE(node_sound_leaves_defaults)
TUTORIAL_NEW_TABLE(node_sound_glass_defaults)
#undef TUTORIAL_NEW_TABLE

}  // namespace tutorial
