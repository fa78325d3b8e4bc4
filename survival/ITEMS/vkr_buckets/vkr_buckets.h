// Buckets and the registry of liquids they carry: the empty bucket takes a listed liquid
// source (or a full cauldron's water) and becomes the filled bucket, which places its
// liquid again; both work from dispensers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/defs.h"

namespace survival {

class Game;

inline constexpr const char* kBucketEmpty = "vkr_buckets:bucket_empty";
inline constexpr const char* kBucketWater = "vkr_buckets:bucket_water";
inline constexpr const char* kBucketRiverWater = "vkr_buckets:bucket_river_water";
inline constexpr const char* kBucketLava = "vkr_buckets:bucket_lava";

class VkrBuckets {
 public:
  // What a filled bucket places: a block name, or the block name for a position.
  using SourcePlace = std::variant<std::string, std::function<std::string(engine::v3i pos)>>;
  // The verdict of a bucket's extra check before a placement.
  enum class Check {
    Place,  // go on placing
    Empty,  // place nothing, the bucket is emptied
    Keep,   // refused by protection: nothing changes
  };
  // Given the position and the placing player (null when a dispenser places).
  using ExtraCheck = std::function<Check(engine::v3i pos, const engine::ObjectRef& placer)>;

  struct Liquid {
    SourcePlace source_place;
    std::string source_take;  // the one block an empty bucket takes through this record
    std::string itemname;     // the filled bucket; "" for a liquid that cannot be taken
  };

  explicit VkrBuckets(Game& game) : game_(game) {}

  // Liquid block name -> its record.
  std::map<std::string, std::shared_ptr<const Liquid>> liquids;

  // One record per takeable block; a block name to place is also made a key (of the last
  // takeable block's record). With an item name the filled bucket is registered.
  void register_liquid(SourcePlace source_place, const std::vector<std::string>& source_take,
                       const std::string& itemname, const std::string& inventory_image,
                       const std::string& name, const std::string& longdesc,
                       const std::string& usagehelp, ExtraCheck extra_check = nullptr,
                       engine::Groups groups = {});

  // The block name a record places at pos.
  static std::string place_name(const Liquid& liquid, engine::v3i pos);
  // The record under which an empty bucket takes this block (null when it takes none).
  const Liquid* takeable(const std::string& block) const;

  // The two place handlers and their dispenser hooks.
  engine::ItemStack place_filled(const std::string& bucket, engine::ItemStack stack,
                                 const engine::ObjectRef& placer,
                                 const engine::PointedThing& pointed);
  engine::ItemStack place_empty(engine::ItemStack stack, const engine::ObjectRef& placer,
                                const engine::PointedThing& pointed);
  std::optional<engine::ItemStack> dispense_filled(const std::string& bucket,
                                                   engine::ItemStack stack, engine::v3i drop_pos,
                                                   const engine::Node& drop_node,
                                                   const std::string& placer);
  std::optional<engine::ItemStack> dispense_empty(engine::ItemStack stack, engine::v3i drop_pos,
                                                  const engine::Node& drop_node);

 private:
  void place_liquid(const std::string& block, engine::v3i pos);
  void play_block_sound(const std::string& block, const char* which, engine::v3f pos);
  // Reveals the help entry of a placed or taken liquid block to the player, when it has one.
  void reveal_liquid(const std::string& player, const std::string& block);
  // A used bucket becomes `turned` (a stack of one) or gives one item of it to the player.
  engine::ItemStack turn_into(engine::ItemStack stack, const engine::ObjectRef& player,
                              const engine::ItemStack& turned);
  bool replaceable(engine::v3i pos);

  Game& game_;
  std::map<std::string, ExtraCheck> checks_;  // filled bucket -> its extra check
  std::map<std::string, std::shared_ptr<const Liquid>> by_bucket_;  // filled bucket -> record
};

void load_vkr_buckets(Game& game);

}  // namespace survival
