/*
 * Translates between the console's spellings of inventory lists and the engine's location text
 * plus list name. Parsing accepts several spellings and reduces them to one location; printing
 * picks a single spelling for each kind of location.
 */
#include "app/list_names.h"

namespace quarry {

std::optional<ConsoleList> parse_console_list(const std::string& text, bool list_optional) {
  auto colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string kind = text.substr(0, colon);
  const std::string rest = text.substr(colon + 1);
  if (kind == "player") {
    // A second ':' is refused, so this form reaches only the current player's lists.
    if (rest.empty() || rest.find(':') != std::string::npos) return std::nullopt;
    return ConsoleList{"current_player", rest};
  }
  // The list name follows the last ':' (positions and names hold none); a block's
  // position in parentheses may end the text when the list is left out.
  std::string where = rest, list;
  // For "node:1,2,3:main", rest is "1,2,3:main", which splits into "1,2,3" and "main".
  auto last = rest.rfind(':');
  if (last != std::string::npos) {
    where = rest.substr(0, last);
    list = rest.substr(last + 1);
    if (where.empty() || list.empty()) return std::nullopt;
  } else if (!list_optional) {
    return std::nullopt;
  }
  if (kind == "node" || kind == "block") {
    // Both spellings go through the engine's block parser, and to_string() then gives them the
    // same location text.
    auto loc = engine::InventoryLocation::parse("block:" + where);
    if (!loc) return std::nullopt;
    return ConsoleList{loc->to_string(), list};
  }
  if (kind == "detached" || kind == "standalone") {
    // Reached only for "detached:" with the list left out.
    if (where.empty()) return std::nullopt;
    return ConsoleList{"standalone:" + where, list};
  }
  return std::nullopt;
}

std::string console_list_text(const engine::InventoryLocation& where, const std::string& list,
                              const std::string& current_player) {
  using Kind = engine::InventoryLocation::Kind;
  switch (where.kind) {
    case Kind::CurrentPlayer: return "player:" + list;
    case Kind::Player:
      // The player's name is printed only when it differs from the current one.
      return where.name == current_player ? "player:" + list : "player:" + where.name + ":" + list;
    case Kind::Block: return where.to_string() + ":" + list;
    case Kind::Standalone: return "detached:" + where.name + ":" + list;
  }
  return list;
}

}  // namespace quarry
