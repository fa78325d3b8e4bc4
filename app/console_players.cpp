/*
 * Gives the console its player requests (join, leave, as, pos, look, wield, keys, give and more)
 * and prints what a player received as a result. Most requests go through as_player, which finds
 * the current player, runs the request and then prints the player's news. PlayerView holds that
 * news state: for each player name, a mark in the chat, form, sound and HUD logs up to which
 * entries were handled. Printing moves the marks on, so all handlers share one view and an entry
 * is not printed twice. A join has to set the marks before the player enters, or what the join
 * itself raises would be lost among older entries.
 */
#include "app/console_players.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "app/form_text.h"
#include "engine/core/format.h"
#include "engine/core/pos_text.h"
#include "engine/map/map.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/world/area_loader.h"

namespace quarry {

using engine::Player;
using engine::v3f;

namespace {

// Radians per degree: multiply typed angles by it, divide by it for printing.
constexpr double kDegree = std::numbers::pi / 180;

// A coordinate as people read it: at most 3 decimals, no float noise (numbers far beyond
// any world in the plain form, 1e+40).
std::string coordinate_text(double x) {
  return std::abs(x) < 1e15 ? engine::fmt_decimals(x, 3) : engine::fmt_plain(x);
}

std::string pos_text(v3f p) {
  return "(" + coordinate_text(p.x) + "," + coordinate_text(p.y) + "," + coordinate_text(p.z) + ")";
}

// Gives nothing for text that is no decimal number and for infinite or NaN values, so callers need
// to check only range and wholeness.
std::optional<double> number(const std::string& text) {
  auto n = engine::parse_decimal(text);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

// Reads three coordinates starting at word `first`, which must be the last words of the line. With
// `first` 1, "pos 1 2 3" has the required 4 words, while one word more or fewer gives nothing.
std::optional<v3f> position(const RequestLine& l, size_t first) {
  if (l.words.size() != first + 3) return std::nullopt;
  auto x = number(l.words[first]), y = number(l.words[first + 1]), z = number(l.words[first + 2]);
  if (!x || !y || !z) return std::nullopt;
  return v3f{*x, *y, *z};
}

}  // namespace

// Prints the title line even for an empty list. An empty `title` falls back to the list's own
// name.
void print_list(Console& c, const engine::Inventory& inv, const std::string& list,
                const std::string& title) {
  const int size = inv.get_size(list);
  std::string head = (title.empty() ? list : title) + " (" + std::to_string(size) +
                     (size == 1 ? " slot" : " slots");
  // A width of 0 counts as none and is left out.
  if (int w = inv.get_width(list)) head += ", width " + std::to_string(w);
  c.print(head + ")");
  for (int i = 0; i < inv.get_size(list); ++i) {
    engine::ItemStack s = inv.get_stack(list, i);
    // Empty slots are skipped, but the number shown is the real slot index, ready for use in a
    // later request.
    if (!s.is_empty()) c.print("  " + std::to_string(i) + ": " + s.to_string());
  }
}

namespace {

std::string hud_text(int id, const engine::HudElement& e) {
  auto vec = [](engine::HudVec v) {
    return "(" + engine::fmt_plain(v.x) + "," + engine::fmt_plain(v.y) + ")";
  };
  std::string out = "hud " + std::to_string(id) + " " + e.kind;
  if (!e.name.empty()) out += " name=" + e.name;
  out += " text=\"" + e.text + "\" number=" + std::to_string(e.number) +
         " position=" + vec(e.position) + " offset=" + vec(e.offset);
  return out;
}

// Prints the refusal the player holds at this moment, so call it directly after the request that
// failed.
void refused(Console& c, Player& p) { c.print("refused: " + p.last_refusal()); }

}  // namespace

// Keeps only a reference: the server has to outlive the view and thus the handlers that share it.
PlayerView::PlayerView(engine::Server& server) : server_(server) {}

// The marks of a player who has seen everything so far: in each log, the number its next entry
// will get.
PlayerView::Marks PlayerView::now() const {
  engine::Screens& s = server_.screens();
  return Marks{s.chat_log().next_seq(), s.form_log().next_seq(), s.sound_log().next_seq(),
               s.hud_log().next_seq()};
}

// Returns a reference so that callers can advance the marks in place; the first request for a name
// creates its entry.
PlayerView::Marks& PlayerView::marks(const std::string& name) {
  // A player the console has printed nothing of yet: everything it received is news.
  return marks_[name];
}

// Drops whatever was still unprinted for this name, such as entries from an earlier stay on the
// server.
void PlayerView::start(const std::string& name) { marks_[name] = now(); }

// Passes over the form events raised so far without printing them; the chat, sound and HUD marks
// stay where they are.
void PlayerView::skip_forms(const std::string& name) {
  marks(name).forms = server_.screens().form_log().next_seq();
}

void PlayerView::skip_hud(const std::string& name) {
  marks(name).hud = server_.screens().hud_log().next_seq();
}

void PlayerView::print_news(Console& c) {
  if (!c.player().empty()) print_news_of(c, c.player());
}

// Collects the player's unseen entries from the four logs, sorts them into the order in which they
// were raised, and prints them. `prefix` goes before each line, to tell apart the news of a player
// who is not the current one.
void PlayerView::print_news_of(Console& c, const std::string& who, const std::string& prefix) {
  if (who.empty()) return;
  engine::Screens& s = server_.screens();
  Marks& m = marks(who);
  // The new entries of the four records, each with its place in the order raised; a shown
  // form is printed whole, with the lists as they are now.
  struct News {
    uint64_t order;
    std::string text;
    // Set only for a form that was shown; `text` is then empty and the form is laid out at
    // printing time.
    std::optional<engine::FormEvent> form;
  };
  std::vector<News> news;
  // Calls `fn` for the entries from `seen` on, then moves `seen` to the log's end, also past
  // entries meant for other players.
  auto each_new = [](const auto& log, uint64_t& seen, auto&& fn) {
    // Turns a sequence number into an index, as the log's first kept entry need not be number 0.
    // With seen 10 and first_seq 4 it starts at index 6; with first_seq 12 it starts at index 0,
    // since entries 10 and 11 are no longer kept. The comparison also prevents the unsigned
    // subtraction from wrapping.
    const uint64_t first = seen > log.first_seq() ? seen - log.first_seq() : 0;
    for (size_t i = first; i < log.items().size(); ++i) fn(log.items()[i]);
    seen = log.next_seq();
  };
  each_new(s.chat_log(), m.chat, [&](const engine::ChatLine& l) {
    // The log holds lines for all players, so only those addressed to `who` are taken.
    if (l.to == who) news.push_back({l.order, "chat: " + l.text, std::nullopt});
  });
  each_new(s.form_log(), m.forms, [&](const engine::FormEvent& e) {
    if (e.player != who) return;
    if (e.kind == engine::FormEvent::Kind::Shown) news.push_back({e.order, "", e});
    if (e.kind == engine::FormEvent::Kind::Closed)
      news.push_back({e.order, form_title(c, e.name, e.block) + " closed", std::nullopt});
  });
  each_new(s.sound_log(), m.sounds, [&](const engine::SoundEvent& e) {
    // Other kinds of sound event are passed over silently, though the mark still moves past them.
    if (e.kind != engine::SoundEvent::Kind::Play) return;
    for (const std::string& h : e.hearers)
      if (h == who)
        news.push_back(
            {e.order,
             "sound " + e.spec.name + (e.loop ? " (loop " + std::to_string(e.handle) + ")" : ""),
             std::nullopt});
  });
  each_new(s.hud_log(), m.hud, [&](const engine::HudEvent& e) {
    if (e.player != who) return;
    using Kind = engine::HudEvent::Kind;
    if (e.kind == Kind::Added)
      news.push_back({e.order, hud_text(e.id, e.element) + " (added)", std::nullopt});
    if (e.kind == Kind::Changed)
      news.push_back(
          {e.order, hud_text(e.id, e.element) + " (" + e.field + " changed)", std::nullopt});
    if (e.kind == Kind::Removed)
      news.push_back({e.order, "hud " + std::to_string(e.id) + " removed", std::nullopt});
  });
  // The logs were read one after another, so a chat line of order 7 would otherwise come before a
  // sound of order 5. Being stable, the sort keeps entries of equal order as they were collected.
  std::stable_sort(news.begin(), news.end(),
                   [](const News& a, const News& b) { return a.order < b.order; });
  // May be null when the player has left; print_form copes with that by showing no inventories.
  Player* p = c.server().players().player(who);
  for (const News& n : news) {
    if (!n.form) {
      c.print(prefix + n.text);
      continue;
    }
    // The stored form text is parsed only here, and its lists are looked up now, so they show the
    // present stacks and not those at the time of the event.
    print_form(c, form_title(c, n.form->name, n.form->block), engine::parse_form(n.form->text),
               n.form->block, p, prefix);
  }
}

// The block name is looked up when the title is built, so it tells what stands there now, which
// may differ from when the form was opened.
std::string form_title(Console& c, const std::string& name, std::optional<engine::v3i> block) {
  if (!block) return "form \"" + name + "\"";
  return "form at " + engine::text_of(*block) + " (" + c.server().map().get_block(*block).name +
         ")";
}

void print_form(Console& c, const std::string& title,
                const std::vector<engine::FormElement>& elements, std::optional<engine::v3i> block,
                Player* player, const std::string& prefix) {
  c.print(prefix + title);
  FormContext ctx;
  // Without a player the name stays empty and each inventory lookup below gives null.
  ctx.player = player ? player->name() : "";
  ctx.block = block;
  // Goes through accessible(), so a list the player may not reach yields null instead of its
  // contents. The lambda borrows `c`, which is fine because `ctx` lives only as long as this call.
  ctx.inventory = [&c, player](const engine::InventoryLocation& loc) -> const engine::Inventory* {
    return player ? c.server().inventories().accessible(*player, loc) : nullptr;
  };
  const std::vector<std::string> lines = readable_form(elements, ctx);
  if (lines.empty()) c.print(prefix + "  (nothing to show)");
  for (const std::string& l : lines) c.print(prefix + l);
}

// Wraps a request so that it runs with the current player; with none, the reason is printed and
// `fn` is not called. The news follows even when `fn` returned early with a usage line or a
// refusal. The handler's copy of the shared pointer keeps the view alive.
RequestHandler as_player(std::shared_ptr<PlayerView> view, PlayerRequest fn) {
  return [view, fn](Console& c, const RequestLine& l) {
    Player* p = current_player(c);
    if (!p) return;
    fn(c, *p, l);
    view->print_news(c);
  };
}

// Null in two cases, each with its own message: no name is chosen, or the chosen name is not
// online. Callers just return on null.
Player* current_player(Console& c) {
  if (c.player().empty()) {
    c.print("no current player (join NAME or as NAME)");
    return nullptr;
  }
  Player* p = c.server().players().player(c.player());
  if (!p) c.print(c.player() + " is not online");
  return p;
}

void load_surroundings(Console& c, const Player& p) {
  // A box of reach around the eye: what the first dig, place or look may point at.
  constexpr int kReach = 8;
  const engine::v3i at = engine::cell_of(p.eye_pos());
  c.server().area_loader().prepare_area_now(at - engine::v3i{kReach, kReach, kReach},
                                            at + engine::v3i{kReach, kReach, kReach});
}

namespace {

// A join made by the console; in a local game the first player to join is its single
// player. The new player becomes the current one when there is none.
Player* console_join(Console& c, const std::string& name, const std::string& refused_text) {
  engine::Commands& commands = c.server().commands();
  // True only for the first join of a local game; later joins leave the local player's name alone.
  const bool names_local = c.server().is_single_player() && commands.local_player().empty();
  // Done before the join, so the name is already known as the local player's while the join runs.
  if (names_local) commands.set_local_player(name);
  engine::JoinResult r = c.server().players().join(name);
  if (!r) {
    // Takes back the name set above, so that a refused join does not use up the place of the local
    // player.
    if (names_local) commands.set_local_player("");
    c.print(refused_text + r.refusal +
            (r.refusal == "invalid name"
                 ? " (a name is 1 to 20 letters a-z or A-Z, digits, '_' or '-')"
                 : ""));
    return nullptr;
  }
  // Needs the joined player, because the box is laid around the eye.
  load_surroundings(c, *r.player);
  c.print(name + " joined at " + pos_text(r.player->get_pos()));
  // Both callers use the result only to test for null, and they choose the current player
  // themselves.
  return r.player.get();
}

}  // namespace

// Joins the player of this console under its configured name, or "singleplayer" when that is
// empty. Returns false if the join was refused, in which case the current player is unchanged.
bool join_local_player(Console& c) {
  const std::string name = c.local_name().empty() ? "singleplayer" : c.local_name();
  const bool local_game = c.server().is_single_player();
  // With the name set here, console_join finds a local player already present and neither sets nor
  // clears it.
  if (local_game) c.server().commands().set_local_player(name);
  if (!console_join(c, name, "join of " + name + " refused: ")) return false;
  if (local_game) {
    engine::PrivSet all;
    // Collects the privileges registered at this moment; one registered later is not part of the
    // grant.
    for (const auto& [priv, def] : c.server().commands().registered_privileges()) all.insert(priv);
    c.server().commands().grant(name, all);
  }
  c.set_player(name);
  return true;
}

// Registers the requests and returns the view, so that other groups of requests can print through
// the same marks. With a second view of their own they would print the same news again.
std::shared_ptr<PlayerView> add_player_requests(Console& console) {
  auto view = std::make_shared<PlayerView>(console.server());
  engine::Server& server = console.server();
  console.set_news_printer([view](Console& c) { view->print_news(c); });

  // Chat commands run as the current player (replies arrive as chat), or as the admin
  // with every privilege when there is none.
  console.set_command_runner([view](Console& c, const std::string& line) {
    if (Player* p = c.player().empty() ? nullptr : c.server().players().player(c.player())) {
      // The reply reaches the player as a chat entry, so it is printed with the news below.
      c.server().players().chat(*p, line);
      view->print_news(c);
      return;
    }
    // No player receives chat here, so the reply comes back in the result and is printed directly.
    engine::CommandResult r = c.server().commands().dispatch("", line, true);
    if (!r.reply.empty()) c.print(r.reply);
  });

  console.add_request("join",
                      {"join NAME", "a player joins (and becomes the current player when none is)",
                       [view](Console& c, const RequestLine& l) {
                         if (l.words.size() != 2) return c.print("usage: join NAME");
                         const std::string& name = l.words[1];
                         // What the join raises for the player (chat, forms, HUD) is news:
                         // printed after the join line, for whichever player it is.
                         view->start(name);
                         if (!console_join(c, name, "join refused: ")) return;
                         // The new player also takes over when the chosen one is no longer online.
                         const bool current =
                             c.player().empty() || !c.server().players().player(c.player());
                         if (current) c.set_player(name);
                         // Another player's news is marked: if bob joins while ana is current, his
                         // lines begin with "to bob: ".
                         view->print_news_of(c, name, current ? "" : "to " + name + ": ");
                       }});
  console.add_request("leave",
                      {"leave NAME", "a player leaves", [](Console& c, const RequestLine& l) {
                         if (l.words.size() != 2) return c.print("usage: leave NAME");
                         if (!c.server().players().leave(l.words[1]))
                           return c.print(l.words[1] + " is not online");
                         c.print(l.words[1] + " left");
                         // Otherwise the console would go on pointing at a player who is gone; now
                         // later requests ask for a new choice.
                         if (c.player() == l.words[1]) c.set_player("");
                       }});
  console.add_request(
      "as", {"as [NAME | *]",
             "print or choose the current player (* chooses none: chat commands run as the admin)",
             [view](Console& c, const RequestLine& l) {
               if (l.words.size() == 1)
                 return c.print("current player: " + (c.player().empty() ? "(none)" : c.player()));
               if (l.words.size() != 2) return c.print("usage: as [NAME | *]");
               if (l.words[1] == "*") {
                 c.set_player("");
                 return c.print("current player: (none)");
               }
               // Checked before the switch, so a mistyped name leaves the current player as it
               // was.
               if (!c.server().players().player(l.words[1]))
                 return c.print(l.words[1] + " is not online");
               c.set_player(l.words[1]);
               c.print("current player: " + l.words[1]);
               // What reached the player while another one was current.
               view->print_news_of(c, l.words[1]);
             }});
  console.add_request(
      "pos", {"pos [X Y Z]", "print or set the current player's position",
              as_player(view, [](Console& c, Player& p, const RequestLine& l) {
                // Four words set the position, one word only prints it, and any other number is a
                // usage error.
                if (l.words.size() == 4) {
                  auto at = position(l, 1);
                  if (!at) return c.print("usage: pos [X Y Z]");
                  // Tested before set_pos, so a refused position leaves the player where it was.
                  if (!c.server().map().position_in_limits(*at))
                    return c.print("refused: " + pos_text(*at) + " is outside the world limits");
                  p.set_pos(*at);
                } else if (l.words.size() != 1) {
                  return c.print("usage: pos [X Y Z]");
                }
                // Read back from the player, so the line shows the position it really has.
                c.print("pos " + pos_text(p.get_pos()));
              })});
  auto print_look = [](Console& c, Player& p) {
    // Reads the angles back from the player and turns them from radians into degrees.
    c.print("look yaw " + engine::fmt_fixed(p.yaw() / kDegree, 1) + " pitch " +
            engine::fmt_fixed(p.pitch() / kDegree, 1) + " (degrees)");
  };
  console.add_request(
      "look", {"look YAW PITCH", "turn the current player (degrees; positive pitch looks down)",
               as_player(view, [print_look](Console& c, Player& p, const RequestLine& l) {
                 // The word count is tested first because words[1] and words[2] exist only on a
                 // full line; a wrong count ends in the same usage line as a bad number.
                 auto yaw = l.words.size() == 3 ? number(l.words[1]) : std::nullopt;
                 auto pitch = l.words.size() == 3 ? number(l.words[2]) : std::nullopt;
                 if (!yaw || !pitch) return c.print("usage: look YAW PITCH");
                 if (!c.server().players().set_look(p, *yaw * kDegree, *pitch * kDegree))
                   return refused(c, p);
                 print_look(c, p);
               })});
  console.add_request(
      "face",
      {"face X Y Z", "turn the current player's eye toward the centre of a cell",
       as_player(view, [print_look](Console& c, Player& p, const RequestLine& l) {
         auto at = position(l, 1);
         if (!at) return c.print("usage: face X Y Z");
         // Measured from the eye and not from the feet, since the eye is where the look starts.
         const v3f d = *at - p.eye_pos();
         const double flat = std::sqrt(d.x * d.x + d.z * d.z);
         // A zero vector has no direction to turn to.
         if (flat == 0 && d.y == 0) return c.print("the eye is there already");
         // Positive pitch looks down, hence the minus sign. For d = (3,-5,4), flat is 5 and
         // atan2(-5,5) is -45 degrees, so the pitch becomes 45, downward.
         if (!c.server().players().set_look(p, engine::dir_to_yaw(d), -std::atan2(d.y, flat)))
           return refused(c, p);
         print_look(c, p);
       })});
  console.add_request("wield", {"wield N", "select hotbar slot N (0-based)",
                                as_player(view, [](Console& c, Player& p, const RequestLine& l) {
                                  auto n = l.words.size() == 2 ? number(l.words[1]) : std::nullopt;
                                  // Only whole numbers pass, and the limit keeps the cast to int
                                  // in range. Whether the slot exists is left to select_slot, so
                                  // "wield 9" is refused with the valid range while "wield 1.5"
                                  // gets the usage line.
                                  if (!n || *n != std::floor(*n) || std::abs(*n) > 1e6)
                                    return c.print("usage: wield N");
                                  if (!c.server().players().select_slot(p, static_cast<int>(*n)))
                                    return c.print("refused: " + p.last_refusal() +
                                                   " (the hotbar's slots are 0 to " +
                                                   std::to_string(p.hotbar_size() - 1) + ")");
                                  engine::ItemStack s = p.wielded();
                                  c.print("wield " + std::to_string(p.wield_index()) + ": " +
                                          (s.is_empty() ? "(empty)" : s.to_string()));
                                })});
  // The movement keys: held controls that the server's player movement applies while
  // steps run.
  struct Key {
    const char* name;
    // Points at a field of Controls, which lets one function switch whichever key was named.
    bool engine::Controls::*control;
  };
  // Static, because the handlers use the table long after this function has returned.
  static constexpr Key kKeys[] = {
      {"up", &engine::Controls::up},     {"down", &engine::Controls::down},
      {"left", &engine::Controls::left}, {"right", &engine::Controls::right},
      {"jump", &engine::Controls::jump}, {"sneak", &engine::Controls::sneak},
      {"aux1", &engine::Controls::aux1},
  };
  // Shared by key and sneak; the caller passes its own usage text, printed for an unknown key or a
  // state other than on and off.
  auto set_key = [](Console& c, Player& p, const std::string& key, const std::string& state,
                    const char* usage) {
    const Key* found = nullptr;
    for (const Key& k : kKeys)
      if (key == k.name) found = &k;
    if (!found || (state != "on" && state != "off")) return c.print(usage);
    // Changes one field in a copy of the present controls, so other held keys stay held: "key up
    // on" followed by "sneak on" leaves both on.
    engine::Controls ctl = p.controls();
    ctl.*(found->control) = state == "on";
    if (!c.server().players().set_controls(p, ctl)) return refused(c, p);
    c.print(key + " " + state);
  };
  console.add_request("key",
                      {"key NAME on|off",
                       "hold or release a movement key (up, down, left, right, jump, sneak, aux1); "
                       "the movement applies it while steps run",
                       as_player(view, [set_key](Console& c, Player& p, const RequestLine& l) {
                         const char* usage = "usage: key up|down|left|right|jump|sneak|aux1 on|off";
                         if (l.words.size() != 3) return c.print(usage);
                         set_key(c, p, l.words[1], l.words[2], usage);
                       })});
  console.add_request("sneak",
                      {"sneak on|off", "hold or release sneak (key sneak on|off)",
                       as_player(view, [set_key](Console& c, Player& p, const RequestLine& l) {
                         const char* usage = "usage: sneak on|off";
                         if (l.words.size() != 2) return c.print(usage);
                         // Same effect as "key sneak on", only with a shorter line and its own
                         // usage text.
                         set_key(c, p, "sneak", l.words[1], usage);
                       })});
  console.add_request("respawn",
                      {"respawn", "a dead current player respawns (as the respawn button does)",
                       [view](Console& c, const RequestLine& l) {
                         if (l.words.size() != 1) return c.print("usage: respawn");
                         Player* p = current_player(c);
                         if (!p) return;
                         // A living player is turned away here, before the server is asked.
                         if (!p->is_dead()) return c.print("not dead");
                         if (!c.server().players().respawn(*p)) return refused(c, *p);
                         // Must follow the respawn, as the player may now stand far from the
                         // blocks loaded before and the box is laid around the new eye position.
                         load_surroundings(c, *p);
                         c.print("respawned at " + pos_text(p->get_pos()));
                       }});
  console.add_request("hud", {"hud", "print the current player's HUD elements",
                              as_player(view, [view](Console& c, Player& p, const RequestLine&) {
                                // The full list below already shows the present state, so pending
                                // HUD events are passed over; otherwise the news printed after
                                // this request would repeat them.
                                view->skip_hud(p.name());
                                auto list = c.server().screens().hud_list(p);
                                if (list.empty()) c.print("no HUD elements");
                                for (const auto& [id, e] : list) c.print(hud_text(id, e));
                              })});
  console.add_request("say", {"say TEXT", "the current player says a chat line",
                              as_player(view, [](Console& c, Player& p, const RequestLine& l) {
                                if (l.rest.empty()) return c.print("usage: say TEXT");
                                // Prints nothing itself on success; whatever chat the player
                                // receives from it appears with the news.
                                if (!c.server().players().chat(p, l.rest)) refused(c, p);
                              })});
  // These share the view, and with it the marks, with the requests above.
  add_screen_requests(console, view);
  add_status_request(console, view);
  console.add_request(
      "give",
      {"give ITEM [COUNT]", "put items into the current player's main list",
       as_player(view, [&server](Console& c, Player& p, const RequestLine& l) {
         if (l.words.size() < 2 || l.words.size() > 3) return c.print("usage: give ITEM [COUNT]");
         int count = 1;
         if (l.words.size() == 3) {
           auto n = number(l.words[2]);
           // The count must be whole and from 1 to 65535, which also makes the cast to int exact.
           if (!n || *n < 1 || *n > 65535 || *n != std::floor(*n))
             return c.print("usage: give ITEM [COUNT]");
           count = static_cast<int>(*n);
         }
         const engine::Registry& reg = server.registry();
         // Resolved first, so that the checks and the new stack use the real name; the "unknown
         // item" message still shows the word as typed.
         const std::string name = reg.resolve_alias(l.words[1]);
         // Reserved names get the same answer as names that do not exist.
         if (!reg.item(name) || engine::is_reserved_item_name(name))
           return c.print("unknown item " + l.words[1]);
         if (reg.group_rating(name, engine::kGroupNotObtainable) != 0)
           return c.print("cannot give " + name + ": no player may have it");
         engine::ItemStack stack(name, count);
         // Returns what found no room. The rest stays given: if 10 of 100 items do not fit, 90 are
         // in the list and the line ends with "(10 did not fit)".
         engine::ItemStack left = p.inventory().add_item(reg, "main", stack);
         c.print(
             "gave " + stack.to_string() +
             (left.is_empty() ? "" : " (" + std::to_string(left.get_count()) + " did not fit)"));
         print_list(c, p.inventory(), "main");
       })});
  return view;
}

}  // namespace quarry
