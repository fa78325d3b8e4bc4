/*
 * Tests item frames through clicks, digging, an explosion, a restart and the conversion of older
 * frames. FrameWorld starts a world with a player and one empty frame; a test acts on the frame
 * and then checks that the stored stack, the hover text and the display entity still agree.
 * Dropped items are cleared before the step under test, so that what lies there afterwards comes
 * from that step alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ITEMS/vkr_itemframes/vkr_itemframes.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"
#include "survival/testing/dig_session.h"

namespace survival {
namespace {

using engine::ItemStack;
using engine::v3i;
using vkr_itemframes::kDisplayEntity;
using vkr_itemframes::kItemFrame;

const v3i kFrame{0, 1, 2};
constexpr const char* kTorch = "vkr_torches:torch";
constexpr const char* kSword = "vkr_tools:sword_stone";
constexpr const char* kDiamond = "vkr_core:diamond";

// A world with a frame hanging in front of the player (facing -Z, toward the player).
class FrameWorld {
 public:
  explicit FrameWorld(bool creative)
      : w(std::make_unique<testing::SurvivalWorld>(
            testing::with_standins({{"creative_mode", creative ? "true" : "false"}}))) {
    // If the world did not start, p stays null and no frame is set, so a test must assert w->ok()
    // before it clicks.
    if (!w->ok()) return;
    p = &testing::join_on_floor(*w, "ana");
    // Facing 2 is -Z, the side the player clicks from.
    set_frame(kFrame, 2);
  }
  engine::Server& s() { return w->server(); }
  void set_frame(v3i pos, uint8_t facing) {
    s().map().set_block(pos, engine::Node{kItemFrame, 0, facing});
  }
  // Replaces the wielded stack with held, clicks the frame's -Z face and returns what is in the
  // hand afterwards, so a caller can see how much was used up.
  ItemStack click(const ItemStack& held, v3i pos = kFrame) {
    testing::wield(*p, held);
    s().interact().secondary(*p, engine::PointedThing::node(pos, pos - v3i{0, 0, 1}));
    return p->wielded();
  }
  ItemStack framed(v3i pos = kFrame) {
    return s().map().meta(pos)->inventory().get_stack("main", 0);
  }
  std::string hover(v3i pos = kFrame) { return s().map().meta(pos)->get_string("infotext"); }
  std::vector<engine::ObjectRef> displays(v3i pos = kFrame) {
    std::vector<engine::ObjectRef> out;
    // A display stands 6.5/16, about 0.41, from the centre of its frame, well inside 0.6. The kind
    // is compared because dropped items may lie in the same place.
    for (const engine::ObjectRef& o : s().entities().objects_in_radius(engine::v3f(pos), 0.6))
      if (o && o->is_valid() && o->kind_name() == kDisplayEntity) out.push_back(o);
    return out;
  }
  std::string saved_data(const engine::ObjectRef& o) {
    engine::Entity* e = o->entity();
    // The text the display would be saved with, or "" once its entity is gone.
    return e ? e->kind().get_saved_data(*e) : "";
  }
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

ItemStack named(const char* item, const std::string& name) {
  ItemStack stack(item);
  // The frame takes its hover text from this field.
  stack.meta().set_string("name", name);
  return stack;
}

TEST(ItemFrames, ItemsGoInOneAtATimeAndFallOutWhenReplacedOrTakenOut) {
  for (const bool creative : {false, true}) {
    SCOPED_TRACE(creative ? "creative" : "survival");
    FrameWorld f(creative);
    ASSERT_TRUE(f.w->ok()) << f.s().start_error();

    // Ten torches frame one; nine are left (ten in creative mode).
    EXPECT_EQ(f.click(ItemStack(kTorch, 10)).get_count(), creative ? 10 : 9);
    EXPECT_EQ(f.framed().to_string(), kTorch);
    ASSERT_EQ(f.displays().size(), 1u);
    // The display stands 6.5/16 toward the frame's facing (-Z).
    EXPECT_NEAR(f.displays()[0]->get_pos().z, kFrame.z - 6.5 / 16, 1e-9);

    // A named diamond takes the place of a framed sword, which falls out.
    f.s().map().meta(kFrame)->inventory().set_stack("main", 0, ItemStack(kSword));
    // The sword was put straight into the slot, not clicked in, so the display still shows the
    // torch until the next click.
    testing::clear_dropped_items(*f.w);
    f.click(named(kDiamond, "Shiny"));
    EXPECT_EQ(f.framed().get_name(), kDiamond);
    EXPECT_EQ(f.hover(), "Shiny");
    // The framed sword is thrown out only in survival; in creative mode the replaced item just
    // vanishes.
    EXPECT_EQ(testing::dropped_items(*f.w, kFrame),
              creative ? std::vector<std::string>{} : std::vector<std::string>{kSword});
    // The old display must go when the new one comes, or each exchange would leave one more
    // behind.
    ASSERT_EQ(f.displays().size(), 1u);
    EXPECT_EQ(f.saved_data(f.displays()[0]), "vkr_itemframes:item_frame;vkr_core:diamond");

    // An empty hand takes it out: it falls out, or is gone in creative mode.
    testing::clear_dropped_items(*f.w);
    EXPECT_TRUE(f.click(ItemStack()).is_empty());
    EXPECT_TRUE(f.framed().is_empty());
    EXPECT_EQ(f.hover(), "");
    EXPECT_TRUE(f.displays().empty());
    const std::vector<std::string> dropped = testing::dropped_items(*f.w, kFrame);
    ASSERT_EQ(dropped.size(), creative ? 0u : 1u);
    // The dropped diamond still carries its name in its metadata, so only the item name is
    // compared and not the whole string.
    if (!creative) {
      EXPECT_EQ(engine::ItemStack::from_string(dropped[0]).get_name(), kDiamond);
    }
  }
}

TEST(ItemFrames, DiggingAFilledFrameDropsTheFrameAndItsItem) {
  FrameWorld f(false);
  ASSERT_TRUE(f.w->ok());
  f.click(ItemStack(kTorch, 3));
  testing::clear_dropped_items(*f.w);
  ASSERT_TRUE(f.s().interact().dig_block(kFrame));
  // One torch and not three: the frame took a single item from the held stack.
  std::vector<std::string> got = testing::dropped_items(*f.w, kFrame);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{kItemFrame, kTorch}));
  EXPECT_TRUE(f.displays().empty());
}

TEST(ItemFrames, AnExplosionThrowsTheFramedItemOutOnce) {
  FrameWorld f(false);
  ASSERT_TRUE(f.w->ok());
  f.click(ItemStack(kTorch, 3));
  testing::clear_dropped_items(*f.w);
  ASSERT_NE(f.w->game().tnt, nullptr);
  f.w->game().tnt->boom(engine::v3f(kFrame));
  EXPECT_NE(f.s().map().get_block(kFrame).name, kItemFrame);
  int torches = 0;
  // A radius of 6 finds items that the blast has thrown away from the frame.
  for (const std::string& item : testing::dropped_items(*f.w, kFrame, 6))
    torches += ItemStack::from_string(item).get_name() == kTorch;
  // Exactly one: the item is neither destroyed with the frame nor dropped twice.
  EXPECT_EQ(torches, 1);
  EXPECT_TRUE(f.displays().empty());
}

TEST(ItemFrames, EachFilledFrameHasExactlyOneDisplayAfterARestart) {
  FrameWorld f(false);
  ASSERT_TRUE(f.w->ok());
  // The frames stand 3 apart, so the search radius of 0.6 never reaches the display of another
  // one.
  const v3i other{3, 1, 2}, empty{-3, 1, 2};
  f.set_frame(other, 1);
  f.set_frame(empty, 0);
  f.click(ItemStack(kTorch));
  f.click(ItemStack(kDiamond), other);
  // A second display of the first frame (a duplicate left over) and one without data.
  f.s().entities().spawn_entity(engine::v3f(kFrame), kDisplayEntity,
                                "vkr_itemframes:item_frame;vkr_torches:torch");
  f.s().entities().spawn_entity(engine::v3f(empty), kDisplayEntity, "");
  ASSERT_TRUE(f.w->restart());
  // The area holds all three frames. The step after it lets saved displays and those made by the
  // load rule meet, and only one per filled frame may remain.
  f.w->world().activate_area({-16, -16, -16}, {15, 15, 15});
  f.w->world().step();
  ASSERT_EQ(f.displays().size(), 1u);
  EXPECT_EQ(f.saved_data(f.displays()[0]), "vkr_itemframes:item_frame;vkr_torches:torch");
  ASSERT_EQ(f.displays(other).size(), 1u);
  EXPECT_EQ(f.saved_data(f.displays(other)[0]), "vkr_itemframes:item_frame;vkr_core:diamond");
  // The frame facing +X shows its item on its +X side.
  EXPECT_NEAR(f.displays(other)[0]->get_pos().x, other.x + 6.5 / 16, 1e-9);
  // A frame that holds nothing must also lose the display that was spawned at it.
  EXPECT_TRUE(f.displays(empty).empty());
}

TEST(ItemFrames, AProtectedFrameRecordsAViolationAndChangesNothing) {
  FrameWorld f(false);
  ASSERT_TRUE(f.w->ok());
  // Filled before the protection is set, since this click would be refused afterwards.
  f.click(named(kSword, "Old"));
  f.s().interact().set_protection_check(
      [](v3i pos, const std::string& name) { return pos == kFrame && name == "ana"; });
  testing::clear_dropped_items(*f.w);
  // The diamonds try to replace the sword, the empty hand tries to take it out; both must fail.
  for (const ItemStack& held : {ItemStack(kDiamond, 5), ItemStack()}) {
    SCOPED_TRACE(held.to_string());
    const size_t before = f.s().interact().protection_violations().size();
    EXPECT_EQ(f.click(held), held);
    // One click counts as one violation, so protection is checked and recorded once per click.
    EXPECT_EQ(f.s().interact().protection_violations().size(), before + 1);
    EXPECT_EQ(f.framed().get_name(), kSword);
    EXPECT_EQ(f.hover(), "Old");
    EXPECT_EQ(f.displays().size(), 1u);
    EXPECT_TRUE(testing::dropped_items(*f.w, kFrame).empty());
  }
  // The inventory guards refuse other ways in and out as well.
  const engine::NodeDef* def = f.s().registry().block(kItemFrame);
  ASSERT_NE(def, nullptr);
  const engine::ObjectRef ana = f.p->shared_from_this();
  // The guards are called directly, as an inventory move would call them. Zero refuses the move;
  // the cell beside is not protected, so there the whole count of 3 is allowed.
  EXPECT_EQ(def->allow_take(kFrame, "main", 0, ItemStack(kSword), ana), 0);
  EXPECT_EQ(def->allow_put(kFrame, "main", 0, ItemStack(kDiamond, 3), ana), 0);
  EXPECT_EQ(def->allow_put(kFrame + v3i{1, 0, 0}, "main", 0, ItemStack(kDiamond, 3), ana), 3);
}

TEST(ItemFrames, OlderFramesAreConvertedWithTheirItem) {
  FrameWorld f(false);
  ASSERT_TRUE(f.w->ok());
  const engine::LoadRule* rule = nullptr;
  for (const engine::LoadRule& r : f.s().rules().load_rules())
    if (r.label == "Update legacy item frames") rule = &r;
  ASSERT_NE(rule, nullptr);
  EXPECT_FALSE(rule->run_at_every_load);
  // The item string decides whether there was an item at all: when it is empty, readable item data
  // is ignored. Data that cannot be read gives an empty frame and not an error.
  struct Case {
    const char* label;
    std::string item, itemdata;
    std::string framed;
  } cases[] = {
      {"a stack record", "vkr_core:diamond",
       R"(return {name = "vkr_core:diamond", count = 1, wear = 0, metadata = ""})", kDiamond},
      {"an item string", "vkr_torches:torch", R"(return "vkr_torches:torch")", kTorch},
      {"no item", "", R"(return "vkr_torches:torch")", ""},
      {"unreadable data", "x", "return {", ""},
  };
  const v3i pos{2, 1, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    f.s().map().set_block(pos, engine::Node{vkr_itemframes::kLegacyFrame, 0, 3});
    engine::BlockMeta* meta = f.s().map().meta(pos);
    meta->set_string("item", c.item);
    meta->set_string("itemdata", c.itemdata);
    // Runs the rule by hand on the block just set, without unloading the area.
    rule->action(pos, f.s().map().get_block(pos), 0);
    EXPECT_EQ(f.s().map().get_block(pos).name, kItemFrame);
    // The facing must survive the conversion, or the frame would hang on another wall.
    EXPECT_EQ(f.s().map().get_block(pos).state, 3);
    EXPECT_EQ(f.framed(pos).to_string(), c.framed);
    // An empty frame gets no display, a filled one exactly one.
    EXPECT_EQ(f.displays(pos).size(), c.framed.empty() ? 0u : 1u);
  }
}

}  // namespace
}  // namespace survival
