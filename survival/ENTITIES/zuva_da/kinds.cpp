// The creature pack's definition table: one row per kind with the values that differ from
// the framework's defaults, its drops and follow items by role, its spawn rules, its spawn
// egg and the hooks of the kinds that behave in their own way.
#include <map>
#include <string>
#include <vector>

#include "survival/ENTITIES/zuva_da/pack.h"

namespace survival {

namespace {

using Anims = std::map<std::string, MobAnimation>;
using Sets = std::vector<std::vector<std::string>>;

// Turns the pack's settings into one list of creature rows. Small helpers build boxes, animations
// and spawn rules, while variant, young and smaller each take a definition by value, change that
// copy and hand it back. pack_kinds first reads item names, height bands and node lists from its
// ZuvaDa argument, then builds base definitions such as zombie, slime and animal, and last derives
// rows from them. The values are copied while the table is built, so the settings must be filled
// in before the call. A change to a base also reaches the kinds derived from it.
engine::Box box(double x1, double y1, double z1, double x2, double y2, double z2) {
  return {{x1, y1, z1}, {x2, y2, z2}};
}
// One number serves all three axes, so size(3) is {3, 3, 3} and a model keeps its proportions.
engine::v3f size(double s) { return {s, s, s}; }
// A call without a third number leaves the speed at 0. The llama's rows do so next to an
// animation_speed_normal of 24, while walker_anims gives 24 and 48 here, per animation.
MobAnimation frames(double start, double end, double speed = 0) {
  return {.start = start, .end = end, .speed = speed};
}

// A copy of a definition with some of its values changed.
template <class Change>
MobDef variant(MobDef d, Change change) {
  // The change works on the parameter d, which is already a copy, so the base definition passed in
  // stays as it was and can be used again for the next kind. The callback runs at once and is not
  // kept, which is why the lambdas below may capture locals by reference.
  change(d);
  return d;
}

// The young of a kind: half its body and size, quicker on its feet, no drops of its own.
MobDef young(MobDef d) {
  // Both corners are scaled about the origin, so the body shrinks towards the feet. The zombie's
  // box, 0.3 to each side and 1.94 high, becomes 0.15 to each side and 0.97 high, and its bottom
  // moves from -0.01 to -0.005.
  d.collisionbox = {d.collisionbox.min * 0.5, d.collisionbox.max * 0.5};
  // The picture has to shrink by the same factor as the box, or the model would no longer fit the
  // body that gets hit. A zombie goes from size 3 to 1.5.
  d.visual_size = d.visual_size * 0.5;
  // For the zombie this gives 0.8 * 1.5 = 1.2 walking and 1.6 * 1.5 = 2.4 running. Health, damage
  // and armor are not touched, so a baby zombie still has 20 health and a damage of 3.
  d.walk_velocity *= 1.5;
  d.run_velocity *= 1.5;
  // The copy arrives with the adult's drops in it, so they have to be taken out here. A kind that
  // needs drops for its young must add them after this call.
  d.drops.clear();
  return d;
}

// A rule of a kind that comes in the dark (monsters) or in the light (animals).
MobSpawn in_dark(std::vector<std::string> nodes, double chance, int limit, int low, int high) {
  // The other two rule helpers start from this one, so a value changed here, such as the air
  // neighbor, reaches them as well. Only the light range is theirs to set. The node list is moved
  // in, since the parameter is already this function's own copy.
  return {.nodes = std::move(nodes),
          .neighbors = {"air"},
          .min_light = 0,
          .max_light = 7,
          .chance = chance,
          .active_object_count = limit,
          .min_height = low,
          .max_height = high};
}
MobSpawn in_light(std::vector<std::string> nodes, double chance, int limit, int low, int high) {
  // Starts from the dark rule and replaces both light limits, giving 9 to 15. Together with the 0
  // to 7 of in_dark this leaves light level 8 to neither of them.
  MobSpawn rule = in_dark(std::move(nodes), chance, limit, low, high);
  rule.min_light = 9;
  rule.max_light = 15;
  return rule;
}
MobSpawn any_light(std::vector<std::string> nodes, double chance, int limit, int low, int high) {
  // Only the upper limit needs changing, as in_dark already starts at 0. The result covers 0 to
  // 15, which suits kinds such as the pigman or the wolf whose rows do not depend on light.
  MobSpawn rule = in_dark(std::move(nodes), chance, limit, low, high);
  rule.max_light = 15;
  return rule;
}

}  // namespace

// Works in three steps whose order matters: lookups into z, then the base definitions that use
// them, then the table that copies the bases. The lambdas that capture by reference are all called
// before the return, except the hooks, which are named functions from outside. Each call builds a
// fresh list, so a caller may change or move from the rows without affecting a later call.
std::vector<PackKind> pack_kinds(const ZuvaDa& z) {
  // Roles such as "iron_ingot" stand for item names that the settings choose, so the table never
  // spells out the item behind a role. The lambda returns by value, so each row gets a string of
  // its own.
  const auto item = [&z](const char* role) { return z.item(role); };
  // A band missing from the settings gives 0 instead of an error. A misspelt band name therefore
  // goes unnoticed here and shows up only as a height of 0 in the spawn rules.
  const auto height = [&z](const char* band) {
    auto it = z.spawn_height.find(band);
    return it == z.spawn_height.end() ? 0 : it->second;
  };
  // Serves both z.spawn and z.follow, which have the same shape. An unknown key gives an empty
  // list, so the row is still built, only without nodes or follow items. The list is returned as a
  // copy, and z is left alone.
  const auto list = [](const std::map<std::string, std::vector<std::string>>& table,
                       const char* key) {
    auto it = table.find(key);
    return it == table.end() ? std::vector<std::string>{} : it->second;
  };
  // Several rules are placed relative to this height. With water at 1, guardians go up to -9,
  // elder guardians up to -17, slimes up to -19, squids from -15 to 1, and llamas start at 16.
  // Moving the water level in the settings moves all of these together.
  const int water = height("water");
  // Given as fly_in to the guardians and the squid, which have fly set although they live in
  // water. Both the ordinary and the river source are listed, so either one counts as their
  // medium.
  const std::vector<std::string> in_water = {item("water_source"), item("river_water_source")};
  // The part of the drops that both guardians share. Raw fish is in it twice on purpose of the
  // table's shape, once with 4 and once with 160 next to the other fish, so the rows cannot be
  // keyed by item name.
  const std::vector<MobDrop> guardian_catch = {
      {item("fish_raw"), 4, 1, 1},        {item("prismarine_crystals"), 4, 1, 1},
      {item("fish_raw"), 160, 1, 1},      {item("salmon_raw"), 160, 1, 1},
      {item("clownfish_raw"), 160, 1, 1}, {item("pufferfish_raw"), 160, 1, 1},
  };
  // Starts with the guardian's own row and appends the six shared ones, giving seven. The shared
  // list is copied, not moved, because the elder's list needs it again below.
  std::vector<MobDrop> guardian_drops = {{item("prismarine_shard"), 1, 0, 2}};
  guardian_drops.insert(guardian_drops.end(), guardian_catch.begin(), guardian_catch.end());
  // Two rows of its own and the six shared ones make eight. The sponge row is the difference from
  // the ordinary guardian, whose list has only the shard in front.
  std::vector<MobDrop> elder_drops = {{item("prismarine_shard"), 1, 0, 2},
                                      {item("wet_sponge"), 1, 1, 1}};
  elder_drops.insert(elder_drops.end(), guardian_catch.begin(), guardian_catch.end());
  // Stays empty if the settings have no "silverfish" entry. The kind is still made then, with its
  // replace_rate of 2 but nothing in its replace_list.
  std::vector<MobReplace> silverfish_replace;
  // Each settings row names a single node, while a MobReplace takes a list of them, so row.what is
  // wrapped in braces of its own. The order of the settings rows is kept. The sheep's row further
  // down is filled in the same way.
  if (auto it = z.replace.find("silverfish"); it != z.replace.end())
    for (const ZuvaDaReplaceRow& row : it->second)
      silverfish_replace.push_back({{row.what}, row.with, row.offset});
  // Standing, walking and running all play frames 0 to 20. Only the speed tells them apart:
  // running has 50, twice the 25 of the other two.
  const Anims guardian_anims = {
      {"stand", frames(0, 20, 25)}, {"walk", frames(0, 20, 25)}, {"run", frames(0, 20, 50)}};
  // Read once for the many rules built through the helpers. The blaze, guardian and llama rows
  // write their rules out in full and call height again for the same bands, so both forms give the
  // same limits.
  const int ow_min = height("overworld_min"), ow_max = height("overworld_max");
  const int nether_min = height("nether_min"), nether_max = height("nether_max");
  // Used by the two kinds that spawn on the "end_city" nodes, the enderman in its second rule and
  // the shulker.
  const int end_min = height("end_min"), end_max = height("end_max");
  // Looked up once because many overworld rules name it, from the zombie to the witch. Each rule
  // helper takes the list by value, so moving it on inside a helper does not empty this one.
  const std::vector<std::string> solid = list(z.spawn, "solid");
  // Standing holds frame 0, as its range starts and ends there. Running uses the walking frames at
  // 48, double the walking speed of 24. A model given this set must have its walk cycle in frames
  // 0 to 40.
  const Anims walker_anims = {
      {"stand", frames(0, 0)}, {"walk", frames(0, 40, 24)}, {"run", frames(0, 40, 48)}};
  // Punching and shooting share frames 189 to 198, and walking and running share 168 to 187. The
  // models that use this set, from the zombie to the iron golem, depend on these ranges, so a mesh
  // with another frame layout needs a set of its own.
  const Anims humanoid_anims = {{"stand", frames(0, 79, 30)},
                                {"walk", frames(168, 187, 30)},
                                {"run", frames(168, 187, 45)},
                                {"punch", frames(189, 198, 30)},
                                {"shoot", frames(189, 198, 30)}};
  // The walker's ranges with a jump added at frames 50 to 60. The slime base uses it, and the
  // magma cubes get it through their copy of the slime.
  const Anims cube_anims = {{"stand", frames(0, 0)},
                            {"walk", frames(0, 40, 24)},
                            {"run", frames(0, 40, 48)},
                            {"jump", frames(50, 60, 24)}};

  // Base of the husk, the pigman, the zombie villager and, through young, of the babies. A value
  // changed here reaches each of them unless they set it again: the husk and the pigman, for
  // instance, replace the sunlight damage but keep the armor of 90 and the health of 20.
  const MobDef zombie = {.type = "monster",
                         .attack_type = "dogfight",
                         .hp_min = 20,
                         .hp_max = 20,
                         .collisionbox = box(-0.3, -0.01, -0.3, 0.3, 1.94, 0.3),
                         .visual = "mesh",
                         .visual_size = size(3),
                         .mesh = "zuva_da_zombie.b3d",
                         .makes_footstep_sound = true,
                         .walk_velocity = 0.8,
                         .run_velocity = 1.6,
                         .damage = 3,
                         .sunlight_damage = 2,
                         .drops = {{item("rotten_flesh"), 1, 0, 2},
                                   {item("iron_ingot"), 120, 1, 1},
                                   {item("carrot"), 120, 1, 1},
                                   {item("potato"), 120, 1, 1}},
                         .armor = 90,
                         .sounds = {.random = "zuva_da_zombie_growl",
                                    .damage = "zuva_da_zombie_hurt",
                                    .death = "zuva_da_zombie_death",
                                    .distance = 16},
                         .animation = humanoid_anims,
                         .group_attack = true,
                         .reach = 2,
                         .textures = {{"zuva_da_zombie.png"}},
                         .fear_height = 4,
                         .pathfinding = 1};
  // Differs from the zombie in its texture and in taking no sunlight damage. Health, speed, drops
  // and sounds remain the zombie's. It is a named base and not written in the row because the baby
  // husk is made from it too.
  const MobDef husk = variant(zombie, [](MobDef& d) {
    d.sunlight_damage = 0;
    d.textures = {{"zuva_da_husk.png"}};
  });
  // The group_attack that brings in the other pigmen is not set here. It comes along with the copy
  // of the zombie, so switching it off there would also change the pigman.
  const MobDef pigman = variant(zombie, [&](MobDef& d) {
    // Neutral: as an npc it picks no one as a target and fights whoever punches it, with
    // the other pigmen around.
    d.type = "npc";
    // Three times the zombie's 3. The baby pigman has the same 9, as young leaves damage alone.
    d.damage = 9;
    d.sunlight_damage = 0;
    // Its spawn rule covers the Nether's heights and nodes, so the copy gets a lava damage of 0,
    // which the zombie base does not set.
    d.lava_damage = 0;
    d.mesh = "zuva_da_pigman.b3d";
    d.textures = {{"zuva_da_pigman.png"}};
    // An assignment, so the zombie's four rows are gone: the pigman has no iron, carrot or potato.
    // Rotten flesh is listed again for that reason, now with 1 to its lower number where the
    // zombie has 0.
    d.drops = {{item("rotten_flesh"), 1, 1, 1},
               {item("gold_nugget"), 1, 0, 1},
               {item("gold_ingot"), 40, 1, 1}};
  });
  // Base of the stray and the wither skeleton. The stray keeps the bow fight as it is, while the
  // wither skeleton fights hand to hand and has to undo the arrow, the shoot interval and the
  // dogshoot switch. Another shooting value added here may need undoing there too.
  const MobDef skeleton = {
      .type = "monster",
      .attack_type = "dogshoot",
      .hp_min = 20,
      .hp_max = 20,
      .collisionbox = box(-0.3, -0.01, -0.3, 0.3, 1.98, 0.3),
      .visual = "mesh",
      .visual_size = size(3),
      .mesh = "zuva_da_skeleton.b3d",
      .makes_footstep_sound = true,
      .walk_velocity = 1.2,
      .run_velocity = 2.4,
      .damage = 2,
      .sunlight_damage = 1,
      .drops = {{item("arrow"), 1, 0, 2}, {item("bow"), 11, 1, 1}, {item("bone"), 1, 0, 2}},
      .arrow = "zuva_da:arrow_entity",
      .shoot_interval = 2.5,
      .sounds = {.random = "zuva_da_skeleton_random",
                 .damage = "zuva_da_skeleton_hurt",
                 .death = "zuva_da_skeleton_death",
                 .distance = 16},
      .animation = humanoid_anims,
      .shoot_offset = 1.5,
      .reach = 2,
      .textures = {{"zuva_da_skeleton.png"}},
      .fear_height = 4,
      .dogshoot_switch = 1,
      .dogshoot_count_max = 3,
      .dogshoot_count2_max = 1};
  // Base of the cave spider, which replaces its health, box, size and texture. Damage, speeds,
  // drops, sounds and docile_by_day carry over to it, so they are set for both here.
  const MobDef spider = {.type = "monster",
                         .attack_type = "dogfight",
                         .jump_height = 6,
                         .hp_min = 16,
                         .hp_max = 16,
                         .collisionbox = box(-0.7, -0.01, -0.7, 0.7, 0.89, 0.7),
                         .visual = "mesh",
                         .visual_size = size(3),
                         .mesh = "zuva_da_spider.b3d",
                         .walk_velocity = 1.3,
                         .run_velocity = 2.8,
                         .damage = 2,
                         .drops = {{item("string"), 1, 0, 2}, {item("spider_eye"), 3, 1, 1}},
                         .sounds = {.random = "zuva_da_spider_random",
                                    .damage = "zuva_da_spider_hurt",
                                    .death = "zuva_da_spider_death",
                                    .distance = 16},
                         .animation = walker_anims,
                         .reach = 2,
                         .textures = {{"zuva_da_spider.png"}},
                         .docile_by_day = true,
                         .fear_height = 4};
  // The full-size cube that every slime and, through cube, every magma cube is scaled from. It has
  // no drops of its own, so the big and the small slime have none and the tiny slime adds its
  // slimeballs in its row.
  const MobDef slime = {.type = "monster",
                        .attack_type = "dogfight",
                        .jump_height = 5.2,
                        .hp_min = 16,
                        .hp_max = 16,
                        .collisionbox = box(-1.02, -0.01, -1.02, 1.02, 2.03, 1.02),
                        .visual = "mesh",
                        .visual_size = size(12.5),
                        .mesh = "zuva_da_slime.b3d",
                        .walk_velocity = 0.8,
                        .run_velocity = 1.6,
                        .damage = 4,
                        .sounds = {.damage = "zuva_da_slime_damage",
                                   .death = "zuva_da_slime_death",
                                   .jump = "zuva_da_slime_jump",
                                   .distance = 16},
                        .animation = cube_anims,
                        .reach = 3,
                        .textures = {{"zuva_da_slime.png"}},
                        .fear_height = 0};
  // Keeps the slime's box, size, animation, speeds and sounds, so the magma cubes also make the
  // slime's noises. What changes is the look, the armor and what hurts them.
  const MobDef cube = variant(slime, [](MobDef& d) {
    d.mesh = "zuva_da_magmacube.b3d";
    d.textures = {{"zuva_da_magmacube.png"}};
    // The cube takes no damage from lava or falls but 3 from water, the other way round from what
    // an overworld creature needs. The smaller sizes keep all three values, since smaller does not
    // scale them.
    d.lava_damage = 0;
    d.water_damage = 3;
    d.fall_damage = 0;
    d.armor = 70;
    d.damage = 6;
  });
  // Makes one size from the full-size definition. Each size has to be scaled from that definition
  // and not from the size above it, or the factors would add up: 0.25 means a quarter of the big
  // slime. Health and damage are given outright, because they do not follow the scale.
  const auto smaller = [&](MobDef d, double scale, double hp, double damage,
                           const std::string& alternative) {
    // At 0.5 the slime's box goes from 1.02 to each side and 2.03 high to 0.51 and 1.015, and its
    // picture from 12.5 to 6.25. At 0.25 the figures are 0.255, 0.5075 and 3.125.
    d.collisionbox = {d.collisionbox.min * scale, d.collisionbox.max * scale};
    d.visual_size = d.visual_size * scale;
    // Setting both ends to one number leaves no range, so a size has exactly the health given. The
    // big slime has 16, the small one 4 and the tiny one 1.
    d.hp_min = d.hp_max = hp;
    d.damage = damage;
    // The added 0.5 keeps the reach from shrinking as fast as the body. From a reach of 3, scale 1
    // gives 3.5, scale 0.5 gives 2 and scale 0.25 gives 1.25.
    d.reach = d.reach * scale + 0.5;
    // This factor does not depend on the scale, and each size starts from the base, so all three
    // jump the same: 5.2 * 0.85 = 4.42.
    d.jump_height = d.jump_height * 0.85;
    // Names the kind that the next smaller size is registered under and has to match the name in
    // that row letter for letter, as nothing here checks it. The tiny sizes pass an empty string,
    // which ends the chain.
    d.spawn_small_alternative = alternative;
    return d;
  };
  // Base of the witch, the evoker, the illusioner and the vindicator. Its texture is the evoker's,
  // which is why the evoker's row sets none while the other three do. The emerald row is kept,
  // replaced or cleared by each of them, so look at all four before changing it.
  const MobDef illager = {.type = "monster",
                          .attack_type = "dogfight",
                          .hp_min = 24,
                          .hp_max = 24,
                          .collisionbox = box(-0.4, -0.01, -0.4, 0.4, 1.95, 0.4),
                          .visual = "mesh",
                          .visual_size = size(2.75),
                          .mesh = "zuva_da_illager.b3d",
                          .makes_footstep_sound = true,
                          .walk_velocity = 1.2,
                          .run_velocity = 2.4,
                          .damage = 6,
                          .drops = {{item("emerald"), 1, 0, 1}},
                          .animation = humanoid_anims,
                          .reach = 2,
                          .textures = {{"zuva_da_evoker.png"}},
                          .fear_height = 4,
                          .pathfinding = 1};
  // Holds what the tame and wild animals share, but no box, no model size and no mesh, and its
  // texture is only blank.png. Each kind made from it has to set these four. Health of 10 and
  // speeds of 1 and 3 apply where a row says nothing else, as for the pig and the cow.
  const MobDef animal = {.type = "animal",
                         .hp_min = 10,
                         .hp_max = 10,
                         .visual = "mesh",
                         .makes_footstep_sound = true,
                         .walk_velocity = 1,
                         .run_velocity = 3,
                         .animation = walker_anims,
                         .passive = true,
                         .textures = {{"blank.png"}},
                         .fear_height = 4,
                         .runaway = true};
  // Turns the timid animal into one that can fight and stays loyal to its owner. All three of
  // passive, runaway and attack_type have to change together, as the animal base is passive and
  // runs away. The wolf, the cat and the parrot are made from it.
  const MobDef pet = variant(animal, [](MobDef& d) {
    d.attack_type = "dogfight";
    d.passive = false;
    d.runaway = false;
    d.owner_loyal = true;
  });

  // Fields left out of a row keep the defaults of their types. Designated initializers must follow
  // the order in which the struct declares its fields, so a new value goes in at its declared
  // place and not at the end. Rows built from a base go through variant, where assignments may
  // come in any order. Kinds without spawns, such as the agent, the dragon and the cave spider,
  // have no natural spawn rule here. A baby's rule carries ten times its adult's chance value, as
  // with 6000 and 60000 for zombies.
  return {
      {.name = "zuva_da:agent",
       .def = {.stepheight = 1.2,
               .type = "npc",
               .hp_min = 20,
               .hp_max = 20,
               .collisionbox = box(-0.35, -0.01, -0.35, 0.35, 1, 0.35),
               .visual = "mesh",
               .visual_size = size(3),
               .mesh = "zuva_da_agent.b3d",
               .walk_velocity = 0.6,
               .run_velocity = 2,
               .animation = Anims{{"stand", frames(20, 60, 25)},
                                  {"walk", frames(0, 20, 25)},
                                  {"run", frames(0, 20, 50)}},
               .jump = true,
               .passive = true,
               .textures = {{"zuva_da_agent.png"}}},
       .egg = "Agent",
       .icon = "zuva_da_spawn_icon_agent.png",
       .loaded_log = "VK Agent loaded"},

      {.name = "zuva_da:blaze",
       .def = {.type = "monster",
               .attack_type = "dogshoot",
               .fly = true,
               .jump_height = 4,
               .rotate = -180,
               .hp_min = 20,
               .hp_max = 20,
               .collisionbox = box(-0.3, -0.01, -0.3, 0.3, 1.79, 0.3),
               .visual = "mesh",
               .visual_size = size(3),
               .mesh = "zuva_da_blaze.b3d",
               .view_range = 16,
               .walk_velocity = 0.8,
               .run_velocity = 1.6,
               .damage = 6,
               .light_damage = 0,
               .water_damage = 2,
               .lava_damage = 0,
               .fall_damage = 0,
               .fall_speed = -2.25,
               .drops = {{item("blaze_rod"), 1, 0, 1}},
               .arrow = "zuva_da:blaze_fireball",
               .shoot_interval = 3.5,
               .sounds = {.random = "zuva_da_blaze_breath",
                          .damage = "zuva_da_blaze_hurt",
                          .death = "zuva_da_blaze_died",
                          .distance = 16},
               .animation = Anims{{"stand", frames(0, 100, 25)},
                                  {"walk", frames(0, 100, 25)},
                                  {"run", frames(0, 100, 50)}},
               .jump = true,
               .passive = false,
               .blood_amount = 0,
               .reach = 2,
               .textures = {{"zuva_da_blaze.png"}},
               .fear_height = 0,
               .pathfinding = 1,
               .glow = 14},
       .egg = "Blaze",
       .icon = "zuva_da_spawn_icon_blaze.png",
       .spawns = {{.nodes = list(z.spawn, "nether_fortress"),
                   .neighbors = {"air"},
                   .chance = 5000,
                   .active_object_count = 3,
                   .min_height = height("nether_min"),
                   .max_height = height("nether_max")}},
       .loaded_log = "VK Blaze loaded"},

      {.name = "zuva_da:enderdragon",
       .def = {.stepheight = 1.2,
               .type = "monster",
               .attack_type = "dogshoot",
               .fly = true,
               .jump_height = 14,
               .hp_min = 200,
               .hp_max = 200,
               .collisionbox = box(-2, 3, -2, 2, 5, 2),
               .visual = "mesh",
               .visual_size = size(3),
               .mesh = "zuva_da_dragon.b3d",
               .view_range = 35,
               .walk_velocity = 6,
               .run_velocity = 6,
               .damage = 10,
               .light_damage = 0,
               .water_damage = 0,
               .lava_damage = 0,
               .drops = {{item("dragon_egg"), 1, 1, 1}},
               .arrow = "zuva_da:fireball2",
               .shoot_interval = 0.5,
               .sounds = {.attack = "zuva_da_ender_dragon_attack",
                          .shoot_attack = "zuva_da_ender_dragon_shoot",
                          .distance = 60},
               .animation = Anims{{"stand", frames(0, 20, 8)},
                                  {"walk", frames(0, 20)},
                                  {"run", frames(0, 20)}},
               .jump = true,
               .walk_chance = 100,
               .passive = false,
               .blood_amount = 0,
               .shoot_offset = -1,
               .textures = {{"zuva_da_dragon.png"}},
               .pathfinding = 1,
               .dogshoot_switch = 1,
               .dogshoot_count_max = 5,
               .dogshoot_count2_max = 5,
               .attack_animals = true,
               .ignores_nametag = true},
       .egg = "Ender Dragon",
       .icon = "zuva_da_spawn_icon_dragon.png"},

      {.name = "zuva_da:endermite",
       .def = {.type = "monster",
               .hp_min = 8,
               .hp_max = 8,
               .collisionbox = box(-0.2, -0.01, -0.2, 0.2, 0.29, 0.2),
               .visual = "mesh",
               .visual_size = size(3),
               .mesh = "zuva_da_endermite.b3d",
               .makes_footstep_sound = false,
               .view_range = 16,
               .walk_velocity = 1,
               .run_velocity = 2,
               .damage = 2,
               .light_damage = 0,
               .water_damage = 0,
               .lava_damage = 4,
               .armor = 100,
               .sounds = {.random = "mobs_rat", .distance = 16},
               .jump = true,
               .group_attack = true,
               .passive = false,
               .blood_amount = 0,
               .reach = 1,
               .textures = {{"zuva_da_endermite.png"}},
               .fear_height = 4},
       .egg = "Endermite",
       .icon = "zuva_da_spawn_icon_endermite.png"},

      {.name = "zuva_da:guardian",
       .def = {.stepheight = 0.1,
               .type = "monster",
               .attack_type = "dogfight",
               .fly = true,
               .fly_in = in_water,
               .hp_min = 30,
               .hp_max = 30,
               .collisionbox = box(-0.425, 0.25, -0.425, 0.425, 1.1, 0.425),
               .visual = "mesh",
               .visual_size = size(3),
               .mesh = "zuva_da_guardian.b3d",
               .view_range = 16,
               .walk_velocity = 2,
               .run_velocity = 4,
               .damage = 6,
               .light_damage = 0,
               .water_damage = 0,
               .lava_damage = 4,
               .drops = guardian_drops,
               .sounds = {.damage = "zuva_da_squid_hurt", .distance = 16},
               .animation = guardian_anims,
               .jump = false,
               .passive = false,
               .blood_amount = 0,
               .reach = 3,
               .textures = {{"zuva_da_guardian.png"}},
               .pathfinding = 1},
       .egg = "Guardian",
       .icon = "zuva_da_spawn_icon_guardian.png",
       .spawns = {{.nodes = list(z.spawn, "water"),
                   .neighbors = z.spawn_water,
                   .chance = 25000,
                   .active_object_count = 2,
                   .min_height = height("overworld_min"),
                   .max_height = water - 10}}},

      {.name = "zuva_da:guardian_elder",
       .def = {.stepheight = 0.1,
               .type = "monster",
               .attack_type = "dogfight",
               .fly = true,
               .fly_in = in_water,
               .hp_min = 80,
               .hp_max = 80,
               .collisionbox = box(-0.99875, 0.5, -0.99875, 0.99875, 2.4975, 0.99875),
               .visual = "mesh",
               .visual_size = size(7),
               .mesh = "zuva_da_guardian.b3d",
               .view_range = 16,
               .walk_velocity = 2,
               .run_velocity = 4,
               .damage = 8,
               .light_damage = 0,
               .water_damage = 0,
               .lava_damage = 4,
               .drops = elder_drops,
               .sounds = {.damage = "zuva_da_squid_hurt", .distance = 16},
               .animation = guardian_anims,
               .jump = false,
               .passive = false,
               .blood_amount = 0,
               .reach = 3,
               .textures = {{"zuva_da_guardian_elder.png"}},
               .pathfinding = 1},
       .egg = "Elder Guardian",
       .icon = "zuva_da_spawn_icon_guardian_elder.png",
       .spawns = {{.nodes = list(z.spawn, "water"),
                   .neighbors = z.spawn_water,
                   .chance = 40000,
                   .active_object_count = 2,
                   .min_height = height("overworld_min"),
                   .max_height = water - 18}}},

      {.name = "zuva_da:llama",
       .def = {.type = "animal",
               .hp_min = 15,
               .hp_max = 30,
               .collisionbox = box(-0.45, -0.01, -0.45, 0.45, 1.86, 0.45),
               .visual = "mesh",
               .visual_size = size(3),
               .mesh = "zuva_da_llama.b3d",
               .makes_footstep_sound = true,
               .view_range = 16,
               .walk_velocity = 1,
               .run_velocity = 4.4,
               .light_damage = 0,
               .water_damage = 0,
               .lava_damage = 4,
               .drops = {{item("leather"), 1, 0, 2}},
               .sounds = {.random = "zuva_da_llama", .distance = 16},
               .animation = Anims{{"stand", frames(0, 0)}, {"walk", frames(0, 40)}},
               .animation_speed_normal = 24,
               .follow = list(z.follow, "horse"),
               .passive = false,
               .floats = 1,
               .textures = {{"blank.png", "blank.png", "zuva_da_llama_brown.png"},
                            {"blank.png", "blank.png", "zuva_da_llama_creamy.png"},
                            {"blank.png", "blank.png", "zuva_da_llama_gray.png"},
                            {"blank.png", "blank.png", "zuva_da_llama_white.png"},
                            {"blank.png", "blank.png", "zuva_da_llama.png"}},
               .fear_height = 4,
               .runaway = true},
       .egg = "Llama",
       .icon = "zuva_da_spawn_icon_llama.png",
       .spawns = {{.nodes = list(z.spawn, "savanna"),
                   .neighbors = {"air"},
                   .chance = 15000,
                   .active_object_count = 5,
                   .min_height = water + 15,
                   .max_height = height("overworld_max")}},
       .loaded_log = "VK Llama loaded",
       .hooks = llama_hooks},

      {.name = "zuva_da:silverfish",
       .def = {.type = "monster",
               .attack_type = "dogfight",
               .hp_min = 8,
               .hp_max = 8,
               .collisionbox = box(-0.4, -0.01, -0.4, 0.4, 0.44, 0.4),
               .visual = "mesh",
               .visual_size = size(3),
               .mesh = "zuva_da_silverfish.b3d",
               .makes_footstep_sound = false,
               .view_range = 16,
               .walk_velocity = 0.6,
               .run_velocity = 2,
               .damage = 1,
               .light_damage = 0,
               .water_damage = 1,
               .lava_damage = 4,
               .sounds = {.random = "zuva_da_silverfish_idle",
                          .damage = "zuva_da_silverfish_hurt",
                          .death = "zuva_da_silverfish_death",
                          .distance = 16},
               .animation =
                   Anims{{"stand", frames(0, 20)}, {"walk", frames(0, 20)}, {"run", frames(0, 20)}},
               .animation_speed_normal = 25,
               .jump = true,
               .group_attack = true,
               .passive = false,
               .blood_amount = 0,
               .reach = 1,
               .textures = {{"zuva_da_silverfish.png"}},
               .fear_height = 4,
               .pathfinding = 1,
               .replace_rate = 2,
               .replace_list = silverfish_replace},
       .egg = "Silverfish",
       .icon = "zuva_da_spawn_icon_silverfish.png"},

      {.name = "zuva_da:squid",
       .def = {.stepheight = 0.1,
               .type = "animal",
               .fly = true,
               .fly_in = in_water,
               .hp_min = 10,
               .hp_max = 10,
               .collisionbox = box(-0.4, 0.1, -0.4, 0.4, 0.9, 0.4),
               .visual = "mesh",
               .visual_size = size(1.75),
               .mesh = "zuva_da_squid.b3d",
               .makes_footstep_sound = false,
               .view_range = 16,
               .light_damage = 0,
               .water_damage = 0,
               .lava_damage = 4,
               .fall_speed = 0.5,
               .drops = {{item("black_dye"), 1, 1, 3}},
               .armor = 100,
               .sounds = {.damage = "zuva_da_squid_hurt",
                          .death = "zuva_da_squid_hurt",
                          .distance = 16},
               .animation =
                   Anims{{"stand", frames(1, 60)}, {"walk", frames(1, 60)}, {"run", frames(1, 60)}},
               .jump = false,
               .passive = true,
               .blood_texture = {"zuva_da_squid_blood.png"},
               .textures = {{"zuva_da_squid.png"}},
               .fear_height = 4,
               .runaway = true},
       .egg = "Squid",
       .icon = "zuva_da_spawn_icon_squid.png",
       .spawns = {{.nodes = list(z.spawn, "water"),
                   .neighbors = {item("water_source")},
                   .chance = 5500,
                   .active_object_count = 3,
                   .min_height = water - 16,
                   .max_height = water}},
       .old_names = {"mobs:squid"}},

      // ---- Zombies.
      {.name = "zuva_da:zombie",
       .def = zombie,
       .egg = "Zombie",
       .icon = "zuva_da_spawn_icon_zombie.png",
       .spawns = {in_dark(solid, 6000, 4, ow_min, ow_max)}},
      {.name = "zuva_da:baby_zombie",
       .def = young(zombie),
       .egg = "Baby Zombie",
       .icon = "zuva_da_spawn_icon_baby_zombie.png",
       .spawns = {in_dark(solid, 60000, 4, ow_min, ow_max)}},
      {.name = "zuva_da:husk",
       .def = husk,
       .egg = "Husk",
       .icon = "zuva_da_spawn_icon_husk.png",
       .spawns = {in_dark(list(z.spawn, "desert"), 6500, 4, ow_min, ow_max)}},
      {.name = "zuva_da:baby_husk",
       .def = young(husk),
       .egg = "Baby Husk",
       .icon = "zuva_da_spawn_icon_baby_husk.png",
       .spawns = {in_dark(list(z.spawn, "desert"), 65000, 4, ow_min, ow_max)}},
      {.name = "zuva_da:villager_zombie",
       .def = variant(zombie,
                      [](MobDef& d) {
                        // Mesh and texture change together, since a texture is drawn for one
                        // model. Everything else is the zombie's, including its four drops and its
                        // sunlight damage.
                        d.mesh = "zuva_da_villager_zombie.b3d";
                        d.textures = {{"zuva_da_villager_zombie.png"}};
                      }),
       .egg = "Zombie Villager",
       .icon = "zuva_da_spawn_icon_zombie_villager.png",
       .spawns = {in_dark(solid, 50000, 4, ow_min, ow_max)}},
      {.name = "zuva_da:pigman",
       .def = pigman,
       .egg = "Zombie Pigman",
       .icon = "zuva_da_spawn_icon_pigman.png",
       .spawns = {any_light(list(z.spawn, "nether"), 1000, 8, nether_min, nether_max)}},
      {.name = "zuva_da:baby_pigman",
       .def = young(pigman),
       .egg = "Baby Zombie Pigman",
       .icon = "zuva_da_spawn_icon_baby_pigman.png",
       .spawns = {any_light(list(z.spawn, "nether"), 10000, 8, nether_min, nether_max)}},

      // ---- Skeletons.
      {.name = "zuva_da:skeleton",
       .def = skeleton,
       .egg = "Skeleton",
       .icon = "zuva_da_spawn_icon_skeleton.png",
       .spawns = {in_dark(solid, 7000, 2, ow_min, ow_max)}},
      {.name = "zuva_da:stray",
       .def = variant(skeleton, [](MobDef& d) { d.textures = {{"zuva_da_stray.png"}}; }),
       .egg = "Stray",
       .icon = "zuva_da_spawn_icon_stray.png",
       .spawns = {in_dark(list(z.spawn, "snow"), 7000, 2, ow_min, ow_max)}},
      {.name = "zuva_da:witherskeleton",
       .def = variant(skeleton,
                      [&](MobDef& d) {
                        // The skeleton base shoots, so melee needs more than a new attack type.
                        // The next three lines take out the arrow, the interval and the switch
                        // that came with the copy. The two dogshoot counts stay in the definition.
                        d.attack_type = "dogfight";
                        d.arrow.clear();
                        // Empties the value instead of setting it to 0, so the definition holds no
                        // shoot interval at all, and not one of zero seconds.
                        d.shoot_interval.reset();
                        d.dogshoot_switch = 0;
                        // More than three times the skeleton's 2, and with a reach of 2 from the
                        // base it applies at close range.
                        d.damage = 7;
                        // Both are cleared for life in the Nether: the skeleton base has 1 for
                        // sunlight, and the spawn rule places this kind on the fortress nodes.
                        d.sunlight_damage = 0;
                        d.lava_damage = 0;
                        // Box and picture grow together. The size goes from 3 to 3.6, a factor of
                        // 1.2, and the box from 1.98 to 2.39 high, which is about the same factor.
                        // It no longer fits through a gap two blocks high.
                        d.collisionbox = box(-0.35, -0.01, -0.35, 0.35, 2.39, 0.35);
                        d.visual_size = size(3.6);
                        d.textures = {{"zuva_da_wither_skeleton.png"}};
                        // Replaces the list, so the arrow and the bow of the base are gone, as
                        // fits a kind that does not shoot. The bone row is repeated because the
                        // assignment would otherwise drop it.
                        d.drops = {{item("coal"), 1, 0, 1}, {item("bone"), 1, 0, 2}};
                      }),
       .egg = "Wither Skeleton",
       .icon = "zuva_da_spawn_icon_witherskeleton.png",
       .spawns = {in_dark(list(z.spawn, "nether_fortress"), 5000, 5, nether_min, nether_max)}},

      // ---- Spiders.
      {.name = "zuva_da:spider",
       .def = spider,
       .egg = "Spider",
       .icon = "zuva_da_spawn_icon_spider.png",
       .spawns = {in_dark(solid, 7000, 2, ow_min, ow_max)}},
      {.name = "zuva_da:cave_spider",
       .def = variant(spider,
                      [](MobDef& d) {
                        // Less than the 16 of the spider base, with minimum and maximum equal so
                        // that each one has the same health.
                        d.hp_min = d.hp_max = 12;
                        // Half the spider's width, 0.35 instead of 0.7 to each side, and about
                        // half its height, 0.46 instead of 0.89. It therefore fits into an opening
                        // one block wide, where the spider with its 1.4 does not.
                        d.collisionbox = box(-0.35, -0.01, -0.35, 0.35, 0.46, 0.35);
                        // Set apart from the box: 1.66666 against the spider's 3 is about 0.56, a
                        // little more than the half used for the width.
                        d.visual_size = size(1.66666);
                        d.textures = {{"zuva_da_cave_spider.png"}};
                      }),
       .egg = "Cave Spider",
       .icon = "zuva_da_spawn_icon_cave_spider.png"},

      // ---- Slimes and magma cubes: each size splits into the next when it dies.
      {.name = "zuva_da:slime_big",
       .def = smaller(slime, 1, 16, 4, "zuva_da:slime_small"),
       .egg = "Slime",
       .icon = "zuva_da_spawn_icon_slime.png",
       .spawns = {in_dark(solid, 20000, 1, ow_min, water - 20)},
       .hooks = split_hooks},
      {.name = "zuva_da:slime_small",
       .def = smaller(slime, 0.5, 4, 2, "zuva_da:slime_tiny"),
       .egg = "Small Slime",
       .icon = "zuva_da_spawn_icon_slime.png",
       .spawns = {in_dark(solid, 15000, 1, ow_min, water - 20)},
       .hooks = split_hooks},
      {.name = "zuva_da:slime_tiny",
       .def = variant(smaller(slime, 0.25, 1, 0, ""),
                      [&](MobDef& d) {
                        // Set after smaller has run, which passes on the empty list of the slime
                        // base. This row has no split_hooks and its alternative is empty, so the
                        // chain of big, small and tiny stops here. Its damage of 0 also comes from
                        // the call to smaller.
                        d.drops = {{item("slimeball"), 1, 0, 2}};
                      }),
       .egg = "Tiny Slime",
       .icon = "zuva_da_spawn_icon_slime.png",
       .spawns = {in_dark(solid, 10000, 1, ow_min, water - 20)}},
      {.name = "zuva_da:magma_cube_big",
       .def = smaller(cube, 1, 16, 6, "zuva_da:magma_cube_small"),
       .egg = "Magma Cube",
       .icon = "zuva_da_spawn_icon_magmacube.png",
       .spawns = {any_light(list(z.spawn, "nether"), 3000, 4, nether_min, nether_max)},
       .hooks = split_hooks},
      {.name = "zuva_da:magma_cube_small",
       .def = variant(smaller(cube, 0.5, 4, 3, "zuva_da:magma_cube_tiny"),
                      [&](MobDef& d) {
                        // The big magma cube has no drops and this middle size has, unlike the
                        // slimes, where only the tiny one does. It still splits, as the row keeps
                        // split_hooks and names the tiny cube as its alternative.
                        d.drops = {{item("magma_cream"), 4, 1, 1}};
                      }),
       .egg = "Small Magma Cube",
       .icon = "zuva_da_spawn_icon_magmacube.png",
       .spawns = {any_light(list(z.spawn, "nether"), 2500, 4, nether_min, nether_max)},
       .hooks = split_hooks},
      {.name = "zuva_da:magma_cube_tiny",
       .def = variant(smaller(cube, 0.25, 1, 0.5, ""),
                      [&](MobDef& d) {
                        // The same item as the small cube with 2 in place of 4. As with the tiny
                        // slime, there are no split_hooks and no alternative, so nothing follows
                        // this size. Damage is 0.5, half a point, so the field must hold
                        // fractions.
                        d.drops = {{item("magma_cream"), 2, 1, 1}};
                      }),
       .egg = "Tiny Magma Cube",
       .icon = "zuva_da_spawn_icon_magmacube.png",
       .spawns = {any_light(list(z.spawn, "nether"), 2000, 4, nether_min, nether_max)}},

      // ---- The End and the Nether.
      {.name = "zuva_da:enderman",
       .def = {.type = "monster",
               .attack_type = "dogfight",
               .hp_min = 40,
               .hp_max = 40,
               .collisionbox = box(-0.3, -0.01, -0.3, 0.3, 2.89, 0.3),
               .visual = "mesh",
               .visual_size = size(3),
               .mesh = "zuva_da_enderman.b3d",
               .walk_velocity = 0.2,
               .run_velocity = 3.4,
               .damage = 7,
               .water_damage = 8,
               .drops = {{item("ender_pearl"), 1, 0, 1}},
               .sounds = {.random = "zuva_da_enderman_random",
                          .damage = "zuva_da_enderman_hurt",
                          .death = "zuva_da_enderman_death",
                          .distance = 16},
               .animation = humanoid_anims,
               .reach = 2,
               .textures = {{"zuva_da_enderman.png", "blank.png", "blank.png", "blank.png",
                             "blank.png", "blank.png", "blank.png"}},
               .fear_height = 4},
       .egg = "Enderman",
       .icon = "zuva_da_spawn_icon_enderman.png",
       .spawns = {in_dark(solid, 19000, 2, ow_min, ow_max),
                  any_light(list(z.spawn, "end_city"), 10000, 12, end_min, end_max)},
       .hooks = enderman_hooks},
      {.name = "zuva_da:ghast",
       .def = {.type = "monster",
               .attack_type = "shoot",
               .fly = true,
               .hp_min = 10,
               .hp_max = 10,
               .collisionbox = box(-2, 5, -2, 2, 9, 2),
               .visual = "mesh",
               .visual_size = size(12),
               .mesh = "zuva_da_ghast.b3d",
               .view_range = 28,
               .walk_velocity = 1.6,
               .run_velocity = 3.2,
               .damage = 6,
               .lava_damage = 0,
               .fall_damage = 0,
               .drops = {{item("gunpowder"), 1, 0, 2}, {item("ghast_tear"), 10, 0, 1}},
               .arrow = "zuva_da:fireball",
               .shoot_interval = 3.5,
               .sounds = {.random = "zuva_da_ghast_moan",
                          .damage = "zuva_da_ghast_hurt",
                          .death = "zuva_da_ghast_death",
                          .shoot_attack = "zuva_da_ghast_shoot",
                          .distance = 80},
               .animation = walker_anims,
               .jump = false,
               .textures = {{"zuva_da_ghast.png"}}},
       .egg = "Ghast",
       .icon = "zuva_da_spawn_icon_ghast.png",
       .spawns = {any_light(list(z.spawn, "nether"), 18000, 2, nether_min, nether_max)}},
      {.name = "zuva_da:wither",
       .def = {.type = "monster",
               .attack_type = "dogshoot",
               .fly = true,
               .hp_min = 300,
               .hp_max = 300,
               .collisionbox = box(-0.9, 0.4, -0.9, 0.9, 2.45, 0.9),
               .visual = "mesh",
               .visual_size = size(4),
               .mesh = "zuva_da_wither.b3d",
               .view_range = 50,
               .walk_velocity = 2,
               .run_velocity = 4,
               .damage = 12,
               .lava_damage = 0,
               .fall_damage = 0,
               .drops = {{item("nether_star"), 1, 1, 1}},
               .armor = 80,
               .arrow = "zuva_da:fireball2",
               .shoot_interval = 1.5,
               .animation = walker_anims,
               .reach = 5,
               .textures = {{"zuva_da_wither.png"}},
               .dogshoot_switch = 1,
               .dogshoot_count_max = 3,
               .dogshoot_count2_max = 2},
       .egg = "Wither",
       .icon = "zuva_da_spawn_icon_wither.png"},
      {.name = "zuva_da:shulker",
       .def = {.type = "monster",
               .attack_type = "shoot",
               .hp_min = 30,
               .hp_max = 30,
               .collisionbox = box(-0.5, -0.01, -0.5, 0.5, 0.99, 0.5),
               .visual = "mesh",
               .visual_size = size(3),
               .mesh = "zuva_da_shulker.b3d",
               .walk_velocity = 0,
               .run_velocity = 0,
               .damage = 4,
               .fall_damage = 0,
               .drops = {{item("shulker_shell"), 2, 0, 1}},
               .armor = 150,
               .arrow = "zuva_da:shulkerbullet",
               .shoot_interval = 1.5,
               .jump = false,
               .walk_chance = 0,
               .textures = {{"zuva_da_endergolem.png"}}},
       .egg = "Shulker",
       .icon = "zuva_da_spawn_icon_shulker.png",
       .spawns = {any_light(list(z.spawn, "end_city"), 5000, 2, end_min, end_max)}},

      // ---- Illagers and their kin.
      {.name = "zuva_da:witch",
       .def = variant(illager,
                      [&](MobDef& d) {
                        // The only illager kind here between the base's 24 and the illusioner's
                        // 32. Both ends are set, since changing one alone would make a range out
                        // of it.
                        d.hp_min = d.hp_max = 26;
                        // Down from the base's 6. The attack type is left as it is, so the witch
                        // goes for its target hand to hand like the vindicator.
                        d.damage = 2;
                        d.mesh = "zuva_da_witch.b3d";
                        d.textures = {{"zuva_da_witch.png"}};
                        // Replaces the emerald row with seven of its own. The evoker and the
                        // vindicator use push_back instead and so keep the emerald. Changing this
                        // to an append would give witches emeralds too.
                        d.drops = {
                            {item("glass_bottle"), 4, 1, 1}, {item("glowstone_dust"), 4, 1, 2},
                            {item("redstone"), 4, 1, 2},     {item("spider_eye"), 8, 1, 1},
                            {item("sugar"), 4, 1, 2},        {item("stick"), 2, 1, 2},
                            {item("gunpowder"), 4, 1, 2}};
                      }),
       .egg = "Witch",
       .icon = "zuva_da_spawn_icon_witch.png",
       .spawns = {in_dark(solid, 17000, 1, ow_min, ow_max)}},
      {.name = "zuva_da:vex",
       .def = {.type = "monster",
               .attack_type = "dogfight",
               .fly = true,
               .hp_min = 14,
               .hp_max = 14,
               .collisionbox = box(-0.2, 0.2, -0.2, 0.2, 1.0, 0.2),
               .visual = "mesh",
               .visual_size = size(1.25),
               .mesh = "zuva_da_vex.b3d",
               .walk_velocity = 3.2,
               .run_velocity = 5.9,
               .damage = 9,
               .fall_damage = 0,
               .animation = walker_anims,
               .reach = 2,
               .textures = {{"zuva_da_vex.png"}},
               .glow = 5},
       .egg = "Vex",
       .icon = "zuva_da_spawn_icon_vex.png"},
      {.name = "zuva_da:evoker",
       .def = variant(illager,
                      [&](MobDef& d) {
                        // Added behind the emerald row of the base, so the evoker has two rows.
                        // Nothing else differs in the definition: look, health and damage are the
                        // illager's, and its special behavior comes from evoker_hooks.
                        d.drops.push_back({item("totem"), 1, 1, 1});
                      }),
       .egg = "Evoker",
       .icon = "zuva_da_spawn_icon_evoker.png",
       .hooks = evoker_hooks},
      {.name = "zuva_da:illusioner",
       .def = variant(illager,
                      [](MobDef& d) {
                        // The illager base fights hand to hand and has neither arrow nor interval,
                        // so all three values are needed to make a shooter of it.
                        d.attack_type = "shoot";
                        // The same arrow and the same 2.5 interval as the skeleton. The name must
                        // be that of a registered arrow.
                        d.arrow = "zuva_da:arrow_entity";
                        d.shoot_interval = 2.5;
                        d.hp_min = d.hp_max = 32;
                        // Takes out the emerald that came with the copy, leaving the illusioner as
                        // the one illager kind without drops.
                        d.drops.clear();
                        d.textures = {{"zuva_da_illusionist.png"}};
                      }),
       .egg = "Illusioner",
       .icon = "zuva_da_spawn_icon_illusioner.png"},
      {.name = "zuva_da:vindicator",
       .def = variant(illager,
                      [&](MobDef& d) {
                        // More than double the base's 6, and with the speeds of the base unchanged
                        // it is what sets this kind apart in a fight.
                        d.damage = 13;
                        d.textures = {{"zuva_da_vindicator.png"}};
                        // Appended, so the emerald stays as the first row and the axe comes
                        // second.
                        d.drops.push_back({item("iron_axe"), 12, 1, 1});
                      }),
       .egg = "Vindicator",
       .icon = "zuva_da_spawn_icon_vindicator.png"},

      // ---- Golems and beasts.
      {.name = "zuva_da:iron_golem",
       .def = {.type = "npc",
               .attack_type = "dogfight",
               .hp_min = 100,
               .hp_max = 100,
               .collisionbox = box(-0.7, -0.01, -0.7, 0.7, 2.69, 0.7),
               .visual = "mesh",
               .visual_size = size(4),
               .mesh = "zuva_da_iron_golem.b3d",
               .makes_footstep_sound = true,
               .walk_velocity = 0.6,
               .run_velocity = 1.2,
               .damage = 14,
               .fall_damage = 0,
               .drops = {{item("iron_ingot"), 1, 3, 5}, {item("poppy"), 1, 0, 2}},
               .animation = humanoid_anims,
               .jump = false,
               .attacks_monsters = true,
               .knock_back = false,
               .reach = 3,
               .textures = {{"zuva_da_iron_golem.png"}}},
       .egg = "Iron Golem",
       .icon = "zuva_da_spawn_icon_iron_golem.png"},
      {.name = "zuva_da:polar_bear",
       .def = variant(animal,
                      [&](MobDef& d) {
                        // These three lines do by hand what pet does, but without owner_loyal. The
                        // bear fights back and has no owner, so it is made from animal and not
                        // from pet.
                        d.attack_type = "dogfight";
                        d.passive = false;
                        d.runaway = false;
                        // Three times the animal's 10. Without the lines up to the mesh it would
                        // have the health and speed of a farm animal.
                        d.hp_min = d.hp_max = 30;
                        d.damage = 6;
                        d.reach = 2;
                        // A little faster than the animal's 1 when walking but slower when
                        // running, 2.4 against 3.
                        d.walk_velocity = 1.2;
                        d.run_velocity = 2.4;
                        // Two blocks wide, as it reaches 1 to each side, so the bear needs more
                        // room than the other animals here, whose boxes are at most 0.9 wide.
                        d.collisionbox = box(-1, -0.01, -1, 1, 1.39, 1);
                        d.visual_size = size(3);
                        d.mesh = "zuva_da_polarbear.b3d";
                        d.textures = {{"zuva_da_polarbear.png"}};
                        // The animal base has no drops, so this sets them instead of replacing
                        // any. Both items come from roles, as elsewhere in the table.
                        d.drops = {{item("fish_raw"), 2, 0, 2}, {item("salmon_raw"), 4, 0, 2}};
                      }),
       .egg = "Polar Bear",
       .icon = "zuva_da_spawn_icon_polarbear.png",
       .spawns = {any_light(list(z.spawn, "snow"), 7000, 3, water + 1, ow_max)}},
      {.name = "zuva_da:killer_bunny",
       .def = {.type = "monster",
               .attack_type = "dogfight",
               .hp_min = 10,
               .hp_max = 10,
               .collisionbox = box(-0.2, -0.01, -0.2, 0.2, 0.49, 0.2),
               .visual = "mesh",
               .visual_size = size(1.5),
               .mesh = "zuva_da_rabbit.b3d",
               .walk_velocity = 1.5,
               .run_velocity = 4,
               .damage = 8,
               .drops = {{item("rabbit_raw"), 1, 0, 1},
                         {item("rabbit_hide"), 1, 0, 1},
                         {item("rabbit_foot"), 10, 1, 1}},
               .animation = walker_anims,
               .reach = 1,
               .textures = {{"zuva_da_rabbit_caerbannog.png"}},
               .fear_height = 4},
       .egg = "Killer Bunny",
       .icon = "zuva_da_spawn_icon_killer_bunny.png"},

      // ---- Companions.
      {.name = "zuva_da:wolf",
       .def = variant(pet,
                      [&](MobDef& d) {
                        // Lower than the 10 that the pet base inherits from animal and that the
                        // cat keeps.
                        d.hp_min = d.hp_max = 8;
                        // The pet base gives an attack type but neither damage nor reach, so a
                        // kind that fights sets both itself, as the cat does below.
                        d.damage = 4;
                        d.reach = 2;
                        // Walking is doubled from 1 to 2, while running stays at the 3 of the
                        // animal base.
                        d.walk_velocity = 2;
                        d.collisionbox = box(-0.3, -0.01, -0.3, 0.3, 0.84, 0.3);
                        d.visual_size = size(3);
                        d.mesh = "zuva_da_wolf.b3d";
                        d.textures = {{"zuva_da_wolf.png"}};
                        // A single item taken from its role, not a list from z.follow as for the
                        // other animals with follow items. Adding to the follow settings therefore
                        // does not change what a wolf follows.
                        d.follow = {item("bone")};
                      }),
       .egg = "Wolf",
       .icon = "zuva_da_spawn_icon_wolf.png",
       .spawns = {any_light(list(z.spawn, "wolf"), 9000, 7, water + 3, ow_max)},
       .hooks = pet_hooks},
      {.name = "zuva_da:cat",
       .def = variant(pet,
                      [&](MobDef& d) {
                        // The weakest fighter among the pets that attack, with a reach of 1
                        // against the wolf's 2. Health stays at 10, from the animal base.
                        d.damage = 1;
                        d.reach = 1;
                        // Box, size and mesh are the same as in the ocelot's row below. The two
                        // kinds share one model, so a change to the model's size belongs in both
                        // places.
                        d.collisionbox = box(-0.3, -0.01, -0.3, 0.3, 0.69, 0.3);
                        d.visual_size = size(2.5);
                        d.mesh = "zuva_da_cat.b3d";
                        // Three entries of one texture each are three looks to choose from. That
                        // differs from the sheep, whose one entry holds two textures for a single
                        // look.
                        d.textures = {{"zuva_da_cat_black.png"},
                                      {"zuva_da_cat_red.png"},
                                      {"zuva_da_cat_siamese.png"}};
                        // The cat uses the "ocelot" key, as does the ocelot itself, so one
                        // settings list serves both and there is no key for cats.
                        d.follow = list(z.follow, "ocelot");
                      }),
       .egg = "Cat",
       .icon = "zuva_da_spawn_icon_cat.png",
       .hooks = pet_hooks},
      {.name = "zuva_da:ocelot",
       .def = variant(animal,
                      [&](MobDef& d) {
                        // Made from animal and not from pet, so unlike the cat it stays passive,
                        // runs away and has no attack type. It also has feed_hooks where the cat
                        // has pet_hooks.
                        d.collisionbox = box(-0.3, -0.01, -0.3, 0.3, 0.69, 0.3);
                        d.visual_size = size(2.5);
                        d.mesh = "zuva_da_cat.b3d";
                        d.textures = {{"zuva_da_cat_ocelot.png"}};
                        // Shared with the cat, so an item added to this list is followed by both
                        // kinds.
                        d.follow = list(z.follow, "ocelot");
                      }),
       .egg = "Ocelot",
       .icon = "zuva_da_spawn_icon_ocelot.png",
       .spawns = {any_light(list(z.spawn, "jungle"), 5000, 5, water + 1, ow_max)},
       .hooks = feed_hooks},
      {.name = "zuva_da:parrot",
       .def = variant(pet,
                      [&](MobDef& d) {
                        // Undoes the dogfight that the pet base sets, and the next line makes the
                        // kind passive again. What remains from pet is the loyalty to an owner and
                        // that it does not run away, which is why the row starts from pet and not
                        // from animal.
                        d.attack_type.clear();
                        d.passive = true;
                        // Flying goes with a fall damage of 0, so a parrot is not hurt when it
                        // comes down.
                        d.fly = true;
                        d.fall_damage = 0;
                        d.hp_min = d.hp_max = 6;
                        // Three times the animal's walking speed of 1, and 5 instead of 3 for
                        // running.
                        d.walk_velocity = 3;
                        d.run_velocity = 5;
                        d.collisionbox = box(-0.25, -0.01, -0.25, 0.25, 0.89, 0.25);
                        d.visual_size = size(2.5);
                        d.mesh = "zuva_da_parrot.b3d";
                        // As with the cat, each inner list is one complete look, so a new color is
                        // a new entry and not another texture inside an existing one.
                        d.textures = {{"zuva_da_parrot_blue.png"},
                                      {"zuva_da_parrot_green.png"},
                                      {"zuva_da_parrot_red_blue.png"}};
                        // Set here because neither the pet nor the animal base has drops.
                        d.drops = {{item("feather"), 1, 1, 2}};
                        d.follow = list(z.follow, "parrot");
                      }),
       .egg = "Parrot",
       .icon = "zuva_da_spawn_icon_parrot.png",
       .spawns = {any_light(list(z.spawn, "jungle"), 30000, 3, water + 1, ow_max)},
       .hooks = pet_hooks},

      // ---- Farm animals.
      {.name = "zuva_da:chicken",
       .def = variant(animal,
                      [&](MobDef& d) {
                        // The lowest health among the farm animals: the sheep has 8, and the pig
                        // and the cow keep the base's 10.
                        d.hp_min = d.hp_max = 4;
                        // Goes with the fall speed on the next line, the same -2.25 that the blaze
                        // has. The chicken is the one farm animal here with fall values of its
                        // own.
                        d.fall_damage = 0;
                        d.fall_speed = -2.25;
                        d.collisionbox = box(-0.2, -0.01, -0.2, 0.2, 0.69, 0.2);
                        d.visual_size = size(2.2);
                        d.mesh = "zuva_da_chicken.b3d";
                        d.textures = {{"zuva_da_chicken.png"}};
                        // Meat has 1 as its lower number and the feather 0, the pattern that the
                        // cow's beef and leather follow as well.
                        d.drops = {{item("chicken_raw"), 1, 1, 1}, {item("feather"), 1, 0, 2}};
                        // The follow key is the kind's short name, as for the pig, the cow, the
                        // sheep and the parrot. With no such key in the settings the list is empty
                        // and the chicken is still made.
                        d.follow = list(z.follow, "chicken");
                      }),
       .egg = "Chicken",
       .icon = "zuva_da_spawn_icon_chicken.png",
       .spawns = {in_light(list(z.spawn, "grassland"), 26000, 3, water + 1, ow_max)},
       .hooks = feed_hooks},
      {.name = "zuva_da:pig",
       .def = variant(animal,
                      [&](MobDef& d) {
                        // Health and speeds are not mentioned, so the pig has the base's 10 health
                        // and speeds of 1 and 3. The box is as wide as the cow's and the sheep's,
                        // 0.45 to each side, and only the height differs.
                        d.collisionbox = box(-0.45, -0.01, -0.45, 0.45, 0.865, 0.45);
                        d.visual_size = size(2.5);
                        d.mesh = "zuva_da_pig.b3d";
                        d.textures = {{"zuva_da_pig.png"}};
                        // One row only, so there is no second item as with the other farm animals.
                        d.drops = {{item("porkchop_raw"), 1, 1, 3}};
                        d.follow = list(z.follow, "pig");
                      }),
       .egg = "Pig",
       .icon = "zuva_da_spawn_icon_pig.png",
       .spawns = {in_light(list(z.spawn, "grassland"), 15000, 8, water + 1, ow_max)},
       .hooks = feed_hooks},
      {.name = "zuva_da:cow",
       .def = variant(animal,
                      [&](MobDef& d) {
                        // At 1.39 the box is the highest of the farm animals, ahead of the sheep's
                        // 1.29. Health and speeds are the base's, as for the pig.
                        d.collisionbox = box(-0.45, -0.01, -0.45, 0.45, 1.39, 0.45);
                        d.visual_size = size(2.8);
                        d.mesh = "zuva_da_cow.b3d";
                        d.textures = {{"zuva_da_cow.png"}};
                        // Both roles are looked up when the table is built, so a later change to
                        // the settings does not reach a cow that is already defined.
                        d.drops = {{item("beef_raw"), 1, 1, 3}, {item("leather"), 1, 0, 2}};
                        d.follow = list(z.follow, "cow");
                      }),
       .egg = "Cow",
       .icon = "zuva_da_spawn_icon_cow.png",
       .spawns = {in_light(list(z.spawn, "grassland"), 17000, 10, water + 1, ow_max)},
       .hooks = cow_hooks},
      // Beyond the kinds others name: the sheep that the configuration's lists are for.
      {.name = "zuva_da:sheep",
       .def = variant(animal,
                      [&](MobDef& d) {
                        // Set below the base's 10, while the speeds of 1 and 3 are kept.
                        d.hp_min = d.hp_max = 8;
                        d.collisionbox = box(-0.45, -0.01, -0.45, 0.45, 1.29, 0.45);
                        d.visual_size = size(3);
                        d.mesh = "zuva_da_sheepfur.b3d";
                        // One look made of two textures, the fur first and the body second. They
                        // sit in a single inner list because the mesh uses both at once, and a
                        // split into two lists would make two looks of them.
                        d.textures = {{"zuva_da_sheep_fur.png", "zuva_da_sheep.png"}};
                        // The same two places as in textures, with blank.png where the fur was and
                        // the body unchanged. The order has to match the line above, or the body
                        // would vanish and not the fur.
                        d.gotten_texture = {{"blank.png", "zuva_da_sheep.png"}};
                        // Wool is listed next to the meat, with 1 for all three of its numbers.
                        d.drops = {{item("mutton_raw"), 1, 1, 2}, {item("wool_white"), 1, 1, 1}};
                        d.follow = list(z.follow, "sheep");
                        // Set whether or not the settings have rows for the sheep. If they have
                        // none, the rate stands with an empty replace_list.
                        d.replace_rate = 10;
                        // Appends to the copy's own list, which starts empty because the animal
                        // base sets none. The rows are converted as for the silverfish, but
                        // written in place since only the sheep uses them.
                        if (auto it = z.replace.find("sheep"); it != z.replace.end())
                          for (const ZuvaDaReplaceRow& row : it->second)
                            d.replace_list.push_back({{row.what}, row.with, row.offset});
                      }),
       .egg = "Sheep",
       .icon = "zuva_da_spawn_icon_sheep.png",
       .spawns = {in_light(list(z.spawn, "grassland"), 15000, 3, water + 1, ow_max)},
       .hooks = sheep_hooks},
  };
}

}  // namespace survival
