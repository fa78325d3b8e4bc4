// The furnace step, run by the block timer: one or more passes that record a new source,
// cook, take fuel or reset progress, then the block and its form follow the burning state.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/server/server.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ITEMS/vkr_buckets/vkr_buckets.h"
#include "survival/ITEMS/vkr_furnaces/furnace_internal.h"
#include "survival/ITEMS/vkr_furnaces/vkr_furnaces.h"
#include "survival/game.h"

namespace survival {

namespace {

constexpr const char* kWetSponge = "vkr_sponges:sponge_wet";
constexpr const char* kWetRiverSponge = "vkr_sponges:sponge_wet_river_water";

// A finished wet sponge fills an empty bucket waiting in the fuel slot.
void sponge_rule(engine::Inventory& inv, const std::string& finished) {
  // The filled bucket replaces the whole slot, so any other fuel there must be left alone.
  if (inv.get_stack("fuel", 0).get_name() != kBucketEmpty) return;
  if (finished == kWetSponge)
    inv.set_stack("fuel", 0, engine::ItemStack(kBucketWater));
  else if (finished == kWetRiverSponge)
    inv.set_stack("fuel", 0, engine::ItemStack(kBucketRiverWater));
}

}  // namespace

std::string furnace_header(Game& game) {
  return game.vkr_vars ? game.vkr_vars->inventory_header : std::string();
}

bool furnace_step(Game& game, engine::v3i pos, double elapsed) {
  engine::Server& s = game.server();
  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) return false;
  engine::Inventory& inv = meta->inventory();
  engine::Crafting& crafting = s.crafting();
  // The inventory changes at once during the passes, but these values live in locals until they
  // are written back at the end. fuel_time counts up towards fuel_totaltime, and a total of 0
  // means no fire.
  double fuel_time = meta->get_float("fuel_time");
  double src_time = meta->get_float("src_time");
  double fuel_totaltime = meta->get_float("fuel_totaltime");
  std::string src_item = meta->get_string("src_item");

  bool fuel_taken = false, cookable = false;
  double last_burn = 0, cook_time = 0;
  double e = elapsed;
  // Only the first pass has the elapsed time; later ones run with e at 0 to react to what changed.
  // So a step of 5000 s still cooks one item, not hundreds.
  for (bool again = true; again; e = 0) {
    again = false;
    const engine::ItemStack src = inv.get_stack("src", 0);
    auto [cooked, after] = crafting.craft_result(engine::CraftMethod::Cooking, 1, {src});
    cook_time = cooked.time;
    cookable = cook_time != 0;
    // A change is seen by name, so adding more of the same item keeps the progress. The pass that
    // records a new source uses up e, and this step's time does not count towards cooking.
    if (src.get_name() != src_item) {
      src_time = 0;
      src_item = src.get_name();
      again = true;
    } else if (fuel_time < fuel_totaltime) {
      fuel_time += e;
      // A lit fire burns on with nothing to cook.
      if (!cookable) continue;
      if (inv.room_for_item(s.registry(), "dst", cooked.item)) {
        src_time += e;
        if (src_time >= cook_time) {
          inv.add_item(s.registry(), "dst", cooked.item);
          inv.set_stack("src", 0, after.empty() ? engine::ItemStack() : after[0]);
          sponge_rule(inv, src.get_name());
          src_time = 0;
          again = true;
        }
      } else if (src_time != 0) {
        src_time = 0;
        again = true;
      }
    } else {
      if (cookable) {
        auto [burn, left] =
            crafting.craft_result(engine::CraftMethod::Fuel, 1, {inv.get_stack("fuel", 0)});
        if (burn.time == 0) {
          fuel_totaltime = 0;
          src_time = 0;
        } else {
          inv.set_stack("fuel", 0, left.empty() ? engine::ItemStack() : left[0]);
          // The fuel's overshoot is carried into the total during the passes and capped after the
          // loop: a 5 s fuel following one that reached 5.4 of 5 gets 5.4 here, then 5.
          fuel_totaltime = burn.time + (fuel_time - fuel_totaltime);
          src_time += e;
          last_burn = burn.time;
          fuel_taken = true;
          again = true;
        }
      } else {
        fuel_totaltime = 0;
        src_time = 0;
      }
      fuel_time = 0;
    }
  }
  // A new fuel starts with exactly its own burn time.
  if (fuel_taken && fuel_totaltime > last_burn) fuel_totaltime = last_burn;
  if (inv.is_empty("src")) src_time = 0;
  // cookable guarantees a non-zero cook_time for the division. 2.5 s of 10 s gives 25.
  const int item_percent = cookable ? static_cast<int>(std::floor(src_time / cook_time * 100)) : 0;

  bool burning = fuel_totaltime != 0;
  const engine::Node node = s.map().get_block(pos);
  if (burning) {
    const int fuel_percent = static_cast<int>(std::floor(fuel_time / fuel_totaltime * 100));
    meta->set_string("formspec",
                     vkr_furnaces::active_form(furnace_header(game), fuel_percent, item_percent));
    // The swap happens only on a change of state and keeps light and facing. The metadata is
    // written after it, so it must survive the swap.
    if (node.name != kFurnaceActive)
      s.map().swap_block(pos, engine::Node{kFurnaceActive, node.light, node.state});
  } else {
    meta->set_string("formspec", vkr_furnaces::idle_form(furnace_header(game)));
    if (node.name != kFurnace)
      s.map().swap_block(pos, engine::Node{kFurnace, node.light, node.state});
    s.map().timer(pos).stop();
  }
  meta->set_float("fuel_totaltime", fuel_totaltime);
  meta->set_float("fuel_time", fuel_time);
  meta->set_float("src_time", src_time);
  meta->set_string("src_item", src_item);
  return burning;
}

}  // namespace survival
