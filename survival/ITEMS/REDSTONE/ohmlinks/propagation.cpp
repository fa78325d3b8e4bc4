// The queue functions through which power travels.
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks_internal.h"

namespace survival::ohmlinks {

using engine::v3i;
using engine::Value;

namespace {

bool rules_arg(const Value& params) { return params[1].is_nil() || is_rule_list(params[1]); }
bool link_arg(const Value& params) { return is_rule(params[1]); }
bool change_args(const Value& params) {
  return is_rule(params[1]) && (params[2] == Value("on") || params[2] == Value("off"));
}

}  // namespace

void register_queue_functions(Ohmlink& o) {
  o.queue.add_function(
      "receptor_on", [](v3i, const Value&) {}, rules_arg);
  o.queue.add_function(
      "receptor_off", [](v3i, const Value&) {}, rules_arg);
  o.queue.add_function(
      "activate", [](v3i, const Value&) {}, link_arg);
  o.queue.add_function(
      "deactivate", [](v3i, const Value&) {}, link_arg);
  o.queue.add_function(
      "change", [](v3i, const Value&) {}, change_args);
}

}  // namespace survival::ohmlinks
