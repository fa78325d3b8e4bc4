// Helpers shared by the bed package's files: the bed of a half's block name and the
// foot blocks' help texts.
#pragma once

#include <string>

#include "engine/core/text.h"

namespace engine {
class Server;
}  // namespace engine

namespace survival::beds_internal {

// The bed a half belongs to ("vkr_beds:bed_red" for "vkr_beds:bed_red_top"), "" for a
// name that is no half.
std::string bed_of(const std::string& block);

// The usage help and the long description (its sentences chosen by the settings).
std::string usagehelp(const engine::Translator& tr);
std::string longdesc(engine::Server& s, const engine::Translator& tr);

}  // namespace survival::beds_internal
