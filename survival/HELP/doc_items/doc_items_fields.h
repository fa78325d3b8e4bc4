// The help fields that item packages set in their definitions: the texts, the switches and
// the picture of an item's help entry.
#pragma once

#include <string>

#include "engine/core/custom_field.h"
#include "engine/core/value.h"

namespace survival {

namespace doc_items {

// The help entry's long description and usage help.
inline constexpr engine::CustomField<std::string> kLongdesc{"_doc_items_longdesc"};
inline constexpr engine::CustomField<std::string> kUsagehelp{"_doc_items_usagehelp"};
// false: the entry is shown from the start (entries start hidden otherwise).
inline constexpr engine::CustomField<bool> kHidden{"_doc_items_hidden"};
// true forces an entry, false suppresses it.
inline constexpr engine::CustomField<bool> kCreateEntry{"_doc_items_create_entry"};
// The entry's name instead of the description.
inline constexpr engine::CustomField<std::string> kEntryName{"_doc_items_entry_name"};
// Tools: a number of uses or a text; shown instead of the computed use counts.
inline constexpr engine::CustomField<engine::Value> kDurability{"_doc_items_durability"};
// The picture of the page instead of the item picture.
inline constexpr engine::CustomField<std::string> kImage{"_doc_items_image"};

}  // namespace doc_items

}  // namespace survival
