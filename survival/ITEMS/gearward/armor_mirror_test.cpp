/*
 * Exercises the armor mirror, the standalone inventory through which a player puts on and takes
 * off armor. Moves and drops are sent as inventory requests, so they pass the same guards and
 * notices as a player's own actions. After each one the tests compare the mirror, the player's own
 * armor list and often the computed armor record, which have to agree. Slots are counted from 1 in
 * the case tables and in move_in, but from 0 in direct list accesses.
 */
#include <gtest/gtest.h>

#include "engine/players/inventories.h"
#include "survival/ITEMS/gearward/armor_test_support.h"
#include "survival/game.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using armor_test::mirror_location;

// One player, ana, has joined before each test body runs, so her mirror and records already exist.
class ArmorMirror : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w, "ana");
  }
  engine::Server& s() { return w.server(); }
  // The mirror is made at the join and dereferenced here unchecked, so this may be called only
  // once ana has joined.
  engine::Inventory& mirror() { return *s().inventories().standalone_inventory("ana_armor"); }
  // Overwrites main slot 0 on every call and tries to move that stack into the mirror; the result
  // says whether the move was accepted. Slot 2, the head, becomes list index 1.
  bool move_in(const engine::ItemStack& stack, int slot) {
    p->inventory().set_stack("main", 0, stack);
    return s().inventories().inventory_move(*p, "current_player", "main", 0, mirror_location(*p),
                                            "armor", slot - 1);
  }
  // Skins are left out because they would give the joining player a skin of her own, and the
  // default texture names could not be checked.
  testing::SurvivalWorld w{armor_test::armor_options_without_skins()};
  engine::Player* p = nullptr;
};

TEST_F(ArmorMirror, JoinMakesTheMirrorAndBothListsOfSixSlots) {
  EXPECT_TRUE(s().inventories().standalone_visible("ana_armor", "ana"));
  EXPECT_FALSE(s().inventories().standalone_visible("ana_armor", "bob"));
  EXPECT_EQ(mirror().get_size("armor"), 6);
  EXPECT_EQ(p->inventory().get_size("armor"), 6);
  EXPECT_EQ(w.game().armor->def().count("ana"), 1u);
  // With no skin chosen and nothing worn, the skin is the default one and both the armor and the
  // wielded item layers show the transparent image.
  const ArmorTextures& tex = w.game().armor->textures().at("ana");
  EXPECT_EQ(tex.skin, "character.png");
  EXPECT_EQ(tex.armor, "gearward_trans.png");
  EXPECT_EQ(tex.wielditem, "gearward_trans.png");
  EXPECT_EQ(tex.preview, "character_preview.png");
}

// Tries six items in six slots. Slots 2 to 5 stand for head, torso, legs and feet; slots 1 and 6
// cover no element and accept nothing.
TEST_F(ArmorMirror, EachSlotTakesOnlyItsElement) {
  struct Case {
    const char* item;
    bool slots[6];  // accepted in slots 1 to 6
  };
  const Case cases[] = {
      {"gearward:helmet_iron", {false, true, false, false, false, false}},
      {armor_test::kHead, {false, true, false, false, false, false}},
      {"gearward:chestplate_gold", {false, false, true, false, false, false}},
      {"gearward:leggings_leather", {false, false, false, true, false, false}},
      {"gearward:boots_diamond", {false, false, false, false, true, false}},
      {"vkr_core:stick", {false, false, false, false, false, false}},
  };
  for (const Case& c : cases)
    for (int slot = 1; slot <= 6; ++slot) {
      SCOPED_TRACE(std::string(c.item) + " in slot " + std::to_string(slot));
      // Both lists are emptied before each try, since a piece left from an earlier case would turn
      // the move into a swap, which follows other rules.
      for (int i = 0; i < 6; ++i) {
        mirror().set_stack("armor", i, {});
        p->inventory().set_stack("armor", i, {});
      }
      const bool ok = move_in(engine::ItemStack(c.item), slot);
      EXPECT_EQ(ok, c.slots[slot - 1]);
      EXPECT_EQ(mirror().get_stack("armor", slot - 1).get_name(), ok ? c.item : "");
      // The put notice copies into the player's own list.
      EXPECT_EQ(p->inventory().get_stack("armor", slot - 1).get_name(), ok ? c.item : "");
    }
}

TEST_F(ArmorMirror, AnEmptySlotTakesOneItemOfAStack) {
  // The guard allows one item into an empty slot whatever the stack's size, so of five blocks one
  // is worn and four stay in the main list.
  ASSERT_TRUE(move_in(engine::ItemStack(armor_test::kHead, 5), 2));
  EXPECT_EQ(mirror().get_stack("armor", 1).to_string(), armor_test::kHead);
  EXPECT_EQ(p->inventory().get_stack("main", 0).get_count(), 4);
  EXPECT_EQ(w.game().armor->def().at("ana").level, 1);
}

TEST_F(ArmorMirror, AnOccupiedSlotSwapsOnlyForASingleDifferentItem) {
  ASSERT_TRUE(move_in(engine::ItemStack("gearward:helmet_iron"), 2));
  struct Case {
    const char* what;
    engine::ItemStack offered;
    bool swaps;
  };
  // The refused offers come first because the accepted one changes what the slot holds, and each
  // case starts from the slot as the last one left it.
  const Case cases[] = {
      {"the same item", engine::ItemStack("gearward:helmet_iron"), false},
      {"two head blocks", engine::ItemStack(armor_test::kHead, 2), false},
      {"another helmet", engine::ItemStack("gearward:helmet_gold"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = mirror().get_stack("armor", 1).get_name();
    const bool ok = move_in(c.offered, 2);
    EXPECT_EQ(ok, c.swaps);
    EXPECT_EQ(mirror().get_stack("armor", 1).get_name(), c.swaps ? c.offered.get_name() : before);
    EXPECT_EQ(p->inventory().get_stack("armor", 1).get_name(),
              mirror().get_stack("armor", 1).get_name());
    // In a swap the displaced piece lands in the main slot the new one came from.
    if (c.swaps) {
      EXPECT_EQ(p->inventory().get_stack("main", 0).get_name(), before);
    }
  }
  // The gold helmet alone counts 15; a sum of 25 would mean that the replaced iron helmet was
  // still being counted.
  EXPECT_EQ(w.game().armor->def().at("ana").level, 15);
  EXPECT_EQ(w.game().armor->textures().at("ana").armor, "gearward_helmet_gold.png");
}

TEST_F(ArmorMirror, MovesInsideAreRefusedAndTakingEmptiesTheOwnSlot) {
  ASSERT_TRUE(move_in(engine::ItemStack("gearward:helmet_iron"), 2));
  // The mirror allows no moves within itself, so a piece can change slots only by way of another
  // list.
  EXPECT_FALSE(s().inventories().inventory_move(*p, mirror_location(*p), "armor", 1,
                                                mirror_location(*p), "armor", 0));
  EXPECT_EQ(mirror().get_stack("armor", 1).get_name(), "gearward:helmet_iron");
  ASSERT_TRUE(s().inventories().inventory_move(*p, mirror_location(*p), "armor", 1,
                                               "current_player", "main", 3));
  EXPECT_TRUE(p->inventory().get_stack("armor", 1).is_empty());
  EXPECT_EQ(p->inventory().get_stack("main", 3).get_name(), "gearward:helmet_iron");
  // Taking the last piece recomputes the armor at once: no pieces are counted and the fleshy group
  // is back at 100, its value without armor.
  EXPECT_EQ(w.game().armor->def().at("ana").count, 0);
  EXPECT_EQ(p->armor_group("fleshy"), 100);
}

// The own armor list is refused both as the target and as the source of a move, and as the source
// of a drop. Otherwise it could change without the mirror following.
TEST_F(ArmorMirror, RequestsOnTheOwnArmorListAreRefused) {
  p->inventory().set_stack("main", 0, engine::ItemStack("vkr_core:stick"));
  EXPECT_FALSE(s().inventories().inventory_move(*p, "current_player", "main", 0, "current_player",
                                                "armor", 1));
  // A worn piece is needed here, so that the refusals below concern a real item and not an empty
  // slot.
  ASSERT_TRUE(move_in(engine::ItemStack("gearward:helmet_iron"), 2));
  EXPECT_FALSE(s().inventories().inventory_move(*p, "current_player", "armor", 1, "current_player",
                                                "main", 4));
  EXPECT_FALSE(s().inventories().inventory_drop(*p, "current_player", "armor", 1));
  EXPECT_EQ(p->inventory().get_stack("armor", 1).get_name(), "gearward:helmet_iron");
  EXPECT_EQ(mirror().get_stack("armor", 1).get_name(), "gearward:helmet_iron");
}

TEST_F(ArmorMirror, ADroppedPieceLeavesBothLists) {
  ASSERT_TRUE(move_in(engine::ItemStack("gearward:boots_gold"), 5));
  // Index 4 is slot 5, the feet. The drop names the mirror, and the own list and the armor level
  // must still follow.
  ASSERT_TRUE(s().inventories().inventory_drop(*p, mirror_location(*p), "armor", 4));
  EXPECT_TRUE(mirror().get_stack("armor", 4).is_empty());
  EXPECT_TRUE(p->inventory().get_stack("armor", 4).is_empty());
  EXPECT_EQ(w.game().armor->def().at("ana").level, 0);
}

TEST_F(ArmorMirror, RecordsAndMirrorStayAfterLeavingAndAreMadeAnewAtTheNextJoin) {
  ASSERT_TRUE(move_in(engine::ItemStack("gearward:helmet_iron"), 2));
  s().players().leave("ana");
  // Leaving does not clear the record, so the level of the worn iron helmet can still be read.
  EXPECT_EQ(w.game().armor->def().at("ana").level, 10);
  ASSERT_NE(s().inventories().standalone_inventory("ana_armor"), nullptr);
  // The pointer is set again because the earlier one belongs to the player object of the session
  // that ended.
  p = &testing::join_on_floor(w, "ana");
  // The mirror holds the saved list again, and the armor is worn at the latest 1 s later.
  EXPECT_EQ(mirror().get_stack("armor", 1).get_name(), "gearward:helmet_iron");
  // The join starts fresh records and leaves the armor to delayed recomputations, so the level is
  // checked only after the wait.
  w.step_seconds(1.1);
  EXPECT_EQ(w.game().armor->def().at("ana").level, 10);
}

}  // namespace
}  // namespace survival
