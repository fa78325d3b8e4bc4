// Placement: the default on_place of every item, placing block items with their state
// byte, orienting placement.
#include <algorithm>
#include <array>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/hook_run.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "engine/world/node_boxes.h"
#include "engine/world/support.h"

namespace engine {

namespace {

// False for a position the map does not have and for the name ignore, so placement does not act on
// cells whose content is unknown.
bool loaded(Map& map, v3i p) {
  std::optional<Node> n = map.get_block_or_absent(p);
  return n && n->name != "ignore";
}

// A block without a definition counts as not replaceable, so it is not overwritten.
bool replaceable(const Registry& reg, const std::string& name) {
  const NodeDef* def = reg.block(name);
  return def && def->replaceable;
}

bool sneaking(const ObjectRef& obj) {
  const Player* p = player_of(obj);
  return p && p->controls().sneak;
}

// The metadata may hold any integer, so it is clamped before the cast: 300 becomes 255, where a
// bare cast would wrap it to 44.
uint8_t palette_index(const ItemStack& stack) {
  return static_cast<uint8_t>(std::clamp<int64_t>(stack.meta().get_int("palette_index"), 0, 255));
}

// The state byte a block gets from its mode when neither the caller nor the definition gives one.
uint8_t state_from_mode(const NodeDef& def, const ItemStack& stack, const ObjectRef& placer,
                        const PointedThing& pointed, v3i target) {
  // Points from the new block toward the one it was placed against, the side it hangs on.
  auto wallmount = [&] { return dir_to_wallmount(v3f(pointed.under - pointed.above)); };
  auto facing = [&]() -> uint8_t {
    if (!placer) return 0;
    // Only the horizontal direction counts, so looking up or down does not change the facing.
    v3f d = v3f(target) - placer->get_pos();
    d.y = 0;
    return dir_to_facing(d);
  };
  const uint8_t colour = palette_index(stack);
  switch (def.state_mode) {
    case StateMode::Wallmount: return wallmount();
    // The low 3 bits hold the mount direction and the upper 5 the colour: colour 0x2B with
    // direction 2 gives 0x28 | 2 = 0x2A. With a facing the split is 5 low bits and 3 colour bits,
    // so facing 1 gives 0x20 | 1 = 0x21.
    case StateMode::ColourWallmount: return static_cast<uint8_t>(wallmount() | (colour & 0xF8));
    case StateMode::Facing: return facing();
    case StateMode::ColourFacing: return static_cast<uint8_t>(facing() | (colour & 0xE0));
    case StateMode::Colour: return colour;
    default: return 0;
  }
}

// Whether the support of an attached block lets it stand (the neighbour it hangs on).
bool attached_supported(Server& server, const NodeDef& def, v3i target, uint8_t state) {
  // The support is the block below unless the state byte carries a mount direction.
  v3i dir{0, -1, 0};
  if (auto w = wallmount_of_state(def.state_mode, state)) dir = wallmount_to_dir(*w);
  const Node support = server.map().get_block(target + dir);
  if (support.name == "ignore") return false;
  const NodeDef* sdef = server.registry().block(support.name);
  return sdef ? sdef->blocks_movement : true;  // a block without definition is solid
}

}  // namespace

// A right click on the pointed block comes before placing. A sneaking player skips both the
// handler and the stored form, and a placer that is not a player does not trigger them either. The
// result is the stack to wield afterwards.
std::optional<ItemStack> Interact::default_place(ItemStack stack, const ObjectRef& placer,
                                                 const PointedThing& pointed) {
  Player* player = player_of(placer);
  if (pointed.is_node()) {
    const Node under = server_.map().get_block(pointed.under);
    const NodeDef* def = server_.registry().block(under.name);
    const bool handler = def && def->on_right_click;
    if (player && !sneaking(placer) && handler) {
      // The copy keeps the function alive during the call, even if the call changes the
      // definition. A handler that returns no value leaves the stack as it was.
      auto on_right_click = def->on_right_click;
      std::optional<ItemStack> r = on_right_click(pointed.under, under, placer, stack, pointed);
      return r ? *r : stack;
    }
    const BlockMeta* meta = server_.map().find_meta(pointed.under);
    if (player && !sneaking(placer) && !handler && meta && !meta->get_string("formspec").empty()) {
      server_.screens().open_stored_form(*player, pointed.under);
      return stack;
    }
  }
  if (!stack.is_empty() &&
      server_.registry().block(server_.registry().resolve_alias(stack.get_name())))
    return place_block_item(std::move(stack), placer, pointed).first;
  return stack;
}

// Returns the remaining stack and the position of the new block. An empty position means the
// placement was refused, and the stack then comes back unchanged. Refusals come before the hooks,
// so a hook can count on the block having been set.
std::pair<ItemStack, std::optional<v3i>> Interact::place_block_item(ItemStack stack,
                                                                    const ObjectRef& placer,
                                                                    const PointedThing& pointed,
                                                                    std::optional<uint8_t> state,
                                                                    bool prevent_after_place) {
  Registry& reg = server_.registry();
  Map& map = server_.map();
  const std::pair<ItemStack, std::optional<v3i>> refused{stack, std::nullopt};
  if (stack.is_empty()) return refused;
  const NodeDef* def = reg.block(reg.resolve_alias(stack.get_name()));
  if (!def || def->group(kGroupNotObtainable) != 0) return refused;
  if (!pointed.is_node() || !loaded(map, pointed.under) || !loaded(map, pointed.above))
    return refused;

  // A replaceable pointed block, such as grass, is itself replaced; otherwise the block goes into
  // the cell in front of it, which must be replaceable too.
  v3i target = pointed.under;
  if (!replaceable(reg, map.get_block(target).name)) {
    target = pointed.above;
    if (!replaceable(reg, map.get_block(target).name)) return refused;
  }

  const std::string name = placer ? placer->player_name() : std::string();
  // Checked against the final target, which may be either of the two cells, and before the map is
  // touched.
  if (is_protected(target, name)) {
    record_protection_violation(target, name);
    return refused;
  }

  // The caller's state wins, then the definition's fixed state, then the one worked out from the
  // mode.
  uint8_t st = 0;
  if (state)
    st = *state;
  else if (def->placement_state)
    st = *def->placement_state;
  else
    st = state_from_mode(*def, stack, placer, pointed, target);

  if (def->group("attached_node") != 0 && !attached_supported(server_, *def, target, st))
    return refused;

  // Read before set_block overwrites it, because the place hooks receive the replaced block.
  const Node old = map.get_block(target);
  const Node placed{def->name, 0, st};
  if (!map.set_block(target, placed)) return refused;

  // Set when after_place or a hook asks to keep the item. Each of them gets a copy of the full
  // stack, as the item is taken only after they have run.
  bool keep = false;
  if (!prevent_after_place && def->after_place) {
    auto after_place = def->after_place;
    keep = after_place(target, placer, ItemStack(stack), pointed);
  }
  const auto& hooks = server_.hooks().place_block;
  const size_t n = hooks.size();
  for (size_t i = 0; i < n && i < hooks.size(); ++i) {
    auto hook = hooks[i];
    if (hook && hook(target, placed, placer, old, ItemStack(stack), pointed)) keep = true;
  }
  if (!keep) stack.take(1);
  if (placer) {
    const std::string who = placer->is_player() ? name : placer->kind_name();
    server_.engine_log(LogLevel::Action, who + " places " + def->name + " at " + text_of(target));
  }
  // Runs last, once the block and its hooks are done, so that neighbours are judged by the final
  // state.
  server_.support().check_around(target);
  return {stack, target};
}

// Turns the block's top along the face it was placed on. For under (1,2,2) and above (2,2,2) the
// normal is (1,0,0), which gives 12. A normal outside the table keeps 0. The value is passed as
// the caller's state, so it overrides the definition.
std::pair<ItemStack, std::optional<v3i>> Interact::place_oriented(ItemStack stack,
                                                                  const ObjectRef& placer,
                                                                  const PointedThing& pointed) {
  struct Orientation {
    v3i normal;
    uint8_t facing;
  };
  static constexpr std::array<Orientation, 6> kByNormal = {{{{0, 1, 0}, 0},
                                                            {{0, -1, 0}, 20},
                                                            {{0, 0, 1}, 4},
                                                            {{0, 0, -1}, 8},
                                                            {{1, 0, 0}, 12},
                                                            {{-1, 0, 0}, 16}}};
  const v3i normal = pointed.above - pointed.under;
  uint8_t facing = 0;
  for (const Orientation& o : kByNormal)
    if (o.normal == normal) facing = o.facing;
  return place_block_item(std::move(stack), placer, pointed, facing);
}

}  // namespace engine
