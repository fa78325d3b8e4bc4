/*
 * Collects FormElements in call order and leaves the text to serialize_form. Each method turns its
 * values into arguments with the small helpers, and the order in which it lists them is the order
 * in the form text. Texts are stored unescaped, because escaping happens only when the text is
 * written; escaping them here would double it. Kinds are not checked on the way in, so an invalid
 * one stays in elements() but is missing from text(). Each method returns the builder itself for
 * chaining.
 */
#include "engine/forms/form_builder.h"

#include <cmath>

#include "engine/core/format.h"

namespace engine {

namespace {

using Arg = std::vector<std::string>;

// Two parts of one argument, not two arguments: pair(8, 8.5) is written "8,8.5".
Arg pair(double a, double b) { return {form_number(a), form_number(b)}; }

// The text stays one part whatever it contains; a comma in it is escaped on writing, so "a,b"
// becomes "a\,b" and is not split on reading.
Arg one(std::string_view s) { return {std::string(s)}; }

// These are the exact words that FormElement::boolean reads back.
Arg flag(bool b) { return {b ? "true" : "false"}; }

Arg whole(int n) { return {std::to_string(n)}; }

// A list argument; no items is one empty part (an argument always has a part).
Arg items(const std::vector<std::string>& list) {
  // An argument with no parts would be written as nothing and read back as one empty part, so the
  // parsed form would differ from elements(). FormElement::items turns the empty part back into no
  // items.
  if (list.empty()) return {""};
  return list;
}

}  // namespace

// "nan" or "inf" in the text would be refused by FormElement::number, so such values become a
// readable "0".
std::string form_number(double x) { return std::isfinite(x) ? fmt_plain(x) : "0"; }

FormBuilder& FormBuilder::add(std::string_view kind, std::vector<std::vector<std::string>> args) {
  elements_.push_back(FormElement{std::string(kind), std::move(args)});
  return *this;
}

FormBuilder& FormBuilder::size(double w, double h) { return add("size", {pair(w, h)}); }

// No arguments at all, written "noprefix[]".
FormBuilder& FormBuilder::noprefix() { return add("noprefix", {}); }

FormBuilder& FormBuilder::backdrop(std::string_view colour, bool fullscreen) {
  return add("backdrop", {one(colour), flag(fullscreen)});
}

FormBuilder& FormBuilder::bgimage(double x, double y, double w, double h, std::string_view image,
                                  bool autoclip) {
  // The flag is written even when false, so the element always has four arguments.
  return add("bgimage", {pair(x, y), pair(w, h), one(image), flag(autoclip)});
}

FormBuilder& FormBuilder::slotcolors(std::string_view bg, std::string_view hover,
                                     std::string_view border, std::string_view tooltip_bg,
                                     std::string_view tooltip_text) {
  // An empty colour still takes its place: with no `border` the text is "slotcolors[a;b;;d;e]",
  // and the later colours keep their positions.
  return add("slotcolors", {one(bg), one(hover), one(border), one(tooltip_bg), one(tooltip_text)});
}

FormBuilder& FormBuilder::label(double x, double y, std::string_view s) {
  return add("label", {pair(x, y), one(s)});
}

FormBuilder& FormBuilder::image(double x, double y, double w, double h, std::string_view image) {
  return add("image", {pair(x, y), pair(w, h), one(image)});
}

FormBuilder& FormBuilder::itemimage(double x, double y, double w, double h, std::string_view item) {
  return add("itemimage", {pair(x, y), pair(w, h), one(item)});
}

FormBuilder& FormBuilder::button(double x, double y, double w, double h, std::string_view name,
                                 std::string_view label) {
  return add("button", {pair(x, y), pair(w, h), one(name), one(label)});
}

FormBuilder& FormBuilder::exitbutton(double x, double y, double w, double h, std::string_view name,
                                     std::string_view label) {
  // Same argument layout as `button`; only the kind differs.
  return add("exitbutton", {pair(x, y), pair(w, h), one(name), one(label)});
}

FormBuilder& FormBuilder::imagebutton(double x, double y, double w, double h,
                                      std::string_view image, std::string_view name,
                                      std::string_view label) {
  // The image comes before the name, so the name is argument 3 here but argument 2 in `button`,
  // counting from 0.
  return add("imagebutton", {pair(x, y), pair(w, h), one(image), one(name), one(label)});
}

FormBuilder& FormBuilder::exitimagebutton(double x, double y, double w, double h,
                                          std::string_view image, std::string_view name,
                                          std::string_view label) {
  return add("exitimagebutton", {pair(x, y), pair(w, h), one(image), one(name), one(label)});
}

FormBuilder& FormBuilder::itembutton(double x, double y, double w, double h, std::string_view item,
                                     std::string_view name, std::string_view label) {
  // Same layout as `imagebutton`, with the item in the image's place.
  return add("itembutton", {pair(x, y), pair(w, h), one(item), one(name), one(label)});
}

FormBuilder& FormBuilder::field(double x, double y, double w, double h, std::string_view name,
                                std::string_view label, std::string_view default_text) {
  return add("field", {pair(x, y), pair(w, h), one(name), one(label), one(default_text)});
}

// The field is referred to by name only; nothing here checks that a field of that name was added.
FormBuilder& FormBuilder::enterclose(std::string_view field_name, bool close) {
  return add("enterclose", {one(field_name), flag(close)});
}

FormBuilder& FormBuilder::textarea(double x, double y, double w, double h, std::string_view name,
                                   std::string_view label, std::string_view default_text) {
  // Same layout as `field`, so the default text is argument 4 in both.
  return add("textarea", {pair(x, y), pair(w, h), one(name), one(label), one(default_text)});
}

FormBuilder& FormBuilder::textlist(double x, double y, double w, double h, std::string_view name,
                                   const Texts& list, int selected, bool transparent) {
  // The whole list is argument 3, one part per item: {"a,1", "b"} is written "a\,1,b". The
  // selection follows as argument 4 however long the list is.
  return add("textlist",
             {pair(x, y), pair(w, h), one(name), items(list), whole(selected), flag(transparent)});
}

FormBuilder& FormBuilder::tabs(double x, double y, std::string_view name, const Texts& captions,
                               int current, bool transparent, bool border) {
  // There is no size argument, so the captions are argument 2, one earlier than the items of
  // `textlist`.
  return add("tabs", {pair(x, y), one(name), items(captions), whole(current), flag(transparent),
                      flag(border)});
}

FormBuilder& FormBuilder::checkbox(double x, double y, std::string_view name,
                                   std::string_view label, bool selected) {
  return add("checkbox", {pair(x, y), one(name), one(label), flag(selected)});
}

FormBuilder& FormBuilder::tableopts(const Texts& options) {
  // One argument per option, unlike the item lists, which share one argument: {"a=1", "b=2"} is
  // written "tableopts[a=1;b=2]". No options gives "tableopts[]".
  std::vector<Arg> args;
  for (const std::string& o : options) args.push_back(one(o));
  return add("tableopts", std::move(args));
}

FormBuilder& FormBuilder::tablecols(const Texts& columns) {
  std::vector<Arg> args;
  for (const std::string& c : columns) args.push_back(one(c));
  return add("tablecols", std::move(args));
}

FormBuilder& FormBuilder::table(double x, double y, double w, double h, std::string_view name,
                                const Texts& cells, int selected) {
  // The cells go into argument 3 as one flat run of parts, with no mark where a row ends.
  return add("table", {pair(x, y), pair(w, h), one(name), items(cells), whole(selected)});
}

FormBuilder& FormBuilder::list(std::string_view location, std::string_view list, double x, double y,
                               double w, double h, int start) {
  // `location` must stay a single part: the writer leaves its commas bare and the parser does not
  // split them, so "block:(1,2,3)" comes back whole.
  return add("list", {one(location), one(list), pair(x, y), pair(w, h), whole(start)});
}

FormBuilder& FormBuilder::ring(std::string_view location, std::string_view list) {
  return add("ring", {one(location), one(list)});
}

FormBuilder& FormBuilder::box(double x, double y, double w, double h, std::string_view colour) {
  return add("box", {pair(x, y), pair(w, h), one(colour)});
}

FormBuilder& FormBuilder::tooltip(std::string_view element_name, std::string_view s,
                                  std::string_view bg, std::string_view fg) {
  std::vector<Arg> args{one(element_name), one(s)};
  // One colour brings both arguments, so that `fg` keeps its position: with only "red" as `fg` the
  // text is "tooltip[n;s;;red]". With neither, the element ends after the text.
  if (!bg.empty() || !fg.empty()) {
    args.push_back(one(bg));
    args.push_back(one(fg));
  }
  return add("tooltip", std::move(args));
}

FormBuilder& FormBuilder::tooltiparea(double x, double y, double w, double h, std::string_view s,
                                      std::string_view bg, std::string_view fg) {
  std::vector<Arg> args{pair(x, y), pair(w, h), one(s)};
  // The same rule as in `tooltip`, here for arguments 3 and 4.
  if (!bg.empty() || !fg.empty()) {
    args.push_back(one(bg));
    args.push_back(one(fg));
  }
  return add("tooltiparea", std::move(args));
}

// The element is stored as given, so the rules for a well-formed element are the caller's to keep
// if the text is to read back equal.
FormBuilder& FormBuilder::element(FormElement e) {
  elements_.push_back(std::move(e));
  return *this;
}

FormBuilder& FormBuilder::element(std::string_view kind,
                                  std::vector<std::vector<std::string>> args) {
  return add(kind, std::move(args));
}

FormBuilder& FormBuilder::append(std::string_view form_text) {
  // Moving out of the elements is fine because the parsed vector is a temporary that lives until
  // the loop ends. Anything from the first fault on is dropped without a signal; call
  // parse_form_checked first if that matters.
  for (FormElement& e : parse_form(form_text)) elements_.push_back(std::move(e));
  return *this;
}

}  // namespace engine
