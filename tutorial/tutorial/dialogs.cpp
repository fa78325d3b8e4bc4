// The text dialog that every long text of the tutorial is shown in, the default dialog,
// the teleports and the teleport menu.
#include <string>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "engine/players/player.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "tutorial/game.h"
#include "tutorial/tutorial/tutorial.h"

namespace tutorial {

namespace {

constexpr const char* kNoString = "ERROR: No string found!";
// Rows lie at y 1 to 9 below the heading of a form 10 high. Columns are 5 wide in a form 10 wide,
// so two columns hold 18 destinations.
constexpr int kMenuRows = 9;  // buttons per column of the teleport menu

std::string num(double x) { return engine::fmt_plain(x); }

}  // namespace

std::string Tutorial::tr(const std::string& text) const {
  return game_.server().translator("tutorial")(text);
}

// Turns lines into table rows, since a form's table separates its cells by commas. The text must
// be escaped beforehand: escaping afterwards would also hit the separators made here. A value that
// is not a string becomes the error text.
std::string Tutorial::convert_newlines(const engine::Value& str) {
  if (!str.is_string()) return kNoString;
  std::string out = str.as_string();
  for (char& c : out)
    if (c == '\n') c = ',';
  return out;
}

// Translates the body text itself but merely escapes the caption and button labels, so callers
// pass those already translated. With is_text_id set, the second argument is a key into texts.
std::string Tutorial::text_dialog(const std::string& caption, const std::string& text_id_or_text,
                                  const std::string& table_field,
                                  const std::vector<Button>& buttons, bool is_text_id) const {
  // Stays unset when the id is not in texts, and convert_newlines then shows the error message in
  // the table.
  engine::Value text;
  if (!is_text_id) {
    text = engine::form_escape(tr(text_id_or_text));
  } else if (auto it = texts.find(text_id_or_text); it != texts.end()) {
    text = engine::form_escape(tr(it->second));
  }
  std::string f = "size[12,6]";
  f += "label[-0.15,-0.4;" + engine::form_escape(caption) + "]";
  f += "tableopts[background=#000000;highlight=#000000;border=false]";
  f += "tablecols[text]";
  f += "table[0,0.25;12,5.2;" + table_field + ";" + convert_newlines(text) + ";0]";
  for (const Button& b : buttons)
    f +=
        "exitbutton[" + num(b.x) + ",5.5;3,1;" + b.field + ";" + engine::form_escape(b.label) + "]";
  return f;
}

// The button is 3 wide, so x 4.5 centres it in the form's width of 12.
void Tutorial::show_default_dialog(const std::string& name, const std::string& caption,
                                   const std::string& text) {
  game_.server().screens().show_form(
      name, "tutorial_dialog",
      text_dialog(caption, text, "text_table", {{"close", tr("Close"), 4.5}}));
}

// Without a vertical angle the player looks level, whatever the pitch was before.
void Tutorial::teleport(engine::Player& player, engine::v3f pos, double look_horizontal,
                        std::optional<double> look_vertical) {
  player.set_pos(pos);
  player.set_yaw(look_horizontal);
  player.set_pitch(look_vertical.value_or(0));
}

// Leaves the player in place when there is no "intro" location.
void Tutorial::back_to_start(engine::Player& player) {
  auto it = locations.find("intro");
  if (it == locations.end()) return;
  teleport(player, it->second.pos, it->second.yaw);
}

void Tutorial::go_to_end(engine::Player& player) {
  auto it = locations.find("goodbye");
  if (it == locations.end()) return;
  teleport(player, it->second.pos, it->second.yaw);
}

// Fills the menu column by column in the order of locations_order. Each button's field is
// "teleport_" followed by the location id, which ties a press to its destination.
std::string Tutorial::teleport_menu() const {
  std::string f = "size[10,10]";
  f += "exitbutton[8,0;2,1;exit;Exit]";
  f += "label[0,0;" + engine::form_escape(tr("Select teleport destination:")) + "]";
  for (size_t i = 0; i < locations_order.size(); ++i) {
    const std::string& id = locations_order[i];
    std::string label;
    if (id == "goodbye") {
      // This id gets its label here and not from captions.
      label = tr("Good-Bye room");
    } else if (auto c = captions.find(id); c != captions.end()) {
      label = tr(c->second);
    }
    // For i = 11 the column is 11 / 9 = 1 and the row 11 % 9 = 2, giving x 5 and y 3.
    const double x = 5.0 * double(i / kMenuRows), y = 1.0 + double(i % kMenuRows);
    f += "exitbutton[" + num(x) + "," + num(y) + ";5,1;teleport_" + id + ";" +
         engine::form_escape(label) + "]";
  }
  return f;
}

void Tutorial::teleport_dialog(engine::Player& player) {
  game_.server().screens().show_form(player.name(), "tutorial_teleport", teleport_menu());
}

}  // namespace tutorial
