// The End portal: the portal block and the two frames, the eye placement that fills a
// frame, the ring test that fills or clears the 3 by 3 portal, the teleport rule and the
// arrival platform in the End with its check.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/objects/object.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/area_loader.h"
#include "engine/world/entities.h"
#include "survival/CORE/vkr_autogroup/vkr_autogroup_fields.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/CORE/vkr_sounds/vkr_sounds.h"
#include "survival/CORE/vkr_worlds/vkr_worlds.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/ITEMS/vkr_portals/vkr_portals.h"
#include "survival/game.h"

namespace survival {

using engine::v3i;
namespace vp = vkr_portals;

namespace {

constexpr double kUnbreakable = -1;
constexpr double kBlastProof = 18000000;
constexpr int kPlatformHalf = 2;  // the platform reaches 2 cells from its centre
// With the floor this makes three layers, so a build visits 5 x 3 x 5 = 75 cells.
constexpr int kPlatformRoom = 2;  // free layers above its floor
// One cell more than the platform reaches sideways or upwards: the request spans 7 cells along
// each axis.
constexpr int kPlatformLoad = 3;  // the area loaded around the centre
// The delay before platform_check looks again while the centre's cell is absent from the map.
constexpr double kRecheckUnloaded = 1;
// The delay between a build that put obsidian in the centre and the check that confirms it is
// still there.
constexpr double kRecheckBuilt = 2;

constexpr const char* kNote =
    "NOTE: The End dimension is currently incomplete and might change in future versions.";

// Turns sixteenths of a block into the block's own units, measured from its middle: -8 and 8
// become the faces at -0.5 and 0.5, and -7 becomes -0.4375.
engine::Box sixteenths(double x0, double y0, double z0, double x1, double y1, double z1) {
  return engine::Box{{x0 / 16, y0 / 16, z0 / 16}, {x1 / 16, y1 / 16, z1 / 16}};
}

// Players can neither point at nor dig this block, so it comes and goes through end_portal_area.
// Its collision plate is one sixteenth thick: in a cell centred on y 1 an object stands at 1 -
// 7/16 = 0.5625, a height that end_teleport_rule has to round up to find the cell.
engine::NodeDef portal_end_def(const engine::Translator& tr) {
  engine::NodeDef def;
  def.name = vp::kPortalEnd;
  def.description = tr("End Portal");
  def.groups = {{"not_in_creative_inventory", 1}, {"disable_jump", 1}};
  def.drop = engine::Drop(std::string());
  vkr_autogroup::kHardness.set(def, kUnbreakable);
  vkr_autogroup::kBlastResistance.set(def, kBlastProof);
  def.drawtype = "nodebox";
  def.box = engine::NodeBox::fixed_boxes({sixteenths(-8, -8, -8, 8, 4, 8)});
  // Objects sink into the cell and stand in the portal.
  def.collision_box = engine::NodeBox::fixed_boxes({sixteenths(-8, -8, -8, 8, -7, 8)});
  def.tiles = {"vkr_portals_end_portal.png^[verticalframe:16:1.0",
               "vkr_portals_end_portal.png^[verticalframe:16:6.0",
               "blank.png",
               "blank.png",
               "blank.png",
               "blank.png"};
  def.use_texture_alpha = "blend";
  def.post_effect_color = "#000000C0";
  def.diggable = false;
  def.pointable = false;
  def.replaceable = false;
  def.ground_content = false;
  def.carries_light = true;
  def.sunlight_passes = true;
  def.light_source = 14;
  doc_items::kLongdesc.set(def, tr("An End portal teleports creatures and objects to the "
                                   "mysterious End dimension (and back!)."));
  doc_items::kUsagehelp.set(
      def, tr("Hop into the portal to teleport. Entering an End portal in the Overworld "
              "teleports you to a fixed position in the End dimension and creates a 5×5 "
              "obsidian platform at your destination. End portals in the End will lead back to "
              "your spawn point in the Overworld."));
  return def;
}

// Builds both frames from one description, so that they share shape, facing mode and strength. The
// eyed one adds a second box for the eye, a comparator signal and the two hooks that open and
// close the portal. Those hooks keep a reference to game, which must outlive the registered block.
engine::NodeDef frame_def(Game& game, const engine::Translator& tr, bool with_eye) {
  engine::NodeDef def;
  def.name = with_eye ? vp::kEndFrameEye : vp::kEndFrame;
  def.description = with_eye ? tr("End Portal Frame with Eye of Ender") : tr("End Portal Frame");
  def.groups = {{"creative_breakable", 1}, {"deco_block", 1}};
  def.drawtype = "nodebox";
  def.box = engine::NodeBox::fixed_boxes({sixteenths(-8, -8, -8, 8, 5, 8)});
  def.tiles = {"vkr_portals_endframe_top.png", "vkr_portals_endframe_bottom.png",
               "vkr_portals_endframe_side.png"};
  def.state_mode = engine::StateMode::Facing;
  vkr_autogroup::kHardness.set(def, kUnbreakable);
  vkr_autogroup::kBlastResistance.set(def, kBlastProof);
  def.light_source = 1;
  def.carries_light = true;
  def.sunlight_passes = false;
  def.ground_content = false;
  def.sounds = VkrSounds::node_sound_stone_defaults();
  if (with_eye) {
    def.groups["comparator_signal"] = 15;
    def.box->fixed.push_back(sixteenths(-4, 5, -4, 4, 8, 4));
    def.tiles = {"vkr_portals_endframe_top.png^[lowpart:75:vkr_portals_endframe_eye.png",
                 "vkr_portals_endframe_bottom.png",
                 "vkr_portals_endframe_eye.png^vkr_portals_endframe_side.png"};
    // Opening the portal hangs on the block and not on place_eye, so an eyed frame that gets into
    // the map by another way that runs this hook completes a ring too.
    def.on_construct = [&game](v3i pos) {
      const auto [complete, corner] = game.vkr_portals->check_end_portal_frame(pos);
      if (complete) game.vkr_portals->end_portal_area(corner, true);
    };
    // The frame must still be in the map when this runs: the ring is searched from a run of three
    // eyed frames through pos, and without pos itself there is no such run and the portal would
    // stay.
    def.on_destruct = [&game](v3i pos) {
      const auto [complete, corner] = game.vkr_portals->check_end_portal_frame(pos);
      if (complete) game.vkr_portals->end_portal_area(corner, false);
    };
    // The eyed frame gets no help entry of its own; register_end_portal aliases it to the entry of
    // the empty frame.
    doc_items::kCreateEntry.set(def, false);
  } else {
    doc_items::kLongdesc.set(
        def, tr("End portal frames are used in the construction of End portals. Each block has a "
                "socket for an eye of ender.") +
                 "\n" + tr(kNote));
    doc_items::kUsagehelp.set(
        def, tr("To create an End portal, you need 12 end portal frames and 12 eyes of ender. The "
                "end portal frames have to be arranged around a horizontal 3×3 area with each "
                "block facing inward. Any other arrangement will fail.") +
                 "\n" +
                 tr("Place an eye of ender into each end portal frame. The End portal appears in "
                    "the middle after placing the final eye.") +
                 "\n" + tr("Once placed, an eye of ender can not be taken back."));
  }
  return def;
}

// False for a null user or an object that is not a player, so for those a pointed block's
// right-click handler goes first.
bool sneaking(const engine::ObjectRef& user) {
  const engine::Player* player = engine::player_of(user);
  return player && player->controls().sneak;
}

// The direction a horizontal facing points along (absent for any other facing).
std::optional<std::pair<int, int>> facing_dir(uint8_t facing) {
  // The pairs are (x, z) steps: 0 looks towards +z, 1 towards +x, 2 towards -z and 3 towards -x.
  switch (facing) {
    case 0: return std::pair{0, 1};
    case 1: return std::pair{1, 0};
    case 2: return std::pair{0, -1};
    case 3: return std::pair{-1, 0};
    default: return std::nullopt;
  }
}

}  // namespace

// Finds the ring from one of its frames. A run of three through pos gives one side, the facing of
// that side tells where the 3 by 3 area lies, and the other nine frames are looked up from there.
// On success the second value is the area's cell with the lowest x and z, whichever side pos is
// on; on failure it has no meaning, so callers test the first value before using it.
std::pair<bool, v3i> VkrPortals::check_end_portal_frame(v3i pos) {
  engine::Map& map = game_.server().map();
  auto eyed = [&map](v3i p) { return map.get_block(p).name == vp::kEndFrameEye; };
  // A run of three eyed frames of one facing through pos, along x first, then along z.
  std::optional<v3i> first, third;
  // Once a run along x is found, z is not tried. A lone eyed frame, or a side with a gap, leaves
  // both passes without a run.
  for (const v3i& axis : {v3i{1, 0, 0}, v3i{0, 0, 1}}) {
    int count = 0;
    uint8_t run_facing = 0;
    v3i start{};
    // Two cells each way are enough, as pos may be the first, middle or last of its three. For pos
    // (1, 1, -1) in a side from x 0 to 2, the scan covers x -1 to 3: the corner at -1 holds no
    // frame, 0 starts the run, and 2 brings the count to three and ends the loop.
    for (int i = -2; i <= 2 && !third; ++i) {
      const v3i p = pos + axis * i;
      const engine::Node node = map.get_block(p);
      if (node.name != vp::kEndFrameEye) {
        count = 0;
      } else if (count == 0) {
        count = 1;
        run_facing = node.state;
        start = p;
      } else if (node.state == run_facing) {
        ++count;
      } else {
        count = 0;
      }
      if (count == 3) {
        first = start;
        third = p;
      }
    }
    if (third) break;
  }
  if (!first) return {false, {}};
  const v3i s = *first, e = *third;
  // Both ends have the same state here, since the run counted frames of one facing. A state above
  // 3 is not horizontal and gives no ring.
  const auto dir = facing_dir(map.get_block(s).state);
  if (!dir) return {false, {}};
  const auto [dx, dz] = *dir;
  // A side that faces along x. With s at (-1, 1, 0), e at (-1, 1, 2) and dx 1, the loop asks for x
  // 0 to 2 at z -1 and at z 3, and for the far side at x -1 + 4 = 3 with z 0 to 2.
  if (dx != 0) {
    for (int i = 1; i <= 3; ++i)
      if (!eyed({s.x + i * dx, s.y, s.z - 1}) || !eyed({s.x + i * dx, s.y, e.z + 1}) ||
          !eyed({s.x + 4 * dx, s.y, s.z + i - 1}))
        return {false, {}};
    // Facing +x the area starts one cell past the side, facing -x three cells before it: a side at
    // x -1 and one at x 3 both give corner x 0.
    return {true, dx > 0 ? v3i{s.x + 1, s.y, s.z} : v3i{s.x - 3, s.y, s.z}};
  }
  // The same for a side that faces along z. With s at (0, 1, -1), e at (2, 1, -1) and dz 1, it
  // asks for z 0 to 2 at x -1 and at x 3, and for the far side at z 3 with x 0 to 2.
  for (int i = 1; i <= 3; ++i)
    if (!eyed({s.x - 1, s.y, s.z + i * dz}) || !eyed({e.x + 1, s.y, s.z + i * dz}) ||
        !eyed({s.x + i - 1, s.y, s.z + 4 * dz}))
      return {false, {}};
  return {true, dz > 0 ? v3i{s.x, s.y, s.z + 1} : v3i{s.x, s.y, s.z - 3}};
}

// Writes all nine cells from corner towards +x and +z without looking at what they hold, so corner
// must come from a successful check_end_portal_frame.
void VkrPortals::end_portal_area(v3i corner, bool fill) {
  engine::Map& map = game_.server().map();
  for (int dx = 0; dx <= 2; ++dx)
    for (int dz = 0; dz <= 2; ++dz) {
      const v3i p = corner + v3i{dx, 0, dz};
      map.set_block(p, engine::Node{fill ? vp::kPortalEnd : "air", 0, 0});
    }
}

// Returns the stack the user is left with. Each refusal hands it back unchanged, so an eye is used
// up only after the frame has been filled.
engine::ItemStack VkrPortals::place_eye(engine::ItemStack stack, const engine::ObjectRef& user,
                                        const engine::PointedThing& pointed) {
  if (!pointed.is_node()) return stack;
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  const engine::Node under = map.get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(under.name);
  // A block with its own right-click action takes precedence, and its answer replaces the stack; a
  // handler that returns nothing leaves the stack as it was. Sneaking skips this.
  if (!sneaking(user) && def && def->on_right_click) {
    auto handler = def->on_right_click;
    std::optional<engine::ItemStack> result = handler(pointed.under, under, user, stack, pointed);
    return result ? *result : stack;
  }
  if (under.name != vp::kEndFrame) return stack;
  const std::string name = user ? user->player_name() : std::string();
  if (s.interact().is_protected(pointed.under, name)) {
    s.interact().record_protection_violation(pointed.under, name);
    return stack;
  }
  // The old state goes along because it holds the facing, which the ring check reads. Setting the
  // block also runs the eyed frame's on_construct, so after the last eye the portal is there
  // before the next line.
  map.set_block(pointed.under, engine::Node{vp::kEndFrameEye, 0, under.state});
  if (!name.empty() && game_.doc) game_.doc->mark_entry_as_revealed(name, "nodes", vp::kEndFrame);
  engine::SoundParams at;
  at.pos = engine::v3f(pointed.under);
  at.distance = 16;
  s.screens().play_sound({"default_place_node_hard", 0.5}, at);
  if (!s.creative_mode()) stack.take(1);
  // The portal is already filled at this point; the check is repeated to learn whether this eye
  // completed the ring, which reveals the portal's help entry to the player.
  if (check_end_portal_frame(pointed.under).first && !name.empty() && game_.doc)
    game_.doc->mark_entry_as_revealed(name, "nodes", vp::kPortalEnd);
  return stack;
}

// Lays the floor at the centre's height and clears the layers above it. It can be run again at no
// cost to a finished platform, because cells that already hold the wanted block are left alone.
void VkrPortals::build_end_portal_destination(v3i centre, const std::string& player) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  for (int dy = 0; dy <= kPlatformRoom; ++dy)
    for (int dx = -kPlatformHalf; dx <= kPlatformHalf; ++dx)
      for (int dz = -kPlatformHalf; dz <= kPlatformHalf; ++dz) {
        const v3i p = centre + v3i{dx, dy, dz};
        // An unloaded cell is passed over, so a call before the area has arrived changes nothing
        // there; platform_check repeats the build later.
        const std::optional<engine::Node> node = map.get_block_or_absent(p);
        if (!node) continue;
        const engine::NodeDef* def = s.registry().block(node->name);
        if (!def || !def->ground_content) continue;  // built blocks and unknown ones stay
        const char* wanted = dy == 0 ? vp::kObsidian : "air";
        // The name is compared first, so protection is asked about just those cells that would
        // change.
        if (node->name == wanted || s.interact().is_protected(p, player)) continue;
        map.set_block(p, engine::Node{wanted, 0, 0});
      }
}

// The set holds the centres with a running check, so a second traveller to the same platform adds
// no second chain of jobs. The first traveller's name serves for the whole chain.
void VkrPortals::check_and_build_end_portal_destination(v3i centre, const std::string& player) {
  if (!platform_checks_.insert(centre).second) return;  // a check of this platform runs
  platform_check(centre, player);
}

// One step of the check: it waits while the centre is absent, builds when the centre is not
// obsidian, and stops once it is. Each path that does not defer another step must erase the centre
// from platform_checks_, or later travellers would get no check at all.
void VkrPortals::platform_check(v3i centre, const std::string& player) {
  engine::Server& s = game_.server();
  auto again = [this, centre, player](double delay) {
    game_.server().scheduler().defer(delay,
                                     [this, centre, player] { platform_check(centre, player); });
  };
  const std::optional<engine::Node> node = s.map().get_block_or_absent(centre);
  if (!node) {
    again(kRecheckUnloaded);
    return;
  }
  if (node->name == vp::kObsidian) {
    platform_checks_.erase(centre);
    return;
  }
  build_end_portal_destination(centre, player);
  // A centre the build could not change (a built block, a protected cell) would hold the
  // check forever: the check ends there.
  if (s.map().get_block(centre).name == vp::kObsidian)
    again(kRecheckBuilt);
  else
    platform_checks_.erase(centre);
}

// Players go to their own spawn if that hook is set. Other objects, and players without the hook,
// get the world spawn hook, and the server's spawn position is the last resort.
engine::v3f VkrPortals::spawn_destination(engine::Object& object) {
  if (object.is_player() && get_spawn_pos) return get_spawn_pos(&object);
  if (get_world_spawn_pos) return get_world_spawn_pos();
  return game_.server().players().spawn_position();
}

// Runs for one portal block at a time and moves the objects found in it. The way out is chosen by
// the portal's own dimension: from the End to a spawn point, from elsewhere to the platform, which
// is prepared before the object is moved.
void VkrPortals::end_teleport_rule(v3i pos) {
  engine::Server& s = game_.server();
  engine::Map& map = s.map();
  // A portal block that carries this metadata is replaced, and the rule ends before it looks at
  // any object.
  if (const engine::BlockMeta* meta = map.find_meta(pos);
      meta && !meta->get_string(vp::kFrame1).empty()) {
    map.set_block(pos, engine::Node{vp::kCobweb, 0, 0});
    return;
  }
  // Without vkr_worlds no portal counts as being in the End, so all of them lead to the platform.
  const bool from_end =
      game_.vkr_worlds && game_.vkr_worlds->pos_to_dimension(engine::v3f(pos)) == "end";
  const v3i centre = game_.vkr_vars->mg_end_platform_pos;
  for (const engine::ObjectRef& object : s.entities().objects_in_radius(engine::v3f(pos), 1)) {
    if (!object->is_valid()) continue;
    // Rounding y up finds the cell of an object on the low plate: 0.5625 becomes 1, the portal's
    // cell. One standing at 1.3125 on a frame next to it becomes 2 and does not count. Such an
    // object ends the whole run, so those listed after it wait for a later one.
    const engine::v3f at = object->get_pos();
    if (map.get_block(engine::cell_of({at.x, std::ceil(at.y), at.z})).name != vp::kPortalEnd)
      return;
    engine::v3f dest;
    if (from_end) {
      dest = spawn_destination(*object);
    } else {
      // The platform's map section comes from the saved map, or is asked for.
      engine::VoxelBuffer(map).read_box(centre, centre);
      if (!map.get_block_or_absent(centre)) {
        const v3i r{kPlatformLoad, kPlatformLoad, kPlatformLoad};
        s.area_loader().request_area(centre - r, centre + r);
      }
      const std::string traveller = object->player_name();
      // With the area loaded, the floor is ready before the traveller arrives, and the check that
      // follows finds obsidian and ends at once. Otherwise this call changes nothing and the check
      // waits for the area. An object that is not a player passes an empty name to the protection
      // test.
      build_end_portal_destination(centre, traveller);
      check_and_build_end_portal_destination(centre, traveller);
      dest = engine::v3f(centre + v3i{0, 1, 0});
    }
    object->set_pos(dest);
    if (engine::Player* player = object->as_player()) {
      // The view is turned on arrival in the End only; on the way back the player keeps it.
      if (!from_end) player->set_yaw(std::numbers::pi / 2);
      // The dimension is worked out from the destination, not from the portal, so it also holds
      // for a spawn point that lies elsewhere.
      if (game_.vkr_worlds)
        game_.vkr_worlds->dimension_change(*player, game_.vkr_worlds->pos_to_dimension(dest));
      engine::SoundParams sound;
      sound.pos = dest;
      sound.distance = 16;
      s.screens().play_sound({"vkr_portals_teleport", 0.5}, sound);
    }
  }
}

// Must run after the eye of ender is registered, because its on_place is overridden here. The
// hooks look up game.vkr_portals when they fire, so it has to be set by then and not yet during
// registration.
void register_end_portal(Game& game, const engine::Translator& tr) {
  engine::Server& s = game.server();
  engine::Registry& reg = s.registry();
  reg.register_block(portal_end_def(tr));
  reg.register_block(frame_def(game, tr, false));
  reg.register_block(frame_def(game, tr, true));
  if (game.doc) game.doc->add_entry_alias("nodes", vp::kEndFrame, "nodes", vp::kEndFrameEye);

  // A missing eye of ender is a load-order fault: the override stops the start.
  reg.override_item(vkr_end::kEnderEye, [&game](engine::ItemDef& def) {
    def.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& user,
                           const engine::PointedThing& pointed) {
      return std::optional<engine::ItemStack>(
          game.vkr_portals->place_eye(std::move(stack), user, pointed));
    };
  });

  // Interval and chance of 1 make the rule due for each portal block at every interval. The tests
  // find and run it by its label.
  engine::TimedRule rule;
  rule.label = vp::kEndTeleportRule;
  rule.nodes = {vp::kPortalEnd};
  rule.interval = 1;
  rule.chance = 1;
  rule.action = [&game](v3i pos, const engine::Node&, int, int) {
    game.vkr_portals->end_teleport_rule(pos);
  };
  s.rules().register_timed_rule(rule);
}

}  // namespace survival
