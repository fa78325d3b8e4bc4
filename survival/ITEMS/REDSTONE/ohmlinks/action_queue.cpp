// The action queue: named signal actions with plain arguments, delays, overwrite keys and
// priorities, run by a per-step runner and saved in the world file at shutdown.
#include <algorithm>
#include <cmath>

#include "engine/core/table_text.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"

namespace survival::ohmlinks {

using engine::v3i;
using engine::Value;

namespace {

// The comparison is one-sided: every key of `a` must match in `b`, but `b` may hold more. {x=1}
// matches {x=1, y=2}, not the other way round, and an empty table matches any table.
bool cmp_any(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (!a.is_table()) return a == b;
  for (const auto& [key, value] : *a.table_ptr())
    if (!cmp_any(value, b.get(key))) return false;
  return true;
}

Value pos_value(v3i p) {
  Value v = Value::table();
  v.set("x", p.x);
  v.set("y", p.y);
  v.set("z", p.z);
  return v;
}

// Infinities and NaN are refused first; the bound of 1e9 keeps accepted values within a 32-bit
// integer.
bool whole(const Value& v) {
  if (!v.is_number()) return false;
  double d = v.as_number();
  return std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 1e9;
}

bool finite(const Value& v) { return v.is_number() && std::isfinite(v.as_number()); }

}  // namespace

bool is_rule(const Value& v) {
  return v.is_table() && whole(v["x"]) && whole(v["y"]) && whole(v["z"]);
}

// Rules and lists of rules may be mixed, but only one level deep; an empty list passes.
bool is_rule_list(const Value& v) {
  if (!v.is_table()) return false;
  for (const Value& item : v.list_items()) {
    if (is_rule(item)) continue;
    if (!item.is_table()) return false;
    for (const Value& r : item.list_items())
      if (!is_rule(r)) return false;
  }
  return true;
}

// Registering a name again replaces its function. Queued actions hold only the name, so those
// still waiting will run the new one.
void ActionQueue::add_function(const std::string& name, QueueFn fn, ParamsCheck check) {
  funcs_[name] = Func{std::move(fn), std::move(check)};
}

// Tables are copied deeply, so the caller may go on changing its own without affecting the queued
// action. Arguments that are not a table become an empty one.
void ActionQueue::add_action(v3i pos, const std::string& name, Value params, double delay,
                             Value owcheck, double priority) {
  PendingAction a;
  a.pos = pos;
  a.func = name;
  a.params = params.is_table() ? params.deep_copy() : Value::table();
  a.time = delay;
  a.owcheck = owcheck.deep_copy();
  a.priority = priority;
  push(std::move(a));
}

// Takes the tables over without a deep copy, unlike `add_action`, so the caller must not change
// them afterwards.
void ActionQueue::add_owned_action(v3i pos, std::string name, Value params, double delay,
                                   Value owcheck, double priority) {
  PendingAction a;
  a.pos = pos;
  a.func = std::move(name);
  a.params = params.is_table() ? std::move(params) : Value::table();
  a.time = delay;
  a.owcheck = std::move(owcheck);
  a.priority = priority;
  push(std::move(a));
}

// An action with an overwrite key replaces the first queued one at the same position whose key
// matches, and goes to the end of the list. Function names are not compared, so the key itself has
// to tell different actions apart. Actions without a key neither replace others nor get replaced.
void ActionQueue::push(PendingAction a) {
  if (!a.owcheck.is_nil()) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](const PendingAction& old) {
      return old.pos == a.pos && !old.owcheck.is_nil() && cmp_any(a.owcheck, old.owcheck);
    });
    if (it != actions_.end()) actions_.erase(it);
  }
  actions_.push_back(std::move(a));
}

void ActionQueue::execute(const PendingAction& action) {
  auto it = funcs_.find(action.func);
  // An action with an unknown name is dropped silently; `step` has already taken it off the queue.
  if (it == funcs_.end()) return;
  // Copied: the function may register functions while it runs.
  QueueFn fn = it->second.fn;
  fn(action.pos, action.params);
}

void ActionQueue::step(double dt) {
  elapsed += dt;
  // Until `resumetime` is reached nothing runs and no delay counts down, so waiting actions keep
  // their full remaining time.
  if (elapsed < resumetime) return;
  std::vector<PendingAction> taken;
  // The queue is emptied first because running functions may add actions. Those land in
  // `actions_`, not in a list being walked, and run in a later step at the earliest.
  taken.swap(actions_);
  std::vector<PendingAction> due;
  for (PendingAction& a : taken) {
    // The delay is tested before it is reduced, so an action runs in the step after its time is
    // used up. With a delay of 0.1 and steps of 0.1, the first step leaves 0 and the second runs
    // it; a delay of 0 runs in the next active step.
    if (a.time > 0) {
      a.time -= dt;
      actions_.push_back(std::move(a));
    } else {
      due.push_back(std::move(a));
    }
  }
  // Highest priority first; equal priorities in list order.
  std::stable_sort(due.begin(), due.end(), [](const PendingAction& a, const PendingAction& b) {
    return a.priority > b.priority;
  });
  // Due actions are no longer in `actions_`, so an overwrite key pushed by one of them cannot
  // cancel another in the same batch.
  for (const PendingAction& a : due) execute(a);
}

// Has to be called after the functions are registered: an entry whose name is unknown, or whose
// function has no check, is kept unchecked.
void ActionQueue::check_restored(engine::Server& server) {
  std::vector<PendingAction> kept;
  for (PendingAction& a : actions_) {
    if (a.restored_index > 0) {
      auto it = funcs_.find(a.func);
      if (it != funcs_.end() && it->second.check && !it->second.check(a.params)) {
        server.log().warning("[ohmlinks] Dropped entry " + std::to_string(a.restored_index) +
                             " of the saved action queue: the arguments do not fit \"" + a.func +
                             "\"");
        continue;
      }
      // Clearing the index marks the entry as checked, so a later call passes over it just as it
      // does over actions queued while running.
      a.restored_index = 0;
    }
    kept.push_back(std::move(a));
  }
  actions_ = std::move(kept);
}

// The saved time is the delay still remaining, and list order is kept because it decides between
// equal priorities. A missing key is left out of the record.
Value queue_to_value(const std::vector<PendingAction>& actions) {
  Value list = Value::table();
  for (const PendingAction& a : actions) {
    Value e = Value::table();
    e.set("pos", pos_value(a.pos));
    e.set("func", a.func);
    e.set("params", a.params);
    e.set("time", a.time);
    if (!a.owcheck.is_nil()) e.set("owcheck", a.owcheck);
    e.set("priority", a.priority);
    list.push_back(e);
  }
  return list;
}

// Entries are judged one by one, so a faulty one costs only itself. A missing delay becomes 0, a
// missing priority 1, and missing arguments an empty table.
std::vector<PendingAction> queue_from_value(const Value& list, engine::Server& server) {
  std::vector<PendingAction> out;
  std::vector<Value> items = list.list_items();
  for (size_t i = 0; i < items.size(); ++i) {
    const Value& e = items[i];
    const char* fault = nullptr;
    const Value& pos = e["pos"];
    if (!e.is_table())
      fault = "not a record";
    else if (!pos.is_table() || !whole(pos["x"]) || !whole(pos["y"]) || !whole(pos["z"]))
      fault = "the position is not three whole numbers";
    else if (!e["func"].is_string() || e["func"].as_string().empty())
      fault = "the action name is not a text";
    else if (!e["params"].is_nil() && !e["params"].is_table())
      fault = "the arguments are not a list";
    else if (!e["time"].is_nil() && !finite(e["time"]))
      fault = "the delay is not a number";
    else if (!e["priority"].is_nil() && !(finite(e["priority"]) && e["priority"].as_number() > 0))
      fault = "the priority is not a positive number";
    if (fault) {
      server.log().warning("[ohmlinks] Dropped entry " + std::to_string(i + 1) +
                           " of the saved action queue: " + fault);
      continue;
    }
    PendingAction a;
    a.pos = rule_offset(pos);
    a.func = e["func"].as_string();
    a.params = e["params"].is_table() ? e["params"] : Value::table();
    a.time = e["time"].as_number(0);
    a.owcheck = e["owcheck"];
    a.priority = e["priority"].as_number(1);
    // Counts from 1 by place in the file, not in the result, since 0 means "not restored". If
    // entry 1 is dropped, the next still carries 2, and a later warning from `check_restored`
    // names the right one.
    a.restored_index = i + 1;
    out.push_back(std::move(a));
  }
  return out;
}

// A file that does not exist or is empty gives an empty queue without a warning. A failed read is
// treated like text that cannot be parsed.
std::vector<PendingAction> read_queue_file(engine::Server& server) {
  engine::Storage& files = server.storage();
  if (!files.file_exists(kQueueFile)) return {};
  std::optional<std::string> text = files.read_file(kQueueFile);
  if (text && text->empty()) return {};
  std::optional<Value> v = text ? engine::deserialize(*text) : std::nullopt;
  if (!v || !v->is_table()) {
    // Moved aside, so that the queue written at the next shutdown does not replace what
    // it held.
    const std::string bad = std::string(kQueueFile) + ".bad";
    server.log().warning(std::string("[ohmlinks] The saved action queue ") + kQueueFile +
                         " cannot be read; it is kept as " + bad + " and the queue starts empty");
    if (!files.rename_file(kQueueFile, bad))
      server.log().error(std::string("[ohmlinks] Moving ") + kQueueFile + " to " + bad +
                         " failed.");
    return {};
  }
  return queue_from_value(*v, server);
}

// If the queue cannot be turned into text, it returns before touching the file, so the previous
// contents stay.
bool write_queue_file(engine::Server& server, const std::vector<PendingAction>& actions) {
  std::optional<std::string> text = engine::serialize(queue_to_value(actions), &server.log());
  if (!text) return false;
  if (!server.storage().write_file(kQueueFile, *text)) {
    server.log().error(std::string("[ohmlinks] Cannot write ") + kQueueFile + ": " +
                       server.storage().last_file_error());
    return false;
  }
  return true;
}

}  // namespace survival::ohmlinks
