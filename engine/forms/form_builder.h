// A builder that writes form text element by element, one method per element kind, so
// game code reads like the form it makes; texts are escaped and numbers written plainly.
// Part of the engine's surface for games.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/forms/form.h"

namespace engine {

// A number as form text: the shortest of up to 14 significant digits ("0.5", "1",
// "1e-05"), independent of the locale; -0 and non-finite values are written "0".
std::string form_number(double x);

class FormBuilder {
 public:
  using Texts = std::vector<std::string>;

  FormBuilder& size(double w, double h);
  FormBuilder& noprefix();
  FormBuilder& backdrop(std::string_view colour, bool fullscreen);
  FormBuilder& bgimage(double x, double y, double w, double h, std::string_view image,
                       bool autoclip = false);
  FormBuilder& slotcolors(std::string_view bg, std::string_view hover, std::string_view border,
                          std::string_view tooltip_bg, std::string_view tooltip_text);
  FormBuilder& label(double x, double y, std::string_view text);
  FormBuilder& image(double x, double y, double w, double h, std::string_view image);
  FormBuilder& itemimage(double x, double y, double w, double h, std::string_view item);
  FormBuilder& button(double x, double y, double w, double h, std::string_view name,
                      std::string_view label);
  FormBuilder& exitbutton(double x, double y, double w, double h, std::string_view name,
                          std::string_view label);
  FormBuilder& imagebutton(double x, double y, double w, double h, std::string_view image,
                           std::string_view name, std::string_view label);
  FormBuilder& exitimagebutton(double x, double y, double w, double h, std::string_view image,
                               std::string_view name, std::string_view label);
  FormBuilder& itembutton(double x, double y, double w, double h, std::string_view item,
                          std::string_view name, std::string_view label);
  FormBuilder& field(double x, double y, double w, double h, std::string_view name,
                     std::string_view label, std::string_view default_text);
  FormBuilder& enterclose(std::string_view field_name, bool close);
  FormBuilder& textarea(double x, double y, double w, double h, std::string_view name,
                        std::string_view label, std::string_view default_text);
  // `selected` is 1-based, 0 for none.
  FormBuilder& textlist(double x, double y, double w, double h, std::string_view name,
                        const Texts& items, int selected = 0, bool transparent = false);
  // `current` is 1-based.
  FormBuilder& tabs(double x, double y, std::string_view name, const Texts& captions,
                    int current = 1, bool transparent = false, bool border = true);
  FormBuilder& checkbox(double x, double y, std::string_view name, std::string_view label,
                        bool selected = false);
  // Each option (or column) is one argument; "a=b" options are single texts.
  FormBuilder& tableopts(const Texts& options);
  FormBuilder& tablecols(const Texts& columns);
  // `cells` row by row; `selected` is the 1-based row, 0 for none.
  FormBuilder& table(double x, double y, double w, double h, std::string_view name,
                     const Texts& cells, int selected = 0);
  // `location`: current_player, current_block, block:(x,y,z), player:<name>,
  // standalone:<name>; `start` is the 0-based first slot shown.
  FormBuilder& list(std::string_view location, std::string_view list, double x, double y, double w,
                    double h, int start = 0);
  FormBuilder& ring(std::string_view location, std::string_view list);
  FormBuilder& box(double x, double y, double w, double h, std::string_view colour);
  // Colours are written only when one is given.
  FormBuilder& tooltip(std::string_view element_name, std::string_view text,
                       std::string_view bg = "", std::string_view fg = "");
  FormBuilder& tooltiparea(double x, double y, double w, double h, std::string_view text,
                           std::string_view bg = "", std::string_view fg = "");

  // Any element, known or not (an invalid kind is left out of the text).
  FormBuilder& element(FormElement e);
  FormBuilder& element(std::string_view kind, std::vector<std::vector<std::string>> args);
  // The elements of a piece of form text (what parses of it).
  FormBuilder& append(std::string_view form_text);

  const std::vector<FormElement>& elements() const { return elements_; }
  std::string text() const { return serialize_form(elements_); }

 private:
  FormBuilder& add(std::string_view kind, std::vector<std::vector<std::string>> args);

  std::vector<FormElement> elements_;
};

}  // namespace engine
