// Starting helper programs (sound players, gdbus) without a shell.
#pragma once

#include <spawn.h>

namespace hw {

// Initialises `attr` so that the child starts with an empty signal mask and the
// default handling of SIGPIPE, not this program's; `more_flags` adds spawn flags
// (POSIX_SPAWN_SETPGROUP, say) whose values the caller sets on `attr`.
void init_helper_spawn(posix_spawnattr_t& attr, short more_flags = 0);

}  // namespace hw
