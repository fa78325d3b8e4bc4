// The info signs, which open a text dialog with their id's current text, the crafting
// examples on the walls, and the translation template of the tutorial's texts.
#include <string>

#include "engine/core/format.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/server/rules.h"
#include "engine/server/server.h"
#include "engine/server/storage.h"
#include "tutorial/default/default.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

using engine::v3i;

constexpr double kFrameSeconds = 4;  // each frame of an animated crafting example

// Takes the box for a side wall from the caller, since signs and crafting examples differ in
// thickness there. On a ceiling or floor both use the same plate, 0.1 thick.
engine::NodeBox wall_box(engine::Box side) {
  engine::NodeBox box;
  box.type = engine::NodeBox::Type::Wallmounted;
  box.wall_side = {side};
  box.wall_top = {engine::Box{{-0.5, 0.4, -0.5}, {0.5, 0.5, 0.5}}};
  box.wall_bottom = {engine::Box{{-0.5, -0.5, -0.5}, {0.5, -0.4, 0.5}}};
  return box;
}

// What every wall picture of the tutorial shares.
engine::NodeDef wall_picture(const std::string& name) {
  engine::NodeDef def;
  def.name = name;
  def.drawtype = "signlike";
  def.carries_light = true;
  def.sunlight_passes = true;
  def.state_mode = engine::StateMode::Wallmount;
  def.ground_content = false;
  def.blocks_movement = false;
  def.groups = {{"creative_breakable", 1}, {"attached_node", 1}};
  return def;
}

}  // namespace

// Rebuilds the dialog and hover text stored in a placed sign from its id, so that signs already in
// a world follow changed texts. A position without metadata, or an id with no registered caption,
// is left untouched.
void Tutorial::refresh_sign(v3i pos) {
  engine::Server& s = game_.server();
  engine::BlockMeta* meta = s.map().meta(pos);
  if (!meta) return;
  const std::string id = meta->get_string("id");
  auto caption = captions.find(id);
  if (caption == captions.end()) return;
  const std::string shown = tr(caption->second);
  // The dialog gets the id, not the text, so the text is looked up at each refresh. An id that has
  // a caption but no text still gets a dialog, with an error line in it.
  meta->set_string("formspec",
                   text_dialog(shown, id, "infosign_text", {{"close", tr("Close"), 4.5}}));
  meta->set_string("infotext", engine::format_c(tr("%s (Right-click to read)"), {shown}));
}

// Registers one sign block and its caption. The caption is stored untranslated, because
// refresh_sign translates it when it builds the dialog.
void Tutorial::register_infosign(const std::string& itemstringpart, const std::string& caption,
                                 const std::string& fulltext) {
  engine::Server& s = game_.server();
  captions[itemstringpart] = caption;
  // A text already stored under this id wins; fulltext is just the fallback. Texts that should
  // take precedence must therefore be in place before the signs are registered.
  if (!texts.count(itemstringpart)) texts[itemstringpart] = fulltext;
  engine::NodeDef def = wall_picture("tutorial:sign_" + itemstringpart);
  def.description = engine::format_c(tr("tutorial sign '%s'"), {tr(caption)});
  def.tiles = {"default_sign_wall.png"};
  def.inventory_image = def.wield_image = "default_sign_wall.png";
  def.legacy_wallmount = true;
  def.selection_box = wall_box({{-0.5, -0.5, -0.5}, {-0.4375, 0.5, 0.5}});
  def.groups["tutorial_sign"] = 1;
  def.sounds = Default::node_sound_defaults();
  // The id and caption are captured by value, because the handler runs when a sign is placed, long
  // after the parameters of this call are gone.
  def.on_construct = [this, &s, itemstringpart, caption](v3i pos) {
    engine::BlockMeta* meta = s.map().meta(pos);
    if (!meta) return;
    // Must be set before refresh_sign, which finds the caption through this id and would otherwise
    // leave the new sign without dialog and hover text.
    meta->set_string("id", itemstringpart);
    meta->set_string("caption", caption);
    refresh_sign(pos);
  };
  s.registry().register_block(std::move(def));
}

void Tutorial::craftguideinfo(v3i pos) {
  if (engine::BlockMeta* meta = game_.server().map().meta(pos))
    meta->set_string("infotext", tr("This is a crafting example."));
}

// Registers a wall picture of a recipe, still or animated. The inventory always shows the still
// image, while the placed block uses the animated one if it is given. Without image_anim,
// anim_frames has no effect.
void Tutorial::register_craftguide(const std::string& sub_id, const std::string& desc,
                                   const std::string& image_static,
                                   const std::optional<std::string>& image_anim, int anim_frames) {
  engine::Server& s = game_.server();
  const std::string name = "tutorial:craftguide_" + sub_id;
  engine::NodeDef def = wall_picture(name);
  def.description = desc;
  def.tiles = {image_anim ? *image_anim : image_static};
  def.inventory_image = def.wield_image = image_static;
  def.selection_box = wall_box({{-0.5, -0.5, -0.5}, {-0.4, 0.5, 0.5}});
  if (image_anim) {
    // Square frames stacked from top to bottom, each shown for 4 s.
    engine::Value anim = engine::Value::table();
    anim.set("type", "vertical_frames");
    anim.set("aspect_w", 32);
    anim.set("aspect_h", 32);
    anim.set("frames", anim_frames);
    // The length is that of the whole cycle, not of one frame: 4 frames of 4 s give 16.
    anim.set("length", kFrameSeconds * anim_frames);
    def.custom.set("tile_animation", anim);
  }
  def.on_construct = [this](v3i pos) { craftguideinfo(pos); };
  s.registry().register_block(std::move(def));
  // Besides setting the hover text when placed, a rule writes it again every 5 s, so a block whose
  // text was lost or changed gets it back without being placed anew. It uses name, as def has been
  // moved into the registry by now.
  engine::TimedRule rule;
  rule.label = name + " hover text";
  rule.nodes = {name};
  rule.interval = 5;
  rule.chance = 1;
  rule.action = [this](v3i pos, const engine::Node&, int, int) { craftguideinfo(pos); };
  s.rules().register_timed_rule(std::move(rule));
}

// Writes the tutorial's texts into one template for translators, as a comment line with the id,
// the text and a blank line.
void Tutorial::extract_texts() {
  engine::Server& s = game_.server();
  // Falls back to a relative folder when the server gives no path for the package, so the error
  // below can still name a target.
  const std::filesystem::path folder =
      s.package_path("tutorial").value_or(std::filesystem::path("tutorial"));
  const std::string path = (folder / "locale" / "template_texts.txt").string();
  std::string out;
  for (const auto& [id, text] : texts) {
    std::string escaped;
    // A line break becomes a backslash and an n, which keeps a text of several paragraphs on one
    // line of the template.
    for (char c : text) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    out += "# Tutorial text: " + id + "\n" + escaped + "\n\n";
  }
  // The package folder is written only with the grant of a trusted package.
  const bool written = unrestricted && unrestricted->create_folders(folder / "locale") &&
                       unrestricted->write_file(path, out);
  // A missing grant, a folder that cannot be made and a failed write all end here. The conditions
  // stop at the first failure, so without the grant nothing is touched on disk.
  if (!written) s.log().error("[tutorial] An attempt to write into " + path + " failed.");
}

}  // namespace tutorial
