// The recipe book's search over the whole index of the survival game on one core: a text
// query and a "+groups=" query, with the result cache off (a recipe filter is registered,
// as in progressive mode), so every iteration searches the whole list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"
#include "survival/game.h"
#include "survival/testing/survival_world.h"

namespace survival {
namespace {

testing::SurvivalWorld& world() {
  static std::unique_ptr<testing::SurvivalWorld> w = [] {
    testing::SurvivalWorldOptions o;
    o.settings["vkr_craftguide_progressive_mode"] = "false";
    auto made = std::make_unique<testing::SurvivalWorld>(o);
    made->game().vkr_craftguide->add_recipe_filter(
        "keep all", [](const BookRecipes& r, const std::string&) { return r; });
    return made;
  }();
  return *w;
}

void search(benchmark::State& state, const std::string& query) {
  VkrCraftguide& book = *world().game().vkr_craftguide;
  BookRecord record;
  record.items_raw = book.init_items();
  record.filter = query;
  for (auto _ : state) {
    book.search(record);
    benchmark::DoNotOptimize(record.items.data());
  }
  state.counters["indexed"] = static_cast<double>(record.items_raw.size());
  state.counters["found"] = static_cast<double>(record.items.size());
}

void BM_SearchText(benchmark::State& state) { search(state, "wood"); }
void BM_SearchGroups(benchmark::State& state) { search(state, "planks+groups=wood"); }
BENCHMARK(BM_SearchText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchGroups)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace survival
