#include "app/console_players.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/pos_text.h"
#include "engine/map/map.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/commands.h"
#include "engine/world/area_loader.h"

namespace quarry {

using engine::Player;
using engine::v3f;

namespace {

constexpr double kDegree = std::numbers::pi / 180;

std::string pos_text(v3f p) { return engine::pos_to_text({p.x, p.y, p.z}); }

std::optional<double> number(const std::string& text) {
  auto n = engine::parse_decimal(text);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

std::optional<v3f> position(const RequestLine& l, size_t first) {
  if (l.words.size() != first + 3) return std::nullopt;
  auto x = number(l.words[first]), y = number(l.words[first + 1]), z = number(l.words[first + 2]);
  if (!x || !y || !z) return std::nullopt;
  return v3f{*x, *y, *z};
}

void print_list(Console& c, const engine::Inventory& inv, const std::string& list) {
  std::string head = list + " (" + std::to_string(inv.get_size(list)) + " slots";
  if (int w = inv.get_width(list)) head += ", width " + std::to_string(w);
  c.print(head + ")");
  for (int i = 0; i < inv.get_size(list); ++i) {
    engine::ItemStack s = inv.get_stack(list, i);
    if (!s.is_empty()) c.print("  " + std::to_string(i) + ": " + s.to_string());
  }
}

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

// "FIELD=VALUE" words; a word without '=' continues the previous value after a blank.
std::optional<engine::Fields> parse_fields(const RequestLine& l) {
  engine::Fields fields;
  std::string last;
  for (size_t i = 1; i < l.words.size(); ++i) {
    const std::string& w = l.words[i];
    size_t eq = w.find('=');
    if (eq == std::string::npos || eq == 0) {
      if (last.empty()) return std::nullopt;
      fields[last] += " " + w;
      continue;
    }
    last = w.substr(0, eq);
    fields[last] = w.substr(eq + 1);
  }
  return fields;
}

// A request that acts as the current player, then prints what the player saw.
using PlayerRequest = std::function<void(Console&, Player&, const RequestLine&)>;

RequestHandler as_player(std::shared_ptr<PlayerView> view, PlayerRequest fn) {
  return [view, fn](Console& c, const RequestLine& l) {
    Player* p = current_player(c);
    if (!p) return;
    fn(c, *p, l);
    view->print_news(c);
  };
}

void refused(Console& c, Player& p) { c.print("refused: " + p.last_refusal()); }

}  // namespace

PlayerView::PlayerView(engine::Server& server) : server_(server) { skip_to_now(); }

void PlayerView::skip_to_now() {
  engine::Screens& s = server_.screens();
  chat_ = s.chat_log().next_seq();
  forms_ = s.form_log().next_seq();
  sounds_ = s.sound_log().next_seq();
  hud_ = s.hud_log().next_seq();
}

void PlayerView::skip_forms() { forms_ = server_.screens().form_log().next_seq(); }

void PlayerView::skip_hud() { hud_ = server_.screens().hud_log().next_seq(); }

void PlayerView::print_news(Console& c) {
  engine::Screens& s = server_.screens();
  const std::string& who = c.player();
  // The new entries of the four records, each with its place in the order raised.
  std::vector<std::pair<uint64_t, std::string>> news;
  auto each_new = [](const auto& log, uint64_t& seen, auto&& fn) {
    const uint64_t first = seen > log.first_seq() ? seen - log.first_seq() : 0;
    for (size_t i = first; i < log.items().size(); ++i) fn(log.items()[i]);
    seen = log.next_seq();
  };
  each_new(s.chat_log(), chat_, [&](const engine::ChatLine& l) {
    if (l.to == who) news.emplace_back(l.order, "chat: " + l.text);
  });
  each_new(s.form_log(), forms_, [&](const engine::FormEvent& e) {
    if (e.player != who) return;
    const std::string name = e.block ? "at " + pos_text(v3f(*e.block)) : "\"" + e.name + "\"";
    if (e.kind == engine::FormEvent::Kind::Shown)
      news.emplace_back(e.order, "form " + name + ": " + e.text);
    if (e.kind == engine::FormEvent::Kind::Closed)
      news.emplace_back(e.order, "form " + name + " closed");
  });
  each_new(s.sound_log(), sounds_, [&](const engine::SoundEvent& e) {
    if (e.kind != engine::SoundEvent::Kind::Play) return;
    for (const std::string& h : e.hearers)
      if (h == who)
        news.emplace_back(e.order, "sound " + e.spec.name +
                                       (e.loop ? " (loop " + std::to_string(e.handle) + ")" : ""));
  });
  each_new(s.hud_log(), hud_, [&](const engine::HudEvent& e) {
    if (e.player != who) return;
    using Kind = engine::HudEvent::Kind;
    if (e.kind == Kind::Added) news.emplace_back(e.order, hud_text(e.id, e.element) + " (added)");
    if (e.kind == Kind::Changed)
      news.emplace_back(e.order, hud_text(e.id, e.element) + " (" + e.field + " changed)");
    if (e.kind == Kind::Removed)
      news.emplace_back(e.order, "hud " + std::to_string(e.id) + " removed");
  });
  if (who.empty()) return;
  std::stable_sort(news.begin(), news.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [order, text] : news) c.print(text);
}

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
  const bool names_local = c.server().is_single_player() && commands.local_player().empty();
  if (names_local) commands.set_local_player(name);
  engine::JoinResult r = c.server().players().join(name);
  if (!r) {
    if (names_local) commands.set_local_player("");
    c.print(refused_text + r.refusal);
    return nullptr;
  }
  load_surroundings(c, *r.player);
  c.print(name + " joined at " + pos_text(r.player->get_pos()));
  return r.player.get();
}

}  // namespace

bool join_local_player(Console& c) {
  const std::string name = c.local_name().empty() ? "singleplayer" : c.local_name();
  const bool local_game = c.server().is_single_player();
  if (local_game) c.server().commands().set_local_player(name);
  if (!console_join(c, name, "join of " + name + " refused: ")) return false;
  if (local_game) {
    engine::PrivSet all;
    for (const auto& [priv, def] : c.server().commands().registered_privileges()) all.insert(priv);
    c.server().commands().grant(name, all);
  }
  c.set_player(name);
  return true;
}

std::shared_ptr<PlayerView> add_player_requests(Console& console) {
  auto view = std::make_shared<PlayerView>(console.server());
  engine::Server& server = console.server();
  console.set_news_printer([view](Console& c) { view->print_news(c); });

  // Chat commands run as the current player (replies arrive as chat), or as the admin
  // with every privilege when there is none.
  console.set_command_runner([view](Console& c, const std::string& line) {
    if (Player* p = c.player().empty() ? nullptr : c.server().players().player(c.player())) {
      c.server().players().chat(*p, line);
      view->print_news(c);
      return;
    }
    engine::CommandResult r = c.server().commands().dispatch("", line, true);
    if (!r.reply.empty()) c.print(r.reply);
  });

  console.add_request("join",
                      {"join NAME", "a player joins (and becomes the current player when none is)",
                       [view](Console& c, const RequestLine& l) {
                         if (l.words.size() != 2) return c.print("usage: join NAME");
                         if (!console_join(c, l.words[1], "join refused: ")) return;
                         if (c.player().empty() || !c.server().players().player(c.player())) {
                           c.set_player(l.words[1]);
                           view->skip_to_now();
                         }
                       }});
  console.add_request("leave",
                      {"leave NAME", "a player leaves", [](Console& c, const RequestLine& l) {
                         if (l.words.size() != 2) return c.print("usage: leave NAME");
                         if (!c.server().players().leave(l.words[1]))
                           return c.print(l.words[1] + " is not online");
                         c.print(l.words[1] + " left");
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
               if (!c.server().players().player(l.words[1]))
                 return c.print(l.words[1] + " is not online");
               c.set_player(l.words[1]);
               view->skip_to_now();
               c.print("current player: " + l.words[1]);
             }});
  console.add_request(
      "pos", {"pos [X Y Z]", "print or set the current player's position",
              as_player(view, [](Console& c, Player& p, const RequestLine& l) {
                if (l.words.size() == 4) {
                  auto at = position(l, 1);
                  if (!at) return c.print("usage: pos [X Y Z]");
                  if (!c.server().map().position_in_limits(*at))
                    return c.print("refused: " + pos_text(*at) + " is outside the world limits");
                  p.set_pos(*at);
                } else if (l.words.size() != 1) {
                  return c.print("usage: pos [X Y Z]");
                }
                c.print("pos " + pos_text(p.get_pos()));
              })});
  auto print_look = [](Console& c, Player& p) {
    c.print("look yaw " + engine::fmt_fixed(p.yaw() / kDegree, 1) + " pitch " +
            engine::fmt_fixed(p.pitch() / kDegree, 1) + " (degrees)");
  };
  console.add_request(
      "look", {"look YAW PITCH", "turn the current player (degrees; positive pitch looks down)",
               as_player(view, [print_look](Console& c, Player& p, const RequestLine& l) {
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
         const v3f d = *at - p.eye_pos();
         const double flat = std::sqrt(d.x * d.x + d.z * d.z);
         if (flat == 0 && d.y == 0) return c.print("the eye is there already");
         if (!c.server().players().set_look(p, engine::dir_to_yaw(d), -std::atan2(d.y, flat)))
           return refused(c, p);
         print_look(c, p);
       })});
  console.add_request("wield", {"wield N", "select hotbar slot N (0-based)",
                                as_player(view, [](Console& c, Player& p, const RequestLine& l) {
                                  auto n = l.words.size() == 2 ? number(l.words[1]) : std::nullopt;
                                  if (!n || *n != std::floor(*n) || std::abs(*n) > 1e6)
                                    return c.print("usage: wield N");
                                  if (!c.server().players().select_slot(p, static_cast<int>(*n)))
                                    return refused(c, p);
                                  engine::ItemStack s = p.wielded();
                                  c.print("wield " + std::to_string(p.wield_index()) + ": " +
                                          (s.is_empty() ? "(empty)" : s.to_string()));
                                })});
  // The movement keys: held controls that the server's player movement applies while
  // steps run.
  struct Key {
    const char* name;
    bool engine::Controls::*control;
  };
  static constexpr Key kKeys[] = {
      {"up", &engine::Controls::up},     {"down", &engine::Controls::down},
      {"left", &engine::Controls::left}, {"right", &engine::Controls::right},
      {"jump", &engine::Controls::jump}, {"sneak", &engine::Controls::sneak},
      {"aux1", &engine::Controls::aux1},
  };
  auto set_key = [](Console& c, Player& p, const std::string& key, const std::string& state,
                    const char* usage) {
    const Key* found = nullptr;
    for (const Key& k : kKeys)
      if (key == k.name) found = &k;
    if (!found || (state != "on" && state != "off")) return c.print(usage);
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
                         set_key(c, p, "sneak", l.words[1], usage);
                       })});
  console.add_request("respawn",
                      {"respawn", "a dead current player respawns (as the respawn button does)",
                       [view](Console& c, const RequestLine& l) {
                         if (l.words.size() != 1) return c.print("usage: respawn");
                         Player* p = current_player(c);
                         if (!p) return;
                         if (!p->is_dead()) return c.print("not dead");
                         if (!c.server().players().respawn(*p)) return refused(c, *p);
                         load_surroundings(c, *p);
                         c.print("respawned at " + pos_text(p->get_pos()));
                       }});
  console.add_request("inv", {"inv [LIST]", "print the current player's lists (slots 0-based)",
                              as_player(view, [](Console& c, Player& p, const RequestLine& l) {
                                const engine::Inventory& inv = p.inventory();
                                if (l.words.size() == 2) {
                                  if (!inv.has_list(l.words[1]))
                                    return c.print("no list " + l.words[1]);
                                  return print_list(c, inv, l.words[1]);
                                }
                                if (l.words.size() != 1) return c.print("usage: inv [LIST]");
                                for (const std::string& list : inv.lists())
                                  print_list(c, inv, list);
                              })});
  console.add_request("form",
                      {"form", "print the current player's open form (or the inventory form)",
                       as_player(view, [view](Console& c, Player& p, const RequestLine&) {
                         engine::Screens& s = c.server().screens();
                         view->skip_forms();
                         if (const engine::OpenForm* f = s.open_form(p.name())) {
                           const std::string name =
                               f->block ? "at " + pos_text(v3f(*f->block)) : "\"" + f->name + "\"";
                           return c.print("form " + name + ": " + f->text);
                         }
                         c.print("inventory form: " + s.inventory_form_shown(p));
                       })});
  console.add_request(
      "submit", {"submit FIELD=VALUE...", "submit fields of the open form (or the inventory form)",
                 as_player(view, [](Console& c, Player& p, const RequestLine& l) {
                   auto fields = parse_fields(l);
                   if (!fields) return c.print("usage: submit FIELD=VALUE...");
                   engine::Screens& s = c.server().screens();
                   const engine::OpenForm* f = s.open_form(p.name());
                   const std::string name = f ? f->name : "";
                   if (!s.submit_form(p, name, *fields)) return refused(c, p);
                   c.print("submitted");
                 })});
  console.add_request("hud", {"hud", "print the current player's HUD elements",
                              as_player(view, [view](Console& c, Player& p, const RequestLine&) {
                                view->skip_hud();
                                auto list = c.server().screens().hud_list(p);
                                if (list.empty()) c.print("no HUD elements");
                                for (const auto& [id, e] : list) c.print(hud_text(id, e));
                              })});
  console.add_request("say", {"say TEXT", "the current player says a chat line",
                              as_player(view, [](Console& c, Player& p, const RequestLine& l) {
                                if (l.rest.empty()) return c.print("usage: say TEXT");
                                if (!c.server().players().chat(p, l.rest)) refused(c, p);
                              })});
  console.add_request(
      "give",
      {"give ITEM [COUNT]", "put items into the current player's main list",
       as_player(view, [&server](Console& c, Player& p, const RequestLine& l) {
         if (l.words.size() < 2 || l.words.size() > 3) return c.print("usage: give ITEM [COUNT]");
         int count = 1;
         if (l.words.size() == 3) {
           auto n = number(l.words[2]);
           if (!n || *n < 1 || *n > 65535 || *n != std::floor(*n))
             return c.print("usage: give ITEM [COUNT]");
           count = static_cast<int>(*n);
         }
         const engine::Registry& reg = server.registry();
         const std::string name = reg.resolve_alias(l.words[1]);
         if (!reg.item(name) || engine::is_reserved_item_name(name))
           return c.print("unknown item " + l.words[1]);
         if (reg.group_rating(name, engine::kGroupNotObtainable) != 0)
           return c.print("cannot give " + name + ": no player may have it");
         engine::ItemStack stack(name, count);
         engine::ItemStack left = p.inventory().add_item(reg, "main", stack);
         c.print(
             "gave " + stack.to_string() +
             (left.is_empty() ? "" : " (" + std::to_string(left.get_count()) + " did not fit)"));
         print_list(c, p.inventory(), "main");
       })});
  return view;
}

}  // namespace quarry
