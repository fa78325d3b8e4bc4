// The command block's two blocks, the placement that needs `maphack`, the placeholders,
// the check of submitted commands, the run on power-on and the edit form with its hook.
#include "survival/ITEMS/REDSTONE/ohmlinks_commandblock/ohmlinks_commandblock.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/game.h"

namespace survival {

using engine::Node;
using engine::v3i;
using namespace ohmlinks_commandblock;

namespace {

constexpr const char* kMaphack = "maphack";
constexpr const char* kRed = "#FF0000";
// `form_name` writes this prefix, and `form_pos` and `on_submit` recognise the form by it.
constexpr const char* kFormPrefix = "commandblock_";
// Stands for a literal "@" while the placeholders are replaced.
constexpr char kLiteralAt = '\x01';

// The command name (before the first blank) and its parameter (after it).
std::pair<std::string, std::string> split_line(const std::string& line) {
  // Only the first blank splits, so "give @p vkr_core:apple 5" becomes "give" and "@p
  // vkr_core:apple 5". A line that starts with a blank has an empty name.
  const size_t blank = line.find(' ');
  if (blank == std::string::npos) return {line, ""};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

std::vector<std::string> lines_of(const std::string& text, const char* separators) {
  std::vector<std::string> out;
  size_t start = 0;
  // Each character of `separators` splits by itself, and empty pieces are kept: "a\r\nb" split at
  // "\r\n" gives "a", "" and "b". The `<=` lets a text that ends in a separator, or an empty text,
  // yield a last empty piece, so callers skip empty lines themselves.
  while (start <= text.size()) {
    const size_t end = text.find_first_of(separators, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty, as an empty string is found everywhere and the loop
  // would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The behaviour behind both blocks. The commands and the commander live in the block's metadata
// and not here: placing records the commander, `on_submit` stores checked commands, and
// `action_on` resolves and runs them when power arrives. One object serves every command block and
// is shared by the callbacks.
class CommandBlock {
 public:
  explicit CommandBlock(Game& game) : game_(game) {}

  // The commands with their placeholders replaced for a run at pos.
  std::string resolve_commands(std::string commands, v3i pos, const std::string& commander) {
    engine::Server& s = game_.server();
    // Doubled signs are hidden first, from left to right, so that "@@p" ends as the text "@p" and
    // not as a player's name. In "@@@p" the first two become a literal sign and the remaining "@p"
    // is still replaced.
    for (size_t at = commands.find("@@"); at != std::string::npos; at = commands.find("@@", at + 1))
      commands.replace(at, 2, std::string(1, kLiteralAt));
    const std::vector<engine::Player*> players = s.players().connected_players();
    if (players.empty()) {
      // Without players the lines that name one cannot run.
      std::string kept;
      for (const std::string& line : lines_of(commands, "\r\n")) {
        bool names_player = false;
        for (const char* p : {"@n", "@p", "@f", "@r"})
          names_player = names_player || line.find(p) != std::string::npos;
        // Only the line that needs a player is dropped; the others still run, including those with
        // "@c", which needs nobody connected.
        if (names_player) continue;
        kept += line + "\n";
      }
      commands = kept;
    } else {
      const engine::v3f here(pos);
      const engine::Player* nearest = nullptr;
      const engine::Player* farthest = nullptr;
      // With these start values the first player always becomes both nearest and farthest, even at
      // distance 0, so neither pointer stays null. For equal distances the earlier player in the
      // list is kept.
      double near_d = std::numeric_limits<double>::infinity(), far_d = -1;
      for (const engine::Player* p : players) {
        const engine::v3f d = p->get_pos() - here;
        const double dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (dist < near_d) near_d = dist, nearest = p;
        if (dist > far_d) far_d = dist, farthest = p;
      }
      // Both bounds count, hence the size less one. One player is drawn per run, so each "@r" in
      // the same run names the same player.
      const engine::Player* random = players[static_cast<size_t>(
          s.random().next(0, static_cast<int64_t>(players.size()) - 1))];
      replace_all(commands, "@p", nearest->name());
      replace_all(commands, "@n", nearest->name());
      replace_all(commands, "@f", farthest->name());
      replace_all(commands, "@r", random->name());
    }
    replace_all(commands, "@c", commander);
    // Must come last: a sign restored earlier could form a new placeholder with the letter after
    // it.
    replace_all(commands, std::string(1, kLiteralAt), "@");
    return commands;
  }

  // Every non-empty line must name a registered command whose privileges the editor holds;
  // otherwise the red message of the first refused line.
  std::optional<std::string> check_commands(const std::string& commands,
                                            const std::string& player) {
    // The check reads the text as typed, with its placeholders unreplaced, and with the rights of
    // the editor. `action_on` checks again at each run with the rights of the commander, who may
    // be someone else.
    engine::Commands& c = game_.server().commands();
    const engine::Translator tr = translator();
    for (const std::string& line : lines_of(commands, "\n")) {
      // Empty lines pass, so submitting an empty text is allowed and clears the commands.
      if (line.empty()) continue;
      const auto [name, param] = split_line(line);
      const engine::ChatCommand* cmd = c.chat_command(name);
      if (!cmd) {
        std::string msg =
            tr("Error: The command “@1” does not exist; your command block has not been changed. "
               "Use the “help” chat command for a list of available commands.",
               {name});
        // A line such as "/time 12000" has the name "/time", which is not registered, so the
        // message points at the slash.
        if (!name.empty() && name[0] == '/') msg += tr(" Hint: Try to remove the leading slash.");
        return engine::colorize(kRed, msg);
      }
      const engine::PrivCheck check = c.has_privs(player, cmd->privs);
      // Only the first missing privilege is named, even if the command needs several the editor
      // lacks.
      if (!check.ok)
        return engine::colorize(
            kRed, tr("Error: You have insufficient privileges to use the command “@1” (missing "
                     "privilege: @2)! The command block has not been changed.",
                     {name, check.missing.front()}));
    }
    return std::nullopt;
  }

  // The power came on: the commands run once, top to bottom, for the commander.
  void action_on(v3i pos, const Node& b) {
    // A block that is already on ignores further power, so the commands run once per power-on and
    // need a power-off in between.
    if (b.name != kOff) return;
    engine::Server& s = game_.server();
    // The metadata is read after this swap, so the swap must leave it in place. Setting up the
    // block anew through `on_construct` would clear the commands and the commander. The block also
    // turns on when it has nothing to run.
    s.map().swap_block(pos, Node{kOn, b.light, b.state});
    const engine::BlockMeta* meta = s.map().find_meta(pos);
    const std::string commander = meta ? meta->get_string(kCommander) : "";
    // A block set without a placer runs for nobody.
    if (commander.empty()) return;
    // The placeholders are resolved for the whole text before the first command runs. A command
    // that moves players therefore does not change who is nearest for the lines below it.
    const std::string commands =
        resolve_commands(meta ? meta->get_string(kCommands) : "", pos, commander);
    engine::Commands& c = s.commands();
    for (const std::string& line : lines_of(commands, "\r\n")) {
      if (line.empty()) continue;
      const auto [name, param] = split_line(line);
      const engine::ChatCommand* cmd = c.chat_command(name);
      // An unknown command ends the run here; the lines above it have already taken effect and are
      // not undone.
      if (!cmd || !cmd->func) return;
      // The commands run with the commander's own privileges, as a chat line would.
      const engine::PrivCheck check = c.has_privs(commander, cmd->privs);
      if (!check.ok) {
        s.log().action("[ohmlinks_commandblock] Command block at " + engine::text_of(pos) +
                       " stops: its commander " + commander + " lacks the privilege " +
                       check.missing.front() + " for the command " + name);
        return;
      }
      const engine::ChatCommand run = *cmd;  // the function may change the registry
      run.func(commander, param);
    }
  }

  void action_off(v3i pos, const Node& b) {
    // Turning off only swaps the block back, which makes it ready for the next power-on; no
    // command runs.
    if (b.name == kOn) game_.server().map().swap_block(pos, Node{kOff, b.light, b.state});
  }

  // Decides whether the form offers editing. `on_submit` tests the same three conditions again,
  // because they may have changed while the form was open, and it can answer each refusal in its
  // own way.
  bool may_edit(v3i pos, const std::string& player) {
    engine::Server& s = game_.server();
    return s.settings().get_bool("creative_mode", false) &&
           !s.interact().is_protected(pos, player) && s.commands().has_priv(player, kMaphack);
  }

  void show_form(v3i pos, const std::string& player) {
    engine::Server& s = game_.server();
    const engine::Translator tr = translator();
    const engine::BlockMeta* meta = s.map().find_meta(pos);
    const std::string commands = meta ? meta->get_string(kCommands) : "";
    const std::string commander = meta ? meta->get_string(kCommander) : "";
    engine::FormBuilder f;
    f.size(9, 5);
    // Viewers who may not edit still see the commands, but get no Submit button.
    if (may_edit(pos, player)) {
      f.textarea(0.5, 0.5, 8.5, 3.5, kCommands, tr("Commands:"), commands);
      f.exitbutton(3.3, 4.4, 2, 0.6, "submit", tr("Submit"));
    } else if (commands.empty()) {
      f.label(0.5, 0.5, tr("No commands."));
    } else {
      f.textarea(0.5, 0.5, 8.5, 3.5, "", tr("Commands:"), commands);
    }
    f.imagebutton(8, 4.4, 0.6, 0.6, "doc_button_icon_lores.png", "doc", "");
    f.tooltip("doc", tr("Help"));
    // Without a commander the commands never run, so the form says that the block has to be
    // replaced; editing does not set a commander.
    f.label(0.5, 4.2,
            commander.empty() ? tr("Error: No commander! Block must be replaced.")
                              : tr("Commander: @1", {commander}));
    s.screens().show_form(player, form_name(pos), f.text());
  }

  void on_submit(engine::Player& player, const std::string& form, const engine::Fields& fields) {
    // The hook is called for forms of other blocks too; the prefix sorts them out.
    if (form.rfind(kFormPrefix, 0) != 0) return;
    // The commands field alone is not enough: the submission must also come from Submit, the enter
    // key or the help button. Closing the form otherwise stores nothing.
    if (!fields.count(kCommands) ||
        (!fields.count("submit") && !fields.count("key_enter") && !fields.count("doc")))
      return;
    engine::Server& s = game_.server();
    const engine::Translator tr = translator();
    const std::string name = player.name();
    auto tell = [&](const std::string& text) { s.screens().send_chat(name, text); };
    if (!s.commands().has_priv(name, kMaphack)) {
      tell(tr("Access denied. You need the “maphack” privilege to edit command blocks."));
      return;
    }
    if (fields.count("doc")) {
      if (game_.doc) game_.doc->show_entry(name, "nodes", kOff, true);
      return;
    }
    // The position travels in the form's name, and the block is looked up again because it may
    // have been dug since the form was opened. Both states are accepted, so a powered block can be
    // edited too; the new text then waits for the next power-on.
    const std::optional<v3i> pos = form_pos(form);
    const std::string at = pos ? s.map().get_block(*pos).name : "";
    if (!pos || (at != kOff && at != kOn)) {
      tell(tr("Editing the command block has failed! The command block is gone."));
      return;
    }
    if (!s.settings().get_bool("creative_mode", false)) {
      tell(
          tr("Editing the command block has failed! You can only change the command block in "
             "Creative Mode!"));
      return;
    }
    if (s.interact().is_protected(*pos, name)) {
      // The attempt is recorded as a protection violation, and the commands stay as they were.
      s.interact().record_protection_violation(*pos, name);
      return;
    }
    const std::string& commands = fields.at(kCommands);
    // The text is stored whole or not at all: one refused line leaves the old commands in place.
    if (std::optional<std::string> error = check_commands(commands, name)) {
      tell(*error);
      return;
    }
    // Only the commands change here. The commander stays the player who placed the block, even
    // when another player edits it.
    if (engine::BlockMeta* meta = s.map().meta(*pos)) meta->set_string(kCommands, commands);
  }

  std::optional<engine::ItemStack> place(engine::ItemStack stack, const engine::ObjectRef& placer,
                                         const engine::PointedThing& pointed) {
    engine::Server& s = game_.server();
    // Each early return hands back the stack, so a refused placement costs no item.
    if (!pointed.is_node()) return stack;
    const engine::Player* player = engine::player_of(placer);
    const Node under = s.map().get_block(pointed.under);
    const engine::NodeDef* def = s.registry().block(under.name);
    // A pointed block that reacts to a right-click goes first, so that a chest, for example, opens
    // instead of getting a command block put against it. Sneaking skips this; a placer that is not
    // a player cannot sneak and so always triggers the handler.
    if (def && def->on_right_click && !(player && player->controls().sneak)) {
      // A copy of the handler is called, so it stays valid even if the call changes the definition
      // it came from.
      auto handler = def->on_right_click;
      std::optional<engine::ItemStack> result =
          handler(pointed.under, under, placer, stack, pointed);
      // A handler that returns nothing leaves the stack as it was.
      return result ? *result : stack;
    }
    const std::string name = player ? player->name() : "";
    if (!s.commands().has_priv(name, kMaphack)) {
      s.screens().send_chat(name, translator()("Placement denied. You need the “maphack” "
                                               "privilege to place command blocks."));
      return stack;
    }
    return s.interact().place_block_item(std::move(stack), placer, pointed).first;
  }

 private:
  engine::Translator translator() { return game_.server().translator("ohmlinks_commandblock"); }
  Game& game_;
};

// Makes the definition of one of the two states. What they share, including the form and the
// metadata set-up, is the same for both; the `on` branch adds the reaction to lost power and the
// other one the reaction to new power. The callbacks hold `cb` by shared pointer, which keeps the
// object alive as long as the definitions.
engine::NodeDef block_def(Game& game, const std::shared_ptr<CommandBlock>& cb, bool on) {
  const engine::Translator tr = game.server().translator("ohmlinks_commandblock");
  engine::NodeDef d;
  d.name = on ? kOn : kOff;
  d.tiles = {"dravo_commandblock_off.png^[verticalframe:32:2"};
  d.ground_content = false;
  d.sounds = VkrSounds::node_sound_stone_defaults();
  d.drop = engine::Drop("");
  vkr_autogroup::kHardness.set(d, -1.0);
  vkr_autogroup::kBlastResistance.set(d, 18000000.0);
  d.groups = {{"creative_breakable", 1}};
  ohmlinks::SignalDef sig;
  ohmlinks::Effector e;
  // The block takes power from the neighbours of the `alldirs` rule list, in the off and the on
  // state alike.
  e.rules.list = game.ohmlink->rules.alldirs;
  if (on) {
    d.groups["ohmlink_effector_on"] = 1;
    d.groups["not_in_creative_inventory"] = 1;
    // The powered state gets no help entry of its own; the alias added at loading leads to the
    // entry of the unpowered block.
    doc_items::kCreateEntry.set(d, false);
    e.action_off = [cb](v3i pos, const Node& b, const engine::Value&) { cb->action_off(pos, b); };
  } else {
    d.description = tr("Command Block");
    d.groups["ohmlink_effector_off"] = 1;
    doc_items::kLongdesc.set(
        d, tr("Command blocks are mighty redstone components which are able to alter reality "
              "itself. In other words, they cause the server to execute server commands when "
              "they are supplied with redstone power."));
    doc_items::kUsagehelp.set(
        d, tr("Everyone can activate a command block and look at its commands, but not everyone "
              "can edit and place them.\n\nTo view the commands in a command block, use it. To "
              "activate the command block, just supply it with redstone power. This will execute "
              "the commands once. To execute the commands again, turn the redstone power off and "
              "on again.\n\nTo be able to place a command block and change the commands, you "
              "need to be in Creative Mode and must have the “maphack” privilege. A new command "
              "block does not have any commands and does nothing. Use the command block (in "
              "Creative Mode!) to edit its commands. Read the help entry “Advanced usage > "
              "Server Commands” to understand how commands work. Each line contains a single "
              "command. You enter them like you would in the console, but without the leading "
              "slash. The commands will be executed from top to bottom.\n\nAll commands will be "
              "executed on behalf of the player who placed the command block, as if the player "
              "typed in the commands. This player is said to be the “commander” of the "
              "block.\n\nCommand blocks support placeholders, insert one of these placeholders "
              "and they will be replaced by some other text:\n• “@@c”: commander of this "
              "command block\n• “@@n” or “@@p”: nearest player from the command block\n• "
              "“@@f” farthest player from the command block\n• “@@r”: random player currently "
              "in the world\n• “@@@@”: literal “@@” sign\n\nExample 1:\n    time 12000\nSets "
              "the game clock to 12:00\n\nExample 2:\n    give @@n vkr_core:apple 5\nGives the "
              "nearest player 5 apples"));
    e.action_on = [cb](v3i pos, const Node& b, const engine::Value&) { cb->action_on(pos, b); };
  }
  sig.effector = e;
  ohmlinks::kOhmlinks.set(d, sig);
  engine::Server& s = game.server();
  // Gives a new block empty strings, which `action_on` and the form read as having no commands and
  // no commander.
  d.on_construct = [&s](v3i pos) {
    if (engine::BlockMeta* meta = s.map().meta(pos)) {
      meta->set_string(kCommands, "");
      meta->set_string(kCommander, "");
    }
  };
  // This is the one place that records a commander. A block placed by something other than a
  // player keeps the empty one and runs nothing.
  d.after_place = [&s](v3i pos, const engine::ObjectRef& placer, const engine::ItemStack&,
                       const engine::PointedThing&) {
    if (placer && placer->is_player())
      if (engine::BlockMeta* meta = s.map().meta(pos))
        meta->set_string(kCommander, placer->player_name());
    return false;
  };
  d.on_place = [cb](engine::ItemStack stack, const engine::ObjectRef& placer,
                    const engine::PointedThing& pointed) {
    return cb->place(std::move(stack), placer, pointed);
  };
  d.on_right_click = [cb](v3i pos, const Node&, const engine::ObjectRef& clicker,
                          engine::ItemStack stack, const engine::PointedThing&) {
    // Opening the form needs no privilege; `show_form` decides between the editable and the
    // read-only view.
    if (clicker && clicker->is_player()) cb->show_form(pos, clicker->player_name());
    return std::optional<engine::ItemStack>(stack);
  };
  return d;
}

}  // namespace

std::string ohmlinks_commandblock::form_name(v3i pos) {
  // The coordinates are joined with "_", which `form_pos` takes apart again: (-3, 64, 12) gives
  // "commandblock_-3_64_12". The two functions must be changed together.
  return std::string(kFormPrefix) + std::to_string(pos.x) + "_" + std::to_string(pos.y) + "_" +
         std::to_string(pos.z);
}

std::optional<v3i> ohmlinks_commandblock::form_pos(const std::string& name) {
  if (name.rfind(kFormPrefix, 0) != 0) return std::nullopt;
  // A minus sign does not split, so negative coordinates stay whole. More or fewer than three
  // parts means that the name was not made by `form_name`.
  const std::vector<std::string> parts =
      lines_of(name.substr(std::string(kFormPrefix).size()), "_");
  if (parts.size() != 3) return std::nullopt;
  int v[3];
  for (int i = 0; i < 3; ++i) {
    const std::string& p = parts[static_cast<size_t>(i)];
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), v[i]);
    // The number must fill its part to the end: "12x" stops early and is refused, as are an empty
    // part and a value too large for an int.
    if (p.empty() || ec != std::errc() || end != p.data() + p.size()) return std::nullopt;
  }
  return v3i{v[0], v[1], v[2]};
}

void load_ohmlinks_commandblock(Game& game) {
  engine::Server& s = game.server();
  // Both definitions and the form hook share this one object. It keeps a reference to `game`,
  // which therefore has to outlive the registered callbacks.
  auto cb = std::make_shared<CommandBlock>(game);
  s.registry().register_block(block_def(game, cb, false));
  s.registry().register_block(block_def(game, cb, true));
  s.hooks().form_submit.push_back(
      [cb](engine::Player& player, const std::string& form, const engine::Fields& fields) {
        cb->on_submit(player, form, fields);
      });
  // `game.doc` is null when the help is not loaded; the blocks work without it.
  if (game.doc) game.doc->add_entry_alias("nodes", kOff, "nodes", kOn);
}

}  // namespace survival
