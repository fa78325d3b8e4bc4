/*
 * Follows what a player looks like as armor, wielded item and skin change. The player model has
 * three texture layers, in the order skin, armor, wielded item, and the tests read them back from
 * the player's properties or from the armor's texture record. Some changes show at once, as when a
 * piece is put on; others need a server step or a delayed recomputation, so the tests step the
 * world before looking. The last tests cover the update extensions and what happens when the
 * mirror is gone.
 */
#include <gtest/gtest.h>

#include "engine/players/inventories.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "survival/ITEMS/gearward/armor_test_support.h"
#include "survival/PLAYER/grasplook/grasplook.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/game.h"

namespace survival {
namespace {

using Layers = std::vector<std::string>;

// No player joins in SetUp, so a test can install a skin lookup or an extension first and have it
// in place during the join. The world is loaded without the skins package, which leaves the lookup
// to the tests.
class ArmorLooks : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.ok()); }
  engine::Server& s() { return w.server(); }
  testing::SurvivalWorld w{armor_test::armor_options_without_skins()};
};

TEST_F(ArmorLooks, JoiningPlayersWearTheArmorModel) {
  engine::Player& p = w.join("ana");
  const ModelDef* model = w.game().vkr_player->registered_model("gearward_character.b3d");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->animation_speed, 30);
  EXPECT_EQ(model->textures, (Layers{"character.png", "gearward_trans.png", "gearward_trans.png"}));
  struct Range {
    const char* name;
    double x, y;
  };
  const Range ranges[] = {{"stand", 0, 79},   {"sit", 81, 160},   {"lay", 162, 166},
                          {"walk", 168, 187}, {"mine", 189, 198}, {"walk_mine", 200, 219}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(model->animations.count(r.name), 1u);
    EXPECT_EQ(model->animations.at(r.name).x, r.x);
    EXPECT_EQ(model->animations.at(r.name).y, r.y);
  }
  EXPECT_EQ(p.get_properties().visual, "mesh");
  EXPECT_EQ(p.get_properties().mesh, "gearward_character.b3d");
  // A player who joins with nothing worn, nothing in hand and no chosen skin shows the model's
  // default layers unchanged.
  EXPECT_EQ(p.get_properties().textures, model->textures);
  EXPECT_EQ(w.game().vkr_player->animation_of(p), "stand");
}

TEST_F(ArmorLooks, WornPiecesShowOnTheBodyAndInThePreview) {
  engine::Player& p = w.join("ana");
  ASSERT_TRUE(armor_test::put_on(s(), p, "gearward:helmet_iron", 2));
  EXPECT_EQ(p.get_properties().textures,
            (Layers{"character.png", "gearward_helmet_iron.png", "gearward_trans.png"}));
  EXPECT_EQ(w.game().armor->textures().at("ana").preview,
            "character_preview.png^gearward_helmet_iron_preview.png");
  // A second piece is joined to the first with "^", which lays one texture over the other; both
  // pieces share the single armor layer.
  ASSERT_TRUE(armor_test::put_on(s(), p, "gearward:boots_gold", 5));
  EXPECT_EQ(p.get_properties().textures[1], "gearward_helmet_iron.png^gearward_boots_gold.png");
  // The armor hands no preview to the player model: its preview stays as it was.
  EXPECT_EQ(w.game().vkr_player->player_get_preview(p), "player.png");
}

TEST_F(ArmorLooks, APlayerJoiningWithArmorWearsItOneSecondLater) {
  {
    // The reference is kept inside this block because the player it names does not outlive the
    // restart.
    engine::Player& p = w.join("ana");
    armor_test::put_on_set(s(), p, armor_test::full_set("iron"));
  }
  ASSERT_TRUE(w.restart());
  engine::Player& p = w.join("ana");
  // Just past the second within which the recomputation after the join has run.
  w.step_seconds(1.05);
  // The four iron pieces add up to 10 + 20 + 15 + 10 = 55, but the expected value is 100 - 60.5 =
  // 39.5: the full set counts a tenth more than its sum.
  EXPECT_DOUBLE_EQ(p.armor_group("fleshy"), 39.5);
  EXPECT_EQ(p.get_properties().textures[1],
            "gearward_helmet_iron.png^gearward_chestplate_iron.png^gearward_leggings_iron.png^"
            "gearward_boots_iron.png");
  EXPECT_EQ(s().inventories().standalone_inventory("ana_armor")->get_stack("armor", 2).get_name(),
            "gearward:chestplate_iron");
}

TEST_F(ArmorLooks, TheWieldedItemIsTheThirdLayer) {
  engine::Player& p = w.join("ana");
  p.inventory().set_stack("main", 0, engine::ItemStack("vkr_core:stick"));
  // Writing to the inventory does not change the look by itself; the held item is noticed during a
  // step.
  w.step_seconds(0.1);
  EXPECT_EQ(w.game().armor->textures().at("ana").wielditem, "default_stick.png");
  EXPECT_EQ(p.get_properties().textures[2], "default_stick.png");
  p.inventory().set_stack("main", 0, {});
  w.step_seconds(0.1);
  EXPECT_EQ(p.get_properties().textures[2], "gearward_trans.png");
  // Items of the transform table are drawn turned.
  Grasplook& view = *w.game().grasplook;
  // Counted before the stick is added below, so this is the size of the table as shipped.
  EXPECT_EQ(view.transform.size(), 30u);
  EXPECT_EQ(view.transform.at("vkr_buckets:bucket_lava"), "R270");
  view.transform["vkr_core:stick"] = "R270";
  p.inventory().set_stack("main", 0, engine::ItemStack("vkr_core:stick"));
  w.step_seconds(0.1);
  // The turn is appended to the texture name as a modifier, so the image itself stays the same.
  EXPECT_EQ(p.get_properties().textures[2], "default_stick.png^[transformR270");
}

TEST_F(ArmorLooks, ASkinChoiceReachesTheSkinLayer) {
  // Installed before the join because the join handler asks for the skin when it creates the
  // texture record. Only ana has a skin here, so bob falls back to the default name.
  w.game().armor->skin_lookup = [](const std::string& name) -> std::optional<std::string> {
    if (name == "ana") return "character_3";
    return std::nullopt;
  };
  engine::Player& p = w.join("ana");
  EXPECT_EQ(w.game().armor->textures().at("ana").skin, "character_3.png");
  EXPECT_EQ(w.game().armor->get_player_skin("bob"), "character");
  // Replacing the lookup changes nothing yet; the new skin is read when a form with a skins_set
  // field is handled.
  w.game().armor->skin_lookup = [](const std::string&) -> std::optional<std::string> {
    return "character_7";
  };
  // A skin screen's submission: the skin is taken in the next step.
  const std::string form = "size[8,8]button[0,0;2,1;skins_set_7;Pick]button[2,0;2,1;armor;Armor]";
  ASSERT_TRUE(s().screens().show_form("ana", "vkr_skins:skin_select", form));
  ASSERT_TRUE(s().screens().submit_form(p, "vkr_skins:skin_select", {{"skins_set_7", "Pick"}}));
  // The handler puts the work off to the scheduler with no delay, so one step is needed before the
  // layer changes.
  w.step_seconds(0.1);
  EXPECT_EQ(p.get_properties().textures[0], "character_7.png");
  // A submission holding an `armor` field is left alone.
  w.game().armor->skin_lookup = [](const std::string&) -> std::optional<std::string> {
    return "character_9";
  };
  // Although the lookup now answers character_9 and the skin field is present, the armor field
  // makes the handler return early and the skin stays at 7.
  ASSERT_TRUE(s().screens().submit_form(p, "vkr_skins:skin_select",
                                        {{"skins_set_7", "Pick"}, {"armor", "Armor"}}));
  w.step_seconds(0.1);
  EXPECT_EQ(p.get_properties().textures[0], "character_7.png");
}

TEST_F(ArmorLooks, UpdateInventoryRunsTheExtensionsAfterEveryArmorChange) {
  int runs = 0;
  w.game().armor->extend_update_inventory([&runs](engine::Player&) { ++runs; });
  engine::Player& p = w.join("ana");
  // Only differences from this count are checked: one run for putting a piece on and one for
  // taking it off.
  const int at_join = runs;  // the inventory screen's join may refresh already
  ASSERT_TRUE(armor_test::put_on(s(), p, "gearward:helmet_iron", 2));
  EXPECT_EQ(runs, at_join + 1);
  ASSERT_TRUE(s().inventories().inventory_move(p, armor_test::mirror_location(p), "armor", 1,
                                               "current_player", "main", 7));
  EXPECT_EQ(runs, at_join + 2);
}

TEST_F(ArmorLooks, MissingRecordsAreLoggedAndChangeNothing) {
  engine::Player& p = w.join("ana");
  // Without the mirror, the recomputation has nothing to read. The helmet is then written straight
  // into the own list, to show that this list is not used in its place: the fleshy group stays at
  // 100.
  s().inventories().remove_standalone_inventory("ana_armor");
  p.inventory().set_stack("armor", 1, engine::ItemStack("gearward:helmet_iron"));
  w.game().armor->set_player_armor(p);
  EXPECT_TRUE(w.world().logged("gearward: Detached armor inventory is nil [set_player_armor]",
                               engine::LogLevel::Error));
  EXPECT_EQ(p.armor_group("fleshy"), 100);
  EXPECT_FALSE(w.game().armor->get_valid_player(nullptr, "[test]"));
  EXPECT_TRUE(
      w.world().logged("gearward: Player reference is nil [test]", engine::LogLevel::Error));
  // The health filter lets the change through unchanged.
  p.set_health(10);
  EXPECT_EQ(p.health(), 10);
  // The loss of health did not wear the helmet either, as the damage handling found no mirror to
  // work on.
  EXPECT_EQ(p.inventory().get_stack("armor", 1).get_wear(), 0);
}

}  // namespace
}  // namespace survival
