/*
 * Builds the armor settings by laying up to two text files over the built-in defaults. The text of
 * each file is wrapped into one table expression and parsed as a whole, then the number and switch
 * tables are walked key by key, each entry naming the config member it writes. The hot blocks go
 * through their own row checks, and a last pass over the parsed table reports entries that no
 * table knows. Because both files write into the same config object, a later file changes only the
 * keys it holds with good values.
 */
#include "survival/ITEMS/gearward/armor_config.h"

#include <cmath>
#include <optional>

#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/table_text.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"

namespace survival {

namespace {

constexpr const char* kFileName = "armor.conf";

// One numeric setting. The member pointer lets a single loop check and store every number, so a
// new one needs only a row in the table below. Both bounds are inclusive.
struct NumberKey {
  const char* key;
  double ArmorConfig::*field;
  double min, max;
  // Drops the fraction before the range check, so 2.9 is stored as 2 and 100.9 still passes a
  // maximum of 100.
  bool whole;
};

// Limits keep a mistyped file from stalling the server (a huge count of deferred calls,
// a check every step) or turning armor against its wearer (negative factors).
constexpr NumberKey kNumberKeys[] = {
    {"ARMOR_INIT_DELAY", &ArmorConfig::init_delay, 0, 3600, false},
    {"ARMOR_INIT_TIMES", &ArmorConfig::init_times, 0, 100, true},
    {"ARMOR_UPDATE_TIME", &ArmorConfig::update_time, 0.05, 3600, false},
    {"ARMOR_LEVEL_MULTIPLIER", &ArmorConfig::level_multiplier, 0, 1000, false},
    {"ARMOR_HEAL_MULTIPLIER", &ArmorConfig::heal_multiplier, 0, 1000, false},
    {"ARMOR_RADIATION_MULTIPLIER", &ArmorConfig::radiation_multiplier, 0, 1000, false},
    {"ARMOR_BONES_DELAY", &ArmorConfig::bones_delay, 0, 3600, false},
};

struct BoolKey {
  const char* key;
  bool ArmorConfig::*field;
};

constexpr BoolKey kBoolKeys[] = {
    {"ARMOR_FIRE_PROTECT", &ArmorConfig::fire_protect},
    {"ARMOR_DROP", &ArmorConfig::drop},
    {"ARMOR_DESTROY", &ArmorConfig::destroy},
};

constexpr const char* kFireNodesKey = "ARMOR_FIRE_NODES";

// Turns one {name, protection, damage} row into a FireNode, or gives nothing if any part is unfit.
// Row values are indexed from 1. A protection of 0 is accepted.
std::optional<FireNode> fire_node_row(const engine::Value& row) {
  if (!row.is_table() || row.length() != 3) return std::nullopt;
  const engine::Value& name = row[1];
  const engine::Value& protection = row[2];
  const engine::Value& damage = row[3];
  if (!name.is_string() || name.as_string().empty() || !protection.is_number() ||
      !damage.is_number())
    return std::nullopt;
  // The parser may hand over infinite or NaN numbers; a NaN would slip past the plain "less than
  // 0" test, hence the separate finite checks.
  if (!std::isfinite(protection.as_number()) || !std::isfinite(damage.as_number()) ||
      damage.as_number() < 0)
    return std::nullopt;
  return FireNode{name.as_string(), protection.as_number(), damage.as_number()};
}

// A list replaces the earlier hot blocks as a whole and is not merged with them: a world file
// naming one block drops the three defaults, and an empty list leaves none.
void apply_fire_nodes(ArmorConfig& config, const engine::Value& value, const std::string& head,
                      engine::Logger& log) {
  if (!value.is_table()) {
    log.warning(head + "bad value for " + kFireNodesKey + ", keeping the hot blocks as they were");
    return;
  }
  // Rows are gathered aside and moved in at the end, so rows from an earlier layer never mix with
  // the new ones.
  std::vector<FireNode> rows;
  const std::vector<engine::Value> items = value.list_items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (std::optional<FireNode> row = fire_node_row(items[i]))
      rows.push_back(*row);
    else
      log.warning(head + "row " + std::to_string(i + 1) + " of " + kFireNodesKey +
                  " is not {\"name\", protection, damage}, skipped");
  }
  config.fire_nodes = std::move(rows);
}

// Looks through the same tables that drive the reading, so a key added there is recognised here
// too.
bool known_key(const std::string& key) {
  if (key == kFireNodesKey) return true;
  for (const NumberKey& k : kNumberKeys)
    if (key == k.key) return true;
  for (const BoolKey& k : kBoolKeys)
    if (key == k.key) return true;
  return false;
}

}  // namespace

void apply_armor_conf(ArmorConfig& config, std::string_view text, const std::string& where,
                      engine::Logger& log) {
  const std::string head = "[gearward] " + where + ": ";
  // The file holds bare entries, so the braces make it one table. The line break before the
  // closing brace keeps it out of a comment on the file's last line.
  std::string wrapped = "return {";
  wrapped.append(text);
  wrapped += "\n}";
  const std::optional<engine::Value> read = engine::deserialize(wrapped);
  if (!read || !read->is_table()) {
    log.error(head + "not readable as KEY = value entries separated by commas, ignored");
    return;
  }
  // A missing key leaves the member alone, which is what lets the layers stack.
  for (const NumberKey& k : kNumberKeys) {
    const engine::Value& v = read->get(k.key);
    if (v.is_nil()) continue;
    // A value of another type falls back to NaN, which truncation skips and the check below
    // rejects.
    double n = v.as_number(NAN);
    if (k.whole && std::isfinite(n)) n = std::trunc(n);
    if (!v.is_number() || !std::isfinite(n) || n < k.min || n > k.max) {
      log.warning(head + "bad value for " + k.key + " (a number from " + engine::fmt_plain(k.min) +
                  " to " + engine::fmt_plain(k.max) + " is wanted), keeping " +
                  engine::fmt_plain(config.*k.field));
      continue;
    }
    config.*k.field = n;
  }
  for (const BoolKey& k : kBoolKeys) {
    const engine::Value& v = read->get(k.key);
    if (v.is_nil()) continue;
    if (!v.is_bool()) {
      log.warning(head + "bad value for " + k.key + " (true or false is wanted), keeping " +
                  (config.*k.field ? "true" : "false"));
      continue;
    }
    config.*k.field = v.as_bool();
  }
  const engine::Value& nodes = read->get(kFireNodesKey);
  if (!nodes.is_nil()) apply_fire_nodes(config, nodes, head, log);
  // Runs after the known keys are stored and only logs, so a misspelt key does not cost the file
  // its other settings. A bare value such as "5," has no text key and gets the first message.
  for (const auto& [key, value] : *read->table_ptr()) {
    if (!key.is_string())
      log.warning(head + "entry without a key ignored");
    else if (!known_key(key.string()))
      log.warning(head + "unknown key " + key.string() + " ignored");
  }
}

// The order of the list decides precedence: the world file is applied last. A file that exists but
// fails to read is logged, and the remaining one still counts.
ArmorConfig read_armor_config(engine::Server& server, const std::filesystem::path& package_folder) {
  ArmorConfig config;
  std::vector<std::filesystem::path> files;
  if (!package_folder.empty()) files.push_back(package_folder / kFileName);
  files.push_back(server.world_path() / kFileName);
  for (const std::filesystem::path& file : files) {
    if (!server.storage().file_exists(file)) continue;
    const std::optional<std::string> text = server.storage().read_file(file);
    if (!text) {
      server.log().error("[gearward] " + file.string() + ": " + server.storage().last_file_error());
      continue;
    }
    apply_armor_conf(config, *text, file.string(), server.log());
  }
  return config;
}

}  // namespace survival
