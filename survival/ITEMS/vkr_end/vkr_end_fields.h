// The End package's names that other packages use: its blocks and items, the chorus group
// and the growth rule's label.
#pragma once

namespace survival::vkr_end {

inline constexpr const char* kEndStone = "vkr_end:end_stone";
inline constexpr const char* kEndBricks = "vkr_end:end_bricks";
inline constexpr const char* kPurpurBlock = "vkr_end:purpur_block";
inline constexpr const char* kPurpurPillar = "vkr_end:purpur_pillar";
inline constexpr const char* kEndRod = "vkr_end:end_rod";
inline constexpr const char* kDragonEgg = "vkr_end:dragon_egg";

inline constexpr const char* kChorusFlower = "vkr_end:chorus_flower";
inline constexpr const char* kChorusFlowerDead = "vkr_end:chorus_flower_dead";
inline constexpr const char* kChorusPlant = "vkr_end:chorus_plant";
inline constexpr const char* kChorusFruit = "vkr_end:chorus_fruit";
inline constexpr const char* kChorusFruitPopped = "vkr_end:chorus_fruit_popped";
// The block group of the three chorus blocks (rating 1).
inline constexpr const char* kChorusGroup = "chorus_plant";
// A flower made at this age or older is made dead.
inline constexpr int kMaxFlowerAge = 5;
inline constexpr const char* kChorusGrowthRule = "Chorus plant growth";

// The eye of ender: the item and the entity kind of a thrown eye share the name.
inline constexpr const char* kEnderEye = "vkr_end:ender_eye";

}  // namespace survival::vkr_end
