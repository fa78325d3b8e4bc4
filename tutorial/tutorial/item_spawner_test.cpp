/*
 * Covers the spawner's two halves, the timer that drops an item until one lies in place and the
 * form that configures the block. Timer tests write the metadata directly, start the timer through
 * init_item_spawners and step the world to moments chosen around the 3 s first delay and the 1 s
 * interval. Form tests press on the block as a player would and submit fields, then read back
 * metadata and log. The worlds are built with the edit setting on or off, because it decides
 * whether a spawner drops items or can be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/registry.h"
#include "engine/forms/form.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "tutorial/testing/tutorial_world.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {
namespace {

using engine::v3f;
using engine::v3i;
using testing::TutorialWorld;

// The setting is read when the block is registered, so it has to be among the world's options and
// cannot be switched later in a test.
testing::TutorialWorldOptions options(bool debug) {
  testing::TutorialWorldOptions o;
  o.extra = {testing::standin_package()};
  o.settings = {{"tutorial_debug_edit_item_spawners", debug ? "true" : "false"}};
  return o;
}

// The item strings of the platform's dropped items lying in the world.
std::vector<std::string> dropped(TutorialWorld& w) {
  std::vector<std::string> out;
  for (const engine::ObjectRef& o : w.server().entities().all_objects())
    if (o->kind_name() == "platform:item")
      out.push_back(o->entity()->field("itemstring").as_string());
  return out;
}

// A spawner as the stored world holds one: configured with its item and offset.
void put_spawner(TutorialWorld& w, v3i at, const std::string& item, const std::string& offset) {
  // The block goes first: placing it runs the construct handler, which sets configged to 0 and
  // would overwrite the values written below.
  ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:itemspawner", 0, 0}));
  engine::BlockMeta& meta = *w.server().map().meta(at);
  meta.set_int("configged", 1);
  meta.set_string("itemstring", item);
  meta.set_string("offset", offset);
}

TEST(ItemSpawner, DropsItsItemOnceAndVanishesWhenItLiesInPlace) {
  // Two spellings of one stack match: the spawner is not fooled into dropping forever.
  for (const char* item : {"default:apple", "default:apple 1", "default:coal_lump 5"}) {
    SCOPED_TRACE(item);
    // A fresh world per item, so that no item from the round before is counted.
    TutorialWorld w(options(false));
    ASSERT_TRUE(w.ok());
    testing::join_on_floor(w);
    const v3i at{2, 1, 2};
    put_spawner(w, at, item, "(0,0,0)");
    // Another item at the spawn point is not the lesson's item.
    w.server().entities().spawn_item(v3f(at), engine::ItemStack("default:torch"));
    // Returns at once with the timer set; the drop itself comes from stepping the world.
    w.game().tutorial->init_item_spawners({at});
    EXPECT_TRUE(
        w.world().logged("[tutorial] 1 item spawners initialized", engine::LogLevel::Action));
    // Still short of the 3 s first delay, so the torch is the one item lying there.
    w.step_seconds(2.9);
    EXPECT_EQ(dropped(w).size(), 1u);
    // Now at 3.1 s: the first run has passed over the torch and dropped the item.
    w.step_seconds(0.2);
    EXPECT_EQ(dropped(w).size(), 2u);
    // At 4.6 s in total the run at 4 s has found the item and removed the block.
    w.step_seconds(1.5);
    EXPECT_EQ(w.server().map().get_block(at).name, "air");
    // Time for three more rounds, which would add items if the timer were still running.
    w.step_seconds(3);
    std::vector<std::string> items = dropped(w);
    // Sorted so that the comparison does not depend on the order of the objects; "default:torch"
    // comes after the apple and the coal.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{w.server().registry().make_stack(item).to_string(),
                                               "default:torch"}));
  }
}

TEST(ItemSpawner, AnItemThatFallsAwayIsDroppedAgainEverySecond) {
  TutorialWorld w(options(false));
  ASSERT_TRUE(w.ok());
  testing::join_on_floor(w);
  // A hole in the floor under the spawn point: the items fall 4 blocks into a pit.
  const v3i at{3, 1, 3};
  // Opens the floor from y 0 down to y -3, with stone at y -4 to catch the items.
  w.fill({3, 0, 3}, {3, -3, 3}, "air");
  w.fill({3, -4, 3}, {3, -4, 3}, "default:stone");
  put_spawner(w, at, "default:gold_ingot", "(0,0,0)");
  w.game().tutorial->init_item_spawners({at});
  // Stopping just before 6 s keeps the fourth drop out of the count.
  w.step_seconds(5.95);  // drops at 3, 4 and 5 s
  EXPECT_EQ(dropped(w).size(), 3u);
  for (const engine::ObjectRef& o : w.server().entities().all_objects())
    if (o->kind_name() == "platform:item") {
      // Far outside the 1 block radius around the spawn point at y 1, so these items do not count
      // as in place.
      EXPECT_LT(o->get_pos().y, -2);
    }
  EXPECT_EQ(w.server().map().get_block(at).name, "tutorial:itemspawner");
  // The hole closed, the next item stays where it falls, and the spawner goes.
  w.fill({3, 0, 3}, {3, 0, 3}, "default:stone");
  // Reaches 8.95 s: the run at 6 s drops the fourth item onto the closed floor, and the run at 7 s
  // finds it and removes the block.
  w.step_seconds(3);
  EXPECT_EQ(dropped(w).size(), 4u);
  EXPECT_EQ(w.server().map().get_block(at).name, "air");
}

// Each case has a single reason to stay idle: the first lacks a configuration, the second is fully
// configured but editing is on.
TEST(ItemSpawner, UnconfiguredSpawnersAndSpawnersBeingEditedDropNothing) {
  struct Case {
    const char* what;
    bool debug;
    bool configured;
  };
  const Case cases[] = {
      {"unconfigured", false, false},
      {"being edited", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TutorialWorld w(options(c.debug));
    ASSERT_TRUE(w.ok());
    testing::join_on_floor(w);
    const v3i at{2, 1, 2};
    if (c.configured)
      put_spawner(w, at, "default:apple", "(0,0,0)");
    else
      ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:itemspawner", 0, 0}));
    w.game().tutorial->init_item_spawners({at});
    // Well past the first delay, so the timer has run and had its chance to drop.
    w.step_seconds(10);
    EXPECT_TRUE(dropped(w).empty());
    // A stopped timer shows that the spawner gave up, not that it is still waiting.
    EXPECT_FALSE(w.server().map().timer(at).is_started());
    EXPECT_EQ(w.server().map().get_block(at).name, "tutorial:itemspawner");
  }
}

// Looks straight at a spawner in both modes. It may be pointed at while editing, and then it must
// also be diggable.
TEST(ItemSpawner, IsHiddenUnlessSpawnersAreBeingEdited) {
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "editing" : "playing");
    TutorialWorld w(options(debug));
    ASSERT_TRUE(w.ok());
    engine::Player& p = testing::join_on_floor(w);
    const v3i at{0, 1, 2};
    ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:itemspawner", 0, 0}));
    testing::wield(p, engine::ItemStack(testing::kAllHand));
    testing::look_at(p, v3f(at));
    const engine::PointedThing pointed = w.server().interact().pointed_from_player(p);
    // Playing, the player looks through it at the floor behind it.
    EXPECT_EQ(pointed.is_node() && pointed.under == at, debug);
    if (debug) {
      EXPECT_TRUE(testing::dig_as_player(w, p, at).dug);
      EXPECT_EQ(w.server().map().get_block(at).name, "air");
    }
  }
}

// Sets up a world with editing on, a joined player and an unconfigured spawner within reach.
// Without editing the block cannot be pointed at, so submit could not open the form.
class ItemSpawnerForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    p = &testing::join_on_floor(w);
    ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:itemspawner", 0, 0}));
  }
  // Looked up at each call, so that no reference is kept across a set_block.
  engine::BlockMeta& meta() { return *w.server().map().meta(at); }
  // Opens the spawner's form as the player would and submits the fields.
  bool submit(const engine::Fields& fields) {
    testing::look_at(*p, v3f(at));
    const engine::PointedThing pointed = w.server().interact().pointed_from_player(*p);
    // False when the press opens nothing, so a spawner whose form is gone fails here and not at
    // the submission.
    if (!w.server().interact().secondary(*p, pointed)) return false;
    return w.server().screens().submit_form(*p, "", fields);
  }
  TutorialWorld w{options(true)};
  engine::Player* p = nullptr;
  const v3i at{0, 1, 2};
};

TEST_F(ItemSpawnerForm, ANewSpawnerOffersItsForm) {
  EXPECT_EQ(meta().get_string("configged"), "0");
  EXPECT_EQ(meta().get_string("offset"), "(0,0,0)");
  EXPECT_EQ(meta().get_string("infotext"), "Item spawner (inactive)");
  std::map<std::string, std::string> fields, buttons;
  std::string size, label;
  // Splits the form into elements and keys fields and buttons by name, so the check does not
  // depend on their coordinates.
  for (const engine::FormElement& e : engine::parse_form(meta().get_string("formspec"))) {
    if (e.kind == "size") size = e.arg(0);
    if (e.kind == "label") label = e.arg(1);
    // Joins label and default value: the offset field becomes "Offset|(0,0,0)", and the item
    // field, having no default, ends in the bar.
    if (e.kind == "field") fields[e.arg(2)] = e.arg(3) + "|" + e.arg(4);
    if (e.kind == "exitbutton") buttons[e.arg(2)] = e.arg(3);
  }
  EXPECT_EQ(size, "12,6");
  EXPECT_EQ(label, "Item spawner");
  EXPECT_EQ(fields, (std::map<std::string, std::string>{{"offset", "Offset|(0,0,0)"},
                                                        {"itemstring", "Itemstring|"}}));
  EXPECT_EQ(buttons, (std::map<std::string, std::string>{{"close", "OK"}}));
}

TEST_F(ItemSpawnerForm, ASoundSubmissionConfiguresTheSpawner) {
  struct Case {
    const char* offset;  // null: not submitted
    const char* stored;
  };
  // An offset that is given is stored as typed, while an empty one and a missing one both end up
  // as the block's own position.
  const Case cases[] = {{"(1,0.5,-2)", "(1,0.5,-2)"}, {"", "(0,0,0)"}, {nullptr, "(0,0,0)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset ? c.offset : "no offset");
    // Placed anew for each case, because a successful submission clears the form and the next case
    // needs one to open.
    ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:itemspawner", 0, 0}));
    engine::Fields fields = {{"itemstring", "default:apple 3"}, {"close", "OK"}, {"quit", "true"}};
    if (c.offset) fields["offset"] = c.offset;
    ASSERT_TRUE(submit(fields));
    EXPECT_EQ(meta().get_string("configged"), "1");
    EXPECT_EQ(meta().get_string("offset"), c.stored);
    EXPECT_EQ(meta().get_string("itemstring"), "default:apple 3");
    EXPECT_EQ(meta().get_string("formspec"), "");
    EXPECT_EQ(meta().get_string("infotext"), "");
  }
}

TEST_F(ItemSpawnerForm, ClosingTheFormLeavesTheSpawnerUnconfigured) {
  // Without an itemstring field the handler takes the submission for a plain close.
  ASSERT_TRUE(submit({{"quit", "true"}}));
  EXPECT_EQ(meta().get_string("configged"), "0");
  EXPECT_EQ(meta().get_string("infotext"), "Item spawner (inactive)");
  // Closing is normal use, so it must not leave a warning behind.
  EXPECT_FALSE(w.world().logged("Item spawner form", engine::LogLevel::Warning));
}

// The cases share one spawner, which works because a refusal changes neither its metadata nor its
// form. Each case breaks one rule and names a fragment of the reason expected in the log.
TEST_F(ItemSpawnerForm, AForgedOrBadSubmissionIsIgnoredAndLogged) {
  struct Case {
    const char* what;
    engine::Fields fields;
    bool revoke = false;   // the sender lacks tutorialmap
    bool protect = false;  // the position is protected from the sender
    const char* reason;
  };
  const Case cases[] = {
      {"no privilege", {{"itemstring", "default:gold_ingot 13"}}, true, false, "privilege"},
      {"protected", {{"itemstring", "default:gold_ingot 13"}}, false, true, "protected"},
      {"unknown item", {{"itemstring", "default:mese"}}, false, false, "names no registered item"},
      {"not an item string",
       {{"itemstring", "default:apple x"}},
       false,
       false,
       "names no registered item"},
      {"air", {{"itemstring", "air"}}, false, false, "names no registered item"},
      {"empty", {{"itemstring", ""}}, false, false, "names no registered item"},
      {"more than a stack",
       {{"itemstring", "default:gold_ingot 100"}},
       false,
       false,
       "more than one stack"},
      {"far offset",
       {{"itemstring", "default:apple"}, {"offset", "(0,17,0)"}},
       false,
       false,
       "offset"},
      {"no position", {{"itemstring", "default:apple"}, {"offset", "up"}}, false, false, "offset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so that a warning from the case before cannot satisfy this one.
    w.world().clear_log();
    if (c.revoke) w.server().commands().revoke("singleplayer", {"tutorialmap"});
    // A check that returns true marks the position as protected.
    if (c.protect)
      w.server().interact().set_protection_check([](v3i, const std::string&) { return true; });
    // True even for refused fields: the form was open and took the submission. The refusal shows
    // in the metadata and the log.
    ASSERT_TRUE(submit(c.fields));
    EXPECT_EQ(meta().get_string("configged"), "0");
    EXPECT_EQ(meta().get_string("itemstring"), "");
    EXPECT_EQ(meta().get_string("infotext"), "Item spawner (inactive)");
    bool logged = false;
    // One line must carry both the position with the sender and the reason, so two unrelated
    // warnings do not pass.
    for (const std::string& line : w.world().log_lines(engine::LogLevel::Warning))
      logged = logged || (line.find("Item spawner form at (0,1,2) from \"singleplayer\" ignored") !=
                              std::string::npos &&
                          line.find(c.reason) != std::string::npos);
    EXPECT_TRUE(logged);
    // Undoes the revoke and the protection before the next case, and changes nothing for cases
    // that used neither.
    w.server().commands().grant("singleplayer", {"tutorialmap"});
    w.server().interact().set_protection_check([](v3i, const std::string&) { return false; });
  }
}

TEST(ItemSpawnerForged, ASubmissionWhileSpawnersCannotBeEditedIsIgnored) {
  // Outside editing the form cannot be opened; a submission that reaches the handler all
  // the same (a forged one) changes nothing.
  TutorialWorld w(options(false));
  ASSERT_TRUE(w.ok());
  engine::Player& p = testing::join_on_floor(w);
  const v3i at{0, 1, 2};
  ASSERT_TRUE(w.server().map().set_block(at, {"tutorial:itemspawner", 0, 0}));
  const engine::NodeDef* def = w.server().registry().block("tutorial:itemspawner");
  // Calls the registered handler directly, since with editing off there is no form to open by
  // pressing. The sender is a real player and the item is valid, which leaves the edit switch as
  // the ground for refusal.
  def->on_form(at, "", {{"itemstring", "default:gold_ingot 13"}}, p.shared_from_this());
  EXPECT_EQ(w.server().map().meta(at)->get_string("configged"), "0");
  EXPECT_TRUE(w.world().logged("item spawners cannot be edited", engine::LogLevel::Warning));
}

}  // namespace
}  // namespace tutorial
