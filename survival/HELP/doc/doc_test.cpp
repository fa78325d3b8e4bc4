/*
 * Checks the help registry and the per-player records by calling Doc directly, without opening a
 * help window. The fixture builds a world, puts the wall clock under the test's control and
 * registers two categories. Tests then join players, mark entries as viewed or revealed, and read
 * the outcome back from counts, stored sets, the log, chat lines and sounds heard. A player has a
 * record only after joining, so the order of join and mark matters.
 */
#include "survival/HELP/doc/doc.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

// Definitions for the registry (a name, and whether it hides).
Doc::CategoryDef cat(std::string name, bool hide_entries = false) {
  Doc::CategoryDef d;
  d.name = std::move(name);
  d.hide_entries_by_default = hide_entries;
  return d;
}
// Leaving `hidden` unset hands the choice to the category. In the fixture "pick" is given no flag
// and ends up hidden because "tools" hides by default, while "shown" passes false and stays
// visible.
Doc::EntryDef entry(std::string name, std::optional<bool> hidden = std::nullopt) {
  Doc::EntryDef d;
  d.name = std::move(name);
  d.hidden = hidden;
  return d;
}

using Ids = Doc::EntryIds;

// A world with the help core and two small categories: "nodes" with a visible entry
// ("plain"), two hidden ones and a nameless one; "tools" hiding its entries by default,
// with one entry that shows itself all the same.
class HelpRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    // The lambda reads `now` through the fixture whenever the clock is asked, so a test moves time
    // on by adding to `now`.
    w.server().clock().set_wall_clock([this] { return now; });
    ASSERT_TRUE(doc().add_category("nodes", cat("Blocks")));
    ASSERT_TRUE(doc().add_category("tools", cat("Tools", true)));
    doc().add_entry("nodes", "plain", entry("Plain"));
    doc().add_entry("nodes", "secret1", entry("Secret 1", true));
    doc().add_entry("nodes", "secret2", entry("Secret 2", true));
    doc().add_entry("tools", "pick", entry("Pick"));
    doc().add_entry("tools", "shown", entry("Shown", false));
  }
  Doc& doc() { return *w.game().doc; }
  engine::Screens& screens() { return w.server().screens(); }
  // Counts over everything the player has heard so far, so callers compare running totals and not
  // the sounds of the last call. The gain of each matching sound is checked on the way.
  int reveal_sounds(const std::string& name) {
    int n = 0;
    for (const engine::SoundEvent& e : screens().sounds_heard(name))
      if (e.spec.name == "doc_reveal") {
        EXPECT_DOUBLE_EQ(e.spec.gain, 0.2);
        ++n;
      }
    return n;
  }

  testing::SurvivalWorld w{testing::up_to("doc")};
  int64_t now = 1000;
};

TEST_F(HelpRegistry, RegistrationsRefusedOrWarned) {
  EXPECT_FALSE(doc().add_category("nodes", cat("Other")));
  EXPECT_FALSE(doc().add_category("", cat("No id")));
  // The refused duplicate must not overwrite the first definition, and neither refusal may add to
  // the count.
  EXPECT_EQ(doc().get_category_definition("nodes")->name, "Blocks");
  EXPECT_EQ(doc().get_category_count(), 2);

  // An unknown category is refused silently. Comparing the length of the log catches a message of
  // any wording.
  const size_t lines = w.world().log_lines().size();
  EXPECT_FALSE(doc().add_entry("missing", "x", entry("X")));
  EXPECT_EQ(w.world().log_lines().size(), lines);

  // An empty name earns a warning but no refusal: the entry exists afterwards and brings "nodes"
  // from 3 entries to 4.
  EXPECT_TRUE(doc().add_entry("nodes", "nameless", entry("")));
  EXPECT_TRUE(w.world().logged("[doc] Nameless entry added. Entry ID: nameless",
                               engine::LogLevel::Warning));
  EXPECT_TRUE(doc().entry_exists("nodes", "nameless"));
  EXPECT_EQ(doc().get_entry_count("nodes"), 4);
  // Hidden by its own flag or its category's default, not when it says false.
  EXPECT_EQ(doc().category("nodes")->hidden_count, 2);
  EXPECT_EQ(doc().category("tools")->hidden_count, 1);
  // The stored definition holds the resolved flag: "pick" was registered without one and reads
  // back as true.
  EXPECT_EQ(doc().get_entry_definition("tools", "pick")->hidden, true);
  EXPECT_EQ(doc().get_entry_definition("tools", "shown")->hidden, false);
}

TEST_F(HelpRegistry, AliasResolution) {
  // The target's ids come first, the alias's ids second. A real entry wins over an alias with the
  // same ids, so "nodes plain" still resolves to itself and not to "pick".
  doc().add_entry_alias("tools", "pick", "nodes", "plain");     // a real entry of those ids
  doc().add_entry_alias("nodes", "plain", "nodes", "first");    // an alias ...
  // Resolution follows one alias only. "second" leads to "first", which is an alias and no real
  // entry, so it resolves to nothing.
  doc().add_entry_alias("nodes", "first", "nodes", "second");   // ... and one to it
  doc().add_entry_alias("nodes", "gone", "nodes", "dangling");  // a missing target
  doc().add_entry_alias("nowhere", "x", "nodes", "lost");       // an unregistered category
  // Targets are looked up when resolving, not when the alias is added, so "early" works once
  // "late" is registered. Its own category "other" needs no registration.
  doc().add_entry_alias("nodes", "late", "other", "early");     // before its target
  doc().add_entry("nodes", "late", entry("Late"));
  struct Case {
    const char* category;
    const char* entry;
    std::optional<Ids> expected;
  };
  const Case cases[] = {
      {"nodes", "plain", Ids{"nodes", "plain"}}, {"nodes", "first", Ids{"nodes", "plain"}},
      {"nodes", "second", std::nullopt},         {"nodes", "dangling", std::nullopt},
      {"nodes", "lost", std::nullopt},           {"other", "early", Ids{"nodes", "late"}},
      {"nodes", "unknown", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.category) + " " + c.entry);
    EXPECT_EQ(doc().resolve(c.category, c.entry), c.expected);
    EXPECT_EQ(doc().entry_exists(c.category, c.entry), c.expected.has_value());
  }
  EXPECT_EQ(doc().get_entry_definition("other", "early")->name, "Late");

  // Views and reveals through an alias record the target's ids.
  w.join("ana");
  doc().add_entry_alias("nodes", "secret1", "nodes", "secret_alias");
  doc().add_entry_alias("nodes", "secret2", "elsewhere", "viewed_alias");
  doc().mark_entry_as_revealed("ana", "nodes", "secret_alias");
  doc().mark_entry_as_viewed("ana", "elsewhere", "viewed_alias");
  const Doc::StoredData& data = doc().player("ana")->stored_data;
  // "secret2" was only viewed, yet it is in the revealed set too, because viewing a hidden entry
  // also reveals it.
  EXPECT_EQ(data.revealed.at("nodes"), (std::set<std::string>{"secret1", "secret2"}));
  EXPECT_EQ(data.viewed.at("nodes"), (std::set<std::string>{"secret2"}));
  EXPECT_FALSE(data.viewed.count("elsewhere"));
  EXPECT_TRUE(doc().entry_viewed("ana", "nodes", "secret2"));
  EXPECT_TRUE(doc().entry_revealed("ana", "nodes", "secret1"));
}

TEST_F(HelpRegistry, RevealNoticePlaysOnceASecondForPlayersWhoAskedForIt) {
  doc().add_entry("nodes", "secret3", entry("Secret 3", true));
  doc().add_entry("nodes", "secret4", entry("Secret 4", true));
  w.join("ana");
  w.join("bob");
  doc().set_notify_on_reveal("ana", true);

  // All three reveals fall in the same second, at `now` = 1000. The first one plays the sound and
  // the other two are muted, including the one caused by viewing "secret2".
  doc().mark_entry_as_revealed("ana", "nodes", "secret1");
  doc().mark_entry_as_viewed("ana", "nodes", "secret2");
  doc().mark_entry_as_revealed("ana", "tools", "pick");
  EXPECT_EQ(reveal_sounds("ana"), 1);
  // A visible entry is never put into the set and gives no notice, also a second later.
  now += 1;
  doc().mark_entry_as_revealed("ana", "nodes", "plain");
  EXPECT_FALSE(doc().player("ana")->stored_data.revealed.at("nodes").count("plain"));
  EXPECT_EQ(reveal_sounds("ana"), 1);
  // Still the same second as the attempt on "plain", so this also shows that a reveal without
  // effect does not use up the second's sound.
  doc().mark_entry_as_revealed("ana", "nodes", "secret3");
  EXPECT_EQ(reveal_sounds("ana"), 2);
  // "nodes" has 5 entries here: the visible one and three revealed secrets make 4, and "secret4"
  // is the one left hidden.
  EXPECT_EQ(doc().get_revealed_count("ana", "nodes"), 4);
  EXPECT_EQ(doc().get_hidden_count("ana", "nodes"), 1);

  // Without the setting: revealed all the same, but silently.
  doc().mark_entry_as_revealed("bob", "nodes", "secret4");
  EXPECT_TRUE(doc().entry_revealed("bob", "nodes", "secret4"));
  EXPECT_FALSE(doc().entry_revealed("bob", "nodes", "secret1"));
  EXPECT_EQ(reveal_sounds("bob"), 0);
  EXPECT_EQ(reveal_sounds("ana"), 2);
}

TEST_F(HelpRegistry, RevealAllTellsThePlayerOnce) {
  w.join("ana");
  w.join("bob");
  doc().mark_all_entries_as_revealed("ana");
  doc().mark_all_entries_as_revealed("ana");
  EXPECT_EQ(screens().chat_lines("ana"),
            (std::vector<std::string>{"All help entries revealed!",
                                      "All help entries are already revealed."}));
  EXPECT_EQ(reveal_sounds("ana"), 1);  // whatever the setting says
  for (const char* cid : {"nodes", "tools"}) {
    EXPECT_EQ(doc().get_hidden_count("ana", cid), 0) << cid;
    EXPECT_EQ(doc().get_revealed_count("ana", cid), doc().get_entry_count(cid)) << cid;
  }

  // A player who sees everything already, but was never fully marked, is told once too.
  testing::SurvivalWorld open_world{testing::up_to("doc")};
  ASSERT_TRUE(open_world.ok());
  Doc& open = *open_world.game().doc;
  open.add_category("basics", cat("Basics"));
  open.add_entry("basics", "intro", entry("Intro"));
  open_world.join("cleo");
  // A visible entry counts as revealed before anything is marked. The first call below must still
  // announce the reveal, so its message can't depend on hidden entries being left.
  EXPECT_TRUE(open.entry_revealed("cleo", "basics", "intro"));
  open.mark_all_entries_as_revealed("cleo");
  open.mark_all_entries_as_revealed("cleo");
  EXPECT_EQ(open_world.server().screens().chat_lines("cleo"),
            (std::vector<std::string>{"All help entries revealed!",
                                      "All help entries are already revealed."}));
}

TEST_F(HelpRegistry, CategoryOrder) {
  // The default order may name categories that are not registered. Positions count from 1 over the
  // whole list, which puts "tools" third, and "extra", which the list doesn't name, goes behind
  // the five as number 6.
  EXPECT_EQ(doc().category_order(),
            (std::vector<std::string>{"basics", "nodes", "tools", "craftitems", "advanced"}));
  EXPECT_EQ(doc().category("tools")->order_position, 3);
  doc().add_category("extra", cat("Extra"));
  EXPECT_EQ(doc().category("extra")->order_position, 6);

  // The first call replaces the default order without a warning. Registered categories it leaves
  // out are appended, while unregistered ids of the old order, such as "basics", drop out.
  doc().set_category_order({"tools", "later"});
  EXPECT_FALSE(w.world().logged("set_category_order"));
  EXPECT_EQ(doc().category("tools")->order_position, 1);
  EXPECT_EQ(doc().category_order().size(), 4u);  // the two given, then "extra" and "nodes"
  // An id named in the order before its registration keeps its place, so "later" comes second and
  // not last.
  doc().add_category("later", cat("Later"));
  EXPECT_EQ(doc().category("later")->order_position, 2);

  // A repeated call is warned about but still takes effect.
  doc().set_category_order({"nodes"});
  EXPECT_TRUE(w.world().logged("[doc] doc.set_category_order was called again!",
                               engine::LogLevel::Warning));
  EXPECT_EQ(doc().category_order().front(), "nodes");
  EXPECT_EQ(doc().category("nodes")->order_position, 1);
}

TEST_F(HelpRegistry, PlayersWithoutARecordGetNothing) {
  EXPECT_EQ(Doc::VERSION.STRING, "1.0.1");
  EXPECT_FALSE(doc().get_viewed_count("nobody", "nodes"));
  EXPECT_FALSE(doc().get_revealed_count("nobody", "nodes"));
  EXPECT_FALSE(doc().get_hidden_count("nobody", "nodes"));
  EXPECT_FALSE(doc().get_selection("nobody"));
  doc().mark_entry_as_viewed("nobody", "nodes", "plain");  // does nothing
  // Marking must not create a record for a player who never joined.
  EXPECT_FALSE(doc().player("nobody"));

  // A joined player starts with nothing viewed and the visible entries revealed.
  w.join("ana");
  EXPECT_EQ(doc().get_viewed_count("ana", "nodes"), 0);
  // Hidden and revealed add up to the category's entries: 2 and 1 for the three in "nodes".
  EXPECT_EQ(doc().get_hidden_count("ana", "nodes"), 2);
  EXPECT_EQ(doc().get_revealed_count("ana", "nodes"), 1);
  EXPECT_EQ(doc().get_revealed_count("ana", "tools"), 1);
  EXPECT_FALSE(doc().get_selection("ana"));
}

}  // namespace
}  // namespace survival
