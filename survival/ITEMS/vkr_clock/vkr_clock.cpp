// The clock items, the time frame and the face swap.
#include "survival/ITEMS/vkr_clock/vkr_clock.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kGold = "vkr_core:gold_ingot";
constexpr const char* kRedstone = "ohmlinks:redstone";
// Step times summed in floating point fall a hair short of a whole interval (ten steps
// of 0.05 s sum to less than 0.5 s): a timer within this of its interval has reached it.
constexpr double kTimeSlack = 1e-9;

// The remainder of a negative number is negative in C++, so a whole turn is added before the
// second remainder: -3 gives -3, then 61, and 64 gives 0.
int wrap(int frame) {
  return ((frame % vkr_clock::kFrames) + vkr_clock::kFrames) % vkr_clock::kFrames;
}

std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The empty stack is ruled out before its name is looked up. Faces are recognised by their group
// rating, which is at least 1.
bool is_clock(const engine::Registry& reg, const engine::ItemStack& stack) {
  return !stack.is_empty() && (stack.get_name() == vkr_clock::kStereotype ||
                               reg.group_rating(stack.get_name(), "clock") != 0);
}

// `group` is the rating in the group "clock" and must not be 0, since is_clock() takes 0 for no
// member.
engine::ItemDef clock_item(const engine::Translator& tr, const std::string& name,
                           const std::string& image, int group) {
  engine::ItemDef def;
  def.name = name;
  def.description = tr("Clock");
  def.inventory_image = image;
  def.stack_max = 64;
  def.groups = {{"tool", 1}, {"clock", group}, {"disable_repair", 1}};
  return def;
}

}  // namespace

std::string vkr_clock::face_item(int frame) { return "vkr_clock:clock_" + std::to_string(frame); }

// Frame 40 gives 40 + 32 = 72, wrapped to 8, so picture "08". Picture numbers are padded to two
// digits, while the item names from face_item() are not.
std::string vkr_clock::face_image(int frame) {
  return "vkr_clock_clock_" + two_digits(wrap(frame + kFrames / 2)) + ".png";
}

VkrClock::VkrClock(Game& game)
    : game_(game), random_(static_cast<int64_t>(game.server().random().next_u32())) {
  // Drawn in the body, not in the initialiser list: random_frame is declared before random_, so
  // its initialiser would run before the generator is built.
  random_frame = static_cast<int>(random_.next_int(0, vkr_clock::kFrames - 1));
}

int VkrClock::time_frame(double time_of_day) {
  // At 0.995 the product is 63.68, and adding 0.5 and rounding down gives 64, which wraps to 0:
  // the last half frame of a day already shows midnight.
  return wrap(static_cast<int>(std::floor(vkr_clock::kFrames * time_of_day + 0.5)));
}

int VkrClock::frame_at(engine::v3f pos) const {
  // Without the worlds package clocks work everywhere.
  const bool works = !game_.vkr_worlds || game_.vkr_worlds->clock_works(pos);
  return works ? time_frame(game_.server().clock().time_of_day()) : random_frame;
}

void VkrClock::step(double dtime) {
  engine::Server& s = game_.server();
  const int frame = time_frame(s.clock().time_of_day());
  random_timer_ += dtime;
  // The timer restarts at 0 and drops any excess, so one long step moves the frame once, however
  // many seconds it covers.
  if (random_timer_ + kTimeSlack >= kRandomInterval) {
    // Both ends are included, so the frame may also stay. From 2 a move of -4 gives -2, wrapped to
    // 62.
    random_frame = wrap(random_frame + static_cast<int>(random_.next_int(-4, 4)));
    random_timer_ = 0;
  }
  update_timer_ += dtime;
  // The wandering frame moving is no reason to swap. Clocks that show it change only at the next
  // time frame or refresh, which spares the inventories a write every second.
  if (frame == last_frame_ && update_timer_ + kTimeSlack < kRefresh) return;
  update_timer_ = 0;
  last_frame_ = frame;
  for (engine::Player* p : s.players().connected_players()) {
    engine::Inventory& inv = p->inventory();
    // The face depends on where the player stands, so it is worked out once per player and serves
    // all clocks in the main list.
    const std::string face = vkr_clock::face_item(frame_at(p->get_pos()));
    const int size = inv.get_size("main");
    for (int i = 0; i < size; ++i) {
      engine::ItemStack stack = inv.get_stack("main", i);
      // Stacks that already show the face are not written again. The canonical clock never equals
      // a face name, so it is always replaced.
      if (!is_clock(s.registry(), stack) || stack.get_name() == face) continue;
      // Only the picture changes: count, wear and item metadata (a custom name) stay.
      stack.set_name(face);
      inv.set_stack("main", i, stack);
    }
  }
}

void load_vkr_clock(Game& game) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_clock");
  // The clock must exist before the step callback is registered, because that callback holds a
  // reference to it for as long as the server steps.
  game.vkr_clock = std::make_unique<VkrClock>(game);
  VkrClock& clock = *game.vkr_clock;

  engine::ItemDef canonical = clock_item(tr, vkr_clock::kStereotype, "vkr_clock_clock_00.png", 1);
  doc_items::kLongdesc.set(
      canonical, tr("Clocks are tools which shows the current time of day in the Overworld."));
  doc_items::kUsagehelp.set(
      canonical,
      tr("The clock contains a rotating disc with a sun symbol (yellow disc) and moon symbol and "
         "a little “pointer” which shows the current time of day by estimating the real position "
         "of the sun and the moon in the sky. Noon is represented by the sun symbol and midnight "
         "is represented by the moon symbol."));
  reg.register_craft_item(canonical);
  for (int a = 0; a < vkr_clock::kFrames; ++a) {
    // The rating is the frame plus 1, from 1 to 64, so that frame 0 still counts as a member of
    // the group.
    engine::ItemDef face = clock_item(tr, vkr_clock::face_item(a), vkr_clock::face_image(a), a + 1);
    face.groups["not_in_creative_inventory"] = 1;
    doc_items::kCreateEntry.set(face, false);
    reg.register_craft_item(face);
    // The faces get no help entry of their own, so each is pointed to the canonical clock's entry
    // when the help package is present.
    if (game.doc)
      game.doc->add_entry_alias("craftitems", vkr_clock::kStereotype, "craftitems", face.name);
  }

  s.crafting().register_craft(engine::CraftRecipe::shaped(
      vkr_clock::kStereotype, {{"", kGold, ""}, {kGold, kRedstone, kGold}, {"", kGold, ""}}));
  // A crafted clock shows the current time at once, wherever it is crafted.
  s.hooks().craft.push_back([&s](const engine::ItemStack& result, engine::Player&,
                                 const std::vector<engine::ItemStack>&,
                                 engine::Inventory&) -> std::optional<engine::ItemStack> {
    if (result.get_name() != vkr_clock::kStereotype) return std::nullopt;
    // Copying the result keeps everything but the name. The hook asks for the time frame and not
    // for frame_at(), so a clock made where clocks do not work shows the right time until the next
    // swap.
    engine::ItemStack face = result;
    face.set_name(vkr_clock::face_item(VkrClock::time_frame(s.clock().time_of_day())));
    return face;
  });
  s.scheduler().on_step([&clock](double dtime) { clock.step(dtime); });
}

}  // namespace survival
