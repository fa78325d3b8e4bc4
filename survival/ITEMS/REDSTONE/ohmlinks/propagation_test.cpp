/*
 * Runs small signal circuits in a test world and checks which actions they queue, at what
 * priority, and which blocks result. The Circuit fixture registers its own blocks; a test lays
 * them out around kBase and switches a source, which only queues work. The next step runs the
 * search, which swaps wires at once and queues notices for lamps, so a lamp changes one step
 * later. Tests read the pending queue for what is about to happen, and the map and the events
 * trace for what did. The cooling test uses a separate world without the test blocks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/server/server.h"
#include "engine/testing/fixtures.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

using engine::Node;
using engine::v3i;
using engine::Value;
using ohmlinks::make_rule;

const v3i kBase{4, 24, 8};
const v3i kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// Test circuit blocks registered through the core: a lever and a plate-like source, a
// torch-like source that powers the block above strongly, a lamp, a wire and a block that
// is neither a signal block nor opaque.
class Circuit : public ::testing::Test {
 protected:
  void SetUp() override { open(); }

  // Returns void because ASSERT_TRUE needs that. A failed start leaves the function here, and
  // since it is a fatal failure inside SetUp, gtest skips the test body instead of running it on a
  // broken world.
  void open(std::map<std::string, std::string> settings = {}) {
    testing::SurvivalWorldOptions options = testing::up_to("vkr_autogroup");
    options.insert_before = "vkr_autogroup";
    options.settings = std::move(settings);
    options.game_packages.push_back({"test_circuit", [this](Game& g) { register_blocks(g); }});
    w = std::make_unique<testing::SurvivalWorld>(options);
    ASSERT_TRUE(w->ok()) << w->server().start_error();
    // The box runs from (-12,8,-8) to (20,40,24). The section-loading test releases the same box
    // by the same corners before it unloads a section, so change both together.
    w->world().activate_area(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
  }

  void register_blocks(Game& g) {
    Ohmlink& o = *g.ohmlink;
    // Builds the off and on halves of a source. Both get the same rules and differ only in the
    // receptor's state string, so a source that was just turned off still knows which neighbours
    // to notify.
    auto source = [&](const char* name, Value rules) {
      engine::NodeDef d = engine::testing::test_block(name, {{"handy", 1}});
      d.carries_light = true;
      d.blocks_movement = false;
      // The rules are captured by value, so each returned variant owns its copy and does not
      // depend on the parameter of a finished source() call.
      auto part = [rules](const char* state) {
        auto apply = [rules, state](engine::NodeDef& def) {
          ohmlinks::SignalDef s;
          s.receptor = ohmlinks::Receptor{state, {rules, {}}};
          ohmlinks::kOhmlinks.set(def, s);
        };
        return ohmlinks::NodeVariant{.apply = std::move(apply), .drop = {}};
      };
      // The leading colon is not part of the final name, and each variant adds a suffix:
      // ":test:lever" is used below as test:lever_off and test:lever_on.
      o.register_node(name, d, part("off"), part("on"));
    };
    source(":test:lever", o.rules.alldirs);
    source(":test:plate", o.rules.pplate);
    // Only the upward rule has the spread flag. There is no downward rule, so the block under the
    // torch gets no link from it.
    Value torch = Value::list({make_rule(0, 1, 0, true), make_rule(1, 0, 0), make_rule(-1, 0, 0),
                               make_rule(0, 0, 1), make_rule(0, 0, -1)});
    source(":test:torch", torch);

    engine::NodeDef lamp = engine::testing::test_block(":test:lamp", {{"handy", 1}});
    auto lamp_part = [this, &o](bool lit) {
      auto apply = [this, &o, lit](engine::NodeDef& def) {
        ohmlinks::Effector e;
        e.rules = {o.rules.alldirs, {}};
        // Logs first, then swaps, keeping the light and state of the block it was handed. An entry
        // in events therefore means that the action really ran, not just that it was queued.
        auto swap_to = [this](const char* name, const char* what) {
          return [this, name, what](v3i pos, const Node& block, const Value&) {
            events.push_back(std::string(what) + " " + engine::text_of(pos));
            w->server().map().swap_block(pos, Node{name, block.light, block.state});
          };
        };
        // Each half has only the action that leads to the other half. A lit lamp has no action_on,
        // so a repeated activate adds no second "on" event.
        if (lit)
          e.action_off = swap_to("test:lamp_off", "off");
        else
          e.action_on = swap_to("test:lamp_on", "on");
        ohmlinks::SignalDef s;
        s.effector = e;
        ohmlinks::kOhmlinks.set(def, s);
      };
      return ohmlinks::NodeVariant{.apply = std::move(apply), .drop = {}};
    };
    o.register_node(":test:lamp", lamp, lamp_part(false), lamp_part(true));

    engine::NodeDef wire = engine::testing::test_block(":test:wire", {{"handy", 1}});
    wire.carries_light = true;
    wire.blocks_movement = false;
    auto wire_part = [&o](bool on) {
      auto apply = [&o, on](engine::NodeDef& def) {
        ohmlinks::SignalDef s;
        // Both halves name both states, so a search can turn a wire either way from whichever half
        // it finds.
        s.conductor = ohmlinks::Conductor{.state = on ? "on" : "off",
                                          .rules = {o.rules.alldirs, {}},
                                          .onstate = "test:wire_on",
                                          .offstate = "test:wire_off",
                                          .states = {}};
        ohmlinks::kOhmlinks.set(def, s);
      };
      return ohmlinks::NodeVariant{.apply = std::move(apply), .drop = {}};
    };
    o.register_node(":test:wire", wire, wire_part(false), wire_part(true));

    engine::NodeDef glass = engine::testing::test_block(":test:glass", {{"handy", 1}});
    glass.carries_light = true;
    glass.sunlight_passes = true;
    // Registered without any SignalDef, so digging it shows what the dig path queues for a block
    // that takes no part in signals.
    g.server().registry().register_block(glass);

    o.register_autoconnect_hook("test", [this](v3i pos, const Node& block) {
      events.push_back("hook " + block.name + " " + engine::text_of(pos));
    });
  }

  engine::Server& s() { return w->server(); }
  Ohmlink& o() { return *w->game().ohmlink; }
  // Writes to the map directly rather than through the placement path of place(). Tests use it to
  // set up circuits that are already on without switching anything.
  void set(v3i p, const char* name, uint8_t state = 0) { s().map().set_block(p, {name, 0, state}); }
  std::string at(v3i p) { return s().map().get_block(p).name; }
  // Lets a little over four seconds of world time pass. Tests that count single steps do this
  // first, so that the steps they count come after this stretch.
  void resume() { w->step_seconds(4.05); }
  void step() { w->world().step(1); }
  // A source switches itself, then reports it.
  void flip(v3i p) {
    // The block is read again after flipstate because the rules must come from the half that now
    // stands there, not from the one before the switch.
    std::string now = o().flipstate(p, s().map().get_block(p));
    Node b = s().map().get_block(p);
    if (now == "on")
      o().receptor_on(p, o().receptor_get_rules(b));
    else
      o().receptor_off(p, o().receptor_get_rules(b));
  }
  // Places a block as a player's placement does (place hooks and all), on the block below.
  void place(v3i p, const char* name) {
    // The placement points at the top of the block below, so there must be one. Stone is put in
    // only where there is air, which keeps an existing block such as the torch in place.
    if (s().map().get_block(p - kY).name == "air") set(p - kY, "vkr_core:stone");
    s().interact().place_block_item(engine::ItemStack(name), nullptr,
                                    engine::PointedThing::node(p - kY, p));
  }
  // The pending actions at a position, as "func[:newstate]@priority".
  std::vector<std::string> pending_at(v3i p) {
    std::vector<std::string> out;
    for (const ohmlinks::PendingAction& a : o().queue.actions()) {
      if (a.pos != p) continue;
      std::string what = a.func;
      // For a "change" action the third parameter holds the new state, giving entries such as
      // "change:on@1". Entries keep queue order, so tests that compare the whole list also check
      // the order.
      if (a.func == "change") what += ":" + a.params[2].as_string();
      out.push_back(what + "@" + engine::fmt_plain(a.priority));
    }
    return out;
  }
  size_t count(const std::vector<std::string>& list, const std::string& what) {
    return static_cast<size_t>(std::count(list.begin(), list.end(), what));
  }

  std::unique_ptr<testing::SurvivalWorld> w;
  // Trace shared by the lamp actions and the autoconnect hook, in the order they ran.
  std::vector<std::string> events;
};

TEST_F(Circuit, ASwitchedSourcePowersItsLampOneHopPerStep) {
  const v3i lever = kBase, lamp = kBase + kX;
  set(lever, "test:lever_off");
  set(lamp, "test:lamp_off");
  resume();
  flip(lever);
  step();  // the turn-on search runs and queues the lamp's notices
  // The lamp is the first entry the search takes, so its priority is 1/1. The state change comes
  // before the action, and the lamp itself is still unlit at this point.
  EXPECT_EQ(pending_at(lamp), (std::vector<std::string>{"change:on@1", "activate@1"}));
  EXPECT_EQ(at(lamp), "test:lamp_off");
  step();
  EXPECT_EQ(at(lamp), "test:lamp_on");
  EXPECT_EQ(events, (std::vector<std::string>{"on " + engine::text_of(lamp)}));
}

TEST_F(Circuit, DepthCountsTheFrontierEntriesTaken) {
  // The wire is entry 1; its lamps follow in rule order +x, +y, -y, +z.
  const v3i lever = kBase, wire = kBase + kX;
  set(lever, "test:lever_off");
  set(wire, "test:wire_off");
  const v3i lamps[] = {wire + kX, wire + kY, wire - kY, wire + kZ};
  for (v3i l : lamps) set(l, "test:lamp_off");
  resume();
  flip(lever);
  step();
  EXPECT_EQ(at(wire), "test:wire_on");
  // Priority is 1 divided by the entry's number. The wire is entry 1, so the lamps are entries 2
  // to 5: 1/2, 1/3, 1/4, 1/5. All four are one hop from the wire, so plain distance would give
  // them equal values and fail here.
  const char* priorities[] = {"0.5", "0.33333333333333", "0.25", "0.2"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(count(pending_at(lamps[i]), std::string("activate@") + priorities[i]), 1u) << i;
}

TEST_F(Circuit, ATurnOffGivesUpAtAnotherLiveSource) {
  // lever - wire - wire - wire - lever, a lamp beside the middle wire; all on.
  const v3i l1 = kBase, l2 = kBase + v3i{4, 0, 0}, lamp = kBase + v3i{2, 0, 1};
  set(l1, "test:lever_on");
  set(l2, "test:lever_on");
  for (int i = 1; i <= 3; ++i) set(kBase + v3i{i, 0, 0}, "test:wire_on");
  set(lamp, "test:lamp_on");
  resume();
  flip(l1);
  step();
  // The search from l1 reaches l2, which is still on, so no wire may change, not even those passed
  // before l2 was found.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(at(kBase + v3i{i, 0, 0}), "test:wire_on") << i;
  EXPECT_EQ(count(pending_at(lamp), "deactivate@1"), 0u);
  step();
  EXPECT_EQ(at(lamp), "test:lamp_on");

  // With l1 already off, no live source is left on the line, so this time the whole turn-off goes
  // through.
  flip(l2);
  step();
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(at(kBase + v3i{i, 0, 0}), "test:wire_off") << i;
  std::vector<std::string> notices = pending_at(lamp);
  // Matches on the prefix because only the number of notices matters here, not the priority at
  // which the lamp was reached.
  EXPECT_EQ(std::count_if(notices.begin(), notices.end(),
                          [](const std::string& n) { return n.rfind("deactivate@", 0) == 0; }),
            1);
  step();
  EXPECT_EQ(at(lamp), "test:lamp_off");
}

TEST_F(Circuit, ALampOfTwoSourcesHearsOneGoButStaysOn) {
  const v3i l1 = kBase, lamp = kBase + kX, l2 = kBase + v3i{2, 0, 0};
  set(l1, "test:lever_on");
  set(l2, "test:lever_on");
  set(lamp, "test:lamp_on");
  resume();
  flip(l1);
  step();
  // The lamp is told that one link went off, but no deactivate follows because l2 still powers it.
  EXPECT_EQ(pending_at(lamp), (std::vector<std::string>{"change:off@1"}));
  step();
  EXPECT_EQ(at(lamp), "test:lamp_on");
}

TEST_F(Circuit, APlatePowersTheBlockBelowStronglyAndThroughItTheLamp) {
  const v3i stone = kBase, plate = kBase + kY, lamp = kBase + kX;
  set(stone, "vkr_core:stone");
  set(plate, "test:plate_on");
  set(lamp, "test:lamp_off");
  Ohmlink::Powered p = o().is_powered(stone);
  // The stone is powered directly by the plate, with spread, so it may pass power on. The lamp
  // beside it names the same plate as its source but without spread, so power ends after one
  // block.
  EXPECT_EQ(p.sources, (std::vector<v3i>{plate}));
  EXPECT_TRUE(p.spread);
  p = o().is_powered(lamp);
  EXPECT_EQ(p.sources, (std::vector<v3i>{plate}));
  EXPECT_FALSE(p.spread);
  EXPECT_FALSE(o().is_powered(kBase + v3i{0, 0, -3}).powered());

  // A lever beside another stone links in sideways, without spread.
  const v3i stone2 = kBase + v3i{0, 0, 6}, lever = stone2 - kX, lamp2 = stone2 + kX;
  set(stone2, "vkr_core:stone");
  set(lever, "test:lever_off");
  set(lamp2, "test:lamp_off");
  resume();
  // The plate was set down already on, so there is no switch to flip; its turn-on is announced by
  // hand with the plate rules.
  o().receptor_on(plate, o().rules.pplate);
  flip(lever);
  step();
  step();
  EXPECT_EQ(at(lamp), "test:lamp_on");
  // Two steps are enough for a lamp to light, as the first lamp shows, so this one is dark because
  // the lever's link into the stone has no spread.
  EXPECT_EQ(at(lamp2), "test:lamp_off");
}

TEST_F(Circuit, PlacingALampOrAWireJoinsItToTheCircuit) {
  resume();
  const v3i lever = kBase, lamp = kBase + kX;
  set(lever, "test:lever_on");
  // Emptying the queue makes the exact counts below cover only what the placement adds.
  o().queue.set_actions({});
  place(lamp, "test:lamp_off");
  std::vector<std::string> beside = pending_at(lamp);
  EXPECT_EQ(count(beside, "change:on@1"), 1u);
  // Six change notices in all: one on for the lever's side and five off for the others. The five
  // bring no deactivate because the lamp is powered, hence 1 + 5 + 1 = 7 entries.
  EXPECT_EQ(count(beside, "change:off@1"), 5u);
  EXPECT_EQ(count(beside, "activate@1"), 1u);
  EXPECT_EQ(beside.size(), 7u);
  step();
  EXPECT_EQ(at(lamp), "test:lamp_on");

  const v3i alone = kBase + v3i{0, 0, 8};
  o().queue.set_actions({});
  place(alone, "test:lamp_off");
  std::vector<std::string> unpowered = pending_at(alone);
  EXPECT_EQ(count(unpowered, "change:off@1"), 6u);
  // With no power anywhere, each of the six off changes brings its own deactivate, so 6 + 6 = 12.
  EXPECT_EQ(count(unpowered, "deactivate@1"), 6u);
  EXPECT_EQ(unpowered.size(), 12u);

  const v3i wire = kBase + v3i{0, 0, -8};
  place(wire, "test:wire_on");
  // A wire placed in its on form with nothing feeding it is corrected during the placement, before
  // any step.
  EXPECT_EQ(at(wire), "test:wire_off");

  // A wire laid beside the on lever is on when the place returns, and feeds on next time.
  const v3i fed = kBase - kX;
  o().queue.set_actions({});
  place(fed, "test:wire_off");
  EXPECT_EQ(at(fed), "test:wire_on");
  EXPECT_EQ(count(pending_at(fed), "receptor_on@1"), 1u);
}

TEST_F(Circuit, AStoneOnALitTorchPowersTheLampBesideItUntilItIsDug) {
  // In a row along x: lever, other, stone, lamp, with the torch under the stone. The lamp can get
  // power only through the stone, while other also has the lever.
  const v3i torch = kBase, stone = kBase + kY, lamp = stone + kX;
  const v3i other = stone - kX, lever = other - kX;
  set(torch, "test:torch_on");
  set(lamp, "test:lamp_off");
  set(other, "test:lamp_on");
  set(lever, "test:lever_on");
  resume();
  o().queue.set_actions({});
  place(stone, "vkr_core:stone");
  EXPECT_EQ(pending_at(lamp), (std::vector<std::string>{"change:on@1", "activate@1"}));
  EXPECT_TRUE(pending_at(torch).empty());
  step();
  EXPECT_EQ(at(lamp), "test:lamp_on");

  o().queue.set_actions({});
  ASSERT_TRUE(s().interact().dig_block(stone));
  EXPECT_EQ(pending_at(lamp), (std::vector<std::string>{"change:off@1", "deactivate@1"}));
  // Other loses the stone as well, but the lever still powers it, so it must not even be notified.
  EXPECT_TRUE(pending_at(other).empty());
  step();
  EXPECT_EQ(at(lamp), "test:lamp_off");
  EXPECT_EQ(at(other), "test:lamp_on");
}

TEST_F(Circuit, DiggingQueuesTheAutoconnectHooksBehindTheTurnOffs) {
  const v3i glass = kBase, wire = kBase + v3i{0, 0, 4};
  set(glass, "test:glass");
  set(wire, "test:wire_on");
  // The queued functions, in order (every package's hooks come last).
  auto funcs = [&] {
    std::vector<std::string> out;
    for (const ohmlinks::PendingAction& a : o().queue.actions()) out.push_back(a.func);
    return out;
  };
  auto is_hook = [](const std::string& f) { return f.rfind("autoconnect_hook_", 0) == 0; };
  // Other packages may add hooks too, so the expected sizes are built from the registered count
  // instead of a fixed number.
  const size_t hooks = o().autoconnect_hooks().size();
  o().queue.set_actions({});
  ASSERT_TRUE(s().interact().dig_block(glass));
  std::vector<std::string> dug = funcs();
  ASSERT_EQ(dug.size(), hooks);
  EXPECT_TRUE(std::all_of(dug.begin(), dug.end(), is_hook));
  EXPECT_EQ(count(dug, "autoconnect_hook_test"), 1u);

  o().queue.set_actions({});
  ASSERT_TRUE(s().interact().dig_block(wire));
  dug = funcs();
  ASSERT_EQ(dug.size(), 1 + hooks);
  // The turn-off must stand ahead of the hooks, so a hook runs only after the removed wire's
  // circuit has been handled.
  EXPECT_EQ(dug[0], "receptor_off");
  EXPECT_TRUE(std::all_of(dug.begin() + 1, dug.end(), is_hook));
  resume();
  // The hook is given the block that was dug, test:wire_on, although the position no longer holds
  // it. The glass hooks never ran, because the queue was emptied before the second dig.
  EXPECT_EQ(events.back(), "hook test:wire_on " + engine::text_of(wire));
}

TEST_F(Circuit, SwitchingTooFastOverheats) {
  const v3i p{1, 2, 3};
  // Seven switches are tolerated and the eighth overheats, which also resets the heat to 0, so the
  // call after it passes again.
  for (int i = 1; i <= 7; ++i) EXPECT_FALSE(o().do_overheat(p)) << i;
  EXPECT_TRUE(o().do_overheat(p));
  EXPECT_TRUE(w->world().logged("Node overheats at (1,2,3)", engine::LogLevel::Action));
  EXPECT_EQ(o().get_heat(p), 0);
  EXPECT_FALSE(o().do_overheat(p));
  // Heat may be fractional: 7.5 is still under the limit, and one more switch takes it over.
  o().set_heat(p, 7.5);
  EXPECT_TRUE(o().do_overheat(p));
  // Cooling a position that has no heat left must stay at 0 and not go negative.
  o().do_cooldown(p);
  EXPECT_EQ(o().get_heat(p), 0);
}

TEST(OhmlinkCooling, CountsCoolInBatches) {
  struct Case {
    double dtime;
    int steps_before;  // steps without cooling
    double amount;
  };
  // Cooling is 8/3 per second, applied in batches. At 0.1 s a step, the fifth step removes 8/3 *
  // 0.5 = 1.33, leaving about 3.67. At 0.3 s, the second removes 8/3 * 0.6 = 1.6, leaving 3.4, so
  // a batch covers all the time gathered, not a fixed half second.
  for (const Case c : {Case{0.1, 4, 8.0 / 3.0 * 0.5}, Case{0.3, 1, 1.6}}) {
    SCOPED_TRACE(c.dtime);
    testing::SurvivalWorld w(testing::up_to("ohmlinks"));
    ASSERT_TRUE(w.ok());
    Ohmlink& o = *w.game().ohmlink;
    const v3i p{0, 0, 0};
    o.set_heat(p, 5);
    w.world().step(c.steps_before, c.dtime);
    EXPECT_EQ(o.get_heat(p), 5);
    w.world().step(1, c.dtime);
    EXPECT_NEAR(o.get_heat(p), 5 - c.amount, 1e-9);
  }
}

TEST_F(Circuit, ASearchLoadsStoredSectionsAndEndsAtNeverGeneratedOnes) {
  // A line of wire across the border between sections x 0 and x 1.
  const v3i start{12, 24, 8};
  set(start - kX, "test:lever_off");
  // Eight wires, four on each side of the border: x 12 to 15 in the first section and 16 to 19 in
  // the second.
  for (int x = 12; x <= 19; ++x) set({x, 24, 8}, "test:wire_off");
  // The last wire of the generated sections, beside a never-generated one.
  const v3i edge{4, 24, 31};  // the sections with z 1 are the last ones made
  ASSERT_EQ(s().map().section_state(engine::section_of(edge + kZ)),
            engine::SectionState::NeverGenerated);
  set(edge - kX, "test:lever_off");
  set(edge, "test:wire_off");

  // Releases the box that open() activated, then unloads the section holding the far half of the
  // wire, so the search has to bring it back from storage.
  s().unforce_active(kBase - v3i{16, 16, 16}, kBase + v3i{16, 16, 16});
  ASSERT_TRUE(s().map().unload_section({1, 1, 0}));
  ASSERT_EQ(s().map().section_state({1, 1, 0}), engine::SectionState::Stored);

  resume();
  flip(start - kX);
  step();
  for (int x = 12; x <= 19; ++x) EXPECT_EQ(at({x, 24, 8}), "test:wire_on") << x;
  // Eight wires changed but there were only two write-backs, one per section touched, so the swaps
  // are committed in groups and not block by block.
  EXPECT_EQ(o().last_commit.sections, 2u);
  EXPECT_EQ(o().last_commit.write_back_calls, 2u);

  flip(edge - kX);
  step();
  EXPECT_EQ(at(edge), "test:wire_on");
  // The search looks past the edge wire in +z, and that must neither stop the wire from turning on
  // nor cause the missing section to be generated.
  EXPECT_EQ(s().map().section_state(engine::section_of(edge + kZ)),
            engine::SectionState::NeverGenerated);
}

}  // namespace
}  // namespace survival
