// The decoration steps of the biome package: the overworld rules in their order of
// registration, the End's chorus rule with its notices, and the generation hook that grows
// each reported chorus flower into a whole plant.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/hooks.h"
#include "engine/core/registry.h"
#include "engine/mapgen/mapgen.h"
#include "engine/server/server.h"
#include "engine/world/schematics.h"
#include "survival/CORE/vkr_init/vkr_init.h"
#include "survival/ITEMS/vkr_core/vkr_core.h"
#include "survival/ITEMS/vkr_end/vkr_end.h"
#include "survival/MAPGEN/vkr_biomes/decoration_rules.h"
#include "survival/MAPGEN/vkr_biomes/vkr_biomes.h"
#include "survival/game.h"

namespace survival {

namespace decoration_rules {

engine::NoiseSpec noise(double offset, double scale, double spread, int32_t seed, int octaves,
                        double persistence) {
  engine::NoiseSpec n;
  n.offset = offset;
  n.scale = scale;
  n.spread_x = n.spread_y = n.spread_z = spread;
  n.seed = seed;
  n.octaves = octaves;
  n.persistence = persistence;
  return n;
}

std::shared_ptr<const engine::Schematic> column(std::vector<engine::SchematicEntry> cells) {
  auto s = std::make_shared<engine::Schematic>();
  s->size = {1, static_cast<int32_t>(cells.size()), 1};
  s->palette = std::move(cells);
  for (uint16_t i = 0; i < s->palette.size(); ++i) s->cells.push_back(i);
  return s;
}

engine::SchematicEntry keep_ground() { return {"air", 0, 0, false}; }

Rules overworld_rules(const RuleContext& c) {
  Rules out;
  for (Rules (*family)(const RuleContext&) :
       {ice_spike_rules, oak_rules, jungle_tree_rules, spruce_rules, acacia_birch_dark_oak_rules,
        huge_mushroom_rules, boulder_rules, cactus_and_cane_rules, two_block_plant_rules,
        jungle_bush_rules, fallen_log_rules, lily_pad_rules, gourd_rules, grass_and_fern_rules,
        dead_bush_rules, small_mushroom_rules, small_flower_rules}) {
    Rules rules = family(c);
    out.insert(out.end(), std::make_move_iterator(rules.begin()),
               std::make_move_iterator(rules.end()));
  }
  return out;
}

engine::DecorationDef chorus_rule(int end_min, int end_max) {
  engine::DecorationDef d;
  d.name = "vkr_biomes:chorus_plant";
  d.type = engine::DecorationType::Simple;
  d.blocks = {"vkr_end:chorus_flower"};
  d.place_on = {"vkr_end:end_stone", "air"};
  d.flags.all_floors = true;
  d.square = 16;
  d.noise = noise(-0.012, 0.024, 100, 257, 3, 0.6);
  d.biomes = {"End"};
  d.y_min = end_min;
  d.y_max = end_max;
  return d;
}

}  // namespace decoration_rules

namespace {

// Where the packages that own schematic files keep their folder, under the game's root,
// for owners that are not (yet) among the loaded packages.
struct SchematicOwner {
  const char* package;
  const char* folder;
};
constexpr SchematicOwner kSchematicOwners[] = {
    {"vkr_core", "ITEMS/vkr_core"},
    {"vkr_mushrooms", "ITEMS/vkr_mushrooms"},
    {"vkr_structures", "MAPGEN/vkr_structures"},
};

std::filesystem::path schematic_file(const engine::Server& s, const std::string& package,
                                     const std::string& file) {
  if (auto folder = s.package_path(package)) return *folder / "schematics" / file;
  // The game's root is two levels above this package's folder.
  const std::filesystem::path root =
      s.package_path("vkr_biomes").value_or(std::filesystem::path()).parent_path().parent_path();
  for (const SchematicOwner& o : kSchematicOwners)
    if (package == o.package) return root / o.folder / "schematics" / file;
  return root / package / "schematics" / file;
}

// A schematic file shipped with the game, read from the source tree, also for an owner that
// is not among the loaded packages (whose folder the platform's file calls do not open). A
// file whose package is not in the tree yet places nothing until it is: its rule keeps its
// place in the order, and so the draws of the rules after it. A malformed file stops the
// start.
std::shared_ptr<const engine::Schematic> read_shipped_schematic(engine::Server& s,
                                                                const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    s.log().warning("[vkr_biomes] the schematic " + path +
                    " is missing; its decoration places nothing");
    return decoration_rules::column({decoration_rules::keep_ground()});
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::shared_ptr<const engine::Schematic> schematic =
      s.schematics().load_schematic_text(text.str());
  if (!schematic)
    throw engine::RegistrationError("[vkr_biomes] the schematic " + path + " cannot be read");
  return schematic;
}

}  // namespace

void register_decorations(Game& game) {
  engine::Server& s = game.server();
  const engine::NodeDef* dry = s.registry().block("vkr_core:dirt_with_dry_grass");
  if (!dry)
    throw engine::RegistrationError(
        "[vkr_biomes] the decorations need vkr_core:dirt_with_dry_grass, which is not registered");
  decoration_rules::RuleContext c;
  c.max = game.vkr_vars->mg_overworld_max;
  c.bottom = game.vkr_vars->mg_overworld_min;
  c.dry_index = static_cast<uint8_t>(vkr_core::kGrassPaletteIndex.value(*dry).as_int());
  c.generate_fallen_logs = game.vkr_biomes->generate_fallen_logs;
  c.schematic_file = [&s](const std::string& package, const std::string& file) {
    return schematic_file(s, package, file);
  };
  std::map<std::string, std::shared_ptr<const engine::Schematic>> files;
  for (engine::DecorationDef& d : decoration_rules::overworld_rules(c)) {
    if (!d.schematic_path.empty()) {
      auto& schematic = files[d.schematic_path];
      if (!schematic) schematic = read_shipped_schematic(s, d.schematic_path);
      d.schematic = schematic;
    }
    s.mapgen().register_decoration(std::move(d));
  }
}

void register_dimension_decorations(Game& game) {
  engine::Mapgen& m = game.server().mapgen();
  m.register_decoration(
      decoration_rules::chorus_rule(game.vkr_vars->mg_end_min, game.vkr_vars->mg_end_max));
  std::optional<uint32_t> id = m.decoration_id("vkr_biomes:chorus_plant");
  if (!id) return;
  game.vkr_biomes->deco_id_chorus_plant = id;
  m.request_notices({*id});
}

void register_chorus_hook(Game& game) {
  if (!game.vkr_biomes->deco_id_chorus_plant) return;
  const uint32_t id = *game.vkr_biomes->deco_id_chorus_plant;
  game.server().hooks().generated.push_back([&game, id](engine::v3i, engine::v3i, uint32_t) {
    engine::GenerationContext* ctx = game.server().mapgen().generation_context();
    if (!ctx) return;
    grow_chorus_plants(game, ctx->notices(id));
  });
}

void grow_chorus_plants(Game& game, const std::vector<engine::v3i>& notices) {
  if (notices.empty() || !game.vkr_end) return;
  // The rule reports the end stone; the flower stands on it.
  for (const engine::v3i& p : notices)
    game.vkr_end->grow_chorus_plant({p.x, p.y + 1, p.z}, std::nullopt);
}

}  // namespace survival
