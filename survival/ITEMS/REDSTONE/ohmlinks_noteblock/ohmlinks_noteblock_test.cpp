/*
 * Exercises one note block in a test world with clicks, punches and lever power, then reads the
 * outcome from the block's state and the server's sound log. A test notes the log's length before
 * it acts and looks only at later entries, so an earlier play cannot satisfy a later check. Signal
 * changes need world steps before they show, while clicks and punches are checked at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/ohmlinks_noteblock/ohmlinks_noteblock.h"
#include "survival/testing/signal_scene.h"

namespace survival {
namespace {

using engine::v3i;
using ohmlinks_noteblock::kNoteblock;

// A note block at kBase on stone, and a player beside it.
class Noteblock : public testing::SignalScene {
 protected:
  void SetUp() override {
    SignalScene::SetUp();
    place(kBase, kNoteblock);
    // The player joins two cells along +X, which leaves the cells at +Z and -Z free for the levers
    // of the power test.
    p = &w->join("ana", engine::v3f(kBase + v3i{2, 0, 0}));
  }
  int note() { return s().map().get_block(kBase).state; }
  bool click() {
    // Empties the hand first, so that the click cannot act through a held item.
    p->set_wielded(engine::ItemStack());
    return s().interact().secondary(*p, engine::PointedThing::node(kBase, kBase + kY));
  }
  void punch() { s().interact().punch_block(kBase, s().map().get_block(kBase), nullptr, {}); }
  // The last sound played, if it came after `before` plays.
  const engine::SoundEvent* played_since(size_t before) {
    // `before` is a count, so it is also the index of the first new entry: with 3 before and 5
    // now, indices 4 and 3 are looked at, newest first. The name prefix keeps other sounds, such
    // as a lever's, from matching.
    const auto& items = s().screens().sound_log().items();
    for (size_t i = items.size(); i > before; --i)
      if (items[i - 1].spec.name.rfind("ohmlinks_noteblock", 0) == 0) return &items[i - 1];
    return nullptr;
  }
  size_t log_size() { return s().screens().sound_log().items().size(); }

  engine::Player* p = nullptr;
};

TEST_F(Noteblock, RightClicksStepTheNoteRoundTwentyFiveSemitones) {
  EXPECT_EQ(s().registry().resolve_alias("ohmlinks:noteblock"), kNoteblock);
  EXPECT_EQ(note(), 0);
  // The 24th click reaches note 24 and the 25th wraps to 0, hence the remainder.
  for (int i = 1; i <= 25; ++i) {
    const size_t before = log_size();
    ASSERT_TRUE(click());
    EXPECT_EQ(note(), i % 25);
    const engine::SoundEvent* e = played_since(before);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->spec.name, "ohmlinks_noteblock_kick");  // stone below
    // Note 12 is the unshifted pitch: note 0 gives 2^-1 = 0.5 and note 24 gives 2.
    EXPECT_DOUBLE_EQ(e->spec.pitch, std::pow(2.0, (i % 25 - 12) / 12.0));
    EXPECT_EQ(e->distance, 48);
    EXPECT_EQ(e->spec.gain, 1.0);
  }
}

TEST_F(Noteblock, TheBlockBelowChoosesTheInstrument) {
  struct Case {
    const char* below;
    int note;
    const char* sound;
    double pitch;
  };
  // The four instruments shift one sample over the whole range. The piano has samples of its own
  // at pitch 1, except that note 24 raises the b2 sample of note 23 by a semitone, about 1.059.
  const Case cases[] = {
      {"vkr_core:glass", 0, "ohmlinks_noteblock_stick", 0.5},
      {"vkr_core:wood", 12, "ohmlinks_noteblock_bass_guitar", 1},
      {"vkr_core:sand", 24, "ohmlinks_noteblock_snare", 2},
      {"vkr_core:cobble", 12, "ohmlinks_noteblock_kick", 1},
      {"vkr_core:dirt", 0, "ohmlinks_noteblock_c", 1},
      {"vkr_core:dirt", 13, "ohmlinks_noteblock_csharp2", 1},
      {"vkr_core:dirt", 23, "ohmlinks_noteblock_b2", 1},
      {"vkr_core:dirt", 24, "ohmlinks_noteblock_b2", std::pow(2.0, 1 / 12.0)},
      {"air", 24, "ohmlinks_noteblock_b2", std::pow(2.0, 1 / 12.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.below) + " " + std::to_string(c.note));
    set(kBase - kY, c.below);
    set(kBase, kNoteblock, c.note);
    const size_t before = log_size();
    punch();
    const engine::SoundEvent* e = played_since(before);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->spec.name, c.sound);
    EXPECT_DOUBLE_EQ(e->spec.pitch, c.pitch);
    EXPECT_EQ(note(), c.note);  // a punch changes nothing
  }
}

TEST_F(Noteblock, SilentUnlessAirIsAbove) {
  set(kBase + kY, "vkr_core:stone");
  // One mark covers both the punch and the click, so the final check proves both silent.
  const size_t before = log_size();
  punch();
  ASSERT_TRUE(click());
  EXPECT_EQ(note(), 1);  // the click still steps the note
  EXPECT_EQ(played_since(before), nullptr);
}

TEST_F(Noteblock, PlaysEachTimePowerNewlyReachesIt) {
  lever(kBase + kZ);
  lever(kBase - kZ);
  size_t before = log_size();
  flip(kBase + kZ);
  w->world().step(4);
  EXPECT_NE(played_since(before), nullptr);
  before = log_size();
  w->world().step(4);
  flip(kBase + kZ);  // the power goes: nothing
  w->world().step(4);
  EXPECT_EQ(played_since(before), nullptr);

  flip(kBase + kZ);
  w->world().step(4);
  // Marked only after the first lever's own play, so that a play found below comes from the second
  // lever.
  before = log_size();
  flip(kBase - kZ);  // a second source while the first still powers it
  w->world().step(4);
  EXPECT_NE(played_since(before), nullptr);
}

TEST_F(Noteblock, AProtectedClickChangesAndPlaysNothing) {
  // True means the cell is closed to that name. The violation count below shows that the check
  // refused the click, rather than the click having missed the block.
  s().interact().set_protection_check([](v3i, const std::string& name) { return name == "ana"; });
  const size_t before = log_size();
  const size_t violations = s().interact().protection_violations().size();
  click();
  EXPECT_EQ(note(), 0);
  EXPECT_EQ(played_since(before), nullptr);
  EXPECT_EQ(s().interact().protection_violations().size(), violations + 1);
}

}  // namespace
}  // namespace survival
