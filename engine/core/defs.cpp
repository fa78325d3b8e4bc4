#include "engine/core/defs.h"

namespace engine {

namespace {
const Value kNil;
}  // namespace

const Value& CustomFields::get(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? kNil : it->second;
}

void CustomFields::set(const std::string& name, Value v) {
  // A nil value removes the data field; an object of the same name is a different thing.
  if (v.is_nil()) {
    values_.erase(name);
    return;
  }
  values_[name] = std::move(v);
}

void CustomFields::merge(const CustomFields& o) {
  for (const auto& [k, v] : o.values_) values_[k] = v;
  for (const auto& [k, v] : o.objects_) objects_[k] = v;
}

CustomFields CustomFields::deep_copy() const {
  CustomFields c;
  for (const auto& [k, v] : values_) c.values_.emplace(k, v.deep_copy());
  c.objects_ = objects_;  // callbacks and other objects are shared, not copied deeply
  return c;
}

}  // namespace engine
