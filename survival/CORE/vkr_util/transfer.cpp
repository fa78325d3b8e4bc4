// One-item transfers between inventories and between container blocks: the lists and
// refusals each `container` value stands for, the two halves of a large chest, furnaces.
#include "engine/core/registry.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_util/vkr_util.h"
#include "survival/game.h"

namespace survival {

namespace {

// `container` values.
constexpr int kNone = 0;
constexpr int kStore = 2;
// Items rated 1 in the shulker_box group are refused as content.
constexpr int kShulkerBox = 3;
constexpr int kFurnace = 4;
// The two halves of a large chest. Transfers address the pair through the left half and turn to
// the right half when the left one cannot serve.
constexpr int kLeftHalf = 5;
constexpr int kRightHalf = 6;
// Refuses transfers on either side, even when the caller names the lists.
constexpr int kNoTransfer = 7;

// Seconds after which a furnace that received an item looks whether it can burn.
constexpr double kFurnaceWake = 1.0;

// One side of a transfer: a container block, its value and its block inventory (null when
// the cell keeps none).
struct Container {
  engine::v3i pos;
  engine::Node node;
  int value = kNone;
  // Borrowed from the map's metadata, not owned.
  engine::Inventory* inventory = nullptr;
};

// Looks for metadata first, so a cell that keeps none gives null and meta() is not asked for it.
engine::Inventory* block_inventory(engine::Map& map, engine::v3i pos) {
  if (!map.find_meta(pos)) return nullptr;
  return &map.meta(pos)->inventory();
}

Container read_container(engine::Server& s, engine::v3i pos) {
  Container c;
  c.pos = pos;
  c.node = s.map().get_block(pos);
  c.value = s.registry().group_rating(c.node.name, "container");
  c.inventory = block_inventory(s.map(), pos);
  return c;
}

// The other half of a large chest when the block there carries the value a pair needs.
std::optional<Container> other_half(engine::Server& s, const Container& half, std::string_view side,
                                    int wanted) {
  // The side names the half that is passed in, not the one wanted: "right" looks for the left half
  // of a right one. A state outside 0 to 3 finds no partner.
  const std::optional<engine::v3i> pos =
      VkrUtil::get_double_container_neighbor_pos(half.pos, half.node.state, side);
  if (!pos) return std::nullopt;
  Container other = read_container(s, *pos);
  if (other.value != wanted) return std::nullopt;
  return other;
}

// A right half stands for its pair, which is addressed through its left half.
bool normalise(engine::Server& s, Container& c) {
  if (c.value != kRightHalf) return true;
  // A right half without its left partner fails the whole transfer, while a lone left half works
  // by itself.
  std::optional<Container> left = other_half(s, c, "right", kLeftHalf);
  if (!left) return false;
  c = *left;
  return true;
}

std::optional<std::string> default_source_list(int value) {
  switch (value) {
    case kStore:
    case kShulkerBox:
    case kLeftHalf:
    case kRightHalf: return "main";
    // A furnace gives from its output list and, in default_destination_list, receives into its
    // input list.
    case kFurnace: return "dst";
    default: return std::nullopt;
  }
}

std::optional<std::string> default_destination_list(int value) {
  switch (value) {
    case kStore:
    case kShulkerBox:
    case kLeftHalf:
    case kRightHalf: return "main";
    case kFurnace: return "src";
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<engine::v3i> VkrUtil::get_double_container_neighbor_pos(engine::v3i pos, int facing,
                                                                      std::string_view side) {
  // The right half of a left half for the facings 0 to 3; a right half's left half is the
  // opposite offset.
  static constexpr engine::v3i kRightOfLeft[] = {{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
  if (facing < 0 || facing > 3) return std::nullopt;
  const engine::v3i offset = kRightOfLeft[facing];
  // With facing 0 a left half at (10,5,10) has its right half at (11,5,10), and "right" leads from
  // there back to (10,5,10). Any side other than "right" is taken as left.
  return side == "right" ? pos - offset : pos + offset;
}

// Returns a slot counted from 1, while the inventory counts from 0: if index 0 is empty and index
// 1 is the first match, the result is 2. An empty condition accepts the first stack found. The
// destination may be null and is only handed to the condition.
std::optional<int> VkrUtil::get_eligible_transfer_item_slot(const engine::Inventory& src_inventory,
                                                            const std::string& src_list,
                                                            const engine::Inventory* dst_inventory,
                                                            const std::string& dst_list,
                                                            const TransferCondition& condition) {
  const int size = src_inventory.get_size(src_list);
  for (int i = 0; i < size; ++i) {
    const engine::ItemStack stack = src_inventory.get_stack(src_list, i);
    if (stack.is_empty()) continue;
    if (!condition || condition(stack, src_inventory, src_list, dst_inventory, dst_list))
      return i + 1;
  }
  return std::nullopt;
}

std::optional<int> VkrUtil::get_first_occupied_inventory_slot(const engine::Inventory& inventory,
                                                              const std::string& list) {
  return get_eligible_transfer_item_slot(inventory, list, nullptr, "");
}

// Moves one item or changes nothing. The slot counts from 1, or kFirstSuitableSlot asks for the
// first occupied one.
bool VkrUtil::move_item(engine::Inventory& source_inventory, const std::string& source_list,
                        int source_stack_id, engine::Inventory& destination_inventory,
                        const std::string& destination_list) {
  int slot = source_stack_id;
  if (slot == kFirstSuitableSlot) {
    const std::optional<int> first =
        get_first_occupied_inventory_slot(source_inventory, source_list);
    if (!first) return false;
    slot = *first;
  }
  if (source_inventory.is_empty(source_list) || slot < 1) return false;
  engine::ItemStack stack = source_inventory.get_stack(source_list, slot - 1);
  if (stack.is_empty()) return false;

  const engine::Registry& reg = game_.server().registry();
  const engine::ItemStack one = stack.peek(1);
  // Room is checked before either inventory is touched, so a full destination leaves the source
  // whole.
  if (!destination_inventory.room_for_item(reg, destination_list, one)) return false;
  stack.take(1);
  // The source is written before the item is added. In the other order, a move within one list
  // could overwrite the item just added with the older copy of the stack.
  source_inventory.set_stack(source_list, slot - 1, stack);
  destination_inventory.add_item(reg, destination_list, one);
  return true;
}

// Resolves both blocks to their containers, settles lists and slot, and leaves the move itself to
// move_item. Any refusal returns false with nothing moved.
bool VkrUtil::move_item_container(engine::v3i source_pos, engine::v3i destination_pos,
                                  std::optional<std::string> source_list, int source_stack_id,
                                  std::optional<std::string> destination_list) {
  engine::Server& s = game_.server();
  const engine::Registry& reg = s.registry();
  Container src = read_container(s, source_pos);
  Container dst = read_container(s, destination_pos);
  if (src.value == kNoTransfer) return false;
  if (!normalise(s, src) || !normalise(s, dst)) return false;

  // A list named by the caller wins over the default. It also lets a source without a container
  // value give items, which a destination without one can never receive.
  const std::optional<std::string> from_list =
      source_list ? source_list : default_source_list(src.value);
  if (!from_list) return false;

  int slot = source_stack_id;
  if (slot == kFirstSuitableSlot) {
    TransferCondition suitable;
    // Filtering during the search lets a shulker box be passed over for a later item, where a
    // check afterwards would refuse the whole transfer.
    if (dst.value == kShulkerBox)
      suitable = [&reg](const engine::ItemStack& stack, const engine::Inventory&,
                        const std::string&, const engine::Inventory*, const std::string&) {
        return reg.group_rating(stack.get_name(), "shulker_box") == 0;
      };
    const std::string to_list = destination_list ? *destination_list : std::string();
    std::optional<int> found;
    if (src.inventory)
      found = get_eligible_transfer_item_slot(*src.inventory, *from_list, dst.inventory, to_list,
                                              suitable);
    // The left half had nothing suitable, so the right half is searched and becomes the source.
    // The list chosen above still fits, as both halves use the same default.
    if (!found && src.value == kLeftHalf) {
      if (std::optional<Container> right = other_half(s, src, "left", kRightHalf);
          right && right->inventory) {
        src = *right;
        found = get_eligible_transfer_item_slot(*src.inventory, *from_list, dst.inventory, to_list,
                                                suitable);
      }
    }
    if (!found) return false;
    slot = *found;
  }
  // A slot named by the caller skips the search, so the source may still have no inventory here.
  if (!src.inventory) return false;

  // Covers a slot named by the caller, which did not pass through the filter above.
  if (dst.value == kShulkerBox &&
      reg.group_rating(src.inventory->get_stack(*from_list, slot - 1).get_name(), "shulker_box") ==
          1)
    return false;
  if (dst.value == kNoTransfer || dst.value == kNone) return false;
  const std::optional<std::string> to_list =
      destination_list ? destination_list : default_destination_list(dst.value);
  if (!to_list) return false;

  bool moved =
      dst.inventory && move_item(*src.inventory, *from_list, slot, *dst.inventory, *to_list);
  // When the left half has no room, the right half gets a try with the same item.
  if (!moved && dst.value == kLeftHalf)
    if (std::optional<Container> right = other_half(s, dst, "left", kRightHalf);
        right && right->inventory)
      moved = move_item(*src.inventory, *from_list, slot, *right->inventory, *to_list);
  // Only a successful move starts the furnace's timer, so a refused item does not wake it.
  if (moved && dst.value == kFurnace) s.map().timer(dst.pos).start(kFurnaceWake);
  return moved;
}

// Asks the fuel recipes about a single item, so the size of the stack has no influence. A burn
// time of 0 means that it is no fuel.
bool VkrUtil::is_fuel(const engine::ItemStack& stack) const {
  if (stack.is_empty()) return false;
  const auto [result, grid] =
      game_.server().crafting().craft_result(engine::CraftMethod::Fuel, 1, {stack.peek(1)});
  return result.time != 0;
}

bool VkrUtil::is_fuel(std::string_view item_string) const {
  return is_fuel(game_.server().registry().make_stack(item_string));
}

}  // namespace survival
