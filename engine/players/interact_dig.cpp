// Punching and digging blocks: the punch, the dig procedure, drops and the drop handler,
// digs by nobody, and the sounds a player dig plays.
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/hook_run.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/players/stack_text.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/support.h"

namespace engine {

namespace {

// Null when the sound is missing or has an empty name. The pointer leads into `def` and is valid
// only as long as that is.
const SoundSpec* sound_of(const ItemDef& def, const std::string& which) {
  auto it = def.sounds.find(which);
  return it == def.sounds.end() || it->second.name.empty() ? nullptr : &it->second;
}

// Both sides go through the alias table, so an old name in a drop table still matches the tool's
// present one. An empty tool name, as with a bare hand, matches no list.
bool tool_listed(const Registry& reg, const std::vector<std::string>& tools,
                 const std::string& tool) {
  if (tool.empty()) return false;
  const std::string name = reg.resolve_alias(tool);
  for (const std::string& t : tools)
    if (reg.resolve_alias(t) == name) return true;
  return false;
}

}  // namespace

void Interact::play_sound_at(const SoundSpec& sound, v3f pos) {
  SoundParams params;
  params.pos = pos;
  server_.screens().play_sound(sound, params);
}

void Interact::play_sound_on(const SoundSpec& sound, const ObjectRef& object) {
  SoundParams params;
  params.object = object;
  if (!object) return;
  server_.screens().play_sound(sound, params);
}

void Interact::punch_block(v3i pos, const Node& node, const ObjectRef& puncher,
                           const PointedThing& pointed) {
  if (const NodeDef* def = server_.registry().block(node.name); def && def->on_punch) {
    // The handler is copied so that it stays alive even if the call changes the block's
    // definition.
    auto on_punch = def->on_punch;
    on_punch(pos, node, puncher, pointed);
  }
  run_each(server_.hooks().punch_block, pos, node, puncher, pointed);
}

bool Interact::run_on_dig(v3i pos, const Node& node, const ObjectRef& digger) {
  const NodeDef* def = server_.registry().block(node.name);
  // A block's own on_dig replaces default_dig entirely, with its protection check, drops and
  // removal, unless it calls default_dig itself.
  if (def && def->on_dig) {
    auto on_dig = def->on_dig;
    return on_dig(pos, node, digger);
  }
  return default_dig(pos, node, digger);
}

bool Interact::default_dig(v3i pos, const Node& node, const ObjectRef& digger) {
  Registry& reg = server_.registry();
  Map& map = server_.map();
  const NodeDef* def = reg.block(node.name);
  if (!def) return false;
  const NodeDef& block = *def;
  // Asked before protection, so a refusal here records no violation.
  if (block.can_dig && !block.can_dig(pos, digger)) return false;
  Player* player = player_of(digger);
  // A dig by nobody goes to the protection check under the empty name.
  const std::string name = digger ? digger->player_name() : std::string();
  if (is_protected(pos, name)) {
    record_protection_violation(pos, name);
    return false;
  }
  if (digger) {
    const std::string who = digger->is_player() ? name : digger->kind_name();
    server_.engine_log(LogLevel::Action, who + " digs " + node.name + " at " + text_of(pos));
  }

  DigOutcome dig{.pos = pos, .node = node, .digger = digger};
  if (player) dig.tool_before = player->wielded();
  dig.tool_after = dig.tool_before;
  // Drops follow the tool as it was before the wear, so a tool that breaks on this dig still
  // counts for them.
  dig.drops = drops_for(node, dig.tool_before.get_name());

  if (player && !server_.creative_mode()) {
    const PlayerDig how = player_dig_params(*player, node);
    if (how.by_wielded_tool && how.params.wear > 0) {
      // Looked up before the wear is added, because a broken stack is empty and no longer names
      // the tool whose breaking sound is wanted.
      const ItemDef& tool_def = reg.item_definition(dig.tool_after.get_name());
      dig.tool_broke = dig.tool_after.add_wear(how.params.wear);
      if (dig.tool_broke)
        if (const SoundSpec* s = sound_of(tool_def, "breaks")) {
          SoundSpec spec = *s;
          spec.gain = 0.5;
          play_sound_on(spec, digger);
        }
      // Written before the drop handler runs. A tool that broke frees its slot, a drop may then
      // land there, and a later write would overwrite it.
      player->inventory().set_stack(player->wield_list(), player->wield_index(), dig.tool_after);
    }
  }

  // Runs on a copy, so a handler may install another one during the call.
  DropHandler handler = drop_handler_;
  handler(dig);

  // Read after the drop handler and before the removal, so after_dig gets the metadata as the
  // handler left it. A block without any gives the table of an empty BlockMeta.
  const BlockMeta* meta = map.find_meta(pos);
  const Value old_meta = meta ? meta->to_table() : BlockMeta().to_table();
  map.remove_block(pos);
  if (block.after_dig) block.after_dig(pos, node, old_meta, digger);
  run_each(server_.hooks().dig_block, pos, node, digger);
  if (player)
    if (const SoundSpec* s = sound_of(block, "dug")) play_sound_at(*s, v3f(pos));
  // Comes after the removal and the hooks, so the surroundings are checked as those left them.
  server_.support().check_around(pos);
  return true;
}

std::vector<std::string> Interact::drops_for(const Node& node, const std::string& tool_name) {
  const Registry& reg = server_.registry();
  const NodeDef* def = reg.block(node.name);
  if (!def) return {};
  // A block with no drop setting drops itself, while an empty string means that it drops nothing.
  if (!def->drop) return {node.name};
  if (const std::string* s = std::get_if<std::string>(&*def->drop)) {
    if (s->empty()) return {};
    return {*s};
  }
  const DropTable& table = std::get<DropTable>(*def->drop);
  std::vector<std::string> out;
  int successes = 0;
  for (const DropEntry& entry : table.items) {
    // The limit counts successful entries, not items, so order matters. With a limit of 1, an
    // entry of rarity 20 followed by one of rarity 1 gives the second only when the first fails.
    if (table.max_items > 0 && successes >= table.max_items) break;
    if (entry.tools && !tool_listed(reg, *entry.tools, tool_name)) continue;
    // An entry of rarity 20 succeeds when a draw from 1 to 20 gives 1. Rarity 1 or less succeeds
    // without using a random number.
    const bool success = entry.rarity <= 1 || server_.random().next_int(1, entry.rarity) == 1;
    if (!success) continue;
    ++successes;
    out.insert(out.end(), entry.items.begin(), entry.items.end());
  }
  return out;
}

void Interact::default_drop_handler(const DigOutcome& dig) {
  const Registry& reg = server_.registry();
  Player* player = player_of(dig.digger);
  for (const std::string& text : dig.drops) {
    ItemStack stack = stack_from_text(reg, text);
    if (stack.is_empty()) {
      if (!text.empty()) server_.engine_log(LogLevel::Warning, "bad drop item string: " + text);
      continue;
    }
    // What comes back is the part that did not fit: of 5 items with room for 3, 2 go on to be
    // dropped in the world. Without a player the whole stack does.
    if (player) stack = player->inventory().add_item(reg, "main", stack);
    if (stack.is_empty()) continue;
    if (!server_.entities().spawn_item(v3f(dig.pos), stack))
      server_.engine_log(LogLevel::Warning,
                         "could not drop " + stack.to_string() + " at " + text_of(dig.pos));
  }
}

bool Interact::dig_block(v3i pos) {
  Map& map = server_.map();
  const v3i section = section_of(pos);
  if (!map.in_limits(pos)) return false;
  // A stored section is loaded for the dig, but one that was never generated is refused instead of
  // being generated.
  const SectionState state = map.section_state(section);
  if (state == SectionState::NeverGenerated) return false;
  if (state == SectionState::Stored && !map.load_section(section)) return false;
  const Node node = map.get_block(pos);
  if (node.name == "air" || node.name == "ignore") return false;
  const NodeDef* def = server_.registry().block(node.name);
  // Tested here because default_dig does not look at `diggable`.
  if (!def || !def->diggable) return false;
  return run_on_dig(pos, node, nullptr);
}

}  // namespace engine
