/*
 * Turns the parsed elements of a form into indented lines of text. readable_form hands them to a
 * Printer, which first gathers the tooltips, so that an element can show one that stands later in
 * the form. run() then sorts the elements into reading order and passes them to element(), which
 * chooses the wording by kind and adds lines to a shared list. Text taken from the form goes
 * through text_lines or one_line on the way, which keeps control bytes out of the result. Lists
 * also ask the context for the inventory they show.
 */
#include "app/form_text.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "app/list_names.h"
#include "engine/core/text.h"
#include "engine/map/inventory.h"

namespace quarry {

using engine::FormElement;

namespace {

// A text as one printable line or several: no colour escapes, control bytes as '?'.
std::vector<std::string> text_lines(std::string_view text) {
  // Starts with one empty line, so even an empty text gives one; lines.back() here and lines[0] in
  // field() rely on it.
  std::vector<std::string> lines(1);
  for (char c : engine::strip_colors(text)) {
    // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for control
    // bytes; as unsigned they are 0x80 or more and stay.
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += b < 0x20 || b == 0x7F ? '?' : c;
  }
  return lines;
}

// Joins the lines with blanks: "a\nb" becomes "a b". Empty lines at the start leave no blank, as
// nothing has been written yet.
std::string one_line(std::string_view text) {
  std::string out;
  for (const std::string& l : text_lines(text)) out += (out.empty() ? "" : " ") + l;
  return out;
}

// Where an element stands, for the reading order; absent for those without a place.
std::optional<std::pair<double, double>> place_of(const FormElement& e) {
  static const char* const kFirstArgPlaced[] = {
      "label",           "image",      "itemimage",   "button",   "exitbutton", "imagebutton",
      "exitimagebutton", "itembutton", "field",       "textarea", "textlist",   "tabs",
      "checkbox",        "table",      "tooltiparea", "box",      "bgimage"};
  size_t arg = SIZE_MAX;
  // A list names its location and its list first, so its place is the third argument.
  if (e.kind == "list") arg = 2;
  for (const char* k : kFirstArgPlaced)
    if (e.kind == k) arg = 0;
  if (arg == SIZE_MAX) return std::nullopt;
  auto x = e.number(arg, 0), y = e.number(arg, 1);
  if (!x || !y) return std::nullopt;
  // The row comes first, so that comparing two pairs orders by y and then by x.
  return std::make_pair(*y, *x);
}

bool prints_nothing(const std::string& kind) {
  // bgimage and box are also in the table of placed kinds: they print nothing, yet an element
  // without a place that follows them takes over their position. Tooltips and tablecols are silent
  // because other elements' lines use them.
  static const char* const kSilent[] = {"size",       "noprefix",  "backdrop",  "bgimage",
                                        "slotcolors", "tableopts", "tablecols", "box",
                                        "ring",       "tooltip",   "enterclose"};
  for (const char* k : kSilent)
    if (kind == k) return true;
  return false;
}

std::string slots_text(int64_t n) { return std::to_string(n) + (n == 1 ? " slot" : " slots"); }

// Keeps references to the elements and the context, so both must outlive it. run() moves the lines
// out, so a Printer serves for one run.
class Printer {
 public:
  Printer(const std::vector<FormElement>& elements, const FormContext& ctx)
      : elements_(elements), ctx_(ctx) {
    // A later tooltip for the same name replaces an earlier one.
    for (const FormElement& e : elements)
      if (e.kind == "tooltip" && !e.part(0).empty()) tooltips_[std::string(e.part(0))] = e.arg(1);
  }

  std::vector<std::string> run() {
    // Reading order: by row, then by column; an element without a place keeps its spot
    // after the element before it.
    struct Item {
      std::pair<double, double> at;
      // The position in the form as written, which columns_before needs after the sort.
      size_t index;
    };
    std::vector<Item> order;
    // Lower than the places forms use, so elements ahead of the first placed one come out at the
    // top.
    std::pair<double, double> last{-1e300, -1e300};
    for (size_t i = 0; i < elements_.size(); ++i) {
      if (auto p = place_of(elements_[i])) last = *p;
      order.push_back({last, i});
    }
    // An element without a place has the same key as the one before it; a sort that isn't stable
    // could swap them.
    std::stable_sort(order.begin(), order.end(),
                     [](const Item& a, const Item& b) { return a.at < b.at; });
    for (const Item& item : order) element(elements_[item.index], item.index);
    return std::move(out_);
  }

 private:
  // Output is added through line() and sub() alone, which is what makes every line start with at
  // least two blanks.
  void line(const std::string& text) { out_.push_back("  " + text); }
  void sub(const std::string& text) { out_.push_back("    " + text); }
  void text_block(std::string_view text) {
    for (const std::string& l : text_lines(text)) line(l);
  }

  // The columns of a table: the arguments of the nearest tablecols before it.
  size_t columns_before(size_t index) const {
    // Searches back through the form's own order, not the reading order; the test before the
    // decrement stops at 0 without wrapping. The result is at least 1, since with 0 columns the
    // row loop of a table would never end.
    for (size_t i = index; i-- > 0;)
      if (elements_[i].kind == "tablecols") return std::max<size_t>(1, elements_[i].arg_count());
    return 1;
  }

  void tooltip_of(const std::string& name) {
    auto it = tooltips_.find(name);
    if (!name.empty() && it != tooltips_.end()) sub("tooltip: " + one_line(it->second));
  }

  void button(const std::string& name, const std::string& label, const std::string& otherwise,
              bool exits) {
    // Without a label the tooltip is the button's text; only without either its image.
    std::string shown = one_line(label);
    auto tip = tooltips_.find(name);
    const bool tip_shown = shown.empty() && !name.empty() && tip != tooltips_.end();
    if (tip_shown) shown = one_line(tip->second);
    // Also reached when the tooltip exists but is empty: the image or item name then fills in.
    if (shown.empty()) shown = one_line(otherwise);
    line("[" + one_line(name) + "] " + shown + (exits ? " (closes the form)" : ""));
    // A tooltip that already serves as the button's text is not repeated beneath it.
    if (!tip_shown) tooltip_of(name);
  }

  void field(const std::string& name, const std::string& label, const std::string& value) {
    if (!one_line(label).empty()) text_block(label);
    std::vector<std::string> lines = text_lines(value);
    line(one_line(name) + ": " + lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) sub(lines[i]);
    tooltip_of(name);
  }

  void list(const FormElement& e) {
    std::optional<engine::InventoryLocation> where;
    const std::string loc = e.arg(0);
    // Only the context knows which block this is. Without one, the location stays empty and the
    // list prints as not there, under the name written in the form.
    if (loc == "current_block") {
      if (ctx_.block)
        where = engine::InventoryLocation{engine::InventoryLocation::Kind::Block, "", *ctx_.block};
    } else {
      where = engine::InventoryLocation::parse(loc);
    }
    const std::string list = e.arg(1);
    const int64_t w = e.integer(3, 0).value_or(0), h = e.integer(3, 1).value_or(0);
    // A missing or negative start counts as 0; so does a negative width or height, which leaves no
    // slots to show.
    const int64_t start = std::max<int64_t>(0, e.integer(4).value_or(0));
    const int64_t shown = std::max<int64_t>(0, w) * std::max<int64_t>(0, h);
    const std::string name =
        one_line(where ? console_list_text(*where, list, ctx_.player) : loc + ":" + list);
    // The reader in the context may be unset, and calling an empty std::function throws, so it is
    // tested first.
    const engine::Inventory* inv = where && ctx_.inventory ? ctx_.inventory(*where) : nullptr;
    if (!inv || !inv->has_list(list)) {
      line("list " + name + " " + slots_text(shown) + " (not there)");
      return;
    }
    // Cut to the slots the list has: a 9 by 3 view from slot 9 of 32 would end at 36, so it ends
    // at 32 and shows 23. A start past the end gives a count of 0 and no stacks.
    const int64_t end = std::min<int64_t>(start + shown, inv->get_size(list));
    const int64_t count = std::max<int64_t>(0, end - start);
    line("list " + name + " " + slots_text(count) +
         (start > 0 ? " from " + std::to_string(start) : ""));
    for (int64_t i = start; i < end; ++i) {
      const engine::ItemStack s = inv->get_stack(list, static_cast<int>(i));
      // Empty slots are skipped, but the number printed stays the slot's own index.
      if (!s.is_empty()) sub(std::to_string(i) + ": " + one_line(s.to_string()));
    }
  }

  void element(const FormElement& e, size_t index) {
    const std::string& k = e.kind;
    if (prints_nothing(k)) return;
    if (k == "label") return text_block(e.arg(1));
    // The name also stands in for a missing label, as these buttons have no image; the kinds below
    // pass their image or item instead.
    if (k == "button" || k == "exitbutton")
      return button(e.arg(2), e.arg(3), e.arg(2), k == "exitbutton");
    if (k == "imagebutton" || k == "exitimagebutton")
      return button(e.arg(3), e.arg(4), e.arg(2), k == "exitimagebutton");
    if (k == "itembutton") return button(e.arg(3), e.arg(4), e.arg(2), false);
    if (k == "field") return field(e.arg(2), e.arg(3), e.arg(4));
    if (k == "textarea") {
      // A text area with a name is a field to fill in. Without one it is text to read, and its
      // blank parts are left out.
      if (!e.arg(2).empty()) return field(e.arg(2), e.arg(3), e.arg(4));
      if (!one_line(e.arg(3)).empty()) text_block(e.arg(3));
      if (!one_line(e.arg(4)).empty()) text_block(e.arg(4));
      return;
    }
    if (k == "image") return line("image " + one_line(e.arg(2)));
    if (k == "itemimage") return line("item " + one_line(e.arg(2)));
    if (k == "checkbox") {
      line("[" + one_line(e.arg(1)) + "] " + one_line(e.arg(2)) + ": " +
           (e.boolean(3).value_or(false) ? "true" : "false"));
      return tooltip_of(e.arg(1));
    }
    if (k == "tabs") {
      const std::vector<std::string> captions = e.items(2);
      // Counted from 1, so the default 0 marks no tab; textlist and table treat their selection
      // the same way.
      const int64_t current = e.integer(3).value_or(0);
      std::string text;
      for (size_t i = 0; i < captions.size(); ++i)
        text += (i ? " | " : "") + std::to_string(i + 1) + " " + one_line(captions[i]) +
                (static_cast<int64_t>(i + 1) == current ? " (current)" : "");
      return line(one_line(e.arg(1)) + " (tabs): " + text);
    }
    if (k == "textlist") {
      line(one_line(e.arg(2)) + " (list):");
      const std::vector<std::string> items = e.items(3);
      const int64_t selected = e.integer(4).value_or(0);
      for (size_t i = 0; i < items.size(); ++i)
        sub(std::to_string(i + 1) + ": " + one_line(items[i]) +
            (static_cast<int64_t>(i + 1) == selected ? " (selected)" : ""));
      return tooltip_of(e.arg(2));
    }
    if (k == "table") {
      line(one_line(e.arg(2)) + " (table):");
      const std::vector<std::string> cells = e.items(3);
      const size_t cols = columns_before(index);
      const int64_t selected = e.integer(4).value_or(0);
      // Cells come row by row, and the last row may be short: 5 cells in 2 columns make 3 rows,
      // the third with one cell.
      for (size_t r = 0; r * cols < cells.size(); ++r) {
        std::string row;
        for (size_t c = 0; c < cols && r * cols + c < cells.size(); ++c)
          row += (c ? " | " : "") + one_line(cells[r * cols + c]);
        sub(std::to_string(r + 1) + ": " + row +
            (static_cast<int64_t>(r + 1) == selected ? " (selected)" : ""));
      }
      return tooltip_of(e.arg(2));
    }
    if (k == "list") return list(e);
    if (k == "tooltiparea") return line("tooltip area: " + one_line(e.arg(2)));
    // Even an unknown kind goes through one_line, as its arguments may hold line breaks or control
    // bytes.
    line(one_line(engine::serialize_form(e)));
  }

  const std::vector<FormElement>& elements_;
  const FormContext& ctx_;
  std::map<std::string, std::string> tooltips_;
  std::vector<std::string> out_;
};

}  // namespace

std::vector<std::string> readable_form(const std::vector<FormElement>& elements,
                                       const FormContext& context) {
  return Printer(elements, context).run();
}

}  // namespace quarry
