// A creature's saved data: its own values as table text, written standing and without a
// target, and read back onto a fresh creature; a field of the wrong form is skipped.
#include "survival/ENTITIES/vkr_mobs/mob_record.h"

#include "engine/core/table_text.h"
#include "engine/world/entity.h"

namespace survival {

namespace {

engine::Value box_value(const engine::Box& b) {
  return engine::Value::list({b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z});
}

// Takes exactly six numbers in the order box_value writes them, the lower corner first. List
// entries count from 1, hence i + 1. A single wrong entry rejects the whole box, and the caller
// then keeps the one it has.
std::optional<engine::Box> read_box(const engine::Value& v) {
  if (!v.is_table() || v.length() != 6) return std::nullopt;
  double n[6];
  for (int i = 0; i < 6; ++i) {
    const engine::Value& e = v.get(i + 1);
    if (!e.is_number()) return std::nullopt;
    n[i] = e.as_number();
  }
  return engine::Box{{n[0], n[1], n[2]}, {n[3], n[4], n[5]}};
}

engine::Value texts_value(const std::vector<std::string>& texts) {
  std::vector<engine::Value> items(texts.begin(), texts.end());
  return engine::Value::list(std::move(items));
}

// One entry that is not text rejects the whole list, so half a texture set is never taken. An
// empty table is accepted and gives an empty list.
std::optional<std::vector<std::string>> read_texts(const engine::Value& v) {
  if (!v.is_table()) return std::nullopt;
  std::vector<std::string> out;
  for (const engine::Value& e : v.list_items()) {
    if (!e.is_string()) return std::nullopt;
    out.push_back(e.as_string());
  }
  return out;
}

// A missing entry or one of another type leaves the target as it was, so a fresh creature keeps
// its starting value. The two readers below follow the same rule.
void read_number(const engine::Value& t, const char* key, double& into) {
  const engine::Value& v = t.get(key);
  if (v.is_number()) into = v.as_number();
}
void read_bool(const engine::Value& t, const char* key, bool& into) {
  const engine::Value& v = t.get(key);
  if (v.is_bool()) into = v.as_bool();
}
void read_text(const engine::Value& t, const char* key, std::string& into) {
  const engine::Value& v = t.get(key);
  if (v.is_string()) into = v.as_string();
}
// For values that a creature may have of its own. The optional stays empty when the entry is
// missing or of the wrong type, which keeps it apart from a saved false, 0 or empty text. Any T
// other than text and bool is read as a number.
template <class T>
void read_own(const engine::Value& t, const char* key, std::optional<T>& into) {
  const engine::Value& v = t.get(key);
  if constexpr (std::is_same_v<T, std::string>) {
    if (v.is_string()) into = v.as_string();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (v.is_bool()) into = v.as_bool();
  } else {
    if (v.is_number()) into = v.as_number();
  }
}

engine::Value vector_value(engine::v3f v) { return engine::Value::list({v.x, v.y, v.z}); }

// Needs all three numbers, so a vector is taken whole or not at all; entries after the third are
// ignored.
void read_vector(const engine::Value& t, const char* key, std::optional<engine::v3f>& into) {
  const engine::Value& v = t.get(key);
  if (v.is_table() && v.get(1).is_number() && v.get(2).is_number() && v.get(3).is_number())
    into = engine::v3f{v.get(1).as_number(), v.get(2).as_number(), v.get(3).as_number()};
}

// The same test is used for writing and reading, so both sides agree on which fields belong to the
// kind. Keys that are numbers or empty text do not count.
bool is_kind_field(const engine::Key& key) {
  return key.is_string() && !key.string().empty() && key.string()[0] == '_';
}

}  // namespace

// Builds the table without changing the creature. Optional values that are unset and some that
// still have their plain value are left out; read_mob_record leaves such fields alone, so a fresh
// creature ends up the same. A field added here needs its counterpart there under the same key.
engine::Value mob_record(const Mob& m) {
  engine::Value t = engine::Value::table();
  // Written as a constant whatever m.state holds, and not read back.
  t.set("state", "stand");
  t.set("timer", m.timer);
  t.set("env_damage_timer", m.env_damage_timer);
  t.set("pause_timer", m.pause_timer);
  t.set("health", m.health);
  t.set("time_of_day", m.time_of_day);
  t.set("runaway_timer", m.runaway_timer);
  t.set("dogshoot_count", m.dogshoot_count);
  // 0 stands for no choice yet and is left out; activation then takes the kind's value.
  if (m.dogshoot_switch != 0) t.set("dogshoot_switch", m.dogshoot_switch);
  t.set("facing_fence", m.facing_fence);
  t.set("tamed", m.tamed);
  t.set("horny", m.horny);
  t.set("hornytimer", m.hornytimer);
  t.set("gotten", m.gotten);
  if (m.food != 0) t.set("food", m.food);
  // Activation takes a missing base texture as the sign to draw new looks, so it is written only
  // once it exists.
  if (m.base_texture) t.set("base_texture", texts_value(*m.base_texture));
  t.set("base_mesh", m.base_mesh);
  t.set("base_size", engine::Value::list({m.base_size.x, m.base_size.y, m.base_size.z}));
  t.set("base_colbox", box_value(m.base_colbox));
  if (m.base_selbox) t.set("base_selbox", box_value(*m.base_selbox));
  // The current looks are written beside the base ones, but activation derives them again from the
  // base looks and the gotten and child flags.
  t.set("textures", texts_value(m.textures));
  t.set("mesh", m.mesh);
  t.set("visual_size", engine::Value::list({m.visual_size.x, m.visual_size.y, m.visual_size.z}));
  t.set("collisionbox", box_value(m.collisionbox));
  t.set("selectionbox", box_value(m.selectionbox));
  t.set("old_y", m.old_y);
  t.set("old_health", m.old_health);
  t.set("standing_in", m.standing_in);
  if (!m.nametag.empty()) t.set("nametag", m.nametag);
  if (m.on_spawn_run) t.set("on_spawn_run", true);
  // Only values the creature has of its own are written, so one without them goes on following its
  // kind when the definition changes.
  if (m.owner_own) t.set("owner", *m.owner_own);
  if (m.order_own) t.set("order", *m.order_own);
  if (m.child_own) t.set("child", *m.child_own);
  if (m.passive_own) t.set("passive", *m.passive_own);
  if (m.rotate_own) t.set("rotate", *m.rotate_own);
  // Riding values (never the driver).
  if (m.driver_attach_at) t.set("driver_attach_at", vector_value(*m.driver_attach_at));
  if (m.driver_eye_offset) t.set("driver_eye_offset", vector_value(*m.driver_eye_offset));
  if (m.driver_scale) t.set("driver_scale", vector_value(*m.driver_scale));
  if (m.player_rotation) t.set("player_rotation", vector_value(*m.player_rotation));
  if (m.v != 0) t.set("v", m.v);
  if (m.accel) t.set("accel", *m.accel);
  if (m.max_speed_forward) t.set("max_speed_forward", *m.max_speed_forward);
  if (m.max_speed_reverse) t.set("max_speed_reverse", *m.max_speed_reverse);
  if (m.terrain_type) t.set("terrain_type", *m.terrain_type);
  if (m.lava_counter != 0) t.set("lava_counter", m.lava_counter);
  // The kind's own fields (named with a leading underscore), such as a hook's timer.
  if (m.object)
    if (const engine::Table* own = m.object->own_fields().table_ptr())
      for (const auto& [key, value] : *own)
        if (is_kind_field(key)) t.set(key, value);
  return t;
}

// Copies each entry of the right form onto m and leaves the rest of m alone, so m should be
// freshly made. No entry is required: a table with nothing but child = true is a valid record.
void read_mob_record(const engine::Value& t, Mob& m) {
  read_number(t, "timer", m.timer);
  read_number(t, "env_damage_timer", m.env_damage_timer);
  read_number(t, "pause_timer", m.pause_timer);
  read_number(t, "health", m.health);
  read_number(t, "time_of_day", m.time_of_day);
  read_number(t, "runaway_timer", m.runaway_timer);
  read_number(t, "dogshoot_count", m.dogshoot_count);
  // The whole-number fields are read by hand, since read_number fills a double.
  if (t.get("dogshoot_switch").is_number())
    m.dogshoot_switch = static_cast<int>(t.get("dogshoot_switch").as_int());
  read_bool(t, "facing_fence", m.facing_fence);
  read_bool(t, "tamed", m.tamed);
  read_bool(t, "horny", m.horny);
  read_number(t, "hornytimer", m.hornytimer);
  read_bool(t, "gotten", m.gotten);
  if (t.get("food").is_number()) m.food = static_cast<int>(t.get("food").as_int());
  if (auto v = read_texts(t.get("base_texture"))) m.base_texture = *v;
  read_text(t, "base_mesh", m.base_mesh);
  if (auto v = read_texts(t.get("textures"))) m.textures = *v;
  read_text(t, "mesh", m.mesh);
  const engine::Value& size = t.get("base_size");
  // Width and height are needed, while a missing depth becomes 1; a list of just 2 and 3 gives {2,
  // 3, 1}.
  if (size.is_table() && size.get(1).is_number() && size.get(2).is_number())
    m.base_size = {size.get(1).as_number(), size.get(2).as_number(), size.get(3).as_number(1)};
  if (auto b = read_box(t.get("base_colbox"))) m.base_colbox = *b;
  if (auto b = read_box(t.get("base_selbox"))) m.base_selbox = *b;
  if (auto b = read_box(t.get("collisionbox"))) m.collisionbox = *b;
  if (auto b = read_box(t.get("selectionbox"))) m.selectionbox = *b;
  read_number(t, "old_y", m.old_y);
  read_number(t, "old_health", m.old_health);
  read_text(t, "standing_in", m.standing_in);
  read_text(t, "nametag", m.nametag);
  read_bool(t, "on_spawn_run", m.on_spawn_run);
  // These stay unset when the record lacks them, which is not the same as holding an empty text or
  // false.
  read_own(t, "owner", m.owner_own);
  read_own(t, "order", m.order_own);
  read_own(t, "child", m.child_own);
  read_own(t, "passive", m.passive_own);
  read_own(t, "rotate", m.rotate_own);
  read_vector(t, "driver_attach_at", m.driver_attach_at);
  read_vector(t, "driver_eye_offset", m.driver_eye_offset);
  read_vector(t, "driver_scale", m.driver_scale);
  read_vector(t, "player_rotation", m.player_rotation);
  read_number(t, "v", m.v);
  read_own(t, "accel", m.accel);
  read_own(t, "max_speed_forward", m.max_speed_forward);
  read_own(t, "max_speed_reverse", m.max_speed_reverse);
  if (t.get("terrain_type").is_number())
    m.terrain_type = static_cast<int>(t.get("terrain_type").as_int());
  read_number(t, "lava_counter", m.lava_counter);
  // m.object has to be set before the record is read, as on_activate does, or the kind's fields
  // are dropped. None of the keys above begins with an underscore, so the two groups cannot mix.
  if (m.object)
    if (const engine::Table* all = t.table_ptr())
      for (const auto& [key, value] : *all)
        if (is_kind_field(key)) m.object->set_field(key.string(), value);
}

// Gives empty text when the table cannot be serialized; activation treats empty data as none, and
// the creature then starts fresh.
std::string mob_record_text(const Mob& m) { return engine::serialize(mob_record(m)).value_or(""); }

}  // namespace survival
