// The invisible item spawner that lays out a lesson's item: it drops its item every second
// until one lies in place, then removes itself; its form configures it while spawners
// can be edited.
#include <string>

#include "engine/core/format.h"
#include "engine/core/pos_text.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/objects/object.h"
#include "engine/server/commands.h"
#include "engine/server/server.h"
#include "engine/world/entities.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/blocks.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

using engine::v3f;
using engine::v3i;

constexpr const char* kSpawner = "tutorial:itemspawner";
constexpr const char* kDroppedItem = "platform:item";
constexpr const char* kImage = "tutorial_item_spawner.png";
constexpr const char* kNoOffset = "(0,0,0)";
constexpr double kFirstDelay = 3;  // after the spawner's sector is placed
constexpr double kInterval = 1;
constexpr double kInPlace = 1;     // a matching item this near the spawn point is in place
constexpr double kMaxOffset = 16;  // how far from its block a spawner may drop
constexpr const char* kEditPriv = "tutorialmap";

// Empty when the text is not a position. The form and the timer both parse through here, so an
// offset the form accepted is readable to the timer.
std::optional<v3f> offset_of(const std::string& text) {
  const std::optional<std::array<double, 3>> p = engine::text_to_pos(text);
  if (!p) return std::nullopt;
  return v3f{(*p)[0], (*p)[1], (*p)[2]};
}

// The field names "offset" and "itemstring" are the keys that item_spawner_form looks up, so they
// must change together.
std::string spawner_form(const engine::Translator& S) {
  const auto e = [&S](const char* text) { return engine::form_escape(S(text)); };
  return "size[12,6]label[-0.15,-0.4;" + e("Item spawner") + "]field[0,1;10,1;offset;" +
         e("Offset") + ";" + engine::form_escape(kNoOffset) + "]field[0,2;10,1;itemstring;" +
         e("Itemstring") + ";]exitbutton[4.5,5.5;3,1;close;" + e("OK") + "]";
}

// The dropped item's stack as the platform writes it, so that two spellings of one stack
// ("default:apple 1", "default:apple") match.
std::string normal_stack_text(const engine::Registry& reg, const std::string& item_string) {
  return reg.make_stack(item_string).to_string();
}

}  // namespace

// Starts the first countdown. The form handler starts no timer, so configuring a spawner does not
// by itself make it drop.
void Tutorial::init_item_spawners(const std::vector<v3i>& spawners) {
  engine::Server& s = game_.server();
  for (v3i pos : spawners) s.map().timer(pos).start(kFirstDelay);
  s.log().action("[tutorial] " + std::to_string(spawners.size()) + " item spawners initialized");
}

// Each run first looks for the item and drops one just when none is in place, so the block goes at
// the earliest one run after its own drop. Until then it sets a new timer for itself.
bool Tutorial::item_spawner_timer(v3i pos) {
  engine::Server& s = game_.server();
  const engine::BlockMeta* meta = s.map().find_meta(pos);
  // Returning without starting the timer leaves the spawner standing and idle. While editing is
  // on, this keeps configured spawners from dropping items and removing themselves.
  if (!meta || meta->get_int("configged") == 0 || debug_edit_item_spawners) return false;
  const std::optional<v3f> offset = offset_of(meta->get_string("offset"));
  if (!offset) {
    s.log().warning("[tutorial] The item spawner at " + engine::text_of(pos) +
                    " has the unreadable offset \"" + meta->get_string("offset") + "\"; it stops.");
    return false;
  }
  const v3f spawn = v3f(pos) + *offset;
  const std::string item_string = meta->get_string("itemstring");
  const std::string wanted = normal_stack_text(s.registry(), item_string);
  for (const engine::ObjectRef& obj : s.entities().objects_in_radius(spawn, kInPlace)) {
    engine::Entity* item = obj->entity();
    // Players and other objects are passed over before the item field is read.
    if (!item || obj->kind_name() != kDroppedItem) continue;
    const engine::Value& lying = item->field("itemstring");
    // An empty wanted stack must match nothing, or any item with empty text would remove the
    // spawner.
    if (lying.is_string() && !wanted.empty() &&
        normal_stack_text(s.registry(), lying.as_string()) == wanted) {
      s.map().remove_block(pos);
      return false;
    }
  }
  if (!item_string.empty()) s.entities().spawn_item(spawn, s.registry().make_stack(item_string));
  // Started by hand because a true result would repeat the timer with its old duration, which is 3
  // s after the first run. Hence also the false below.
  s.map().timer(pos).start(kInterval);
  return false;
}

// Runs its checks in order and writes metadata after the last of them, so a refused submission
// leaves the spawner as it was, form included. Refusals are logged with position, sender and
// reason; a plain close is not.
void Tutorial::item_spawner_form(v3i pos, const engine::Fields& fields,
                                 const engine::ObjectRef& sender) {
  auto itemstring = fields.find("itemstring");
  if (itemstring == fields.end()) return;  // closed without submitting
  engine::Server& s = game_.server();
  // A sender that is missing or not a player gives an empty name, which the privilege check below
  // refuses.
  const std::string who = sender && sender->is_player() ? sender->player_name() : "";
  const auto refuse = [&](const std::string& why) {
    s.log().warning("[tutorial] Item spawner form at " + engine::text_of(pos) + " from \"" + who +
                    "\" ignored: " + why + ".");
  };
  if (!debug_edit_item_spawners) return refuse("item spawners cannot be edited");
  if (who.empty() || !s.commands().has_priv(who, kEditPriv))
    return refuse("the sender lacks the privilege " + std::string(kEditPriv));
  if (game_.default_->refuse_if_protected(pos, sender)) return refuse("the position is protected");

  auto given = fields.find("offset");
  // A missing or empty offset means the block's own position.
  const std::string offset_text =
      given == fields.end() || given->second.empty() ? kNoOffset : given->second;
  const std::optional<v3f> offset = offset_of(offset_text);
  // The limit applies to the straight distance: (0,17,0) is refused, while (1,0.5,-2), about 2.3
  // long, passes.
  if (!offset || offset->length() > kMaxOffset)
    return refuse("the offset \"" + offset_text + "\" is not a position within " +
                  engine::fmt_plain(kMaxOffset) + " of the block");
  const engine::ItemStack stack = s.registry().make_stack(itemstring->second);
  const std::string& name = stack.get_name();
  // These names are refused outright, whatever the registry holds for them.
  const bool reserved = name == "air" || name == "ignore" || name == "unknown";
  // The null check has to come before the group lookup, which dereferences the same result.
  if (stack.is_empty() || reserved || !s.registry().item(name) ||
      s.registry().item(name)->group(engine::kGroupNotObtainable) > 0)
    return refuse("\"" + itemstring->second + "\" names no registered item");
  if (stack.get_count() > s.registry().stack_max(stack))
    return refuse("\"" + itemstring->second + "\" is more than one stack");

  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) return;
  meta->set_string("offset", offset_text);
  // This value lets the timer get past its first check.
  meta->set_int("configged", 1);
  meta->set_string("itemstring", itemstring->second);
  // Removes the form from the block, so a configured spawner cannot be opened again; a newly
  // placed one gets a fresh form.
  meta->set_string("formspec", "");
  meta->set_string("infotext", "");
}

// Needs game.tutorial to exist, and the handlers hold references to it and to the server, so both
// must outlive the block's registration.
void register_item_spawner(Game& game) {
  engine::Server& s = game.server();
  Tutorial& t = *game.tutorial;
  const engine::Translator S = s.translator("tutorial");
  // Read once here: the block's look and the flag tested by the handlers come from the same value,
  // and a changed setting takes effect at the next load.
  t.debug_edit_item_spawners = s.settings().get_bool("tutorial_debug_edit_item_spawners", false);

  engine::NodeDef def;
  def.name = kSpawner;
  def.description = S("item spawner");
  def.carries_light = true;
  def.blocks_movement = false;
  // Together with floodable below, keeps building and flowing water from taking the spawner's
  // place before it has done its work.
  def.replaceable = false;
  def.floodable = false;
  def.sunlight_passes = true;
  def.inventory_image = def.wield_image = kImage;
  def.groups = {{"creative_breakable", 1}};
  // An editor can see, point at and dig the spawner. In play it is drawn like air and pointing
  // passes through it.
  if (t.debug_edit_item_spawners) {
    def.drawtype = "glasslike";
    def.tiles = {kImage};
  } else {
    def.drawtype = "airlike";
    def.pointable = false;
    def.diggable = false;
  }
  // The form text is built once at registration and copied into the handler. A new spawner starts
  // with configged at 0 and therefore drops nothing.
  def.on_construct = [&s, form = spawner_form(S), S](v3i pos) {
    engine::BlockMeta* meta = s.map().meta(pos);
    if (!meta) return;
    meta->set_int("configged", 0);
    meta->set_string("offset", kNoOffset);
    meta->set_string("formspec", form);
    meta->set_string("infotext", S("Item spawner (inactive)"));
  };
  def.on_form = [&t](v3i pos, const std::string&, const engine::Fields& fields,
                     const engine::ObjectRef& sender) { t.item_spawner_form(pos, fields, sender); };
  def.on_timer = [&t](v3i pos, double) { return t.item_spawner_timer(pos); };
  s.registry().register_block(std::move(def));
}

}  // namespace tutorial
