// HUD elements, display switches, hotbar, chat, sounds, particles and the sky.
#include "engine/players/screens.h"

#include <gtest/gtest.h>

#include "engine/players/players_test_support.h"

namespace engine::testing {
namespace {

// Chat lines, forms, sounds and HUD changes are numbered by one count in the order they
// were raised; a HUD field set to the value it has is no change.
TEST(Hud, ChangesAreRecordedInOneOrderWithChatFormsAndSounds) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  Player& ana = join(w, "ana");
  // Empties the logs after the join, since the checks below count HUD events exactly.
  screens.clear_records();
  std::vector<uint64_t> orders;
  screens.send_chat("ana", "hello");
  const int id = *screens.hud_new(ana, HudElement{});
  screens.play_sound({"t_ping"});
  // A new element's number is already 0, so the call succeeds but leaves no event.
  EXPECT_TRUE(screens.hud_set(ana, id, "number", 0));  // unchanged: not recorded
  screens.show_form("ana", "f", "size[1,1]");
  EXPECT_TRUE(screens.hud_set(ana, id, "number", 5));
  EXPECT_TRUE(screens.hud_delete(ana, id));
  // The numbers are gathered log by log, not by time: index 0 is chat, 1 sound, 2 form and 3 to 5
  // HUD. The calls ran chat, added, sound, form, changed, removed, so the values must rise along
  // 0, 3, 1, 2, 4, 5.
  for (const ChatLine& c : screens.chat_log().items()) orders.push_back(c.order);
  for (const SoundEvent& e : screens.sound_log().items()) orders.push_back(e.order);
  for (const FormEvent& e : screens.form_log().items()) orders.push_back(e.order);
  const auto& hud = screens.hud_log().items();
  // Three and not four, because the unchanged set left nothing; the test stops here otherwise, as
  // the entries are indexed below.
  ASSERT_EQ(hud.size(), 3u);
  for (const HudEvent& e : hud) orders.push_back(e.order);
  // chat, sound, form, then the three HUD events: added, changed, removed.
  EXPECT_LT(orders[0], orders[3]);
  EXPECT_LT(orders[3], orders[1]);
  EXPECT_LT(orders[1], orders[2]);
  EXPECT_LT(orders[2], orders[4]);
  EXPECT_LT(orders[4], orders[5]);
  EXPECT_EQ(hud[0].kind, HudEvent::Kind::Added);
  EXPECT_EQ(hud[1].kind, HudEvent::Kind::Changed);
  EXPECT_EQ(hud[1].field, "number");
  EXPECT_EQ(hud[1].element.number, 5);
  EXPECT_EQ(hud[2].kind, HudEvent::Kind::Removed);
  for (const HudEvent& e : hud) EXPECT_EQ(e.player, "ana");
  EXPECT_EQ(hud[0].id, id);
}

// Ids count separately for each player, so ana gets 1 and 2 while bob's first element is 1 as
// well.
TEST(Hud, ElementsPerPlayer) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  Player& ana = join(w, "ana");
  Player& bob = join(w, "bob");
  HudElement bar;
  bar.kind = "iconrow";
  bar.text = "heart.png";
  bar.number = 10;
  EXPECT_EQ(screens.hud_new(ana, bar), 1);
  EXPECT_EQ(screens.hud_new(ana, HudElement{}), 2);
  EXPECT_EQ(screens.hud_new(bob, HudElement{}), 1);
  HudElement bad;
  // Not one of the accepted kinds. The refusal uses up no id, which the last check of this test
  // depends on.
  bad.kind = "statbar";
  EXPECT_EQ(screens.hud_new(ana, bad), std::nullopt);

  EXPECT_TRUE(screens.hud_set(ana, 1, "number", 7));
  // Goes through the HudVec overload, whereas the other calls pass a single value.
  EXPECT_TRUE(screens.hud_set(ana, 1, "position", HudVec{0.5, 1}));
  EXPECT_TRUE(screens.hud_set(ana, 1, "text", Value("half.png")));
  EXPECT_TRUE(screens.hud_set(ana, 1, "z_index", -3));
  struct Bad {
    int id;
    const char* field;
    Value value;
  };
  // The rows cover a wrong type for a number and for a text, the kind that cannot be changed, an
  // unknown field, a plain number where a vector is needed, and an id that ana does not have.
  const Bad refused[] = {{1, "number", Value("seven")}, {1, "text", Value(3)},
                         {1, "kind", Value("text")},    {1, "colour", Value(1)},
                         {1, "offset", Value(2)},       {9, "number", Value(1)}};
  for (const Bad& b : refused)
    EXPECT_FALSE(screens.hud_set(ana, b.id, b.field, b.value)) << b.field;
  // Reading back after the refusals shows that they did not disturb the values set before them.
  std::optional<HudElement> read = screens.hud_read(ana, 1);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->kind, "iconrow");
  EXPECT_EQ(read->number, 7);
  EXPECT_EQ(read->text, "half.png");
  EXPECT_EQ(read->position, (HudVec{0.5, 1}));
  EXPECT_EQ(read->z_index, -3);

  EXPECT_TRUE(screens.hud_delete(ana, 2));
  // The first delete already erased the element, so there is nothing left to remove.
  EXPECT_FALSE(screens.hud_delete(ana, 2));
  auto list = screens.hud_list(ana);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].first, 1);
  // Ana's deletion does not touch bob's screen.
  EXPECT_EQ(screens.hud_list(bob).size(), 1u);
  // Ids are not reused while the player stays.
  EXPECT_EQ(screens.hud_new(ana, HudElement{}), 3);
}

TEST(Hud, DisplaySwitchesAndHotbar) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  Player& p = join(w, "ana");
  // A copy, so clearing health_bar in it has no effect until it is handed back through
  // set_display_switches.
  DisplaySwitches d = screens.display_switches(p);
  EXPECT_TRUE(d.hotbar && d.health_bar && d.crosshair && d.wielded_item && d.breath_bar);
  EXPECT_FALSE(d.minimap || d.radar);
  d.health_bar = false;
  EXPECT_TRUE(screens.set_display_switches(p, d));
  EXPECT_FALSE(screens.display_switches(p).health_bar);

  // Wields a slot that the smaller hotbar below will not have, so that shrinking must move it.
  ASSERT_TRUE(w->players().select_slot(p, 7));
  // 0 and 33 lie just outside the accepted range of 1 to 32.
  for (int bad : {0, 33, -1}) EXPECT_FALSE(screens.set_hotbar_size(p, bad)) << bad;
  EXPECT_TRUE(screens.set_hotbar_size(p, 4));
  EXPECT_EQ(p.hotbar_size(), 4);
  EXPECT_EQ(p.wield_index(), 3) << "the wield moves into the smaller hotbar";
  // With a size of 4 the slots are 0 to 3, so slot 4 is the first one refused.
  EXPECT_FALSE(w->players().select_slot(p, 4));
  EXPECT_TRUE(screens.set_hotbar_size(p, 32));
  // Slot 31 is the last one of the largest hotbar.
  EXPECT_TRUE(w->players().select_slot(p, 31));
  EXPECT_TRUE(screens.set_hotbar_background(p, "bar.png"));
  EXPECT_TRUE(screens.set_hotbar_selection(p, "sel.png"));
  EXPECT_EQ(screens.hotbar_background(p), "bar.png");
  EXPECT_EQ(screens.hotbar_selection(p), "sel.png");
}

TEST(Chat, LinesAreRecordedPerReceiver) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  join(w, "ana");
  join(w, "bob");
  EXPECT_TRUE(screens.send_chat("ana", "just you"));
  // Nobody called cid has joined, so there is no receiver for the line.
  EXPECT_FALSE(screens.send_chat("cid", "nobody"));
  screens.broadcast_chat("everyone");
  // Replies of chat commands reach the caller.
  w->commands().dispatch("bob", "/nosuch");
  // Ana's list lacks the reply to bob's command, and the order within each list is the order of
  // sending.
  EXPECT_EQ(chat_of(w.server(), "ana"), (std::vector<std::string>{"just you", "everyone"}));
  EXPECT_EQ(chat_of(w.server(), "bob"),
            (std::vector<std::string>{"everyone", "Unknown command: /nosuch"}));
}

// The three players stand on one line at x = 0, 10 and 40, so each sound's distance and receiver
// decide who hears it.
TEST(Sounds, HandlesHearersAndLoops) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  Player& ana = join_at(w, "ana", {0, 0, 0});
  join_at(w, "bob", {40, 0, 0});
  join_at(w, "cid", {10, 0, 0});
  EXPECT_EQ(screens.play_sound({""}), std::nullopt);
  SoundParams near;
  // The distance stays at its default of 32: ana at 0 hears the sound, bob at 40 is too far away,
  // and cid at 10 is in range but excepted.
  near.pos = v3f{0, 0, 0};
  near.except = {"cid"};
  std::optional<int> a = screens.play_sound({"t_pop", 0.5, 1.2}, near);
  SoundParams to_bob;
  // Naming a receiver limits the sound to bob, wherever he stands.
  to_bob.to = "bob";
  to_bob.loop = true;
  std::optional<int> b = screens.play_sound({"t_hum"}, to_bob);
  SoundParams on_ana;
  on_ana.object = ana.shared_from_this();
  on_ana.loop = true;
  // Measured from ana, who hears the sound herself: cid at 10 is within 15 and bob at 40 is not.
  on_ana.distance = 15;
  std::optional<int> c = screens.play_sound({"t_buzz"}, on_ana);
  // With neither position nor receiver, all three players hear it.
  std::optional<int> d = screens.play_sound({"t_all"});
  ASSERT_TRUE(a && b && c && d);
  EXPECT_LT(*a, *b);
  EXPECT_LT(*b, *c);
  EXPECT_EQ(sounds_heard_by(w.server(), "ana"),
            (std::vector<std::string>{"t_pop", "t_buzz", "t_all"}));
  EXPECT_EQ(sounds_heard_by(w.server(), "bob"), (std::vector<std::string>{"t_hum", "t_all"}));
  EXPECT_EQ(sounds_heard_by(w.server(), "cid"), (std::vector<std::string>{"t_buzz", "t_all"}));
  const SoundEvent& first = screens.sound_log().items().front();
  EXPECT_EQ(first.spec, (SoundSpec{"t_pop", 0.5, 1.2}));
  EXPECT_EQ(first.distance, 32);
  // Index 2 is t_buzz, the third sound played; the refused empty name took no place in the log.
  EXPECT_EQ(screens.sound_log().items()[2].object, ana.id());

  // Only loops stay active; stopping one is recorded.
  ASSERT_EQ(screens.active_sounds().size(), 2u);
  // Stops the loop sent to bob, which leaves the one on ana's object for the check after her
  // departure.
  EXPECT_TRUE(screens.stop_sound(*b));
  EXPECT_EQ(screens.sound_log().items().back().kind, SoundEvent::Kind::Stop);
  EXPECT_EQ(screens.sound_log().items().back().handle, *b);
  // 999 is above every handle issued so far, so it is refused.
  EXPECT_FALSE(screens.stop_sound(999));
  ASSERT_EQ(screens.active_sounds().size(), 1u);
  // The loop on ana's object stops when she leaves.
  w->players().leave("ana");
  EXPECT_TRUE(screens.active_sounds().empty());
}

// Covers a loop tied to its player by `to` alone, with no object involved.
TEST(Sounds, LoopsOfALeavingReceiverStop) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  join(w, "ana");
  SoundParams to_ana;
  to_ana.to = "ana";
  to_ana.loop = true;
  ASSERT_TRUE(screens.play_sound({"t_hum"}, to_ana));
  SoundParams to_nobody = to_ana;
  to_nobody.to = "nobody";
  // Playing to an absent player still returns a handle and is recorded, but the loop is not kept,
  // so one active sound remains and not two.
  ASSERT_TRUE(screens.play_sound({"t_hum"}, to_nobody));
  EXPECT_EQ(screens.active_sounds().size(), 1u);
  w->players().leave("ana");
  EXPECT_TRUE(screens.active_sounds().empty());
}

// A spawner leaves the active list either when its time runs out or when it is deleted by id.
TEST(Particles, RecordedAndSpawnersEnd) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  ParticleDef one;
  one.texture = "spark.png";
  screens.add_particle(one);
  ASSERT_EQ(screens.particle_log().size(), 1u);
  EXPECT_EQ(screens.particle_log().items()[0].def.texture, "spark.png");
  ParticleSpawnerDef brief;
  // Runs out during the steps below, whereas a time of 0 sets no end.
  brief.time = 0.2;
  ParticleSpawnerDef forever;
  forever.time = 0;
  int a = screens.add_particle_spawner(brief);
  int b = screens.add_particle_spawner(forever);
  // Ids come from one counter, so two spawners added in a row get neighbouring ids.
  EXPECT_EQ(b, a + 1);
  w.step(5);
  ASSERT_EQ(screens.active_spawners().size(), 1u);
  EXPECT_EQ(screens.active_spawners()[0].id, b);
  EXPECT_TRUE(screens.delete_particle_spawner(b));
  // A failed delete adds nothing to the log, so its last record is still the deletion of b.
  EXPECT_FALSE(screens.delete_particle_spawner(b));
  EXPECT_TRUE(screens.spawner_log().items().back().deleted);
}

TEST(Sky, DefaultsAndChanges) {
  TestWorld w({players_package()});
  Screens& screens = w->screens();
  Player& p = join(w, "ana");
  // A player who has just joined has the defaults of SkyParams and CloudParams and no daylight
  // override.
  EXPECT_EQ(screens.get_sky(p), SkyParams{});
  EXPECT_EQ(screens.get_sky(p).base_color, "#FFFFFF");
  CloudParams clouds = screens.get_clouds(p);
  EXPECT_EQ(clouds.color, "#FFF0F0E5");
  EXPECT_EQ(clouds.density, 0.5);
  EXPECT_EQ(clouds.height, 100);
  EXPECT_EQ(clouds.thickness, 8);
  EXPECT_EQ(clouds.speed_z, -2);
  EXPECT_EQ(screens.daylight_override(p), std::nullopt);

  // A valid sky that differs from the defaults, so that the later check can tell an untouched sky
  // from a reset one.
  SkyParams sky{"skybox", "#102030", {"1", "2", "3", "4", "5", "6"}, false};
  EXPECT_TRUE(screens.set_sky(p, sky));
  EXPECT_EQ(screens.get_sky(p), sky);
  SkyParams starry;
  // The colour keeps its valid default, so only the type can cause the refusal.
  starry.type = "starry";
  EXPECT_FALSE(screens.set_sky(p, starry));
  SkyParams odd_colour;
  odd_colour.type = "plain";
  // Here the type is valid and the colour is the one thing wrong.
  odd_colour.base_color = "blue-ish";
  EXPECT_FALSE(screens.set_sky(p, odd_colour));
  // Neither refused call replaced any part of the skybox set earlier.
  EXPECT_EQ(screens.get_sky(p), sky);
  // Out of range but accepted: the ratio is clamped to 1.
  EXPECT_TRUE(screens.set_daylight_override(p, 1.5));
  EXPECT_EQ(screens.daylight_override(p), 1.0);
  EXPECT_FALSE(screens.set_daylight_override(p, NAN));
  // Clearing counts as a successful change, unlike NaN, which is refused.
  EXPECT_TRUE(screens.set_daylight_override(p, std::nullopt));
  EXPECT_EQ(screens.daylight_override(p), std::nullopt);
}

}  // namespace
}  // namespace engine::testing
