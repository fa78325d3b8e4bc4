// What a joining player sees, the answers to the tutorial's form buttons, and the check
// every 2 s that rewards gold ingots and diamonds and brings fallen players back.
#include <string>

#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

// Seconds of step time that must be exceeded before on_step checks the players again.
constexpr double kCheckInterval = 2;

// Adds up all stacks of the item, so stacks of 3 and 2 count as 5. Items outside the main list do
// not count.
int count_in_main(const engine::Player& player, const std::string& item) {
  int n = 0;
  for (const engine::ItemStack& s : player.inventory().get_list("main"))
    if (s.get_name() == item) n += s.get_count();
  return n;
}

}  // namespace

// Shows at most one dialog, chosen in order: not singleplayer, creative mode, introduction. The
// warnings return on every join, while the introduction is marked as shown only when it is chosen,
// so a warning postpones it to a later join.
void Tutorial::on_join(engine::Player& player) {
  engine::Server& s = game_.server();
  std::optional<std::string> dialog;
  const std::vector<Button> warning_buttons = {{"close", tr("Continue anyways"), 2.5},
                                               {"leave", tr("Leave tutorial"), 6.5}};
  if (!s.is_single_player()) {
    dialog = text_dialog(tr("Warning: You're not playing in singleplayer mode"), "notsingleplayer",
                         "creative_text", warning_buttons);
  } else if (s.creative_mode()) {
    dialog = text_dialog(tr("Warning: Creative mode is active"), "creative", "creative_text",
                         warning_buttons);
  } else if (!state.intro_text) {
    dialog = text_dialog(tr("Introduction"), "intro", "intro_text", {{"close", tr("Close"), 4.5}});
    state.intro_text = true;
  }
  // The flag belongs to the tutorial's state, not to a player: only the first join it records is
  // moved to the start.
  if (state.first_join) {
    player.set_pos(first_spawn_pos);
    player.set_yaw(first_spawn_yaw);
    state.first_join = false;
  }
  save_state();
  if (dialog) s.screens().show_form(player.name(), "intro", *dialog);
}

// Answers the first matching button and ignores the rest. Leave, teleport and gotoend work from
// any form that offers them; the location buttons count only in the teleport menu.
void Tutorial::on_form(engine::Player& player, const std::string& form_name,
                       const std::map<std::string, std::string>& fields) {
  if (fields.count("leave")) {
    game_.server().players().kick(player.name(), tr("You have voluntarily exited the tutorial."));
    return;
  }
  if (fields.count("teleport")) {
    teleport_dialog(player);
    return;
  }
  if (fields.count("gotoend")) {
    go_to_end(player);
    return;
  }
  if (form_name != "tutorial_teleport") return;
  // The field name is the prefix plus the location's id, so "teleport_smelt" leads to "smelt". It
  // never matches the plain "teleport" field tested above.
  for (const auto& [id, location] : locations)
    if (fields.count("teleport_" + id)) {
      teleport(player, location.pos, location.yaw, location.pitch);
      return;
    }
}

// A fall ends the check, so rewards wait for the next round. Otherwise each mark is tested
// separately, and one check can pass several. The flags are shared by all players: whoever reaches
// a mark first uses it up.
void Tutorial::check_player(engine::Player& player) {
  engine::Server& s = game_.server();
  if (player.get_pos().y < fall_height && !s.creative_mode()) {
    back_to_start(player);
    show_default_dialog(player.name(), tr("You fell from the castle!"), "fallout");
    return;
  }
  bool changed = false;
  const int gold_ingots = count_in_main(player, "default:gold_ingot");
  if (!state.first_gold && gold_ingots >= 1) {
    show_default_dialog(player.name(), tr("Gold ingots in the tutorial"), "first_gold");
    state.first_gold = changed = true;
  }
  if (!state.last_gold && gold_ingots >= gold) {
    s.screens().show_form(
        player.name(), "tutorial_last_gold",
        text_dialog(tr("You've finished the tutorial!"), "last_gold", "creative_text",
                    {{"close", tr("Continue"), 0.5},
                     {"leave", tr("Leave tutorial"), 4.5},
                     {"gotoend", tr("Go to Good-Bye room"), 8.5}}));
    s.map().set_block(cup_gold_pos, {"tutorial:cup_gold", 0, 0});
    state.last_gold = changed = true;
  }
  const int found = count_in_main(player, "default:diamond");
  if (!state.first_diamond && found >= 1) {
    show_default_dialog(player.name(), tr("You found a hidden diamond!"), "first_diamond");
    state.first_diamond = changed = true;
  }
  if (!state.last_diamond && found >= diamonds) {
    s.screens().show_form(
        player.name(), "tutorial_last_diamond",
        text_dialog(tr("You have collected all hidden diamonds!"), "last_diamond",
                    "last_diamond_text",
                    {{"close", tr("Continue"), 2.5}, {"gotoend", tr("Go to Good-Bye room"), 6.5}}));
    s.map().set_block(cup_diamond_pos, {"tutorial:cup_diamond", 0, 0});
    state.last_diamond = changed = true;
  }
  // One save covers every flag set in this check, and a round without news writes nothing.
  if (changed) save_state();
}

void Tutorial::on_step(double dtime) {
  steptimer += dtime;
  // The limit itself does not trigger: with steps of 0.5 s the sum 2.0 still returns and the check
  // runs at 2.5. The timer then restarts from 0 and drops the surplus.
  if (steptimer <= kCheckInterval) return;
  for (engine::Player* p : game_.server().players().connected_players()) check_player(*p);
  steptimer = 0;
}

}  // namespace tutorial
