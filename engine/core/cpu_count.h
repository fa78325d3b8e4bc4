// How many cores the calling thread may run on.
#pragma once

namespace engine {

// The cores in the calling thread's CPU affinity (which threads inherit from the process,
// so a process started under taskset or in a cpuset counts only those), not the machine's;
// the machine's count where the affinity cannot be read; at least 1.
int usable_cores();

}  // namespace engine
