// The requests of what a player sees: inv (the player's lists, a block's, a detached
// inventory's), form (readable, or its raw text), submit (exit buttons close the form as a
// client's do) and close (Escape).
#include <algorithm>

#include "app/console_players.h"
#include "app/list_names.h"
#include "engine/core/text.h"
#include "engine/players/inventories.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"

namespace quarry {

using engine::Player;

namespace {

// "FIELD=VALUE" words; a word without '=' continues the previous value after a blank.
std::optional<engine::Fields> parse_fields(const RequestLine& l) {
  engine::Fields fields;
  std::string last;
  // Word 0 is the request's own name, so fields start at word 1. A bare `submit` therefore gives
  // an empty set of fields, not a usage error.
  for (size_t i = 1; i < l.words.size(); ++i) {
    const std::string& w = l.words[i];
    size_t eq = w.find('=');
    // A word that starts with '=' has no field name, so it counts as a continuation too: `what=a
    // =x` gives what "a =x". With no field before it there is nothing to extend, and the whole
    // request is rejected.
    if (eq == std::string::npos || eq == 0) {
      if (last.empty()) return std::nullopt;
      fields[last] += " " + w;
      continue;
    }
    // Only the first '=' splits, so `a=b=c` sets a to "b=c". A field given twice keeps its later
    // value, and the words that follow extend that one.
    last = w.substr(0, eq);
    fields[last] = w.substr(eq + 1);
  }
  return fields;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Works from the narrowest argument to the widest: no word prints all of the player's own lists, a
// word without ':' is the name of one of them, and anything else is parsed as a location with an
// optional list.
void inv_request(Console& c, Player& p, const RequestLine& l) {
  const char* usage =
      "usage: inv [LIST | player:LIST | block:(X,Y,Z)[:LIST] | node:X,Y,Z[:LIST] | "
      "detached:NAME[:LIST]]";
  if (l.words.size() > 2) return c.print(usage);
  const engine::Inventory& own = p.inventory();
  if (l.words.size() == 1) {
    for (const std::string& list : own.lists()) print_list(c, own, list);
    return;
  }
  const std::string& arg = l.words[1];
  if (arg.find(':') == std::string::npos) {
    if (!own.has_list(arg))
      return c.print("no list " + arg + " (lists: " + joined(own.lists()) + ")");
    return print_list(c, own, arg);
  }
  const std::optional<ConsoleList> named = parse_console_list(arg, true);
  if (!named) return c.print(usage);
  const std::optional<engine::InventoryLocation> where =
      engine::InventoryLocation::parse(named->location);
  std::string why;
  engine::Inventory* inv = where ? c.server().inventories().accessible(p, *where, &why) : nullptr;
  // Covers both a location that did not parse and an inventory that accessible() did not return;
  // past this line `where` and `inv` can be dereferenced.
  if (!inv) return c.print("cannot show " + arg + ": " + why);
  // A location without a list name means all its lists. An inventory with none gets a line of its
  // own, since the loop would print nothing.
  if (named->list.empty()) {
    if (inv->lists().empty())
      return c.print(console_list_text(*where, "", p.name()) + " has no lists");
    for (const std::string& list : inv->lists())
      print_list(c, *inv, list, console_list_text(*where, list, p.name()));
    return;
  }
  if (!inv->has_list(named->list))
    return c.print("no list " + console_list_text(*where, named->list, p.name()) +
                   " (lists: " + joined(inv->lists()) + ")");
  print_list(c, *inv, named->list, console_list_text(*where, named->list, p.name()));
}

// Fields of the exit buttons among the submitted ones: a client sends `quit` with them.
bool presses_exit_button(const std::vector<engine::FormElement>& form,
                         const engine::Fields& fields) {
  for (const engine::FormElement& e : form) {
    const bool exit = e.kind == "exitbutton" || e.kind == "exitimagebutton";
    if (!exit) continue;
    // The name's position depends on the kind: in `exitbutton[2,1;2,1;done;Done]` argument 2 is
    // "done", while the image kind has its name one place later. Only the field's presence counts,
    // not its value.
    const std::string name = e.arg(e.kind == "exitbutton" ? 2 : 3);
    if (!name.empty() && fields.count(name)) return true;
  }
  return false;
}

// Shared by the submit and close requests. Without an open form the fields go to the inventory
// form, which is addressed by the empty name.
void submit(Console& c, Player& p, engine::Fields fields) {
  engine::Screens& s = c.server().screens();
  const engine::OpenForm* f = s.open_form(p.name());
  // A copy, because submitting with quit=true can close the open form that `f` points to.
  const std::string name = f ? f->name : "";
  std::vector<engine::FormElement> inventory;
  if (!f) inventory = engine::parse_form(s.inventory_form_shown(p));
  // Must come before submit_form so that the handler sees it: `done=Done` on an exit button
  // arrives as done=Done, quit=true. It replaces any quit value that was typed.
  if (presses_exit_button(f ? f->elements : inventory, fields)) fields["quit"] = "true";
  if (!s.submit_form(p, name, fields)) return c.print("refused: " + p.last_refusal());
  c.print("submitted");
}

}  // namespace

// Each handler is wrapped in as_player, which supplies the current player and prints the news
// after the handler's own lines; that is why "submitted" comes before "form \"ask\" closed".
void add_screen_requests(Console& console, std::shared_ptr<PlayerView> view) {
  console.add_request(
      "inv", {"inv [LIST | LOCATION[:LIST]]",
              "print the current player's lists, or one of them, or the lists of a block "
              "(block:(X,Y,Z) or node:X,Y,Z) or a detached inventory (detached:NAME); slots "
              "0-based",
              as_player(view, inv_request)});
  console.add_request(
      "form", {"form [-r]",
               "print the current player's open form (or the inventory form) as text; -r prints "
               "its form text",
               as_player(view, [view](Console& c, Player& p, const RequestLine& l) {
                 const bool raw = l.words.size() == 2 && l.words[1] == "-r";
                 if (l.words.size() > 2 || (l.words.size() == 2 && !raw))
                   return c.print("usage: form [-r]");
                 engine::Screens& s = c.server().screens();
                 // Without this the news printed after the request would show the same form a
                 // second time. It follows the usage check, so a mistyped request leaves unseen
                 // forms as news.
                 view->skip_forms(p.name());
                 const engine::OpenForm* f = s.open_form(p.name());
                 const std::string title = f ? form_title(c, f->name, f->block) : "inventory form";
                 const std::string text = f ? f->text : s.inventory_form_shown(p);
                 if (raw) return c.print(title + ": " + text);
                 print_form(c, title, f ? f->elements : engine::parse_form(text),
                            f ? f->block : std::nullopt, &p);
               })});
  console.add_request(
      "submit",
      {"submit FIELD=VALUE...",
       "submit fields of the open form (or the inventory form); an exit button's field closes it",
       as_player(view, [](Console& c, Player& p, const RequestLine& l) {
         auto fields = parse_fields(l);
         if (!fields) return c.print("usage: submit FIELD=VALUE...");
         submit(c, p, std::move(*fields));
       })});
  console.add_request("close",
                      {"close", "close the open form as Escape does (its handler gets quit=true)",
                       as_player(view, [](Console& c, Player& p, const RequestLine& l) {
                         if (l.words.size() != 1) return c.print("usage: close");
                         // submit() would otherwise fall back to the inventory form and send
                         // quit=true there.
                         if (!c.server().screens().open_form(p.name()))
                           return c.print("no form is open (the inventory form stays)");
                         submit(c, p, {{"quit", "true"}});
                       })});
}

}  // namespace quarry
