// The help core's interface; for now only the inventory button it answers (the package's
// code joins this header later).
#pragma once

namespace survival::doc {

// The form field of the inventory screen's help button, answered wherever it comes from.
inline constexpr const char* kInventoryButton = "__vkr_doc";

}  // namespace survival::doc
