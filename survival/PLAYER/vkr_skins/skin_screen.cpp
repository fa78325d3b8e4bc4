// The skin screen "vkr_skins:skin_select" (the preview, the skin's name and a text list of
// every skin), its submissions, and the inventory button `__vkr_skins`.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "engine/forms/form_builder.h"
#include "engine/players/player.h"
#include "engine/players/players.h"
#include "engine/players/screens.h"
#include "engine/server/server.h"
#include "survival/PLAYER/vkr_skins/vkr_skins.h"
#include "survival/game.h"

namespace survival {

namespace {

// The row number of a text-list event that selects or double-clicks a row.
std::optional<int64_t> selected_row(std::string_view event) {
  for (std::string_view prefix : {std::string_view("select:"), std::string_view("activate:")}) {
    // An event shorter than the prefix yields a shorter piece and simply does not match.
    if (event.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = event.substr(prefix.size());
    int64_t row = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    // The rest must be a number to its last character: "select:6" gives 6, while "select:",
    // "select:6x" and a number too large for 64 bits give nothing.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return row;
  }
  return std::nullopt;
}

}  // namespace

std::string VkrSkins::formspec(const std::string& player_name) const {
  auto skin = skins.find(player_name);
  auto preview = previews.find(player_name);
  // Stays -1 when the player has no record or the recorded texture is not in the list; the name
  // label is then left out and the first row selected.
  int64_t current = -1;
  for (size_t id = 0; id < list.size(); ++id)
    if (skin != skins.end() && list[id] == skin->second) current = static_cast<int64_t>(id);

  engine::FormBuilder f;
  f.size(7, 8.5);
  f.image(0, 0, 1.35, 2.7,
          (preview == previews.end() ? preview_name(0) : preview->second) + ".png");
  if (const std::string name = skin_name(current); !name.empty())
    f.label(2, 0.5, tr_("Name: @1", {name}));
  f.label(2, 2, tr_("Select player skin:"));
  std::vector<std::string> rows;
  for (int64_t id = 0; id <= skin_count; ++id)
    rows.push_back(tr_("@1 (@2)", {skin_name(id), "#" + std::to_string(id)}));
  // Text-list rows count from 1, so skin 3 is row 4.
  f.textlist(0, 2.5, 6.8, 6, kTextList, rows, current < 0 ? 1 : static_cast<int>(current + 1));
  return f.text();
}

bool VkrSkins::show_formspec(const std::string& player_name) {
  return game_.server().screens().show_form(player_name, kFormName, formspec(player_name));
}

void VkrSkins::on_form_submit(engine::Player& player, const std::string& form_name,
                              const engine::Fields& fields) {
  // Looked for whatever the form's name is, since the button arrives with the inventory and not
  // with the skin screen. Small sets are cycled through, larger ones get the screen.
  if (fields.count(kButton)) {
    if (skin_count <= kMaxCycled)
      cycle_skin(player);
    else
      show_formspec(player.name());
  }
  if (form_name != kFormName) return;
  auto event = fields.find(kTextList);
  if (event == fields.end()) return;
  const std::optional<int64_t> row = selected_row(event->second);
  if (!row) return;
  // Row 6 is skin 5. A row past the end is cut down to the last skin, so with eight skins row 50
  // gives 8; row 0 gives -1 and is ignored below.
  const int64_t id = std::min(*row - 1, skin_count);
  if (id < 0) return;
  // The skin is set first because `formspec` reads the player's records; the new screen then shows
  // the new preview and selection. A refused change sends no screen.
  if (set_player_skin(&player, id)) show_formspec(player.name());
}

}  // namespace survival
