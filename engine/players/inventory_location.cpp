/*
 * Converts inventory locations between their text form and a structured value. Parsing tries the
 * exact word first, then each prefix, and yields nothing for text that fits no form or has an
 * empty name. Printing builds on the same prefixes, so parsing a printed player or standalone
 * location gives back an equal value.
 */
#include "engine/players/inventory_location.h"

#include <cmath>
#include <limits>

#include "engine/core/pos_text.h"

namespace engine {

namespace {

constexpr std::string_view kPlayer = "player:";
constexpr std::string_view kBlock = "block:";
constexpr std::string_view kStandalone = "standalone:";

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Accepts only integral values from -2147483647 to 2147483647, checked before the cast because
// converting an out-of-range double is undefined. 3.0 gives 3; 3.5, NaN and 3e9 give nothing.
std::optional<int32_t> whole(double d) {
  if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(d);
}

}  // namespace

std::optional<InventoryLocation> InventoryLocation::parse(std::string_view text) {
  InventoryLocation loc;
  if (text == "current_player") return loc;
  if (starts_with(text, kPlayer) && text.size() > kPlayer.size()) {
    loc.kind = Kind::Player;
    loc.name = std::string(text.substr(kPlayer.size()));
    return loc;
  }
  if (starts_with(text, kStandalone) && text.size() > kStandalone.size()) {
    loc.kind = Kind::Standalone;
    loc.name = std::string(text.substr(kStandalone.size()));
    return loc;
  }
  if (starts_with(text, kBlock)) {
    auto p = text_to_pos(text.substr(kBlock.size()));
    if (!p) return std::nullopt;
    // All three coordinates must pass, so one fractional value rejects the whole location.
    auto x = whole((*p)[0]), y = whole((*p)[1]), z = whole((*p)[2]);
    if (!x || !y || !z) return std::nullopt;
    loc.kind = Kind::Block;
    loc.pos = {*x, *y, *z};
    return loc;
  }
  return std::nullopt;
}

std::string InventoryLocation::to_string() const {
  switch (kind) {
    case Kind::CurrentPlayer: return "current_player";
    case Kind::Player: return std::string(kPlayer) + name;
    case Kind::Block:
      return std::string(kBlock) + pos_to_text({double(pos.x), double(pos.y), double(pos.z)});
    case Kind::Standalone: return std::string(kStandalone) + name;
  }
  return "";
}

}  // namespace engine
