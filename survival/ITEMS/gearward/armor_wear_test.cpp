/*
 * Puts pieces on a joined player, takes health away and checks what each loss does: wear,
 * breaking, the chat line and cancelling. A health change meets the armor's filter first and the
 * plain hooks after it, where `plain_losses` counts. Results are read from the player's `armor`
 * list, its standalone mirror and the records in `game().armor`, which have to agree. Slots given
 * to `put_on` count from 1 while list indexes count from 0, so slot 2 is index 1.
 */
#include <gtest/gtest.h>

#include "engine/players/screens.h"
#include "engine/testing/player_fixtures.h"
#include "survival/ITEMS/gearward/armor_test_support.h"
#include "survival/game.h"

namespace survival {
namespace {

class ArmorWear : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &w.join("ana");
    // Counts the losses that reach the plain health-change hooks.
    s().hooks().health_change.push_back(
        [this](engine::Player&, double change, const engine::HpReason&) {
          // Gains reach this hook as well, and the refills between cases must stay out of the
          // count.
          if (change < 0) ++plain_losses;
        });
  }
  engine::Server& s() { return w.server(); }
  engine::Inventory& mirror() { return *s().inventories().standalone_inventory("ana_armor"); }
  // One point lost (refilled before the player gets low).
  void lose_one() {
    // The refill is a gain and adds no wear, so a call makes exactly one loss. Health 5 goes to 4;
    // the next call lifts 4 to 20 and ends at 19.
    if (p->health() < 5) p->set_health(20);
    p->set_health(p->health() - 1);
  }
  testing::SurvivalWorld w{armor_test::armor_options()};
  engine::Player* p = nullptr;
  int plain_losses = 0;
};

TEST_F(ArmorWear, PiecesBreakOnTheLossThatTakesThemPastFullWear) {
  struct Case {
    const char* piece;
    int slot;
    // Iron wears 250 a loss: 262 losses leave 65500, and the 263rd would make 65750, past full
    // wear. Leather at 100 a loss also stands at 65500 after 655 losses and breaks on the 656th.
    int breaks_on;
    const char* chat;
  };
  const Case cases[] = {
      {"gearward:helmet_leather", 2, 656, "Your Leather Cap got destroyed!"},
      {"gearward:helmet_iron", 2, 263, "Your Iron Helmet got destroyed!"},
      {"gearward:chestplate_gold", 3, 132, "Your Golden Chestplate got destroyed!"},
      {"gearward:leggings_chain", 4, 132, "Your Chain Leggings got destroyed!"},
      {"gearward:boots_diamond", 5, 88, "Your Diamond Boots got destroyed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece);
    ASSERT_TRUE(armor_test::put_on(s(), *p, c.piece, c.slot));
    // Stops one loss short of the break. A loss cancelled by the diamond boots still wears them,
    // so the count holds without seeding the draw.
    for (int i = 1; i < c.breaks_on; ++i) lose_one();
    const engine::ItemStack worn = p->inventory().get_stack("armor", c.slot - 1);
    ASSERT_EQ(worn.get_name(), c.piece);
    EXPECT_EQ(mirror().get_stack("armor", c.slot - 1), worn);
    // With a single piece worn, the summed wear in the record equals that piece's own wear.
    EXPECT_EQ(w.game().armor->def().at("ana").state, worn.get_wear());
    EXPECT_EQ(w.game().armor->def().at("ana").count, 1);
    const size_t lines = engine::testing::chat_of(s(), "ana").size();
    lose_one();
    EXPECT_TRUE(p->inventory().get_stack("armor", c.slot - 1).is_empty());
    EXPECT_TRUE(mirror().get_stack("armor", c.slot - 1).is_empty());
    const std::vector<std::string> chat = engine::testing::chat_of(s(), "ana");
    ASSERT_EQ(chat.size(), lines + 1);
    EXPECT_EQ(chat.back(), c.chat);
    // The last piece is gone: the status bar's numbers are 0 and the armor is recomputed.
    EXPECT_EQ(w.game().armor->def().at("ana").count, 0);
    EXPECT_EQ(w.game().armor->def().at("ana").state, 0);
    EXPECT_EQ(p->armor_group("fleshy"), 100);
    EXPECT_EQ(w.game().armor->textures().at("ana").armor, "gearward_trans.png");
  }
}

TEST_F(ArmorWear, APieceWithoutDescriptionBreaksSilently) {
  ASSERT_TRUE(armor_test::put_on(s(), *p, armor_test::kNameless, 2));
  ASSERT_TRUE(armor_test::put_on(s(), *p, "gearward:boots_iron", 5));
  const size_t lines = engine::testing::chat_of(s(), "ana").size();
  // One loss is enough to break the nameless piece, and the same loss wears the boots.
  lose_one();
  EXPECT_TRUE(p->inventory().get_stack("armor", 1).is_empty());
  EXPECT_EQ(engine::testing::chat_of(s(), "ana").size(), lines);
  // The boots stay worn, with this loss's wear.
  EXPECT_EQ(w.game().armor->def().at("ana").count, 1);
  // 250 is one loss on iron; the broken piece adds nothing to the sum.
  EXPECT_EQ(w.game().armor->def().at("ana").state, 250);
  EXPECT_EQ(w.game().armor->def().at("ana").level, 10);
}

TEST_F(ArmorWear, OnlyLossesUpTo100WearAndCanBeCancelled) {
  // Room for a loss of 101 that the player survives, and for 900 to stand without being cut to a
  // lower maximum.
  p->properties().max_health = 1000;
  p->set_health(900);
  ASSERT_TRUE(armor_test::put_on(s(), *p, "gearward:helmet_iron", 2));
  struct Case {
    const char* what;
    double change;
    int wear_after;
  };
  // The cases share one helmet, so wear adds up: 0, 0, 250, 500. Their order matters.
  const Case cases[] = {
      {"a gain", +5, 0},
      {"a loss of 101", -101, 0},
      {"a loss of exactly 100", -100, 250},
      {"a loss of 1", -1, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (p->health() < 500) p->set_health(900);
    const double before = p->health();
    // A draw of 100 is not beaten by the helmet's heal, so the health change comes through in full
    // and only the wear differs between cases.
    armor_test::seed_for_draw(s(), 100);
    p->set_health(before + c.change);
    EXPECT_EQ(p->health(), before + c.change);
    EXPECT_EQ(p->inventory().get_stack("armor", 1).get_wear(), c.wear_after);
  }
}

TEST_F(ArmorWear, TheHealSumCancelsWhenItBeatsTheDraw) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    int draw;
    bool cancelled;
  };
  // The heal sum has to be greater than the draw; a tie lets the loss through. Four diamond pieces
  // at 15 make 60, which cancels on 59 but not on 60.
  const Case cases[] = {
      {"one diamond piece (15), draw 14", {"gearward:helmet_diamond"}, 14, true},
      {"one diamond piece (15), draw 15", {"gearward:helmet_diamond"}, 15, false},
      {"full diamond (60), draw 59", armor_test::full_set("diamond"), 59, true},
      {"full diamond (60), draw 60", armor_test::full_set("diamond"), 60, false},
      {"full leather (0), draw 1", armor_test::full_set("leather"), 1, false},
      {"nothing worn, draw 1", {}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both inventories are emptied, or pieces from the case before would add to this one's heal
    // sum.
    for (int i = 0; i < 6; ++i) {
      mirror().set_stack("armor", i, {});
      p->inventory().set_stack("armor", i, {});
    }
    for (size_t i = 0; i < c.pieces.size(); ++i)
      ASSERT_TRUE(armor_test::put_on(s(), *p, c.pieces[i], int(i) + 2));
    p->set_health(20);
    const int plain_before = plain_losses;
    // Seeded directly before the loss, since a random number taken in between would shift the
    // draw.
    armor_test::seed_for_draw(s(), c.draw);
    p->set_health(15);
    EXPECT_EQ(p->health(), c.cancelled ? 20 : 15);
    // A cancelled loss ends in the filter: the plain hooks never see it.
    EXPECT_EQ(plain_losses - plain_before, c.cancelled ? 0 : 1);
    // Cancelled or not, the pieces wore.
    for (size_t i = 0; i < c.pieces.size(); ++i)
      EXPECT_GT(p->inventory().get_stack("armor", int(i) + 1).get_wear(), 0) << c.pieces[i];
  }
}

TEST_F(ArmorWear, EveryKindOfLossWears) {
  ASSERT_TRUE(armor_test::put_on(s(), *p, "gearward:helmet_leather", 2));
  engine::Player& foe = w.join("foe");
  engine::ToolProfile fist;
  fist.damage["fleshy"] = 2;
  // Punch, fall and drowning are three losses at 100 each for leather, hence 300 below.
  p->punch(foe.weak_from_this().lock(), 10, fist, {0, 0, 1});
  engine::HpReason fall;
  fall.type = "fall";
  p->set_health(p->health() - 1, fall);
  engine::HpReason drown;
  drown.type = "drown";
  p->set_health(p->health() - 1, drown);
  EXPECT_EQ(p->inventory().get_stack("armor", 1).get_wear(), 300);
  EXPECT_EQ(w.game().armor->def().at("ana").state, 300);
}

}  // namespace
}  // namespace survival
