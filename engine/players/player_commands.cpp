// The built-in chat commands that need players: kill, msg, teleport, clearinv, give and
// spawnentity (registered through the core's command registry, so that games may replace
// them or take their definitions).
#include <cmath>

#include "engine/core/pos_text.h"
#include "engine/core/text.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"

namespace engine {

namespace {

// The first word and the rest after its blanks.
std::pair<std::string, std::string> first_word(const std::string& param) {
  // "bob  t:stone 7" gives "bob" and "t:stone 7": only the first run of blanks splits, so the rest
  // keeps its own spaces.
  std::string t(trim(param));
  size_t blank = t.find_first_of(" \t");
  if (blank == std::string::npos) return {t, ""};
  return {t.substr(0, blank), std::string(trim(t.substr(blank)))};
}

std::string pos_text(v3f p) { return pos_to_text({p.x, p.y, p.z}); }

std::optional<v3f> parse_pos(const std::string& text) {
  auto p = text_to_pos(text);
  if (!p) return std::nullopt;
  return v3f{(*p)[0], (*p)[1], (*p)[2]};
}

CommandResult fail(std::string reply) { return CommandResult{false, std::move(reply)}; }
CommandResult done(std::string reply) { return CommandResult{true, std::move(reply)}; }

}  // namespace

// The callbacks hold this or the server by reference, so both must outlive the registered
// commands. Apart from clearinv, which has a rule that depends on its target, the callbacks check
// no privileges themselves; the set given in each ChatCommand states what the caller needs.
void Players::register_commands() {
  Commands& commands = server_.commands();
  Server& server = server_;

  commands.register_chat_command(
      "kill", ChatCommand{"[<name>]",
                          "Kill a player or yourself",
                          {"server"},
                          [this](const std::string& caller, const std::string& param) {
                            // Without an argument the command acts on the caller. The console has
                            // an empty caller name, so it must name somebody.
                            std::string name(trim(param).empty() ? caller : trim(param));
                            if (name.empty()) return fail("Give the name of a player.");
                            Player* p = player(name);
                            if (!p) return fail("Player " + name + " is not online.");
                            // Goes through set_health with the default reason, so health filters,
                            // plain hooks and death hooks take part as in other health changes.
                            p->set_health(0);
                            return done("Killed " + name + ".");
                          }});

  commands.register_chat_command(
      "msg", ChatCommand{"<name> <message>",
                         "Send a direct message to a player",
                         {"shout"},
                         [&server, this](const std::string& caller, const std::string& param) {
                           auto [name, text] = first_word(param);
                           if (name.empty() || text.empty())
                             return fail("Invalid usage, see /help msg.");
                           // The limit is applied to the message alone, without the "DM from"
                           // prefix that is added later.
                           if (auto too_long = chat_length_refusal(text)) return fail(*too_long);
                           if (!player(name)) return fail("The player " + name + " is not online.");
                           std::string from = caller.empty() ? "the server" : caller;
                           server.engine_log(LogLevel::Action,
                                             "DM from " + from + " to " + name + ": " + text);
                           server.screens().send_chat(name, "DM from " + from + ": " + text);
                           return done("Message sent.");
                         }});

  commands.register_chat_command(
      "teleport",
      ChatCommand{
          "<x>,<y>,<z> | <name> | <name> <name>",
          "Teleport yourself to a position or a player, or one player to another",
          {"teleport"},
          [this](const std::string& caller, const std::string& param) {
            std::string text(trim(param));
            Player* who = nullptr;
            std::optional<v3f> to;
            // A position is tried before names, so text that parses as one is not looked up as a
            // player. The caller may be no player at all here; the shared null check below handles
            // that.
            if (auto p = parse_pos(text)) {
              who = player(caller);
              to = p;
            } else {
              auto [first, second] = first_word(text);
              // A blank inside the second part means three or more words, which fits none of the
              // forms.
              if (first.empty() || second.find_first_of(" \t") != std::string::npos)
                return fail("Invalid usage, see /help teleport.");
              // One name is the destination and the caller moves; with two, the first player moves
              // to the second. "bob ana" therefore gives who = bob and target = ana.
              std::string target = second.empty() ? first : second;
              who = player(second.empty() ? caller : first);
              Player* t = player(target);
              if (!t) return fail("Player " + target + " is not online.");
              to = t->get_pos();
            }
            if (!who) return fail("The player to teleport is not online.");
            // Checked for both forms, so a destination taken from another player's position must
            // also lie within the limits.
            if (!server_.map().position_in_limits(*to))
              return fail("The position " + pos_text(*to) + " is outside the world limits.");
            who->set_pos(*to);
            // Reads the position back after the move, so the reply shows where the player actually
            // is.
            return done("Teleported " + who->name() + " to " + pos_text(who->get_pos()) + ".");
          }});

  commands.register_chat_command(
      "clearinv", ChatCommand{"[<name>]",
                              "Clear the inventory of yourself or another player",
                              {},
                              [&server, this](const std::string& caller, const std::string& param) {
                                // Giving one's own name counts the same as giving none, because
                                // the privilege check below compares the resolved name with the
                                // caller.
                                std::string name(trim(param).empty() ? caller : trim(param));
                                if (name.empty()) return fail("Give the name of a player.");
                                // The server console (no caller) may clear anybody's.
                                if (name != caller && !caller.empty() &&
                                    !server.commands().has_priv(caller, "server"))
                                  return fail("Missing privileges: server");
                                Player* p = player(name);
                                if (!p) return fail("Player " + name + " is not online.");
                                Inventory& inv = p->inventory();
                                // Each list is replaced by as many default stacks as it has slots,
                                // which empties it but keeps its size. A shorter vector would not
                                // state the full contents.
                                for (const std::string& list : inv.lists())
                                  inv.set_list(list, std::vector<ItemStack>(inv.get_size(list)));
                                server.engine_log(LogLevel::Action,
                                                  Commands::caller_text(caller) +
                                                      " clears the inventory of " + name);
                                return done("Cleared the inventory of " + name + ".");
                              }});

  commands.register_chat_command(
      "give",
      ChatCommand{"<name> <item string>",
                  "Give an item to a player",
                  {"give"},
                  [&server, this](const std::string& caller, const std::string& param) {
                    // Everything after the name is the item string, so "bob t:stone 7" keeps the
                    // count with the item.
                    auto [name, item] = first_word(param);
                    if (name.empty() || item.empty()) return fail("Invalid usage, see /help give.");
                    std::optional<ItemStack> stack = ItemStack::parse(item);
                    // Text that parses can still hold nothing: "t:stone 0" is refused here.
                    if (!stack || stack->is_empty())
                      return fail("Cannot give an invalid item string.");
                    const Registry& reg = server.registry();
                    // The checks below use the resolved name, so an alias cannot get round the
                    // unknown, reserved or not-obtainable rules.
                    const std::string item_name = reg.resolve_alias(stack->get_name());
                    if (!reg.item(item_name) || is_reserved_item_name(item_name))
                      return fail("Cannot give an unknown item.");
                    if (reg.group_rating(item_name, kGroupNotObtainable) != 0)
                      return fail("Cannot give " + item_name + ": no player may have it.");
                    Player* p = player(name);
                    if (!p) return fail("Player " + name + " is not online.");
                    // add_item returns what did not fit. If 2 of 7 stones find no room, the reply
                    // names 2 of "t:stone 7"; the command still succeeds, even when the inventory
                    // took nothing.
                    ItemStack left = p->inventory().add_item(reg, "main", *stack);
                    server.engine_log(LogLevel::Action, Commands::caller_text(caller) + " gives " +
                                                            name + " " + stack->to_string());
                    if (!left.is_empty())
                      return done(name + " had no room for " + std::to_string(left.get_count()) +
                                  " of " + stack->to_string() + ".");
                    return done(name + " receives " + stack->to_string() + ".");
                  }});

  commands.register_chat_command(
      "spawnentity",
      ChatCommand{"<kind> [<x>,<y>,<z>]",
                  "Spawn an entity at a position or at yourself",
                  {"give"},
                  [&server, this](const std::string& caller, const std::string& param) {
                    auto [kind, rest] = first_word(param);
                    if (kind.empty()) return fail("Invalid usage, see /help spawnentity.");
                    std::optional<v3f> pos;
                    if (!rest.empty()) {
                      // A position that was given but cannot be read is an error; it does not fall
                      // back to the caller's own position.
                      pos = parse_pos(rest);
                      if (!pos) return fail("Invalid position " + rest + ".");
                    } else if (Player* p = player(caller)) {
                      pos = p->get_pos();
                    } else {
                      return fail("Give a position.");
                    }
                    // The kinds that take their item or block after spawning would be
                    // empty, and remove themselves at once.
                    if (const EntityKind* k = server.entities().entity_kind(kind)) {
                      if (k->set_item) return fail("Cannot spawn " + kind + " without an item.");
                      if (k->take_block) return fail("Cannot spawn " + kind + " without a block.");
                    }
                    ObjectRef obj = server.entities().spawn_entity(*pos, kind);
                    if (!obj) return fail("Cannot spawn " + kind + " at " + pos_text(*pos) + ".");
                    return done(kind + " spawned at " + pos_text(*pos) + ".");
                  }});
}

}  // namespace engine
