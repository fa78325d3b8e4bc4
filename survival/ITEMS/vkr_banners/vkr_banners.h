// Banners: cloth in the 16 block colours that carries pattern layers in its item metadata,
// stands on a floor or hangs on a wall, and is shown by a display entity.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/item_stack.h"

namespace engine {
class Server;
}

namespace survival {

class Game;

namespace vkr_banners {

inline constexpr const char* kStandingBanner = "vkr_banners:standing_banner";
inline constexpr const char* kHangingBanner = "vkr_banners:hanging_banner";
// Banner items are this prefix followed by the colour's suffix.
inline constexpr const char* kItemPrefix = "vkr_banners:banner_item_";
inline constexpr const char* kWhiteBanner = "vkr_banners:banner_item_white";

// One row of the banner colours: the colour id (stored in item metadata and entity data),
// the item suffix, the item description, the wool of the recipe, the overlay colour, the
// dye that paints a layer of this colour and the colour's name in layer descriptions.
struct BannerColour {
  const char* id;
  const char* suffix;
  const char* description;
  const char* wool;
  const char* overlay;
  const char* dye;
  const char* name;
};

inline constexpr BannerColour colors[] = {
    {"unicolor_white", "white", "White Banner", "vkr_wool:white", "#FFFFFF", "vkr_dye:white",
     "White"},
    {"unicolor_darkgrey", "grey", "Grey Banner", "vkr_wool:grey", "#303030", "vkr_dye:dark_grey",
     "Grey"},
    {"unicolor_grey", "silver", "Light Grey Banner", "vkr_wool:silver", "#5B5B5B", "vkr_dye:grey",
     "Light Grey"},
    {"unicolor_black", "black", "Black Banner", "vkr_wool:black", "#000000", "vkr_dye:black",
     "Black"},
    {"unicolor_red", "red", "Red Banner", "vkr_wool:red", "#BC0000", "vkr_dye:red", "Red"},
    {"unicolor_yellow", "yellow", "Yellow Banner", "vkr_wool:yellow", "#E6CD00", "vkr_dye:yellow",
     "Yellow"},
    {"unicolor_dark_green", "green", "Green Banner", "vkr_wool:green", "#006000",
     "vkr_dye:dark_green", "Green"},
    {"unicolor_cyan", "cyan", "Cyan Banner", "vkr_wool:cyan", "#00ACAC", "vkr_dye:cyan", "Cyan"},
    {"unicolor_blue", "blue", "Blue Banner", "vkr_wool:blue", "#0000AC", "vkr_dye:blue", "Blue"},
    {"unicolor_red_violet", "magenta", "Magenta Banner", "vkr_wool:magenta", "#AC007C",
     "vkr_dye:magenta", "Magenta"},
    {"unicolor_orange", "orange", "Orange Banner", "vkr_wool:orange", "#E67300", "vkr_dye:orange",
     "Orange"},
    {"unicolor_violet", "purple", "Purple Banner", "vkr_wool:purple", "#6400AC", "vkr_dye:violet",
     "Violet"},
    {"unicolor_brown", "brown", "Brown Banner", "vkr_wool:brown", "#603000", "vkr_dye:brown",
     "Brown"},
    {"unicolor_pink", "pink", "Pink Banner", "vkr_wool:pink", "#DE557C", "vkr_dye:pink", "Pink"},
    {"unicolor_lime", "lime", "Lime Banner", "vkr_wool:lime", "#30AC00", "vkr_dye:green", "Lime"},
    {"unicolor_light_blue", "light_blue", "Light Blue Banner", "vkr_wool:light_blue", "#4040CF",
     "vkr_dye:lightblue", "Light Blue"},
};

// The 38 patterns: id and the words that follow the colour name in a layer line.
struct Pattern {
  const char* id;
  const char* words;
};

inline constexpr Pattern patterns[] = {
    {"border", "Bordure"},
    {"bricks", "Bricks"},
    {"circle", "Roundel"},
    {"creeper", "Creeper Charge"},
    {"cross", "Saltire"},
    {"curly_border", "Bordure Indented"},
    {"diagonal_left", "Per Bend Sinister"},
    {"diagonal_right", "Per Bend"},
    {"diagonal_up_left", "Per Bend Inverted"},
    {"diagonal_up_right", "Per Bend Sinister Inverted"},
    {"flower", "Flower Charge"},
    {"gradient", "Gradient"},
    {"gradient_up", "Base Gradient"},
    {"half_horizontal", "Per Fess"},
    {"half_horizontal_bottom", "Per Fess Inverted"},
    {"half_vertical", "Per Pale"},
    {"half_vertical_right", "Per Pale Inverted"},
    {"rhombus", "Lozenge"},
    {"skull", "Skull Charge"},
    {"small_stripes", "Paly"},
    {"square_bottom_left", "Base Dexter Canton"},
    {"square_bottom_right", "Base Sinister Canton"},
    {"square_top_left", "Chief Dexter Canton"},
    {"square_top_right", "Chief Sinister Canton"},
    {"straight_cross", "Cross"},
    {"stripe_bottom", "Base"},
    {"stripe_center", "Pale"},
    {"stripe_downleft", "Bend Sinister"},
    {"stripe_downright", "Bend"},
    {"stripe_left", "Pale Dexter"},
    {"stripe_middle", "Fess"},
    {"stripe_right", "Pale Sinister"},
    {"stripe_top", "Chief"},
    {"thing", "Thing Charge"},
    {"triangle_bottom", "Chevron"},
    {"triangle_top", "Chevron Inverted"},
    {"triangles_bottom", "Base Indented"},
    {"triangles_top", "Chief Indented"},
};

// One layer of a banner: a pattern id in a colour id.
struct Layer {
  std::string pattern;
  std::string color;
  bool operator==(const Layer&) const = default;
};

// The row of a colour id, of a banner item name and of a dye item; null for none.
const BannerColour* colour_by_id(const std::string& id);
const BannerColour* colour_of_item(const std::string& item);
const BannerColour* colour_of_dye(const std::string& dye);

// The layer list kept as table text; absent, unreadable or malformed text is no layers.
std::vector<Layer> read_layers(const std::string& text);
std::string write_layers(const std::vector<Layer>& layers);
std::vector<Layer> layers_of(const engine::ItemStack& stack);

// The text to store as "description" of a stack whose registered description is
// `description` and whose layers are `layers`: empty without layers, else the description
// followed by one grey line per layer (at most 6, then a line for the rest).
std::string make_advanced_banner_description(engine::Server& s, const std::string& description,
                                             const std::vector<Layer>& layers);

}  // namespace vkr_banners

// Registers the banner items and blocks, their display entities, load rule, recipes and
// the pattern crafting.
void load_vkr_banners(Game& game);

}  // namespace survival
