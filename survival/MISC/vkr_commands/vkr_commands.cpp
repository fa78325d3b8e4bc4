/*
 * Gives the game its chat commands and the short aliases. Loading registers the commands first and
 * copies the alias definitions afterwards, since the alias `who` takes `list`, which is itself
 * registered here. Each handler answers with a CommandResult: a refusal carries a translated
 * reason, and a success has an empty reply where the output has already gone out by another way.
 * The handlers keep references to the game or its server, so both must outlive the registered
 * commands.
 */
#include "survival/MISC/vkr_commands/vkr_commands.h"

#include <cmath>
#include <cstdlib>
#include <regex>
#include <utility>

#include "engine/core/item_stack.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "survival/ENTITIES/zuva_da/zuva_da_fields.h"
#include "survival/ITEMS/gearward/gearward.h"
#include "survival/PLAYER/vkr_death_messages/vkr_death_messages.h"
#include "survival/game.h"

namespace survival {

namespace {

using zuva_da::kTotem;
// Both the registration of the privilege and the requirement of `say` use this constant, so the
// two cannot drift apart.
constexpr const char* kAnnounce = "announce";

// Alias -> the command whose definition it takes.
constexpr std::pair<const char*, const char*> kAliases[] = {
    {"?", "help"},        {"who", "list"},           {"pardon", "unban"},
    {"stop", "shutdown"}, {"summon", "spawnentity"}, {"tell", "msg"},
    {"w", "msg"},         {"tp", "teleport"},        {"clear", "clearinv"},
};

// The reply must already be translated, as it is passed on unchanged.
engine::CommandResult refuse(std::string reply) { return {false, std::move(reply)}; }

// A decimal number made only of digits, "." and "-", converted whole.
std::optional<double> to_number(const std::string& text) {
  // strtod stops at the first character it cannot use, so the end pointer exposes partial numbers:
  // "1.2.3" stops after "1.2", and "-" converts nothing. The finite check drops digit strings too
  // large for a double. Empty text would count as 0, but the pattern in parse_setblock demands at
  // least one character.
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The cell of a coordinate (rounded to the nearest whole number); absent far outside the map.
std::optional<int> to_cell(double v) {
  // Halves go up, also below zero: 2.2 gives 2, -1.8 gives -2 and -1.5 gives -1.
  const double r = std::floor(v + 0.5);
  // Converting a double that does not fit an int is undefined, so the bound has to come before the
  // cast.
  if (std::fabs(r) > 1e9) return std::nullopt;
  return static_cast<int>(r);
}

// An empty parameter means the caller. Refusals come before any change; then the totem is taken
// and the death message handed over, both before the health drops, because they must be in place
// when the death happens. Success is judged by the health afterwards, not by the call having been
// made.
engine::CommandResult kill(Game& game, const engine::Translator& tr, const std::string& caller,
                           const std::string& param) {
  engine::Server& s = game.server();
  if (!s.damage_enabled())
    return refuse(tr("Players can't be killed right now, damage has been disabled."));
  const std::string name = param.empty() ? caller : param;
  engine::Player* victim = s.players().player(name);
  if (!victim) return refuse(tr("Player @1 does not exist.", {name}));
  // Compared by name, so a caller who types their own name also gets the suicide wording.
  const bool self = name == caller;
  if (victim->health() <= 0)
    return refuse(self ? tr("You are already dead") : tr("@1 is already dead", {name}));
  // A wielded totem would rescue the victim from this death.
  const engine::ItemStack wielded = victim->wielded();
  // The stack was copied before the hand is emptied, so a kill that fails can give it back.
  const bool had_totem = wielded.get_name() == kTotem;
  if (had_totem) victim->set_wielded(engine::ItemStack());
  if (game.vkr_death_messages)
    game.vkr_death_messages->player_damage(
        *victim,
        self ? tr("@1 committed suicide.", {name}) : tr("@1 was killed by @2.", {name, caller}));
  // The kill passes the armor's chance to cancel a hit.
  engine::HpReason reason;
  reason.extra = engine::Value::table();
  reason.extra.set(Armor::kUnfilteredReason, true);
  victim->set_health(0, reason);
  // A health-change filter may still have kept the victim alive: then nothing was killed.
  if (victim->is_valid() && victim->health() > 0) {
    // Only an empty hand gets the totem back, so an item that arrived there in the meantime is not
    // overwritten.
    if (had_totem && victim->wielded().is_empty()) victim->set_wielded(wielded);
    return refuse(tr("@1 could not be killed.", {name}));
  }
  s.log().action(self ? name + " committed suicide using /kill"
                      : engine::Commands::caller_text(caller) + " killed " + name + " using /kill");
  return {true, ""};
}

// Text of the wrong form, a coordinate out of range and a placement the map rejects share one
// reply; a name that is no block gets "Invalid node". The map is touched only after every check
// has passed.
engine::CommandResult setblock(Game& game, const engine::Translator& tr, const std::string& param) {
  engine::Server& s = game.server();
  const std::string invalid = tr("Invalid parameters (see /help setblock)");
  const std::optional<SetblockParams> p = parse_setblock(param);
  if (!p) return refuse(invalid);
  const std::optional<int> x = to_cell(p->x), y = to_cell(p->y), z = to_cell(p->z);
  if (!x || !y || !z) return refuse(invalid);
  // The block string is read as an item stack, so "vkr_core:stone 5" is accepted: only the name is
  // placed, while the reply repeats the text as typed.
  const std::optional<engine::ItemStack> stack = engine::ItemStack::parse(p->node);
  const engine::Registry& reg = s.registry();
  if (!stack || stack->is_empty()) return refuse(tr("Invalid node"));
  // Aliases are resolved first so that the block lookup and the placed node both use the real
  // name. An item that is no block, such as a stick, is refused here.
  const std::string name = reg.resolve_alias(stack->get_name());
  if (!reg.block(name)) return refuse(tr("Invalid node"));
  if (!s.map().set_block({*x, *y, *z}, engine::Node{name, 0, 0})) return refuse(invalid);
  return {true, tr("@1 spawned.", {p->node})};
}

void register_commands(Game& game) {
  engine::Server& s = game.server();
  engine::Commands& commands = s.commands();
  const engine::Translator tr = s.translator("vkr_commands");

  engine::PrivilegeDef announce;
  announce.description = tr("Can use /say");
  // Even the single player has to be granted this privilege explicitly.
  announce.give_to_singleplayer = false;
  commands.register_privilege(kAnnounce, announce);

  commands.register_chat_command("kill",
                                 {tr("[<name>]"),
                                  tr("Kill player or yourself"),
                                  {"server"},
                                  [&game, tr](const std::string& caller, const std::string& param) {
                                    return kill(game, tr, caller, param);
                                  }});

  commands.register_chat_command(
      "say",
      {tr("<message>"),
       tr("Send a message to every player"),
       {kAnnounce},
       [&s, tr](const std::string& caller, const std::string& param) -> engine::CommandResult {
         if (param.empty()) return refuse(tr("Invalid usage, see /help say."));
         // Only the message counts, not the "[name] " put before it, and a message of exactly the
         // limit passes.
         const size_t limit = s.players().chat_message_max_size();
         if (engine::text_length(param) > limit)
           return refuse(
               tr("Message too long: the limit is @1 characters.", {std::to_string(limit)}));
         s.screens().broadcast_chat("[" + caller + "] " + param);
         return {true, ""};
       }});

  commands.register_chat_command("setblock",
                                 {tr("<X>,<Y>,<Z> <NodeString>"),
                                  tr("Set node at given position"),
                                  {"give", "interact"},
                                  [&game, tr](const std::string&, const std::string& param) {
                                    return setblock(game, tr, param);
                                  }});

  commands.register_chat_command(
      "list", {"",
               tr("Show who is logged on"),
               {},
               [&s](const std::string& caller, const std::string&) -> engine::CommandResult {
                 std::string text;
                 for (const engine::Player* p : s.players().connected_players())
                   text += p->name() + "\n";
                 s.screens().send_chat(caller, text);
                 return {true, ""};
               }});

  commands.register_chat_command(
      "seed", {"",
               tr("Displays the world seed"),
               {},
               [&s](const std::string& caller, const std::string&) -> engine::CommandResult {
                 // A seed present in the generator settings is shown as its text; otherwise the
                 // numeric world seed is shown.
                 s.screens().send_chat(
                     caller, s.generator_setting("seed").value_or(std::to_string(s.world_seed())));
                 return {true, ""};
               }});

  // If `ban` is not registered, the lookup gives null and the privilege `ban` is required by name.
  const engine::ChatCommand* ban = commands.chat_command("ban");
  commands.register_chat_command(
      "banlist", {"", tr("List bans"), ban ? ban->privs : engine::PrivSet{"ban"},
                  [&s, tr](const std::string&, const std::string&) -> engine::CommandResult {
                    return {true, tr("Ban list: @1", {s.commands().ban_list_text()})};
                  }});
}

}  // namespace

std::optional<SetblockParams> parse_setblock(const std::string& param) {
  // Compiled once, on the first call. The pattern checks only which characters a number has, so
  // "1--" matches and is left for to_number to refuse.
  static const std::regex form(R"(^([0-9.\-]+)[, ] *([0-9.\-]+)[, ] *([0-9.\-]+) +(.+)$)");
  std::smatch m;
  if (!std::regex_match(param, m, form)) return std::nullopt;
  const std::optional<double> x = to_number(m[1]), y = to_number(m[2]), z = to_number(m[3]);
  if (!x || !y || !z) return std::nullopt;
  return SetblockParams{*x, *y, *z, m[4]};
}

void load_vkr_commands(Game& game) {
  engine::Server& s = game.server();
  register_commands(game);
  engine::Commands& commands = s.commands();
  for (const auto& [alias, target] : kAliases) {
    const engine::ChatCommand* def = commands.chat_command(target);
    if (!def) {
      // A missing target costs only its own alias; the remaining ones are still registered.
      s.log().warning(std::string("[vkr_commands] no command /") + target + " for the alias /" +
                      alias);
      continue;
    }
    commands.register_chat_command(alias, *def);
  }
}

}  // namespace survival
