// Mounts made by tests stay inside this process.
#pragma once

namespace test {

// Moves this process into a mount namespace of its own, once; mounts made there
// do not reach the rest of the system and end with the process at the latest.
// False when it cannot (mounts are then made where the process is).
bool OwnMountNamespace();

}  // namespace test
