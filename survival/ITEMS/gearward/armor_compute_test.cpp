/*
 * Checks the armor computation from item names up to the damage a player takes. The first test
 * calls the name helpers directly. The others join players to a test world, put pieces on through
 * the inventory and read back the records, textures, ratings and health, so they also cover the
 * path from an inventory change to set_player_armor. Expected levels are written as finished
 * numbers, with the full-set factor already included.
 */
#include "survival/ITEMS/gearward/armor_compute.h"

#include <gtest/gtest.h>

#include "survival/ITEMS/gearward/armor_test_support.h"
#include "survival/game.h"

namespace survival {
namespace {

using armor_test::full_set;

// Covers names with an underscore before the colon, with none behind it and with several behind
// it, since just the last part behind the colon is the material.
TEST(ArmorNames, LayersPreviewsAndMaterialsComeFromTheItemName) {
  struct Case {
    const char* item;
    const char* layer;
    const char* preview;
    const char* material;
  };
  const Case cases[] = {
      {"gearward:helmet_iron", "gearward_helmet_iron.png", "gearward_helmet_iron_preview.png",
       "iron"},
      {"gearward:boots_chain", "gearward_boots_chain.png", "gearward_boots_chain_preview.png",
       "chain"},
      {"vkr_heads:skeleton", "vkr_heads_skeleton.png", "vkr_heads_skeleton_preview.png", ""},
      {"vkr_farming:pumpkin_face", "vkr_farming_pumpkin_face.png",
       "vkr_farming_pumpkin_face_preview.png", "face"},
      {"my_pack:a_b_c", "my_pack_a_b_c.png", "my_pack_a_b_c_preview.png", "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(worn_layer(c.item), c.layer);
    EXPECT_EQ(preview_overlay(c.item), c.preview);
    EXPECT_EQ(piece_material(c.item), c.material);
  }
}

class ArmorLevels : public ::testing::Test {
 protected:
  // Stops a test at once if the world did not start, before it uses the server.
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  testing::SurvivalWorld w{armor_test::armor_options()};
};

TEST_F(ArmorLevels, WornPiecesGiveLevelHealRatingsAndLayers) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;  // slots 2, 3, 4, 5 ("" empty)
    double level, heal, fleshy;
    int rating_level;
  };
  // One foreign piece is enough to lose the factor: the level stays at the plain sum of 60, below
  // the 60.5 of full iron, whose plain sum is only 55.
  const std::vector<std::string> gold_head_iron_rest = {
      "gearward:helmet_gold", "gearward:chestplate_iron", "gearward:leggings_iron",
      "gearward:boots_iron"};
  // Gold and chain give the same level as full sets, 82.5, so the mixed 75 differs from them by
  // the factor 1.1 alone.
  const std::vector<std::string> gold_chain = {"gearward:helmet_gold", "gearward:chestplate_chain",
                                               "gearward:leggings_gold", "gearward:boots_chain"};
  const Case cases[] = {
      {"full iron", full_set("iron"), 60.5, 20, 39.5, 3},
      {"golden helmet, iron rest: no full-set factor", gold_head_iron_rest, 60, 25, 40, 3},
      {"full leather", full_set("leather"), 38.5, 0, 61.5, 1},
      {"full gold", full_set("gold"), 82.5, 40, 17.5, 4},
      {"full chain", full_set("chain"), 82.5, 40, 17.5, 4},
      {"gold and chain mixed", gold_chain, 75, 40, 25, 3},
      {"head block alone", {armor_test::kHead}, 1, 0, 99, 0},
      {"iron helmet alone", {"gearward:helmet_iron"}, 10, 5, 90, 0},
      // Above 100 the rating stays at 1: damage shrinks, it never turns into healing.
      {"full diamond", full_set("diamond"), 104.5, 60, 1, 5},
  };
  engine::Server& s = w.server();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new player per case starts with empty slots and records, so no pieces carry over.
    const std::string name = "p" + std::to_string(n++);
    engine::Player& p = w.join(name);
    // Pieces go into slots 2 to 5 in the order listed; slot 1 stays empty.
    for (size_t i = 0; i < c.pieces.size(); ++i)
      ASSERT_TRUE(armor_test::put_on(s, p, c.pieces[i], int(i) + 2));
    // The record is read only after the last piece is on, so it reflects the whole set.
    const ArmorState& st = w.game().armor->def().at(name);
    EXPECT_DOUBLE_EQ(st.level, c.level);
    EXPECT_DOUBLE_EQ(st.heal, c.heal);
    EXPECT_EQ(st.count, static_cast<int>(c.pieces.size()));
    EXPECT_EQ(st.state, 0);
    EXPECT_DOUBLE_EQ(p.armor_group("fleshy"), c.fleshy);
    EXPECT_EQ(p.armor_group("level"), c.rating_level);
    EXPECT_EQ(p.armor_group("radiation"), 100);
    // The layer string has no base image and starts with the first piece, while the preview starts
    // from the character picture. Both follow slot order, so a changed order of overlays would
    // show here.
    std::string layer, preview = "character_preview.png";
    for (const std::string& piece : c.pieces) {
      layer += (layer.empty() ? "" : "^") + worn_layer(piece);
      preview += "^" + preview_overlay(piece);
    }
    EXPECT_EQ(w.game().armor->textures().at(name).armor, layer);
    EXPECT_EQ(w.game().armor->textures().at(name).preview, preview);
  }
}

TEST_F(ArmorLevels, NothingWornLeavesOnlyTheFleshyRating) {
  engine::Player& p = w.join("ana");
  ASSERT_TRUE(armor_test::put_on(w.server(), p, "gearward:helmet_iron", 2));
  // Takes the helmet off through the mirror inventory. Index 1 counts from zero here and is the
  // slot 2 that put_on filled.
  ASSERT_TRUE(w.server().inventories().inventory_move(p, armor_test::mirror_location(p), "armor", 1,
                                                      "current_player", "main", 5));
  // Comparing the whole map shows that the level and radiation ratings are gone too, not merely
  // reset.
  EXPECT_EQ(p.armor(), (std::map<std::string, double>{{"fleshy", 100}}));
  EXPECT_EQ(w.game().armor->textures().at("ana").armor, "gearward_trans.png");
  EXPECT_EQ(w.game().armor->textures().at("ana").preview, "character_preview.png");
  EXPECT_EQ(w.game().armor->def().at("ana").count, 0);
}

TEST_F(ArmorLevels, PunchDamageIsScaledByTheRating) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    // The damage taken is the damage times the fleshy rating in percent, rounded: 10 at 39.5 % is
    // 3.95 and costs 4, 10 at 99 % is 9.9 and costs 10, and 200 at 1 % costs 2.
    int damage, taken;
  };
  const Case cases[] = {
      {"nothing", {}, 10, 10},
      {"full iron: 39.5 %", full_set("iron"), 10, 4},
      {"head block: 99 %", {armor_test::kHead}, 10, 10},
      {"full diamond: 1 %", full_set("diamond"), 200, 2},
  };
  engine::Server& s = w.server();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Player& p = w.join("p" + std::to_string(n++));
    // Plenty of health keeps even the punch of 200 far from killing the player, so the loss can be
    // read exactly.
    p.properties().max_health = 1000;
    p.set_health(1000);
    for (size_t i = 0; i < c.pieces.size(); ++i)
      ASSERT_TRUE(armor_test::put_on(s, p, c.pieces[i], int(i) + 2));
    engine::Player& foe = w.join("foe");
    engine::ToolProfile fist;
    // The punch deals fleshy damage alone, so no other rating has a part in the result.
    fist.damage["fleshy"] = c.damage;
    armor_test::seed_for_draw(s, 100);  // never cancelled
    p.punch(foe.weak_from_this().lock(), 10, fist, {0, 0, 1});
    EXPECT_EQ(p.health(), 1000 - c.taken);
    // The attacker leaves so that the next case can join under the same name.
    s.players().leave("foe");
  }
}

}  // namespace
}  // namespace survival
