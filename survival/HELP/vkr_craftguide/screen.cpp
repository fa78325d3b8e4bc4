// The recipe book's screen: the item pages with their buttons, the recipe panel of the
// shown recipe, the tooltips of its cells and the extra elements of other packages.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/defs.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/forms/form_builder.h"
#include "engine/server/server.h"
#include "survival/HELP/vkr_craftguide/vkr_craftguide.h"

namespace survival {

namespace {

constexpr const char* kGroupColour = "#FFAAFF";
constexpr const char* kYellow = "yellow";

// The groups whose frames stand for one canonical item: shown as that item, without a G.
bool plain_group(const std::vector<std::string>& groups) {
  // The group has to stand alone: compass together with a second group is marked with a G like
  // other groups.
  return groups.size() == 1 && (groups[0] == "compass" || groups[0] == "clock");
}

// Cuts the count off an item string: "test:plank 4" becomes "test:plank". Without a space, find
// gives npos and the whole string is kept.
std::string item_name(const std::string& item_string) {
  return item_string.substr(0, item_string.find(' '));
}

std::string number(double x) { return engine::form_number(x); }

// How the arguments of an extra element group into the form text's arguments.
struct ElementKind {
  const char* type;
  const char* form_kind;
  // {2, 2, 1} takes five strings and groups them as two, two and one. For a named kind the sum
  // includes the name, so the element itself returns one string fewer.
  std::vector<int> parts;  // parts per argument, in order
  bool named;              // the element's name goes before the last argument
};

const ElementKind kElementKinds[] = {
    {"box", "box", {2, 2, 1}, false},
    {"label", "label", {2, 1}, false},
    {"image", "image", {2, 2, 1}, false},
    {"button", "button", {2, 2, 1, 1}, true},
    {"tooltip", "tooltip", {1, 1}, false},
    {"item_image", "itemimage", {2, 2, 1}, false},
    {"image_button", "imagebutton", {2, 2, 1, 1, 1}, true},
    {"item_image_button", "itembutton", {2, 2, 1, 1, 1}, true},
};

// Gives null for a type outside the table. add_formspec_element refuses such types, which is why
// make_formspec can use the result without a test.
const ElementKind* element_kind(const std::string& type) {
  for (const ElementKind& k : kElementKinds)
    if (type == k.type) return &k;
  return nullptr;
}

}  // namespace

void VkrCraftguide::add_formspec_element(const std::string& name, FormspecElementDef def) {
  const std::string where = "vkr_craftguide.add_formspec_element(): ";
  if (!def.element) throw engine::RegistrationError(where + "'element' field not defined");
  if (!def.type) throw engine::RegistrationError(where + "'type' field not defined");
  if (!element_kind(*def.type))
    throw engine::RegistrationError(where + "'" + *def.type + "' type not supported by the API");
  formspec_elements_[name] = std::move(def);
}

// The groups decide the first line, the item the rest: a cell that stands for a group still shows
// the burning time of the item drawn in it. A single group without a name of its own falls back to
// the generic sentence.
std::string VkrCraftguide::get_tooltip(const std::string& item,
                                       const std::vector<std::string>& groups,
                                       std::optional<double> cooking_time) const {
  std::string text;
  const engine::ItemDef* def = server_.registry().item(item);
  if (groups.size() == 1) {
    const std::string& group = groups.front();
    if (plain_group(groups)) {
      text = def ? def->description : "";
    } else if (std::string name = group_name(group); !name.empty()) {
      text = engine::colorize(kGroupColour, name);
    } else {
      text = tr_("Any item belonging to the @1 group", {engine::colorize(kGroupColour, group)});
    }
  } else if (groups.size() > 1) {
    std::string names;
    for (const std::string& g : groups) {
      if (!names.empty()) names += ", ";
      names += engine::colorize(kGroupColour, g);
    }
    text = tr_("Any item belonging to the groups: @1", {names});
  } else {
    text = def ? def->description : "";
  }
  if (cooking_time)
    text += "\n" + tr_("Cooking time: @1", {engine::colorize(kYellow, number(*cooking_time))});
  if (auto burn = burning_time(item))
    text += "\n" + tr_("Burning time: @1", {engine::colorize(kYellow, number(*burn))});
  return text;
}

// The record must hold at least one recipe, and rnum must lie between 1 and their number;
// make_formspec skips the call when there are none.
void VkrCraftguide::get_recipe_fs(engine::FormBuilder& f, const BookRecord& record) const {
  const BookRecipe& recipe = record.recipes[static_cast<size_t>(record.rnum - 1)];
  const double iX = record.iX;
  // R is the number of item rows on a page, 5 at size 10, so offsets from it place the panel below
  // the pages.
  const double R = record.iX - 5;
  const bool cooking = recipe.type == "cooking";
  const bool fuel = recipe.type == "fuel";
  const CraftTypeDef* custom = craft_type(recipe.type);
  const bool shapeless = !cooking && !fuel && recipe.width == 0;

  int w = 0;
  // For cooking the width field holds the cooking time, so the grid is set to one column.
  // Shapeless recipes choose by count: three items use two columns, five use three. The lower
  // bound of 1 keeps the divisions by w valid.
  if (cooking)
    w = 1;
  else if (shapeless)
    w = recipe.items.size() <= 4 ? 2 : 3;
  else
    w = std::max(1, static_cast<int>(recipe.width));
  // Cells count from 0 and may have gaps, so the height follows from the highest index. Last cell
  // 4 with three columns gives (5 + 2) / 3 = 2 rows.
  const int highest = recipe.items.empty() ? 0 : recipe.items.rbegin()->first + 1;
  const int h = (highest + w - 1) / w;

  const std::string alternate =
      record.show_usages ? tr_("Usage @1 of @2",
                               {std::to_string(record.rnum), std::to_string(record.recipes.size())})
                         : tr_("Recipe @1 of @2", {std::to_string(record.rnum),
                                                   std::to_string(record.recipes.size())});
  // Drawn before the size check, so the player can still switch away from a recipe that is too
  // big.
  f.button(iX - 2.6, R + 3.3, 2.2, 1, "alternate", alternate);

  if (w > vkr_craftguide::kGridLimit || h > vkr_craftguide::kGridLimit) {
    f.label(
        iX / 2 - 2, R + 2.2,
        tr_("Recipe is too big to be displayed (@1×@2)", {std::to_string(w), std::to_string(h)}));
    return;
  }

  const bool small = w <= 3 && h <= 3;
  // Grids up to 3 by 3 use full cells. Larger ones shrink, so that four columns get cells of 3 / 4
  // = 0.75.
  const double size = small ? 1.1 : (w > 3 ? 3.0 / w : 3.0 / h);
  // With size 10 and two columns, the first small cell lies at ceil(4.65 - 2) - 0.2 = 2.8 and the
  // second at 3.8.
  auto cell_x = [&](int c) {
    return small ? std::ceil(c + iX / 2.15 - w) - 0.2 : size * c + iX / 2.15 - 2.65;
  };
  std::set<std::string> tipped;  // one tooltip per shown item
  for (const auto& [index, ingredient] : recipe.items) {
    // Index 5 in three columns is column 2, row 2: columns count from 0, rows from 1.
    const int c = index % w;
    const int r = index / w + 1;
    const double x = cell_x(c);
    const double y =
        small ? r + R + 2.2 - std::min(2, h) : size * (r - 1) + R + 3.2 - std::min(2, h);
    const std::vector<std::string> groups = ingredient_groups(ingredient);
    const std::string shown = groups.empty() ? item_name(ingredient) : groups_to_item(groups);
    const std::string label = !groups.empty() && !plain_group(groups) ? "\nG" : "";
    // The shown item's name is also the button's field name, so a click on a group cell submits
    // the item that stands for the group.
    f.itembutton(x, y, size, size, shown, shown, label);
    // A plain ingredient that neither burns nor is being cooked gets no tooltip here. The insert
    // comes last in the condition, so a name is marked as used only when its tooltip is drawn.
    if ((!groups.empty() || cooking || burning_time(shown)) && tipped.insert(shown).second)
      f.tooltip(shown, get_tooltip(shown, groups,
                                   cooking ? std::optional<double>(recipe.width) : std::nullopt));
  }

  // Measured from the last column of the grid, filled or not, so the arrow and output stay clear
  // of the cells.
  const double right = cell_x(w - 1);
  // A registered type comes first: its icon and description are used even if the recipe has width
  // 0.
  if (custom || shapeless || cooking) {
    const std::string icon =
        custom ? *custom->icon
               : (cooking ? "default_furnace_front_active.png" : "craftguide_shapeless.png");
    const std::string tip =
        custom ? *custom->description : (cooking ? tr_("Cooking") : tr_("Shapeless"));
    f.image(right + 1.2, R + 1.7, 0.5, 0.5, icon);
    f.tooltiparea(right + 1.2, R + 1.7, 0.5, 0.5, tip);
  }
  const double arrow_x = right + size;
  f.image(arrow_x, R + 2.35, 0.9, 0.7, "craftguide_arrow.png");
  const double xo = arrow_x + 0.9;
  if (fuel) {
    f.image(xo, R + 2.18, 1.1, 1.1, "vkr_craftguide_fuel.png");
    // A fuel entry ends with the flame and has no output button.
    return;
  }
  const std::string out = item_name(recipe.output);
  // The button draws the full output string, count included, but submits the bare item name.
  f.itembutton(xo, R + 2.2, 1.1, 1.1, recipe.output, out, "");
  if (burning_time(out)) {
    f.tooltip(out, get_tooltip(out, {}, std::nullopt));
    f.image(xo + 1, R + 2.55, 0.6, 0.4, "craftguide_arrow.png");
    f.image(xo + 1.6, R + 2.45, 0.6, 0.6, "vkr_craftguide_fuel.png");
  }
}

// Throws if the player has no record. Besides building the text it stores pagemax, which therefore
// follows the current list and window size.
std::string VkrCraftguide::make_formspec(const std::string& player) {
  BookRecord& record = player_data_.at(player);
  const int iX = record.iX;
  const int rows = iX - 5;
  const int per_page = iX * rows;
  const int count = static_cast<int>(record.items.size());
  // Rounds up and gives at least one page. Size 10 has 10 * 5 = 50 places, so 51 items need two
  // pages; size 11 has 66 and needs one.
  record.pagemax = std::max(1, (count + per_page - 1) / per_page);

  engine::FormBuilder f;
  f.size(iX - 0.35, rows + 4);
  f.bgimage(0, 0, iX - 0.35, rows + 4, "craftguide_bg.png");
  f.imagebutton(0.47 * iX, 0.12, 0.8, 0.8, "craftguide_zoomin_icon.png", "size_inc", "");
  f.tooltip("size_inc", tr_("Increase window size"));
  f.imagebutton(0.47 * iX + 0.6, 0.12, 0.8, 0.8, "craftguide_zoomout_icon.png", "size_dec", "");
  f.tooltip("size_dec", tr_("Decrease window size"));
  f.imagebutton(2.4, 0.12, 0.8, 0.8, "craftguide_search_icon.png", "search", "");
  f.tooltip("search", tr_("Search"));
  f.imagebutton(3.05, 0.12, 0.8, 0.8, "craftguide_clear_icon.png", "clear", "");
  f.tooltip("clear", tr_("Reset"));
  f.label(iX - 2.2, 0.22,
          engine::colorize(kYellow, std::to_string(record.pagenum)) + " / " +
              std::to_string(*record.pagemax));
  f.imagebutton(iX - 3.1, 0.12, 0.8, 0.8, "craftguide_prev_icon.png", "prev", "");
  f.tooltip("prev", tr_("Previous page"));
  f.imagebutton(iX - 1.2 - (iX >= 11 ? 0.08 : 0), 0.12, 0.8, 0.8, "craftguide_next_icon.png",
                "next", "");
  f.tooltip("next", tr_("Next page"));
  f.field(0.3, 0.32, 2.5, 1, "filter", "", record.filter);
  f.enterclose("filter", false);

  if (record.items.empty()) {
    // The hint to collect items needs a recipe filter, a filled index and no query; an
    // unsuccessful search gets the plain message.
    if (!recipe_filters_.empty() && !init_items_.empty() && record.filter.empty())
      f.label(iX / 2.0 - 2, 2, tr_("Collect items to reveal more recipes"));
    else
      f.label(iX / 2.0 - 1, 2, tr_("No item to show"));
  }
  const size_t first = static_cast<size_t>((record.pagenum - 1) * per_page);
  for (size_t k = 0; k < static_cast<size_t>(per_page) && first + k < record.items.size(); ++k) {
    const std::string& item = record.items[first + k];
    const int c = static_cast<int>(k) % iX;
    const int r = static_cast<int>(k) / iX;
    // The suffix keeps a page button apart from a panel cell showing the same item, whose field
    // name is the bare item.
    f.itembutton(0.95 * c, r + 1, 1.1, 1.1, item, item + "_inv", "");
  }
  if (!record.recipes.empty()) get_recipe_fs(f, record);

  for (const auto& [name, def] : formspec_elements_) {
    std::optional<std::vector<std::string>> args = def.element(record);
    // An element can leave itself out of a drawing by returning nothing.
    if (!args) continue;
    const ElementKind* kind = element_kind(*def.type);
    // A button named "press" that returns 1, 8, 2, 1, Press becomes 1, 8, 2, 1, press, Press.
    if (kind->named) args->insert(args->end() - (args->empty() ? 0 : 1), name);
    size_t wanted = 0;
    for (int n : kind->parts) wanted += static_cast<size_t>(n);
    // The slices below rely on the exact count. A wrong one costs this element its place and a
    // warning, while the rest of the form is still sent.
    if (args->size() != wanted) {
      server_.log().log(engine::LogLevel::Warning, "[vkr_craftguide] extra element " + name +
                                                       " has " + std::to_string(args->size()) +
                                                       " arguments, " + std::to_string(wanted) +
                                                       " expected");
      continue;
    }
    std::vector<std::vector<std::string>> grouped;
    size_t at = 0;
    for (int n : kind->parts) {
      grouped.emplace_back(args->begin() + static_cast<long>(at),
                           args->begin() + static_cast<long>(at + static_cast<size_t>(n)));
      at += static_cast<size_t>(n);
    }
    f.element(kind->form_kind, std::move(grouped));
  }
  return f.text();
}

}  // namespace survival
