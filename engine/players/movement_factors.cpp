/*
 * Keeps named speed, jump and gravity factors for a player as text in the player's metadata and
 * turns them into multipliers. Setting or removing a factor reads the text, changes the map,
 * writes it back and then applies the result. The metadata is the only store, so applying always
 * starts by reading it again.
 */
#include "engine/players/movement_factors.h"

#include <cmath>

#include "engine/core/table_text.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"

namespace engine {

namespace {

constexpr const char* kAttributes[] = {"speed", "jump", "gravity"};

}  // namespace

bool valid_movement_attribute(const std::string& attribute) {
  for (const char* a : kAttributes)
    if (attribute == a) return true;
  return false;
}

// A bad entry or factor is skipped on its own and the remaining ones are kept. The log may be
// null, in which case nothing is reported.
MovementFactors read_movement_factors(const std::string& text, Logger* log) {
  MovementFactors out;
  if (text.empty()) return out;
  std::optional<Value> v = deserialize(text, log);
  Table* t = v ? v->table_ptr() : nullptr;
  if (!t) {
    if (log) log->warning("[engine] unreadable movement factors, ignored");
    return out;
  }
  for (const auto& [key, factors] : *t) {
    Table* ft = factors.table_ptr();
    if (!key.is_string() || !valid_movement_attribute(key.string()) || !ft) {
      if (log) log->warning("[engine] movement factors: a bad entry skipped");
      continue;
    }
    for (const auto& [id, factor] : *ft) {
      // Only finiteness is checked, so zero and negative factors are accepted.
      if (!id.is_string() || !factor.is_number() || !std::isfinite(factor.as_number())) {
        if (log) log->warning("[engine] movement factors: a bad factor skipped");
        continue;
      }
      out[key.string()][id.string()] = factor.as_number();
    }
  }
  return out;
}

std::string write_movement_factors(const MovementFactors& f) {
  Value t = Value::table();
  for (const auto& [attribute, factors] : f) {
    // Attributes without factors are left out of the text.
    if (factors.empty()) continue;
    Value ft = Value::table();
    for (const auto& [id, factor] : factors) ft.set(id, factor);
    t.set(attribute, ft);
  }
  return serialize(t).value_or("");
}

MovementMultipliers movement_product(const MovementFactors& f) {
  MovementMultipliers m;
  // Factors multiply from a start of 1: speed factors 2 and 0.5 give 1, and an attribute without
  // factors stays at 1.
  auto product = [&](const char* attribute) {
    double p = 1;
    auto it = f.find(attribute);
    if (it != f.end())
      for (const auto& [id, factor] : it->second) p *= factor;
    return p;
  };
  m.speed = product("speed");
  m.jump = product("jump");
  m.gravity = product("gravity");
  return m;
}

void Screens::apply_movement_factors(Player& player) {
  MovementFactors f =
      read_movement_factors(player.meta().get_string(kMovementFactorsMetaKey), &server_.log());
  player.set_movement_multipliers(movement_product(f));
}

bool Screens::movement_factor_set(Player& player, const std::string& attribute,
                                  const std::string& id, double factor) {
  if (!player.is_valid() || !valid_movement_attribute(attribute) || !std::isfinite(factor)) {
    server_.engine_log(LogLevel::Warning, "movement_factor_set: bad attribute or factor");
    return false;
  }
  MovementFactors f =
      read_movement_factors(player.meta().get_string(kMovementFactorsMetaKey), &server_.log());
  // Setting an id that already exists replaces its factor, so repeated calls do not pile up.
  f[attribute][id] = factor;
  player.meta().set_string(kMovementFactorsMetaKey, write_movement_factors(f));
  apply_movement_factors(player);
  return true;
}

bool Screens::movement_factor_remove(Player& player, const std::string& attribute,
                                     const std::string& id) {
  if (!player.is_valid() || !valid_movement_attribute(attribute)) return false;
  MovementFactors f =
      read_movement_factors(player.meta().get_string(kMovementFactorsMetaKey), &server_.log());
  auto it = f.find(attribute);
  // Returns before any write when the attribute or id is not present.
  if (it == f.end() || !it->second.erase(id)) return false;
  std::string text = write_movement_factors(f);
  // Erasing the last factor leaves an empty map that write_movement_factors omits, so the text
  // becomes that of an empty table, which is handled separately here.
  player.meta().set_string(kMovementFactorsMetaKey, text == "return {}" ? "" : text);
  apply_movement_factors(player);
  return true;
}

}  // namespace engine
