// The six cart kinds: their items and entities, placing, punching, seating and the furnace
// cart's fuel.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "engine/core/table_text.h"
#include "engine/map/inventory.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/scheduler.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "engine/world/entity.h"
#include "survival/ENTITIES/vkr_minecarts/minecarts_internal.h"
#include "survival/ENTITIES/vkr_minecarts/vkr_minecarts.h"
#include "survival/HELP/doc/doc.h"
#include "survival/HELP/doc_identifier/doc_identifier.h"
#include "survival/HELP/doc_items/doc_items_fields.h"
#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/game.h"

namespace survival {

namespace minecarts {

namespace {

using namespace vkr_minecarts;

// Chooses what a right click on the cart does. Seat also marks the plain cart for register_cart,
// which gives only that kind help texts and hides the others from the creative inventory.
enum class Click { None, Seat, Fuel };

// One row of the table in kinds(). The item and the entity are both registered under the same
// name, which lets place_minecart spawn the right entity straight from the name of the held stack.
struct CartKind {
  const char* name;
  const char* description;
  const char* mesh;
  std::vector<std::string> textures;
  const char* image;
  const char* extra_drop = "";  // the block a special cart drops besides the cart
  Click click = Click::None;
};

constexpr const char* kCartTexture = "vkr_minecarts_minecart.png";
constexpr double kFuelPerCoal = 180;
constexpr double kImpulse = 3;
// Compared with the size of the x and z speeds added together: a driver's own punch still counts
// at exactly 7 and is ignored at 7.5.
constexpr double kDriverPunchLimit = 7;
constexpr double kSitDelay = 0.2;
constexpr double kSitSpeed = 30;
const engine::v3f kSeatOffset{0, -1.75, -2};
const engine::v3f kEyeFirst{0, -5.5, 0}, kEyeThird{0, -4, 0};

// Built on the first call and then shared by register_carts and drops_of, so a new row is enough
// to get a kind registered and dropping its parts.
const std::vector<CartKind>& kinds() {
  static const std::vector<CartKind> k = {
      {.name = kMinecart,
       .description = "Minecart",
       .mesh = "vkr_minecarts_minecart.b3d",
       .textures = {kCartTexture},
       .image = "vkr_minecarts_minecart_normal.png",
       .click = Click::Seat},
      {.name = kChestMinecart,
       .description = "Minecart with Chest",
       .mesh = "vkr_minecarts_minecart_chest.b3d",
       .textures = {"vkr_chests_normal.png", kCartTexture},
       .image = "vkr_minecarts_minecart_chest.png",
       .extra_drop = "vkr_chests:chest"},
      {.name = kFurnaceMinecart,
       .description = "Minecart with Furnace",
       .mesh = "vkr_minecarts_minecart_block.b3d",
       .textures = {"default_furnace_top.png", "default_furnace_top.png",
                    "default_furnace_front.png", "default_furnace_side.png",
                    "default_furnace_side.png", "default_furnace_side.png", kCartTexture},
       .image = "vkr_minecarts_minecart_furnace.png",
       .extra_drop = "vkr_furnaces:furnace",
       .click = Click::Fuel},
      {.name = kCommandBlockMinecart,
       .description = "Minecart with Command Block",
       .mesh = "vkr_minecarts_minecart_block.b3d",
       .textures = std::vector<std::string>(6, "dravo_commandblock_off.png^[verticalframe:2:0"),
       .image = "vkr_minecarts_minecart_command_block.png"},
      {.name = kHopperMinecart,
       .description = "Minecart with Hopper",
       .mesh = "vkr_minecarts_minecart_hopper.b3d",
       .textures = {"vkr_hoppers_hopper_inside.png", kCartTexture, "vkr_hoppers_hopper_outside.png",
                    "vkr_hoppers_hopper_top.png"},
       .image = "vkr_minecarts_minecart_hopper.png",
       .extra_drop = "vkr_hoppers:hopper"},
      {.name = kTntMinecart,
       .description = "Minecart with TNT",
       .mesh = "vkr_minecarts_minecart_block.b3d",
       .textures = {"default_tnt_top.png", "default_tnt_bottom.png", "default_tnt_side.png",
                    "default_tnt_side.png", "default_tnt_side.png", "default_tnt_side.png",
                    kCartTexture},
       .image = "vkr_minecarts_minecart_tnt.png",
       .extra_drop = "vkr_tnt:tnt"},
  };
  return k;
}

// Stores x, y and z as a list whose entries are read back from index 1 by vec_field; the two must
// keep the same order.
engine::Value vec_value(engine::v3f v) { return engine::Value::list({v.x, v.y, v.z}); }

// The rail type of a cell, or 0 for an unknown block or one outside the group. It must be the same
// rating that the rail check in cart_step compares, or a cart would break on a good rail.
int rating_at(Game& game, engine::v3i cell) {
  engine::Server& s = game.server();
  const engine::NodeDef* def = s.registry().block(s.map().get_block(cell).name);
  return def ? def->group("connect_to_raillike") : 0;
}

// A sneaking player's punch: the driver set down, a lit detector under the cart switched
// off, the drops thrown (or given to a creative puncher), the cart removed.
void break_by_punch(Game& game, engine::Entity& self, engine::Player& puncher) {
  engine::Server& s = game.server();
  // Goes first because it may move the cart back to its last worked-out position; the detector
  // cell and the place of the drops are both read after that.
  unseat_driver(game, self);
  const engine::v3i cell = engine::cell_of(self.get_pos());
  if (s.map().get_block(cell).name == kDetectorRailOn) switch_detector(game, cell, false);
  // In creative mode each part is given only if the main list holds none yet, so breaking carts
  // again and again does not fill the inventory.
  for (const std::string& item : drops_of(self.kind_name())) {
    const engine::ItemStack stack(item);
    if (!s.creative_mode())
      s.entities().spawn_item(self.get_pos(), stack);
    else if (!puncher.inventory().contains_item("main", stack))
      puncher.inventory().add_item(s.registry(), "main", stack);
  }
  self.remove();
}

// Turns a punch into fields on the cart and leaves its velocity alone: the next cart_step adds
// kVelocity to the speed and works out the track from there. A sneaking player breaks the cart
// instead, and that is tested before the driver's limit, so a driver can break a fast cart too.
bool on_punch(Game& game, engine::Entity& self, const engine::ObjectRef& puncher, double t,
              const engine::ToolProfile& profile) {
  VkrMinecarts& mc = *game.vkr_minecarts;
  // A cart whose saved data gave no rail type takes it from the rail it stands on, before the type
  // is needed for the direction.
  if (!railtype_of(self))
    self.set_field(kRailtype, rating_at(game, engine::cell_of(engine::floor(self.get_pos()))));
  const int railtype = railtype_of(self).value_or(0);
  engine::Player* player = puncher ? puncher->as_player() : nullptr;
  // These values stay when the puncher is no player: a full impulse of 3, with +x as the wished
  // direction.
  double impulse = kImpulse;
  engine::v3f wish{1, 0, 0};
  if (player) {
    if (player->controls().sneak) {
      break_by_punch(game, self, *player);
      return true;
    }
    // The sum stands for the speed while the cart runs along one axis; the absolute value makes
    // the limit hold in both directions of travel.
    const engine::v3f v = self.get_velocity();
    if (self.field(kDriverField).as_string() == player->name() &&
        std::abs(v.x + v.z) > kDriverPunchLimit)
      return true;
    wish = VkrMinecarts::velocity_to_dir(player->look_dir());
    // Looking up or down must not ask for a slope; the track alone decides whether the cart
    // climbs.
    wish.y = 0;
    // A full punch time of zero or less becomes 1, which keeps the division below defined. With a
    // full time of 1, a punch after 0.5 gives an impulse of 1.5, and waiting longer than 1 still
    // gives 3.
    const double full = profile.full_punch_time > 0 ? profile.full_punch_time : 1;
    impulse = kImpulse * std::min(t, full) / full;
  }
  const engine::v3f dir = mc.get_rail_direction(self.get_pos(), wish, nullptr, 0, railtype).first;
  // No way on along the track: the punch is dropped before any of the motion fields change.
  if (dir == engine::v3f{0, 0, 0}) return true;
  self.set_field(kVelocity, vec_value(dir * impulse));
  // Without an old position cart_step cannot take the distance since the last cell change for
  // skipped cells and pull the cart back.
  self.set_field(kOldPos, engine::Value());
  // Lets cart_step go on for a standing cart, which it would otherwise leave at once.
  self.set_field(kPunched, true);
  return true;
}

// Records the driver by name and the place where the ride starts, from which cart_step measures
// the distance for the achievement. The seating itself is immediate; pose and eye height follow
// after kSitDelay.
void sit_down(Game& game, engine::Entity& self, engine::Player& player) {
  VkrMinecarts& mc = *game.vkr_minecarts;
  self.set_field(kDriverField, player.name());
  self.set_field(kStartPos, vec_value(self.get_pos()));
  if (mc.player_model.set_attached) mc.player_model.set_attached(player.name(), true);
  engine::ObjectRef cart = game.server().entities().entity_by_id(self.id());
  player.attach_to(cart, "", kSeatOffset, {0, 0, 0});
  const std::string name = player.name();
  // The handler keeps the name and looks the player up again, because the player may have left
  // before the delay is over and a kept reference would dangle.
  game.server().scheduler().defer(kSitDelay, [&game, name] {
    engine::Player* p = game.server().players().player(name);
    if (!p) return;
    if (game.vkr_minecarts->player_model.set_animation)
      game.vkr_minecarts->player_model.set_animation(*p, "sit", kSitSpeed);
    p->set_eye_offset(kEyeFirst, kEyeThird);
  });
}

// The driver's own click gets up, a click on an empty seat sits down, and a click by another
// player on a taken seat does nothing. Getting up here leaves the cart where it is, while
// unseat_driver may move it back.
void on_seat_click(Game& game, engine::Entity& self, engine::Player& player) {
  const std::string driver = self.field(kDriverField).as_string();
  if (driver == player.name()) {
    self.set_field(kDriverField, engine::Value());
    self.set_field(kStartPos, engine::Value());
    player.detach();
    player.set_eye_offset({0, 0, 0}, {0, 0, 0});
    if (game.vkr_minecarts->player_model.set_attached)
      game.vkr_minecarts->player_model.set_attached(player.name(), false);
  } else if (driver.empty()) {
    sit_down(game, self, player);
  }
}

// Coal adds fuel and says so; the coal stays in the hand, as the cart burns none of it yet.
void on_fuel_click(Game& game, engine::Entity& self, engine::Player& player) {
  engine::Server& s = game.server();
  const engine::ItemStack held = player.wielded();
  if (held.is_empty() || s.registry().group_rating(held.get_name(), "coal") != 1) return;
  // A missing field counts as 0, so the first lump gives 180 and the second 360. The total is not
  // in the saved data and starts again from 0 when the cart is loaded.
  const double fuel = self.field(kFueltime).as_number(0) + kFuelPerCoal;
  self.set_field(kFueltime, fuel);
  s.screens().send_chat(player.name(), "Fuel: " + engine::fmt_plain(fuel));
}

// Registers the item and the entity of one kind. The handlers outlive this call, so they hold the
// game or server by reference and a copy of the click choice.
void register_cart(Game& game, const CartKind& k) {
  engine::Server& s = game.server();
  engine::ItemDef item;
  item.name = k.name;
  item.description = k.description;
  item.inventory_image = item.wield_image = k.image;
  item.stack_max = 1;
  item.groups = {{"minecart", 1}, {"transport", 1}};
  if (k.click != Click::Seat) item.groups["not_in_creative_inventory"] = 1;
  if (k.click == Click::Seat) {
    doc_items::kLongdesc.set(
        item, std::string("Minecarts can be used for a quick transportion on rails.\nMinecarts "
                          "only ride on rails and always follow the tracks. At a T-junction "
                          "with no straight way ahead, they turn left. The speed is affected "
                          "by the rail type."));
    doc_items::kUsagehelp.set(
        item, std::string("You can place the minecart on rails. Right-click it to enter it. "
                          "Punch it to get it moving.\nTo obtain the minecart, punch it while "
                          "holding down the sneak key."));
  }
  item.on_place = [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                          const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    if (!pointed.is_node()) return stack;
    engine::Server& srv = game.server();
    engine::Player* p = placer ? placer->as_player() : nullptr;
    const engine::Node under = srv.map().get_block(pointed.under);
    const engine::NodeDef* def = srv.registry().block(under.name);
    // The block's own right click wins unless the player sneaks, so a cart in the hand does not
    // keep a player from using blocks.
    if (def && def->on_right_click && !(p && p->controls().sneak)) {
      auto r = def->on_right_click(pointed.under, under, placer, stack, pointed);
      return r ? *r : stack;
    }
    auto r = game.vkr_minecarts->place_minecart(stack, pointed, placer);
    return r ? *r : stack;
  };
  // Returns nothing on every path, as the item has either become a cart or been thrown out. A rail
  // where no cart could be spawned also ends in the thrown item.
  vkr_dispensers::kOnDispense.set(
      item, OnDispense([&game](engine::ItemStack stack, engine::v3i, engine::v3i drop_pos,
                               const engine::Node& drop_node, engine::v3f,
                               const std::string&) -> std::optional<engine::ItemStack> {
        engine::Server& srv = game.server();
        bool placed = false;
        if (srv.registry().group_rating(drop_node.name, "rail") != 0)
          placed =
              game.vkr_minecarts
                  ->place_minecart(
                      stack, engine::PointedThing::node(drop_pos, drop_pos + engine::v3i{0, 1, 0}),
                      nullptr)
                  .has_value();
        if (!placed) srv.entities().spawn_item(engine::v3f(drop_pos), stack);
        return std::nullopt;
      }));
  s.registry().register_craft_item(std::move(item));

  engine::EntityKind kind;
  kind.name = k.name;
  kind.initial_properties.physical = false;
  kind.initial_properties.collision_box = {{-0.625, -0.5, -0.625}, {0.625, 0.25, 0.625}};
  kind.initial_properties.visual = "mesh";
  kind.initial_properties.mesh = k.mesh;
  kind.initial_properties.textures = k.textures;
  // Empty, unreadable or wrongly typed data leaves the rail type unset, which is allowed: the rail
  // check passes such a cart over and the next punch fills the type in.
  kind.on_activate = [&s](engine::Entity& self, const std::string& saved, double) {
    self.set_armor({{"immortal", 1}});
    if (saved.empty()) return;
    std::optional<engine::Value> v = engine::deserialize(saved, &s.log());
    if (v && v->is_table() && v->get("_railtype").is_number())
      self.set_field(kRailtype, v->get("_railtype").as_number());
  };
  // Only the rail type is kept, so a loaded cart has no driver, start position or pending punch.
  kind.get_saved_data = [&s](engine::Entity& self) {
    engine::Value t = engine::Value::table();
    if (std::optional<int> r = railtype_of(self)) t.set("_railtype", *r);
    return engine::serialize(t, &s.log()).value_or("");
  };
  kind.on_punch = [&game](engine::Entity& self, const engine::ObjectRef& puncher, double t,
                          const engine::ToolProfile& profile, engine::v3f,
                          double) { return on_punch(game, self, puncher, t, profile); };
  const Click click = k.click;
  kind.on_right_click = [&game, click](engine::Entity& self, const engine::ObjectRef& clicker) {
    engine::Player* p = clicker ? clicker->as_player() : nullptr;
    if (!p) return;
    if (click == Click::Seat) on_seat_click(game, self, *p);
    if (click == Click::Fuel) on_fuel_click(game, self, *p);
  };
  kind.on_step = [&game](engine::Entity& self, double dtime, const engine::MoveResult&) {
    cart_step(game, self, dtime);
  };
  s.entities().register_entity(k.name, std::move(kind));
  // The lookup tool opens the cart item's entry for the cart.
  if (game.doc && game.doc->sub.identifier)
    game.doc->sub.identifier->register_object(k.name, "craftitems", k.name);
}

}  // namespace

// Empty when the field is no list, which callers use to tell "never set" or "cleared" from a real
// zero vector.
std::optional<engine::v3f> vec_field(const engine::Entity& self, const char* name) {
  const engine::Value& v = self.field(name);
  if (!v.is_table()) return std::nullopt;
  return engine::v3f{v.get(1).as_number(), v.get(2).as_number(), v.get(3).as_number()};
}

void set_vec_field(engine::Entity& self, const char* name, std::optional<engine::v3f> v) {
  self.set_field(name, v ? vec_value(*v) : engine::Value());
}

// Tests x before z and ignores y, so a slope gives the same yaw as level track. A direction of +x
// gives 3π/2; both +z and the zero vector give 0.
double yaw_of(engine::v3f dir) {
  if (dir.x < 0) return std::numbers::pi / 2;
  if (dir.x > 0) return 3 * std::numbers::pi / 2;
  if (dir.z < 0) return std::numbers::pi;
  return 0;
}

// Keeps "not known yet" apart from a stored 0: without a type the rail check is skipped, and
// on_punch looks the type up.
std::optional<int> railtype_of(const engine::Entity& self) {
  const engine::Value& v = self.field(kRailtype);
  if (!v.is_number()) return std::nullopt;
  return static_cast<int>(v.as_number());
}

void switch_detector(Game& game, engine::v3i cell, bool on) {
  engine::Server& s = game.server();
  // Light and state are carried over, so only the name of the block changes. The swap works
  // without ohmlink too; then no power signal is sent.
  const engine::Node n = s.map().get_block(cell);
  s.map().swap_block(cell, {on ? kDetectorRailOn : kDetectorRail, n.light, n.state});
  if (!game.ohmlink) return;
  if (on)
    game.ohmlink->receptor_on(cell);
  else
    game.ohmlink->receptor_off(cell);
}

// Both ways of breaking a cart call this before they throw the drops, since it may set the cart
// back to its last worked-out position. The fields and the model are cleared by name even if the
// player has left; only detaching needs the player present.
void unseat_driver(Game& game, engine::Entity& self) {
  const std::string name = self.field(kDriverField).as_string();
  if (name.empty()) return;
  if (std::optional<engine::v3f> old = vec_field(self, kOldPos)) self.set_pos(*old);
  self.set_field(kDriverField, engine::Value());
  self.set_field(kStartPos, engine::Value());
  VkrMinecarts& mc = *game.vkr_minecarts;
  if (mc.player_model.set_attached) mc.player_model.set_attached(name, false);
  if (engine::Player* p = game.server().players().player(name)) {
    p->detach();
    p->set_eye_offset({0, 0, 0}, {0, 0, 0});
  }
}

// The plain cart comes first for every kind, followed by the extra part if the row names one: the
// chest cart gives a minecart and a chest, the command block cart just a minecart.
std::vector<std::string> drops_of(const std::string& kind) {
  std::vector<std::string> out{kMinecart};
  for (const CartKind& k : kinds())
    if (kind == k.name && *k.extra_drop) out.push_back(k.extra_drop);
  return out;
}

void register_carts(Game& game) {
  for (const CartKind& k : kinds()) register_cart(game, k);
  game.server().crafting().register_craft(engine::CraftRecipe::shaped(
      kMinecart, {{"vkr_core:iron_ingot", "", "vkr_core:iron_ingot"},
                  {"vkr_core:iron_ingot", "vkr_core:iron_ingot", "vkr_core:iron_ingot"}}));
}

}  // namespace minecarts

// An empty result means that no cart was placed and the caller should keep its stack. Success
// returns the remaining stack, which may itself be empty, so callers must test the optional and
// not the stack.
std::optional<engine::ItemStack> VkrMinecarts::place_minecart(engine::ItemStack stack,
                                                              const engine::PointedThing& pointed,
                                                              const engine::ObjectRef&) {
  if (!pointed.is_node() || stack.is_empty()) return std::nullopt;
  engine::Server& s = game_.server();
  engine::v3i at;
  // The pointed block is tried first, then the cell in front of it, so pointing at the ground
  // under a rail works as well.
  if (is_rail(pointed.under))
    at = pointed.under;
  else if (is_rail(pointed.above))
    at = pointed.above;
  else
    return std::nullopt;
  // A cart that stands still never reaches the detector update in cart_step, so the rail has to be
  // switched on here.
  if (s.map().get_block(at).name == vkr_minecarts::kDetectorRail)
    minecarts::switch_detector(game_, at, true);
  engine::ObjectRef cart = s.entities().spawn_entity(engine::v3f(at), stack.get_name());
  if (!cart || !cart->entity()) return std::nullopt;
  // Read after the detector swap, so the type comes from the block that is now in the cell.
  const engine::NodeDef* def = s.registry().block(s.map().get_block(at).name);
  const int railtype = def ? def->group("connect_to_raillike") : 0;
  cart->entity()->set_field(minecarts::kRailtype, railtype);
  cart->set_yaw(minecarts::yaw_of(
      get_rail_direction(engine::v3f(at), {1, 0, 0}, nullptr, 0, railtype).first));
  if (!s.creative_mode()) stack.take(1);
  return stack;
}

}  // namespace survival
