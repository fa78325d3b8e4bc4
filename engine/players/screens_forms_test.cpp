// Forms: showing, the prefix, submissions only for the open form, stored forms of blocks.
#include <gtest/gtest.h>

#include "engine/players/players_test_support.h"

namespace engine::testing {
namespace {

constexpr const char* kForm =
    "size[8,4]field[1,1;4,1;name;Name;]checkbox[1,2;sure;Sure;false]"
    "textlist[5,1;2,2;pick;a,b,c;0;false]exitbutton[1,3;2,1;ok;OK]";

struct Submitted {
  std::string player, form;
  Fields fields;
};

struct FormWorld {
  TestWorld w{{players_package()}};
  std::vector<Submitted> seen;
  FormWorld() {
    w->hooks().form_submit.push_back([this](Player& p, const std::string& name, const Fields& f) {
      seen.push_back({p.name(), name, f});
    });
  }
};

TEST(Forms, OnlyTheOpenFormIsAccepted) {
  FormWorld f;
  Screens& screens = f.w->screens();
  Player& p = join(f.w, "ana");
  EXPECT_FALSE(screens.submit_form(p, "quest", {{"name", "x"}}));
  EXPECT_EQ(p.last_refusal(), "form \"quest\" is not open");
  EXPECT_TRUE(f.w.logged("ana submit_form refused: form \"quest\" is not open", LogLevel::Verbose));
  EXPECT_TRUE(f.seen.empty());

  ASSERT_TRUE(screens.show_form("ana", "quest", kForm));
  EXPECT_EQ(form_name_of(f.w.server(), "ana"), "quest");
  EXPECT_FALSE(screens.submit_form(p, "other", {{"name", "x"}}));
  EXPECT_TRUE(f.seen.empty());
  ASSERT_TRUE(
      screens.submit_form(p, "quest", {{"name", "Bo"}, {"sure", "true"}, {"pick", "select:3"}}));
  ASSERT_EQ(f.seen.size(), 1u);
  EXPECT_EQ(f.seen[0].form, "quest");
  EXPECT_EQ(f.seen[0].fields, (Fields{{"name", "Bo"}, {"sure", "true"}, {"pick", "select:3"}}));
  EXPECT_EQ(form_name_of(f.w.server(), "ana"), "quest") << "no quit: still open";
  // A form shown to an offline player is nothing.
  EXPECT_FALSE(screens.show_form("nobody", "quest", kForm));
}

// Fields that fail their element's rule, or name no submitting element, are dropped;
// the others go through.
TEST(Forms, BadFieldsAreDropped) {
  FormWorld f;
  Player& p = join(f.w, "ana");
  ASSERT_TRUE(f.w->screens().show_form("ana", "quest", kForm));
  ASSERT_TRUE(f.w->screens().submit_form(p, "quest",
                                         {{"name", "ok"},
                                          {"sure", "maybe"},
                                          {"pick", "select:4"},
                                          {"evil", "1"},
                                          {"key_enter", "true"}}));
  ASSERT_EQ(f.seen.size(), 1u);
  EXPECT_EQ(f.seen[0].fields, (Fields{{"name", "ok"}, {"key_enter", "true"}}));
  EXPECT_TRUE(f.w.logged("dropped fields evil, pick, sure", LogLevel::Warning));
}

// With quit the form is closed afterwards, unless a hook has shown another one.
TEST(Forms, QuitClosesTheFormItBelongsTo) {
  FormWorld f;
  Screens& screens = f.w->screens();
  Player& p = join(f.w, "ana");
  ASSERT_TRUE(screens.show_form("ana", "quest", kForm));
  ASSERT_TRUE(screens.submit_form(p, "quest", {{"ok", "OK"}, {"quit", "true"}}));
  EXPECT_EQ(screens.open_form("ana"), nullptr);
  EXPECT_FALSE(screens.submit_form(p, "quest", {{"ok", "OK"}}));

  f.w->hooks().form_submit.push_back([&](Player&, const std::string& name, const Fields&) {
    if (name == "quest") screens.show_form("ana", "next", "size[1,1]");
  });
  ASSERT_TRUE(screens.show_form("ana", "quest", kForm));
  ASSERT_TRUE(screens.submit_form(p, "quest", {{"quit", "true"}}));
  EXPECT_EQ(form_name_of(f.w.server(), "ana"), "next");
  EXPECT_TRUE(screens.close_form("ana", "next"));
  EXPECT_FALSE(screens.close_form("ana", "next"));
}

// The inventory form is always open under "": its fields are checked against it.
TEST(Forms, InventoryFormAndPrefix) {
  FormWorld f;
  Screens& screens = f.w->screens();
  Player& p = join(f.w, "ana");
  ASSERT_TRUE(screens.set_inventory_form(p, "size[8,9]button[0,0;2,1;craftguide;Guide]"));
  ASSERT_TRUE(screens.set_form_prefix(p, "label[0,0;hi]"));
  EXPECT_EQ(screens.inventory_form_shown(p),
            "size[8,9]label[0,0;hi]button[0,0;2,1;craftguide;Guide]");
  ASSERT_TRUE(screens.submit_form(p, "", {{"craftguide", "Guide"}, {"ok", "OK"}}));
  ASSERT_EQ(f.seen.size(), 1u);
  EXPECT_EQ(f.seen[0].fields, (Fields{{"craftguide", "Guide"}}));

  ASSERT_TRUE(screens.show_form("ana", "a", "size[2,2]label[1,1;x]"));
  EXPECT_EQ(form_text_of(f.w.server(), "ana"), "size[2,2]label[0,0;hi]label[1,1;x]");
  ASSERT_TRUE(screens.show_form("ana", "b", "size[2,2]noprefix[]"));
  EXPECT_EQ(form_text_of(f.w.server(), "ana"), "size[2,2]noprefix[]");
  // The inventory form stays submittable while another form is open.
  EXPECT_TRUE(screens.submit_form(p, "", {{"craftguide", "Guide"}}));
}

struct StoredFormWorld {
  std::vector<std::string> calls;
  TestWorld w{{players_package([this](Server& s) {
    for (const char* name : {"t:chest", "t:chest_open"}) {
      NodeDef chest = test_block(name);
      chest.on_form = [this, name](v3i pos, const std::string& form, const Fields& fields,
                                   const ObjectRef& sender) {
        std::string line = std::string(name) + " " + std::to_string(pos.x) + " \"" + form + "\" " +
                           sender->player_name();
        for (const auto& [k, v] : fields) line += " " + k + "=" + v;
        calls.push_back(line);
      };
      s.registry().register_block(chest);
    }
  })}};
  int global_hooks = 0;
  const v3i pos{2, 0, 0};
  StoredFormWorld() {
    load_origin(w);
    w->map().set_block(pos, Node{"t:chest", 0, 0});
    w->map().meta(pos)->set_string("formspec", "size[8,9]field[1,1;4,1;label;Label;]");
    w->hooks().form_submit.push_back(
        [this](Player&, const std::string&, const Fields&) { ++global_hooks; });
  }
};

// Submissions of a stored form go to its block only, while it holds the form and the
// player is within reach.
TEST(StoredForms, GoToTheirBlockWhileInReach) {
  StoredFormWorld f;
  Screens& screens = f.w->screens();
  Player& p = join_at(f.w, "ana", {0, 0.5, 0});
  EXPECT_FALSE(screens.open_stored_form(p, {3, 0, 0})) << "no stored form there";
  ASSERT_TRUE(screens.open_stored_form(p, f.pos));
  const OpenForm* open = screens.open_form("ana");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->block, f.pos);
  ASSERT_TRUE(screens.submit_form(p, "", {{"label", "ore"}, {"bad", "x"}}));
  EXPECT_EQ(f.calls, (std::vector<std::string>{"t:chest 2 \"\" ana label=ore"}));
  EXPECT_EQ(f.global_hooks, 0);

  // Swapped to another name that still holds the form: that block's handler.
  f.w->map().swap_block(f.pos, Node{"t:chest_open", 0, 0});
  ASSERT_TRUE(screens.submit_form(p, "", {{"label", "gold"}}));
  EXPECT_EQ(f.calls.back(), "t:chest_open 2 \"\" ana label=gold");

  // Reach: the bare hand's 4 (no range given) + 2 from the eye to the block's centre.
  p.set_pos({2, 0.5, -5.5});
  EXPECT_TRUE(screens.submit_form(p, "", {{"label", "near"}}));
  p.set_pos({2, 0.5, -6.5});
  EXPECT_FALSE(screens.submit_form(p, "", {{"label", "far"}}));
  EXPECT_EQ(p.last_refusal(), "the block is out of reach");
  // A wield with a longer range reaches farther.
  p.inventory().set_stack("main", 0, ItemStack("t:pick"));
  EXPECT_TRUE(screens.submit_form(p, "", {{"label", "pick"}}));
  EXPECT_EQ(f.calls.size(), 4u);

  // The block no longer holds a stored form: dropped, and the form is closed.
  f.w->map().meta(f.pos)->set_string("formspec", "");
  EXPECT_FALSE(screens.submit_form(p, "", {{"label", "gone"}}));
  EXPECT_EQ(p.last_refusal(), "the block holds no stored form");
  EXPECT_EQ(screens.open_form("ana"), nullptr);
  EXPECT_EQ(f.calls.size(), 4u);
  EXPECT_EQ(f.global_hooks, 0);
}

TEST(StoredForms, QuitClosesIt) {
  StoredFormWorld f;
  Player& p = join_at(f.w, "ana", {0, 0.5, 0});
  ASSERT_TRUE(f.w->screens().open_stored_form(p, f.pos));
  ASSERT_TRUE(f.w->screens().submit_form(p, "", {{"quit", "true"}}));
  EXPECT_EQ(f.w->screens().open_form("ana"), nullptr);
  EXPECT_EQ(f.calls, (std::vector<std::string>{"t:chest 2 \"\" ana quit=true"}));
}

TEST(Forms, LeavingClosesEverything) {
  FormWorld f;
  Player& p = join(f.w, "ana");
  ASSERT_TRUE(f.w->screens().show_form("ana", "quest", kForm));
  ASSERT_TRUE(f.w->screens().hud_new(p, HudElement{}));
  f.w->players().leave("ana");
  EXPECT_EQ(f.w->screens().open_form("ana"), nullptr);
  Player& again = join(f.w, "ana");
  EXPECT_EQ(f.w->screens().open_form("ana"), nullptr);
  EXPECT_TRUE(f.w->screens().hud_list(again).empty());
  EXPECT_EQ(f.w->screens().hud_new(again, HudElement{}), 1);
}

}  // namespace
}  // namespace engine::testing
