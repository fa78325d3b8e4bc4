// The generator's registries, settings, resolution and run-time queries.
#include "engine/mapgen/mapgen.h"

#include <algorithm>

#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/map/map.h"
#include "engine/map/voxel_buffer.h"
#include "engine/mapgen/mapgen_world.h"
#include "engine/mapgen/worker_pool.h"
#include "engine/server/server.h"
#include "engine/world/schematics.h"

namespace engine {

namespace {

// The table of a list of names and "group:" entries over every content id.
IdSet block_set(Registry& registry, const std::vector<std::string>& patterns) {
  // Indexed by content id, with one entry for each block registered so far. A block added later
  // has no entry, so world() resolves again when the block count changes during loading.
  IdSet set(registry.block_count(), 0);
  for (size_t id = 0; id < set.size(); ++id) {
    const std::string& name = registry.content_name(static_cast<ContentId>(id));
    for (const std::string& p : patterns)
      if (registry.item_matches(name, p)) {
        set[id] = 1;
        // One match settles the id, so overlapping patterns, such as a name and a group holding
        // it, do no harm.
        break;
      }
  }
  return set;
}

}  // namespace

Mapgen::Mapgen(Server& server) : server_(server) {
  // Both callbacks capture this, so the map must not call them once this object is gone.
  server_.map().set_generator([this](v3i section) { return generate_section(section); });
  server_.map().set_batch_generator(
      [this](const std::vector<v3i>& sections) { generate_sections(sections); });
}

// The drain has to come first, in the body: members go in reverse order of declaration, so
// background_ would be destroyed before pool_ and slots_.
Mapgen::~Mapgen() {
  // Jobs on the worker threads use the slots and the background state.
  if (background_) background_->drain();
}

void Mapgen::error(const std::string& text) { server_.engine_log(LogLevel::Error, text); }

// ---- registration ----

bool Mapgen::check_open(const char* what) {
  if (server_.registry().window_open()) return true;
  error(std::string(what) + " refused: packages have loaded");
  return false;
}

std::optional<BiomeId> Mapgen::register_biome(BiomeDef def) {
  if (!check_open("register_biome")) return std::nullopt;
  if (def.name.empty()) throw RegistrationError("register_biome: a biome needs a name");
  // biome_id also answers for "default", so that name is refused here as if it were registered.
  if (biome_id(def.name))
    throw RegistrationError("register_biome: the biome \"" + def.name + "\" exists already");
  // Ids are the list's size after the push, so this limit keeps the highest id at 0xFFFE and
  // 0xFFFF is never handed out.
  if (biomes_.size() >= 0xFFFE) throw RegistrationError("register_biome: too many biomes");
  biomes_.push_back(std::move(def));
  // Nothing is resolved here; the flag makes the next world() call build the tables again.
  dirty_ = true;
  // The size after the push is the index plus one: the first biome gets 1, because 0 is the
  // default biome.
  return static_cast<BiomeId>(biomes_.size());
}

std::optional<uint32_t> Mapgen::register_ore(OreDef def) {
  if (!check_open("register_ore")) return std::nullopt;
  if (def.ore.empty()) throw RegistrationError("register_ore: an ore needs its block");
  if (def.hosts.empty())
    throw RegistrationError("register_ore: the ore " + def.ore + " has no host blocks");
  ores_.push_back(std::move(def));
  dirty_ = true;
  // Ore ids are plain indices from 0, unlike biome ids.
  return static_cast<uint32_t>(ores_.size() - 1);
}

std::optional<uint32_t> Mapgen::register_decoration(DecorationDef def) {
  if (!check_open("register_decoration")) return std::nullopt;
  const std::string what =
      "register_decoration" + (def.name.empty() ? std::string() : " \"" + def.name + "\"");
  if (!def.name.empty() && decoration_id(def.name))
    throw RegistrationError(what + ": the name is taken");
  if (def.place_on.empty()) throw RegistrationError(what + ": place_on is empty");
  if (def.type == DecorationType::Simple && def.blocks.empty())
    throw RegistrationError(what + ": no blocks");
  // A schematic given directly wins over the path. Loading happens at registration, so a bad path
  // fails in the caller's hands and world() can later walk the palette without loading anything.
  if (def.type == DecorationType::Schematic && !def.schematic) {
    if (def.schematic_path.empty()) throw RegistrationError(what + ": no schematic");
    def.schematic = server_.schematics().load_schematic(def.schematic_path);
    if (!def.schematic)
      throw RegistrationError(what + ": the schematic " + def.schematic_path + " cannot be loaded");
  }
  // The pointer is set by now: either the definition brought one or the branch above loaded it or
  // threw.
  if (def.type == DecorationType::Schematic && def.schematic->problem())
    throw RegistrationError(what + ": " + *def.schematic->problem());
  decorations_.push_back(std::move(def));
  dirty_ = true;
  return static_cast<uint32_t>(decorations_.size() - 1);
}

void Mapgen::clear_registered_biomes() {
  if (!check_open("clear_registered_biomes")) return;
  // Ids start again from 1 afterwards, so an id kept from before the clear may name another biome.
  biomes_.clear();
  dirty_ = true;
}

void Mapgen::clear_registered_ores() {
  if (!check_open("clear_registered_ores")) return;
  ores_.clear();
  dirty_ = true;
}

void Mapgen::clear_registered_decorations() {
  if (!check_open("clear_registered_decorations")) return;
  decorations_.clear();
  // The notices are held by decoration index; left in place, they would apply to whichever
  // decorations take those indices next.
  notify_.clear();
  dirty_ = true;
}

void Mapgen::clear_registered_schematics() {
  if (!check_open("clear_registered_schematics")) return;
  // The resolved world is not marked stale, since resolution takes schematics from the decoration
  // definitions and not from this cache.
  server_.schematics().clear_registered_schematics();
}

void Mapgen::request_notices(const std::vector<uint32_t>& decoration_ids) {
  // A bad id is logged and skipped while the rest of the list still counts. Ids are checked
  // against the current list, so a decoration must be registered before its notices are requested.
  for (uint32_t id : decoration_ids) {
    if (id < decorations_.size()) {
      notify_.insert(id);
    } else {
      server_.engine_log(LogLevel::Warning, "request_notices: no decoration " + std::to_string(id));
    }
  }
  dirty_ = true;
}

void Mapgen::register_chunk_local_hook(std::string name, ChunkLocalHook hook) {
  if (!check_open("register_chunk_local_hook")) return;
  if (!hook) throw RegistrationError("register_chunk_local_hook: " + name + " has no function");
  local_hooks_.push_back(LocalHook{std::move(name), std::move(hook)});
  dirty_ = true;
}

std::optional<BiomeId> Mapgen::biome_id(const std::string& name) const {
  // The default biome has no entry in biomes_, so it is answered before the search.
  if (name == "default") return kDefaultBiome;
  for (size_t i = 0; i < biomes_.size(); ++i)
    if (biomes_[i].name == name) return static_cast<BiomeId>(i + 1);
  return std::nullopt;
}

std::optional<std::string> Mapgen::biome_name(BiomeId id) const {
  if (id == kDefaultBiome) return std::string("default");
  // With three biomes, id 3 reads index 2 and id 4 is absent. Id 0 has returned above, so the
  // subtraction below cannot wrap.
  if (id > biomes_.size()) return std::nullopt;
  return biomes_[id - 1].name;
}

std::optional<uint32_t> Mapgen::decoration_id(const std::string& name) const {
  // Decorations may be unnamed; without this test an empty name would find the first of those.
  if (name.empty()) return std::nullopt;
  for (size_t i = 0; i < decorations_.size(); ++i)
    if (decorations_[i].name == name) return static_cast<uint32_t>(i);
  return std::nullopt;
}

// ---- resolution ----

const MapgenParams& Mapgen::params() { return world().params; }

// Built again while packages may still register (or write settings), then kept: names are
// resolved here once, never in the generation loops.
Mapgen::World& Mapgen::world() {
  // The order of the tests below matters: a running generation keeps its world before anything
  // else is considered, and a group in flight is finished before the world it uses can be
  // replaced.
  Registry& reg = server_.registry();
  // A chunk being generated keeps what it started with.
  if (world_ && generating_) return *world_;
  // The group in flight was started with the world as it stands: it goes in first.
  if (world_ && (dirty_ || reg.window_open()) && background_ && background_->active())
    finish_queued_group();
  // A stale flag forces a rebuild even after loading. Otherwise a closed window means nothing can
  // have changed, and the settings are not read again.
  if (world_ && !dirty_) {
    if (!reg.window_open()) return *world_;
    // While packages load, settings, blocks and aliases may still change.
    const MapgenParams now =
        read_mapgen_params([&](const std::string& key) { return server_.generator_setting(key); });
    // These are the values recorded when the world was built. If they all match, the new reading
    // is dropped and the old world stays, along with references into it.
    if (now == world_->params && reg.block_count() == world_->block_count &&
        reg.aliases().size() == world_->alias_count && server_.world_seed() == world_->seed)
      return *world_;
  }
  // Built aside and moved into world_ only at the end, so an exception on the way leaves the
  // previous world in place and dirty_ still set.
  auto w = std::make_unique<World>();
  w->params =
      read_mapgen_params([&](const std::string& key) { return server_.generator_setting(key); });
  w->seed = server_.world_seed();
  w->roles.resolve(reg, [&](const std::string& text) {
    // Each rebuild resolves the roles again; the set outlives the worlds, so a repeated message is
    // logged only the first time.
    if (role_errors_.insert(text).second) error(text);
  });
  // A block name without a definition never reaches the map as "unknown": biome layers lay
  // air for it; an ore rule placing it is skipped as a whole (air would carve holes into its
  // hosts), a simple decoration leaves it out of its list and a schematic leaves its cells
  // as they are; host, place-on and neighbour lists naming it match nothing. Each name is
  // logged once, when chunks are generated (a name may still get its block while loading).
  auto unknown = [&](const std::string& resolved) {
    if (std::find(w->unknown_blocks.begin(), w->unknown_blocks.end(), resolved) ==
        w->unknown_blocks.end())
      w->unknown_blocks.push_back(resolved);
  };
  // Follows aliases before looking for a definition, and records a missing name as a side effect.
  // Some callers below want only that and ignore the result.
  auto known = [&](const std::string& name) {
    const std::string resolved = reg.resolve_alias(name);
    if (reg.block(resolved)) return true;
    unknown(resolved);
    return false;
  };
  // Group entries are passed over because they name no single block; a group without members
  // simply matches nothing and gives no warning.
  auto note_unknown = [&](const std::vector<std::string>& patterns) {
    for (const std::string& p : patterns)
      if (p.rfind("group:", 0) != 0) known(p);
  };
  w->biomes.build(biomes_, reg, w->roles, unknown);
  // The terrain is constructed from the roles and biomes, so both must be resolved before this
  // line.
  w->terrain = std::make_unique<BaseTerrain>(w->params, w->seed, w->roles, w->biomes,
                                             w->params.flags.biomes);
  if (w->params.kind == GeneratorKind::V6)
    w->v6 = std::make_unique<V6Trees>(w->seed, w->params.water_level);
  w->biome_lists = w->terrain->has_biomes() && w->params.flags.biomes;

  auto biome_set = [&](const std::vector<std::string>& names, const std::string& owner) {
    // One entry more than there are biomes, because id 0 is the default: three biomes give indices
    // 0 to 3, and a list may name "default".
    IdSet set(biomes_.size() + 1, 0);
    for (const std::string& n : names) {
      if (std::optional<BiomeId> id = biome_id(n)) {
        set[*id] = 1;
      } else {
        server_.engine_log(LogLevel::Warning, owner + ": no biome named \"" + n + "\"");
      }
    }
    return set;
  };
  auto noise = [&](const std::optional<NoiseSpec>& spec) -> std::unique_ptr<Noise2D> {
    if (!spec) return nullptr;
    return std::make_unique<Noise2D>(*spec, SeedMode::WorldService, w->seed);
  };
  for (const OreDef& d : ores_) {
    ResolvedOre o;
    o.type = d.type;
    // An ore with an undefined block stays in the list as inactive, so indices in w->ores keep
    // matching the ids register_ore returned. Air only fills the field.
    o.active = known(d.ore);
    o.ore = o.active ? reg.content_id(d.ore) : kIdAir;
    o.state = d.ore_state;
    note_unknown(d.hosts);
    o.hosts = block_set(reg, d.hosts);
    for (size_t id = 0; id < o.hosts.size(); ++id)
      if (o.hosts[id]) o.host_ids.push_back(static_cast<ContentId>(id));
    // Taken from the definition, not from the matches: a list whose names are all unknown still
    // counts as a list, with an empty table.
    o.biome_list = !d.biomes.empty();
    if (o.biome_list) o.biomes = biome_set(d.biomes, "ore " + d.ore);
    o.rarity = std::max(1, d.rarity);
    o.per_cluster = std::max(0, d.per_cluster);
    o.cluster_size = std::max(1, d.cluster_size);
    o.y_min = d.y_min;
    o.y_max = d.y_max;
    o.noise = noise(d.noise);
    o.thickness_noise = noise(d.thickness_noise);
    o.threshold = d.threshold;
    o.column_min = std::max(0, d.column_min);
    // Without a column_max the cluster size serves, and the result never falls below column_min.
    // With cluster_size 5, a column_min of 2 gives 2 to 5, and a column_min of 7 gives 7 to 7.
    o.column_max = std::max(o.column_min, d.column_max.value_or(d.cluster_size));
    o.column_midpoint = std::clamp(d.column_midpoint, 0.0, 1.0);
    o.thickness = d.thickness;
    w->ores.push_back(std::move(o));
  }
  // Every decoration gets an entry at its own index, which is what makes the lookup of j in
  // notify_ below correct.
  for (size_t j = 0; j < decorations_.size(); ++j) {
    const DecorationDef& d = decorations_[j];
    const std::string owner = "decoration " + (d.name.empty() ? std::to_string(j) : d.name);
    ResolvedDecoration r;
    r.type = d.type;
    note_unknown(d.place_on);
    note_unknown(d.neighbours);
    r.place_on = block_set(reg, d.place_on);
    r.neighbours = block_set(reg, d.neighbours);
    r.biome_list = !d.biomes.empty();
    if (r.biome_list) r.biomes = biome_set(d.biomes, owner);
    r.square = d.square;
    r.fill_ratio = d.fill_ratio.value_or(0.02);
    r.noise = noise(d.noise);
    r.y_min = d.y_min;
    r.y_max = d.y_max;
    // With no neighbours listed the count is -1 whatever the definition says, which keeps that
    // case apart from a count of 0.
    r.neighbour_count = d.neighbours.empty() ? -1 : d.neighbour_count;
    r.flags = d.flags;
    // The list can end up empty although registration demands a block, when none of the names has
    // a definition.
    for (const std::string& b : d.blocks)
      if (known(b)) r.blocks.push_back(reg.content_id(b));
    r.height = std::max(0, d.height);
    // A height_max of 0 means no separate maximum. For height 4, a height_max of 0 or 2 gives 4,
    // and 6 gives 6. state_max below follows the same pattern.
    r.height_max = d.height_max == 0 ? r.height : std::max(r.height, d.height_max);
    r.state = d.state;
    r.state_max = d.state_max == 0 ? d.state : std::max(d.state, d.state_max);
    r.schematic = d.schematic;
    if (d.schematic)
      for (const SchematicEntry& e : d.schematic->palette) {
        // The replacement is what gets checked, so a palette name without a definition causes no
        // warning if it is replaced by a known block.
        auto rep = d.replacements.find(e.name);
        known(rep == d.replacements.end() ? e.name : rep->second);
      }
    r.replacements = d.replacements;
    r.rotation = d.rotation;
    r.offset_y = d.offset_y;
    r.notify = notify_.count(static_cast<uint32_t>(j)) > 0;
    w->decorations.push_back(std::move(r));
  }
  w->liquids.assign(reg.block_count(), 0);
  w->floodable.assign(reg.block_count(), 0);
  for (size_t id = 0; id < reg.block_count(); ++id) {
    const NodeDef& def = reg.content_def(static_cast<ContentId>(id));
    w->liquids[id] = def.is_liquid() ? 1 : 0;
    w->floodable[id] = def.floodable ? 1 : 0;
  }
  // Sized to hold kIdAir even when that id lies beyond the registered blocks. Such ids have no
  // entry in liquids and floodable, hence the lookups through id_in below.
  w->liquid_ids.assign(std::max<size_t>(reg.block_count(), kIdAir + 1), 0);
  w->room_ids.assign(w->liquid_ids.size(), 0);
  for (size_t id = 0; id < w->liquid_ids.size(); ++id) {
    w->liquid_ids[id] = id_in(w->liquids, id) ? 1 : 0;
    // Room is air or a floodable block.
    w->room_ids[id] = id == kIdAir || id_in(w->floodable, id) ? 1 : 0;
  }
  w->light.build(reg);
  w->local_hooks = local_hooks_;
  // Kept for the comparison at the top of this function, which decides whether the world can be
  // reused while packages load.
  w->block_count = reg.block_count();
  w->alias_count = reg.aliases().size();
  // The previous world is destroyed here, so a reference from an earlier world() or params() call
  // must not be held across a call that may resolve again.
  world_ = std::move(w);
  // A new number lets a slot's terrain be told apart from that of an earlier world.
  ++world_serial_;
  dirty_ = false;
  return *world_;
}

void Mapgen::report_unknown_blocks(const World& w) {
  // The names already logged are kept outside the world, so resolving again does not repeat a
  // warning.
  for (const std::string& name : w.unknown_blocks)
    if (unknown_blocks_logged_.insert(name).second)
      server_.engine_log(LogLevel::Warning,
                         "map generator: no block named \"" + name +
                             "\"; biomes lay air in its place, ore rules and decorations "
                             "skip it");
}

// ---- queries ----

std::optional<BiomeData> Mapgen::biome_data(v3i pos) {
  World& w = world();
  if (!w.terrain->has_biomes()) return std::nullopt;
  // The climate is worked out once for the column and handed to biome_at, so the id returned
  // agrees with the heat and humidity beside it.
  BiomeData d = w.terrain->climate(pos.x, pos.z);
  d.id = w.terrain->biome_at(pos, d);
  return d;
}

std::optional<int> Mapgen::surface_height(int x, int z) {
  std::optional<int32_t> h = world().terrain->surface_height(x, z);
  if (!h) return std::nullopt;
  return static_cast<int>(*h);
}

std::optional<int> Mapgen::spawn_level(int x, int z) {
  World& w = world();
  const std::optional<int32_t> h = w.terrain->surface_height(x, z);
  if (!h) return std::nullopt;
  const int wl = w.params.water_level;
  // Flat ground has no upper limit here, unlike the other kinds.
  if (w.params.kind == GeneratorKind::Flat) {
    if (*h >= wl) return *h + 1;
    return std::nullopt;
  }
  // Both ends are included: with a water level of 1, a surface at 17 gives 18 and a surface at 18
  // gives nothing.
  if (*h >= wl && *h <= wl + 16) return *h + 1;
  return std::nullopt;
}

v3i chunk_min_of(const MapgenParams& p, v3i cell) {
  // Chunks are counted from the offset, and the division must round down for cells below it. With
  // offset -32 and 80 cells, 47 gives -32, 48 gives 48 and -33 gives -112; rounding toward zero
  // would put -33 in the chunk at -32.
  const int32_t o = p.chunk_offset(), n = p.chunk_cells();
  auto axis = [&](int32_t v) { return o + floor_div(v - o, n) * n; };
  return {axis(cell.x), axis(cell.y), axis(cell.z)};
}

v3i Mapgen::chunk_min(v3i cell) { return chunk_min_of(params(), cell); }

v3i Mapgen::chunk_max(v3i cell) {
  const MapgenParams& p = params();
  const int32_t n = p.chunk_cells();
  // The highest cell is inclusive, hence n - 1: a chunk of 80 cells from -32 ends at 47.
  return chunk_min_of(p, cell) + v3i{n - 1, n - 1, n - 1};
}

uint32_t Mapgen::chunk_seed(v3i minp) const {
  // The qualifier is needed: inside the class the plain name finds this one-argument member. The
  // seed comes from the server, so no world is resolved for it.
  return engine::chunk_seed(server_.world_seed(), minp);
}

}  // namespace engine
