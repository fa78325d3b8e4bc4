// The stairs package's interface `vkr_stairs`: the registration of a material's stair and
// slabs, the stair and slab placement, and the corner-stair module `cornerstair`.
//
// Corner stairs (this package's own design): every stair `vkr_stairs:stair_<subname>` has
// two corner forms, `..._outer` (the lower half and one upper quarter: the back-left
// quarter seen from the stair's low side) and `..._inner` (the lower half, the upper back
// half and the upper front-left quarter). They take the stair's state byte, so they face
// and flip as the stair does. When a player places a stair (upright or upside down), it
// becomes a corner form if a plain stair of the same material with a facing perpendicular
// to its own stands
//   - in the cell behind its high back: it becomes `..._outer`;
//   - else in the cell in front of its low side: it becomes `..._inner`.
// Only the stair just placed changes; its neighbours stay as they are. Corner forms drop
// the plain stair, carry the stair's groups (and are hidden from the creative inventory),
// have no help entry of their own and open the stair's. The texture mode "woodlike" only
// chooses their textures: one texture, the stair's bottom one, on every face, so that the
// grain of wood-like materials runs on; otherwise they take the stair's textures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/defs.h"

namespace survival {

class Game;

class VkrStairs {
 public:
  explicit VkrStairs(Game& game);
  VkrStairs(const VkrStairs&) = delete;
  VkrStairs& operator=(const VkrStairs&) = delete;

  // The corner-stair module.
  class CornerStair {
   public:
    explicit CornerStair(Game& game) : game_(game) {}
    // Registers `stair_name` followed by `_inner` and `_outer` and lets the stair turn
    // into them when placed in a corner pattern; `texture_override` is absent or
    // "woodlike".
    void add(const std::string& stair_name,
             const std::optional<std::string>& texture_override = std::nullopt);
    // Turns the stair just placed at pos into a corner form when its neighbours call for
    // it (nothing when no plain stair stands there).
    void shape_placed(engine::v3i pos) const;

   private:
    Game& game_;
  };

  // `vkr_stairs:stair_<subname>`. `groups` is required (a missing one stops the start);
  // with an item name as `recipeitem`, missing images, sounds and hardness come from that
  // item's definition, and a "group:" recipe item needs all three given.
  void register_stair(
      const std::string& subname, const std::string& recipeitem,
      const std::optional<engine::Groups>& groups, const std::vector<std::string>& images,
      const std::string& description, const std::optional<engine::Sounds>& sounds,
      std::optional<double> hardness,
      const std::optional<std::string>& corner_stair_texture_override = std::nullopt);
  // `vkr_stairs:slab_<subname>`, its upper half `..._top` and `..._double`; without groups
  // the slab takes the recipe item's; without a double description one is made (and a
  // warning logged).
  void register_slab(const std::string& subname, const std::string& recipeitem,
                     const std::optional<engine::Groups>& groups,
                     const std::vector<std::string>& images, const std::string& description,
                     const std::optional<engine::Sounds>& sounds, std::optional<double> hardness,
                     const std::optional<std::string>& double_description = std::nullopt);
  void register_stair_and_slab(
      const std::string& subname, const std::string& recipeitem,
      const std::optional<engine::Groups>& groups, const std::vector<std::string>& images,
      const std::string& desc_stair, const std::string& desc_slab,
      const std::optional<engine::Sounds>& sounds, std::optional<double> hardness,
      const std::optional<std::string>& double_description = std::nullopt,
      const std::optional<std::string>& corner_stair_texture_override = std::nullopt);
  // A stair and slabs made from the registered block `sourcenode` (its dig groups, tiles,
  // sounds and hardness); an unregistered source stops the start.
  void register_stair_and_slab_simple(
      const std::string& subname, const std::string& sourcenode, const std::string& desc_stair,
      const std::string& desc_slab, const std::string& desc_double_slab,
      const std::optional<std::string>& corner_stair_texture_override = std::nullopt);

  // The placement of a stair and of a lower slab (the place handlers of their items).
  std::optional<engine::ItemStack> place_stair(engine::ItemStack stack,
                                               const engine::ObjectRef& placer,
                                               const engine::PointedThing& pointed) const;
  std::optional<engine::ItemStack> place_slab(engine::ItemStack stack,
                                              const engine::ObjectRef& placer,
                                              const engine::PointedThing& pointed) const;
  // Whether a placement at the pointed target goes into the upper half of the cell: at the
  // underside of a block, or strictly above the middle of a side face.
  static bool placement_is_high(const engine::PointedThing& pointed);

  CornerStair cornerstair;

 private:
  Game& game_;
};

// Creates `vkr_stairs` and registers the game's stairs and slabs, their extra recipes and
// fuels and the aliases of older names.
void load_vkr_stairs(Game& game);

}  // namespace survival
