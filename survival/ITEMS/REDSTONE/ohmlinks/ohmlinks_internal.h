// The signal core's own pieces, shared by its files.
#pragma once

#include "survival/ITEMS/REDSTONE/ohmlinks/ohmlinks.h"

namespace survival {

// The preset rule lists; the direction-dependent lists are rotated here.
void make_presets(Ohmlink::Rules& rules);

namespace ohmlinks {

// The queue functions of the core: "receptor_on", "receptor_off", "activate",
// "deactivate" and "change".
void register_queue_functions(Ohmlink& o);
// The place and dig hooks and the cooling of the overheat counts.
void register_placement_services(Ohmlink& o);

}  // namespace ohmlinks
}  // namespace survival
