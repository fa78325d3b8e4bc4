// Lying down and getting up, the bed screen and the skip of the night or a thunderstorm.
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/map.h"
#include "engine/players/hud.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/ENTITIES/vkr_mobs/vkr_mobs.h"
#include "survival/ENVIRONMENT/vkr_weather/vkr_weather.h"
#include "survival/ITEMS/vkr_beds/vkr_beds.h"
#include "survival/ITEMS/vkr_beds_sleeping/vkr_beds_sleeping.h"
#include "survival/ITEMS/vkr_tnt/vkr_tnt.h"
#include "survival/PLAYER/vkr_player/vkr_player.h"
#include "survival/PLAYER/vkr_spawn/vkr_spawn.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr double kSkipDelay = 5;
// Measured from the player's position to the centre of the head cell, even when the foot was
// clicked.
constexpr double kMaxBedDistance = 2;
constexpr double kMaxVelocity = 0.001;
// The radius selects a sphere and the height then flattens it: a monster 6 blocks straight above
// the head is inside the radius but is ignored.
constexpr double kMonsterRadius = 8;
constexpr double kMonsterHeight = 5;
// Sleeping is refused while kDayStart < t < kDayEnd (t in 24000ths of a day) without thunder.
constexpr double kDayStart = 5458, kDayEnd = 18541;

// Creatures of type "monster" that never keep anybody awake.
constexpr const char* kMonsterExceptions[] = {"zuva_da:ghast",           "zuva_da:enderdragon",
                                              "zuva_da:killer_bunny",    "zuva_da:slime_big",
                                              "zuva_da:slime_small",     "zuva_da:slime_tiny",
                                              "zuva_da:magma_cube_big",  "zuva_da:magma_cube_small",
                                              "zuva_da:magma_cube_tiny", "zuva_da:shulker"};
// Judged by whether it is attacking instead.
constexpr const char* kPigman = "zuva_da:pigman";

// Holds the rules of sleeping, while the record of who lies where stays in VkrBeds. One instance
// is shared by the seams and the server hooks set up in load_vkr_beds_sleeping, so they act on the
// same tables.
class BedSleep {
 public:
  // Dereferences game.vkr_beds, so the beds must have been created first; the loader checks this.
  explicit BedSleep(Game& game)
      : game_(game),
        beds_(*game.vkr_beds),
        tr_(game.server().translator("vkr_beds")),
        single_player_(game.server().is_single_player()) {}

  void on_rightclick(engine::v3i pos, engine::Player& player, bool is_top);
  void kick_player(engine::Player& player);
  void kick_players();
  void sleep();
  void skip_night() { game_.server().clock().set_time_of_day(0.25); }
  bool skip_thunderstorm();

  // Getting up; a leaving player is only taken out of the tables.
  void get_up(engine::Player& player, bool leaving);
  // True when the list is not empty and everybody on it is in bed.
  bool check_in_beds(const std::vector<engine::Player*>& players) const;
  bool check_in_beds() const { return check_in_beds(game_.server().players().connected_players()); }
  // Shows the bed screen to everybody in bed; `finished` closes it instead. `leaving` is
  // not counted among the connected players.
  void update_formspecs(bool finished, const std::string& leaving = "");
  // The skip 5 s from now, if everybody is still in bed then.
  void start_skip();
  // Read anew at each use, so the screen text and the skip follow the setting's current value.
  bool night_skip_enabled() const {
    return game_.server().settings().get_bool("enable_bed_night_skip", true);
  }

 private:
  bool lay_down(engine::Player& player, engine::v3f stand, engine::v3f head);
  bool monster_near(engine::v3f head) const;
  // Just a chat message. It also carries the notice of a new respawn position, so a call does not
  // by itself mean that the player stays up.
  void refuse(engine::Player& player, const std::string& text) {
    game_.server().screens().send_chat(player.name(), text);
  }

  Game& game_;
  VkrBeds& beds_;
  engine::Translator tr_;
  bool single_player_;
};

// Looks through the objects around the bed's head and stops at the first one that counts as a
// monster. Without the mobs package nothing does.
bool BedSleep::monster_near(engine::v3f head) const {
  if (!game_.mobs) return false;
  for (const engine::ObjectRef& object :
       game_.server().entities().objects_in_radius(head, kMonsterRadius)) {
    if (!object || object->is_player()) continue;
    const Mob* mob = game_.mobs->creature(*object);
    if (!mob || !mob->def) continue;
    const std::string kind = object->kind_name();
    bool monster = false;
    // The pigman is decided before the type is looked at: it counts while attacking and otherwise
    // not, whatever its definition says.
    if (kind == kPigman) {
      monster = mob->state == "attack";
    } else if (mob->def->type == "monster") {
      monster = true;
      for (const char* exception : kMonsterExceptions)
        if (kind == exception) monster = false;
    }
    if (monster && std::abs(object->get_pos().y - head.y) <= kMonsterHeight) return true;
  }
  return false;
}

// Checks run from the bed's surroundings to the time of day, and the first failure sends its
// message and returns false. No table or player state changes until the checks have passed, except
// the respawn position, which is set before the time check so that a click by day still moves it.
bool BedSleep::lay_down(engine::Player& player, engine::v3f stand, engine::v3f head) {
  engine::Server& s = game_.server();
  // Height counts too: from {0, 0.5, 0} to a head at {2, 1, 0} it is about 2.06, which is refused.
  if ((head - stand).length() > kMaxBedDistance) {
    refuse(player, tr_("You can't sleep, the bed's too far away!"));
    return false;
  }
  if (beds_.occupant(head)) {
    refuse(player, tr_("This bed is already occupied!"));
    return false;
  }
  if (player.get_velocity().length() > kMaxVelocity) {
    refuse(player, tr_("You have to stop moving before going to bed!"));
    return false;
  }
  if (monster_near(head)) {
    refuse(player, tr_("You can't sleep now, monsters are nearby!"));
    return false;
  }
  const engine::v3i head_cell = engine::cell_of(head);
  // The two cells above the head half. An entry is null for a block without a definition, and such
  // a cell counts as free.
  const engine::NodeDef* above[2] = {
      s.registry().block(s.map().get_block(head_cell + engine::v3i{0, 1, 0}).name),
      s.registry().block(s.map().get_block(head_cell + engine::v3i{0, 2, 0}).name)};
  for (const engine::NodeDef* def : above)
    if (def && def->blocks_movement) {
      refuse(player, tr_("You can't sleep, the bed is obstructed!"));
      return false;
    }
  // A second pass over both cells, so an obstruction in either one is reported ahead of a harmful
  // block.
  for (const engine::NodeDef* def : above)
    if (def && def->damage_per_second > 0) {
      refuse(player, tr_("It's too dangerous to sleep here!"));
      return false;
    }
  const bool new_spawn = game_.vkr_spawn && game_.vkr_spawn->set_spawn_pos(
                                                player, head + engine::v3f{0, 0.1, 0}, false);
  // Whole 24000ths of a day, so that a time set to 5458 reads as 5458.
  const double t = std::round(s.clock().time_of_day() * 24000 * 1000) / 1000;
  const bool thunder = game_.vkr_weather && game_.vkr_weather->get_weather() == "thunder";
  // The bounds themselves allow sleeping. A time of day of 0.25 is 6000 and is refused without
  // thunder, while 0.8 is 19200 and is accepted.
  if (t > kDayStart && t < kDayEnd && !thunder) {
    refuse(player, new_spawn ? tr_("New respawn position set! But you can only sleep at night or "
                                   "during a thunderstorm.")
                             : tr_("You can only sleep at night or during a thunderstorm."));
    return false;
  }
  if (new_spawn) refuse(player, tr_("New respawn position set!"));

  const std::string& name = player.name();
  // Counted before the entry is written, since the next line creates it. This keeps in_bed equal
  // to the number of entries in player; get_up does the reverse.
  if (!beds_.player.count(name)) ++beds_.in_bed;
  beds_.player[name] = 1;
  beds_.pos[name] = stand;
  beds_.bed_pos[name] = head;

  // The low two bits of the state are the facing, which points from the foot to the head.
  const uint8_t facing = s.map().get_state(head_cell) & 3;
  player.set_eye_offset({0, -13, 0}, {0, 0, 0});
  // Looking along the bed from the head toward the foot.
  const double pi = std::numbers::pi;
  player.set_yaw(facing == 0 ? pi : facing == 1 ? pi / 2 : facing == 3 ? -pi / 2 : 0);
  player.set_pitch(0);
  player.meta().set_string(vkr_beds::kSleepingKey, "true");
  // Both factors carry the beds' own id, so get_up can take off exactly these two.
  s.screens().movement_factor_set(player, "speed", vkr_beds::kFactorId, 0);
  s.screens().movement_factor_set(player, "jump", vkr_beds::kFactorId, 0);
  // On the seam between the two halves.
  const engine::v3f back = engine::v3f(VkrBeds::facing_dir(facing)) * 0.5;
  // For a head at {4, 1, 0} with facing 1 the player goes to x 3.5, halfway to the foot at x 3.
  player.set_pos({head.x - back.x, head.y, head.z - back.z});
  if (game_.vkr_player) {
    game_.vkr_player->player_attached[name] = true;
    game_.vkr_player->player_set_animation(player, "lay", 0);
  }
  // Read, changed and written back, so that the other display switches keep their values.
  engine::DisplaySwitches switches = s.screens().display_switches(player);
  switches.wielded_item = false;
  s.screens().set_display_switches(player, switches);
  return true;
}

// Undoes lay_down. The count drops just when an entry was really erased, so a call for a player
// who is not in bed cannot push in_bed below the truth. For a leaving player the sleeping key and
// the movement factors stay as they are; the join hook clears them.
void BedSleep::get_up(engine::Player& player, bool leaving) {
  engine::Server& s = game_.server();
  const std::string& name = player.name();
  if (beds_.player.erase(name)) --beds_.in_bed;
  std::optional<engine::v3f> stand;
  if (auto it = beds_.pos.find(name); it != beds_.pos.end()) {
    // Copied out before the entry is erased, because the position is needed further down.
    stand = it->second;
    beds_.pos.erase(it);
  }
  beds_.bed_pos.erase(name);
  if (leaving) return;
  if (stand) player.set_pos(*stand);
  player.set_eye_offset({0, 0, 0}, {0, 0, 0});
  if (player.pitch() > 0) player.set_pitch(0);
  s.screens().movement_factor_remove(player, "speed", vkr_beds::kFactorId);
  s.screens().movement_factor_remove(player, "jump", vkr_beds::kFactorId);
  player.meta().set_string(vkr_beds::kSleepingKey, "false");
  engine::DisplaySwitches switches = s.screens().display_switches(player);
  switches.wielded_item = true;
  s.screens().set_display_switches(player, switches);
  if (game_.vkr_player) {
    game_.vkr_player->player_attached[name] = false;
    game_.vkr_player->player_set_animation(player, "stand", 30);
  }
}

bool BedSleep::check_in_beds(const std::vector<engine::Player*>& players) const {
  // Without this an empty list would pass the loop and count as everybody asleep, for instance
  // when the last player leaves.
  if (players.empty()) return false;
  for (const engine::Player* p : players)
    if (!beds_.player.count(p->name())) return false;
  return true;
}

void BedSleep::update_formspecs(bool finished, const std::string& leaving) {
  engine::Server& s = game_.server();
  std::vector<std::string> sleepers;
  for (const auto& [name, in] : beds_.player) sleepers.push_back(name);
  // The form is closed for those still listed in player, so this has to run before they are taken
  // out of the table.
  if (finished) {
    for (const std::string& name : sleepers) s.screens().close_form(name, vkr_beds::kFormName);
    return;
  }
  int connected = 0;
  for (const engine::Player* p : s.players().connected_players())
    if (p->name() != leaving) ++connected;
  const int in_bed = beds_.in_bed;
  const bool skip = night_skip_enabled();
  std::string text;
  bool dark = false;
  // With two of three players in bed the text shows 2/3 on a half-transparent backdrop; when the
  // third lies down it turns black and the button reads "Abort sleep". Alone, the player gets the
  // dark screen at once if the night can be skipped.
  if (!single_player_) {
    text = tr_("Players in bed: @1/@2", {std::to_string(in_bed), std::to_string(connected)}) + "\n";
    if (!skip) {
      text += tr_("Note: Night skip is disabled.");
    } else if (connected == in_bed) {
      text += tr_("You're sleeping.");
      dark = true;
    } else {
      text += tr_("You will fall asleep when all players are in bed.");
    }
  } else if (skip) {
    text = tr_("You're sleeping.");
    dark = true;
  } else {
    text = tr_("You're in bed.") + "\n" + tr_("Note: Night skip is disabled.");
  }
  engine::FormBuilder form;
  form.size(8, 15)
      .backdrop(dark ? "#000000FF" : "#00000080", true)
      .label(2.2, 7.5, text)
      .exitbutton(2, 12, 4, 0.75, "leave", dark ? tr_("Abort sleep") : tr_("Leave bed"));
  const std::string shown = form.text();
  for (const std::string& name : sleepers) s.screens().show_form(name, vkr_beds::kFormName, shown);
}

// The condition is tested again after the delay, since somebody may have got up or joined
// meanwhile. The callback holds a bare this, so the object must outlive the delay; the hooks and
// seams keep it alive through their shared pointers.
void BedSleep::start_skip() {
  game_.server().scheduler().defer(kSkipDelay, [this] {
    if (!check_in_beds()) return;
    // Comes before sleep, which empties the table that tells whose screen to close. With night
    // skipping disabled the sleepers stay in bed and the screen is redrawn instead.
    update_formspecs(night_skip_enabled());
    sleep();
  });
}

bool BedSleep::skip_thunderstorm() {
  if (!game_.vkr_weather || game_.vkr_weather->get_weather() != "thunder") return false;
  engine::Clock& clock = game_.server().clock();
  // The remainder keeps the time below 1: 0.8 plus 0.5 is 1.3 and becomes 0.3.
  clock.set_time_of_day(std::fmod(clock.time_of_day() + 0.5, 1.0));
  return true;
}

void BedSleep::sleep() {
  // Has to come before the weather is changed, because it looks for the thunder that the next step
  // clears.
  const bool thunder_skipped = skip_thunderstorm();
  if (game_.vkr_weather) game_.vkr_weather->change_weather("none");
  // With night skipping disabled a thunderstorm has still been skipped and the weather cleared,
  // but the players remain in bed.
  if (!night_skip_enabled()) return;
  // A skipped storm has already moved the clock by half a day, so the time is not set a second
  // time.
  if (!thunder_skipped) skip_night();
  kick_players();
}

void BedSleep::kick_player(engine::Player& player) {
  if (!beds_.player.count(player.name())) return;
  get_up(player, false);
  update_formspecs(false);
  // Closed by name, because the player has left the table and the refresh above no longer reaches
  // them.
  game_.server().screens().close_form(player.name(), vkr_beds::kFormName);
}

void BedSleep::kick_players() {
  // The names are copied first because get_up erases from the map that would otherwise be
  // iterated.
  std::vector<std::string> sleepers;
  for (const auto& [name, in] : beds_.player) sleepers.push_back(name);
  for (const std::string& name : sleepers)
    if (engine::Player* p = game_.server().players().player(name)) get_up(*p, false);
  update_formspecs(false);
}

// Turns a click on either half into lying down, or into an explosion in the nether and the end.
// The sleeping key stops a player who already lies in a bed from starting over.
void BedSleep::on_rightclick(engine::v3i pos, engine::Player& player, bool is_top) {
  engine::Server& s = game_.server();
  if (player.meta().get_string(vkr_beds::kSleepingKey) == "true") return;
  // Without the worlds package every position counts as the overworld.
  const std::string dimension =
      game_.vkr_worlds ? game_.vkr_worlds->pos_to_dimension(engine::v3f(pos)) : "overworld";
  if (dimension == "nether" || dimension == "end") {
    // Nobody sets off a bed they may not change.
    if (s.interact().is_protected(pos, player.name())) {
      s.interact().record_protection_violation(pos, player.name());
      return;
    }
    // One half is removed before the blast and its partner goes with it. Without the explosives
    // package the bed simply disappears.
    s.map().remove_block(pos);
    if (game_.tnt) game_.tnt->boom(engine::v3f(pos), {.radius = 4, .damage_radius = 4});
    return;
  }
  // A foot at {3, 1, 0} with state 1 leads to the head at {4, 1, 0}, so later steps work with the
  // head alone.
  const engine::v3i head = is_top ? pos : pos + VkrBeds::facing_dir(s.map().get_state(pos) & 3);
  lay_down(player, player.get_pos(), engine::v3f(head));
  update_formspecs(false);
  // A refused click cannot start a skip: the clicker is connected but not in the table, so the
  // check fails.
  if (check_in_beds()) start_skip();
}

}  // namespace

// Fills the seams of VkrBeds and hooks into joining, leaving, forms and health. Without beds it
// does nothing.
void load_vkr_beds_sleeping(Game& game) {
  if (!game.vkr_beds) return;
  engine::Server& s = game.server();
  auto bed_sleep = std::make_shared<BedSleep>(game);
  VkrBeds& beds = *game.vkr_beds;
  beds.on_rightclick = [bed_sleep](engine::v3i pos, engine::Player& p, bool is_top) {
    bed_sleep->on_rightclick(pos, p, is_top);
  };
  beds.kick_player = [bed_sleep](engine::Player& p) { bed_sleep->kick_player(p); };
  beds.kick_players = [bed_sleep] { bed_sleep->kick_players(); };
  beds.sleep = [bed_sleep] { bed_sleep->sleep(); };
  beds.skip_night = [bed_sleep] { bed_sleep->skip_night(); };
  beds.skip_thunderstorm = [bed_sleep] { return bed_sleep->skip_thunderstorm(); };

  s.hooks().join.push_back([bed_sleep, &s](engine::Player& p, std::optional<double>) {
    // A player who left while lying down still has "true" stored, and on_rightclick would ignore
    // their clicks until it is reset.
    if (p.meta().get_string(vkr_beds::kSleepingKey) == "true")
      p.meta().set_string(vkr_beds::kSleepingKey, "false");
    s.screens().movement_factor_remove(p, "speed", vkr_beds::kFactorId);
    s.screens().movement_factor_remove(p, "jump", vkr_beds::kFactorId);
    // The newcomer raises the connected count, so sleepers shown 2/2 now see 2/3 and lose the dark
    // screen.
    bed_sleep->update_formspecs(false);
  });
  s.hooks().leave.push_back([bed_sleep, &s](engine::Player& p, bool) {
    // Taken out of the tables first, so the count is right for the check and the screens below.
    bed_sleep->get_up(p, true);
    std::vector<engine::Player*> staying;
    for (engine::Player* other : s.players().connected_players())
      if (other != &p) staying.push_back(other);
    // The departure of the one player still awake can complete the set: with three connected and
    // two in bed, the two who stay are now everybody.
    if (bed_sleep->check_in_beds(staying)) bed_sleep->start_skip();
    bed_sleep->update_formspecs(false, p.name());
  });
  s.hooks().form_submit.push_back(
      [bed_sleep, &beds](engine::Player& p, const std::string& form, const engine::Fields& fields) {
        if (form != vkr_beds::kFormName) return;
        // Pressing the button and closing the form in another way both mean getting up; other
        // submissions are ignored.
        if (!fields.count("leave") && !fields.count("quit")) return;
        if (!beds.player.count(p.name())) return;
        bed_sleep->get_up(p, false);
        bed_sleep->update_formspecs(false);
      });
  s.hooks().health_change.push_back(
      [bed_sleep](engine::Player& p, double change, const engine::HpReason&) {
        // Damage wakes the player and healing does not. kick_player ignores those who are not in
        // bed.
        if (change < 0) bed_sleep->kick_player(p);
      });
}

}  // namespace survival
