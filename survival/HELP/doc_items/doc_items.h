// The item-help package's interface; for now only the definition fields it reads, which the
// item packages set (the package's code joins this header later).
#pragma once

#include <string>

#include "engine/core/custom_field.h"

namespace survival::doc_items {

// The help entry's long description and usage help.
inline constexpr engine::CustomField<std::string> kLongdesc{"_doc_items_longdesc"};
inline constexpr engine::CustomField<std::string> kUsagehelp{"_doc_items_usagehelp"};
// false: the entry is shown from the start (entries start hidden otherwise).
inline constexpr engine::CustomField<bool> kHidden{"_doc_items_hidden"};
// true forces an entry, false suppresses it.
inline constexpr engine::CustomField<bool> kCreateEntry{"_doc_items_create_entry"};
// The entry's name instead of the description.
inline constexpr engine::CustomField<std::string> kEntryName{"_doc_items_entry_name"};

}  // namespace survival::doc_items
