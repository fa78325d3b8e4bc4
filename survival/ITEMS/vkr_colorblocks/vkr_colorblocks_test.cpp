// The coloured blocks and wool as registered: counts, descriptions, ground content, help
// records, the load report, and glazed terracotta turned by the direction of placing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_colorblocks/colour_test_support.h"
#include "survival/ITEMS/vkr_colorblocks/vkr_colorblocks.h"
#include "survival/ITEMS/vkr_wool/vkr_wool.h"

namespace survival {
namespace {

// Gives each test its own started world: def() looks up a single block by name, blocks_of()
// collects a package's blocks, and own_groups() strips what the digging-time pass adds so that
// groups can be compared with what the package itself declares.
class ColourBlocks : public ::testing::Test {
 protected:
  testing::SurvivalWorld w{colour_test::colour_world()};
  engine::Server& s() { return w.server(); }
  // A missing block is recorded as a failure, but the test goes on with an empty definition, so a
  // caller never dereferences null. The checks that follow may then fail too; the first message
  // with the name is the cause.
  const engine::NodeDef& def(const std::string& name) {
    const engine::NodeDef* d = s().registry().block(name);
    EXPECT_NE(d, nullptr) << name;
    // Static, because the returned reference has to outlive the call.
    static const engine::NodeDef kNone;
    return d ? *d : kNone;
  }
  // The groups of the definition, without those the digging-time pass adds.
  static engine::Groups own_groups(const engine::NodeDef& d) {
    engine::Groups out;
    for (const auto& [group, rating] : d.groups) {
      // "_dig" is matched anywhere in the name, so a package group that contains it would be
      // dropped from the comparison as well. dig_by_water stays, because it has no underscore
      // before "dig".
      const bool added =
          group == "solid" || group == "opaque" || group.find("_dig") != std::string::npos;
      if (!added) out.emplace(group, rating);
    }
    return out;
  }
  // Names are matched from their first character and with the colon, so a package whose name
  // merely begins with the same letters is left out. The pointers are the registry's, not copies.
  std::vector<const engine::NodeDef*> blocks_of(const std::string& package) {
    std::vector<const engine::NodeDef*> out;
    for (const engine::NodeDef* d : s().registry().registered_blocks())
      if (d->name.rfind(package + ":", 0) == 0) out.push_back(d);
    return out;
  }
};

TEST_F(ColourBlocks, EveryKindInEveryColour) {
  ASSERT_TRUE(w.ok()) << s().start_error();
  struct Case {
    const char* package;
    const char* group;
    // 65 is plain terracotta plus 4 kinds in 16 colours, and the 17 of hardened_clay are the plain
    // block plus its 16 colours. Wool and carpet give 2 times 16, which is 32.
    size_t count;
  } cases[] = {
      {"vkr_colorblocks", "", 65},
      {"vkr_colorblocks", "hardened_clay", 17},
      {"vkr_colorblocks", "glazed_terracotta", 16},
      {"vkr_colorblocks", "concrete_powder", 16},
      {"vkr_colorblocks", "concrete", 16},
      {"vkr_wool", "", 32},
      {"vkr_wool", "wool", 16},
      {"vkr_wool", "carpet", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.package) + " " + c.group);
    size_t n = 0;
    for (const engine::NodeDef* d : blocks_of(c.package)) {
      // With an empty group name the filter is off and the whole package is counted.
      if (*c.group && d->group(c.group) == 0) continue;
      ++n;
      EXPECT_EQ(s().registry().stack_max(d->name), 64) << d->name;
    }
    EXPECT_EQ(n, c.count);
  }
  // Every colour of the table has its six blocks.
  for (const BlockColour& c : kBlockColours)
    for (const std::string& name :
         {"vkr_colorblocks:hardened_clay_" + std::string(c.id),
          "vkr_colorblocks:glazed_terracotta_" + std::string(c.id),
          "vkr_colorblocks:concrete_powder_" + std::string(c.id),
          "vkr_colorblocks:concrete_" + std::string(c.id), "vkr_wool:" + std::string(c.id),
          "vkr_wool:" + std::string(c.id) + "_carpet"})
      EXPECT_NE(s().registry().block(name), nullptr) << name;
}

TEST_F(ColourBlocks, DescriptionsAreTheColourWordAndTheKind) {
  // The cases include colours whose id and word differ: silver reads Light Grey and light_blue
  // becomes two words.
  const std::map<std::string, std::string> cases = {
      {"vkr_colorblocks:hardened_clay", "Terracotta"},
      {"vkr_colorblocks:hardened_clay_grey", "Grey Terracotta"},
      {"vkr_colorblocks:concrete_powder_silver", "Light Grey Concrete Powder"},
      {"vkr_colorblocks:glazed_terracotta_light_blue", "Light Blue Glazed Terracotta"},
      {"vkr_colorblocks:concrete_purple", "Purple Concrete"},
      {"vkr_wool:lime", "Lime Wool"},
      {"vkr_wool:light_blue_carpet", "Light Blue Carpet"},
  };
  for (const auto& [name, description] : cases)
    EXPECT_EQ(def(name).description, description) << name;
}

TEST_F(ColourBlocks, OnlyTerracottaIsGroundContent) {
  const std::map<std::string, bool> cases = {
      {"vkr_colorblocks:hardened_clay", true},
      {"vkr_colorblocks:hardened_clay_orange", true},
      {"vkr_colorblocks:glazed_terracotta_orange", false},
      {"vkr_colorblocks:concrete_powder_orange", false},
      {"vkr_colorblocks:concrete_orange", false},
      {"vkr_wool:orange", false},
      {"vkr_wool:orange_carpet", false},
  };
  for (const auto& [name, ground] : cases) EXPECT_EQ(def(name).is_ground_content(), ground) << name;
}

TEST_F(ColourBlocks, PowderHardensIntoTheConcreteOfItsColour) {
  for (const BlockColour& c : kBlockColours) {
    // The field holds a full item name, so the white powder must name
    // vkr_colorblocks:concrete_white. A powder left pointing at another colour would change colour
    // on hardening.
    const engine::NodeDef& powder = def(std::string("vkr_colorblocks:concrete_powder_") + c.id);
    EXPECT_EQ(vkr_colorblocks::kHardenTo.get(powder),
              std::string("vkr_colorblocks:concrete_") + c.id);
    EXPECT_EQ(powder.group("falling_node"), 1);
  }
}

// Each kind's own groups, hardness, blast resistance, sound table and image, as listed for
// the kind (checked on one colour and on plain terracotta).
TEST_F(ColourBlocks, KindFields) {
  struct Case {
    const char* name;
    engine::Groups groups;
    double hardness, blast;
    const char* footstep;  // names the sound table: stone, sand or the plain one
    const char* tile;
  } cases[] = {
      {"vkr_colorblocks:hardened_clay",
       {{"pickaxey", 1}, {"hardened_clay", 1}, {"building_block", 1}, {"material_stone", 1}},
       1.25,
       21,
       "default_hard_footstep",
       "hardened_clay.png"},
      {"vkr_colorblocks:hardened_clay_brown",
       {{"pickaxey", 1}, {"hardened_clay", 1}, {"building_block", 1}, {"material_stone", 1}},
       1.25,
       21,
       "default_hard_footstep",
       "hardened_clay_stained_brown.png"},
      {"vkr_colorblocks:glazed_terracotta_brown",
       {{"handy", 1},
        {"pickaxey", 1},
        {"glazed_terracotta", 1},
        {"building_block", 1},
        {"material_stone", 1}},
       1.4,
       7,
       "default_hard_footstep",
       "vkr_colorblocks_glazed_terracotta_brown.png"},
      {"vkr_colorblocks:concrete_powder_brown",
       {{"handy", 1},
        {"shovely", 1},
        {"concrete_powder", 1},
        {"building_block", 1},
        {"falling_node", 1},
        {"material_sand", 1}},
       0.5,
       2.5,
       "default_sand_footstep",
       "vkr_colorblocks_concrete_powder_brown.png"},
      {"vkr_colorblocks:concrete_brown",
       {{"handy", 1},
        {"pickaxey", 1},
        {"concrete", 1},
        {"building_block", 1},
        {"material_stone", 1}},
       1.8,
       9,
       "default_hard_footstep",
       "vkr_colorblocks_concrete_brown.png"},
      {"vkr_wool:brown",
       {{"handy", 1}, {"shearsy_wool", 1}, {"flammable", 1}, {"wool", 1}, {"building_block", 1}},
       0.8,
       4,
       "",
       "wool_brown.png"},
      {"vkr_wool:light_blue_carpet",
       {{"handy", 1}, {"carpet", 1}, {"attached_node", 1}, {"dig_by_water", 1}, {"deco_block", 1}},
       0.1,
       0.5,
       "",
       "vkr_wool_light_blue.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::NodeDef& d = def(c.name);
    // Compared as a whole, so an extra group fails just as a missing one does.
    EXPECT_EQ(own_groups(d), c.groups);
    EXPECT_EQ(vkr_autogroup::kHardness.get(d), c.hardness);
    EXPECT_EQ(vkr_autogroup::kBlastResistance.get(d), c.blast);
    ASSERT_TRUE(d.sounds.count("footstep"));
    EXPECT_EQ(d.sounds.at("footstep").name, c.footstep);
    ASSERT_FALSE(d.tiles.empty());
    EXPECT_EQ(d.tiles[0], c.tile);
  }
}

// The hardening rule acts every second on every powder block that has water around it.
TEST_F(ColourBlocks, HardeningRuleTiming) {
  const engine::TimedRule* rule = nullptr;
  // The rule is found by its label alone, and the pointer stays null when none matches, which the
  // assertion turns into a failure before it is dereferenced.
  for (const engine::TimedRule& r : s().rules().timed_rules())
    if (r.label == kHardeningRule) rule = &r;
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(std::string(kHardeningRule), "Concrete powder hardening");
  EXPECT_EQ(rule->interval, 1);
  EXPECT_EQ(rule->chance, 1);
  EXPECT_EQ(rule->nodes, std::vector<std::string>{"group:concrete_powder"});
  EXPECT_EQ(rule->neighbors, std::vector<std::string>{"group:water"});
}

TEST_F(ColourBlocks, CarpetIsAThinFloorCover) {
  const engine::NodeDef& carpet = def("vkr_wool:red_carpet");
  EXPECT_FALSE(carpet.blocks_movement);
  EXPECT_TRUE(carpet.carries_light);
  EXPECT_TRUE(carpet.sunlight_passes);
  ASSERT_TRUE(carpet.box.has_value());
  ASSERT_EQ(carpet.box->fixed.size(), 1u);
  // The box fills the cell's full width and depth but rises only from -8/16 to -7/16, a sixteenth
  // of a block.
  EXPECT_EQ(carpet.box->fixed[0], (engine::Box{{-0.5, -0.5, -0.5}, {0.5, -7.0 / 16.0, 0.5}}));
  EXPECT_EQ(carpet.wield_scale, (engine::v3f{1, 1, 0.5}));
  EXPECT_EQ(carpet.tiles, std::vector<std::string>{"wool_red.png"});
  // Neither the carpet nor its thin box counts as a solid block for the digging-time pass.
  EXPECT_EQ(carpet.group("solid"), 0);
  // Full wool does get the rating, which shows that the zero above comes from the carpet's form
  // and not from a pass that never ran.
  EXPECT_EQ(def("vkr_wool:red").group("solid"), 1);
}

// Each kind has one help entry on its yellow (white for wool) block, and every other
// colour is an alias of that entry; no block is left without one or the other.
TEST_F(ColourBlocks, OneHelpEntryPerKind) {
  std::map<std::string, std::string> alias_to_entry;
  for (const auto& list : {colorblocks_help_aliases(), wool_help_aliases()})
    for (const auto& [entry, alias] : list)
      EXPECT_TRUE(alias_to_entry.emplace(alias, entry).second) << alias;
  // Four coloured-block kinds and two wool kinds each have 15 colours besides the one that owns
  // the entry: 60 and 30, so 90 aliases. A repeated alias would already have failed at emplace().
  EXPECT_EQ(alias_to_entry.size(), 4u * 15 + 2 * 15);

  const std::map<std::string, std::string> entries = {
      {"vkr_colorblocks:hardened_clay_yellow", "Colored Terracotta"},
      {"vkr_colorblocks:glazed_terracotta_yellow", "Glazed Terracotta"},
      {"vkr_colorblocks:concrete_powder_yellow", "Concrete Powder"},
      {"vkr_colorblocks:concrete_yellow", "Concrete"},
      {"vkr_wool:white", "Wool"},
      {"vkr_wool:white_carpet", "Carpet"},
  };
  for (const std::string package : {"vkr_colorblocks", "vkr_wool"}) {
    for (const engine::NodeDef* d : blocks_of(package)) {
      SCOPED_TRACE(d->name);
      const auto alias = alias_to_entry.find(d->name);
      const auto entry = entries.find(d->name);
      // Plain terracotta carries help text of its own and is in neither the table of entries nor
      // the aliases, so it is handled apart.
      if (d->name == "vkr_colorblocks:hardened_clay") {
        EXPECT_FALSE(doc_items::kLongdesc.get(*d).empty());
        EXPECT_EQ(alias, alias_to_entry.end());
      } else if (entry != entries.end()) {
        EXPECT_EQ(doc_items::kEntryName.get(*d), entry->second);
        EXPECT_FALSE(doc_items::kLongdesc.get(*d).empty());
        EXPECT_EQ(alias, alias_to_entry.end());
      } else {
        ASSERT_NE(alias, alias_to_entry.end());
        // The target has to be one of the six real entries, so an alias cannot lead to another
        // alias.
        EXPECT_TRUE(entries.count(alias->second));
        // The alias stands for the same kind: the package's own groups are the same.
        EXPECT_EQ(own_groups(def(alias->second)), own_groups(*d));
        EXPECT_FALSE(doc_items::kCreateEntry.get(*d, true));
        // The text must be unset, which is stricter than being empty: a block shown through an
        // alias carries no help of its own.
        EXPECT_FALSE(doc_items::kLongdesc.has(*d));
      }
    }
  }
  const std::string powder =
      doc_items::kLongdesc.get(def("vkr_colorblocks:concrete_powder_yellow"));
  EXPECT_NE(powder.find("Concrete powder turns into concrete of the same color when it comes in "
                        "contact with water."),
            std::string::npos);
  const std::string glazed =
      doc_items::kLongdesc.get(def("vkr_colorblocks:glazed_terracotta_yellow"));
  EXPECT_NE(glazed.find("rotated by placing it in different directions"), std::string::npos);
}

TEST(ColourBlocksLoad, ReportsTheProcessorTimeOfLoading) {
  testing::SurvivalWorldOptions o = testing::up_to("vkr_colorblocks");
  // The clock package is placed just before the measured one, so the timer of vkr_colorblocks
  // reads the replaced clock.
  o.insert_before = "vkr_colorblocks";
  o.inserted.push_back(engine::testing::test_package("test_cpu_clock", [](engine::Server& s) {
    // Shared and held by the lambda, because the clock is still read after this setup function has
    // returned.
    auto now = std::make_shared<double>(7.0);
    s.clock().set_processor_clock([now] {
      const double t = *now;
      *now += 0.03125;
      return t;
    });
  }));
  testing::SurvivalWorld w(o);
  ASSERT_TRUE(w.ok()) << w.server().start_error();
  size_t found = 0;
  for (const std::string& line : w.world().printed())
    if (line.rfind("[MOD] vkr_colorblocks", 0) == 0) {
      ++found;
      EXPECT_EQ(line, "[MOD] vkr_colorblocks loaded in 0.0312 s");
    }
  EXPECT_EQ(found, 1u);
}

// The pattern turns with the direction from the placing player to the block; its image
// stands turned on the side faces.
TEST_F(ColourBlocks, GlazedTerracottaFacesAwayFromThePlacer) {
  engine::Player& p = testing::join_on_floor(w, "ana");
  const std::string name = "vkr_colorblocks:glazed_terracotta_cyan";
  const std::string image = "vkr_colorblocks_glazed_terracotta_cyan.png";
  // One image serves all six faces: three use it as it is and the others turn it by 180, 270 and
  // 90 degrees.
  EXPECT_EQ(def(name).tiles,
            (std::vector<std::string>{image, image, image + "^[transformR180", image,
                                      image + "^[transformR270", image + "^[transformR90"}));
  struct Case {
    engine::v3i cell;
    // The cells lie three blocks out along +Z, +X, -Z and -X, and the facing counts 0 to 3 in that
    // order.
    uint8_t facing;
  } cases[] = {{{0, 1, 3}, 0}, {{3, 1, 0}, 1}, {{0, 1, -3}, 2}, {{-3, 1, 0}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell.x * 10 + c.cell.z);
    // Two in hand and refilled for each case, so that one left over proves that placing used up
    // exactly one.
    p.set_wielded(engine::ItemStack(name, 2));
    // The player points at the top of the block under the cell, so the new block goes into the
    // cell itself.
    ASSERT_TRUE(s().interact().secondary(
        p, engine::PointedThing::node(c.cell - engine::v3i{0, 1, 0}, c.cell)));
    // The light is copied from the map, which leaves the name and the facing as the values under
    // test.
    EXPECT_EQ(s().map().get_block(c.cell),
              (engine::Node{name, s().map().get_block(c.cell).light, c.facing}));
    EXPECT_EQ(p.wielded(), engine::ItemStack(name, 1));
  }
}

}  // namespace
}  // namespace survival
