/*
 * Checks the registry through its public calls, from naming rules and content ids to aliases,
 * overrides, copies, stack limits and the registration window. Two small builders make definitions
 * that carry just a name, and each test gets a fresh registry with its own logger, so ids and
 * registration order start from the same three reserved blocks. The usual path is to register
 * first and then look the result up by name or by id. Some tests also search or count log
 * messages, because several refusals are reported there instead of being thrown.
 */
#include "engine/core/registry.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The other fields keep their defaults, so a test shows by its own assignments which of them
// matter to it.
NodeDef block(const std::string& name) {
  NodeDef d;
  d.name = name;
  return d;
}

ItemDef item(const std::string& name) {
  ItemDef d;
  d.name = name;
  return d;
}

class RegistryTest : public ::testing::Test {
 protected:
  // Messages can still be counted and searched in the logger with stderr switched off.
  RegistryTest() : reg(log) { log.set_stderr_enabled(false); }
  // Must stay declared before reg: members are built in this order, and reg takes the logger in
  // its constructor.
  Logger log;
  Registry reg;
};

// With pkg as the current package a plain name needs exactly that prefix, while one leading ':' is
// stripped and lets the rest name any package.
TEST_F(RegistryTest, RegistrationNamesFollowThePackagePrefixOrTheLeadingColon) {
  struct Case {
    const char* name;
    const char* registered;  // nullptr: RegistrationError
  };
  // ":" leaves the empty name of the bare hand and is accepted, although "" itself is refused.
  // "::pkg:stone" loses just one colon, and the remaining ":pkg:stone" is no valid name.
  const Case cases[] = {
      {"pkg:stone", "pkg:stone"},
      {"pkg:Stone_2", "pkg:Stone_2"},
      {":other:stone", "other:stone"},
      {":pkg:dirt", "pkg:dirt"},
      {":", ""},
      {"other:stone", nullptr},
      {"stone", nullptr},
      {"pkg:", nullptr},
      {"pkg:st-one", nullptr},
      {"pkg:a:b", nullptr},
      {"Pkg:stone", nullptr},
      {"pkgx:stone", nullptr},
      {":stone", nullptr},
      {"::pkg:stone", nullptr},
      {"", nullptr},
  };
  reg.set_current_package("pkg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.registered) {
      // The returned definition already carries the stripped name, and lookups use that form as
      // well.
      EXPECT_EQ(reg.register_craft_item(item(c.name)).name, c.registered);
      EXPECT_NE(reg.item(c.registered), nullptr);
    } else {
      EXPECT_THROW(reg.register_craft_item(item(c.name)), RegistrationError);
    }
  }
}

TEST_F(RegistryTest, RegistrationErrorNamesTheDefinitionAndTheField) {
  reg.set_current_package("pkg");
  try {
    reg.register_block(block("other:stone"));
    // Reached only when nothing was thrown; without this line the test would then pass without
    // having checked the message.
    FAIL() << "no error";
  } catch (const RegistrationError& e) {
    EXPECT_NE(std::string(e.what()).find("\"other:stone\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("field name"), std::string::npos) << e.what();
  }
}

// Nothing is registered here, so a newly constructed registry must already hold these blocks.
TEST_F(RegistryTest, ReservedBlocksHaveTheirIdsAndProperties) {
  EXPECT_EQ(reg.content_id("unknown"), kIdUnknown);
  EXPECT_EQ(reg.content_id("air"), kIdAir);
  EXPECT_EQ(reg.content_id("ignore"), kIdIgnore);
  const NodeDef* air = reg.block("air");
  const NodeDef* ignore = reg.block("ignore");
  const NodeDef* unknown = reg.block("unknown");
  // Fatal on failure, because the lines below dereference all three pointers.
  ASSERT_TRUE(air && ignore && unknown);
  EXPECT_TRUE(air->replaceable && air->floodable && !air->blocks_movement && !air->pointable &&
              !air->diggable && air->carries_light && air->sunlight_passes && air->ground_content);
  EXPECT_TRUE(ignore->blocks_movement && !ignore->pointable && !ignore->diggable &&
              !ignore->replaceable && !ignore->ground_content && !ignore->carries_light);
  EXPECT_TRUE(unknown->blocks_movement && unknown->pointable && !unknown->diggable &&
              unknown->light_source == 0);
  for (const NodeDef* d : {air, ignore, unknown}) {
    EXPECT_TRUE(d->groups.empty()) << d->name;
    // The drop has to be set and hold the empty string, which differs from an unset drop. The
    // fatal check also guards the dereference that follows.
    ASSERT_TRUE(d->drop.has_value()) << d->name;
    EXPECT_EQ(std::get<std::string>(*d->drop), "") << d->name;
  }
}

// Ids 0 to 2 belong to the reserved blocks, so the first block gets 3. The stick registered in
// between uses up no id, which is why pkg:b gets 4 and not 5.
TEST_F(RegistryTest, BlocksGetContentIdsInRegistrationOrder) {
  reg.register_block(block("pkg:a"));
  reg.register_craft_item(item("pkg:stick"));
  reg.register_block(block("pkg:b"));
  EXPECT_EQ(reg.content_id("pkg:a"), 3);
  EXPECT_EQ(reg.content_id("pkg:b"), 4);
  EXPECT_EQ(reg.content_name(4), "pkg:b");
  EXPECT_EQ(&reg.content_def(3), reg.block("pkg:a"));
  // A craft item is no block: the unknown id, with one warning however often it is asked.
  EXPECT_EQ(reg.content_id("pkg:stick"), kIdUnknown);
  EXPECT_EQ(reg.content_id("pkg:stick"), kIdUnknown);
  EXPECT_EQ(log.count("pkg:stick", LogLevel::Warning), 1u);
  std::vector<std::string> order;
  for (const ItemDef* d : reg.registered_items()) order.push_back(d->name);
  EXPECT_EQ(order,
            (std::vector<std::string>{"unknown", "air", "ignore", "pkg:a", "pkg:stick", "pkg:b"}));
  ASSERT_EQ(reg.registered_craft_items().size(), 1u);
  EXPECT_EQ(reg.item_type("pkg:stick"), "craft");
  EXPECT_EQ(reg.item_type("pkg:a"), "block");
  EXPECT_EQ(reg.item_type("pkg:none"), std::nullopt);
}

// Names without a definition are numbered upwards from 0x8000, here 0x8000 and 0x8001. Asking
// again gives the same id, and a registered name gets its ordinary id, 3.
TEST_F(RegistryTest, StoredUnknownNamesGetIdsFrom0x8000AndKeepTheirNames) {
  reg.register_block(block("pkg:a"));
  ContentId gone = reg.content_id_for_stored("gone:block");
  ContentId other = reg.content_id_for_stored("gone:other");
  EXPECT_EQ(gone, kFirstUnknownNameId);
  EXPECT_EQ(other, kFirstUnknownNameId + 1);
  EXPECT_EQ(reg.content_id_for_stored("gone:block"), gone);
  EXPECT_EQ(reg.content_id_for_stored("pkg:a"), 3);
  EXPECT_EQ(reg.content_name(gone), "gone:block");
  // The definition falls back to the unknown block, while content_name still tells this id apart
  // from other missing blocks.
  EXPECT_EQ(&reg.content_def(gone), reg.block("unknown"));
  EXPECT_FALSE(reg.is_known_id(gone));
  // Having an id does not make the name registered: lookup by name stays empty, whereas
  // item_definition and stack_max answer with placeholder values.
  EXPECT_EQ(reg.block("gone:block"), nullptr);
  EXPECT_EQ(reg.item_definition("gone:block").description, "Unknown Item");
  EXPECT_EQ(reg.stack_max("gone:block"), 99);
}

// old:b resolves to old:a and stops there. Since old:a is itself an alias and not a registered
// name, looking up old:b finds no item and gives content id 0.
TEST_F(RegistryTest, AliasesResolveOneLevelAndMayPointAtLaterRegistrations) {
  reg.register_alias("old:a", "pkg:a");  // target registered later
  reg.register_alias("old:b", "old:a");  // alias of an alias: not followed further
  reg.register_block(block("pkg:a"));
  EXPECT_EQ(reg.resolve_alias("old:a"), "pkg:a");
  EXPECT_EQ(reg.resolve_alias("old:b"), "old:a");
  EXPECT_EQ(reg.resolve_alias("pkg:a"), "pkg:a");
  EXPECT_EQ(reg.item("old:a"), reg.item("pkg:a"));
  EXPECT_EQ(reg.item("old:b"), nullptr);
  EXPECT_EQ(reg.content_id("old:a"), 3);
  EXPECT_EQ(reg.content_id("old:b"), kIdUnknown);
  EXPECT_TRUE(reg.item_matches("old:a", "pkg:a"));
  EXPECT_EQ(reg.make_stack("old:a 4").to_string(), "pkg:a 4");
}

TEST_F(RegistryTest, AliasOfARegisteredNameIsIgnoredWithAWarning) {
  reg.register_block(block("pkg:a"));
  reg.register_block(block("pkg:b"));
  reg.register_alias("pkg:a", "pkg:b");
  EXPECT_EQ(reg.resolve_alias("pkg:a"), "pkg:a");
  EXPECT_EQ(reg.content_id("pkg:a"), 3);
  EXPECT_TRUE(log.contains("alias \"pkg:a\"", LogLevel::Warning));
}

// The opposite order to the test above: the alias comes first, and the later registration wins
// over it.
TEST_F(RegistryTest, RegisteringAnAliasedNameReplacesTheAlias) {
  reg.register_block(block("pkg:b"));
  reg.register_alias("pkg:a", "pkg:b");
  reg.register_block(block("pkg:a"));
  EXPECT_EQ(reg.resolve_alias("pkg:a"), "pkg:a");
  // Compares the name because a lookup that still followed the alias would also be non-null, but
  // would return pkg:b.
  EXPECT_EQ(reg.item("pkg:a")->name, "pkg:a");
}

TEST_F(RegistryTest, OverrideChangesLaterReadsAndUnknownNamesAreErrors) {
  NodeDef d = block("pkg:a");
  d.groups = {{"cracky", 3}, {"stone", 1}};
  d.custom.set("_hardness", Value(1.5));
  reg.register_block(std::move(d));
  reg.override_item("pkg:a", [](ItemDef& def) {
    // This cast is valid only because pkg:a was registered as a block.
    auto& node = static_cast<NodeDef&>(def);
    // Assigning the whole map drops cracky and stone, while custom.set below adds one key and
    // leaves _hardness in place.
    node.groups = {{"crumbly", 1}};
    node.light_source = 7;
    node.custom.set("_blast", Value(6));
  });
  const NodeDef* a = reg.block("pkg:a");
  EXPECT_EQ(a->groups, (Groups{{"crumbly", 1}}));
  EXPECT_EQ(a->light_source, 7);
  EXPECT_EQ(a->custom.get("_hardness").as_number(), 1.5);
  EXPECT_EQ(a->custom.get("_blast").as_number(), 6);
  // Compares addresses: the lookup by id and the lookup by name must lead to one object, or an
  // override would show through just one of them.
  EXPECT_EQ(&reg.content_def(3), a);
  EXPECT_THROW(reg.override_item("pkg:missing", [](ItemDef&) {}), RegistrationError);
  // The name and kind of a definition stay what they were.
  reg.override_item("pkg:a", [](ItemDef& def) { def.name = "pkg:renamed"; });
  EXPECT_NE(reg.item("pkg:a"), nullptr);
  EXPECT_EQ(reg.item("pkg:a")->name, "pkg:a");
}

TEST_F(RegistryTest, CopiesAreIndependentOfTheOriginal) {
  NodeDef d = block("pkg:a");
  d.custom.set("_list", Value::list({Value(1), Value(2)}));
  d.on_construct = [](v3i) {};
  reg.register_block(std::move(d));
  // The cast relies on pkg:a being a block. It passes a null pointer through, which the next line
  // catches.
  auto copy = std::static_pointer_cast<NodeDef>(reg.copy_definition("pkg:a"));
  ASSERT_TRUE(copy);
  // Key 3 follows the two existing entries, so the copy's list grows to three. If the list were
  // shared, the original's length would be 3 as well and the check for 2 below would fail.
  copy->custom.get("_list").set(Key(3), Value(3));
  copy->groups["new"] = 1;
  copy->name = "pkg:a_copy";
  EXPECT_TRUE(copy->on_construct);  // callbacks are shared
  const NodeDef& registered = reg.register_block(*copy);
  EXPECT_EQ(reg.block("pkg:a")->custom.get("_list").length(), 2u);
  EXPECT_TRUE(reg.block("pkg:a")->groups.empty());
  EXPECT_EQ(registered.custom.get("_list").length(), 3u);
  EXPECT_EQ(reg.copy_definition("pkg:missing"), nullptr);
}

TEST_F(RegistryTest, RegisteringAgainReplacesInPlaceAndKeepsTheId) {
  reg.register_block(block("pkg:a"));
  reg.register_block(block("pkg:b"));
  // Taken before the second registration, to show that pointers held elsewhere stay valid and see
  // the new fields.
  const NodeDef* before = reg.block("pkg:a");
  NodeDef again = block(":pkg:a");
  again.light_source = 3;
  reg.register_block(std::move(again));
  EXPECT_EQ(reg.block("pkg:a"), before);
  EXPECT_EQ(before->light_source, 3);
  EXPECT_EQ(reg.content_id("pkg:a"), 3);
  // Three reserved blocks plus two; a sixth entry would mean that the repeated name had been
  // appended again.
  EXPECT_EQ(reg.registered_blocks().size(), 5u);
  // Replacing works within one kind: a craft item cannot take over the name of a block.
  EXPECT_THROW(reg.register_craft_item(item("pkg:a")), RegistrationError);
}

TEST_F(RegistryTest, StackMaximumComesFromTheDefinitionOrTheKindsDefault) {
  reg.register_block(block("pkg:a"));
  reg.register_tool(item("pkg:pick"));
  reg.register_craft_item(item("pkg:stick"));
  ItemDef own = item("pkg:pearl");
  own.stack_max = 16;
  reg.register_craft_item(std::move(own));
  EXPECT_EQ(reg.stack_max("pkg:a"), 99);
  EXPECT_EQ(reg.stack_max("pkg:pick"), 1);
  EXPECT_EQ(reg.stack_max("pkg:stick"), 99);
  // Set after the stick was registered, so the new default must also reach existing definitions.
  // The pearl keeps its own 16, and the block keeps 99 because only the craft default changed.
  reg.set_default_stack_max(ItemKind::Craft, 64);
  EXPECT_EQ(reg.stack_max("pkg:stick"), 64);
  EXPECT_EQ(reg.stack_max("pkg:pearl"), 16);
  EXPECT_EQ(reg.stack_max("pkg:a"), 99);
  // The limit is now 64, and 60 are taken.
  EXPECT_EQ(reg.free_space(ItemStack("pkg:stick", 60)), 4);
}

TEST_F(RegistryTest, GroupPatternsNeedEveryListedGroup) {
  NodeDef d = block("pkg:log");
  d.groups = {{"tree", 1}, {"flammable", 2}};
  reg.register_block(std::move(d));
  reg.register_alias("old:log", "pkg:log");
  struct Case {
    const char* item;
    const char* pattern;
    bool matches;
  };
  // A comma means "and": tree,stone fails because the log lacks stone. An empty group list matches
  // nothing, and aliases are resolved on the item side as well as the pattern side.
  const Case cases[] = {
      {"pkg:log", "group:tree", true},        {"pkg:log", "group:tree,flammable", true},
      {"pkg:log", "group:tree,stone", false}, {"pkg:log", "group:", false},
      {"pkg:log", "pkg:log", true},           {"old:log", "group:tree", true},
      {"pkg:log", "old:log", true},           {"pkg:missing", "group:tree", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reg.item_matches(c.item, c.pattern), c.matches) << c.item << " " << c.pattern;
  EXPECT_EQ(reg.group_rating("pkg:log", "flammable"), 2);
  EXPECT_EQ(reg.group_rating("pkg:log", "stone"), 0);
  EXPECT_EQ(reg.group_rating("pkg:missing", "tree"), 0);
}

TEST_F(RegistryTest, AfterTheWindowClosesRegistrationsLogAndDoNothing) {
  reg.register_block(block("pkg:a"));
  reg.open_window(false);
  // The caller still gets a usable reference to the refused definition, though lookups by name do
  // not find it.
  const NodeDef& refused = reg.register_block(block("pkg:late"));
  EXPECT_EQ(refused.name, "pkg:late");
  reg.register_alias("old:a", "pkg:a");
  // Does not throw as it would with the window open, so the window has to be checked before the
  // name.
  EXPECT_NO_THROW(reg.override_item("pkg:missing", [](ItemDef&) {}));
  reg.override_item("pkg:a", [](ItemDef& d) { d.description = "changed"; });
  EXPECT_EQ(reg.item("pkg:late"), nullptr);
  EXPECT_EQ(reg.resolve_alias("old:a"), "old:a");
  EXPECT_EQ(reg.item("pkg:a")->description, "");
  // One error each for the block, the alias and the two overrides.
  EXPECT_EQ(log.count("after the packages have loaded", LogLevel::Error), 4u);
}

TEST_F(RegistryTest, DefinitionsRecordTheirPackageAndGetTheDefaultHandlers) {
  reg.set_current_package("pkg");
  // Registered before the handlers are set, so set_default_handlers has to fill in existing
  // definitions too, not just later ones.
  reg.register_craft_item(item("pkg:early"));
  int placed = 0;
  reg.set_default_handlers(
      [&placed](ItemStack s, const ObjectRef&, const PointedThing&) {
        ++placed;
        return std::optional<ItemStack>(s);
      },
      [](ItemStack s, const ObjectRef&, v3f) { return s; });
  reg.register_craft_item(item("pkg:late"));
  for (const char* name : {"pkg:early", "pkg:late"}) {
    const ItemDef* d = reg.item(name);
    EXPECT_EQ(d->origin_package, "pkg");
    ASSERT_TRUE(d->on_place) << name;
    d->on_place(ItemStack(), nullptr, PointedThing());
  }
  EXPECT_EQ(placed, 2);
  // The engine's own air block is left without the default handler.
  EXPECT_FALSE(reg.block("air")->on_place);
}

}  // namespace
}  // namespace engine
