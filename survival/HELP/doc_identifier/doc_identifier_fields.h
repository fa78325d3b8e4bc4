// The lookup tool's item names and the name of its message form.
#pragma once

namespace survival::doc_identifier {

inline constexpr const char* kSolid = "doc_identifier:identifier_solid";
inline constexpr const char* kLiquid = "doc_identifier:identifier_liquid";
// The older name of the solid tool.
inline constexpr const char* kOldName = "doc_identifier:identifier";
inline constexpr const char* kMessageForm = "doc_identifier:error_missing_item_info";

}  // namespace survival::doc_identifier
