// The compass items, the needle frame and the needle swap.
#include "survival/ITEMS/vkr_compass/vkr_compass.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/settings.h"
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

constexpr const char* kIron = "vkr_core:iron_ingot";
constexpr const char* kRedstone = "ohmlinks:redstone";
// Step times summed in floating point fall a hair short of a whole interval (ten steps
// of 0.05 s sum to less than 0.5 s): a timer within this of its interval has reached it.
constexpr double kTimeSlack = 1e-9;
// Degrees per needle frame.
constexpr double kFrameAngle = 360.0 / vkr_compass::kFrames;

// The remainder of a negative number is negative in C++, so one round is added before the second
// remainder: -1 gives 31, and 32 gives 0.
int wrap(int frame) {
  return ((frame % vkr_compass::kFrames) + vkr_compass::kFrames) % vkr_compass::kFrames;
}

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace

std::string vkr_compass::frame_item(int frame) { return "vkr_compass:" + std::to_string(frame); }

VkrCompass::VkrCompass(Game& game)
    : game_(game), random_(static_cast<int64_t>(game.server().random().next_u32())) {
  random_frame = static_cast<int>(random_.next_int(0, vkr_compass::kFrames - 1));
}

// Works on x and z only, in degrees from +Z towards +X. Yaw grows the other way, so it is negated,
// and adding 180 puts a target straight ahead at frame 16. From x -10, z 0 to the origin with yaw
// 0 the target angle is 90, relative is 270, and 270 / 11.25 gives frame 24. On the target's own
// column atan2(0, 0) is 0, as if the target lay towards +Z.
int VkrCompass::needle_frame(engine::v3f pos, double yaw, engine::v3f target) {
  double target_angle = degrees(std::atan2(target.x - pos.x, target.z - pos.z));
  if (target_angle < 0) target_angle += 360;
  const double look_angle = -degrees(yaw);
  double relative = std::fmod(target_angle - look_angle + 180, 360);
  if (relative < 0) relative += 360;
  // Adding 0.5 before floor picks the nearest frame. Near a full turn this gives 32: 355 / 11.25
  // is about 31.6, rounds to 32 and wraps to 0.
  return wrap(static_cast<int>(std::floor(relative / kFrameAngle + 0.5)));
}

engine::v3f VkrCompass::target() const {
  const std::optional<std::string> text = game_.server().settings().get("static_spawnpoint");
  if (!text) return {};
  const auto pos = engine::text_to_pos(*text);
  if (!pos) return {};
  return {(*pos)[0], (*pos)[1], (*pos)[2]};
}

void VkrCompass::step(double dtime) {
  engine::Server& s = game_.server();
  random_timer_ += dtime;
  if (random_timer_ + kTimeSlack >= kRandomInterval) {
    random_frame = wrap(random_frame + static_cast<int>(random_.next_int(-1, 1)));
    // Set to zero rather than reduced by the interval, so a long step moves the frame once and
    // does not queue up further moves.
    random_timer_ = 0;
  }
  const engine::Registry& reg = s.registry();
  const engine::v3f goal = target();
  for (engine::Player* p : s.players().connected_players()) {
    engine::Inventory& inv = p->inventory();
    const int size = inv.get_size("main");
    // Worked out at the player's first compass and reused for the rest, so players without one
    // cost no angle.
    std::optional<int> frame;
    for (int i = 0; i < size; ++i) {
      engine::ItemStack stack = inv.get_stack("main", i);
      // The rating is the frame plus one, which leaves 0 to mean that the stack is no compass.
      const int group = stack.is_empty() ? 0 : reg.group_rating(stack.get_name(), "compass");
      if (group == 0) continue;
      if (!frame) {
        const bool works = !game_.vkr_worlds || game_.vkr_worlds->compass_works(p->get_pos());
        frame = works ? needle_frame(p->get_pos(), p->yaw(), goal) : random_frame;
      }
      if (group - 1 == *frame) continue;
      // Only the needle turns: count, wear and item metadata stay.
      stack.set_name(vkr_compass::frame_item(*frame));
      inv.set_stack("main", i, stack);
    }
  }
}

void load_vkr_compass(Game& game) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  const engine::Translator tr = s.translator("vkr_compass");
  game.vkr_compass = std::make_unique<VkrCompass>(game);
  VkrCompass& compass = *game.vkr_compass;

  for (int f = 0; f < vkr_compass::kFrames; ++f) {
    engine::ItemDef def;
    def.name = vkr_compass::frame_item(f);
    def.description = tr("Compass");
    // The picture number has two digits but the item name does not: frame 5 is vkr_compass:5 with
    // vkr_compass_compass_05.png.
    def.inventory_image =
        "vkr_compass_compass_" + std::string(f < 10 ? "0" : "") + std::to_string(f) + ".png";
    def.wield_image = def.inventory_image;
    def.stack_max = 64;
    def.groups = {{"tool", 1}, {"compass", f + 1}, {"disable_repair", 1}};
    if (def.name == vkr_compass::kCreative) {
      doc_items::kLongdesc.set(def, tr("Compasses are tools which point to the world origin (X=0, "
                                       "Z=0) or the spawn point in the Overworld."));
    } else {
      def.groups["not_in_creative_inventory"] = 1;
      doc_items::kCreateEntry.set(def, false);
    }
    reg.register_craft_item(def);
    if (def.name != vkr_compass::kCreative && game.doc)
      game.doc->add_entry_alias("craftitems", vkr_compass::kCreative, "craftitems", def.name);
  }
  reg.register_alias("vkr_compass:compass", vkr_compass::kStereotype);
  s.crafting().register_craft(engine::CraftRecipe::shaped(
      vkr_compass::kStereotype, {{"", kIron, ""}, {kIron, kRedstone, kIron}, {"", kIron, ""}}));
  // The callback holds a reference to the object that game.vkr_compass owns, so that object must
  // not be replaced or freed while steps still run.
  s.scheduler().on_step([&compass](double dtime) { compass.step(dtime); });
}

}  // namespace survival
