// The track table of the shipped music: title, author and picture name of each disc.
#include "survival/ITEMS/vkr_jukebox/vkr_jukebox.h"

namespace survival {

namespace {

constexpr RecordRow kRecords[] = {
    {"Deep Cave Echoes", "Mira Holt", "amber"}, {"Lantern Walk", "Jon Vell", "cobalt"},
    {"Clay and Copper", "Ada Brenn", "coral"},  {"Night Over the Ridge", "Mira Holt", "ember"},
    {"River Stones", "Tomas Quill", "jade"},    {"Pale Morning", "Ada Brenn", "lilac"},
    {"Old Rails", "Jon Vell", "rust"},          {"Quarry Song", "Tomas Quill", "slate"},
};

}  // namespace

std::span<const RecordRow> VkrJukebox::recorddata() { return kRecords; }

}  // namespace survival
