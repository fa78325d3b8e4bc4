/*
 * Plays the lookup tool through a complete game world and reads back what the player "ana" would
 * see. The fixture starts the world, puts her beside an empty spot in the air and hands her the
 * tool; the tests then place blocks or spawn entities there and click. Results come from her open
 * form, either the help window's selection or the text of the message form, so the helpers close
 * the old form before they act. Other tests look at the tool's definition, its mode switch, its
 * recipes and the creature kinds tied to help.
 */
#include "survival/HELP/doc_identifier/doc_identifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/form_state.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_boats/vkr_boats.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts_fields.h"
#include "survival/ENTITIES/vkr_mobs/mobs_testing.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::PointedThing;
using engine::v3i;

// The corner of the scene: tests put blocks here and at neighbours along kZ, and the player stands
// on the -X side, so clicks hit the -X face.
const v3i kBase{4, 24, 8};
const v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// A block without a help entry, and (only while `relic` is true) a block of a package that
// is not part of the game.
engine::PackageSpec test_blocks(std::shared_ptr<bool> relic) {
  // The callback holds the shared flag itself, not its value at this moment, so a test that clears
  // it and restarts the world gets a start without the relic blocks.
  return engine::testing::test_package("test", [relic](engine::Server& s) {
    // The leading colon is not part of the stored name: the tests place this block as
    // "test:plain".
    engine::NodeDef plain = engine::testing::test_block(":test:plain");
    // Turning the entry off is what gives the tests a block that is defined and yet has no help,
    // which leads to another message than an undefined one.
    doc_items::kCreateEntry.set(plain, false);
    s.registry().register_block(plain);
    if (*relic) {
      // The two relics differ in their prefix: "oldpkg" names no package of the game, "vkr_core"
      // names one that stays present. Together they cover both sentences about where an undefined
      // block comes from.
      s.registry().register_block(engine::testing::test_block(":oldpkg:relic"));
      s.registry().register_block(engine::testing::test_block(":vkr_core:relic"));
    }
  });
}

// The whole game with a test creature; "ana" floats beside a scene in the air, holding the
// solid lookup tool.
class LookupTool : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SurvivalWorldOptions o;
    // The flag is a member with an initializer, so it exists and is true before SetUp runs, and
    // the first start registers the relics.
    o.inserted.push_back(test_blocks(relic));
    o.game_package = [](Game& g) {
      g.mobs->register_mob(mobs_testing::kWalker, mobs_testing::walker_def());
    };
    w = std::make_unique<testing::SurvivalWorld>(o);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    arrive();
  }
  // Shared by SetUp and the restart test. A restart leaves the player to join again, so p is set
  // anew here; a pointer taken before the restart must not be used afterwards.
  void arrive() {
    // The area is made active before the player joins, so the scene's cells are loaded when a test
    // sets blocks in them.
    w->world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
    p = &w->join("ana", {static_cast<float>(kBase.x) - 2.0f, static_cast<float>(kBase.y),
                         static_cast<float>(kBase.z)});
    p->set_wielded(engine::ItemStack(doc_identifier::kSolid));
  }
  engine::Server& s() { return w->server(); }
  Doc& doc() { return *w->game().doc; }
  void set(v3i at, const std::string& name) { s().map().set_block(at, Node{name, 0, 0}); }
  const engine::OpenForm* form() { return s().screens().open_form("ana"); }
  std::string form_name() { return form() ? form()->name : ""; }
  // The entry the help window shows, as "category/entry".
  std::string entry_shown() {
    // Checking the form first matters: a selection may remain from an earlier lookup although
    // another form, or none, is open now.
    if (form_name() != "doc:entry") return "";
    const std::optional<Doc::Selection> sel = doc().get_selection("ana");
    return sel && sel->entry_id ? sel->category_id + "/" + *sel->entry_id : "";
  }
  std::optional<engine::FormElement> element(const std::string& kind) {
    if (form())
      for (const engine::FormElement& e : form()->elements)
        if (e.kind == kind) return e;
    return std::nullopt;
  }
  // The text of the message form, or "" when none is open.
  std::string message() {
    // The text area's arguments are position, size, name, label and text, counted from 0, so the
    // shown text is number 4.
    if (form_name() != doc_identifier::kMessageForm) return "";
    std::optional<engine::FormElement> area = element("textarea");
    return area ? area->arg(4) : "";
  }
  bool punch(v3i at) {
    // Closing first keeps the form of the previous case from passing as the result of this punch.
    s().screens().close_form("ana");
    // The second cell is the one in front of the clicked face. For kBase {4, 24, 8} it is {3, 24,
    // 8}, on the player's side.
    return s().interact().primary(*p, PointedThing::node(at, at - kX));
  }
  bool punch(const engine::ObjectRef& o) {
    s().screens().close_form("ana");
    return s().interact().primary(*p, PointedThing::obj(o));
  }
  // Dropped items and falling blocks cannot be pointed at: their lookup is the tool's use
  // handler handed the object.
  void use_on(const engine::ObjectRef& o) {
    s().screens().close_form("ana");
    const engine::ItemDef* tool = s().registry().item(doc_identifier::kSolid);
    ASSERT_TRUE(tool && tool->on_use);
    // The handler must hand back an equal stack: a lookup neither uses up nor wears the tool.
    EXPECT_EQ(tool->on_use(engine::ItemStack(doc_identifier::kSolid), p->shared_from_this(),
                           PointedThing::obj(o)),
              engine::ItemStack(doc_identifier::kSolid));
  }

  std::shared_ptr<bool> relic = std::make_shared<bool>(true);
  std::unique_ptr<testing::SurvivalWorld> w;
  engine::Player* p = nullptr;
};

// Runs the lookup over one object of each sort and then over three blocks in the same world, and
// checks at the end that looking had no side effects.
TEST_F(LookupTool, WhatAPunchOpens) {
  engine::Entities& ents = s().entities();
  const engine::v3f at{static_cast<float>(kBase.x) + 1, static_cast<float>(kBase.y),
                       static_cast<float>(kBase.z)};
  engine::Player& other = w->join("bob", at);
  engine::ObjectRef creature = ents.spawn_entity(at, mobs_testing::kWalker);
  engine::ObjectRef tnt = ents.spawn_entity(at, Tnt::kTnt);
  engine::ObjectRef cart = ents.spawn_entity(at, vkr_minecarts::kMinecart);
  engine::ObjectRef chest_cart = ents.spawn_entity(at, vkr_minecarts::kChestMinecart);
  engine::ObjectRef boat = ents.spawn_entity(at, vkr_boats::kBoat);
  engine::ObjectRef tool = ents.spawn_item(at, engine::ItemStack("vkr_tools:pick_iron"));
  engine::ObjectRef block_item = ents.spawn_item(at, engine::ItemStack("vkr_core:cobble 3"));
  engine::ObjectRef stranger = ents.spawn_item(at, engine::ItemStack("vkr_core:stick"));
  ASSERT_TRUE(creature && tnt && cart && chest_cart && boat && tool && block_item && stranger);
  // A dropped stack of an item that is no longer there.
  stranger->entity()->set_field("itemstring", "gone:thing");
  // Taken before the punches, to compare with the health after them.
  const double creature_health = w->game().mobs->creature(*creature)->health;

  struct Case {
    const char* what;
    // The table keeps its own references to the objects, so they can be handed to punch or use_on
    // row by row.
    engine::ObjectRef object;
    bool pointable;
    const char* entry;    // the entry opened, or ""
    const char* message;  // the start of the message shown, or ""
  };
  const Case cases[] = {
      {"a creature", creature, true, "basics/mobs", ""},
      {"primed TNT", tnt, true, "nodes/vkr_tnt:tnt", ""},
      {"a minecart", cart, true, "craftitems/vkr_minecarts:minecart", ""},
      {"a chest minecart", chest_cart, true, "craftitems/vkr_minecarts:chest_minecart", ""},
      {"a boat", boat, true, "craftitems/vkr_boats:boat", ""},
      {"a player", other.shared_from_this(), true, "", "This is a player."},
      {"a dropped tool", tool, false, "tools/vkr_tools:pick_iron", ""},
      {"a dropped block", block_item, false, "nodes/vkr_core:cobble", ""},
      {"a dropped unknown item", stranger, false, "",
       "Error: This node, item or object is undefined."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pointable)
      ASSERT_TRUE(punch(c.object)) << p->last_refusal();
    else
      use_on(c.object);
    // Compared in full, so a row with "" also demands that the help window is not showing an
    // entry.
    EXPECT_EQ(entry_shown(), c.entry);
    // rfind with position 0 tests for a prefix. An empty expectation matches whatever is shown, so
    // for those rows the check on the entry above carries the weight.
    EXPECT_EQ(message().rfind(c.message, 0), 0u) << message();
  }
  // Punching with the tool hurts nothing.
  EXPECT_EQ(w->game().mobs->creature(*creature)->health, creature_health);
  EXPECT_EQ(other.health(), 20);

  // With sections of 16 cells, y 33 lies in vertical section 2 and the scene's y 24 in section 1,
  // so unloading section 2 leaves stone and plain in place.
  const v3i stone = kBase, plain = kBase + kZ, unloaded{4, 33, 8};
  set(stone, "vkr_core:stone");
  set(plain, "test:plain");
  ASSERT_TRUE(s().map().unload_section({0, 2, 0}));
  // Confirms the setup: a cell that is not loaded reads as "ignore", the name the lookup has a
  // separate message for.
  ASSERT_EQ(s().map().get_block(unloaded).name, "ignore");
  struct BlockCase {
    const char* what;
    v3i pos;
    const char* entry;
    const char* message;
  };
  const BlockCase blocks[] = {
      {"a block with an entry", stone, "nodes/vkr_core:stone", ""},
      {"a block without one", plain, "", "No help entry for this block could be found."},
      {"a cell not loaded", unloaded, "",
       "This block cannot be identified because the world has not materialized at this point "
       "yet. Try again in a few seconds."},
  };
  for (const BlockCase& c : blocks) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(punch(c.pos));
    EXPECT_EQ(entry_shown(), c.entry);
    // Here the whole text is compared, not just its start, so an entry row also demands that no
    // message is open.
    EXPECT_EQ(message(), c.message);
    // These messages use the low form, 10 by 2; the undefined-thing message gets 10 by 4.
    if (*c.message) {
      std::optional<engine::FormElement> size = element("size");
      ASSERT_TRUE(size);
      EXPECT_EQ(size->arg(0), "10,2");
    }
  }
  // The punch dug nothing and wore nothing.
  EXPECT_EQ(s().map().get_block(stone).name, "vkr_core:stone");
  // A punch with an ordinary tool could begin digging, so the absence of a dig shows that the
  // lookup replaced it.
  EXPECT_FALSE(p->dig.has_value());
  EXPECT_EQ(p->wielded(), engine::ItemStack(doc_identifier::kSolid));
}

// The blocks are placed while they are still defined. After the restart the map holds their names
// but the registry no longer knows them, which is how a removed package looks to the player.
TEST_F(LookupTool, ABlockOfAPackageThatIsGoneIsUndefined) {
  set(kBase, "oldpkg:relic");
  set(kBase + kZ, "vkr_core:relic");
  *relic = false;
  // The flag has to be cleared before this call, since the package reads it while the world
  // starts.
  ASSERT_TRUE(w->restart());
  arrive();
  struct Case {
    v3i pos;
    std::string origin;
    std::string identifier;
  };
  const Case cases[] = {
      {kBase, "It appears to originate from the mod “oldpkg”, which is not enabled!",
       "Its identifier is “oldpkg:relic”."},
      {kBase + kZ, "It appears to originate from the mod “vkr_core”, which is enabled.",
       "Its identifier is “vkr_core:relic”."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    // Guards the premise: the map must still give the old name, or the punch would be testing some
    // other block.
    ASSERT_EQ(s().map().get_block(c.pos).name.find(":relic") != std::string::npos, true);
    ASSERT_TRUE(punch(c.pos));
    const std::string text = message();
    EXPECT_EQ(text.rfind("Error: This node, item or object is undefined. This is always an error.\n"
                         "This can happen for the following reasons:\n",
                         0),
              0u)
        << text;
    // The reasons end with one line break and the origin begins with another, hence the blank line
    // searched for here.
    EXPECT_NE(text.find("\n\n" + c.origin + "\n" + c.identifier), std::string::npos) << text;
    std::optional<engine::FormElement> size = element("size");
    ASSERT_TRUE(size);
    // The tall variant, with room for the reasons and the origin.
    EXPECT_EQ(size->arg(0), "10,4");
    std::optional<engine::FormElement> ok = element("exitbutton");
    ASSERT_TRUE(ok);
    // Argument 2 is the button's name and 3 its label, after position and size.
    EXPECT_EQ(ok->arg(2), "okay");
    EXPECT_EQ(ok->arg(3), "OK");
  }
}

// Covers lookups where the name found in the world is not simply the id of a visible entry.
TEST_F(LookupTool, HiddenEntriesAliasesAndFallingBlocks) {
  // A lit furnace opens the furnace's entry although it is still hidden, which reveals it.
  const char* furnace = "vkr_furnaces:furnace";
  // The entry has to start hidden, or the check after the punch would prove nothing about
  // revealing.
  ASSERT_FALSE(doc().entry_revealed("ana", "nodes", furnace));
  set(kBase, "vkr_furnaces:furnace_active");
  ASSERT_TRUE(punch(kBase));
  // The lit block has a name of its own, yet the selection must name the unlit furnace.
  EXPECT_EQ(entry_shown(), std::string("nodes/") + furnace);
  EXPECT_TRUE(doc().entry_revealed("ana", "nodes", furnace));

  // A falling block opens its block's entry; one without an entry does nothing.
  struct Case {
    const char* block;
    const char* entry;
  };
  for (const Case& c : {Case{"vkr_core:sand", "nodes/vkr_core:sand"}, Case{"test:plain", ""}}) {
    SCOPED_TRACE(c.block);
    engine::ObjectRef falling =
        s().entities().spawn_entity({static_cast<float>(kBase.x) + 1,
                                     static_cast<float>(kBase.y) + 3, static_cast<float>(kBase.z)},
                                    "platform:falling_block");
    ASSERT_TRUE(falling);
    // Gives the entity its block, which the lookup later reads back from the entity's saved data.
    ASSERT_TRUE(falling->entity()->run_take_block(Node{c.block, 0, 0}, engine::Value()));
    use_on(falling);
    // The first use has already closed the form left by the previous case, so any event from that
    // is in the log before the count. A second use that shows nothing must then leave the size
    // unchanged.
    const size_t before = s().screens().form_log().size();
    use_on(falling);
    EXPECT_EQ(entry_shown(), c.entry);
    if (!*c.entry) {
      EXPECT_EQ(s().screens().form_log().size(), before);  // nothing shown
    }
    // Takes the entity out of the scene before the next case spawns one at the same spot.
    falling->remove();
  }
}

TEST_F(LookupTool, TheLiquidModePointsAtLiquids) {
  // Looking down at water above stone.
  const v3i water = kBase + kX * 0 + v3i{0, -2, 0};
  set(water, "vkr_core:water_source");
  set(water - kY, "vkr_core:stone");
  // One cell above the water, so the line of sight passes through the water before it reaches the
  // stone.
  p->set_pos({static_cast<float>(water.x), static_cast<float>(water.y) + 1.0f,
              static_cast<float>(water.z)});
  // In radians, a little short of straight down (about 1.571).
  p->set_pitch(1.5);
  struct Case {
    const char* tool;
    v3i pointed;
  };
  for (const Case& c :
       {Case{doc_identifier::kSolid, water - kY}, Case{doc_identifier::kLiquid, water}}) {
    SCOPED_TRACE(c.tool);
    p->set_wielded(engine::ItemStack(c.tool));
    // The same position and view give different targets: the solid tool looks through the water to
    // the stone at y 21, the liquid tool stops at the water at y 22.
    const PointedThing pt = s().interact().pointed_from_player(*p);
    ASSERT_TRUE(pt.is_node());
    EXPECT_EQ(pt.under, c.pointed);
  }
}

TEST_F(LookupTool, PlacingSwitchesTheModeUnlessABlockTakesTheClick) {
  engine::Registry& reg = s().registry();
  const engine::ItemDef* solid = reg.item(doc_identifier::kSolid);
  const engine::ItemDef* liquid = reg.item(doc_identifier::kLiquid);
  ASSERT_TRUE(solid && liquid);
  EXPECT_FALSE(solid->points_at_liquids);
  EXPECT_TRUE(liquid->points_at_liquids);
  // These groups belong to the liquid variant alone, so lists and the craft guide can show one
  // tool, not two.
  for (const char* g : {"not_in_creative_inventory", "not_in_craft_guide", "disable_repair"}) {
    EXPECT_EQ(liquid->group(g), 1) << g;
    EXPECT_EQ(solid->group(g), 0) << g;
  }
  for (const engine::ItemDef* d : {solid, liquid}) {
    EXPECT_EQ(d->range, 10);
    ASSERT_TRUE(d->tool);
    // Empty tables mean the tool brings no digging or damage abilities of its own.
    EXPECT_TRUE(d->tool->dig.empty());
    EXPECT_TRUE(d->tool->damage.empty());
  }
  EXPECT_EQ(reg.resolve_alias(doc_identifier::kOldName), doc_identifier::kSolid);
  // The liquid tool opens the solid tool's entry.
  EXPECT_EQ(doc().resolve("tools", doc_identifier::kLiquid),
            (Doc::EntryIds{"tools", doc_identifier::kSolid}));

  const v3i chest = kBase;
  set(chest, "vkr_chests:chest");
  set(kBase + kZ, "vkr_core:stone");
  auto place = [&](v3i at, bool sneak) {
    // Starts from the current controls so that sneak is the one thing changed.
    engine::Controls c = p->controls();
    c.sneak = sneak;
    p->set_controls(c);
    return s().interact().secondary(*p, PointedThing::node(at, at - kX));
  };
  struct Case {
    const char* what;
    std::optional<v3i> at;  // absent: pointing at nothing
    bool sneak;
    const char* before;
    const char* after;
  };
  // The chest's own click handler comes first and leaves the mode alone; sneaking passes it by, so
  // the tool switches. Stone has no such handler, and pointing at nothing switches too, in both
  // directions.
  const Case cases[] = {
      {"at a chest", chest, false, doc_identifier::kSolid, doc_identifier::kSolid},
      {"at a chest, sneaking", chest, true, doc_identifier::kSolid, doc_identifier::kLiquid},
      {"at stone", kBase + kZ, false, doc_identifier::kLiquid, doc_identifier::kSolid},
      {"at nothing", std::nullopt, false, doc_identifier::kSolid, doc_identifier::kLiquid},
      {"at nothing again", std::nullopt, false, doc_identifier::kLiquid, doc_identifier::kSolid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s().screens().close_form("ana");
    p->set_wielded(engine::ItemStack(c.before));
    // An absent position becomes an empty pointed thing, the click into the air.
    ASSERT_TRUE(c.at ? place(*c.at, c.sneak) : s().interact().secondary(*p, PointedThing{}));
    EXPECT_EQ(p->wielded().get_name(), c.after);
    EXPECT_EQ(s().map().get_block(kBase - kX).name, "air");  // nothing was placed
  }
  // The chest took the first click: it opened.
  EXPECT_TRUE(std::any_of(s().screens().form_log().items().begin(),
                          s().screens().form_log().items().end(), [](const engine::FormEvent& e) {
                            // The log also keeps forms that were closed since, so the chest's form
                            // is found although later rows closed it.
                            return e.kind == engine::FormEvent::Kind::Shown &&
                                   e.name.find("chest") != std::string::npos;
                          }));
}

TEST_F(LookupTool, Recipes) {
  engine::Inventory& inv = p->inventory();
  // A 3 by 3 grid with slots counted row by row: 0 to 2 on top, 6 to 8 at the bottom.
  inv.set_width("craft", 3);
  inv.set_size("craft", 9);
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> grid;
  };
  // Slots 0, 1, 4 and 6 make a shape two columns wide, so it also fits one column to the right, as
  // 1, 2, 5 and 7. Both must craft the tool.
  const Case cases[] = {
      {"sticks",
       {{0, "vkr_core:stick"},
        {1, "vkr_core:stick"},
        {4, "vkr_core:stick"},
        {6, "vkr_core:stick"}}},
      {"shifted sticks",
       {{1, "vkr_core:stick"},
        {2, "vkr_core:stick"},
        {5, "vkr_core:stick"},
        {7, "vkr_core:stick"}}},
      {"glass above a stick", {{4, "vkr_core:glass"}, {7, "vkr_core:stick"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so nothing left from the previous shape can spoil the match.
    inv.set_list("craft", std::vector<engine::ItemStack>(9));
    for (const auto& [slot, item] : c.grid) inv.set_stack("craft", slot, engine::ItemStack(item));
    EXPECT_EQ(s().crafting().craft(*p), engine::ItemStack(doc_identifier::kSolid));
  }
  // The mirror image of the stick shape is no recipe.
  inv.set_list("craft", std::vector<engine::ItemStack>(9));
  // Swapping the two columns turns 0, 1, 4, 6 into 0, 1, 3, 7.
  for (int slot : {0, 1, 3, 7}) inv.set_stack("craft", slot, engine::ItemStack("vkr_core:stick"));
  EXPECT_TRUE(s().crafting().craft(*p).is_empty());
}

TEST_F(LookupTool, EveryCreatureKindIsTiedToTheCreatureHelp) {
  const DocIdentifier& id = *doc().sub.identifier;
  // With an empty map the loop below would pass without checking a single kind.
  ASSERT_FALSE(w->game().mobs->spawning_mobs.empty());
  // Keys alone matter here; a kind must be tied to the help whatever its value in the map.
  for (const auto& [kind, on] : w->game().mobs->spawning_mobs) {
    auto it = id.registered_objects().find(kind);
    ASSERT_NE(it, id.registered_objects().end()) << kind;
    EXPECT_EQ(it->second.category_id, "basics") << kind;
    EXPECT_EQ(it->second.entry_id, "mobs") << kind;
  }
}

}  // namespace
}  // namespace survival
