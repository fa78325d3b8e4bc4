// The crop registry and its growth rules, crop growth and seed planting.
#include <algorithm>
#include <utility>

#include "engine/core/registry.h"
#include "engine/map/map.h"
#include "engine/players/interact.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/world/light.h"
#include "survival/ITEMS/vkr_farming/farming_internal.h"
#include "survival/ITEMS/vkr_farming/vkr_farming.h"
#include "survival/game.h"

namespace survival {

namespace {

// Keeps each crop's ordered stage names and moves blocks along them. add_plant stores the list and
// registers a timed rule over the growing stages; the rule thins out its runs on ground that is
// not hydrated and leaves the light check and the step to grow_plant. place_seed is the way in: it
// sets a first stage, which the rule then finds by its name. A block's age is nowhere stored but
// in that name, so the order of the list is the order of growth.
constexpr int kMinGrowthLight = 10;
// Off hydrated farmland a growth run goes on only when a draw from 0 to this gives 0.
constexpr int kDryGrowthDraw = 9;

}  // namespace

// Builds the label add_plant registers under, so "plant_wheat" gives "Farming plant growth
// (plant_wheat)". Code that looks a rule up needs exactly this text.
std::string vkr_farming::growth_rule_label(const std::string& identifier) {
  return "Farming plant growth (" + identifier + ")";
}

// A placer that is null or no player counts as not sneaking.
bool sneaks(const engine::ObjectRef& placer) {
  const engine::Player* player = engine::player_of(placer);
  return player && player->controls().sneak;
}

std::string player_name(const engine::ObjectRef& placer) {
  return placer ? placer->player_name() : std::string();
}

// An empty result means that the pointed block did not take the click and the caller goes on. A
// stack means that the click is used up, even when the stack is unchanged.
std::optional<engine::ItemStack> right_click_first(Game& game, const engine::ItemStack& stack,
                                                   const engine::ObjectRef& placer,
                                                   const engine::PointedThing& pointed) {
  if (!pointed.is_node() || sneaks(placer)) return std::nullopt;
  engine::Server& s = game.server();
  const engine::Node node = s.map().get_block(pointed.under);
  const engine::NodeDef* def = s.registry().block(node.name);
  if (!def || !def->on_right_click) return std::nullopt;
  auto handler = def->on_right_click;
  std::optional<engine::ItemStack> result = handler(pointed.under, node, placer, stack, pointed);
  // A handler that returns nothing has still run, so the old stack is returned to stop the caller
  // from planting as well.
  return result ? *result : stack;
}

bool is_farmland(const std::string& name) {
  return name == vkr_farming::kSoil || name == vkr_farming::kSoilWet;
}

void VkrFarming::add_plant(const std::string& identifier, const std::string& full_grown,
                           std::vector<std::string> names, double interval, int chance) {
  // The list is copied here and moved into the rule below; the other way round the crop would be
  // stored without stages. Adding an identifier again replaces its list but registers a further
  // rule.
  plant_lists_[identifier] = Crop{full_grown, names};
  engine::TimedRule rule;
  rule.label = vkr_farming::growth_rule_label(identifier);
  rule.nodes = std::move(names);
  rule.interval = interval;
  rule.chance = chance;
  rule.catch_up = true;
  // The rule keeps its own copy of the identifier and a plain pointer to this object, which must
  // therefore outlive the rules.
  rule.action = [this, identifier](engine::v3i pos, const engine::Node& node, int, int) {
    engine::Server& s = game_.server();
    // The draw is made only when the ground is not hydrated farmland, and 1 run in 10 passes it.
    // Any other ground counts as dry, even one that is no farmland.
    if (s.map().get_block(pos + engine::v3i{0, -1, 0}).name != vkr_farming::kSoilWet &&
        s.random().next_int(0, kDryGrowthDraw) != 0)
      return;
    grow_plant(identifier, pos, node);
  };
  game_.server().rules().register_timed_rule(std::move(rule));
}

const VkrFarming::Crop* VkrFarming::crop(const std::string& identifier) const {
  auto it = plant_lists_.find(identifier);
  return it == plant_lists_.end() ? nullptr : &it->second;
}

bool VkrFarming::grow_plant(const std::string& identifier, engine::v3i pos,
                            const engine::Node& node, int stages, bool ignore_light) {
  engine::Server& s = game_.server();
  if (!ignore_light) {
    // A position whose light is unknown does not grow, just like one with light 9.
    const std::optional<int> light = s.light().light_at(pos);
    if (!light || *light < kMinGrowthLight) return false;
  }
  // Every caller passes a registered crop; an unknown one has no stage to advance.
  const Crop* c = crop(identifier);
  if (!c) return false;
  size_t at = 0;
  while (at < c->names.size() && c->names[at] != node.name) ++at;
  // The mature block is not in the list, so it ends here too and the caller learns that nothing
  // grew.
  if (at == c->names.size()) return false;
  // Stage counts below 1 count as 1, and a step past the end gives the mature block. In a list of
  // seven, stage 6 sits at index 5, so 5 stages more lead to index 10 and to full_grown.
  const size_t next = at + static_cast<size_t>(std::max(stages, 1));
  const std::string& grown = next < c->names.size() ? c->names[next] : c->full_grown;
  // Set, not swapped: the new stage's construct handler runs (a stem that matures looks
  // for its gourd at once).
  s.map().set_block(pos, engine::Node{grown, 0, node.state});
  return true;
}

// An empty result means that nothing was planted and leaves the caller free to do something else
// with the stack. Otherwise the result is the stack to keep.
std::optional<engine::ItemStack> VkrFarming::place_seed(engine::ItemStack stack,
                                                        const engine::ObjectRef& placer,
                                                        const engine::PointedThing& pointed,
                                                        const std::string& plantname) {
  if (!pointed.is_node()) return std::nullopt;
  if (auto handled = right_click_first(game_, stack, placer, pointed)) return handled;
  engine::Server& s = game_.server();
  const engine::v3i target = pointed.above;
  // The test looks at the cell below the target, not at the pointed block.
  if (!is_farmland(s.map().get_block(target + engine::v3i{0, -1, 0}).name) ||
      s.map().get_block(target).name != "air")
    return std::nullopt;
  const std::string name = player_name(placer);
  if (s.interact().is_protected(target, name)) {
    s.interact().record_protection_violation(target, name);
    return std::nullopt;
  }
  const engine::NodeDef* plant = s.registry().block(plantname);
  if (!plant) return std::nullopt;
  if (auto sound = plant->sounds.find("place"); sound != plant->sounds.end()) {
    engine::SoundParams at;
    at.pos = engine::v3f(target);
    s.screens().play_sound(sound->second, at);
  }
  // Read before the block is set, because the place hooks are told what stood here.
  const engine::Node old = s.map().get_block(target);
  const engine::Node planted{plantname, 0, plant->placement_state.value_or(0)};
  s.map().set_block(target, planted);
  // A player's planting is a placement: the place hooks learn of it with the seed used (the
  // help reveals the seed, not the crop), and any of them may keep the stack.
  bool keep = false;
  const engine::Interact::PlaceHooks hooks = s.interact().place_hooks();
  for (const auto& hook : hooks)
    if (hook(target, planted, placer, old, engine::ItemStack(stack), pointed)) keep = true;
  if (!keep && !s.creative_mode()) stack.take(1);
  return stack;
}

}  // namespace survival
