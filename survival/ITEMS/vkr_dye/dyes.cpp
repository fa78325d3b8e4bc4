// The sixteen dye items with their colour groups, bone meal's and the cocoa beans' handlers,
// the recipes that make dyes from plants and mix them, and the package loader.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/registry.h"
#include "engine/core/text.h"
#include "engine/map/map.h"
#include "engine/players/crafting.h"
#include "engine/players/player.h"
#include "engine/server/server.h"
#include "survival/HELP/doc_items/doc_items.h"
#include "survival/ITEMS/REDSTONE/vkr_dispensers/vkr_dispensers_fields.h"
#include "survival/ITEMS/vkr_cocoas/vkr_cocoas.h"
#include "survival/ITEMS/vkr_dye/vkr_dye.h"
#include "survival/game.h"

namespace survival {

namespace {

// Turns constant tables into registered content: the dye items, their recipes, and the lookup from
// a unicolor group to a dye name. load_vkr_dye first creates the VkrDye object inside Game,
// because register_dyes writes into its lookup map, and then registers items followed by recipes.
// The bone meal and cocoa bean handlers capture Game by reference and reach the dye and cocoa
// objects through it at the moment of use, so Game must outlive every call to them. Both bone meal
// handlers leave the fertilizing to VkrDye::apply_bone_meal and use its result to decide whether a
// portion is taken.
struct DyeRow {
  const char* name;  // the dye colour name, after "vkr_dye:"
  const char* description;
  const char* image;  // without ".png"
  const char* basecolor;
  const char* excolor;
  // Must be unique in the table, since it becomes the lookup key; basecolor and excolor may
  // repeat, as blue and lightblue share both of theirs.
  const char* unicolor;
};

// In the order of the package's colour table.
constexpr DyeRow kDyes[] = {
    {"white", "Bone Meal", "vkr_dye_white", "white", "white", "white"},
    {"grey", "Light Grey Dye", "dye_grey", "grey", "grey", "grey"},
    {"dark_grey", "Grey Dye", "dye_dark_grey", "grey", "darkgrey", "darkgrey"},
    {"black", "Ink Sac", "vkr_dye_black", "black", "black", "black"},
    {"violet", "Purple Dye", "dye_violet", "magenta", "violet", "violet"},
    {"blue", "Lapis Lazuli", "vkr_dye_blue", "blue", "blue", "blue"},
    {"lightblue", "Light Blue Dye", "vkr_dye_light_blue", "blue", "blue", "light_blue"},
    {"cyan", "Cyan Dye", "dye_cyan", "cyan", "cyan", "cyan"},
    {"dark_green", "Cactus Green", "dye_dark_green", "green", "green", "dark_green"},
    {"green", "Lime Dye", "vkr_dye_lime", "green", "green", "green"},
    {"yellow", "Dandelion Yellow", "dye_yellow", "yellow", "yellow", "yellow"},
    {"brown", "Cocoa Beans", "vkr_dye_brown", "brown", "orange", "dark_orange"},
    {"orange", "Orange Dye", "dye_orange", "orange", "orange", "orange"},
    {"red", "Rose Red", "dye_red", "red", "red", "red"},
    {"magenta", "Magenta Dye", "dye_magenta", "magenta", "red_violet", "red_violet"},
    {"pink", "Pink Dye", "dye_pink", "red", "red", "light_red"},
};

constexpr const char* kDyeHelp = "This item is a dye which is used for dyeing and crafting.";
constexpr const char* kDyeUsage =
    "Rightclick on a sheep to dye its wool. Other things are dyed by crafting.";
constexpr const char* kBoneMealHelp =
    "Bone meal is a white dye and also useful as a fertilizer to speed up the growth of many "
    "plants.";
constexpr const char* kBoneMealUsage =
    "Rightclick a sheep to turn its wool white. Rightclick a plant to speed up its growth. Note "
    "that not all plants can be fertilized like this. When you rightclick a grass block, tall "
    "grass and flowers will grow all over the place.";
constexpr const char* kBeansHelp = "Cocoa beans are a brown dye and can be used to plant cocoas.";
constexpr const char* kBeansUsage =
    "Rightclick a sheep to turn its wool brown. Rightclick on the side of a jungle tree trunk "
    "(Jungle Wood) to plant a young cocoa.";

// Plants and other items that give dyes: one item anywhere in the grid.
struct SourceRow {
  const char* input;
  // The count follows the name after a space, and no count means one: "vkr_dye:white 3" is three
  // portions from one bone.
  const char* output;  // an item string
};
constexpr SourceRow kSources[] = {
    {"vkr_flowers:dandelion", "vkr_dye:yellow"},
    {"vkr_flowers:sunflower", "vkr_dye:yellow 2"},
    {"vkr_flowers:blue_orchid", "vkr_dye:lightblue"},
    {"vkr_flowers:azure_bluet", "vkr_dye:grey"},
    {"vkr_flowers:oxeye_daisy", "vkr_dye:grey"},
    {"vkr_flowers:tulip_white", "vkr_dye:grey"},
    {"vkr_flowers:allium", "vkr_dye:magenta"},
    {"vkr_flowers:lilac", "vkr_dye:magenta 2"},
    {"vkr_flowers:tulip_orange", "vkr_dye:orange"},
    {"vkr_flowers:tulip_pink", "vkr_dye:pink"},
    {"vkr_flowers:peony", "vkr_dye:pink 2"},
    {"vkr_farming:beetroot_item", "vkr_dye:red"},
    {"vkr_flowers:poppy", "vkr_dye:red"},
    {"vkr_flowers:tulip_red", "vkr_dye:red"},
    {"vkr_flowers:rose_bush", "vkr_dye:red 2"},
    {"vkr_mobitems:bone", "vkr_dye:white 3"},
};

// Shapeless mixtures of dyes, by dye colour name.
struct MixRow {
  // Names without the "vkr_dye:" prefix, which register_recipes adds. A colour listed twice needs
  // two separate dyes in the grid.
  std::vector<const char*> inputs;
  const char* output;
  int count;
};
// In each row the yield equals the number of inputs, so mixing neither gains nor loses dye: blue,
// white and two red make 4 magenta. Grey and magenta can be reached by more than one mixture, each
// its own recipe.
const MixRow kMixes[] = {
    {{"black", "white"}, "dark_grey", 2},
    {{"blue", "white"}, "lightblue", 2},
    {{"black", "white", "white"}, "grey", 3},
    {{"dark_grey", "white"}, "grey", 2},
    {{"dark_green", "white"}, "green", 2},
    {{"blue", "white", "red", "red"}, "magenta", 4},
    {{"pink", "red", "blue"}, "magenta", 3},
    {{"violet", "pink"}, "magenta", 2},
    {{"red", "white"}, "pink", 2},
    {{"blue", "dark_green"}, "cyan", 2},
    {{"blue", "red"}, "violet", 2},
    {{"yellow", "red"}, "orange", 2},
};

std::string dye(const std::string& colour) { return "vkr_dye:" + colour; }

// Bone meal used by a player: the pointed block's right-click handler first unless the
// player sneaks; else one portion applied, used up outside creative mode.
engine::OnPlace bone_meal_place(Game& game) {
  return [&game](engine::ItemStack stack, const engine::ObjectRef& user,
                 const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    // Anything other than a block, such as empty air or an object, leaves the stack as it was.
    if (!pointed.is_node()) return stack;
    engine::Server& s = game.server();
    // Null when the user is not a player. Such a user skips the right-click handler below and
    // fertilizes without a name.
    const engine::Player* player = engine::player_of(user);
    if (player && !player->controls().sneak) {
      const engine::Node under = s.map().get_block(pointed.under);
      const engine::NodeDef* def = s.registry().block(under.name);
      // A block name without a definition gives null here, so it falls through to fertilizing like
      // a block that has no handler.
      if (def && def->on_right_click) {
        // Calls a local copy of the handler, which stays valid even if the call changes the
        // block's definition.
        auto handler = def->on_right_click;
        const std::optional<engine::ItemStack> r =
            handler(pointed.under, under, user, stack, pointed);
        // A handler that returns nothing leaves the stack in hand. Either way the function ends
        // here, so one click never both operates a block and fertilizes it.
        return r ? *r : stack;
      }
    }
    const std::optional<std::string> name =
        player ? std::optional<std::string>(player->name()) : std::nullopt;
    // The order matters: fertilizing comes first and also happens in creative mode, where only the
    // taking is skipped. A failed attempt costs nothing.
    if (game.vkr_dye->apply_bone_meal(pointed, name) && !s.creative_mode()) stack.take(1);
    return stack;
  };
}

// Bone meal in a dispenser: the block below an air cell in front, else the block in front;
// used up on success in any mode.
OnDispense bone_meal_dispense(Game& game) {
  return [&game](engine::ItemStack stack, engine::v3i pos, engine::v3i droppos,
                 const engine::Node& dropnode, engine::v3f,
                 const std::string&) -> std::optional<engine::ItemStack> {
    // With air at droppos (5, 10, 5) the target is the block at (5, 9, 5), approached from the air
    // cell. With a plant at (5, 10, 5) the target is the plant itself, approached from the
    // dispenser's position.
    const engine::PointedThing pointed =
        dropnode.name == "air"
            ? engine::PointedThing::node(droppos + engine::v3i{0, -1, 0}, droppos)
            : engine::PointedThing::node(droppos, pos);
    if (game.vkr_dye->apply_bone_meal(pointed)) stack.take(1);
    return stack;
  };
}

engine::OnPlace cocoa_beans_place(Game& game) {
  return [&game](engine::ItemStack stack, const engine::ObjectRef& placer,
                 const engine::PointedThing& pointed) -> std::optional<engine::ItemStack> {
    // Checked on each use and not at registration, so the beans can be registered before the cocoa
    // object exists.
    if (!game.vkr_cocoas) return std::nullopt;
    return game.vkr_cocoas->place(std::move(stack), placer, pointed, "vkr_cocoas:cocoa_1");
  };
}

void register_dyes(Game& game, const engine::Translator& tr) {
  engine::Server& s = game.server();
  for (const DyeRow& row : kDyes) {
    engine::ItemDef def;
    def.name = dye(row.name);
    def.description = tr(row.description);
    def.inventory_image = std::string(row.image) + ".png";
    def.stack_max = 64;
    def.groups = {{"dye", 1},
                  {"craftitem", 1},
                  {std::string("basecolor_") + row.basecolor, 1},
                  {std::string("excolor_") + row.excolor, 1},
                  {std::string("unicolor_") + row.unicolor, 1}};
    // The comparison uses the full item name. If a row is renamed without its constant in VkrDye's
    // header, nothing fails here: the item drops into the last branch and gets the general help
    // and no handler.
    if (def.name == vkr_dye::kBoneMeal) {
      doc_items::kLongdesc.set(def, tr(kBoneMealHelp));
      doc_items::kUsagehelp.set(def, tr(kBoneMealUsage));
      def.on_place = bone_meal_place(game);
      vkr_dispensers::kOnDispense.set(def, bone_meal_dispense(game));
    } else if (def.name == vkr_dye::kCocoaBeans) {
      doc_items::kLongdesc.set(def, tr(kBeansHelp));
      doc_items::kUsagehelp.set(def, tr(kBeansUsage));
      def.on_place = cocoa_beans_place(game);
    } else {
      doc_items::kLongdesc.set(def, tr(kDyeHelp));
      doc_items::kUsagehelp.set(def, tr(kDyeUsage));
    }
    s.registry().register_craft_item(def);
    // Keyed by the whole group name, for example "unicolor_light_blue" to "vkr_dye:lightblue". A
    // second dye with the same unicolor would silently replace the first.
    game.vkr_dye->unicolor_dyes[std::string("unicolor_") + row.unicolor] = def.name;
  }
}

void register_recipes(engine::Server& s) {
  engine::Crafting& crafting = s.crafting();
  // A shaped recipe of one row and one cell fits any single grid cell, but a second item in the
  // grid stops it from matching.
  for (const SourceRow& row : kSources)
    crafting.register_craft(engine::CraftRecipe::shaped(row.output, {{row.input}}));
  // Cactus is cooked, not crafted, with a cooking time of 10, which is why it has no row in
  // kSources.
  crafting.register_craft(engine::CraftRecipe::cooking(dye("dark_green"), "vkr_core:cactus", 10));
  for (const MixRow& row : kMixes) {
    std::vector<std::string> inputs;
    for (const char* colour : row.inputs) inputs.push_back(dye(colour));
    // Builds the output as an item string, so the row for pink becomes "vkr_dye:pink 2".
    crafting.register_craft(engine::CraftRecipe::shapeless(
        dye(row.output) + " " + std::to_string(row.count), std::move(inputs)));
  }
}

}  // namespace

// Sets up just the two palettes and the game reference; the unicolor lookup stays unfilled until
// register_dyes runs.
VkrDye::VkrDye(Game& game)
    : basecolors{"white", "grey", "black", "red", "yellow", "green", "cyan", "blue", "magenta"},
      excolors{"white",    "lightgrey", "grey",   "darkgrey", "black",     "red",
               "orange",   "yellow",    "lime",   "green",    "aqua",      "cyan",
               "sky_blue", "blue",      "violet", "magenta",  "red_violet"},
      game_(game) {}

// Expects the group name with its prefix: "unicolor_light_red" gives "vkr_dye:pink", while
// "light_red" alone gives nothing. An unknown name is an ordinary empty result, not an error.
std::optional<std::string> VkrDye::unicolor_to_dye(std::string_view unicolor_group) const {
  const auto it = unicolor_dyes.find(unicolor_group);
  if (it == unicolor_dyes.end()) return std::nullopt;
  return it->second;
}

void load_vkr_dye(Game& game) {
  engine::Server& s = game.server();
  // Has to come before register_dyes, which dereferences this pointer for every row.
  game.vkr_dye = std::make_unique<VkrDye>(game);
  VkrDye& dyes = *game.vkr_dye;
  // An unset map generator name becomes an empty string and so counts as not v6.
  dyes.v6 = s.generator_setting("mg_name").value_or("") == "v6";
  // The mushroom package is optional: without it the schematics path keeps its initial value.
  if (const std::optional<std::filesystem::path> folder = s.package_path("vkr_mushrooms"))
    dyes.mushroom_schematics = *folder / "schematics";
  const engine::Translator tr = s.translator("vkr_dye");
  register_dyes(game, tr);
  register_recipes(s);
}

}  // namespace survival
