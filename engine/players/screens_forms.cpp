// Forms: showing and closing, the inventory form and prefix, stored forms of blocks, and
// the checks a submission passes before any game code sees it.
#include <memory>

#include "engine/core/pos_text.h"
#include "engine/core/text.h"
#include "engine/forms/form_prefix.h"
#include "engine/forms/form_submit.h"
#include "engine/map/map.h"
#include "engine/players/hook_run.h"
#include "engine/players/player.h"
#include "engine/players/reach.h"
#include "engine/players/refusal.h"
#include "engine/players/screen_state.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

namespace {

// Empty when the block has no metadata, which callers treat like an empty formspec: no stored
// form.
std::string stored_form_text(Server& server, v3i pos) {
  const BlockMeta* meta = server.map().find_meta(pos);
  return meta ? meta->get_string("formspec") : std::string();
}

// The separator is added once there is text before it, so evil, pick and sure become "evil, pick,
// sure".
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

void Screens::log_form(FormEvent::Kind kind, const std::string& player, const std::string& name,
                       const std::string& text, std::optional<v3i> block, const Fields& fields) {
  form_log_.push(FormEvent{kind, player, name, text, block, fields,
                           server_.clock().game_time_precise(), next_order()});
}

// The prefix goes in before parsing, so its elements can submit fields too. Each showing takes a
// new serial, which lets a submission tell this form from a later one of the same name. An open
// form is overwritten without a Closed event.
void Screens::show_parsed(const std::string& player, PlayerScreen& s, const std::string& name,
                          const std::string& text, std::optional<v3i> block) {
  std::string shown = apply_prefix(text, s.prefix);
  s.form = OpenForm{name, shown, parse_form(shown), block, ++form_serial_};
  log_form(FormEvent::Kind::Shown, player, name, shown, block, {});
}

bool Screens::show_form(const std::string& player, const std::string& name,
                        const std::string& text) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  // An empty name would clash with the inventory form and stored forms, which submit_form both
  // addresses as "".
  if (name.empty()) {
    server_.engine_log(LogLevel::Warning,
                       "show_form: a form needs a name (\"\" is the inventory form)");
    return false;
  }
  show_parsed(player, *s, name, text, std::nullopt);
  return true;
}

bool Screens::close_form(const std::string& player, const std::string& name) {
  PlayerScreen* s = screen(player);
  if (!s || !s->form) return false;
  if (!name.empty() && s->form->name != name) return false;
  // Logged before the reset, since the name and block are read from the form.
  log_form(FormEvent::Kind::Closed, player, s->form->name, "", s->form->block, {});
  s->form.reset();
  return true;
}

bool Screens::set_inventory_form(Player& player, const std::string& text) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  s->inventory_form = text;
  return true;
}

std::string Screens::inventory_form(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? s->inventory_form : std::string();
}

std::string Screens::inventory_form_shown(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? apply_prefix(s->inventory_form, s->prefix) : std::string();
}

bool Screens::set_form_prefix(Player& player, const std::string& text) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  // A form opened by show_form keeps the text and elements it was shown with. The inventory form
  // and the check of a stored form use the new prefix from their next reading on.
  s->prefix = text;
  return true;
}

std::string Screens::form_prefix(const Player& player) const {
  const PlayerScreen* s = screen(player);
  return s ? s->prefix : std::string();
}

bool Screens::open_stored_form(Player& player, v3i pos) {
  PlayerScreen* s = screen(player);
  if (!s) return false;
  std::string text = stored_form_text(server_, pos);
  if (text.empty()) return false;
  // The empty name together with a set block is how submit_form recognises a stored form.
  show_parsed(player.name(), *s, "", text, pos);
  return true;
}

// The result points into the live screen, so don't hold it across a call that may show or close a
// form or let the player leave.
const OpenForm* Screens::open_form(const std::string& player) const {
  const PlayerScreen* s = screen(player);
  return s && s->form ? &*s->form : nullptr;
}

// Hooks see only the fields that the form's elements accept. False means the whole submission was
// refused, while bad fields alone are dropped and still give true.
bool Screens::submit_form(Player& player, const std::string& name, const Fields& raw_fields) {
  // What a player typed is shown and logged later: no control bytes but line breaks.
  Fields fields;
  // Keys that become equal once cleaned share one entry, and the later value wins.
  for (const auto& [k, v] : raw_fields) fields[clean_player_text(k)] = clean_player_text(v, true);
  PlayerScreen* s = screen(player);
  if (!s) return refuse(server_, player, "submit_form", "not connected");
  if (player.is_dead()) return refuse(server_, player, "submit_form", "dead");
  // Must come before the name match below: a stored form is also named "", so it would match there
  // and its fields would go to the global hooks.
  if (name.empty() && s->form && s->form->block) return submit_stored_form(player, *s, fields);

  // Declared at this level because elements may point to it until the check below.
  std::vector<FormElement> inventory_elements;
  const std::vector<FormElement>* elements = nullptr;
  uint64_t serial = 0;
  if (s->form && s->form->name == name) {
    elements = &s->form->elements;
    serial = s->form->serial;
  } else if (name.empty()) {
    inventory_elements = parse_form(apply_prefix(s->inventory_form, s->prefix));
    elements = &inventory_elements;
  } else {
    log_form(FormEvent::Kind::Dropped, player.name(), name, "", std::nullopt, fields);
    return refuse(server_, player, "submit_form", "form \"" + name + "\" is not open");
  }
  // The last use of elements comes before the hooks run, as a hook may replace the form that owns
  // them.
  SubmitCheck check = check_submission(*elements, fields);
  if (!check.dropped.empty())
    server_.engine_log(LogLevel::Warning, player.name() + " submit_form \"" + name +
                                              "\": dropped fields " + joined(check.dropped));
  log_form(FormEvent::Kind::Submitted, player.name(), name, "", std::nullopt, check.accepted);

  // Keeps the player object alive should a hook remove the player, since it is used again after
  // the hooks.
  std::shared_ptr<Object> keep = player.weak_from_this().lock();
  run_each(server_.hooks().form_submit, player, name, check.accepted);
  // With quit the form counts as closed, unless a hook has shown another one meanwhile.
  if (!name.empty() && check.accepted.count("quit")) {
    // The screen is looked up again because a hook may have ended it. If the form submitted had
    // serial 7 and a hook showed the same name again as 8, the serials differ and form 8 stays
    // open.
    PlayerScreen* now = screen(player);
    if (now && now->form && now->form->serial == serial) close_form(player.name(), name);
  }
  return true;
}

// A stored form's submission goes only to its block, while the block still holds a
// stored form and the player stands within reach.
bool Screens::submit_stored_form(Player& player, PlayerScreen& s, const Fields& fields) {
  // Both are copies, because the handler may close or replace the form while they are still
  // needed.
  const v3i pos = *s.form->block;
  const uint64_t serial = s.form->serial;
  std::string text = stored_form_text(server_, pos);
  if (text.empty()) {
    log_form(FormEvent::Kind::Dropped, player.name(), "", "", pos, fields);
    close_form(player.name(), "");
    return refuse(server_, player, "submit_form", "the block holds no stored form");
  }
  // A wield with range 6 allows 8 from the eye, and a distance exactly at the limit still passes.
  double range = player_reach(server_, player) + 2;
  if (distance(player.eye_pos(), v3f(pos)) > range) {
    // The form stays open here, so the player can step closer and submit again.
    log_form(FormEvent::Kind::Dropped, player.name(), "", "", pos, fields);
    return refuse(server_, player, "submit_form", "the block is out of reach");
  }
  // Parsed anew from the block's present text, so a formspec changed since the opening decides
  // which fields pass.
  SubmitCheck check = check_submission(parse_form(apply_prefix(text, s.prefix)), fields);
  if (!check.dropped.empty())
    server_.engine_log(LogLevel::Warning,
                       player.name() + " submit_form at " +
                           pos_to_text({double(pos.x), double(pos.y), double(pos.z)}) +
                           ": dropped fields " + joined(check.dropped));
  log_form(FormEvent::Kind::Submitted, player.name(), "", "", pos, check.accepted);

  std::shared_ptr<Object> keep = player.weak_from_this().lock();
  Node node = server_.map().get_block(pos);
  const NodeDef* def = server_.registry().block(node.name);
  // A block without a handler still gives true, with the submission logged.
  if (def && def->on_form) {
    // A copy keeps the function alive for the whole call, even if the handler changes the
    // definition it came from.
    auto handler = def->on_form;
    handler(pos, "", check.accepted, keep);
  }
  // As in submit_form, the serial spares a form that the handler has opened meanwhile.
  if (check.accepted.count("quit")) {
    PlayerScreen* now = screen(player);
    if (now && now->form && now->form->serial == serial) close_form(player.name(), "");
  }
  return true;
}

}  // namespace engine
